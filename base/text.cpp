#include "base/text.h"

namespace orvanel {

std::optional<char32_t> decode_code_point(std::string_view text, std::size_t& pos,
                                          std::size_t& invalid_length) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // `pos` must be below text.size(); it is not checked here.
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t code = 0;
  // The first continuation byte has a narrower range after some leads, which rules out a bad
  // sequence before its later bytes are read.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    invalid_length = 1;
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (pos + k >= text.size()) {
      invalid_length = k;
      return std::nullopt;
    }
    const unsigned char b = byte(pos + k);
    const bool ok = k == 1 ? (b >= second_low && b <= second_high) : is_utf8_continuation(b);
    if (!ok) {
      // The k bytes so far fit, and the refused byte is left for the next read: E2 82 'b' reports
      // 2, so 'b' is kept.
      invalid_length = k;
      return std::nullopt;
    }
    code = (code << 6) | (b & 0x3F);
  }
  pos += length;
  return code;
}

void CodePoints::Iterator::step() {
  if (pos_ >= text_.size()) {
    current_ = {};
    return;
  }
  std::size_t next = pos_;
  std::size_t invalid_length = 0;
  current_.code = decode_code_point(text_, next, invalid_length);
  current_.bytes = text_.substr(pos_, current_.code ? next - pos_ : invalid_length);
}

bool is_valid_utf8(std::string_view bytes) {
  for (const CodePoint& c : CodePoints(bytes)) {
    if (!c.code) return false;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const CodePoint& c : CodePoints(bytes)) {
    if (c.code) out.append(c.bytes);
  }
  return out;
}

void append_utf8(std::string& out, char32_t code) {
  auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

std::string windows_1252_to_utf8(std::string_view bytes) {
  // 80 to 9F; the rest of the code page is Latin-1, byte for code point.
  static constexpr char32_t HIGH[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  //
      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
  };
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    append_utf8(out, b >= 0x80 && b < 0xA0 ? HIGH[b - 0x80] : char32_t{b});
  }
  return out;
}

std::string text_from_file_bytes(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return windows_1252_to_utf8(bytes);
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    std::size_t ignored = 0;
    const auto code = decode_code_point(text, next, ignored);
    if (!code || !is_unicode_space(*code)) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back to the lead byte of the last sequence: in '5' C2 A0 it goes from A0 at 2 to C2 at
    // 1, which decodes to U+00A0 and is cut.
    std::size_t start = end - 1;
    while (start > begin && is_utf8_continuation(static_cast<unsigned char>(text[start]))) --start;
    std::size_t next = start;
    std::size_t ignored = 0;
    const auto code = decode_code_point(text, next, ignored);
    // The sequence must end right at `end`: stray continuation bytes are no space.
    if (!code || next != end || !is_unicode_space(*code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    lines.push_back(text.substr(start, end - start));
    // Tested after the push, so "a\n" yields an empty last line and an empty text yields one empty
    // line.
    if (end == text.size()) break;
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> split_trimmed_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : split_lines(text)) {
    const std::string_view trimmed = trim_unicode_space(line);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
  }
  return lines;
}

std::string normalize_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      // The LF of a CR LF is skipped, so "\r\r\n" gives two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace orvanel
