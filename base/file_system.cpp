#include "base/file_system.h"

namespace orvanel {

std::optional<std::string> InputFile::read_rest() {
  // One byte more than the size at opening, so that a file that has not grown
  // is read whole by the first call.
  std::string data(static_cast<std::size_t>(size_) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == data.size()) data.resize(data.size() * 2);
    const std::optional<std::size_t> got = read(data.data() + size, data.size() - size);
    if (!got) return std::nullopt;
    size += *got;
    if (*got == 0 || size < data.size()) {
      data.resize(size);
      return data;
    }
  }
}

}  // namespace orvanel
