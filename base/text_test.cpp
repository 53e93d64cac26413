#include "base/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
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

TEST(TextHandling, CodePointsStepThroughCharactersAndIllFormedPieces) {
  struct Step {
    std::optional<char32_t> code;
    std::string bytes;
  };
  struct Case {
    std::string text;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"", {}},
      {"a\xc3\xbc", {{U'a', "a"}, {U'\u00fc', "\xc3\xbc"}}},
      {"\xf0\x9f\x8c\x99!", {{U'\U0001F319', "\xf0\x9f\x8c\x99"}, {U'!', "!"}}},
      // A cut sequence is one piece; the byte after it starts the next step.
      {"\xe2\x82"
       "b",
       {{std::nullopt, "\xe2\x82"}, {U'b', "b"}}},
      {"\x80\x80", {{std::nullopt, "\x80"}, {std::nullopt, "\x80"}}},
      {"\xed\xa0\x80", {{std::nullopt, "\xed"}, {std::nullopt, "\xa0"}, {std::nullopt, "\x80"}}},
      {"x\xf4\x8f\xbf", {{U'x', "x"}, {std::nullopt, "\xf4\x8f\xbf"}}},
  };
  for (const Case& c : cases) {
    std::vector<Step> seen;
    std::size_t expected_position = 0;
    const CodePoints points(c.text);
    for (auto it = points.begin(); it != points.end(); ++it) {
      EXPECT_EQ(it.position(), expected_position);
      expected_position += it->bytes.size();
      seen.push_back({it->code, std::string(it->bytes)});
    }
    ASSERT_EQ(seen.size(), c.steps.size()) << c.text;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].code, c.steps[i].code) << c.text << " step " << i;
      EXPECT_EQ(seen[i].bytes, c.steps[i].bytes) << c.text << " step " << i;
    }
    EXPECT_EQ(is_valid_utf8(c.text), std::all_of(c.steps.begin(), c.steps.end(),
                                                 [](const Step& s) { return s.code.has_value(); }));
  }
}

TEST(TextHandling, TextThatIsNoUtf8IsReadAsWindows1252) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"Z\xfcrich", "Z\u00fcrich"},
      {"S\xe3o Paulo \x96 Bras\xedl", "S\u00e3o Paulo \u2013 Bras\u00edl"},
      {"\x80\x8a\x9f\xa0\xff", "\u20ac\u0160\u0178\u00a0\u00ff"},
      // The five bytes the code page leaves undefined.
      {"\x81\x8d\x8f\x90\x9d", "\ufffd\ufffd\ufffd\ufffd\ufffd"},
      // One invalid byte is enough: the whole text is read the other way.
      {"Z\xc3\xbcrich \xfc", "Z\u00c3\u00bcrich \u00fc"},
      // Valid UTF-8 stays as it is, also where it would be Windows-1252 too.
      {"Z\xc3\xbcrich", "Z\u00fcrich"},
      {"plain", "plain"},
      {std::string("nul\0", 4), std::string("nul\0", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(text_from_file_bytes(c.bytes), c.text) << c.text;
  // Every byte is a character: 256 of them, each valid UTF-8.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string read = windows_1252_to_utf8(all);
  EXPECT_TRUE(is_valid_utf8(read));
  EXPECT_EQ(std::distance(CodePoints(read).begin(), CodePoints(read).end()), 256);
}

}  // namespace
}  // namespace orvanel
