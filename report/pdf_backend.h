#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/drawing.h"
#include "report/text_metrics.h"

// The libharu backend: the standard fonts' metrics, and the PDF file drawn
// from pages of drawing operations. No other code talks to libharu.
namespace orvanel::layout {

// Glyph widths of the standard fonts (their AFM metrics, as libharu has them).
class FontMetrics final : public TextMetrics {
 public:
  FontMetrics();
  ~FontMetrics() override;
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  // Width in points of WinAnsi-encoded text.
  double width(Font font, double size, std::string_view win_ansi) const override;
  double ascent(Font font, double size) const override;
  double descent(Font font, double size) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The finished PDF file's bytes, every page of the given size. Any error that
// libharu reports ends the call with orvanel::Error.
std::string render_pdf(const std::vector<PageContent>& pages, const PageSize& size,
                       const DocumentInfo& info);

}  // namespace orvanel::layout
