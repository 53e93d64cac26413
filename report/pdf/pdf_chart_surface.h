#pragma once

#include <memory>
#include <optional>

#include "drawing/surface.h"
#include "report/pdf/haru_types.h"
#include "report/pdf/pdf_script_text.h"
#include "report/text/text_shaper.h"

namespace orvanel {

// Chart pictures on a libharu page: units are points, measured down from the
// page's top edge. Text in the WinAnsi set (once a letter and a combining
// mark are composed) is in the standard Helvetica fonts; any other is shaped
// and drawn by `painter`, the document's one painter, as the rest of the
// report's. Without one the surface makes its own, so a document with more
// than one surface should pass its painter to each. Each shape keeps its
// graphics state to itself. Any failure libharu reports ends the call with
// orvanel::Error.
class PdfChartSurface : public drawing::Surface {
 public:
  PdfChartSurface(haru::Doc doc, haru::Dict page, script::PdfTextPainter* painter = nullptr);

  void line(drawing::Point from, drawing::Point to, const drawing::Stroke& stroke) override;
  void polygon(std::span<const drawing::Point> corners, std::optional<drawing::Color> fill,
               std::optional<drawing::Stroke> outline) override;
  void text(drawing::Point at, std::string_view utf8, const drawing::TextStyle& style,
            drawing::Anchor anchor) override;
  drawing::TextMetrics measure(std::string_view utf8,
                               const drawing::TextStyle& style) const override;

 private:
  haru::Dict font_for(const drawing::TextStyle& style) const;
  script::PdfTextPainter& painter() const;
  // The text shaped, or none when Helvetica shows all of it.
  std::optional<script::ShapedText> shaped(const std::string& composed,
                                           const drawing::TextStyle& style) const;
  void check(haru::Status status) const;
  void stroke_style(const drawing::Stroke& stroke);
  haru::Real y(double top_down) const;

  haru::Doc doc_;
  haru::Dict page_;
  double height_ = 0;
  haru::Dict regular_ = nullptr;
  haru::Dict bold_ = nullptr;
  mutable script::PdfTextPainter* painter_;
  mutable std::unique_ptr<script::TextShaper> own_shaper_;
  mutable std::unique_ptr<script::PdfTextPainter> own_painter_;
};

}  // namespace orvanel
