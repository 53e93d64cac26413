/*
 * Draws charts and single texts on a real libharu page, saves it and compares what a PDF reader
 * finds with the geometry the drawing functions give. Words and fonts come from a probe of the
 * finished file, and colours from a page rendered with poppler. The tests follow labels into their
 * cells, text into its measured box, and names in several scripts through to the text read back. A
 * page's bytes are taken once its drawing is done.
 */
#include "report/pdf/pdf_chart_surface.h"

#include <gtest/gtest.h>
#include <hpdf.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>

#include <cctype>
#include <cmath>
#include <memory>

#include "base/error.h"
#include "drawing/chart_drawing.h"
#include "report/pdf/pdf_probe.h"
#include "report/pdf/pdf_script_text.h"
#include "report/pdf/text_layer_font.h"

namespace orvanel {
namespace {

using drawing::ChartPicture;
using drawing::ChartStyle;

// One A4 page to draw on, and the finished file's bytes.
class Page {
 public:
  // No error handler is given, so libharu only keeps its errors in the document, and the surface
  // has to find them by asking for them.
  Page() : doc_(HPDF_New(nullptr, nullptr)) {
    if (doc_ == nullptr) throw std::runtime_error("libharu did not start");
    page_ = HPDF_AddPage(doc_);
    HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  }
  ~Page() { HPDF_Free(doc_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  HPDF_Doc doc() const { return doc_; }
  HPDF_Page page() const { return page_; }

  std::string bytes() {
    if (HPDF_SaveToStream(doc_) != HPDF_OK) throw std::runtime_error("libharu did not save");
    std::string out(HPDF_GetStreamSize(doc_), '\0');
    // Goes in as the room available and comes back as the number of bytes read.
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
    HPDF_ReadFromStream(doc_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    out.resize(size);
    return out;
  }

 private:
  HPDF_Doc doc_;
  HPDF_Page page_ = nullptr;
};

// "S5a" is the first body in sign 5; Pisces is crowded.
ChartPicture labelled_chart(int ascendant) {
  ChartPicture chart;
  chart.ascendant_sign = ascendant;
  chart.name = "Arjun Rao";
  chart.title = "Rasi";
  for (int sign = 1; sign <= 12; ++sign) {
    // Gives sign 1 two labels, sign 2 three and sign 3 one, and so on in turn, with seven for sign
    // 12. The second label of a sign carries "(R)", so sign 1 holds "S1a" and "S1b(R)".
    const int count = sign == 12 ? 7 : sign % 3 + 1;
    for (int i = 0; i < count; ++i)
      chart.signs[static_cast<std::size_t>(sign - 1)].push_back(
          "S" + std::to_string(sign) + static_cast<char>('a' + i) + (i == 1 ? "(R)" : ""));
  }
  return chart;
}

// Reads "S12c" as 12, because stoi stops at the first character that is no digit. Zero stands for
// a word that is not a label, which lets callers use the result as a condition.
int sign_of_label(const std::string& text) {
  if (text.size() < 3 || text[0] != 'S' || !std::isdigit(static_cast<unsigned char>(text[1])))
    return 0;
  return std::stoi(text.substr(1));
}

drawing::Point centre(const testing::PdfWord& w) {
  return {(w.left + w.right) / 2, (w.top + w.bottom) / 2};
}

// The edges do not count as inside, so a point on the line between two cells belongs to neither.
bool inside(const drawing::Rect& r, drawing::Point p) {
  return p.x > r.x && p.x < r.right() && p.y > r.y && p.y < r.bottom();
}

TEST(PdfChartSurface, ABrowserSeesEveryLabelInItsSignsCellOrHouse) {
  Page page;
  PdfChartSurface surface(page.doc(), page.page());
  // This chart ends at 40 + 300 = 340 and the other starts at 400, so a word's height, compared
  // with 380 below, tells which chart it belongs to.
  const drawing::Rect south_area{40, 40, 300, 300};
  const drawing::Rect north_area{40, 400, 300, 330};
  const int ascendant = 7;
  const ChartPicture chart = labelled_chart(ascendant);
  drawing::draw_chart(surface, south_area, chart, ChartStyle::SOUTH_INDIAN);
  drawing::draw_chart(surface, north_area, chart, ChartStyle::NORTH_INDIAN);
  const testing::PdfProbe probe = testing::probe_pdf_bytes(page.bytes());

  const auto south = drawing::chart_frame(south_area, ChartStyle::SOUTH_INDIAN);
  const auto north = drawing::chart_frame(north_area, ChartStyle::NORTH_INDIAN);
  int labels = 0;
  std::vector<int> numbers_seen;
  for (const auto& word : probe.words) {
    const drawing::Point at = centre(word);
    // Words of the name and the title match neither branch, as they start with neither a digit nor
    // "S" and a digit.
    if (const int sign = sign_of_label(word.text)) {
      ++labels;
      if (at.y < 380) {
        EXPECT_TRUE(inside(drawing::south_cell(south, sign), at)) << word.text;
      } else {
        // Looks for the house that holds the sign with this ascendant; the search ends only
        // because one of the houses does.
        int house = 1;
        while (drawing::north_house_sign(ascendant, house) != sign) ++house;
        EXPECT_TRUE(drawing::contains(drawing::north_house(north, house), at)) << word.text;
      }
    } else if (std::isdigit(static_cast<unsigned char>(word.text[0]))) {
      // A bare number is a sign number from the North Indian chart, which prints one in each
      // house; the count of twelve is checked below.
      const int sign = std::stoi(word.text);
      numbers_seen.push_back(sign);
      int house = 1;
      while (drawing::north_house_sign(ascendant, house) != sign) ++house;
      EXPECT_TRUE(drawing::contains(drawing::north_house(north, house), at)) << word.text;
    }
  }
  // The signs hold 23 labels from 1 to 11 and 7 in sign 12, so 30 in each chart and 60 on the
  // page. Without the count, a label that was never drawn would go unnoticed.
  int expected = 0;
  for (const auto& sign : chart.signs) expected += static_cast<int>(sign.size());
  EXPECT_EQ(labels, 2 * expected);
  EXPECT_EQ(numbers_seen.size(), 12u);
  EXPECT_EQ(probe.find("Arjun Rao Rasi").size(), 2u);
  // The standard fonts are only named in the file. An embedded font would mean that some label had
  // been shaped instead of written in Helvetica.
  for (const auto& font : probe.fonts) EXPECT_FALSE(font.embedded) << font.name;
  std::vector<std::string> names;
  for (const auto& font : probe.fonts) names.push_back(font.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Helvetica", "Helvetica-Bold"}));
}

TEST(PdfChartSurface, TextSitsWhereItsMeasuredBoxSays) {
  Page page;
  PdfChartSurface surface(page.doc(), page.page());
  const drawing::TextStyle style{20, drawing::Weight::REGULAR, {}};
  struct Case {
    const char* text;
    drawing::Point at;
    drawing::Anchor anchor;
  };
  // Between them the cases use each horizontal anchor and the baseline, middle and top ones, with
  // both plain and shaped text. They lie apart on the page, so each word has to be found exactly
  // once.
  const Case cases[] = {
      {"Ma(R)", {100, 100}, {drawing::HAlign::LEFT, drawing::VAlign::BASELINE}},
      {"Ju(R)", {300, 200}, {drawing::HAlign::CENTER, drawing::VAlign::MIDDLE}},
      {"Navamsa", {500, 300}, {drawing::HAlign::RIGHT, drawing::VAlign::TOP}},
      // Shaped in the script's font.
      {"\u0B95\u0BCB\u0BAA\u0BBE\u0BB2",
       {100, 400},
       {drawing::HAlign::LEFT, drawing::VAlign::BASELINE}},
      {"\u0141ukasz", {300, 500}, {drawing::HAlign::CENTER, drawing::VAlign::MIDDLE}},
  };
  for (const auto& c : cases) surface.text(c.at, c.text, style, c.anchor);
  const testing::PdfProbe probe = testing::probe_pdf_bytes(page.bytes());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto found = probe.find(c.text);
    ASSERT_EQ(found.size(), 1u);
    // The expected box comes from the surface's own measure(), so a disagreement between measuring
    // and drawing shows up as a shift here.
    const drawing::Rect box = drawing::text_box(c.at, c.anchor, surface.measure(c.text, style));
    EXPECT_NEAR(found[0]->left, box.x, 0.5);
    EXPECT_NEAR(found[0]->right, box.right(), 0.5);
    // A viewer's word box spans roughly the font's ascent and descent.
    EXPECT_NEAR((found[0]->top + found[0]->bottom) / 2, box.center().y, 3);
  }
}

TEST(PdfChartSurface, NamesKeepTheirAccentsAndColoursLandOnThePage) {
  Page page;
  PdfChartSurface surface(page.doc(), page.page());
  // Sign 2 becomes the ascendant, the one cell expected in a different fill further down.
  ChartPicture chart = labelled_chart(2);
  chart.name = "Zoë Brontë";
  const drawing::ChartLook look;
  const drawing::Rect area{50, 50, 400, 400};
  drawing::draw_chart(surface, area, chart, ChartStyle::SOUTH_INDIAN, look);
  const std::string bytes = page.bytes();
  const testing::PdfProbe probe = testing::probe_pdf_bytes(bytes);
  EXPECT_EQ(probe.find("Zoë Brontë").size(), 1u);

  // poppler does not copy the raw data, so bytes has to stay alive as long as this document.
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  ASSERT_TRUE(doc);
  std::unique_ptr<poppler::page> first(doc->create_page(0));
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_argb32);
  // At 72 dots an inch one pixel is one point, and image rows also run from the top, so chart
  // coordinates can index the image directly.
  const poppler::image image = renderer.render_page(first.get(), 72, 72);
  ASSERT_TRUE(image.is_valid());
  const auto pixel = [&](double x, double y) {
    const char* row = image.const_data() + static_cast<int>(y) * image.bytes_per_row();
    // Native-endian 0xAARRGGBB words.
    const auto* p = reinterpret_cast<const unsigned char*>(row + static_cast<int>(x) * 4);
    // On a little-endian machine such a word lies in memory as blue, green, red, alpha, hence the
    // reversed indices.
    return drawing::Color{p[2], p[1], p[0]};
  };
  const auto near = [](drawing::Color a, drawing::Color b) {
    // The channels are promoted to int before the subtraction, so a difference cannot wrap round.
    // Six steps leave room for rounding between the file's fractions and the rendered bytes.
    return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
  };
  for (int sign = 1; sign <= 12; ++sign) {
    const auto cell = drawing::south_cell(area, sign);
    // Between the lines and the labels' padding.
    const auto seen = pixel(cell.right() - 4, cell.bottom() - 4);
    EXPECT_TRUE(near(seen, sign == 2 ? look.ascendant_fill : *look.background))
        << sign << ": " << int(seen.r) << " " << int(seen.g) << " " << int(seen.b);
  }
  // A line of the frame is dark: the pixels either side of it share its ink.
  const double x = area.x + area.width / 4;
  const auto left = pixel(x - 1, area.y + area.height / 8);
  const auto right = pixel(x, area.y + area.height / 8);
  EXPECT_LT(std::min(left.r, right.r), 200) << int(left.r) << " " << int(right.r);
  // Three pixels further on the background is back, so what was dark is a thin line and not a
  // filled area.
  EXPECT_TRUE(near(pixel(x + 3, area.y + area.height / 8), *look.background));
}

TEST(PdfChartSurface, NamesBeyondWinAnsiReadBackAsTypedInTheirFonts) {
  struct Case {
    std::string name;
    std::string read;  // as a reader gives it back
    bool beneath;      // laid beneath drawn outlines; Helvetica alone shows it otherwise
  };
  // Tamil, Telugu, Greek and Latin letters outside WinAnsi have to be shaped. The last name is
  // typed with combining marks and fits WinAnsi once they are composed.
  const Case cases[] = {
      {"\u0B95\u0BCB\u0BAA\u0BBE\u0BB2 \u0B95\u0BBF\u0BB0\u0BC1\u0BB7\u0BCD\u0BA3\u0BA9\u0BCD",
       "\u0B95\u0BCB\u0BAA\u0BBE\u0BB2 \u0B95\u0BBF\u0BB0\u0BC1\u0BB7\u0BCD\u0BA3\u0BA9\u0BCD",
       true},
      {"\u0CB2\u0C95\u0CCD\u0CB7\u0CCD\u0CAE\u0CC0 \u0CB8\u0CCD\u0CA4\u0CCD\u0CB0\u0CC0",
       "\u0CB2\u0C95\u0CCD\u0CB7\u0CCD\u0CAE\u0CC0 \u0CB8\u0CCD\u0CA4\u0CCD\u0CB0\u0CC0", true},
      {"\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2", "\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2",
       true},
      {"\u0141ukasz Wi\u015Bniewski", "\u0141ukasz Wi\u015Bniewski", true},
      // Composed first, so Helvetica shows it.
      {"Jose\u0301 Mu\u0308ller", "Jos\u00E9 M\u00FCller", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    // Each case gets a document of its own, so the fonts found belong to that name alone.
    Page page;
    PdfChartSurface surface(page.doc(), page.page());
    ChartPicture chart = labelled_chart(2);
    chart.name = c.name;
    drawing::draw_chart(surface, {50, 50, 400, 400}, chart, ChartStyle::SOUTH_INDIAN, {});
    const testing::PdfProbe probe = testing::probe_pdf_bytes(page.bytes());
    EXPECT_EQ(probe.find(c.read).size(), 1u);
    // None of the names contains a question mark, so one in the file's text would be a character
    // that the conversion to WinAnsi replaced.
    EXPECT_EQ(probe.raw_text.find('?'), std::string::npos) << probe.raw_text;
    std::vector<std::string> embedded;
    for (const auto& font : probe.fonts) {
      if (font.embedded) embedded.push_back(font.name);
    }
    if (c.beneath) {
      // Exactly one font may be embedded, the one for the text layer; the visible glyphs are drawn
      // as outlines and bring no font with them.
      EXPECT_EQ(embedded, std::vector<std::string>{script::TEXT_LAYER_FONT_NAME});
    } else {
      EXPECT_TRUE(embedded.empty());
    }
  }
}

TEST(PdfChartSurface, SurfacesOnOneDocumentShareItsPainterAndItsFonts) {
  Page page;
  // The order of these declarations matters: the painter refers to the shaper and the page's
  // document, and being declared last it is destroyed first.
  script::TextShaper shaper(script::haru_standard_widths());
  script::PdfTextPainter painter(page.doc(), shaper);
  const std::string name = "\u0B95\u0BCB\u0BAA\u0BBE\u0BB2";
  ChartPicture chart = labelled_chart(2);
  chart.name = name;
  for (const double top : {50.0, 450.0}) {
    // Each surface lasts for one turn of the loop, while the borrowed painter lives on and carries
    // its font from the first to the second.
    PdfChartSurface surface(page.doc(), page.page(), &painter);
    drawing::draw_chart(surface, {50, top, 300, 300}, chart, ChartStyle::SOUTH_INDIAN, {});
  }
  const testing::PdfProbe probe = testing::probe_pdf_bytes(page.bytes());
  EXPECT_EQ(probe.find(name).size(), 2u);
  int beneath = 0;
  // Each comparison adds 0 or 1. A total of one means that both charts used the same embedded
  // font, although the name was drawn twice.
  for (const auto& font : probe.fonts) beneath += font.name == script::TEXT_LAYER_FONT_NAME;
  EXPECT_EQ(beneath, 1);
}

}  // namespace
}  // namespace orvanel
