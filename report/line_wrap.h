#pragma once

#include <string>
#include <vector>

#include "report/drawing.h"
#include "report/page_layout.h"
#include "report/text_metrics.h"

namespace orvanel::layout {

// Slack allowed when comparing lengths: sums of glyph widths are not exact.
inline constexpr double EPSILON = 1e-9;

// One piece of a wrapped line: WinAnsi text in one font and colour, at an
// offset from the line's start.
struct LinePiece {
  std::string text;  // WinAnsi
  Font font = Font::HELVETICA;
  Color color;
  double x = 0;
  double width = 0;
};
struct Line {
  std::vector<LinePiece> pieces;
  double width = 0;
};

// Wraps a paragraph's text into lines no wider than `width` (a single glyph
// wider than that stands alone on its line), measured by the metrics of the
// backend that will draw it.
std::vector<Line> wrap_paragraph(const Paragraph& paragraph, double width,
                                 const TextMetrics& metrics);

}  // namespace orvanel::layout
