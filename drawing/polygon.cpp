/*
 * Answers geometric questions about convex polygons given as corner lists, with the last corner
 * joined back to the first by the modulo index. The sign of signed_area2 tells inset and contains
 * which side of an edge is inside, so both accept either winding. inset is built from repeated
 * clip calls, and band_span from two span_at calls. Nothing checks convexity; contains, inset and
 * band_span rely on it.
 */
#include "drawing/polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanel::drawing {

namespace {

// Twice the signed area of the triangle o, a, b: positive when it runs clockwise with y down.
// Divided by the length from o to a, it is the signed distance of b from that line.
double cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

Polygon rectangle_polygon(const Rect& rect) {
  return {{rect.x, rect.y},
          {rect.right(), rect.y},
          {rect.right(), rect.bottom()},
          {rect.x, rect.bottom()}};
}

// The shoelace sum: a square of side 10 gives 200, or -200 with its corners reversed.
double signed_area2(const Polygon& polygon) {
  double sum = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

Point centroid(const Polygon& polygon) {
  const double area2 = signed_area2(polygon);
  if (polygon.empty()) return {};
  // Keeps the division by the area below away from zero for points, lines and slivers.
  if (std::abs(area2) < 1e-12) {
    // Degenerate: the mean of the corners still lies on it.
    Point sum;
    for (const Point& p : polygon) sum = {sum.x + p.x, sum.y + p.y};
    const double n = static_cast<double>(polygon.size());
    return {sum.x / n, sum.y / n};
  }
  double cx = 0;
  double cy = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    const double f = a.x * b.y - b.x * a.y;
    cx += (a.x + b.x) * f;
    cy += (a.y + b.y) * f;
  }
  // The usual divisor is six times the area, and area2 is already twice it. Its sign cancels that
  // of the sums, so winding does not matter.
  return {cx / (3 * area2), cy / (3 * area2)};
}

Rect bounds(const Polygon& polygon) {
  if (polygon.empty()) return {};
  double left = polygon.front().x;
  double right = left;
  double top = polygon.front().y;
  double bottom = top;
  for (const Point& p : polygon) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

// Walks the edges, keeping corners on the inner side and adding a point where an edge crosses the
// line. `inward` need not have unit length, since just the sign and ratio of the sides are used.
Polygon clip(const Polygon& polygon, Point on_line, Point inward) {
  const auto side = [&](Point p) {
    return (p.x - on_line.x) * inward.x + (p.y - on_line.y) * inward.y;
  };
  Polygon out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    const double sa = side(a);
    const double sb = side(b);
    if (sa >= 0) out.push_back(a);
    if ((sa >= 0) != (sb >= 0)) {
      // The sides differ in sign here, so the divisor is not zero. Sides of -3 and 7 give t = 0.3,
      // three tenths of the way from a to b.
      const double t = sa / (sa - sb);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  // Fewer than three corners enclose no area; clearing them lets callers test with empty().
  if (out.size() < 3) out.clear();
  return out;
}

Polygon inset(const Polygon& polygon, double distance) {
  const double orientation = signed_area2(polygon) >= 0 ? 1.0 : -1.0;
  Polygon out = polygon;
  // Edges come from the original polygon while `out` shrinks, so each line is moved by `distance`
  // exactly once, even if its edge has already been cut away.
  for (std::size_t i = 0; i < polygon.size() && !out.empty(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // A repeated corner gives an edge without direction, and dividing by its length would fail.
    if (length == 0) continue;
    // The left-hand normal of a clockwise (y-down) edge points inside.
    const Point inward{-(b.y - a.y) / length * orientation, (b.x - a.x) / length * orientation};
    out = clip(out, {a.x + inward.x * distance, a.y + inward.y * distance}, inward);
  }
  return out;
}

bool contains(const Polygon& polygon, Point point, double tolerance) {
  if (polygon.size() < 3) return false;
  const double orientation = signed_area2(polygon) >= 0 ? 1.0 : -1.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0) continue;
    // Dividing by the length makes this a distance, so the tolerance means the same for long and
    // short edges.
    if (cross(a, b, point) * orientation / length < -tolerance) return false;
  }
  return true;
}

std::optional<Span> span_at(const Polygon& polygon, double y) {
  double left = std::numeric_limits<double>::infinity();
  double right = -left;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    // Both ends count, so a line through an apex yields a span of zero width rather than none.
    if (std::min(a.y, b.y) > y || std::max(a.y, b.y) < y) continue;
    // A horizontal edge on the line contributes both ends; the interpolation below would divide by
    // zero.
    if (a.y == b.y) {
      left = std::min({left, a.x, b.x});
      right = std::max({right, a.x, b.x});
      continue;
    }
    const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    left = std::min(left, x);
    right = std::max(right, x);
  }
  // Still infinite when no edge met the line, which includes an empty polygon.
  if (left > right) return std::nullopt;
  return Span{left, right};
}

std::optional<Span> band_span(const Polygon& polygon, double top, double bottom) {
  // A convex shape is narrowest across a band at one of the band's edges.
  const auto upper = span_at(polygon, top);
  const auto lower = span_at(polygon, bottom);
  if (!upper || !lower) return std::nullopt;
  // Takes each limit separately, since in a slanted shape the left one can come from one edge of
  // the band and the right from the other. Spans 2 to 8 and 1 to 9 give 2 to 8.
  const Span both{std::max(upper->left, lower->left), std::min(upper->right, lower->right)};
  // A steep slant can leave the two spans with no x in common.
  if (both.left > both.right) return std::nullopt;
  return both;
}

}  // namespace orvanel::drawing
