/*
 * Makes texts printable on a terminal or in JSON, and measures and cuts them for table cells. All
 * of it walks the text through CodePoints, where an item without a code stands for bytes that are
 * not UTF-8. Widths count these same items, so a text has to be escaped before it is measured or
 * cut.
 */
#include "cli/text_output.h"

#include <iterator>

#include "base/text.h"

namespace orvanel::cli {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

// The byte must come in unsigned, as a negative char would index before the table. 0x9F splits
// into 9 and 15 and gives "\x9F".
void append_hex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += HEX[byte >> 4];
  out += HEX[byte & 0x0F];
}

// All of them lie in the Basic Multilingual Plane: four digits.
void append_u_escape(std::string& out, char32_t code) {
  out += "\\u";
  // Takes the highest digit first: U+202E gives 2, 0, 2, E.
  for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(code >> shift) & 0xF];
}

// The marks and embeddings, overrides and isolates of Unicode's
// bidirectional algorithm.
bool is_bidi_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// A backslash in the text is left single, so the result is for reading and can't be turned back
// into the exact bytes.
std::string escaped(std::string_view text, bool keep_line_breaks) {
  std::string out;
  out.reserve(text.size());
  for (const CodePoint& c : CodePoints(text)) {
    if (!c.code) {
      for (const char byte : c.bytes) append_hex(out, static_cast<unsigned char>(byte));
      continue;
    }
    // A carriage return is not kept even here, as it would let later text overwrite the line.
    if (keep_line_breaks && (*c.code == U'\n' || *c.code == U'\t')) {
      out.append(c.bytes);
      continue;
    }
    // Each continue moves on to the next character of the outer loop; only the default case
    // reaches the range tests below.
    switch (*c.code) {
      case U'\t':
        out += "\\t";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\x1B':
        out += "\\e";
        continue;
      default:
        break;
    }
    if (*c.code < 0x20 || *c.code == 0x7F || (*c.code >= 0x80 && *c.code <= 0x9F)) {
      // A C1 control is two bytes in UTF-8: both shown.
      for (const char byte : c.bytes) append_hex(out, static_cast<unsigned char>(byte));
    } else if (is_bidi_control(*c.code)) {
      // Would reorder what follows on the terminal: shown by its number.
      append_u_escape(out, *c.code);
    } else {
      out.append(c.bytes);
    }
  }
  return out;
}

}  // namespace

std::string escaped_for_terminal(std::string_view text) { return escaped(text, false); }

std::string escaped_text_for_terminal(std::string_view text) { return escaped(text, true); }

std::size_t shown_width(std::string_view text) {
  const CodePoints points(text);
  return static_cast<std::size_t>(std::distance(points.begin(), points.end()));
}

std::string cut_to_width(std::string_view text, std::size_t width) {
  // Needed because width - 1 below would wrap around to a huge number.
  if (width == 0) return {};
  std::size_t count = 0;
  std::size_t keep_end = 0;  // where the first width - 1 characters end
  const CodePoints points(text);
  for (auto it = points.begin(); it != points.end(); ++it) {
    // With width 4, "abcde" sets this to 3 at "d", and "e" makes the count 5, giving "abc…";
    // "abcd" comes back whole. The position is where a character starts, so none is split.
    if (count == width - 1) keep_end = it.position();
    ++count;
    if (count > width) return std::string(text.substr(0, keep_end)) + "\u2026";
  }
  return std::string(text);
}

std::optional<std::string> escaped_bytes(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::nullopt;
  std::string out;
  // A backslash followed by the byte FF becomes "\\\xFF": the doubled pair is the real backslash,
  // the single one starts an escape.
  for (const CodePoint& c : CodePoints(bytes)) {
    if (!c.code) {
      for (const char byte : c.bytes) append_hex(out, static_cast<unsigned char>(byte));
    } else if (*c.code == U'\\') {
      out += "\\\\";
    } else {
      out.append(c.bytes);
    }
  }
  return out;
}

}  // namespace orvanel::cli
