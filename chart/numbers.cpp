#include "chart/numbers.h"

#include <array>
#include <charconv>
#include <system_error>

namespace orvanel {

std::string format_one_decimal(double value) {
  // to_chars with a precision works on the exact binary value and rounds an
  // exact tie to even, which is the rule the grid and the report follow.
  std::array<char, 400> buffer{};
  auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace orvanel
