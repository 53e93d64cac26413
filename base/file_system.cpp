#include "base/file_system.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace orvanel {

std::optional<std::string> InputFile::read_rest(std::size_t at_most) {
  // One byte more than the size at opening, so that a file that has not grown
  // is read whole by the first call; never more than asked for.
  const std::size_t cap = at_most == SIZE_MAX ? at_most : at_most + 1;
  std::string data(static_cast<std::size_t>(std::min<std::uint64_t>(size_, cap - 1)) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == data.size()) {
      if (size >= at_most) {
        data.resize(at_most);
        return data;
      }
      data.resize(std::min(data.size() * 2, cap));
    }
    const std::optional<std::size_t> got = read(data.data() + size, data.size() - size);
    if (!got) return std::nullopt;
    size += *got;
    if (*got == 0 || size < data.size()) {
      data.resize(std::min(size, at_most));
      return data;
    }
  }
}

bool create_folders(const std::string& path) {
  if (path.empty()) return false;
  // A UTF-8 path on every system, not the narrow code page of Windows.
  const std::filesystem::path folder(std::u8string(path.begin(), path.end()));
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  return !failed && std::filesystem::is_directory(folder, failed);
}

}  // namespace orvanel
