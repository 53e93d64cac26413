#include "report/pdf_script_text.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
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

class PdfTextPainter::Deflater {
 public:
  Deflater() {
    // A glyph's path is a few kilobytes of numbers: a small window and hash
    // table compress it nearly as well and make each reset cheap, and the
    // fastest level is most of the gain for a fraction of the time.
    if (deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, 11, 2, Z_DEFAULT_STRATEGY) != Z_OK)
      throw Error("The compression library could not start.");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The zlib stream of `data`, as a FlateDecode filter reads it.
  const std::string& compress(std::string_view data) {
    deflateReset(&stream_);
    out_.resize(deflateBound(&stream_, static_cast<uLong>(data.size())));
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
    stream_.avail_out = static_cast<uInt>(out_.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw Error("Compression failed.");
    out_.resize(out_.size() - stream_.avail_out);
    return out_;
  }

 private:
  z_stream stream_{};
  std::string out_;
};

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
  if (invisible_ != nullptr) return invisible_;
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
  invisible_ = font;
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
  if (invisible_ == nullptr) return;
  // Type0 font -> its CIDFont -> the map: two bytes of glyph id per
  // character id. Ids past the map's end show glyph 0, and none is used.
  auto* descendants =
      static_cast<HPDF_Array>(HPDF_Dict_GetItem(invisible_, "DescendantFonts", HPDF_OCLASS_ARRAY));
  if (descendants == nullptr) return;
  auto* cid_font = static_cast<HPDF_Dict>(HPDF_Array_GetItem(descendants, 0, HPDF_OCLASS_DICT));
  if (cid_font == nullptr) return;
  auto* map = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(cid_font, "CIDToGIDMap", HPDF_OCLASS_DICT));
  if (map == nullptr || map->stream == nullptr) return;
  const auto wanted = static_cast<HPDF_UINT>((highest_ + 1) * 2);
  if (HPDF_Stream_Size(map->stream) <= wanted) return;
  std::string kept(wanted, '\0');
  HPDF_UINT length = wanted;
  check(HPDF_Stream_Seek(map->stream, 0, HPDF_SEEK_SET));
  check(HPDF_Stream_Read(map->stream, reinterpret_cast<HPDF_BYTE*>(kept.data()), &length));
  HPDF_MemStream_FreeData(map->stream);
  check(HPDF_Stream_Write(map->stream, reinterpret_cast<const HPDF_BYTE*>(kept.data()), length));
}

void PdfTextPainter::draw_invisible(HPDF_Page page, const ShapedRun& run, double x, double y,
                                    double size) {
  // libharu's character ids are 16 bits wide: characters beyond the Basic
  // Multilingual Plane are drawn but can't be laid beneath.
  std::string chars;
  std::u32string codes;
  std::size_t pos = 0;
  while (pos < run.run.text.size()) {
    const std::size_t start = pos;
    std::size_t invalid_length = 0;
    const auto code = decode_code_point(run.run.text, pos, invalid_length);
    if (!code) {
      pos = start + 1;
      continue;
    }
    if (*code <= 0xFFFF) {
      chars.append(run.run.text, start, pos - start);
      if (*code != U' ') codes.push_back(*code);
      highest_ = std::max(highest_, *code);
    }
  }
  if (chars.empty()) return;

  // The invisible layer needs the characters, not the look: a bold run's
  // text goes in its family's regular face, one font fewer to embed, and a
  // face that can't be embedded lends the text to one that can.
  const FontCatalog& catalog = shaper_.catalog();
  const FontFile* face = &catalog.family(*run.run.family).regular;
  if (invisible_ == nullptr && !face->truetype) {
    const std::optional<std::size_t> embeddable = catalog.find_embeddable(codes);
    if (!embeddable) return;
    face = &catalog.family(*embeddable).regular;
  }
  const HPDF_Font font = embedded_font(*face);

  const HPDF_TextRenderingMode mode = HPDF_Page_GetTextRenderingMode(page);
  check(HPDF_Page_BeginText(page));
  check(HPDF_Page_SetTextRenderingMode(page, HPDF_INVISIBLE));
  check(HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size)));
  // Stretched to the shaped width, so a reader selects what it sees, and
  // squeezed to the height of Helvetica's boxes beside it (or of the ink,
  // where that reaches further): a reader's box spans the font's ascent and
  // descent, which the script fonts have far taller.
  const double nominal = HPDF_Page_TextWidth(page, chars.c_str());
  const double stretch = nominal > 0 ? run.width * size / nominal : 1.0;
  const HPDF_Font helvetica = standard_font(run.run.bold);
  const double ascent = std::max(HPDF_Font_GetAscent(helvetica) / 1000.0, run.ascent);
  const double descent = std::max(-HPDF_Font_GetDescent(helvetica) / 1000.0, run.descent);
  const double font_ascent = HPDF_Font_GetAscent(font) / 1000.0;
  const double font_height = font_ascent - HPDF_Font_GetDescent(font) / 1000.0;
  const double squeeze = font_height > 0 ? (ascent + descent) / font_height : 1.0;
  const double baseline = y + (ascent - font_ascent * squeeze) * size;
  check(HPDF_Page_SetTextMatrix(page, static_cast<HPDF_REAL>(stretch), 0, 0,
                                static_cast<HPDF_REAL>(squeeze), static_cast<HPDF_REAL>(x),
                                static_cast<HPDF_REAL>(baseline)));
  check(HPDF_Page_ShowText(page, chars.c_str()));
  check(HPDF_Page_SetTextRenderingMode(page, mode));
  check(HPDF_Page_EndText(page));
}

namespace {

void append_number(std::string& out, std::int64_t value) {
  std::array<char, 24> buffer{};
  auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  out.append(buffer.data(), end);
  out += ' ';
}

}  // namespace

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
  HPDF_Dict form = check(HPDF_DictStream_New(doc_->mmgr, doc_->xref));
  form->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;  // what the page asks of an XObject
  check(HPDF_Dict_AddName(form, "Type", "XObject"));
  check(HPDF_Dict_AddName(form, "Subtype", "Form"));
  HPDF_Array box = check(HPDF_Array_New(doc_->mmgr));
  check(HPDF_Dict_Add(form, "BBox", box));
  const double margin = run.synthetic_bold ? SYNTHETIC_BOLD_STROKE * run.units_per_em : 1;
  for (double edge : {left - margin, bottom - margin, right + margin, top + margin}) {
    check(HPDF_Array_AddReal(box, static_cast<HPDF_REAL>(edge)));
  }
  if (doc_->compression_mode & HPDF_COMP_TEXT) {
    if (!deflater_) deflater_ = std::make_shared<Deflater>();
    const std::string& packed = deflater_->compress(path);
    // libharu drops a Filter entry of a stream it does not filter itself;
    // this writes one in with the dictionary's other entries.
    form->write_fn = [](HPDF_Dict, HPDF_Stream out) {
      return HPDF_Stream_WriteStr(out, "/Filter /FlateDecode\012");
    };
    check(HPDF_Stream_Write(form->stream, reinterpret_cast<const HPDF_BYTE*>(packed.data()),
                            static_cast<HPDF_UINT>(packed.size())));
  } else {
    check(HPDF_Stream_WriteStr(form->stream, path.c_str()));
  }
  return forms_[key] = form;
}

void PdfTextPainter::draw_outlines(HPDF_Page page, const ShapedRun& run, double x, double y,
                                   double size) {
  if (run.glyphs.empty()) return;
  const auto f = [](double v) { return static_cast<HPDF_REAL>(v); };
  // The run in its font's units, so that every glyph's place is a whole number.
  const HPDF_RGBColor fill = HPDF_Page_GetRGBFill(page);
  check(HPDF_Page_GSave(page));
  const double scale = size * run.scale / run.units_per_em;
  check(HPDF_Page_Concat(page, f(scale), 0, 0, f(scale), f(x), f(y)));
  if (run.synthetic_bold) {
    // No bold face: the outlines are thickened by stroking them in the fill
    // colour.
    check(HPDF_Page_SetLineWidth(page, f(SYNTHETIC_BOLD_STROKE * run.units_per_em)));
    check(HPDF_Page_SetLineJoin(page, HPDF_ROUND_JOIN));
    check(HPDF_Page_SetRGBStroke(page, fill.r, fill.g, fill.b));
  }
  std::int64_t pen = 0;
  for (const Glyph& glyph : run.glyphs) {
    if (HPDF_XObject form = glyph_form(run, glyph.id)) {
      check(HPDF_Page_GSave(page));
      check(HPDF_Page_Concat(page, 1, 0, 0, 1, f(static_cast<double>(pen + glyph.x_offset)),
                             f(glyph.y_offset)));
      check(HPDF_Page_ExecuteXObject(page, form));
      check(HPDF_Page_GRestore(page));
    }
    pen += glyph.x_advance;
  }
  check(HPDF_Page_GRestore(page));
}

}  // namespace orvanel::script
