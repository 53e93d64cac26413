/*
 * Shapes short strings and checks the glyphs, widths, faces and outlines that come back, by
 * comparing results with each other rather than with fixed glyph numbers, which would change with
 * the font. Most shapers here use the installed catalogue, so the fonts for the scripts below must
 * be on the machine; small hand-made catalogues stand in for a family without a bold face and for
 * a font file that can't be opened. Widths of standard runs come from a stub, so their expected
 * values can be worked out by hand.
 */
#include "report/text/text_shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"

namespace orvanel::script {
namespace {

// The pointer goes into the installed catalogue's own list, which is why the loop takes
// references: the address of a copy would dangle. Null when the family isn't installed.
const FontFamily* installed_family(const std::string& name) {
  for (const auto& f : FontCatalog::installed().families()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Claims to cover U+0900 to U+097F, so a catalogue holding it offers a font for Devanagari text
// whose file fails only when it is opened.
FontFamily missing_family(std::string name) {
  FontFamily f;
  f.name = std::move(name);
  f.regular.path = "/nowhere/" + f.name + ".ttf";
  f.regular.coverage = Coverage({{0x900, 0x97F}});
  return f;
}

// Half an em per WinAnsi byte, so the standard runs' widths are easy to check.
double half_em_each(bool bold, std::string_view win_ansi) {
  // Bold gets another factor, so a test can tell whether the flag reached the metrics.
  return static_cast<double>(win_ansi.size()) * (bold ? 0.6 : 0.5);
}

std::vector<std::uint32_t> glyph_ids(const ShapedText& text) {
  std::vector<std::uint32_t> ids;
  for (const auto& run : text.runs) {
    for (const auto& g : run.glyphs) ids.push_back(g.id);
  }
  return ids;
}

TEST(Shaping, VowelSignsWrittenBeforeTheirConsonantAreDrawnBeforeIt) {
  TextShaper shaper(half_em_each);
  // {consonant, consonant + vowel sign drawn on its left}
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"क", "कि"}, {"ক", "কি"}, {"ਕ", "ਕਿ"}, {"ક", "કિ"}, {"କ", "କେ"}, {"க", "கெ"}, {"ക", "കെ"},
  };
  for (const auto& [consonant, syllable] : cases) {
    const auto alone = glyph_ids(shaper.shape(consonant));
    const auto both = glyph_ids(shaper.shape(syllable));
    // One glyph alone and two in the syllable leave exactly one for the vowel sign; finding the
    // consonant's id second shows the sign went to its left.
    ASSERT_EQ(alone.size(), 1U) << consonant;
    ASSERT_EQ(both.size(), 2U) << syllable;
    EXPECT_NE(both[0], alone[0]) << syllable;
    EXPECT_EQ(both[1], alone[0]) << syllable;
  }
}

TEST(Shaping, RephFollowsItsConsonantAndConjunctsJoin) {
  TextShaper shaper(half_em_each);
  const auto ka = glyph_ids(shaper.shape("क"));
  // Three code points, ra, virama and ka, end as two glyphs, with ra no longer drawn in its full
  // form.
  const auto reph = glyph_ids(shaper.shape("र्क"));
  ASSERT_EQ(reph.size(), 2U);
  EXPECT_EQ(reph[0], ka[0]);  // the consonant, then the reph drawn above its end
  const auto ra = glyph_ids(shaper.shape("र"));
  EXPECT_NE(reph[1], ra[0]);
  for (const char* conjunct : {"क्ष", "ज्ञ", "त्र"}) {
    EXPECT_EQ(glyph_ids(shaper.shape(conjunct)).size(), 1U) << conjunct;
  }
  // Three code points each; fewer glyphs.
  EXPECT_LT(glyph_ids(shaper.shape("क्षत्रिय")).size(), 8U);
}

TEST(Shaping, WidthsAddUpAndScaleWithTheSize) {
  TextShaper shaper(half_em_each);
  const ShapedText text = shaper.shape("ab मंगल दोष xy");
  // The space between the two Devanagari words stays in their run, while the outer spaces go with
  // the Latin.
  ASSERT_EQ(text.runs.size(), 3U);
  EXPECT_TRUE(text.runs[0].run.standard());
  EXPECT_DOUBLE_EQ(text.runs[0].width, 1.5);  // "ab "
  EXPECT_DOUBLE_EQ(text.runs[2].width, 1.5);  // " xy"
  std::int64_t units = 0;
  for (const Glyph& g : text.runs[1].glyphs) units += g.x_advance;
  const double advances = static_cast<double>(units) / text.runs[1].units_per_em;
  EXPECT_DOUBLE_EQ(text.runs[1].width, advances);
  // Wide bounds in ems, which would catch a width left in font units.
  EXPECT_GT(advances, 1.0);
  EXPECT_LT(advances, 6.0);
  EXPECT_DOUBLE_EQ(text.width(1), 3.0 + advances);
  EXPECT_DOUBLE_EQ(text.width(12), 12 * text.width(1));
  EXPECT_FALSE(text.standard_only());
  EXPECT_TRUE(shaper.shape("plain Kraków").standard_only());
  // "Zürich" is 6 bytes in WinAnsi, so bold gives 6 * 0.6 * 10 = 36; counting its 7 UTF-8 bytes
  // would give 42.
  EXPECT_DOUBLE_EQ(shaper.shape("Zürich", true).width(10), 36);
}

TEST(Shaping, BroadScriptsAreDrawnSmallerToLookTheSizeOfTheLatin) {
  TextShaper shaper(half_em_each);
  struct Case {
    const char* text;
    double scale;
  };
  // Ł and ź are outside WinAnsi, so "Łódź" is shaped from a font file as one run, at full size.
  for (const Case& c : {Case{"मंगल", 1}, Case{"தமிழ்", 0.88}, Case{"മലയാളം", 0.88},
                        Case{"ಕನ್ನಡ", 0.88}, Case{"తెలుగు", 0.9}, Case{"Łódź", 1}}) {
    SCOPED_TRACE(c.text);
    const ShapedText shaped = shaper.shape(c.text);
    ASSERT_EQ(shaped.runs.size(), 1u);
    const ShapedRun& run = shaped.runs[0];
    EXPECT_DOUBLE_EQ(run.scale, c.scale);
    double advance = 0;
    for (const Glyph& g : run.glyphs) advance += g.x_advance;
    // The advances stay unscaled in font units while the width includes the scale. The tolerance
    // allows for the factors being multiplied in another order.
    EXPECT_NEAR(run.width, advance / run.units_per_em * c.scale, 1e-12);
  }
}

TEST(Shaping, GlyphClustersPointIntoTheRunText) {
  TextShaper shaper(half_em_each);
  for (const char* text : {"मंगल दोष शांति", "தமிழ் கெட்ட", "Łódź"}) {
    const ShapedText shaped = shaper.shape(text);
    ASSERT_EQ(shaped.runs.size(), 1U) << text;
    const ShapedRun& run = shaped.runs[0];
    ASSERT_FALSE(run.glyphs.empty());
    EXPECT_EQ(run.glyphs.front().cluster, 0U);
    for (std::size_t i = 1; i < run.glyphs.size(); ++i) {
      // Equal offsets are allowed because glyphs can share a cluster. In "கெ" the vowel sign is
      // drawn first but written second, so separate clusters would make the offsets go backwards.
      EXPECT_LE(run.glyphs[i - 1].cluster, run.glyphs[i].cluster) << text;
    }
    EXPECT_LT(run.glyphs.back().cluster, run.run.text.size());
  }
}

TEST(Shaping, BoldRunsUseTheBoldFaceOrAreThickenedWithoutOne) {
  TextShaper shaper(half_em_each);
  const FontFamily* deva = installed_family("Noto Sans Devanagari");
  // The faces are compared by path below, so this family must be installed with both of them.
  ASSERT_TRUE(deva && deva->bold);
  const ShapedText regular = shaper.shape("मंगल");
  const ShapedText bold = shaper.shape("मंगल", true);
  ASSERT_EQ(bold.runs.size(), 1U);
  EXPECT_EQ(regular.runs[0].file->path, deva->regular.path);
  EXPECT_EQ(bold.runs[0].file->path, deva->bold->path);
  EXPECT_FALSE(bold.runs[0].synthetic_bold);
  EXPECT_NE(bold.runs[0].width, regular.runs[0].width);

  FontFamily without_bold = *deva;
  without_bold.bold.reset();
  // Declared before the shaper that points to it, so it is destroyed after it.
  const FontCatalog catalog({without_bold});
  TextShaper thin(half_em_each, &catalog);
  const ShapedText thickened = thin.shape("मंगल", true);
  ASSERT_EQ(thickened.runs.size(), 1U);
  EXPECT_EQ(thickened.runs[0].file->path, deva->regular.path);
  EXPECT_TRUE(thickened.runs[0].synthetic_bold);
  // Thickening leaves the advances alone: the width is that of the regular face.
  EXPECT_DOUBLE_EQ(thickened.runs[0].width, regular.runs[0].width);
}

TEST(Shaping, OutlinesAreClosedContoursAroundTheGlyph) {
  TextShaper shaper(half_em_each);
  const ShapedText text = shaper.shape("क ख");
  ASSERT_EQ(text.runs.size(), 1U);
  const ShapedRun& run = text.runs[0];
  ASSERT_EQ(run.glyphs.size(), 3U);
  // Glyph 1 is the space, which has an advance but no contours and is checked after the loop.
  for (std::size_t i : {0U, 2U}) {
    const GlyphOutline& outline = shaper.outline(run, run.glyphs[i].id);
    ASSERT_FALSE(outline.ops.empty());
    EXPECT_EQ(outline.ops.front(), GlyphOutline::Op::MOVE);
    std::size_t points = 0;
    for (auto op : outline.ops) points += op == GlyphOutline::Op::CUBIC ? 3 : 1;
    EXPECT_EQ(points, outline.points.size());
    const double em = run.units_per_em;
    for (const auto& p : outline.points) {
      // The margins leave room for ink that overhangs the glyph's advance box.
      EXPECT_GT(p.x, -0.2 * em);
      EXPECT_LT(p.x, run.glyphs[i].x_advance + 0.2 * em);
      EXPECT_GT(p.y, -0.5 * em);
      EXPECT_LT(p.y, 1.2 * em);
    }
    // The headline reaches up to about the cap height.
    const auto top = std::max_element(outline.points.begin(), outline.points.end(),
                                      [](const auto& a, const auto& b) { return a.y < b.y; });
    EXPECT_GT(top->y, 0.5 * em);
  }
  EXPECT_TRUE(shaper.outline(run, run.glyphs[1].id).ops.empty());  // the space
  // "a" is a standard-font run with no font file, so there is no outline to read, whatever the
  // glyph number.
  EXPECT_THROW(shaper.outline(shaper.shape("a").runs[0], 1), std::logic_error);
}

TEST(Shaping, AnUnreadableFontFileIsAnError) {
  const FontCatalog catalog({missing_family("Gone")});
  TextShaper shaper(half_em_each, &catalog);
  // The constructor above succeeds even with this catalogue, since the file is opened only when a
  // run needs it.
  EXPECT_THROW(shaper.shape("क"), Error);
  EXPECT_EQ(shaper.shape("plain").runs.size(), 1U);  // nothing to open
}

}  // namespace
}  // namespace orvanel::script
