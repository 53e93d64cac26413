#include "cli/text_output.h"

#include "base/text.h"

namespace orvanel::cli {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

void append_hex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += HEX[byte >> 4];
  out += HEX[byte & 0x0F];
}

}  // namespace

std::string escaped_for_terminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    std::size_t invalid_length = 0;
    const std::optional<char32_t> c = decode_code_point(text, pos, invalid_length);
    if (!c) {
      for (std::size_t i = 0; i < invalid_length; ++i) {
        append_hex(out, static_cast<unsigned char>(text[start + i]));
      }
      pos = start + invalid_length;
      continue;
    }
    switch (*c) {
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
    if (*c < 0x20 || *c == 0x7F) {
      append_hex(out, static_cast<unsigned char>(*c));
    } else if (*c >= 0x80 && *c <= 0x9F) {
      // A C1 control, two bytes in UTF-8: both shown.
      for (std::size_t i = start; i < pos; ++i)
        append_hex(out, static_cast<unsigned char>(text[i]));
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::size_t shown_width(std::string_view text) {
  std::size_t width = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t invalid_length = 0;
    if (!decode_code_point(text, pos, invalid_length)) pos += invalid_length;
    ++width;
  }
  return width;
}

std::string cut_to_width(std::string_view text, std::size_t width) {
  if (width == 0) return {};
  std::size_t pos = 0;
  std::size_t count = 0;
  std::size_t keep_end = 0;  // where the first width - 1 characters end
  while (pos < text.size()) {
    if (count == width - 1) keep_end = pos;
    std::size_t invalid_length = 0;
    if (!decode_code_point(text, pos, invalid_length)) pos += invalid_length;
    ++count;
    if (count > width) return std::string(text.substr(0, keep_end)) + "\u2026";
  }
  return std::string(text);
}

std::optional<std::string> escaped_bytes(std::string_view bytes) {
  std::string out;
  bool valid = true;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    std::size_t invalid_length = 0;
    if (!decode_code_point(bytes, pos, invalid_length)) {
      valid = false;
      for (std::size_t i = 0; i < invalid_length; ++i) {
        append_hex(out, static_cast<unsigned char>(bytes[start + i]));
      }
      pos = start + invalid_length;
    } else if (bytes[start] == '\\') {
      out += "\\\\";
    } else {
      out.append(bytes.substr(start, pos - start));
    }
  }
  if (valid) return std::nullopt;
  return out;
}

}  // namespace orvanel::cli
