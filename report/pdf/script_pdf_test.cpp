// Writes a page of lines in many scripts through the PDF backend and reads it
// back with poppler: each line must extract as the text it was drawn from,
// and text in the WinAnsi set must still use only the standard fonts. The
// page is kept as ORVANEL_SCRIPT_PROBE_PDF for a look at the shaping.

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include <hpdf.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "report/pdf/pdf_probe.h"
#include "report/pdf/pdf_script_text.h"
#include "report/pdf/text_layer_font.h"

namespace orvanel::script {
namespace {

using orvanel::testing::PdfProbe;
using orvanel::testing::probe_pdf_bytes;

struct Line {
  const char* label;  // what the line shows, for failure messages
  std::string text;
  bool bold = false;
};

const std::vector<Line>& script_lines() {
  static const std::vector<Line> lines = {
      {"Devanagari", "मंगल दोष शांति"},
      {"Devanagari conjuncts", "क्षत्रिय ज्ञान श्री द्वार"},
      {"Devanagari reph and pre-base i", "र्क धर्म कार्य किताब हिंदी"},
      {"Marathi", "मराठी भाषा ळ"},
      {"Bengali", "বাংলা কিশোর ধর্ম ক্ষমা"},
      {"Gurmukhi", "ਪੰਜਾਬੀ ਕਿਤਾਬ ਪ੍ਰੀਤ"},
      {"Gujarati", "ગુજરાતી કિંમત ધર્મ"},
      {"Oriya", "ଓଡ଼ିଆ କେମିତି ଧର୍ମ"},
      {"Tamil", "தமிழ் கெட்ட பெண் கொடு"},
      {"Telugu", "తెలుగు శ్రీ కార్యం"},
      {"Kannada", "ಕನ್ನಡ ಶ್ರೀ ಕಾರ್ಯ"},
      {"Malayalam", "മലയാളം കെട്ട് ക്ഷമ"},
      {"Polish", "Łódź, Gdańsk, Bielsko-Biała, Kraków"},
      {"Turkish", "İstanbul, Şanlıurfa, Muğla, Iğdır"},
      {"Czech", "Ústí nad Labem, Třebíč, Čeština"},
      {"Greek", "Αθήνα Θεσσαλονίκη"},
      {"Cyrillic", "Москва Санкт-Петербург"},
      {"Mixed", "Remarks: मंगल दोष शांति for Kraków, Łódź and சென்னை"},
      {"Devanagari bold", "मंगल दोष शांति", true},
      {"Tamil bold", "தமிழ் கெட்ட", true},
      {"Mixed bold", "Boy: राहुल शर्मा (Łódź)", true},
      {"Beyond the Basic Multilingual Plane", "𝔄 then 🙏 then 𝔄"},
  };
  return lines;
}

constexpr double SIZE = 12;
constexpr double LEADING = 24;
constexpr double LEFT = 40;
constexpr double PAGE_HEIGHT = 842;

double baseline(std::size_t line) { return PAGE_HEIGHT - 60 - static_cast<double>(line) * LEADING; }

// The band of one line, from the top of the page, as poppler measures.
constexpr double BAND_HEIGHT = SIZE * 1.7;
double band_top(std::size_t line) { return PAGE_HEIGHT - baseline(line) - SIZE * 1.2; }

struct HaruDocument {
  explicit HaruDocument(bool compress) : doc(HPDF_New(nullptr, nullptr)) {
    if (doc == nullptr) throw Error("no libharu document");
    HPDF_SetCompressionMode(doc, compress ? HPDF_COMP_ALL : HPDF_COMP_NONE);
  }
  ~HaruDocument() { HPDF_Free(doc); }
  HaruDocument(const HaruDocument&) = delete;
  HaruDocument& operator=(const HaruDocument&) = delete;

  HPDF_Page page() {
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, 595);
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(PAGE_HEIGHT));
    return page;
  }

  std::string bytes() {
    if (HPDF_SaveToStream(doc) != HPDF_OK) throw Error("libharu can't save");
    std::string out(HPDF_GetStreamSize(doc), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    out.resize(size);
    return out;
  }

  HPDF_Doc doc;
};

// Draws each line at its baseline, in dark red, and returns the file.
std::string render(const std::vector<Line>& lines, std::vector<char32_t>* missing = nullptr,
                   bool compress = true, const FontCatalog* catalog = nullptr) {
  TextShaper shaper(haru_standard_widths(), catalog);
  HaruDocument pdf(compress);
  PdfTextPainter painter(pdf.doc, shaper);
  HPDF_Page page = pdf.page();
  HPDF_Page_SetRGBFill(page, 0.5f, 0.1f, 0.1f);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ShapedText shaped = shaper.shape(lines[i].text, lines[i].bold);
    painter.draw(page, shaped, LEFT, baseline(i), SIZE);
    if (missing) missing->insert(missing->end(), shaped.missing.begin(), shaped.missing.end());
  }
  painter.finish();
  return pdf.bytes();
}

std::string trimmed(std::string text) {
  const auto space = [](unsigned char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\f';
  };
  while (!text.empty() && space(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && space(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// What poppler reads in the band of one line, in the two orders pdftotext
// offers by default and with -layout.
std::vector<std::string> extract_lines(const std::string& bytes, std::size_t count,
                                       poppler::page::text_layout_enum mode) {
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) throw Error("poppler can't read the PDF");
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    const poppler::rectf band(0, band_top(i), 595, BAND_HEIGHT);
    out.push_back(trimmed(orvanel::testing::utf8(page->text(band, mode))));
  }
  return out;
}

TEST(ScriptPdf, EveryScriptExtractsAsWritten) {
  const std::vector<Line>& lines = script_lines();
  std::vector<char32_t> missing;
  const std::string bytes = render(lines, &missing);
  std::ofstream(ORVANEL_SCRIPT_PROBE_PDF, std::ios::binary) << bytes;
  EXPECT_TRUE(missing.empty());

  for (auto mode : {poppler::page::non_raw_non_physical_layout, poppler::page::physical_layout}) {
    const std::vector<std::string> extracted = extract_lines(bytes, lines.size(), mode);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(extracted[i], lines[i].text) << lines[i].label << ", layout mode " << mode;
    }
  }
  // Word by word, as a viewer's search sees them.
  const PdfProbe probe = probe_pdf_bytes(bytes);
  for (const Line& line : lines) {
    EXPECT_FALSE(probe.find(line.text).empty()) << line.label;
  }
}

TEST(ScriptPdf, EmbedsOneFontForAllTheTextBeneathAndKeepsTheStandardFontsUnembedded) {
  const PdfProbe probe = probe_pdf_bytes(render(script_lines()));
  std::vector<std::string> embedded;
  for (const auto& font : probe.fonts) {
    if (font.name == "Helvetica" || font.name == "Helvetica-Bold") {
      EXPECT_FALSE(font.embedded) << font.name;
      continue;
    }
    EXPECT_TRUE(font.embedded) << font.name;
    embedded.push_back(font.name);
  }
  // The glyphs are drawn as outlines: every line's text beneath them is in
  // the one font of empty glyphs.
  EXPECT_EQ(embedded, std::vector<std::string>{TEXT_LAYER_FONT_NAME});
}

// The font program as FreeType, which poppler draws with, reads it: two
// empty glyphs, one em wide, and the ascent and descent the PDF states.
TEST(ScriptPdf, TheTextLayerFontIsAWholeTrueTypeFont) {
  const std::string& program = text_layer_font_program();
  // Every table's checksum and the whole file's, as the format defines them.
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
      value = (value << 8) |
              (at + k < program.size() ? static_cast<std::uint8_t>(program[at + k]) : 0U);
    return value;
  };
  const auto sum = [&](std::size_t from, std::size_t length) {
    std::uint32_t total = 0;
    for (std::size_t at = from; at < from + length; at += 4) total += word(at);
    return total;
  };
  ASSERT_EQ(program.size() % 4, 0U);
  EXPECT_EQ(sum(0, program.size()), 0xB1B0AFBAU);
  const std::size_t tables = word(4) >> 16;
  ASSERT_EQ(tables, 10U);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::string tag = program.substr(record, 4);
    const std::uint32_t offset = word(record + 8);
    const std::uint32_t length = word(record + 12);
    ASSERT_LE(offset + length, program.size()) << tag;
    EXPECT_EQ(offset % 4, 0U) << tag;
    // The head table's checksum is taken with its adjustment as zero.
    const std::uint32_t adjustment = tag == "head" ? word(offset + 8) : 0;
    EXPECT_EQ(sum(offset, length) - adjustment, word(record + 4)) << tag;
  }

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(program.data()),
                               static_cast<FT_Long>(program.size()), 0, &face),
            0);
  EXPECT_EQ(face->num_glyphs, 2);
  EXPECT_EQ(face->units_per_EM, TEXT_LAYER_UNITS_PER_EM);
  EXPECT_EQ(face->ascender, TEXT_LAYER_ASCENT);
  EXPECT_EQ(face->descender, TEXT_LAYER_DESCENT);
  EXPECT_TRUE(FT_IS_SFNT(face));
  ASSERT_EQ(FT_Load_Glyph(face, 1, FT_LOAD_NO_SCALE), 0);
  EXPECT_EQ(face->glyph->outline.n_points, 0);
  EXPECT_EQ(face->glyph->metrics.horiAdvance, TEXT_LAYER_UNITS_PER_EM);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// The glyph map of the text beneath, uncompressed: two bytes per character
// id up to the highest one drawn, not libharu's 65,536.
TEST(ScriptPdf, TheGlyphMapEndsAtTheHighestCharacterDrawn) {
  const std::string bytes = render({{"Tamil", "தமிழ் Łódź"}}, nullptr, false);
  const std::size_t key = bytes.find("/CIDToGIDMap ");
  ASSERT_NE(key, std::string::npos);
  const int object = std::stoi(bytes.substr(key + 13));
  const std::size_t start = bytes.find("\n" + std::to_string(object) + " 0 obj");
  ASSERT_NE(start, std::string::npos);
  const std::size_t stream = bytes.find("stream\r\n", start) + 8;
  const std::size_t end = bytes.find("endstream", stream);
  ASSERT_NE(end, std::string::npos);
  // The virama (U+0BCD) is the highest; an end of line follows the data.
  const std::size_t length = end - stream;
  EXPECT_GE(length, (0xBCDu + 1) * 2);
  EXPECT_LE(length, (0xBCDu + 1) * 2 + 2);
}

TEST(ScriptPdf, EmbeddedFontsMapTheirCharacterIdsBackToUnicode) {
  // The embedded font's character map maps nothing: readers have only the
  // ToUnicode map to go by.
  const std::string bytes = render({{"Devanagari", "मंगल"}}, nullptr, false);
  EXPECT_NE(bytes.find("/ToUnicode"), std::string::npos);
  EXPECT_EQ(bytes.find("begincidrange"), std::string::npos);
  EXPECT_NE(bytes.find("/CMapType 2 def"), std::string::npos);
  EXPECT_NE(bytes.find("<0900> <09FF> <0900>"), std::string::npos);
  EXPECT_EQ(bytes.find("<D800>"), std::string::npos);  // surrogates are no characters
  const auto extracted = extract_lines(bytes, 1, poppler::page::physical_layout);
  EXPECT_EQ(extracted[0], "मंगल");
}

TEST(ScriptPdf, CharactersBeyondTheBasicPlaneTakeSurrogateIdsThatMapBackAsPairs) {
  const std::string bytes =
      render({{"beyond", "\U0001D504 \U0001F64F \U0001D504 ka"}}, nullptr, false);
  // Each in order of first use, mapped to its UTF-16 pair.
  EXPECT_NE(bytes.find("2 beginbfchar\n<D800> <D835DD04>\n<D801> <D83DDE4F>\nendbfchar"),
            std::string::npos);
  const auto extracted = extract_lines(bytes, 1, poppler::page::physical_layout);
  EXPECT_EQ(extracted[0], "\U0001D504 \U0001F64F \U0001D504 ka");
}

TEST(ScriptPdf, WinAnsiTextUsesOnlyTheStandardFonts) {
  const std::vector<Line> lines = {
      {"Latin-1", "Kraków, Zürich, São Paulo, Ærøskøbing"},
      {"WinAnsi punctuation", "“Quoted” – €100 … œuvre"},
      {"bold", "Boy: Müller", true},
  };
  const std::string bytes = render(lines);
  const PdfProbe probe = probe_pdf_bytes(bytes);
  ASSERT_EQ(probe.fonts.size(), 2U);
  for (const auto& font : probe.fonts) {
    EXPECT_TRUE(font.name == "Helvetica" || font.name == "Helvetica-Bold") << font.name;
    EXPECT_FALSE(font.embedded) << font.name;
  }
  const auto extracted = extract_lines(bytes, lines.size(), poppler::page::physical_layout);
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(extracted[i], lines[i].text);
}

TEST(ScriptPdf, CharactersNoFontHasPrintAsQuestionMarksAndAreReported) {
  // U+0378 is unassigned; U+E000 is private use, which no Noto font fills.
  const std::vector<Line> lines = {{"unprintable", "मंगल \u0378 ab\uE000c \u0378"}};
  std::vector<char32_t> missing;
  const std::string bytes = render(lines, &missing);
  EXPECT_EQ(missing, (std::vector<char32_t>{0x378, 0xE000}));
  const auto extracted = extract_lines(bytes, 1, poppler::page::physical_layout);
  EXPECT_EQ(extracted[0], "मंगल ? ab?c ?");
}

// The page rendered as a viewer shows it: invisible text leaves no ink.
class RenderedPage {
 public:
  explicit RenderedPage(const std::string& bytes)
      : doc_(poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size()))) {
    if (!doc_) throw Error("poppler can't read the PDF");
    page_.reset(doc_->create_page(0));
    poppler::page_renderer renderer;
    image_ = renderer.render_page(page_.get(), DPI, DPI);
    for (const auto& box : page_->text_list()) boxes_.push_back(box.bbox());
    if (!image_.is_valid() || image_.format() != poppler::image::format_argb32) {
      throw Error("poppler can't render the page");
    }
  }

  const poppler::page& page() const { return *page_; }

  // The reader's boxes of the text in the band of one line, in order.
  std::vector<poppler::rectf> boxes(std::size_t index) const {
    const double top = band_top(index);
    std::vector<poppler::rectf> found;
    for (const poppler::rectf& r : boxes_) {
      if (r.top() >= top && r.bottom() <= top + BAND_HEIGHT) found.push_back(r);
    }
    return found;
  }

  struct Span {
    double left = 1e9;  // points
    double right = -1e9;
  };
  // From the first box's left to the last one's right: what a reader selects.
  Span span(std::size_t index) const {
    Span span;
    for (const poppler::rectf& r : boxes(index)) {
      span.left = std::min(span.left, r.left());
      span.right = std::max(span.right, r.right());
    }
    return span;
  }

  struct Ink {
    int pixels = 0;
    double left = 1e9;  // points
    double right = -1e9;
  };
  // The dark pixels in the band of one line.
  Ink line(std::size_t index) const {
    Ink ink;
    const double top = band_top(index);
    for (int y = static_cast<int>(top * SCALE); y < static_cast<int>((top + BAND_HEIGHT) * SCALE);
         ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(image_.const_data() + y * image_.bytes_per_row());
      for (int x = 0; x < image_.width(); ++x) {
        if ((row[x] & 0xFF) >= 0x80) continue;  // the blue channel: the text is dark red
        ++ink.pixels;
        ink.left = std::min(ink.left, x / SCALE);
        ink.right = std::max(ink.right, (x + 1) / SCALE);
      }
    }
    return ink;
  }

 private:
  static constexpr double DPI = 288;
  static constexpr double SCALE = DPI / 72;
  std::unique_ptr<poppler::document> doc_;
  std::unique_ptr<poppler::page> page_;
  poppler::image image_;
  std::vector<poppler::rectf> boxes_;
};

TEST(ScriptPdf, OutlinesAreInkedWhereTheInvisibleTextLies) {
  // The text beneath must span the same stretch of the line as the drawn
  // glyphs, so that a reader selects what it sees.
  const std::vector<Line> lines = {
      {"Tamil", "கெட்ட"}, {"Devanagari", "क्षत्रिय ज्ञान श्री द्वार"}, {"Malayalam", "ക്ഷമ"}};
  const RenderedPage rendered(render(lines));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const RenderedPage::Span span = rendered.span(i);
    ASSERT_LT(span.left, span.right) << lines[i].label;
    const RenderedPage::Ink ink = rendered.line(i);
    // Side bearings and overhanging marks are a fraction of the size.
    EXPECT_NEAR(ink.left, span.left, SIZE * 0.15) << lines[i].label;
    EXPECT_NEAR(ink.right, span.right, SIZE * 0.15) << lines[i].label;
  }
}

TEST(ScriptPdf, ALongScaledRunKeepsItsWidthToTheEnd) {
  // Tamil is drawn a little smaller than its point size: a word repeated
  // across the line must end where its text beneath ends, as the word
  // alone does, with no drift from a rounded scale.
  std::string line = "கெட்ட";
  for (int i = 0; i < 14; ++i) line += " கெட்ட";
  const RenderedPage rendered(render({{"one word", "கெட்ட"}, {"a line of it", line}}));
  std::vector<double> margins;
  for (std::size_t i = 0; i < 2; ++i) {
    const RenderedPage::Span span = rendered.span(i);
    const RenderedPage::Ink ink = rendered.line(i);
    ASSERT_LT(span.left, span.right);
    margins.push_back((span.right - span.left) - (ink.right - ink.left));
  }
  ASSERT_GT(rendered.line(1).right - LEFT, 400);
  EXPECT_NEAR(margins[1], margins[0], 0.5);
}

TEST(ScriptPdf, TheTextBeneathHasBoxesAsTallAsHelveticasBesideIt) {
  // One line per script, a Helvetica word first: a selection across the
  // line keeps one height where the ink allows.
  const std::vector<Line> lines = {{"Devanagari", "Mars मंगल"},
                                   {"Tamil", "Mars தமிழ்"},
                                   {"Malayalam", "Mars മലയാളം"},
                                   {"Polish", "Mars Łódź"},
                                   {"Devanagari below-base", "Mars क्र द्व"}};
  const RenderedPage rendered(render(lines));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].label);
    const std::vector<poppler::rectf> found = rendered.boxes(i);
    ASSERT_GE(found.size(), 2u);
    const poppler::rectf latin = found.front();
    for (std::size_t k = 1; k < found.size(); ++k) {
      // Never shorter than Helvetica's, and taller only where the ink reaches.
      EXPECT_LE(found[k].top(), latin.top() + 0.05);
      EXPECT_GE(found[k].bottom(), latin.bottom() - 0.05);
      // (A script font's own ascent and descent reach about a sixth of
      // the size further each way.)
      EXPECT_LT(latin.top() - found[k].top(), SIZE * 0.13);
      EXPECT_LT(found[k].bottom() - latin.bottom(), SIZE * 0.1);
    }
  }
}

TEST(ScriptPdf, BoldRunsAreDrawnHeavierWithOrWithoutABoldFace) {
  const std::string text = "मंगल दोष शांति";
  const RenderedPage faces(render({{"regular", text}, {"bold", text, true}}));
  const FontCatalog& installed = FontCatalog::installed();
  FontFamily without_bold = installed.family(*installed.find(U'क'));
  without_bold.bold.reset();
  const FontCatalog catalog({without_bold});
  const RenderedPage thickened(
      render({{"regular", text}, {"bold", text, true}}, nullptr, true, &catalog));
  for (const RenderedPage* page : {&faces, &thickened}) {
    const int regular = page->line(0).pixels;
    const int bold = page->line(1).pixels;
    EXPECT_GT(regular, 0);
    EXPECT_GT(bold, regular * 1.2);
    EXPECT_LT(bold, regular * 2.5);
  }
  EXPECT_EQ(thickened.line(0).pixels, faces.line(0).pixels);
  // Both extract as written.
  for (const RenderedPage* page : {&faces, &thickened}) {
    const auto boxes = page->page().text_list();
    std::string words;
    for (const auto& box : boxes) words += orvanel::testing::utf8(box.text()) + " ";
    EXPECT_EQ(words, text + " " + text + " ");
  }
}

}  // namespace
}  // namespace orvanel::script
