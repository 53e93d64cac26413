#pragma once

#include <optional>
#include <vector>

#include "drawing/surface.h"

// Convex shapes for the chart's cells and houses, and the questions the label
// layout asks of them.
namespace orvanel::drawing {

// The corners of a convex shape in order, either way round.
using Polygon = std::vector<Point>;

Polygon rectangle_polygon(const Rect& rect);

// Twice the signed area: positive when the corners run clockwise on a
// y-down surface.
double signed_area2(const Polygon& polygon);
Point centroid(const Polygon& polygon);
Rect bounds(const Polygon& polygon);

// The part of the shape on the side of the line through `on_line` that
// `inward` points to.
Polygon clip(const Polygon& polygon, Point on_line, Point inward);

// The shape with every edge moved inwards by `distance`; empty when nothing
// is left.
Polygon inset(const Polygon& polygon, double distance);

// Inside or on the edge, within `tolerance`.
bool contains(const Polygon& polygon, Point point, double tolerance = 1e-9);

struct Span {
  double left = 0;
  double right = 0;
  double width() const { return right - left; }
};

// The x range the shape covers on the horizontal line at `y`.
std::optional<Span> span_at(const Polygon& polygon, double y);

// The x range inside the shape for every y from `top` to `bottom`: a row of
// text that fits in it stays inside.
std::optional<Span> band_span(const Polygon& polygon, double top, double bottom);

}  // namespace orvanel::drawing
