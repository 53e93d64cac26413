/*
 * Checks how text is made fit for a terminal: control bytes, invalid UTF-8 and bidirectional
 * controls come out as visible escapes, and long cells are cut by characters. Inputs go straight
 * to the functions, with no shared state between tests.
 */
#include "cli/text_output.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel::cli {
namespace {

TEST(TextOutput, ControlCharactersAndStrayBytesAreEscaped) {
  const struct {
    // A literal is split where hex digits follow a hex escape, which would otherwise take them in.
    // The explicit length 8 keeps the text past its null byte.
    std::string text;
    std::string shown;
  } cases[] = {
      {"Chennai", "Chennai"},
      {"\xE0\xA4\xAA\xE0\xA5\x81\xE0\xA4\xA3\xE0\xA5\x87",
       "\xE0\xA4\xAA\xE0\xA5\x81\xE0\xA4\xA3\xE0\xA5\x87"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"\x1B]0;owned\x07\x1B[2J", "\\e]0;owned\\x07\\e[2J"},
      {std::string("nul\0del\x7F", 8), "nul\\x00del\\x7F"},
      {"c1 \xC2\x9B"
       "31m",
       "c1 \\xC2\\x9B31m"},
      {"bad \xFF\xC3 end", "bad \\xFF\\xC3 end"},
      // The bidirectional controls would reorder the rest of the line.
      {"abc\u202Etxt.exe", "abc\\u202Etxt.exe"},
      {"\u2066x\u2069 \u200F \u061C \u202A", "\\u2066x\\u2069 \\u200F \\u061C \\u202A"},
      {"\u2067\u2068\u200E\u202B\u202C\u202D", "\\u2067\\u2068\\u200E\\u202B\\u202C\\u202D"},
      {"\u200D joiner \u2065 kept", "\u200D joiner \u2065 kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped_for_terminal(c.text), c.shown) << c.shown;
}

TEST(TextOutput, ANoteKeepsItsLinesAndLosesItsEscapes) {
  EXPECT_EQ(escaped_text_for_terminal("line one\n\tindented\n"), "line one\n\tindented\n");
  EXPECT_EQ(escaped_text_for_terminal("\x1B]0;new title\x07\x1B[2J\x1B"
                                      "c\r\n"),
            "\\e]0;new title\\x07\\e[2J\\ec\\r\n");
  EXPECT_EQ(escaped_text_for_terminal("\u202Eevil\n\xFF"), "\\u202Eevil\n\\xFF");
}

TEST(TextOutput, LongCellsAreCutToTheWidthWithAnEllipsis) {
  EXPECT_EQ(cut_to_width("short"), "short");
  EXPECT_EQ(cut_to_width(std::string(40, 'x')), std::string(40, 'x'));
  EXPECT_EQ(cut_to_width(std::string(1'000'000, 'x')), std::string(39, 'x') + "\u2026");
  EXPECT_EQ(shown_width(cut_to_width(std::string(41, 'x'))), 40u);
  // Characters, not bytes: a cut never splits one.
  std::string devanagari;
  for (int i = 0; i < 50; ++i) devanagari += "\xE0\xA4\xAA";
  const std::string cut = cut_to_width(devanagari, 10);
  EXPECT_EQ(shown_width(cut), 10u);
  // Nine characters of three bytes each make 27 bytes; the tenth column is left for the ellipsis.
  EXPECT_EQ(cut.substr(0, 27), devanagari.substr(0, 27));
  EXPECT_EQ(cut_to_width("abc", 0), "");
}

TEST(TextOutput, BytesThatAreNoUtf8AreGivenSoThatTheyComeBack) {
  EXPECT_EQ(escaped_bytes("/home/r\xC3\xA1m/a.jhd"), std::nullopt);
  // A backslash already in the name is doubled, so its own "\x41" can't be mistaken for an escaped
  // byte when the text is read back.
  EXPECT_EQ(escaped_bytes("/home/\xE9t\xE9\\x41.jhd"), "/home/\\xE9t\\xE9\\\\x41.jhd");
}

}  // namespace
}  // namespace orvanel::cli
