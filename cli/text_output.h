#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the commands print of texts that come from files: chart places and
// names, file paths. None of it is trusted to be short, printable or UTF-8.
namespace orvanel::cli {

// The widest a column of a text table gets; a longer cell is cut with "…".
inline constexpr std::size_t CELL_WIDTH = 40;

// The text with every control character (C0, DEL, C1) and every byte that is
// not UTF-8 written as an escape ("\t", "\n", "\r", "\e", or "\xNN"), so that
// none reaches the terminal and a tab or a line break can't split a line.
// The bidirectional controls (U+202E and the like), which would reorder what
// the terminal shows after them, are written "\uNNNN".
std::string escaped_for_terminal(std::string_view text);

// The same for a text of several lines, such as a note: line feeds and tabs
// are kept, everything else is escaped as above.
std::string escaped_text_for_terminal(std::string_view text);

// Characters as a terminal shows them, near enough: one for each code point
// and one for each byte that is not UTF-8.
std::size_t shown_width(std::string_view text);

// At most `width` characters: a longer text keeps its first width - 1 and
// ends in "…".
std::string cut_to_width(std::string_view text, std::size_t width = CELL_WIDTH);

// For JSON, whose strings are Unicode: nothing when `bytes` is valid UTF-8,
// else the bytes as they are with each one that is not part of a UTF-8
// character written "\xNN" and each backslash doubled, so that the exact
// bytes can be had back.
std::optional<std::string> escaped_bytes(std::string_view bytes);

}  // namespace orvanel::cli
