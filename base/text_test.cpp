#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanel {
namespace {

TEST(TextHandling, DecodeDropsInvalidSequences) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"Z\xc3\xbcrich", "Z\xc3\xbcrich"},                                // ü kept
      {"\xe0\xa4\x85\xf0\x9f\x8c\x99", "\xe0\xa4\x85\xf0\x9f\x8c\x99"},  // Devanagari a, a moon
      {"a\x80"
       "b",
       "ab"},  // lone continuation byte
      {"a\xff\xfe"
       "b",
       "ab"},
      {"a\xe2\x82"
       "b",
       "ab"},              // cut-off sequence, next byte kept
      {"a\xe2\x82", "a"},  // cut off by the end
      {"\xc0\x80"
       "x",
       "x"},  // overlong NUL
      {"\xe0\x80\x80"
       "x",
       "x"},  // overlong
      {"\xed\xa0\x80"
       "x",
       "x"},  // surrogate
      {"\xf4\x90\x80\x80"
       "x",
       "x"},  // above U+10FFFF
      {"\xf8\x88\x80\x80\x80"
       "x",
       "x"},                                 // five-byte form
      {"\xe2\xe2\x82\xac", "\xe2\x82\xac"},  // a broken lead, then a euro sign
      {"\xef\xbb\xbf"
       "1",
       "\xef\xbb\xbf"
       "1"},  // byte-order mark kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected) << "bytes of '" << c.bytes << "'";
  }
}

TEST(TextHandling, LinesSplitTrimmedAndBlankOnesDropped) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines expected;
  };
  const Case cases[] = {
      {"a\nb\nc", {"a", "b", "c"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\r\n\r\n\rb", {"a", "b"}},
      {"\n\n  \t \na\n   \n", {"a"}},
      {"", {}},
      {" \t\v\f ", {}},
      // Only LF, CR LF and CR break lines; other separators are white space.
      {"a\vb\fc\x1c"
       "d\xc2\x85"
       "e\xe2\x80\xa8"
       "f",
       {"a\vb\fc\x1c"
        "d\xc2\x85"
        "e\xe2\x80\xa8"
        "f"}},
      // No-break space, ideographic space, line separator, en quad, narrow no-break space.
      {"\xc2\xa0"
       "a\xe3\x80\x80\n\xe2\x80\xa8"
       "b\xe2\x80\x80\xe2\x80\xaf",
       {"a", "b"}},
      {"\x1f"
       "a\x1c",
       {"a"}},
      // Byte-order mark and zero-width space are not white space.
      {"\xef\xbb\xbf"
       "1\n",
       {"\xef\xbb\xbf"
        "1"}},
      {"\xe2\x80\x8b"
       "2\xe2\x80\x8b",
       {"\xe2\x80\x8b"
        "2\xe2\x80\x8b"}},
      {"  Hyderabad  ", {"Hyderabad"}},
      {"New  York", {"New  York"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_trimmed_lines(c.text), c.expected) << "text '" << c.text << "'";
  }
}

// Filter texts reach the trim undecoded: bytes that are not valid UTF-8
// stop it at either end.
TEST(TextHandling, TrimStopsAtInvalidBytes) {
  EXPECT_EQ(trim_unicode_space("\xC2\xA0 5\xE3\x80\x80"), "5");
  EXPECT_EQ(trim_unicode_space("5\xC2\xA0\x80"), "5\xC2\xA0\x80");
  EXPECT_EQ(trim_unicode_space("\x80\xC2\xA0"), "\x80");
  EXPECT_EQ(trim_unicode_space("\xEF\xBB\xBF"
                               "5"),
            "\xEF\xBB\xBF"
            "5");  // a BOM is no space
}

TEST(TextHandling, LineEndsNormalised) {
  EXPECT_EQ(normalize_line_ends("a\r\nb\rc\nd\r\r\n"), "a\nb\nc\nd\n\n");
  EXPECT_EQ(normalize_line_ends("\n\r"), "\n\n");
  EXPECT_EQ(normalize_line_ends("no breaks"), "no breaks");
}

TEST(TextHandling, LinesAtEachKindOfBreak) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(split_lines("\r\n\n\r"), (Lines{"", "", "", ""}));
  EXPECT_EQ(split_lines(""), (Lines{""}));
}

TEST(TextHandling, CodePointsAndTheLengthOfWhatIsDropped) {
  struct Case {
    std::string bytes;
    std::optional<char32_t> code;
    std::size_t advance;  // or, when nothing is decoded, the invalid length
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xc3\xbc", U'\u00fc', 2},
      {"\xe0\xa4\x85", U'\u0905', 3},
      {"\xf0\x9f\x8c\x99", U'\U0001F319', 4},
      {"\x80", std::nullopt, 1},
      {"\xe2\x82", std::nullopt, 2},
      {"\xe0\x80\x80", std::nullopt, 1},
      {"\xf4\x90\x80\x80", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    std::size_t invalid = 0;
    const auto code = decode_code_point(c.bytes, pos, invalid);
    EXPECT_EQ(code, c.code) << "bytes of '" << c.bytes << "'";
    EXPECT_EQ(code ? pos : invalid, c.advance) << "bytes of '" << c.bytes << "'";
    if (!code) {
      EXPECT_EQ(pos, 0u);
    }
  }
}

}  // namespace
}  // namespace orvanel
