#include "base/system_path.h"

#include "base/windows_path.h"

namespace orvanel {

std::filesystem::path filesystem_path(std::string_view utf8) {
#ifdef _WIN32
  if (const std::optional<std::u16string> utf16 = windows_path::to_utf16(utf8)) {
    return std::filesystem::path(std::wstring(utf16->begin(), utf16->end()));
  }
  std::wstring bytes;
  for (const char c : utf8) bytes += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return std::filesystem::path(bytes);
#else
  return std::filesystem::path(std::string(utf8));
#endif
}

std::string utf8_path(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& native = path.native();
  return windows_path::to_utf8(std::u16string(native.begin(), native.end()));
#else
  return path.native();
#endif
}

std::string absolute_path(std::string_view utf8) {
  std::error_code ignored;
  return utf8_path(std::filesystem::absolute(filesystem_path(utf8), ignored));
}

#ifndef _WIN32
std::string narrow_system_path(const std::string& utf8) { return utf8; }

std::string utf8_from_narrow_system_path(std::string_view narrow) { return std::string(narrow); }
#endif

}  // namespace orvanel
