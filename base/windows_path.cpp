/*
 * Converts paths between UTF-8 and UTF-16 and rewrites them to the absolute "\\?\" form, by text
 * work alone and with no system call. Windows file names may hold unpaired surrogates, so to_utf8
 * writes such a unit as three bytes and to_utf16 reads it back. long_form joins a relative path to
 * the given current folder, then splits off the root and resolves "." and ".." itself, because
 * Windows takes what follows "\\?\" literally. is_reserved_device_name stands apart and looks at a
 * single UTF-8 file name.
 */
#include "base/windows_path.h"

#include <array>
#include <vector>

#include "base/text.h"

namespace orvanel::windows_path {

namespace {

constexpr std::u16string_view LONG_PREFIX = u"\\\\?\\";
constexpr std::u16string_view DEVICE_PREFIX = u"\\\\.\\";
constexpr std::u16string_view LONG_UNC_PREFIX = u"\\\\?\\UNC\\";

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A surrogate in three bytes (ED A0..BF 80..BF), which decode_code_point
// refuses as ill-formed UTF-8.
std::optional<char16_t> encoded_surrogate(std::string_view text, std::size_t pos) {
  if (pos + 3 > text.size()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  const auto b1 = static_cast<unsigned char>(text[pos + 1]);
  const auto b2 = static_cast<unsigned char>(text[pos + 2]);
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || !is_utf8_continuation(b2)) return std::nullopt;
  // ED A0 80 gives 0xD000 | 0x800 = 0xD800 and ED BF BF gives 0xDFFF, the two ends of the
  // surrogate range.
  return static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Unpaired surrogates take this branch too, giving the form that encoded_surrogate reads.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

bool is_drive_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool has_drive(std::u16string_view path) {
  return path.size() >= 2 && is_drive_letter(path[0]) && path[1] == u':';
}

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

std::u16string with_backslashes(std::u16string_view path) {
  std::u16string out(path);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

// "\\?\C:\x" is read as "C:\x", and "\\?\UNC\server\share" as "\\server\share".
std::u16string without_long_prefix(std::u16string path) {
  // The longer prefix is tested first, as it also starts with LONG_PREFIX.
  if (path.starts_with(LONG_UNC_PREFIX)) return u"\\\\" + path.substr(LONG_UNC_PREFIX.size());
  if (path.starts_with(LONG_PREFIX)) return path.substr(LONG_PREFIX.size());
  return path;
}

// The parts of "\\server\share\rest" up to the share, and where the rest starts.
std::size_t network_root_end(std::u16string_view path) {
  // Expects two leading backslashes. In "\\server\share\dir" the first part stops at 8 and steps
  // over it, and the second stops at 14, the backslash before "dir".
  std::size_t pos = 2;
  for (int part = 0; part < 2; ++part) {
    while (pos < path.size() && path[pos] != u'\\') ++pos;
    if (part == 0 && pos < path.size()) ++pos;
  }
  return pos;
}

}  // namespace

std::optional<std::u16string> to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  bool after_high_surrogate = false;
  while (pos < utf8.size()) {
    std::size_t invalid_length = 0;
    if (const auto code = decode_code_point(utf8, pos, invalid_length)) {
      if (*code < 0x10000) {
        out += static_cast<char16_t>(*code);
      } else {
        // U+1F319 gives v = 0xF319 and the pair D83C DF19.
        const char32_t v = *code - 0x10000;
        out += static_cast<char16_t>(0xD800 + (v >> 10));
        out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      }
      after_high_surrogate = false;
      continue;
    }
    // A refusal leaves `pos` in place, so the same bytes are now tried as a surrogate.
    const auto surrogate = encoded_surrogate(utf8, pos);
    // A pair written as two three-byte halves is not what to_utf8 writes.
    if (!surrogate || (after_high_surrogate && is_low_surrogate(*surrogate))) return std::nullopt;
    out += *surrogate;
    after_high_surrogate = is_high_surrogate(*surrogate);
    pos += 3;
  }
  return out;
}

std::string to_utf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (is_high_surrogate(c) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    append_utf8(out, c);
  }
  return out;
}

bool is_absolute(std::u16string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
  // "C:x" depends on the drive's current folder, so a separator must follow the colon.
  return has_drive(path) && path.size() >= 3 && is_separator(path[2]);
}

std::u16string long_form(std::u16string_view path, std::u16string_view current_folder) {
  if (path.starts_with(LONG_PREFIX) || path.starts_with(DEVICE_PREFIX)) return std::u16string(path);
  std::u16string full = with_backslashes(path);
  if (full.starts_with(LONG_PREFIX) || full.starts_with(DEVICE_PREFIX)) return full;
  if (!is_absolute(full)) {
    // With its prefix left on, "\\?\C:\a" would look like a network path whose server is "?".
    const std::u16string current = without_long_prefix(with_backslashes(current_folder));
    if (has_drive(full)) {
      // With the current folder "C:\a", "c:x" becomes "C:\a\x", but "D:x" becomes "D:\x", as no
      // folder is known for another drive.
      const bool same_drive = has_drive(current) && upper(current[0]) == upper(full[0]);
      full = (same_drive ? current : full.substr(0, 2)) + u'\\' + full.substr(2);
    } else if (!full.empty() && full[0] == u'\\') {
      const std::size_t root = current.starts_with(u"\\\\")
                                   ? network_root_end(current)
                                   : std::min<std::size_t>(2, current.size());
      full = current.substr(0, root) + full;
    } else {
      full = current + u'\\' + full;
    }
  }

  std::u16string out;
  std::size_t rest = 0;
  if (full.starts_with(u"\\\\")) {
    rest = network_root_end(full);
    // The root is copied whole and stays out of `parts`, so ".." can't remove the server or share;
    // the drive below is treated alike.
    out = std::u16string(LONG_UNC_PREFIX) + full.substr(2, rest - 2);
  } else {
    out = std::u16string(LONG_PREFIX) + full.substr(0, 2);
    rest = 2;
  }
  std::vector<std::u16string_view> parts;
  // The parts are views into `full`, which must not change from here on.
  const std::u16string_view tail = std::u16string_view(full).substr(rest);
  std::size_t start = 0;
  // For "..\b" in "C:\a\d" the tail is "\a\d\..\b": ".." drops "d" and the result is "\\?\C:\a\b".
  while (start <= tail.size()) {
    std::size_t end = tail.find(u'\\', start);
    if (end == std::u16string_view::npos) end = tail.size();
    const std::u16string_view part = tail.substr(start, end - start);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  // A bare "\\?\C:" names the volume and not its root folder, so the backslash is needed.
  if (parts.empty()) out += u'\\';
  for (const std::u16string_view part : parts) {
    out += u'\\';
    out += part;
  }
  return out;
}

bool is_reserved_device_name(std::string_view file_name) {
  // An extension or stream name doesn't hide a device: "nul.tar.gz" is cut to "nul", and "con
  // .txt" to "con" once its space is removed.
  std::string_view stem = file_name.substr(0, file_name.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string name;
  for (const char c : stem) name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  constexpr std::array<std::string_view, 6> NAMES = {"CON", "PRN",    "AUX",
                                                     "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view reserved : NAMES) {
    if (name == reserved) return true;
  }
  if (!name.starts_with("COM") && !name.starts_with("LPT")) return false;
  const std::string_view digit = std::string_view(name).substr(3);
  // Windows also takes superscript 1, 2 and 3 as port digits; in UTF-8 they are two bytes long and
  // need their own comparison.
  constexpr std::array<std::string_view, 3> SUPERSCRIPTS = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  // A single digit must be all that follows, so "COM" and "COM10" are not reserved.
  if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
  for (const std::string_view superscript : SUPERSCRIPTS) {
    if (digit == superscript) return true;
  }
  return false;
}

}  // namespace orvanel::windows_path
