#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/layout/drawing.h"
#include "report/layout/text_metrics.h"
#include "report/text/text_shaper.h"

// The libharu backend: the standard fonts' metrics, text in other scripts
// shaped in the installed fonts, and the PDF file drawn from pages of drawing
// operations. No other layout code talks to libharu.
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
  // Records the characters no installed font has.
  script::ShapedText shape(std::string_view utf8, bool bold) const override;

  // The shaper behind shape(), which also reads the outlines of what it
  // shaped; made when first needed.
  script::TextShaper& shaper() const;
  // Every character shape() found in no font, once each, in order of first
  // appearance.
  const std::vector<char32_t>& missing() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The finished PDF file's bytes, every page of the given size. Shaped text
// is drawn with the outlines `shaper` reads (one of its own when none is
// given). Any error that libharu reports ends the call with orvanel::Error.
std::string render_pdf(const std::vector<PageContent>& pages, const PageSize& size,
                       const DocumentInfo& info, script::TextShaper* shaper = nullptr);

}  // namespace orvanel::layout
