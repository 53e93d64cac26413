/*
 * Measures text in the standard Helvetica fonts and turns pages of drawing operations into the
 * bytes of a PDF, both through libharu. The library reports errors through a C callback that
 * stores the first one beside the document, and the wrapper throws it as Error once the library
 * call has returned. Rendering writes the document's information and identifier, visits the
 * operations of one page after another with a drawer that tracks the open text object, finishes
 * the shaped text and reads the saved stream back. One shaped-text painter serves the whole
 * document, so it is finished after the last page and before the save.
 */
#include "report/pdf/pdf_backend.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_encrypt.h>
#include <hpdf_objects.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <variant>

#include "base/error.h"
#include "base/text.h"
#include "report/pdf/pdf_chart_surface.h"
#include "report/pdf/pdf_script_text.h"
#include "report/text/win_ansi.h"

namespace orvanel::layout {
namespace {

// ---------------------------------------------------------------------------
// libharu, reached only through this wrapper.

struct HaruFault {
  // HPDF_OK means that no fault has been recorded; the detail has a meaning only once this holds
  // something else.
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

// libharu calls this from C code, so it must not throw: it keeps the first
// fault and the wrapper raises it once the call has returned.
void record_haru_fault(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) noexcept {
  // This is the HaruFault whose address the HaruDoc constructor gave to HPDF_New.
  auto* fault = static_cast<HaruFault*>(user_data);
  // Later faults do not overwrite the first, and nothing clears it, so after one failure each
  // later check on the same document raises that first fault again.
  if (fault->error == HPDF_OK) {
    fault->error = error_no;
    fault->detail = detail_no;
  }
}

// Sixteen characters hold the largest 64-bit value in hexadecimal, so to_chars cannot run out of
// room and only its end pointer is used. For example, 255 gives "0xff".
std::string hex_code(unsigned long value) {
  std::array<char, 16> buffer{};
  auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16).ptr;
  return "0x" + std::string(buffer.data(), end);
}

// For the two file errors the detail is taken as an errno value and given the system's own
// wording. Codes without a case of their own are shown as numbers, the error in hexadecimal and
// the detail in decimal.
std::string describe_fault(HPDF_STATUS error, HPDF_STATUS detail) {
  std::string what;
  switch (error) {
    case HPDF_FAILD_TO_ALLOC_MEM:
      what = "out of memory";
      break;
    case HPDF_FILE_IO_ERROR:
    case HPDF_FILE_OPEN_ERROR:
      what = std::generic_category().message(static_cast<int>(detail));
      break;
    default:
      what = "error " + hex_code(error) + ", detail " + std::to_string(detail);
  }
  return "The PDF library failed: " + what + ".";
}

const char* font_name(Font font) {
  return font == Font::HELVETICA_BOLD ? "Helvetica-Bold" : "Helvetica";
}

// Owns one libharu document and turns its faults into exceptions. It cannot be copied, because the
// destructor frees the handle and because libharu keeps the address of fault_, which therefore has
// to stay where it is.
class HaruDoc {
 public:
  HaruDoc() : doc_(HPDF_New(record_haru_fault, &fault_)) {
    // A constructor that throws gets no destructor call, so HPDF_Free is not reached with this
    // null handle.
    if (doc_ == nullptr) throw Error("The PDF library could not start: out of memory.");
  }
  ~HaruDoc() { HPDF_Free(doc_); }
  HaruDoc(const HaruDoc&) = delete;
  HaruDoc& operator=(const HaruDoc&) = delete;

  HPDF_Doc get() const { return doc_; }

  // Every libharu call goes through one of these.
  void check() const {
    // Meant for calls that return a value and no status, such as a text width or a stream size,
    // whose failure shows only in the recorded fault.
    if (fault_.error != HPDF_OK) raise(fault_.error, fault_.detail);
  }
  void ok(HPDF_STATUS status) const {
    // A bad status that the callback did not record is raised as it is, with the detail asked of
    // the document. Otherwise the recorded fault wins, even when this status is HPDF_OK.
    if (status != HPDF_OK && fault_.error == HPDF_OK) raise(status, HPDF_GetErrorDetail(doc_));
    if (fault_.error != HPDF_OK) raise(fault_.error, fault_.detail);
  }
  // Only pointer results match this overload; statuses go to the one above. A null handle is a
  // failure even when the callback recorded nothing. The handle is passed back so that a call can
  // be checked and used in one expression.
  template <class Handle>
  requires std::is_pointer_v<Handle> Handle ok(Handle handle)
  const {
    if (handle == nullptr && fault_.error == HPDF_OK)
      raise(HPDF_GetError(doc_), HPDF_GetErrorDetail(doc_));
    if (fault_.error != HPDF_OK) raise(fault_.error, fault_.detail);
    return handle;
  }

  HPDF_Font font(Font which) const {
    // With this encoding one byte selects one glyph, so text shown or measured in these fonts must
    // already be WinAnsi and not UTF-8.
    return ok(HPDF_GetFont(doc_, font_name(which), "WinAnsiEncoding"));
  }

 private:
  [[noreturn]] static void raise(HPDF_STATUS error, HPDF_STATUS detail) {
    throw Error(describe_fault(error, detail));
  }

  HaruFault fault_;  // declared first: the document reports into it
  HPDF_Doc doc_;
};

// The standard fonts as loaded into one document.
struct StandardFonts {
  // The handles belong to the document, so this must not outlive the HaruDoc it was made from.
  explicit StandardFonts(const HaruDoc& doc)
      : regular(doc.font(Font::HELVETICA)), bold(doc.font(Font::HELVETICA_BOLD)) {}

  HPDF_Font get(Font font) const { return font == Font::HELVETICA_BOLD ? bold : regular; }

  HPDF_Font regular;
  HPDF_Font bold;
};

}  // namespace

// ---------------------------------------------------------------------------
// Metrics.

struct FontMetrics::Impl {
  // Members are built in this order and destroyed in reverse, so the document is there before the
  // fonts are loaded from it and goes after them.
  HaruDoc doc;
  StandardFonts fonts{doc};
  std::unique_ptr<script::TextShaper> shaper;
  std::vector<char32_t> missing;
};

// The metrics keep a libharu document of their own. It never gets a page and serves only to have
// the fonts loaded for measuring.
FontMetrics::FontMetrics() : impl_(std::make_unique<Impl>()) {}
FontMetrics::~FontMetrics() = default;

double FontMetrics::width(Font font, double size, std::string_view win_ansi) const {
  // A default-made view has a null data pointer, so empty text is answered without calling
  // libharu.
  if (win_ansi.empty()) return 0;
  HPDF_TextWidth measured = HPDF_Font_TextWidth(impl_->fonts.get(font),
                                                reinterpret_cast<const HPDF_BYTE*>(win_ansi.data()),
                                                static_cast<HPDF_UINT>(win_ansi.size()));
  impl_->doc.check();
  // libharu measures in thousandths of the font size: 2500 units at size 12 are 2500 * 12 / 1000 =
  // 30 points.
  return measured.width * size / 1000.0;
}

double FontMetrics::ascent(Font font, double size) const {
  const HPDF_INT ascent = HPDF_Font_GetAscent(impl_->fonts.get(font));
  impl_->doc.check();
  return ascent * size / 1000.0;
}

double FontMetrics::descent(Font font, double size) const {
  const HPDF_INT descent = HPDF_Font_GetDescent(impl_->fonts.get(font));
  impl_->doc.check();
  // libharu gives the descent as a negative number below the baseline, while callers get a
  // distance: -200 at size 10 becomes 2.
  return -descent * size / 1000.0;
}

script::TextShaper& FontMetrics::shaper() const {
  if (!impl_->shaper) {
    // Measuring at size 1 gives the shaper widths as fractions of the font size, to be scaled
    // later. The lambda keeps this pointer, so the shaper must not be used after this object is
    // gone.
    impl_->shaper =
        std::make_unique<script::TextShaper>([this](bool bold, std::string_view win_ansi) {
          return width(bold ? Font::HELVETICA_BOLD : Font::HELVETICA, 1, win_ansi);
        });
  }
  return *impl_->shaper;
}

script::ShapedText FontMetrics::shape(std::string_view utf8, bool bold) const {
  script::ShapedText shaped = shaper().shape(utf8, bold);
  for (const char32_t c : shaped.missing) {
    auto& missing = impl_->missing;
    if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
  }
  return shaped;
}

const std::vector<char32_t>& FontMetrics::missing() const { return impl_->missing; }

// ---------------------------------------------------------------------------
// Drawing and saving.

namespace {

HPDF_REAL real(double v) { return static_cast<HPDF_REAL>(v); }

// Shaped text, through one painter per document and a shaper made only when
// a document has such text and none was given.
class ShapedTextDrawer {
 public:
  // The shaper may be null, in which case painter() makes one. A given one is only borrowed and
  // must outlive this object.
  ShapedTextDrawer(const HaruDoc& doc, script::TextShaper* shaper) : doc_(doc), given_(shaper) {}

  void draw(HPDF_Page page, const TextOp& text) {
    // The caller has already tested that text.shaped is set; it is dereferenced here without
    // another look.
    painter().draw(page, *text.shaped, text.x, text.y, text.size);
    doc_.check();
  }

  void finish() {
    // Without a painter, no shaped text and no picture was drawn, and there is nothing to finish.
    if (painter_) painter_->finish();
  }

  // Made when first asked for; it adds nothing to the document until it draws.
  script::PdfTextPainter& painter() {
    if (!painter_) {
      if (given_ == nullptr) {
        own_.emplace(script::haru_standard_widths());
        // given_ now points into own_, so this object must not be copied or moved from here on.
        given_ = &*own_;
      }
      painter_.emplace(doc_.get(), *given_);
    }
    return *painter_;
  }

 private:
  const HaruDoc& doc_;
  script::TextShaper* given_;
  // Declared before painter_, which refers to it, so that the painter is destroyed first.
  std::optional<script::TextShaper> own_;
  std::optional<script::PdfTextPainter> painter_;
};

// Paints one page's operations in order. Consecutive runs of WinAnsi text
// share one text object; any graphic or shaped text ends it.
class PageDrawer {
 public:
  PageDrawer(const HaruDoc& doc, const StandardFonts& fonts, ShapedTextDrawer& shaped,
             HPDF_Page page, double page_height)
      : doc_(doc), fonts_(fonts), shaped_(shaped), page_(page), page_height_(page_height) {}

  // Each kind of operation has its own overload, and std::visit picks among them. Plain runs after
  // one another produce one BeginText, a font, a colour and a TextOut for each run, and one
  // EndText from leave_text().
  void operator()(const TextOp& text) {
    if (text.shaped) {
      leave_text();
      doc_.ok(
          HPDF_Page_SetRGBFill(page_, real(text.color.r), real(text.color.g), real(text.color.b)));
      shaped_.draw(page_, text);
      return;
    }
    if (!in_text_) doc_.ok(HPDF_Page_BeginText(page_));
    in_text_ = true;
    doc_.ok(HPDF_Page_SetFontAndSize(page_, fonts_.get(text.font), real(text.size)));
    doc_.ok(
        HPDF_Page_SetRGBFill(page_, real(text.color.r), real(text.color.g), real(text.color.b)));
    // The position counts up from the page's bottom edge. The string is passed NUL-terminated, so
    // it would end at an embedded NUL.
    doc_.ok(HPDF_Page_TextOut(page_, real(text.x), real(text.y), text.text.c_str()));
  }

  void operator()(const RectOp& rect) {
    leave_text();
    const Color& c = rect.color;
    // A positive stroke width asks for the outline alone, anything else for a filled rectangle;
    // the one colour serves either case.
    if (rect.stroke_width > 0) {
      doc_.ok(HPDF_Page_SetLineWidth(page_, real(rect.stroke_width)));
      doc_.ok(HPDF_Page_SetRGBStroke(page_, real(c.r), real(c.g), real(c.b)));
      doc_.ok(HPDF_Page_Rectangle(page_, real(rect.x), real(rect.y), real(rect.width),
                                  real(rect.height)));
      doc_.ok(HPDF_Page_Stroke(page_));
    } else {
      doc_.ok(HPDF_Page_SetRGBFill(page_, real(c.r), real(c.g), real(c.b)));
      doc_.ok(HPDF_Page_Rectangle(page_, real(rect.x), real(rect.y), real(rect.width),
                                  real(rect.height)));
      doc_.ok(HPDF_Page_Fill(page_));
    }
  }

  void operator()(const LineOp& line) {
    leave_text();
    const Color& c = line.color;
    doc_.ok(HPDF_Page_SetLineWidth(page_, real(line.width)));
    doc_.ok(HPDF_Page_SetRGBStroke(page_, real(c.r), real(c.g), real(c.b)));
    doc_.ok(HPDF_Page_MoveTo(page_, real(line.x1), real(line.y1)));
    doc_.ok(HPDF_Page_LineTo(page_, real(line.x2), real(line.y2)));
    doc_.ok(HPDF_Page_Stroke(page_));
  }

  void operator()(const PictureOp& picture) {
    leave_text();
    if (!picture.draw || !*picture.draw) return;
    // Operations place a picture by its bottom edge, counted upwards, while a surface counts down
    // from the top. On a page 842 high, a picture at y 100 with height 200 starts at 842 - 100 -
    // 200 = 542.
    const drawing::Rect area{picture.x, page_height_ - picture.y - picture.height, picture.width,
                             picture.height};
    try {
      PdfChartSurface surface(doc_.get(), page_, &shaped_.painter());
      (*picture.draw)(surface, area);
    } catch (const Error&) {
      doc_.check();  // a fault libharu reported reads as every other one
      throw;
    }
    // Catches a fault that was recorded while the picture's function returned normally.
    doc_.check();
  }

  // PDF allows no path operators inside a text object and libharu refuses them, so graphics call
  // this first. With no text open it does nothing.
  void leave_text() {
    if (in_text_) doc_.ok(HPDF_Page_EndText(page_));
    in_text_ = false;
  }

 private:
  const HaruDoc& doc_;
  const StandardFonts& fonts_;
  ShapedTextDrawer& shaped_;
  HPDF_Page page_;
  double page_height_;
  // Has to agree with libharu's own idea of the page: true from BeginText until EndText.
  bool in_text_ = false;
};

HPDF_Date creation_date_now() {
  const auto now = std::chrono::system_clock::now();
  const auto days = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date{days};
  // What is left after taking away the whole days is the time since midnight, cut to full seconds.
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(now - days)};
  HPDF_Date d{};
  d.year = static_cast<int>(date.year());
  d.month = static_cast<int>(static_cast<unsigned>(date.month()));
  d.day = static_cast<int>(static_cast<unsigned>(date.day()));
  d.hour = static_cast<int>(time.hours().count());
  d.minutes = static_cast<int>(time.minutes().count());
  d.seconds = static_cast<int>(time.seconds().count());
  // system_clock counts in UTC, so the time is marked as such and the offset fields stay zero.
  d.ind = 'Z';
  return d;
}

std::string saved_bytes(const HaruDoc& doc) {
  doc.ok(HPDF_SaveToStream(doc.get()));
  const HPDF_UINT32 size = HPDF_GetStreamSize(doc.get());
  doc.check();
  std::string bytes(size, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // On the way in this is the room left, and on return the number of bytes read. A read may
    // deliver less than was asked for, hence the loop.
    HPDF_UINT32 chunk = static_cast<HPDF_UINT32>(bytes.size() - filled);
    const HPDF_STATUS status =
        HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data() + filled), &chunk);
    // Reaching the end of the stream is a normal outcome of the last read, not a failure.
    if (status != HPDF_OK && status != HPDF_STREAM_EOF) doc.ok(status);
    // Without this, a stream that ends before its stated size would keep the loop going for ever.
    if (chunk == 0) break;
    filled += chunk;
  }
  // Cuts off the zero bytes that no read has filled.
  bytes.resize(filled);
  return bytes;
}

}  // namespace

namespace {

bool win_ansi_only(const std::string& utf8);

// UTF-16BE with its byte-order mark, every character beyond U+FFFF as its
// surrogate pair: a PDF text string that libharu's own encoder would cut
// short there.
std::string utf16_text_string(const std::string& utf8) {
  std::string out = "\xFE\xFF";
  const auto unit = [&](std::uint32_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  };
  for (const CodePoint& step : CodePoints(utf8)) {
    const std::optional<char32_t> c = step.code;
    if (!c) {
      // Bytes that decode to no character become U+FFFD, the replacement character, so the rest of
      // the text is kept.
      unit(0xFFFD);
      continue;
    }
    if (*c < 0x10000) {
      unit(*c);
    } else {
      // For U+1F600, v is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
      // give 0xDE00.
      const std::uint32_t v = *c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    }
  }
  return out;
}

void set_info(const HaruDoc& doc, const DocumentInfo& info) {
  // The type and the key name the same entry twice, once for HPDF_SetInfoAttr and once for the
  // dictionary itself. They must match, or the UTF-16 text would land beside the placeholder
  // instead of replacing it.
  const std::array<std::tuple<HPDF_InfoType, const char*, const std::string*>, 5> fields = {{
      {HPDF_INFO_TITLE, "Title", &info.title},
      {HPDF_INFO_CREATOR, "Creator", &info.creator},
      {HPDF_INFO_AUTHOR, "Author", &info.author},
      {HPDF_INFO_SUBJECT, "Subject", &info.subject},
      {HPDF_INFO_KEYWORDS, "Keywords", &info.keywords},
  }};
  for (const auto& [type, key, text] : fields) {
    if (text->empty()) continue;
    if (win_ansi_only(*text)) {
      // Written as PDFDocEncoding, which agrees with WinAnsi on the
      // accented letters.
      doc.ok(HPDF_SetInfoAttr(doc.get(), type, to_win_ansi(*text).c_str()));
      continue;
    }
    // The entry made, then its value replaced by the text in UTF-16.
    doc.ok(HPDF_SetInfoAttr(doc.get(), type, "?"));
    // UTF-16 holds zero bytes, "A" being 00 41, so the text goes in as a binary object with its
    // length and not as a C string.
    std::string utf16 = utf16_text_string(*text);
    doc.ok(HPDF_Dict_Add(
        doc.get()->info, key,
        doc.ok(HPDF_Binary_New(doc.get()->mmgr, reinterpret_cast<HPDF_BYTE*>(utf16.data()),
                               static_cast<HPDF_UINT>(utf16.size())))));
  }
}

// The trailer's file identifier, both halves alike as for a new file: a
// digest of what the file says it is, the moment and a random number, so
// that no two reports share one.
void add_document_id(const HaruDoc& doc, const DocumentInfo& info) {
  HPDF_MD5_CTX md5;
  HPDF_MD5Init(&md5);
  // Without the NUL, "ab" followed by "c" would feed the digest the same bytes as "a" followed by
  // "bc".
  const auto add = [&](const std::string& text) {
    HPDF_MD5Update(&md5, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                   static_cast<HPDF_UINT32>(text.size() + 1));  // with the NUL between texts
  };
  for (const std::string* text : {&info.title, &info.creator, &info.author, &info.subject})
    add(*text);
  add(std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
  add(std::to_string(std::random_device{}()));
  std::array<HPDF_BYTE, 16> digest{};
  HPDF_MD5Final(digest.data(), &md5);

  HPDF_MMgr mmgr = doc.get()->mmgr;
  HPDF_Array id = doc.ok(HPDF_Array_New(mmgr));
  // A libharu array frees its elements, so each half needs an object of its own although the bytes
  // are the same.
  for (int half = 0; half < 2; ++half)
    doc.ok(HPDF_Array_Add(id, doc.ok(HPDF_Binary_New(mmgr, digest.data(), digest.size()))));
  doc.ok(HPDF_Dict_Add(doc.get()->trailer, "ID", id));
}

// Rests on to_win_ansi writing "?" for a character outside the set: equal counts mean that nothing
// was replaced. "Why?" has one on both sides and passes; with a Tamil letter added it has two
// against one and fails.
bool win_ansi_only(const std::string& utf8) {
  const std::string win_ansi = to_win_ansi(utf8);
  return std::count(win_ansi.begin(), win_ansi.end(), '?') ==
         std::count(utf8.begin(), utf8.end(), '?');
}

}  // namespace

std::string render_pdf(const std::vector<PageContent>& pages, const PageSize& size,
                       const DocumentInfo& info, script::TextShaper* shaper) {
  HaruDoc doc;
  // libharu gives a page its compression when the page is added, so this has to come before the
  // loop.
  doc.ok(HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL));
  set_info(doc, info);
  add_document_id(doc, info);
  doc.ok(HPDF_SetInfoDateAttr(doc.get(), HPDF_INFO_CREATION_DATE, creation_date_now()));
  const StandardFonts fonts(doc);
  ShapedTextDrawer shaped(doc, shaper);

  for (const PageContent& content : pages) {
    HPDF_Page page = doc.ok(HPDF_AddPage(doc.get()));
    doc.ok(HPDF_Page_SetWidth(page, real(size.width)));
    doc.ok(HPDF_Page_SetHeight(page, real(size.height)));
    // Projecting caps lengthen a line by half its width at both ends, so lines that meet at a
    // corner leave no notch.
    doc.ok(HPDF_Page_SetLineCap(page, HPDF_PROJECTING_SCUARE_END));
    PageDrawer drawer(doc, fonts, shaped, page, size.height);
    // The drawer is passed as an lvalue, so its open text object carries over from one operation
    // to the next.
    for (const DrawOp& op : content) std::visit(drawer, op);
    // The last operation may have been text, whose object is still open.
    drawer.leave_text();
  }
  shaped.finish();
  return saved_bytes(doc);
}

}  // namespace orvanel::layout
