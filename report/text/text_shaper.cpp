/*
 * Turns text into positioned glyphs with their measurements, and supplies the outlines to draw
 * them with. The text is first split into runs; standard-font runs are merely measured through the
 * width function, the others are shaped by HarfBuzz. Each shaped run remembers its font file,
 * through which its glyph outlines can later be fetched from FreeType. Measurements are kept for a
 * text size of 1 and multiplied by the real size when asked for. The opened fonts, the buffer and
 * the FreeType library are shared by all calls on one shaper without a lock, so such calls must
 * not overlap.
 */
#include "report/text/text_shaper.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "base/error.h"
#include "base/file_system.h"
#include "base/text.h"
#include "report/text/win_ansi.h"

namespace orvanel::script {

// Runs stand side by side, so widths add up, whereas ascent and descent take the largest of the
// runs.
double ShapedText::width(double size) const {
  double total = 0;
  for (const auto& run : runs) total += run.width;
  return total * size;
}

double ShapedText::ascent(double size) const {
  double most = 0;
  for (const auto& run : runs) most = std::max(most, run.ascent);
  return most * size;
}

double ShapedText::descent(double size) const {
  double most = 0;
  for (const auto& run : runs) most = std::max(most, run.descent);
  return most * size;
}

// Text without runs also counts as standard.
bool ShapedText::standard_only() const {
  for (const auto& run : runs) {
    if (!run.run.standard()) return false;
  }
  return true;
}

// The factor shrinks the glyphs relative to the text size: at size 10 a Tamil run is measured as
// if set at 8.8. Standard runs have script 0 and get 1.
double script_scale(std::uint32_t script) {
  switch (static_cast<hb_script_t>(script)) {
    case HB_SCRIPT_TAMIL:
    case HB_SCRIPT_MALAYALAM:
    case HB_SCRIPT_KANNADA:
      return 0.88;
    case HB_SCRIPT_TELUGU:
      return 0.9;
    default:
      return 1;
  }
}

namespace {

// One font file opened for shaping (HarfBuzz) and outlines (FreeType), both
// reading the same mapped bytes.
class OpenFont {
 public:
  OpenFont(FT_Library library, const FontFile& file) {
    // Read through the file layer: HarfBuzz's own reading takes a narrow
    // name, which on Windows is not UTF-8.
    std::optional<std::string> bytes = InputFile(file.path).read_rest();
    if (!bytes) throw Error("Can't read the font file " + file.path + ".");
    // The bytes live on the heap, owned by the blob from the next call on and freed by its
    // deleter. They must stay put, as FreeType reads them as well.
    auto* held = new std::string(std::move(*bytes));
    blob_ = hb_blob_create_or_fail(held->data(), static_cast<unsigned>(held->size()),
                                   HB_MEMORY_MODE_READONLY, held,
                                   [](void* data) { delete static_cast<std::string*>(data); });
    // On failure HarfBuzz has already called the deleter.
    if (blob_ == nullptr) throw Error("Can't read the font file " + file.path + ".");
    face_ = hb_face_create(blob_, static_cast<unsigned>(file.index));
    font_ = hb_font_create(face_);
    units_ = static_cast<double>(hb_face_get_upem(face_));
    // With the scale equal to the units per em, HarfBuzz reports positions in font units, the same
    // units in which the outlines are loaded.
    hb_font_set_scale(font_, static_cast<int>(units_), static_cast<int>(units_));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob_, &length);
    // FreeType doesn't copy the memory it is given, so the blob has to outlive this face.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data),
                           static_cast<FT_Long>(length), file.index, &ft_face_) != 0) {
      ft_face_ = nullptr;
      // The destructor doesn't run when a constructor throws, so what was created so far is
      // released by hand.
      release();
      throw Error("Can't read the font file " + file.path + ".");
    }
  }
  ~OpenFont() { release(); }
  OpenFont(const OpenFont&) = delete;
  OpenFont& operator=(const OpenFont&) = delete;

  hb_font_t* font() const { return font_; }
  double units_per_em() const { return units_; }

  // Reads a glyph at its first use and keeps it, empty ones included. References stay valid as
  // more glyphs are added, because an unordered_map doesn't move its elements.
  const GlyphOutline& outline(std::uint32_t glyph) {
    auto [it, added] = outlines_.try_emplace(glyph);
    if (added) read_outline(glyph, it->second);
    return it->second;
  }

 private:
  void release() {
    // The FreeType face goes first, while the blob with its bytes still exists.
    if (ft_face_ != nullptr) FT_Done_Face(ft_face_);
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
  }

  // Carries the output through FreeType's user pointer. The last point is kept because a conic
  // callback receives the control and end points but not the start.
  struct Decomposition {
    GlyphOutline* out;
    GlyphOutline::Point last;

    static GlyphOutline::Point point(const FT_Vector* v) {
      return {static_cast<std::int32_t>(v->x), static_cast<std::int32_t>(v->y)};
    }
    void add(GlyphOutline::Op op, std::initializer_list<GlyphOutline::Point> points) {
      out->ops.push_back(op);
      out->points.insert(out->points.end(), points);
      last = out->points.back();
    }
  };

  // These callbacks return 0 to go on; any other value would stop the decomposition.
  static int move_to(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    d->add(GlyphOutline::Op::MOVE, {d->point(to)});
    return 0;
  }
  static int line_to(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    d->add(GlyphOutline::Op::LINE, {d->point(to)});
    return 0;
  }
  static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    const auto p0 = d->last;
    const auto c = d->point(control);
    const auto p3 = d->point(to);
    // A quadratic curve equals a cubic one whose control points lie two thirds of the way from
    // each end to the single control point. From 0 over 300 to 600 they are 200 and 400. Results
    // are rounded to whole font units.
    const auto two_thirds = [](std::int32_t from, std::int32_t towards) {
      return static_cast<std::int32_t>(std::lround(from + 2.0 / 3 * (towards - from)));
    };
    d->add(GlyphOutline::Op::CUBIC, {{two_thirds(p0.x, c.x), two_thirds(p0.y, c.y)},
                                     {two_thirds(p3.x, c.x), two_thirds(p3.y, c.y)},
                                     p3});
    return 0;
  }
  static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    d->add(GlyphOutline::Op::CUBIC, {d->point(c1), d->point(c2), d->point(to)});
    return 0;
  }

  // A glyph without an outline (a space, or one the file lacks) stays empty.
  void read_outline(std::uint32_t glyph, GlyphOutline& out) const {
    constexpr FT_Int32 flags =
        FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
    if (FT_Load_Glyph(ft_face_, glyph, flags) != 0) return;
    if (ft_face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
    static const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
    Decomposition d{&out, {}};
    // A decomposition that fails midway leaves a partial shape, which is thrown away so that the
    // glyph is empty instead.
    if (FT_Outline_Decompose(&ft_face_->glyph->outline, &funcs, &d) != 0) out = GlyphOutline{};
  }

  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  FT_Face ft_face_ = nullptr;
  double units_ = 1000;
  std::unordered_map<std::uint32_t, GlyphOutline> outlines_;
};

// Spaces are excused, so a face isn't turned down for lacking one. Undecodable text counts as not
// covered.
bool file_has_all(const FontFile& file, std::string_view text) {
  for (const CodePoint& c : CodePoints(text)) {
    if (!c.code) return false;
    if (*c.code != U' ' && !file.coverage.has(*c.code)) return false;
  }
  return true;
}

}  // namespace

struct TextShaper::Impl {
  StandardWidths standard_widths;
  // Not owned; null stands for the installed fonts.
  const FontCatalog* given;
  FT_Library library = nullptr;
  hb_buffer_t* buffer = hb_buffer_create();
  // Keyed by address, so the catalogue's FontFile objects must stay in place while the shaper is
  // in use.
  std::map<const FontFile*, std::unique_ptr<OpenFont>> fonts;

  Impl(StandardWidths widths, const FontCatalog* catalog)
      : standard_widths(std::move(widths)), given(catalog) {
    if (FT_Init_FreeType(&library) != 0) {
      // The buffer was created by its member initialiser, and a throwing constructor skips the
      // destructor, so it is freed here.
      hb_buffer_destroy(buffer);
      throw Error("The font library could not start.");
    }
  }
  ~Impl() {
    fonts.clear();  // their faces first
    FT_Done_FreeType(library);
    hb_buffer_destroy(buffer);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  const FontCatalog& catalog() const { return given ? *given : FontCatalog::installed(); }

  OpenFont& open(const FontFile* file) {
    auto& slot = fonts[file];
    // If opening throws, the slot remains empty and a later call tries again.
    if (!slot) slot = std::make_unique<OpenFont>(library, *file);
    return *slot;
  }

  // The run must have a family, which is dereferenced without a check.
  void shape(ShapedRun& shaped) {
    const TextRun& run = shaped.run;
    const FontFamily& family = catalog().family(*run.family);
    shaped.file = &family.regular;
    if (run.bold) {
      // The bold face is used when it covers the whole run. Otherwise the regular face is taken
      // and marked for thickening, so one run doesn't mix two faces.
      if (family.bold && file_has_all(*family.bold, run.text)) {
        shaped.file = &*family.bold;
      } else {
        shaped.synthetic_bold = true;
      }
    }
    OpenFont& font = open(shaped.file);

    hb_buffer_clear_contents(buffer);
    // The whole text is added from offset 0, so the cluster values of the glyphs are byte offsets
    // into the run's text.
    hb_buffer_add_utf8(buffer, run.text.data(), static_cast<int>(run.text.size()), 0,
                       static_cast<int>(run.text.size()));
    const auto script = static_cast<hb_script_t>(run.script);
    // A run of neutral characters alone has no script to set and leaves it to the guess below,
    // which fills in properties that are still unset.
    if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED) {
      hb_buffer_set_script(buffer, script);
      hb_buffer_set_direction(buffer, hb_script_get_horizontal_direction(script));
    }
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.font(), buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    shaped.units_per_em = font.units_per_em();
    shaped.glyphs.reserve(count);
    std::int64_t advance = 0;
    // Starting from the baseline keeps ascent and descent from going negative, even if all the ink
    // lies on one side of it.
    std::int64_t top = 0;
    std::int64_t bottom = 0;
    for (unsigned i = 0; i < count; ++i) {
      shaped.glyphs.push_back(Glyph{infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                                    positions[i].x_offset, positions[i].y_offset});
      advance += positions[i].x_advance;
      hb_glyph_extents_t ink{};
      if (hb_font_get_glyph_extents(font.font(), infos[i].codepoint, &ink)) {
        // Ink with a top at 700 and a height of -900 gives a bottom of -200, hence a descent of
        // 200 units. A glyph without extents contributes its advance alone.
        const std::int64_t glyph_top = positions[i].y_offset + ink.y_bearing;
        top = std::max(top, glyph_top);
        bottom = std::min(bottom, glyph_top + ink.height);  // the height is negative
      }
    }
    shaped.scale = script_scale(run.script);
    // With 1000 units and a scale of 0.88 this is about 1136, so an advance of 1000 units becomes
    // a width of 0.88.
    const double em = shaped.units_per_em / shaped.scale;  // font units per em of the text
    shaped.width = static_cast<double>(advance) / em;
    // A synthetic bold outline is stroked as well as filled, half the stroke outside.
    const double stroke = shaped.synthetic_bold ? SYNTHETIC_BOLD_STROKE / 2 * shaped.scale : 0;
    shaped.ascent = static_cast<double>(top) / em + stroke;
    shaped.descent = static_cast<double>(-bottom) / em + stroke;
  }
};

TextShaper::TextShaper(StandardWidths standard_widths, const FontCatalog* catalog)
    : impl_(std::make_unique<Impl>(std::move(standard_widths), catalog)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TextShaper::~TextShaper() = default;

const FontCatalog& TextShaper::catalog() const { return impl_->catalog(); }

ShapedText TextShaper::shape(std::string_view utf8, bool bold) {
  // Passing a function instead of the catalogue means that the installed fonts are not asked for
  // while the text fits the standard font.
  RunSplit split =
      split_runs(utf8, bold, [this]() -> const FontCatalog& { return impl_->catalog(); });
  ShapedText shaped;
  shaped.missing = std::move(split.missing);
  shaped.runs.reserve(split.runs.size());
  for (TextRun& run : split.runs) {
    ShapedRun& out = shaped.runs.emplace_back();
    // The split run is moved from here on, so the code below reads out.run.
    out.run = std::move(run);
    if (out.run.standard()) {
      // The width is asked for in WinAnsi bytes, not UTF-8. No file is set for such a run, and
      // outline() refuses it for that reason.
      out.width = impl_->standard_widths(out.run.bold, to_win_ansi(out.run.text));
    } else {
      impl_->shape(out);
    }
  }
  return shaped;
}

const GlyphOutline& TextShaper::outline(const ShapedRun& run, std::uint32_t glyph) {
  if (run.file == nullptr) throw std::logic_error("a standard-font run has no outlines");
  // Goes through the same font cache as shaping, so the file is normally open already. The
  // reference is valid as long as the shaper lives.
  return impl_->open(run.file).outline(glyph);
}

}  // namespace orvanel::script
