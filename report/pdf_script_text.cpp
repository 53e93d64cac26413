#include "report/pdf_script_text.h"

#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <array>
#include <charconv>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/text.h"
#include "report/win_ansi.h"

namespace orvanel::script {
namespace {

[[noreturn]] void raise_haru(HPDF_STATUS error, HPDF_STATUS detail) {
  std::array<char, 16> hex{};
  auto end = std::to_chars(hex.data(), hex.data() + hex.size(), error, 16).ptr;
  throw Error("The PDF library failed: error 0x" + std::string(hex.data(), end) + ", detail " +
              std::to_string(detail) + ".");
}

// libharu 2.3 gives a font in its "UTF-8" encoding the code points themselves
// as character ids (Identity-H, with a CIDToGIDMap into the font), but writes
// as its ToUnicode map an encoding CMap that readers reject. Each id is its
// own code point, so the right map is the identity over the Basic
// Multilingual Plane, less the surrogates.
std::string identity_to_unicode() {
  std::string ranges;
  int count = 0;
  const auto hex4 = [](unsigned value) {
    static const char* digits = "0123456789ABCDEF";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = digits[value & 15];
    return "<" + out + ">";
  };
  std::string body;
  std::string block;
  for (unsigned high = 0; high <= 0xFF; ++high) {
    if (high >= 0xD8 && high <= 0xDF) continue;
    block += hex4(high << 8) + " " + hex4((high << 8) | 0xFF) + " " + hex4(high << 8) + "\n";
    if (++count == 100 || high == 0xFF) {
      body += std::to_string(count) + " beginbfrange\n" + block + "endbfrange\n";
      block.clear();
      count = 0;
    }
  }
  return "/CIDInit /ProcSet findresource begin\n"
         "12 dict begin\n"
         "begincmap\n"
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
         "/CMapName /Adobe-Identity-UCS def\n"
         "/CMapType 2 def\n"
         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
         body +
         "endcmap\n"
         "CMapName currentdict /CMap defineresource pop\n"
         "end\n"
         "end\n";
}

constexpr double SYNTHETIC_BOLD_STROKE =
    0.04;  // ems: about the stem difference of regular and bold

}  // namespace

StandardWidths haru_standard_widths() {
  std::shared_ptr<_HPDF_Doc_Rec> doc(HPDF_New(nullptr, nullptr), HPDF_Free);
  if (!doc) throw Error("The PDF library could not start: out of memory.");
  HPDF_Font regular = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
  HPDF_Font bold = HPDF_GetFont(doc.get(), "Helvetica-Bold", "WinAnsiEncoding");
  if (regular == nullptr || bold == nullptr) {
    raise_haru(HPDF_GetError(doc.get()), HPDF_GetErrorDetail(doc.get()));
  }
  return [doc, regular, bold](bool is_bold, std::string_view win_ansi) {
    if (win_ansi.empty()) return 0.0;
    const HPDF_TextWidth measured = HPDF_Font_TextWidth(
        is_bold ? bold : regular, reinterpret_cast<const HPDF_BYTE*>(win_ansi.data()),
        static_cast<HPDF_UINT>(win_ansi.size()));
    return measured.width / 1000.0;
  };
}

PdfTextPainter::PdfTextPainter(HPDF_Doc doc, TextShaper& shaper) : doc_(doc), shaper_(shaper) {}

void PdfTextPainter::check(HPDF_STATUS status) const {
  if (status != HPDF_OK) raise_haru(status, HPDF_GetErrorDetail(doc_));
}

template <class Handle>
Handle PdfTextPainter::check(Handle handle) const {
  if (handle == nullptr) raise_haru(HPDF_GetError(doc_), HPDF_GetErrorDetail(doc_));
  return handle;
}

HPDF_Font PdfTextPainter::standard_font(bool bold) {
  return check(HPDF_GetFont(doc_, bold ? "Helvetica-Bold" : "Helvetica", "WinAnsiEncoding"));
}

HPDF_Font PdfTextPainter::embedded_font(const FontFile& file) {
  if (auto it = fonts_.find(&file); it != fonts_.end()) return it->second;
  if (!utf8_ready_) {
    check(HPDF_UseUTFEncodings(doc_));
    utf8_ready_ = true;
  }
  const char* name = file.index == 0
                         ? HPDF_LoadTTFontFromFile(doc_, file.path.c_str(), HPDF_TRUE)
                         : HPDF_LoadTTFontFromFile2(doc_, file.path.c_str(),
                                                    static_cast<HPDF_UINT>(file.index), HPDF_TRUE);
  HPDF_Font font = check(HPDF_GetFont(doc_, check(name), "UTF-8"));

  static const std::string to_unicode = identity_to_unicode();
  auto* cmap = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
  if (cmap != nullptr && cmap->stream != nullptr) {
    HPDF_MemStream_FreeData(cmap->stream);
    check(HPDF_Stream_WriteStr(cmap->stream, to_unicode.c_str()));
    // Left from the encoding CMap; a missing key is no fault.
    for (const char* key : {"Type", "CMapName", "CIDSystemInfo"})
      HPDF_Dict_RemoveElement(cmap, key);
  }
  fonts_.emplace(&file, font);
  return font;
}

void PdfTextPainter::draw(HPDF_Page page, const ShapedText& text, double x, double y, double size) {
  for (const ShapedRun& run : text.runs) {
    if (run.run.standard()) {
      const std::string win_ansi = to_win_ansi(run.run.text);
      check(HPDF_Page_BeginText(page));
      check(HPDF_Page_SetFontAndSize(page, standard_font(run.run.bold),
                                     static_cast<HPDF_REAL>(size)));
      check(HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                              win_ansi.c_str()));
      check(HPDF_Page_EndText(page));
    } else {
      draw_invisible(page, run, x, y, size);
      draw_outlines(page, run, x, y, size);
    }
    x += run.width * size;
  }
}

void PdfTextPainter::draw_invisible(HPDF_Page page, const ShapedRun& run, double x, double y,
                                    double size) {
  // libharu's character ids are 16 bits wide: characters beyond the Basic
  // Multilingual Plane are drawn but can't be laid beneath.
  std::string chars;
  std::size_t pos = 0;
  while (pos < run.run.text.size()) {
    const std::size_t start = pos;
    std::size_t invalid_length = 0;
    const auto code = decode_code_point(run.run.text, pos, invalid_length);
    if (!code) {
      pos = start + 1;
      continue;
    }
    if (*code <= 0xFFFF) chars.append(run.run.text, start, pos - start);
  }
  if (chars.empty()) return;

  check(HPDF_Page_BeginText(page));
  check(HPDF_Page_SetTextRenderingMode(page, HPDF_INVISIBLE));
  check(HPDF_Page_SetFontAndSize(page, embedded_font(*run.file), static_cast<HPDF_REAL>(size)));
  // Stretched to the shaped width, so a reader selects what it sees.
  const double nominal = HPDF_Page_TextWidth(page, chars.c_str());
  const double stretch = nominal > 0 ? run.width * size / nominal : 1.0;
  check(HPDF_Page_SetTextMatrix(page, static_cast<HPDF_REAL>(stretch), 0, 0, 1,
                                static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y)));
  check(HPDF_Page_ShowText(page, chars.c_str()));
  check(HPDF_Page_SetTextRenderingMode(page, HPDF_FILL));
  check(HPDF_Page_EndText(page));
}

void PdfTextPainter::draw_outlines(HPDF_Page page, const ShapedRun& run, double x, double y,
                                   double size) {
  const auto f = [](double v) { return static_cast<HPDF_REAL>(v); };
  if (run.synthetic_bold) {
    // No bold face: the outlines are thickened by stroking them in the fill
    // colour, set up before the path starts.
    const HPDF_RGBColor fill = HPDF_Page_GetRGBFill(page);
    check(HPDF_Page_GSave(page));
    check(HPDF_Page_SetLineWidth(page, f(SYNTHETIC_BOLD_STROKE * size)));
    check(HPDF_Page_SetLineJoin(page, HPDF_ROUND_JOIN));
    check(HPDF_Page_SetRGBStroke(page, fill.r, fill.g, fill.b));
  }
  bool any = false;
  double pen = x;
  for (const Glyph& glyph : run.glyphs) {
    const GlyphOutline& outline = shaper_.outline(run, glyph.id);
    const double gx = pen + glyph.x_offset * size;
    const double gy = y + glyph.y_offset * size;
    const auto at = [&](const GlyphOutline::Point& p) {
      return std::pair{f(gx + p.x * size), f(gy + p.y * size)};
    };
    std::size_t point = 0;
    bool open = false;
    for (const GlyphOutline::Op op : outline.ops) {
      switch (op) {
        case GlyphOutline::Op::MOVE: {
          if (open) check(HPDF_Page_ClosePath(page));
          const auto [px, py] = at(outline.points[point++]);
          check(HPDF_Page_MoveTo(page, px, py));
          open = any = true;
          break;
        }
        case GlyphOutline::Op::LINE: {
          const auto [px, py] = at(outline.points[point++]);
          check(HPDF_Page_LineTo(page, px, py));
          break;
        }
        case GlyphOutline::Op::CUBIC: {
          const auto [x1, y1] = at(outline.points[point]);
          const auto [x2, y2] = at(outline.points[point + 1]);
          const auto [x3, y3] = at(outline.points[point + 2]);
          point += 3;
          check(HPDF_Page_CurveTo(page, x1, y1, x2, y2, x3, y3));
          break;
        }
      }
    }
    if (open) check(HPDF_Page_ClosePath(page));
    pen += glyph.x_advance * size;
  }
  if (any) check(run.synthetic_bold ? HPDF_Page_FillStroke(page) : HPDF_Page_Fill(page));
  if (run.synthetic_bold) check(HPDF_Page_GRestore(page));
}

}  // namespace orvanel::script
