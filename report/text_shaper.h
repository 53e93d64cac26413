#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/font_catalog.h"
#include "report/script_runs.h"

// Shaping text in any script with HarfBuzz, and the glyph outlines FreeType
// reads from the fonts, for drawing them as paths. Lengths are in ems: a
// length times the font size in points is points.
namespace orvanel::script {

struct Glyph {
  std::uint32_t id = 0;       // in the run's font file
  std::uint32_t cluster = 0;  // byte offset in the run's text of the characters it shows
  double x_advance = 0;       // moves the pen for the next glyph
  double x_offset = 0;        // shifts this glyph alone
  double y_offset = 0;        // upwards
};

struct ShapedRun {
  TextRun run;
  std::vector<Glyph> glyphs;  // in drawing order, left to right; none in a standard-font run
  double width = 0;
  // Which of the family's faces: its bold one when the run is bold and that
  // face has every character; otherwise the regular one, drawn thicker for
  // a bold run.
  const FontFile* file = nullptr;  // null in a standard-font run
  bool synthetic_bold = false;
};

struct ShapedText {
  std::vector<ShapedRun> runs;
  std::vector<char32_t> missing;  // as in RunSplit

  double width(double size) const;  // points at `size`
  bool standard_only() const;       // nothing to embed
};

// The advance width, in ems, of WinAnsi text in Helvetica (Helvetica-Bold
// when bold): the PDF backend's metrics for the standard fonts.
using StandardWidths = std::function<double(bool bold, std::string_view win_ansi)>;

// A glyph's outline in ems, y upwards from the baseline, as closed contours
// of straight and cubic Bézier segments (quadratic ones are raised to cubic).
struct GlyphOutline {
  enum class Op : std::uint8_t { MOVE, LINE, CUBIC };
  struct Point {
    double x = 0;
    double y = 0;
  };
  std::vector<Op> ops;
  std::vector<Point> points;  // one for MOVE and LINE, three for CUBIC; each MOVE starts a contour
};

// Opens font files as runs first need them and keeps them, with the glyph
// outlines read so far, for its lifetime. Not safe to share between threads.
class TextShaper {
 public:
  explicit TextShaper(StandardWidths standard_widths,
                      const FontCatalog& catalog = FontCatalog::installed());
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  const FontCatalog& catalog() const;

  // Splits the text into runs (see split_runs) and shapes each one. Throws
  // orvanel::Error when a font file the catalogue names can't be read.
  ShapedText shape(std::string_view utf8, bool bold = false);

  // The outline of one of the run's glyphs; valid while the shaper lives.
  const GlyphOutline& outline(const ShapedRun& run, std::uint32_t glyph);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvanel::script
