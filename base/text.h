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

// Decodes UTF-8, dropping every byte sequence that is not valid UTF-8.
std::string decode_utf8_lossy(std::string_view bytes);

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
