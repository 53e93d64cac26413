/*
 * Supplies the parts of drawing that are the same on every surface: rectangles go through the
 * virtual polygon call, and anchors become baseline positions by arithmetic on the measured
 * metrics.
 */
#include "drawing/surface.h"

#include <array>

namespace orvanel::drawing {

void Surface::rectangle(const Rect& rect, std::optional<Color> fill,
                        std::optional<Stroke> outline) {
  const std::array<Point, 4> corners{Point{rect.x, rect.y}, Point{rect.right(), rect.y},
                                     Point{rect.right(), rect.bottom()},
                                     Point{rect.x, rect.bottom()}};
  polygon(corners, fill, outline);
}

Point baseline_origin(Point at, Anchor anchor, const TextMetrics& metrics) {
  double x = at.x;
  if (anchor.h == HAlign::CENTER) x -= metrics.width / 2;
  if (anchor.h == HAlign::RIGHT) x -= metrics.width;
  double y = at.y;
  switch (anchor.v) {
    case VAlign::TOP:
      y += metrics.ascent;
      break;
    case VAlign::MIDDLE:
      // Half the difference centres the box on `at`: ascent 7.5 and descent 2.5 move the baseline
      // down 2.5, so the box reaches 5 either way.
      y += (metrics.ascent - metrics.descent) / 2;
      break;
    case VAlign::BASELINE:
      break;
    case VAlign::BOTTOM:
      y -= metrics.descent;
      break;
  }
  return {x, y};
}

// Goes through baseline_origin, so the box agrees with where the text is placed.
Rect text_box(Point at, Anchor anchor, const TextMetrics& metrics) {
  const Point origin = baseline_origin(at, anchor, metrics);
  return {origin.x, origin.y - metrics.ascent, metrics.width, metrics.height()};
}

}  // namespace orvanel::drawing
