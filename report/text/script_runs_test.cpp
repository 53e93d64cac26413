/*
 * Checks how character coverage is merged, how text is split into runs, how a family is chosen
 * among several, and which fonts the machine offers. The splitting tests build small catalogues
 * from made-up families, so their results don't depend on installed fonts. Their inputs go through
 * one helper that compares text, family name, script and missing characters. The last group reads
 * the real catalogue and passes only where the named fonts are installed.
 */
#include "report/text/script_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/text/font_catalog.h"

namespace orvanel::script {
namespace {

// Unpacks the four letters from the highest byte down: 0x4C61746E gives "Latn". Zero becomes an
// empty string, which is how the expected values write a standard-font run.
std::string tag_name(std::uint32_t tag) {
  if (tag == 0) return "";
  return {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
          static_cast<char>(tag)};
}

// Builds a family from its coverage alone. The path leads nowhere, which is enough because
// splitting chooses by coverage and doesn't open the file. No bold face is set.
FontFamily family(std::string name, std::vector<std::pair<char32_t, char32_t>> ranges,
                  int tier = 0) {
  FontFamily f;
  f.name = std::move(name);
  f.regular.path = "/nowhere/" + f.name + ".ttf";
  f.regular.coverage = Coverage(std::move(ranges));
  f.tier = tier;
  return f;
}

// ---------------------------------------------------------------------------
// Coverage.

TEST(Coverage, JoinsOverlappingAndTouchingRangesAndAnswersAtTheEdges) {
  // The input is out of order on purpose. 0x20-0x30 and 0x30-0x39 overlap at 0x30, 0x3A touches
  // 0x39, and {5, 4} ends before it starts, so it adds nothing.
  const Coverage coverage({{0x30, 0x39}, {0x900, 0x97F}, {0x20, 0x30}, {0x3A, 0x3A}, {5, 4}});
  const std::vector<std::pair<char32_t, char32_t>> joined = {{0x20, 0x3A}, {0x900, 0x97F}};
  EXPECT_EQ(coverage.ranges(), joined);
  for (char32_t c : {U'\x20', U'\x2A', U'\x3A', U'\x900', U'\x97F'})
    EXPECT_TRUE(coverage.has(c)) << static_cast<std::uint32_t>(c);
  for (char32_t c : {U'\x0', U'\x1F', U'\x3B', U'\x8FF', U'\x980', U'\x10FFFF'})
    EXPECT_FALSE(coverage.has(c)) << static_cast<std::uint32_t>(c);
  // The joined range 0x20-0x3A holds 0x3A - 0x20 + 1 = 27 characters. The counts below cover a
  // full range, one cut off at 0x97F after 16 characters, and the gap between the two ranges.
  EXPECT_EQ(coverage.count(0x00, 0x7F), 27U);
  EXPECT_EQ(coverage.count(0x900, 0x97F), 128U);
  EXPECT_EQ(coverage.count(0x970, 0x9FF), 16U);
  EXPECT_EQ(coverage.count(0x3B, 0x8FF), 0U);
  EXPECT_FALSE(Coverage().has(0x20));
}

// ---------------------------------------------------------------------------
// Splitting into runs.

struct Expected {
  std::string text;
  std::string family;  // empty: the standard font
  std::string script;
};

// Compares families by name, so the expected values don't depend on the order in which the
// catalogue keeps them.
void expect_runs(const FontCatalog& catalog, const std::string& input, bool bold,
                 const std::vector<Expected>& expected, const std::vector<char32_t>& missing) {
  const RunSplit split = split_runs(input, bold, catalog);
  std::vector<Expected> got;
  for (const TextRun& run : split.runs) {
    got.push_back(
        {run.text, run.family ? catalog.family(*run.family).name : "", tag_name(run.script)});
    EXPECT_EQ(run.bold, bold) << input;
    EXPECT_EQ(run.standard(), !run.family) << input;
  }
  // Stops here on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(got.size(), expected.size()) << input;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, expected[i].text) << input << ", run " << i;
    EXPECT_EQ(got[i].family, expected[i].family) << input << ", run " << i;
    EXPECT_EQ(got[i].script, expected[i].script) << input << ", run " << i;
  }
  EXPECT_EQ(split.missing, missing) << input;
}

// Each family has ASCII, so brackets and spaces can join its words. U+0378 falls in the gap of the
// Latin family and is in none of the others, which makes it the character without a font. Being
// static, the catalogue outlives the references handed out.
const FontCatalog& mixed_catalog() {
  static const FontCatalog catalog({
      family("Latin",
             {{0x20, 0x7E}, {0xA0, 0x24F}, {0x300, 0x36F}, {0x370, 0x377}, {0x37A, 0x3FF}}),
      family("Deva", {{0x20, 0x7E}, {0x900, 0x97F}, {0x200C, 0x200D}}),
      family("Beng", {{0x20, 0x7E}, {0x964, 0x965}, {0x980, 0x9FF}}),
  });
  return catalog;
}

TEST(SplitRuns, WinAnsiWordsStayStandardAndOtherWordsGoToTheFamilyThatHasThem) {
  struct Case {
    std::string input;
    bool bold;
    std::vector<Expected> runs;
    std::vector<char32_t> missing;
  };
  const std::vector<Case> cases = {
      {"Kraków 2024 – “Zürich” €5", false, {{"Kraków 2024 – “Zürich” €5", "", ""}}, {}},
      {"Łódź", true, {{"Łódź", "Latin", "Latn"}}, {}},
      // A word with one letter outside WinAnsi goes whole to the family.
      {"Kraków Łódź Gdańsk", false, {{"Kraków ", "", ""}, {"Łódź Gdańsk", "Latin", "Latn"}}, {}},
      {"मंगल दोष शांति", false, {{"मंगल दोष शांति", "Deva", "Deva"}}, {}},
      {"मंगल Mars दोष",
       true,
       {{"मंगल", "Deva", "Deva"}, {" Mars ", "", ""}, {"दोष", "Deva", "Deva"}},
       {}},
      // Punctuation takes the family of the letters it stands with.
      {"(मंगल)।", false, {{"(मंगल)।", "Deva", "Deva"}}, {}},
      {"মঙ্গল मंगल", false, {{"মঙ্গল", "Beng", "Beng"}, {" ", "", ""}, {"मंगल", "Deva", "Deva"}}, {}},
      // A joiner stays inside its conjunct.
      {"क्\u200Dष", false, {{"क्\u200Dष", "Deva", "Deva"}}, {}},
      {"e\u0301 ", false, {{"e\u0301", "Latin", "Latn"}, {" ", "", ""}}, {}},
      // One family, two scripts: shaped separately; the space goes with the first.
      {"Łódź Αθήνα", false, {{"Łódź ", "Latin", "Latn"}, {"Αθήνα", "Latin", "Grek"}}, {}},
      {"x\u0378y", false, {{"x", "Latin", "Latn"}, {"?", "", ""}, {"y", "Latin", "Latn"}}, {0x378}},
      {"\u0378\u0378 ok \u0378", false, {{"?? ok ?", "", ""}}, {0x378}},
      {"ab\xFF"
       "cd\x01",
       false,
       {{"ab?cd?", "", ""}},
       {0xFFFD}},
      {"a\tb\nc\r", false, {{"a b c ", "", ""}}, {}},
      // A zero-width space has no glyph in the standard fonts.
      {"ab\u200Bc", false, {{"abc", "", ""}}, {}},
      {"", false, {}, {}},
  };
  // The input is repeated in the helper's failure messages, which tells the cases apart.
  for (const Case& c : cases) expect_runs(mixed_catalog(), c.input, c.bold, c.runs, c.missing);
}

TEST(SplitRuns, AsksForTheCatalogueOnlyForAWordBeyondWinAnsi) {
  int asked = 0;
  const CatalogSource source = [&]() -> const FontCatalog& {
    ++asked;
    return mixed_catalog();
  };
  // The control character and the zero-width space are outside WinAnsi, yet neither calls for
  // another font, so the count must stay at zero.
  const RunSplit plain = split_runs("Kraków – Zürich \x01 ab\u200Bc", false, source);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(plain.runs.size(), 1U);
  const RunSplit other = split_runs("Kraków Łódź", false, source);
  // The source is asked once for each word that needs it, and here "Łódź" is the one such word.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(other.runs.size(), 2U);
}

TEST(SplitRuns, PrefersTheLowerTierThenTheScriptsOwnFontThenOneWithTheWholeCluster) {
  const FontCatalog catalog({
      // Listed first, but has only two Devanagari letters.
      family("Borrower", {{0x915, 0x916}}),
      family("Deva", {{0x900, 0x97F}}),
      // More of Cyrillic, but in the less preferred tier.
      family("Fallback", {{0x400, 0x4FF}}, 1),
      family("Cyr", {{0x410, 0x44F}}),
      // Most of Bengali, but not the vowel sign I; the second has it.
      family("BengA", {{0x980, 0x9BE}, {0x9C0, 0x9FF}}),
      family("BengB", {{0x995, 0x995}, {0x9BF, 0x9BF}}),
  });
  // Borrower covers both letters of this word and comes first in the list, so coverage and order
  // alone would pick the wrong family.
  expect_runs(catalog, "कख", false, {{"कख", "Deva", "Deva"}}, {});
  expect_runs(catalog, "Москва", false, {{"Москва", "Cyr", "Cyrl"}}, {});
  // This letter is U+0462, outside the 0x410-0x44F of Cyr, so the higher tier is used after all.
  expect_runs(catalog, "Ѣ", false, {{"Ѣ", "Fallback", "Cyrl"}}, {});
  expect_runs(catalog, "কা", false, {{"কা", "BengA", "Beng"}}, {});
  // The cluster is U+0995 with U+09BF. BengA has the letter but lacks the sign, so BengB wins
  // although it covers just two characters. In the line above, the sign U+09BE is in BengA.
  expect_runs(catalog, "কি", false, {{"কি", "BengB", "Beng"}}, {});
}

// ---------------------------------------------------------------------------
// The installed fonts.

const FontFamily* installed_family(const std::string& name) {
  // The result points into the shared catalogue, or is null when no family has that exact name.
  for (const auto& f : FontCatalog::installed().families()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

TEST(InstalledFonts, EachScriptGoesToItsNotoSansFamilyWithABoldFace) {
  const FontCatalog& catalog = FontCatalog::installed();
  const std::vector<std::pair<std::u32string, std::string>> cases = {
      {U"क", "Noto Sans Devanagari"},
      {U"কি", "Noto Sans Bengali"},
      {U"ਕ", "Noto Sans Gurmukhi"},
      {U"ક", "Noto Sans Gujarati"},
      {U"କ", "Noto Sans Oriya"},
      {U"கெ", "Noto Sans Tamil"},
      {U"క", "Noto Sans Telugu"},
      {U"ಕ", "Noto Sans Kannada"},
      {U"ക", "Noto Sans Malayalam"},
      // Helvetica's lookalike, so a word beyond WinAnsi reads as the Latin around it.
      {U"Ł", "Nimbus Sans"},
      {U"ğ", "Nimbus Sans"},
      {U"ř", "Nimbus Sans"},
      {U"α", "Nimbus Sans"},
      {U"Ж", "Nimbus Sans"},
      // What it lacks comes from Noto Sans.
      {U"ǅ", "Noto Sans"},
  };
  for (const auto& [cluster, name] : cases) {
    const auto found = catalog.find(cluster);
    // Ends the test if nothing was found, since the next line dereferences the result.
    ASSERT_TRUE(found) << name;
    const FontFamily& f = catalog.family(*found);
    EXPECT_EQ(f.name, name);
    EXPECT_TRUE(f.bold) << name;
    // The lower tier is preferred, so -1 puts Nimbus Sans ahead of the families at 0 for the
    // characters it has.
    EXPECT_EQ(f.tier, name == "Nimbus Sans" ? -1 : 0) << name;
  }
}

TEST(InstalledFonts, OnlyPlainOutlineFontsAreListed) {
  EXPECT_EQ(installed_family("Noto Color Emoji"), nullptr);
  // Nimbus Sans alone comes in CFF outlines (never its Type 1 files).
  const FontFamily* nimbus = installed_family("Nimbus Sans");
  // Must hold before the pointer is used below.
  ASSERT_NE(nimbus, nullptr);
  EXPECT_FALSE(nimbus->regular.truetype);
  EXPECT_TRUE(nimbus->regular.path.ends_with("NimbusSans-Regular.otf")) << nimbus->regular.path;
  ASSERT_TRUE(nimbus->bold);
  EXPECT_TRUE(nimbus->bold->path.ends_with("NimbusSans-Bold.otf")) << nimbus->bold->path;
  for (const auto& f : FontCatalog::installed().families()) {
    EXPECT_FALSE(f.regular.coverage.empty()) << f.name;
    // Compared by address, which relies on families() giving the same objects on each call.
    if (&f == nimbus) continue;
    EXPECT_TRUE(f.regular.truetype) << f.name;
    EXPECT_TRUE(f.regular.path.ends_with(".ttf") || f.regular.path.ends_with(".ttc"))
        << f.regular.path;
  }
  // Nimbus Sans, then Noto, the rest after.
  const auto& families = FontCatalog::installed().families();
  // Guards the two index accesses that follow.
  ASSERT_GE(families.size(), 2u);
  EXPECT_EQ(families[0].name, "Nimbus Sans");
  EXPECT_EQ(families[1].name, "Noto Sans");
  // Equal tiers next to each other pass; a lower tier after a higher one fails.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end(),
                             [](const auto& a, const auto& b) { return a.tier < b.tier; }));
}

}  // namespace
}  // namespace orvanel::script
