// The birth-data reader on arbitrary bytes: it either reads the seven fields
// or throws orvanel::Error, and it gives what reading the file whole gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "chart/chart_file.h"
#include "fuzz/fuzz_support.h"

using namespace orvanel;

namespace {

using Outcome = std::variant<BirthData, std::string>;

// Turns a thrown Error into a value, so that a rejected file can be compared with another rejected
// one by its message. Any other exception passes through and ends the run.
Outcome read(const std::string& path) {
  try {
    return read_birth_data(path);
  } catch (const Error& error) {
    return std::string(error.what());
  }
}

// Fields must match exactly, without tolerance. A NaN differs even from itself, so it already
// fails here, before the finiteness check.
bool same(const Outcome& a, const Outcome& b) {
  if (a.index() != b.index()) return false;
  if (const auto* text = std::get_if<std::string>(&a)) return *text == std::get<std::string>(b);
  const BirthData& x = std::get<BirthData>(a);
  const BirthData& y = std::get<BirthData>(b);
  return x.month == y.month && x.day == y.day && x.year == y.year && x.time_hours == y.time_hours &&
         x.tz_west == y.tz_west && x.lon_west == y.lon_west && x.lat == y.lat && x.clock == y.clock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Every read uses this one path, so an error text that names the file still compares equal.
  static const std::string path = fuzz::scratch_path("chart.jhd");

  fuzz::write_file(path, bytes);
  const Outcome as_is = read(path);

  fuzz::write_file(path, fuzz::whole_file_lines(bytes, 7));
  if (!same(read(path), as_is)) fuzz::fail("birth data differ from reading the file whole");

  // Costly (64 KB more to read), so only for one input in 32.
  const std::size_t hash = fuzz::mix(bytes);
  if ((hash & 31) == 0) {
    // The shift lies in 0..size, and the + 1 keeps the modulus above zero for empty input. With a
    // shift of 3, 65533 blanks come first and the chunk ends after the third data byte. Bit 20
    // chooses between empty lines and spaces.
    fuzz::write_file(path, fuzz::shifted_across_chunk(bytes, hash % (size + 1), (hash >> 20) & 1));
    if (!same(read(path), as_is)) fuzz::fail("birth data depend on where a chunk ends");
  }

  // A rejected file is a valid outcome, so only fields that were read are checked.
  if (const auto* birth = std::get_if<BirthData>(&as_is)) {
    if (!std::isfinite(birth->time_hours) || !std::isfinite(birth->tz_west) ||
        !std::isfinite(birth->lon_west) || !std::isfinite(birth->lat)) {
      fuzz::fail("birth data hold a number that is not finite");
    }
    const ClockTime& c = birth->clock;
    if (c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
      fuzz::fail("clock out of range");
  }
  return 0;
}
