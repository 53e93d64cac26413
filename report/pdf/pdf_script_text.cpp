#include "report/pdf/pdf_script_text.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/text.h"
#include "report/pdf/text_layer_font.h"
#include "report/text/win_ansi.h"

namespace orvanel::script {
namespace {

[[noreturn]] void raise_haru(HPDF_STATUS error, HPDF_STATUS detail) {
  std::array<char, 16> hex{};
  auto end = std::to_chars(hex.data(), hex.data() + hex.size(), error, 16).ptr;
  throw Error("The PDF library failed: error 0x" + std::string(hex.data(), end) + ", detail " +
              std::to_string(detail) + ".");
}

// The first id of the surrogate range, which the text layer gives to
// characters beyond the Basic Multilingual Plane.
constexpr char32_t FIRST_BEYOND_BMP_ID = 0xD800;
constexpr std::size_t BEYOND_BMP_IDS = 0x800;

// The text layer's character ids are the code points themselves (Identity-H),
// so its ToUnicode map is the identity over the Basic Multilingual Plane,
// less the surrogates; those ids stand for the characters `beyond`, each
// written as its surrogate pair.
std::string identity_to_unicode(const std::vector<char32_t>& beyond) {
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
  for (std::size_t i = 0; i < beyond.size(); i += 100) {
    const std::size_t end = std::min(beyond.size(), i + 100);
    body += std::to_string(end - i) + " beginbfchar\n";
    for (std::size_t k = i; k < end; ++k) {
      const char32_t v = beyond[k] - 0x10000;
      body += hex4(static_cast<unsigned>(FIRST_BEYOND_BMP_ID + k)) + " <" +
              hex4(static_cast<unsigned>(0xD800 + (v >> 10))).substr(1, 4) +
              hex4(static_cast<unsigned>(0xDC00 + (v & 0x3FF))).substr(1, 4) + ">\n";
    }
    body += "endbfchar\n";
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

haru::Dict PdfTextPainter::new_stream(std::string_view data, bool compressed) {
  HPDF_Dict stream = check(HPDF_DictStream_New(doc_->mmgr, doc_->xref));
  write_stream(stream, data, compressed);
  return stream;
}

void PdfTextPainter::write_stream(haru::Dict stream, std::string_view data, bool compressed) {
  if (compressed && (doc_->compression_mode & HPDF_COMP_TEXT))
    stream->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  check(HPDF_Stream_Write(stream->stream, reinterpret_cast<const HPDF_BYTE*>(data.data()),
                          static_cast<HPDF_UINT>(data.size())));
}

haru::Dict PdfTextPainter::text_layer_font() {
  if (text_layer_ != nullptr) return text_layer_;
  HPDF_MMgr mmgr = doc_->mmgr;
  const auto indirect = [&](HPDF_Dict dict) {
    check(HPDF_Xref_Add(doc_->xref, dict));
    return dict;
  };

  const std::string& program = text_layer_font_program();
  HPDF_Dict file = new_stream(program, true);
  check(HPDF_Dict_AddNumber(file, "Length1", static_cast<HPDF_INT32>(program.size())));

  HPDF_Dict descriptor = indirect(check(HPDF_Dict_New(mmgr)));
  check(HPDF_Dict_AddName(descriptor, "Type", "FontDescriptor"));
  check(HPDF_Dict_AddName(descriptor, "FontName", TEXT_LAYER_FONT_NAME));
  check(HPDF_Dict_AddNumber(descriptor, "Flags", 4));  // symbolic: no standard encoding
  HPDF_Array box = check(HPDF_Array_New(mmgr));
  check(HPDF_Dict_Add(descriptor, "FontBBox", box));
  for (int edge : {0, TEXT_LAYER_DESCENT, TEXT_LAYER_UNITS_PER_EM, TEXT_LAYER_ASCENT})
    check(HPDF_Array_AddNumber(box, edge));
  check(HPDF_Dict_AddNumber(descriptor, "ItalicAngle", 0));
  check(HPDF_Dict_AddNumber(descriptor, "Ascent", TEXT_LAYER_ASCENT));
  check(HPDF_Dict_AddNumber(descriptor, "Descent", TEXT_LAYER_DESCENT));
  check(HPDF_Dict_AddNumber(descriptor, "CapHeight", TEXT_LAYER_ASCENT));
  check(HPDF_Dict_AddNumber(descriptor, "StemV", 80));
  check(HPDF_Dict_Add(descriptor, "FontFile2", file));

  glyph_map_ = check(HPDF_DictStream_New(mmgr, doc_->xref));
  HPDF_Dict cid_font = indirect(check(HPDF_Dict_New(mmgr)));
  check(HPDF_Dict_AddName(cid_font, "Type", "Font"));
  check(HPDF_Dict_AddName(cid_font, "Subtype", "CIDFontType2"));
  check(HPDF_Dict_AddName(cid_font, "BaseFont", TEXT_LAYER_FONT_NAME));
  HPDF_Dict system = check(HPDF_Dict_New(mmgr));
  check(HPDF_Dict_Add(cid_font, "CIDSystemInfo", system));
  check(HPDF_Dict_Add(system, "Registry", check(HPDF_String_New(mmgr, "Adobe", nullptr))));
  check(HPDF_Dict_Add(system, "Ordering", check(HPDF_String_New(mmgr, "Identity", nullptr))));
  check(HPDF_Dict_AddNumber(system, "Supplement", 0));
  check(HPDF_Dict_Add(cid_font, "FontDescriptor", descriptor));
  check(HPDF_Dict_AddNumber(cid_font, "DW", TEXT_LAYER_UNITS_PER_EM));
  check(HPDF_Dict_Add(cid_font, "CIDToGIDMap", glyph_map_));

  to_unicode_ = check(HPDF_DictStream_New(mmgr, doc_->xref));
  HPDF_Dict font = indirect(check(HPDF_Dict_New(mmgr)));
  check(HPDF_Dict_AddName(font, "Type", "Font"));
  check(HPDF_Dict_AddName(font, "Subtype", "Type0"));
  check(HPDF_Dict_AddName(font, "BaseFont", TEXT_LAYER_FONT_NAME));
  check(HPDF_Dict_AddName(font, "Encoding", "Identity-H"));
  HPDF_Array descendants = check(HPDF_Array_New(mmgr));
  check(HPDF_Dict_Add(font, "DescendantFonts", descendants));
  check(HPDF_Array_Add(descendants, cid_font));
  check(HPDF_Dict_Add(font, "ToUnicode", to_unicode_));
  text_layer_ = font;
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

void PdfTextPainter::finish() {
  if (glyph_map_ == nullptr) return;
  // Two bytes of glyph id per character id, every character on the one
  // glyph; ids past the map's end show glyph 0, and none is used.
  std::string map;
  map.reserve((highest_ + 1) * 2);
  for (char32_t cid = 0; cid <= highest_; ++cid) map += std::string_view("\0\1", 2);
  write_stream(glyph_map_, map, true);
  glyph_map_ = nullptr;  // written once
  if (beyond_bmp_.empty()) {
    static const std::string identity = identity_to_unicode({});
    write_stream(to_unicode_, identity, true);
  } else {
    write_stream(to_unicode_, identity_to_unicode(beyond_bmp_), true);
  }
}

namespace {

void append_number(std::string& out, std::int64_t value) {
  std::array<char, 24> buffer{};
  auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  out.append(buffer.data(), end);
  out += ' ';
}

// A number for a content stream, whatever the locale: the shortest decimal
// that reads back as the same single-precision value, as a reader keeps it.
// A fixed count of decimals would round a glyph scale like 0.01056 enough
// for a line of glyphs to drift a point or two.
void append_real(std::string& out, double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          static_cast<float>(value), std::chars_format::fixed);
  out.append(buffer.data(), error == std::errc{} ? end : buffer.data());
  if (error != std::errc{}) out += '0';
  out += ' ';
}

// Operators written to the page as they are, past libharu's bookkeeping:
// each piece leaves the graphics state as it found it.
HPDF_STATUS append_to_page(HPDF_Page page, const std::string& ops) {
  return HPDF_Stream_WriteStr(static_cast<HPDF_PageAttr>(page->attr)->stream, ops.c_str());
}

}  // namespace

void PdfTextPainter::draw_invisible(HPDF_Page page, const ShapedRun& run, double x, double y,
                                    double size) {
  // Two bytes per character, the code point itself or, beyond the Basic
  // Multilingual Plane, the id it was given.
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string codes;
  std::size_t count = 0;
  for (const CodePoint& c : CodePoints(run.run.text)) {
    if (!c.code) continue;
    char32_t id = *c.code;
    if (id > 0xFFFF) {
      const auto known = std::find(beyond_bmp_.begin(), beyond_bmp_.end(), id);
      const auto index = static_cast<std::size_t>(known - beyond_bmp_.begin());
      if (known == beyond_bmp_.end()) {
        if (beyond_bmp_.size() == BEYOND_BMP_IDS) continue;  // more than any report holds
        beyond_bmp_.push_back(id);
      }
      id = FIRST_BEYOND_BMP_ID + static_cast<char32_t>(index);
    }
    for (int shift = 12; shift >= 0; shift -= 4) codes += HEX[(id >> shift) & 0xF];
    ++count;
    highest_ = std::max(highest_, id);
  }
  if (count == 0) return;

  // Stretched to the shaped width, one em per character, so that a reader
  // selects what it sees, and as tall as Helvetica's boxes beside it (or
  // the ink, where that reaches further): a reader's box spans the font's
  // ascent and descent.
  const HPDF_Font helvetica = standard_font(run.run.bold);
  const double ascent = std::max(HPDF_Font_GetAscent(helvetica) / 1000.0, run.ascent);
  const double descent = std::max(-HPDF_Font_GetDescent(helvetica) / 1000.0, run.descent);
  const double em = TEXT_LAYER_UNITS_PER_EM;
  const double font_ascent = TEXT_LAYER_ASCENT / em;
  const double font_height = (TEXT_LAYER_ASCENT - TEXT_LAYER_DESCENT) / em;
  const double stretch = run.width / static_cast<double>(count);
  const double squeeze = (ascent + descent) / font_height;
  const double baseline = y + (ascent - font_ascent * squeeze) * size;

  const char* name = check(HPDF_Page_GetLocalFontName(page, text_layer_font()));
  // In a saved graphics state of its own, which also restores the font and
  // rendering mode libharu believes current.
  std::string ops = "q BT 3 Tr /";
  ops += name;
  ops += ' ';
  append_real(ops, size);
  ops += "Tf ";
  for (double value : {stretch, 0.0, 0.0, squeeze, x, baseline}) append_real(ops, value);
  ops += "Tm <" + codes + "> Tj ET Q\012";
  check(append_to_page(page, ops));
}

HPDF_XObject PdfTextPainter::glyph_form(const ShapedRun& run, std::uint32_t glyph) {
  const GlyphKey key{run.file, glyph, run.synthetic_bold};
  if (auto it = forms_.find(key); it != forms_.end()) return it->second;
  const GlyphOutline& outline = shaper_.outline(run, glyph);
  if (outline.ops.empty()) return forms_[key] = nullptr;

  std::string path;
  path.reserve(outline.points.size() * 12);
  std::int32_t left = outline.points[0].x, right = left;
  std::int32_t bottom = outline.points[0].y, top = bottom;
  std::size_t point = 0;
  bool open = false;
  for (const GlyphOutline::Op op : outline.ops) {
    const int count = op == GlyphOutline::Op::CUBIC ? 3 : 1;
    if (op == GlyphOutline::Op::MOVE && open) path += "h\n";
    for (int k = 0; k < count; ++k) {
      const GlyphOutline::Point& p = outline.points[point++];
      append_number(path, p.x);
      append_number(path, p.y);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
    path += op == GlyphOutline::Op::MOVE ? "m\n" : op == GlyphOutline::Op::LINE ? "l\n" : "c\n";
    open = true;
  }
  // Filled, or filled and stroked to thicken it; the colours and the stroke
  // width are the caller's.
  path += run.synthetic_bold ? "h\nB\n" : "h\nf\n";

  // A form of its own per glyph, in font units: drawn once in the file
  // however often the glyph is used.
  // Not compressed: a path is a kilobyte or so, and a zlib stream's setup
  // and code tables for each of a few hundred such forms cost more time
  // than the half of it they would save.
  HPDF_Dict form = new_stream(path, false);
  form->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;  // what the page asks of an XObject
  check(HPDF_Dict_AddName(form, "Type", "XObject"));
  check(HPDF_Dict_AddName(form, "Subtype", "Form"));
  HPDF_Array box = check(HPDF_Array_New(doc_->mmgr));
  check(HPDF_Dict_Add(form, "BBox", box));
  const double margin = run.synthetic_bold ? SYNTHETIC_BOLD_STROKE * run.units_per_em : 1;
  for (double edge : {left - margin, bottom - margin, right + margin, top + margin}) {
    check(HPDF_Array_AddReal(box, static_cast<HPDF_REAL>(edge)));
  }
  return forms_[key] = form;
}

void PdfTextPainter::draw_outlines(HPDF_Page page, const ShapedRun& run, double x, double y,
                                   double size) {
  if (run.glyphs.empty()) return;
  // The run in its font's units, so that every glyph's place is a whole
  // number, each glyph's place taken from the one before; a form is drawn
  // in a state of its own. Written as one piece: libharu clears a buffer for
  // each operator.
  std::string ops = "q ";
  const double scale = size * run.scale / run.units_per_em;
  for (double value : {scale, 0.0, 0.0, scale, x, y}) append_real(ops, value);
  ops += "cm\012";
  if (run.synthetic_bold) {
    // No bold face: the outlines are thickened by stroking them in the fill
    // colour.
    const HPDF_RGBColor fill = HPDF_Page_GetRGBFill(page);
    append_real(ops, SYNTHETIC_BOLD_STROKE * run.units_per_em);
    ops += "w 1 j ";
    for (double channel : {fill.r, fill.g, fill.b}) append_real(ops, channel);
    ops += "RG\012";
  }
  std::int64_t pen = 0;
  std::int64_t at_x = 0;
  std::int64_t at_y = 0;
  for (const Glyph& glyph : run.glyphs) {
    if (HPDF_XObject form = glyph_form(run, glyph.id)) {
      const std::int64_t gx = pen + glyph.x_offset;
      const std::int64_t gy = glyph.y_offset;
      ops += "1 0 0 1 ";
      append_number(ops, gx - at_x);
      append_number(ops, gy - at_y);
      ops += "cm /";
      ops += check(HPDF_Page_GetXObjectName(page, form));
      ops += " Do\012";
      at_x = gx;
      at_y = gy;
    }
    pen += glyph.x_advance;
  }
  ops += "Q\012";
  check(append_to_page(page, ops));
}

}  // namespace orvanel::script
