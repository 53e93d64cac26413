#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/text/font_catalog.h"
#include "report/text/script_runs.h"

// Shaping text in any script with HarfBuzz, and the glyph outlines FreeType
// reads from the fonts, for drawing them as paths. Widths are in ems: a width
// times the font size in points is points.
namespace orvanel::script {

// Glyph positions are in the font's own units, as HarfBuzz gives them at
// the font's design size, so that they stay whole numbers.
struct Glyph {
  std::uint32_t id = 0;        // in the run's font file
  std::uint32_t cluster = 0;   // byte offset in the run's text of the characters it shows
  std::int32_t x_advance = 0;  // moves the pen for the next glyph
  std::int32_t x_offset = 0;   // shifts this glyph alone
  std::int32_t y_offset = 0;   // upwards
};

// The stroke, in ems, that thickens a regular face drawn for a bold run:
// about the difference in stem width between Noto's regular and bold.
inline constexpr double SYNTHETIC_BOLD_STROKE = 0.04;

struct ShapedRun {
  TextRun run;
  std::vector<Glyph> glyphs;  // in drawing order, left to right; none in a standard-font run
  double units_per_em = 1000;
  double width = 0;  // in ems
  // How far the glyphs' ink reaches above and below the baseline, in ems
  // (0 in a standard-font run, which sits within its line as it always has).
  double ascent = 0;
  double descent = 0;  // positive below the baseline
  // Which of the family's faces: its bold one when the run is bold and that
  // face has every character; otherwise the regular one, drawn thicker for
  // a bold run.
  const FontFile* file = nullptr;  // null in a standard-font run
  bool synthetic_bold = false;
  // Drawn at this share of the text's size, so that the script's letters
  // look the size of the Latin around them; width, ascent and descent are
  // already scaled by it.
  double scale = 1;
};

// The share of the size a script is drawn at (see ShapedRun::scale), by its
// ISO 15924 tag: Tamil, Malayalam, Telugu and Kannada letters are broader
// or taller than Devanagari's at the same size and look a size larger.
double script_scale(std::uint32_t script);

struct ShapedText {
  std::vector<ShapedRun> runs;
  std::vector<char32_t> missing;  // as in RunSplit

  double width(double size) const;  // points at `size`
  // The highest and lowest ink of its runs, in points at `size`.
  double ascent(double size) const;
  double descent(double size) const;  // positive below the baseline
  bool standard_only() const;         // nothing to embed
};

// The advance width, in ems, of WinAnsi text in Helvetica (Helvetica-Bold
// when bold): the PDF backend's metrics for the standard fonts.
using StandardWidths = std::function<double(bool bold, std::string_view win_ansi)>;

// A glyph's outline in font units, y upwards from the baseline, as closed
// contours of straight and cubic Bézier segments (quadratic ones are raised
// to cubic, their control points rounded to whole units).
struct GlyphOutline {
  enum class Op : std::uint8_t { MOVE, LINE, CUBIC };
  struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
  };
  std::vector<Op> ops;
  std::vector<Point> points;  // one for MOVE and LINE, three for CUBIC; each MOVE starts a contour
};

// Opens font files as runs first need them and keeps them, with the glyph
// outlines read so far, for its lifetime. Not safe to share between threads.
class TextShaper {
 public:
  // Without a catalogue, the installed fonts, listed when a run first needs
  // one of them.
  explicit TextShaper(StandardWidths standard_widths, const FontCatalog* catalog = nullptr);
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
