/*
 * Checks the conversion table by table: characters that have a WinAnsi byte, then characters and
 * broken sequences that become question marks. The source text is on the left of each row and the
 * expected bytes are on the right.
 */
#include "report/win_ansi.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(WinAnsi, MapsWhatTheStandardFontsCanShow) {
  struct Case {
    const char* utf8;
    const char* win_ansi;
  };
  // The literals are split after some bytes because a hex escape takes in every hex digit that
  // follows: "\x96b" would be read as one escape.
  const Case cases[] = {
      {"Plain ASCII <&> 0-9", "Plain ASCII <&> 0-9"},
      {"Zo\u00EB M\u00FCller \u00C5s", "Zo\xEB M\xFCller \xC5s"},
      {"\u201Cquoted\u201D \u2018x\u2019", "\x93quoted\x94 \x91x\x92"},
      {"a\u2013b\u2014c \u20AC \u2026 \u0152\u0153 \u0160\u017D \u0178",
       "a\x96"
       "b\x97"
       "c \x80 \x85 \x8C\x9C \x8A\x8E \x9F"},
      {"tab\tline\nreturn\r", "tab line return "},
  };
  for (const auto& c : cases) EXPECT_EQ(to_win_ansi(c.utf8), c.win_ansi) << c.utf8;
}

TEST(WinAnsi, EveryOtherCharacterIsOneQuestionMark) {
  // Strings rather than pointers, so that the row with a NUL inside keeps its full length, which
  // is passed explicitly.
  struct Case {
    std::string utf8;
    std::string win_ansi;
  };
  // In the broken rows the count of question marks equals the count of bytes, since decoding
  // restarts one byte after each failure.
  const Case cases[] = {
      {"\u0915\u0943\u0937\u094D\u0923", "?????"},  // Devanagari: one ? per code point
      {"\u65E5\u672C \U0001F600!", "?? ?!"},        // CJK, an emoji
      {"e\u0301", "e?"},                            // combining accent
      {std::string("a\x01"
                   "b\x7F",
                   4),
       "a?b?"},                            // control characters
      {std::string("\x80\x9F", 2), "??"},  // C1 range as bytes
      {"\xC3", "?"},                       // truncated sequence
      {"\xE2\x82", "??"},                  // truncated three-byte sequence
      {"\xC0\xAF\xED\xA0\x80", "?????"},   // overlong, surrogate
      {"\xF4\x90\x80\x80", "????"},        // beyond U+10FFFF
      {std::string("nul\0x", 5), "nul?x"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_win_ansi(c.utf8), c.win_ansi) << c.utf8;
}

}  // namespace
}  // namespace orvanel
