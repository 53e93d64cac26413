#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "report/haru_types.h"
#include "report/text_shaper.h"

// Shaped text on libharu pages. libharu maps characters through a font's own
// character map and can't place the glyphs HarfBuzz picks (conjuncts, reordered
// vowel signs, reph), so a run outside the standard fonts is drawn as its glyph
// outlines, filled, with its characters laid beneath as invisible text (render
// mode 3): copy and search give back what was written, as they do in scanned
// documents. The invisible text needs characters, not glyphs, so all of a
// document's goes in one embedded subset: the regular face of the first
// family asked for that the PDF can embed. Every extra font would cost a
// 65,536-entry glyph map built, and compressed, for nothing. Each glyph's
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
  PdfTextPainter(haru::Doc doc, TextShaper& shaper);

  // Draws the text with its baseline starting at (x, y), `size` points high,
  // in the page's current fill colour. Call it outside a text object; it
  // leaves the graphics state as it found it, but for the current font.
  void draw(haru::Dict page, const ShapedText& text, double x, double y, double size);

  // Before the document is saved: cuts the invisible font's glyph map down
  // to the characters drawn, which libharu writes whole.
  void finish();

  // The shaper whose outlines it draws: text for draw() is shaped by it.
  TextShaper& shaper() const { return shaper_; }

 private:
  haru::Dict standard_font(bool bold);
  haru::Dict embedded_font(const FontFile& file);  // made once, then the same
  void draw_invisible(haru::Dict page, const ShapedRun& run, double x, double y, double size);
  void draw_outlines(haru::Dict page, const ShapedRun& run, double x, double y, double size);
  haru::Dict glyph_form(const ShapedRun& run, std::uint32_t glyph);
  void check(haru::Status status) const;
  template <class Handle>
  Handle check(Handle handle) const;

  haru::Doc doc_;
  TextShaper& shaper_;
  haru::Dict invisible_ = nullptr;  // the one font of the invisible text
  char32_t highest_ = 0;            // the highest character it was given
  // Each glyph's outline as a form, per face and way of filling; none for a
  // glyph without an outline.
  using GlyphKey = std::tuple<const FontFile*, std::uint32_t, bool>;
  std::map<GlyphKey, haru::Dict> forms_;
  // Compresses the forms: libharu would start a new zlib stream, with its
  // quarter megabyte of state, for each.
  class Deflater;
  std::shared_ptr<Deflater> deflater_;
  bool utf8_ready_ = false;
};

}  // namespace orvanel::script
