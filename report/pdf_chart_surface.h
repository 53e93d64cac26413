#pragma once

#include <hpdf.h>

#include "drawing/surface.h"

namespace orvanel {

// Chart pictures on a libharu page: units are points, measured down from the
// page's top edge, and text is in the standard Helvetica fonts (WinAnsi).
// Each shape keeps its graphics state to itself. Any failure libharu reports
// ends the call with orvanel::Error.
class PdfChartSurface : public drawing::Surface {
 public:
  PdfChartSurface(HPDF_Doc doc, HPDF_Page page);

  void line(drawing::Point from, drawing::Point to, const drawing::Stroke& stroke) override;
  void polygon(std::span<const drawing::Point> corners, std::optional<drawing::Color> fill,
               std::optional<drawing::Stroke> outline) override;
  void text(drawing::Point at, std::string_view utf8, const drawing::TextStyle& style,
            drawing::Anchor anchor) override;
  drawing::TextMetrics measure(std::string_view utf8,
                               const drawing::TextStyle& style) const override;

 private:
  HPDF_Font font_for(const drawing::TextStyle& style) const;
  void check(HPDF_STATUS status) const;
  void stroke_style(const drawing::Stroke& stroke);
  HPDF_REAL y(double top_down) const;

  HPDF_Doc doc_;
  HPDF_Page page_;
  double height_ = 0;
  HPDF_Font regular_ = nullptr;
  HPDF_Font bold_ = nullptr;
};

}  // namespace orvanel
