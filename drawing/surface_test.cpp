/*
 * Checks drawing geometry against positions worked out by hand. Text placement is tested as a
 * plain calculation from point, anchor and metrics, while the rectangle goes to a recording
 * surface whose stored shape is then inspected. Colours are compared byte by byte with their three
 * channels.
 */
#include "drawing/surface.h"

#include <gtest/gtest.h>

#include "drawing/recording_surface.h"

namespace orvanel::drawing {
namespace {

TEST(TextPlacement, EachAnchorPutsTheMeasuredBoxWhereItSays) {
  // The box is 40 wide and reaches 9 above and 3 below the baseline, with y growing downwards. So
  // TOP gives 50 + 9 = 59, BOTTOM 50 - 3 = 47, and MIDDLE 53, whose box runs from 44 to 56.
  const TextMetrics m{40, 9, 3};
  const Point at{100, 50};
  struct Case {
    Anchor anchor;
    Point origin;  // expected start of the baseline
  };
  const Case cases[] = {
      {{HAlign::LEFT, VAlign::BASELINE}, {100, 50}}, {{HAlign::CENTER, VAlign::BASELINE}, {80, 50}},
      {{HAlign::RIGHT, VAlign::BASELINE}, {60, 50}}, {{HAlign::LEFT, VAlign::TOP}, {100, 59}},
      {{HAlign::LEFT, VAlign::BOTTOM}, {100, 47}},   {{HAlign::CENTER, VAlign::MIDDLE}, {80, 53}},
      {{HAlign::RIGHT, VAlign::TOP}, {60, 59}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor.h) * 10 + static_cast<int>(c.anchor.v));
    const Point origin = baseline_origin(at, c.anchor, m);
    EXPECT_DOUBLE_EQ(origin.x, c.origin.x);
    EXPECT_DOUBLE_EQ(origin.y, c.origin.y);
    const Rect box = text_box(at, c.anchor, m);
    EXPECT_DOUBLE_EQ(box.x, c.origin.x);
    EXPECT_DOUBLE_EQ(box.y, c.origin.y - 9);
    EXPECT_DOUBLE_EQ(box.width, 40);
    EXPECT_DOUBLE_EQ(box.height, 12);
  }
  // MIDDLE centres the box on the point.
  EXPECT_DOUBLE_EQ(text_box(at, {HAlign::CENTER, VAlign::MIDDLE}, m).center().y, at.y);
}

TEST(TextPlacement, RectangleIsAPolygonThroughItsFourCornersClockwise) {
  testing::RecordingSurface surface;
  const Stroke outline{Color::hex(0x123456), 2};
  surface.rectangle({10, 20, 30, 40}, Color::hex(0xABCDEF), outline);
  // An ASSERT, because shapes[0] is read next and must exist.
  ASSERT_EQ(surface.shapes.size(), 1u);
  const auto& shape = std::get<testing::PolygonShape>(surface.shapes[0]);
  // The right edge is 10 + 30 = 40 and the bottom 20 + 40 = 60.
  const Polygon expected{{10, 20}, {40, 20}, {40, 60}, {10, 60}};
  EXPECT_EQ(shape.corners, expected);
  EXPECT_EQ(shape.fill, Color::hex(0xABCDEF));
  EXPECT_EQ(shape.outline, outline);
}

TEST(TextPlacement, ColorFromHex) {
  EXPECT_EQ(Color::hex(0xFCEFD2), (Color{0xFC, 0xEF, 0xD2}));
  EXPECT_EQ(Color::hex(0x000001), (Color{0, 0, 1}));
}

}  // namespace
}  // namespace orvanel::drawing
