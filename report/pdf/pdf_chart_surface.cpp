/*
 * Draws chart lines, polygons and text on one libharu page, taking points measured down from the
 * top and flipping them to PDF's upward axis as they are handed over. Each shape saves the
 * graphics state, sets its own colours and widths, draws, and restores the state, with libharu's
 * statuses going through one check that throws. Text that WinAnsi can hold is written in Helvetica
 * and other text is shaped and given to the painter; measuring makes the same choice, so a box
 * agrees with what is drawn.
 */
#include "report/pdf/pdf_chart_surface.h"

#include <hpdf.h>

#include <algorithm>
#include <string>

#include "base/error.h"
#include "report/text/win_ansi.h"

namespace orvanel {

namespace {

HPDF_REAL real(double v) { return static_cast<HPDF_REAL>(v); }
// Maps a channel of 0 to 255 onto libharu's 0 to 1, so 51 becomes 0.2.
HPDF_REAL unit(std::uint8_t channel) { return static_cast<HPDF_REAL>(channel / 255.0); }

// Keeps a shape's graphics state to itself, also when a call fails midway:
// libharu frees a page's saved states only once they are restored.
class SavedState {
 public:
  // A failed save is remembered, so that the destructor does not restore a state that was never
  // saved.
  explicit SavedState(HPDF_Page page) : page_(page), saved_(HPDF_Page_GSave(page) == HPDF_OK) {}
  // Does its work when a check throws between save and restore. A destructor must not throw then,
  // so the status is dropped.
  ~SavedState() {
    if (saved_) HPDF_Page_GRestore(page_);
  }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

  bool saved() const { return saved_; }
  // The state is back as it was; any fault is the caller's to check.
  HPDF_STATUS restore() {
    // Cleared before the call, so that the destructor does not restore a second time even when
    // this restore fails and the caller throws.
    saved_ = false;
    return HPDF_Page_GRestore(page_);
  }

 private:
  HPDF_Page page_;
  bool saved_;
};

}  // namespace

PdfChartSurface::PdfChartSurface(HPDF_Doc doc, HPDF_Page page, script::PdfTextPainter* painter)
    : doc_(doc), page_(page), painter_(painter) {
  height_ = HPDF_Page_GetHeight(page_);
  regular_ = HPDF_GetFont(doc_, "Helvetica", "WinAnsiEncoding");
  bold_ = HPDF_GetFont(doc_, "Helvetica-Bold", "WinAnsiEncoding");
  if (regular_ == nullptr || bold_ == nullptr || height_ <= 0) check(HPDF_GetError(doc_));
}

void PdfChartSurface::check(HPDF_STATUS status) const {
  // A good status does not prove that nothing failed, since some calls return none. The document
  // is asked as well, which makes check(HPDF_OK) a question about any error it still holds.
  if (status == HPDF_OK) status = HPDF_GetError(doc_);
  if (status == HPDF_OK) return;
  const HPDF_STATUS detail = HPDF_GetErrorDetail(doc_);
  throw Error("The PDF library failed drawing a chart: error " + std::to_string(status) +
              ", detail " + std::to_string(detail) + ".");
}

// On a page 842 points high, 100 down from the top is 742 up from the bottom.
HPDF_REAL PdfChartSurface::y(double top_down) const { return real(height_ - top_down); }

HPDF_Font PdfChartSurface::font_for(const drawing::TextStyle& style) const {
  return style.weight == drawing::Weight::BOLD ? bold_ : regular_;
}

script::PdfTextPainter& PdfChartSurface::painter() const {
  if (painter_ == nullptr) {
    // Made once and kept in mutable members, because measure() is const and may need shaping too.
    // The shaper comes first since the painter refers to it.
    own_shaper_ = std::make_unique<script::TextShaper>(script::haru_standard_widths());
    own_painter_ = std::make_unique<script::PdfTextPainter>(doc_, *own_shaper_);
    painter_ = own_painter_.get();
  }
  return *painter_;
}

std::optional<script::ShapedText> PdfChartSurface::shaped(const std::string& composed,
                                                          const drawing::TextStyle& style) const {
  // The text must be composed beforehand, or a letter with a combining mark would count as outside
  // WinAnsi.
  const std::string win_ansi = to_win_ansi(composed);
  // Only a "?" typed as one is Helvetica's to show.
  if (std::count(win_ansi.begin(), win_ansi.end(), '?') ==
      std::count(composed.begin(), composed.end(), '?'))
    return std::nullopt;
  return painter().shaper().shape(composed, style.weight == drawing::Weight::BOLD);
}

// Changes the page's graphics state, so it is called only while a SavedState is held.
void PdfChartSurface::stroke_style(const drawing::Stroke& stroke) {
  check(HPDF_Page_SetLineWidth(page_, real(stroke.width)));
  check(HPDF_Page_SetRGBStroke(page_, unit(stroke.color.r), unit(stroke.color.g),
                               unit(stroke.color.b)));
  // The frame's lines meet in clean corners.
  check(HPDF_Page_SetLineCap(page_, HPDF_PROJECTING_SCUARE_END));
  check(HPDF_Page_SetLineJoin(page_, HPDF_MITER_JOIN));
}

void PdfChartSurface::line(drawing::Point from, drawing::Point to, const drawing::Stroke& stroke) {
  SavedState state(page_);
  // Without a saved state the stroke's settings would stay on the page for whatever is drawn next.
  if (!state.saved()) check(HPDF_GetError(doc_));
  stroke_style(stroke);
  check(HPDF_Page_MoveTo(page_, real(from.x), y(from.y)));
  check(HPDF_Page_LineTo(page_, real(to.x), y(to.y)));
  check(HPDF_Page_Stroke(page_));
  check(state.restore());
}

void PdfChartSurface::polygon(std::span<const drawing::Point> corners,
                              std::optional<drawing::Color> fill,
                              std::optional<drawing::Stroke> outline) {
  // A single point, or a shape with neither fill nor outline, leaves the page untouched.
  if (corners.size() < 2 || (!fill && !outline)) return;
  SavedState state(page_);
  if (!state.saved()) check(HPDF_GetError(doc_));
  // Colours and line settings come before the path: once MoveTo has begun one, libharu refuses
  // such calls until it is painted.
  if (fill) check(HPDF_Page_SetRGBFill(page_, unit(fill->r), unit(fill->g), unit(fill->b)));
  if (outline) stroke_style(*outline);
  check(HPDF_Page_MoveTo(page_, real(corners[0].x), y(corners[0].y)));
  for (std::size_t i = 1; i < corners.size(); ++i)
    check(HPDF_Page_LineTo(page_, real(corners[i].x), y(corners[i].y)));
  // Adds the edge from the last corner back to the first, so callers need not repeat the first
  // corner.
  check(HPDF_Page_ClosePath(page_));
  if (fill && outline)
    check(HPDF_Page_FillStroke(page_));
  else if (fill)
    check(HPDF_Page_Fill(page_));
  else
    check(HPDF_Page_Stroke(page_));
  check(state.restore());
}

void PdfChartSurface::text(drawing::Point at, std::string_view utf8,
                           const drawing::TextStyle& style, drawing::Anchor anchor) {
  // Written as a negation so that a size that is not a number is turned away too.
  if (utf8.empty() || !(style.size > 0)) return;
  const std::string composed = compose_win_ansi(utf8);
  const std::optional<script::ShapedText> shaped_text = shaped(composed, style);
  // measure() decides between Helvetica and shaping as this method does, so the anchor is applied
  // to the width that is really drawn.
  const drawing::Point origin = drawing::baseline_origin(at, anchor, measure(composed, style));
  SavedState state(page_);
  if (!state.saved()) check(HPDF_GetError(doc_));
  check(HPDF_Page_SetRGBFill(page_, unit(style.color.r), unit(style.color.g), unit(style.color.b)));
  if (shaped_text) {
    painter().draw(page_, *shaped_text, origin.x, y(origin.y), style.size);
  } else {
    check(HPDF_Page_BeginText(page_));
    check(HPDF_Page_SetFontAndSize(page_, font_for(style), real(style.size)));
    // Nothing is lost in this conversion, since shaped() returned no text only because WinAnsi
    // holds every character.
    check(HPDF_Page_TextOut(page_, real(origin.x), y(origin.y), to_win_ansi(composed).c_str()));
    check(HPDF_Page_EndText(page_));
  }
  check(state.restore());
}

drawing::TextMetrics PdfChartSurface::measure(std::string_view utf8,
                                              const drawing::TextStyle& style) const {
  const HPDF_Font font = font_for(style);
  const std::string composed = compose_win_ansi(utf8);
  double ascent = HPDF_Font_GetAscent(font) * style.size / 1000.0;
  double descent = -HPDF_Font_GetDescent(font) * style.size / 1000.0;
  // Stays zero for empty text, which still gets the font's ascent and descent.
  double width = 0;
  if (const auto shaped_text = shaped(composed, style)) {
    width = shaped_text->width(style.size);
    // Stacks above or below reach further than Helvetica's letters.
    ascent = std::max(ascent, shaped_text->ascent(style.size));
    descent = std::max(descent, shaped_text->descent(style.size));
  } else if (const std::string win_ansi = to_win_ansi(composed); !win_ansi.empty()) {
    const HPDF_TextWidth measured =
        HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(win_ansi.data()),
                            static_cast<HPDF_UINT>(win_ansi.size()));
    width = measured.width * style.size / 1000.0;
  }
  // The font's metric calls return no status, so the document is asked once, after the last of
  // them.
  check(HPDF_OK);
  return {width, ascent, descent};
}

}  // namespace orvanel
