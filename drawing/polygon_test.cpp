#include "drawing/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvanel::drawing {
namespace {

const Polygon SQUARE{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A triangle standing on its base, apex at the top, corners anticlockwise on screen.
const Polygon TRIANGLE{{0, 10}, {10, 10}, {5, 0}};

double area(const Polygon& p) { return std::abs(signed_area2(p)) / 2; }

TEST(Polygon, AreaCentroidAndBounds) {
  EXPECT_DOUBLE_EQ(area(SQUARE), 100);
  EXPECT_DOUBLE_EQ(area(TRIANGLE), 50);
  EXPECT_GT(signed_area2(SQUARE), 0);  // clockwise on screen
  Polygon reversed(SQUARE.rbegin(), SQUARE.rend());
  EXPECT_LT(signed_area2(reversed), 0);
  const Point c = centroid(TRIANGLE);
  EXPECT_NEAR(c.x, 5, 1e-12);
  EXPECT_NEAR(c.y, 20.0 / 3, 1e-12);
  EXPECT_EQ(bounds(TRIANGLE), (Rect{0, 0, 10, 10}));
  EXPECT_EQ(bounds(rectangle_polygon({1, 2, 3, 4})), (Rect{1, 2, 3, 4}));
}

TEST(Polygon, ContainsEitherWayRound) {
  const Polygon reversed(TRIANGLE.rbegin(), TRIANGLE.rend());
  struct Case {
    Point p;
    bool inside;
  };
  const Case cases[] = {{{5, 5}, true},  {{5, 0}, true},     {{0, 10}, true}, {{2.5, 5}, true},
                        {{2, 5}, false}, {{5, 10.1}, false}, {{8, 3}, false}, {{-1, 10}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(contains(TRIANGLE, c.p), c.inside);
    EXPECT_EQ(contains(reversed, c.p), c.inside);
  }
}

TEST(Polygon, ClipKeepsTheSideTheNormalPointsTo) {
  const Polygon left = clip(SQUARE, {4, 0}, {-1, 0});
  EXPECT_EQ(bounds(left), (Rect{0, 0, 4, 10}));
  EXPECT_DOUBLE_EQ(area(left), 40);
  // The corner cut off along a diagonal leaves a pentagon.
  const Polygon cut = clip(SQUARE, {3, 0}, {1, 1});
  EXPECT_EQ(cut.size(), 5u);
  EXPECT_DOUBLE_EQ(area(cut), 100 - 4.5);
  EXPECT_FALSE(contains(cut, {1, 1}));
  EXPECT_TRUE(contains(cut, {2, 2}));
  // Nothing on the kept side.
  EXPECT_TRUE(clip(SQUARE, {11, 0}, {1, 0}).empty());
  EXPECT_EQ(clip(SQUARE, {-1, 0}, {1, 0}).size(), 4u);
}

TEST(Polygon, InsetMovesEveryEdgeIn) {
  const Polygon reversed(SQUARE.rbegin(), SQUARE.rend());
  for (const Polygon& p : {SQUARE, reversed}) {
    const Polygon in = inset(p, 2);
    EXPECT_EQ(bounds(in), (Rect{2, 2, 6, 6}));
    EXPECT_DOUBLE_EQ(area(in), 36);
  }
  // The triangle's inset is similar to it, around the incentre.
  const Polygon in = inset(TRIANGLE, 1);
  ASSERT_EQ(in.size(), 3u);
  const double side = std::hypot(5, 10);
  const double inradius = 50 / ((10 + 2 * side) / 2);
  const double scale = (inradius - 1) / inradius;
  EXPECT_NEAR(area(in), 50 * scale * scale, 1e-9);
  for (const Point& corner : in) EXPECT_TRUE(contains(TRIANGLE, corner));
  EXPECT_TRUE(inset(SQUARE, 5.5).empty());
}

TEST(Polygon, SpansAcrossLinesAndBands) {
  struct Case {
    double y;
    double left;
    double right;
  };
  for (const Case& c : {Case{0, 5, 5}, Case{5, 2.5, 7.5}, Case{10, 0, 10}}) {
    const auto span = span_at(TRIANGLE, c.y);
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->left, c.left);
    EXPECT_DOUBLE_EQ(span->right, c.right);
  }
  EXPECT_FALSE(span_at(TRIANGLE, -0.1));
  EXPECT_FALSE(span_at(TRIANGLE, 10.1));

  // A band is as wide as its narrower edge, here the top one.
  const auto band = band_span(TRIANGLE, 4, 8);
  ASSERT_TRUE(band);
  EXPECT_DOUBLE_EQ(band->left, 3);
  EXPECT_DOUBLE_EQ(band->right, 7);
  // A diamond is narrowest at whichever edge of the band is further from its middle.
  const Polygon diamond{{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  const auto across = band_span(diamond, 3, 6);
  ASSERT_TRUE(across);
  EXPECT_DOUBLE_EQ(across->width(), 6);
  EXPECT_FALSE(band_span(diamond, 8, 11));
}

}  // namespace
}  // namespace orvanel::drawing
