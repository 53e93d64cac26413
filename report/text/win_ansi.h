#pragma once

#include <string>
#include <string_view>

// The standard PDF fonts carry only the WinAnsi (Windows-1252) set of
// characters. Text is UTF-8 everywhere else in the program.
namespace orvanel {

// One byte per character: accented Latin letters, curly quotes, dashes and
// the euro sign map to their Windows-1252 bytes; tab, line feed and carriage
// return become spaces; any other character, and each byte of a broken UTF-8
// sequence, becomes "?", so the text keeps one glyph per character.
std::string to_win_ansi(std::string_view utf8);

// WinAnsi has accented letters only precomposed: a character followed by a
// combining mark (e and U+0301, as some keyboards and file systems write
// "é") becomes the one character, as NFC composes it, when WinAnsi has that.
// Everything else stays as it was, still UTF-8.
std::string compose_win_ansi(std::string_view utf8);

}  // namespace orvanel
