/*
 * Turns UTF-8 into the single-byte text of the standard PDF fonts, and joins letters with
 * combining marks beforehand so that fewer of them are lost. Both functions walk the text by code
 * point and share one table lookup, which also decides whether a joined letter is worth keeping.
 * Composing returns UTF-8, so its result still has to go through the conversion.
 */
#include "report/text/win_ansi.h"

#include <hb.h>

#include <array>
#include <cstdint>
#include <optional>

#include "base/text.h"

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
    // The index gives the byte: U+20AC at 0 becomes 0x80, U+0178 at 31 becomes 0x9F. Without the
    // zero test, a NUL would match the first unassigned slot and come out as 0x81.
    if (HIGH_CONTROL_BLOCK[i] == code && code != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string to_win_ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const CodePoint& c : CodePoints(utf8)) {
    if (c.code) {
      out += encode(*c.code);
    } else {
      out.append(c.bytes.size(), '?');  // one per byte that is not UTF-8
    }
  }
  return out;
}

std::string compose_win_ansi(std::string_view utf8) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::string out;
  out.reserve(utf8.size());
  std::optional<char32_t> last;  // the character that ends `out`, from `last_at` on
  std::size_t last_at = 0;
  for (const CodePoint& c : CodePoints(utf8)) {
    const std::optional<char32_t> code = c.code;
    if (!code) {
      out.append(c.bytes);  // left for to_win_ansi to mark
      // Forgetting the character keeps a later mark from joining across the broken bytes.
      last.reset();
      continue;
    }
    hb_codepoint_t composed = 0;
    if (last && hb_unicode_compose(unicode, *last, *code, &composed) &&
        encode(static_cast<char32_t>(composed)) != '?') {
      out.resize(last_at);
      // `last_at` stays put, as the new character starts where the old one did.
      last = static_cast<char32_t>(composed);
      append_utf8(out, *last);
      continue;
    }
    // A mark that did not join becomes the last character itself, so a further mark is tried
    // against it and not against the letter before.
    last = *code;
    last_at = out.size();
    out.append(c.bytes);
  }
  return out;
}

}  // namespace orvanel
