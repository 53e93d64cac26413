#pragma once

#include <string>
#include <vector>

#include "drawing/polygon.h"
#include "drawing/surface.h"

// Puts a few short labels (a sign's bodies, the words of a name) in rows
// inside a convex shape, shrinking them until they fit.
namespace orvanel::drawing {

struct LabelRules {
  double largest_size = 12;
  // Sizes below this are hard to read; the layout still goes below it when
  // nothing fits, since a label outside its cell would be read as belonging
  // to the next one.
  double smallest_size = 6;
  double gap = 0.35;      // between labels on a row, in ems
  double leading = 1.15;  // from row to row, in line heights
  Weight weight = Weight::REGULAR;
  Color color;
};

struct PlacedText {
  std::string text;
  Point origin;  // start of the baseline
  TextStyle style;
  Rect box;  // from ascent to descent
};

// The labels in their order, row by row, each row centred in the shape's
// width there, the block as near the shape's centroid as it fits, at the
// largest size that fits. With nothing that fits even far below the floor,
// one row at the centroid.
std::vector<PlacedText> fit_labels(const Surface& surface, const Polygon& region,
                                   const std::vector<std::string>& labels, const LabelRules& rules);

}  // namespace orvanel::drawing
