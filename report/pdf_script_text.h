#pragma once

#include <hpdf.h>

#include <cstdint>
#include <map>
#include <tuple>

#include "report/text_shaper.h"

// Shaped text on libharu pages. libharu maps characters through a font's own
// character map and can't place the glyphs HarfBuzz picks (conjuncts, reordered
// vowel signs, reph), so a run outside the standard fonts is drawn as its glyph
// outlines, filled, with its characters laid beneath as invisible text (render
// mode 3) in an embedded subset of its family's regular face: copy and search
// give back what was written, as they do in scanned documents. Each glyph's
// outline is a form drawn once per document. For the forms and for a correct
// ToUnicode map, which libharu 2.3's API lacks, this reaches into its
// installed internal headers.
namespace orvanel::script {

// Helvetica's and Helvetica-Bold's widths from libharu's AFM metrics.
StandardWidths haru_standard_widths();

// Draws into the pages of one document; the fonts and forms it adds belong to
// that document, so a document has one painter. Any error libharu reports
// ends the call with orvanel::Error.
class PdfTextPainter {
 public:
  PdfTextPainter(HPDF_Doc doc, TextShaper& shaper);

  // Draws the text with its baseline starting at (x, y), `size` points high,
  // in the page's current fill colour. Call it outside a text object; it
  // leaves the graphics state as it found it, but for the current font.
  void draw(HPDF_Page page, const ShapedText& text, double x, double y, double size);

  // The shaper whose outlines it draws: text for draw() is shaped by it.
  TextShaper& shaper() const { return shaper_; }

 private:
  HPDF_Font standard_font(bool bold);
  HPDF_Font embedded_font(const FontFile& file);
  void draw_invisible(HPDF_Page page, const ShapedRun& run, double x, double y, double size);
  void draw_outlines(HPDF_Page page, const ShapedRun& run, double x, double y, double size);
  HPDF_XObject glyph_form(const ShapedRun& run, std::uint32_t glyph);
  void check(HPDF_STATUS status) const;
  template <class Handle>
  Handle check(Handle handle) const;

  HPDF_Doc doc_;
  TextShaper& shaper_;
  std::map<const FontFile*, HPDF_Font> fonts_;
  // Each glyph's outline as a form, per face and way of filling; none for a
  // glyph without an outline.
  using GlyphKey = std::tuple<const FontFile*, std::uint32_t, bool>;
  std::map<GlyphKey, HPDF_XObject> forms_;
  bool utf8_ready_ = false;
};

}  // namespace orvanel::script
