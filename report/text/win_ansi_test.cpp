#include "report/text/win_ansi.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(WinAnsi, MapsWhatTheStandardFontsCanShow) {
  struct Case {
    const char* utf8;
    const char* win_ansi;
  };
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
  struct Case {
    std::string utf8;
    std::string win_ansi;
  };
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

TEST(WinAnsi, ComposesALetterAndACombiningMarkWhenTheSetHasTheResult) {
  struct Case {
    std::string utf8;
    std::string composed;
  };
  const Case cases[] = {
      {"Jose\u0301 Mu\u0308ller", "Jos\u00E9 M\u00FCller"},
      {"A\u030A n\u0303 c\u0327 I\u0302", "\u00C5 \u00F1 \u00E7 \u00CE"},
      {"S\u030C z\u030C Y\u0308", "\u0160 \u017E \u0178"},  // WinAnsi's letters beyond Latin-1
      {"Jos\u00E9 as typed", "Jos\u00E9 as typed"},
      // No WinAnsi letter to become: left as written.
      {"e\u0323 L\u0301 \u0301alone", "e\u0323 L\u0301 \u0301alone"},
      {"\u0915\u093C \u0A15\u0A3C", "\u0915\u093C \u0A15\u0A3C"},
      // Only one mark joins; a second stays after the letter it made.
      {"e\u0301\u0301", "\u00E9\u0301"},
      {std::string("e\xFF\u0301", 4), std::string("e\xFF\u0301", 4)},  // not UTF-8 between
  };
  for (const auto& c : cases) EXPECT_EQ(compose_win_ansi(c.utf8), c.composed) << c.utf8;
}

}  // namespace
}  // namespace orvanel
