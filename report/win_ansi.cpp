/*
 * Converts UTF-8 to Windows-1252 in one pass, with its own strict decoder. Each step either
 * decodes a whole character and writes one byte for it, or writes "?" for a single bad byte and
 * tries again at the next.
 */
#include "report/win_ansi.h"

#include <array>
#include <cstdint>
#include <optional>

namespace orvanel {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; zero marks the five unassigned bytes.
constexpr std::array<char32_t, 32> HIGH_CONTROL_BLOCK = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char encode(char32_t code) {
  if (code == U'\t' || code == U'\n' || code == U'\r') return ' ';
  if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF)) {
    return static_cast<char>(static_cast<unsigned char>(code));
  }
  for (std::size_t i = 0; i < HIGH_CONTROL_BLOCK.size(); ++i) {
    // U+201C at index 19 becomes 0x93. The zero test keeps a NUL from matching an unassigned slot.
    if (HIGH_CONTROL_BLOCK[i] == code && code != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Decodes one well-formed UTF-8 sequence at `pos` and advances past it;
// nothing (and no advance) for an overlong form, a surrogate or a value
// beyond U+10FFFF.
std::optional<char32_t> decode(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads without a check, so `pos` must be inside the text.
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    // Continuation bytes on their own, 0xC0 and 0xC1 (which could only start overlong forms) and
    // anything above 0xF4.
    return std::nullopt;
  }
  if (pos + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Six bits from each continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (next & 0x3F);
  }
  // Two-byte forms need no test here, as leads below 0xC2 were refused above.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
  pos += length;
  return code;
}

}  // namespace

std::string to_win_ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (auto code = decode(utf8, pos)) {
      out += encode(*code);
    } else {
      out += '?';
      ++pos;
    }
  }
  return out;
}

}  // namespace orvanel
