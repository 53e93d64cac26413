#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "report/pdf/haru_types.h"
#include "report/text/text_shaper.h"

// Shaped text on libharu pages. libharu maps characters through a font's own
// character map and can't place the glyphs HarfBuzz picks (conjuncts, reordered
// vowel signs, reph), so a run outside the standard fonts is drawn as its glyph
// outlines, filled, with its characters laid beneath as invisible text (render
// mode 3): copy and search give back what was written, as they do in scanned
// documents. The invisible text needs characters, not glyphs, so it is set in
// a font of empty glyphs made for it (`text_layer_font.h`), one per document,
// written as PDF objects here: libharu would build and compress a 65,536-entry
// glyph map of a real font for it. Each glyph's outline is a form drawn once
// per document. For the forms and the text layer, which libharu 2.3's API
// lacks, this reaches into its installed internal headers.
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

  // Before the document is saved: writes the text layer's glyph map, up to
  // the highest character drawn.
  void finish();

  // The shaper whose outlines it draws: text for draw() is shaped by it.
  TextShaper& shaper() const { return shaper_; }

 private:
  haru::Dict standard_font(bool bold);
  haru::Dict text_layer_font();  // made once, then the same
  // A stream libharu compresses when it saves, if `compressed` and the
  // document compresses.
  haru::Dict new_stream(std::string_view data, bool compressed);
  void write_stream(haru::Dict stream, std::string_view data, bool compressed);
  void draw_invisible(haru::Dict page, const ShapedRun& run, double x, double y, double size);
  void draw_outlines(haru::Dict page, const ShapedRun& run, double x, double y, double size);
  haru::Dict glyph_form(const ShapedRun& run, std::uint32_t glyph);
  void check(haru::Status status) const;
  template <class Handle>
  Handle check(Handle handle) const;

  haru::Doc doc_;
  TextShaper& shaper_;
  haru::Dict text_layer_ = nullptr;  // the font of the invisible text
  haru::Dict glyph_map_ = nullptr;   // its character-to-glyph map, until finish() writes it
  haru::Dict to_unicode_ = nullptr;  // its characters' map, until finish() writes it
  char32_t highest_ = 0;             // the highest character id it was given
  // Characters beyond the Basic Multilingual Plane, which two-byte ids
  // can't carry: each takes an id of the surrogate range, which names no
  // character, in order of first use.
  std::vector<char32_t> beyond_bmp_;
  // Each glyph's outline as a form, per face and way of filling; none for a
  // glyph without an outline.
  using GlyphKey = std::tuple<const FontFile*, std::uint32_t, bool>;
  std::map<GlyphKey, haru::Dict> forms_;
};

}  // namespace orvanel::script
