#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text as every part of the program reads it: one decoder, one line
// splitter, one notion of white space.
namespace orvanel {

// The code point of the well-formed UTF-8 sequence at text[pos], advancing
// `pos` past it. For an ill-formed one (overlong, surrogate, above U+10FFFF,
// cut short) nothing is returned and `pos` is left alone; `invalid_length` is
// then the length of its longest valid-looking prefix, at least 1.
std::optional<char32_t> decode_code_point(std::string_view text, std::size_t& pos,
                                          std::size_t& invalid_length);

// One step of a walk through UTF-8 bytes: a well-formed character, or the
// longest valid-looking prefix of an ill-formed one (1 to 3 bytes).
struct CodePoint {
  std::optional<char32_t> code;  // nothing for bytes that are not UTF-8
  std::string_view bytes;        // the bytes of this step, within the text
};

// The characters of a text in order, for range-for:
//   for (const CodePoint& c : CodePoints(text)) ...
class CodePoints {
 public:
  class Iterator {
   public:
    using value_type = CodePoint;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(std::string_view text, std::size_t pos) : text_(text), pos_(pos) { step(); }
    const CodePoint& operator*() const { return current_; }
    const CodePoint* operator->() const { return &current_; }
    Iterator& operator++() {
      pos_ += current_.bytes.size();
      step();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return pos_ == other.pos_; }
    // Where this step starts in the text.
    std::size_t position() const { return pos_; }

   private:
    void step();
    std::string_view text_;
    std::size_t pos_ = 0;
    CodePoint current_;
  };

  explicit CodePoints(std::string_view text) : text_(text) {}
  Iterator begin() const { return Iterator(text_, 0); }
  Iterator end() const { return Iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

bool is_valid_utf8(std::string_view bytes);

// Decodes UTF-8, dropping every byte sequence that is not valid UTF-8.
std::string decode_utf8_lossy(std::string_view bytes);

// Each byte as its Windows-1252 character, in UTF-8; the five bytes that
// code page leaves undefined (81, 8D, 8F, 90, 9D) become U+FFFD.
std::string windows_1252_to_utf8(std::string_view bytes);

// Text from a file that may have been written on Windows: valid UTF-8 as it
// is, anything else read as Windows-1252, where every byte is a character.
std::string text_from_file_bytes(std::string_view bytes);

// UTF-8 of one code point.
void append_utf8(std::string& out, char32_t code);

inline bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// White space: the ASCII tab, line feed, vertical tab, form feed, carriage
// return and space, the information separators U+001C to U+001F, next line
// U+0085, no-break space U+00A0, ogham space U+1680, the spaces U+2000 to
// U+200A, line and paragraph separators, narrow no-break space U+202F, medium
// mathematical space U+205F and ideographic space U+3000. Neither the
// byte-order mark U+FEFF nor the zero-width space U+200B is white space.
bool is_unicode_space(char32_t c);

// Trims white space (as above) from both ends; a byte that is not valid UTF-8
// stops the trim at that end.
std::string_view trim_unicode_space(std::string_view text);

// The lines of a text: LF, CR LF and lone CR each end a line, and nothing
// else does. A text ending in a line break has an empty last line.
std::vector<std::string_view> split_lines(std::string_view text);

// The lines, each trimmed of white space, with the empty ones dropped.
std::vector<std::string> split_trimmed_lines(std::string_view text);

// CR LF and lone CR become LF.
std::string normalize_line_ends(std::string_view text);

}  // namespace orvanel
