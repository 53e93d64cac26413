/*
 * Checks fit_labels against the fixed metrics of RecordingSurface, where a regular character is
 * half an em wide and a row one em high, so the expected widths can be worked out by hand. One
 * test sweeps many shapes, sizes and counts for general rules; the others pin down the choice of
 * size, rows and height in single cases.
 */
#include "drawing/label_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drawing/recording_surface.h"

namespace orvanel::drawing {
namespace {

using testing::RecordingSurface;

LabelRules sizes(double largest, double smallest = 6) {
  LabelRules rules;
  rules.largest_size = largest;
  rules.smallest_size = smallest;
  return rules;
}

// Testing the four corners is enough because the region is convex. The tolerance is wider than the
// layout's own slack, so a row accepted on that slack passes.
bool box_inside(const Polygon& region, const Rect& box) {
  for (const Point& p : rectangle_polygon(box))
    if (!contains(region, p, 1e-6)) return false;
  return true;
}

// Boxes that merely touch, or overlap by rounding alone, do not count.
bool overlap(const Rect& a, const Rect& b) {
  const double e = 1e-9;
  return a.x < b.right() - e && b.x < a.right() - e && a.y < b.bottom() - e && b.y < a.bottom() - e;
}

// Two to five characters each, so widths run from 1 to 2.5 em and rows of equal count differ in
// width.
const std::vector<std::string> CROWDED{"As",    "Su", "Mo",    "Ma(R)", "Me(R)",
                                       "Ju(R)", "Ve", "Sa(R)", "Ra"};

struct Region {
  const char* name;
  Polygon shape;
};

// Everything scales with `s`. The wide rectangle starts away from the origin, so a layout that
// ignored the offset of the bounds would fail. The last shape loses its top left corner along x +
// y = 0.4 s.
std::vector<Region> regions(double s) {
  return {
      {"square", rectangle_polygon({0, 0, s, s})},
      {"wide", rectangle_polygon({5, 7, 2 * s, s / 2})},
      {"triangle apex down", {{0, 0}, {2 * s, 0}, {s, s}}},
      {"triangle apex right", {{0, 0}, {s, s}, {0, 2 * s}}},
      {"diamond", {{s, 0}, {2 * s, s}, {s, 2 * s}, {0, s}}},
      {"corner cut", clip(rectangle_polygon({0, 0, s, s}), {s * 0.4, 0}, {1, 1})},
  };
}

TEST(LabelLayout, LabelsStayInsideInOrderAndApart) {
  RecordingSurface surface;
  for (const double s : {200.0, 60.0, 25.0, 8.0}) {
    for (const auto& region : regions(s)) {
      for (std::size_t count = 1; count <= CROWDED.size(); count += 2) {
        SCOPED_TRACE(::testing::Message() << region.name << " side " << s << " labels " << count);
        const std::vector<std::string> labels(CROWDED.begin(),
                                              CROWDED.begin() + static_cast<std::ptrdiff_t>(count));
        // For sides 25 and 8 the largest size is 5 and 1.6, below the floor of 6, which covers
        // rules whose floor exceeds their largest size.
        const LabelRules rules = sizes(s / 5, 6);
        const auto placed = fit_labels(surface, region.shape, labels, rules);
        ASSERT_EQ(placed.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
          EXPECT_EQ(placed[i].text, labels[i]);
          EXPECT_TRUE(box_inside(region.shape, placed[i].box)) << labels[i];
          EXPECT_LE(placed[i].style.size, rules.largest_size);
          // The box is the one the surface measures at the origin.
          const Rect measured = text_box(placed[i].origin, {HAlign::LEFT, VAlign::BASELINE},
                                         surface.measure(labels[i], placed[i].style));
          // Exact equality works because text_box does the same arithmetic and this anchor leaves
          // the origin unmoved.
          EXPECT_EQ(placed[i].box, measured);
          for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(overlap(placed[i].box, placed[j].box)) << labels[j] << " " << labels[i];
          // Reading order: each label right of the one before or on a lower row.
          if (i > 0) {
            const Rect& before = placed[i - 1].box;
            EXPECT_TRUE(placed[i].box.x >= before.right() || placed[i].box.y >= before.bottom());
          }
        }
      }
    }
  }
}

// The row needs 12 + 4.2 + 12 = 28.2 of the 100 available, so the first trial size succeeds.
TEST(LabelLayout, LargestSizeWhenThereIsRoomAndOneSizeForAll) {
  RecordingSurface surface;
  const Polygon square = rectangle_polygon({0, 0, 100, 100});
  const auto placed = fit_labels(surface, square, {"Su", "Mo"}, sizes(12));
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_DOUBLE_EQ(placed[0].style.size, 12);
  EXPECT_DOUBLE_EQ(placed[1].style.size, 12);
  // One row, centred on the square.
  EXPECT_DOUBLE_EQ(placed[0].box.y, placed[1].box.y);
  // Equal margins left and right make the first left edge and the last right edge add up to the
  // side.
  EXPECT_NEAR(placed[0].box.x + placed[1].box.right(), 100, 1e-9);
  // The middle trial height puts the top at 88 * 16 / 32 = 44, and half of the row's 12 brings its
  // centre to 50.
  EXPECT_NEAR(placed[0].box.center().y, 50, 1e-9);
}

// Two rows fail at this size: the first takes four labels, as a fifth would make it 94 wide, and
// the second holds three more, leaving two over. With three rows the widest is 3 * 25 + 2 * 3.5 =
// 82.
TEST(LabelLayout, CrowdedLabelsWrapIntoEvenRowsBeforeShrinking) {
  RecordingSurface surface;
  // At 10 units "Ma(R)" is 25 wide: three to a row with gaps, not four.
  const Polygon cell = rectangle_polygon({0, 0, 90, 90});
  const auto placed = fit_labels(surface, cell, CROWDED, sizes(10));
  ASSERT_EQ(placed.size(), CROWDED.size());
  std::vector<double> rows;
  for (const auto& p : placed) {
    EXPECT_DOUBLE_EQ(p.style.size, 10);
    // Labels of a row share one computed top, so comparing doubles exactly finds the distinct
    // rows.
    if (std::find(rows.begin(), rows.end(), p.box.y) == rows.end()) rows.push_back(p.box.y);
  }
  ASSERT_EQ(rows.size(), 3u);
  for (const double row : rows)
    EXPECT_EQ(std::count_if(placed.begin(), placed.end(),
                            [row](const PlacedText& p) { return p.box.y == row; }),
              3);
}

TEST(LabelLayout, ShrinksToTheFloorAndBelowItOnlyWhenNothingElseFits) {
  RecordingSurface surface;
  const LabelRules rules = sizes(14, 6);
  struct Case {
    double side;
    double smallest;  // expected bounds of the chosen size
    double largest;
  };
  // Nine labels fill a 50 square below the largest size but above the floor,
  // and a 20 square only below the floor.
  for (const Case& c : {Case{200, 14, 14}, Case{50, 6, 14}, Case{20, 0, 6}}) {
    SCOPED_TRACE(c.side);
    const Polygon cell = rectangle_polygon({0, 0, c.side, c.side});
    const auto placed = fit_labels(surface, cell, CROWDED, rules);
    ASSERT_EQ(placed.size(), CROWDED.size());
    // The first label speaks for all, since a layout uses one style throughout.
    EXPECT_GE(placed[0].style.size, c.smallest);
    EXPECT_LE(placed[0].style.size, c.largest);
    // The range for this case includes the floor itself, so a strict check is needed to show that
    // the size went below it.
    if (c.side == 20) {
      EXPECT_LT(placed[0].style.size, 6);
    }
    for (const auto& p : placed) EXPECT_TRUE(box_inside(cell, p.box)) << p.text;
  }
}

TEST(LabelLayout, NarrowingShapesTakeLabelsWhereTheyAreWide) {
  RecordingSurface surface;
  // Apex down, 100 wide at the top and 50 deep: a row of height 9 starting at
  // y is 100 - 2 (y + 9) wide. Four labels fit at the centroid's depth, six
  // only higher up.
  const Polygon triangle{{0, 0}, {100, 0}, {50, 50}};
  const double centroid_y = 50.0 / 3;
  const std::vector<std::string> six{"Su", "Mo", "Ma", "Me", "Ju", "Ve"};
  for (const std::size_t count : {4u, 6u}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> labels(six.begin(),
                                          six.begin() + static_cast<std::ptrdiff_t>(count));
    const auto placed = fit_labels(surface, triangle, labels, sizes(9));
    ASSERT_EQ(placed.size(), count);
    for (const auto& p : placed) {
      EXPECT_DOUBLE_EQ(p.style.size, 9);
      EXPECT_DOUBLE_EQ(p.box.y, placed[0].box.y);  // one row
      EXPECT_TRUE(box_inside(triangle, p.box));
    }
    // Two characters at size 9 are 9 wide, and a gap is 0.35 * 9 = 3.15. Four labels need 45.45,
    // six need 69.75.
    const double width = 9.0 * count + 3.15 * (count - 1);
    // Solves 100 - 2 (y + 9) = width for y: 18.275 for four labels, 6.125 for six. Centring on the
    // centroid needs a top of about 12.17, which is open to four but too low for six.
    const double lowest_top = (100 - width) / 2 - 9;
    if (count == 4) {
      // Trial heights lie (50 - 9) / 32 apart, so the nearest one is within a step of the
      // centroid.
      EXPECT_NEAR(placed[0].box.center().y, centroid_y, 41.0 / 32);
    } else {
      EXPECT_LE(placed[0].box.y, lowest_top + 1e-9);
      // The lowest trial that fits is less than one step above the limit.
      EXPECT_GT(placed[0].box.y, lowest_top - 41.0 / 32);
    }
  }
}

TEST(LabelLayout, NothingToPlaceOrNowhereToPlaceIt) {
  RecordingSurface surface;
  EXPECT_TRUE(fit_labels(surface, rectangle_polygon({0, 0, 50, 50}), {}, {}).empty());
  // A shape with no room still shows every label, at the smallest trial size.
  const auto placed = fit_labels(surface, Polygon{}, {"Su", "Mo"}, sizes(10));
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_LT(placed[0].style.size, 10);
  EXPECT_GT(placed[0].style.size, 0);
}

}  // namespace
}  // namespace orvanel::drawing
