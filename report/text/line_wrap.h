#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/layout/drawing.h"
#include "report/layout/page_layout.h"
#include "report/layout/text_metrics.h"

namespace orvanel::layout {

// Slack allowed when comparing lengths: sums of glyph widths are not exact.
inline constexpr double EPSILON = 1e-9;

// Text as the backend draws it: WinAnsi in the standard font when every
// character is in that set, so such text prints exactly as it always has;
// otherwise shaped in the fonts that have its characters.
struct PieceText {
  std::string text;  // WinAnsi; UTF-8 when shaped
  std::shared_ptr<const script::ShapedText> shaped;
};
PieceText piece_text(std::string_view utf8, Font font, const TextMetrics& metrics);
double piece_width(const PieceText& text, Font font, double size, const TextMetrics& metrics);

// One piece of a wrapped line: text in one font and colour, at an offset
// from the line's start. A shaped piece is one word, or part of one.
struct LinePiece {
  std::string text;  // WinAnsi; UTF-8 when shaped
  Font font = Font::HELVETICA;
  Color color;
  double x = 0;
  double width = 0;
  std::shared_ptr<const script::ShapedText> shaped;
};
struct Line {
  std::vector<LinePiece> pieces;
  double width = 0;
};

// Wraps a paragraph's text into lines no wider than `width` (a single glyph
// cluster wider than that stands alone on its line), measured by the metrics
// of the backend that will draw it.
std::vector<Line> wrap_paragraph(const Paragraph& paragraph, double width,
                                 const TextMetrics& metrics);

}  // namespace orvanel::layout
