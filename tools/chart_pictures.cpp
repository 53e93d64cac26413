// Draws sample birth charts in both styles, at a normal and a small size, to
// look at: PNG files through the Qt painter and one PDF through libharu.
// orvanel-chart-pictures <output folder>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <iostream>

#include "app/birth_charts/qt_chart_surface.h"
#include "base/error.h"
#include "drawing/chart_drawing.h"
#include "report/pdf/pdf_chart_surface.h"
#include "report/pdf/pdf_document.h"

namespace fs = std::filesystem;
using namespace orvanel;
using drawing::ChartPicture;
using drawing::ChartStyle;

namespace {

// Bodies by sign number, in the order the pictures show them.
ChartPicture picture(std::string name, std::string title, int ascendant,
                     std::vector<std::pair<int, std::vector<std::string>>> signs) {
  ChartPicture chart;
  chart.name = std::move(name);
  chart.title = std::move(title);
  chart.ascendant_sign = ascendant;
  // Signs run from 1 to 12 and the slots from 0, so sign 5 goes to slot 4; a 0 would wrap to a
  // huge index. A sign listed twice keeps only its later labels.
  for (auto& [sign, labels] : signs) chart.signs[static_cast<std::size_t>(sign - 1)] = labels;
  return chart;
}

// write_pdf reads charts 0 to 3 by index, so there must be at least four. A fifth would widen the
// PNG files, but in the PDF's row of small charts it would run off the page.
std::vector<ChartPicture> samples() {
  return {
      picture("Arjun Rao", "Rasi", 5,
              {{5, {"As"}},
               {10, {"Su", "Me(R)"}},
               {11, {"Ve"}},
               {2, {"Mo"}},
               {8, {"Ma"}},
               {3, {"Ju(R)"}},
               {12, {"Sa", "Ke"}},
               {6, {"Ra"}}}),
      picture("Arjun Rao", "Navamsa", 9,
              {{9, {"As", "Ke"}},
               {4, {"Su", "Me(R)"}},
               {7, {"Mo"}},
               {1, {"Ma"}},
               {11, {"Ju(R)"}},
               {8, {"Ve"}},
               {2, {"Sa"}},
               {3, {"Ra"}}}),
      // Most of the bodies in one sign, some of them retrograde.
      picture("Meera Iyer", "Rasi", 1,
              {{1, {"As"}},
               {12, {"Su", "Me(R)", "Ju(R)", "Ve", "Sa(R)", "Ra"}},
               {4, {"Mo"}},
               {7, {"Ma"}},
               {6, {"Ke"}}}),
      picture(
          "Venkata Subramanya Lakshminarayana Sastry", "Navamsa", 12,
          {{12, {"As", "Su", "Mo", "Ma(R)"}}, {3, {"Me", "Ju", "Ve(R)", "Sa", "Ra"}}, {9, {"Ke"}}}),
  };
}

// The result becomes part of the PNG file names.
const char* style_name(ChartStyle style) {
  return style == ChartStyle::SOUTH_INDIAN ? "south" : "north";
}

// A North chart's caption makes it a little taller than wide.
constexpr double CHART_HEIGHT = 1.09;

// Draws all the samples side by side in one image, `side` being the width of a chart in pixels.
// False, with a message, when the file can't be written.
bool write_png(const fs::path& file, ChartStyle style, double side) {
  const auto charts = samples();
  const double gap = side * 0.08;
  // One gap before each chart and one after the last. For a side of 170 the gap is 13.6, the width
  // about 4 * 183.6 + 13.6 = 748, and the height 185.3 + 27.2 = 212.5, cut to 212.
  const int width = static_cast<int>(charts.size() * (side + gap) + gap);
  const int height = static_cast<int>(side * CHART_HEIGHT + 2 * gap);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0xEF, 0xEF, 0xEF));
  {
    // The block ends the painter before the image is saved. The surface draws through the painter
    // and, declared after it, goes first.
    QPainter painter(&image);
    QtChartSurface surface(painter);
    drawing::ChartLook look;
    look.smallest_text = 7;
    for (std::size_t i = 0; i < charts.size(); ++i)
      drawing::draw_chart(surface, {gap + i * (side + gap), gap, side, side * CHART_HEIGHT},
                          charts[i], style, look);
  }
  // Qt picks the format from the file name's suffix. It makes no folders, so main creates the
  // output folder beforehand.
  if (!image.save(QString::fromStdString(file.string()))) {
    std::cerr << "could not write " << file << '\n';
    return false;
  }
  std::cout << file.string() << '\n';
  return true;
}

// One A4 page per style: two rows of two charts 90 mm wide, then a row of
// four 45 mm wide.
void write_pdf(const fs::path& file) {
  PdfDocument doc;
  const auto charts = samples();
  // PDF lengths are in points, 72 to the inch of 25.4 mm: 1 mm is about 2.83 points, and a 90 mm
  // chart about 255.
  const double mm = 72.0 / 25.4;
  drawing::ChartLook look;
  look.smallest_text = 5;
  look.thinnest_line = 0.5;
  for (const auto style : {ChartStyle::SOUTH_INDIAN, ChartStyle::NORTH_INDIAN}) {
    PdfChartSurface surface(doc.handle(), doc.add_a4_page());
    const double large = 90 * mm;
    const double small = 45 * mm;
    // Across the 210 mm page the large charts take 12 + 90 + 6 + 90 = 198 mm, which leaves the
    // same 12 mm on the right.
    const double left = 12 * mm;
    double top = 12 * mm;
    for (std::size_t row = 0; row < 2; ++row) {
      for (std::size_t col = 0; col < 2; ++col)
        drawing::draw_chart(surface,
                            {left + col * (large + 6 * mm), top, large, large * CHART_HEIGHT},
                            charts[row * 2 + col], style, look);
      // Each large row takes 98.1 + 4 = 102.1 mm, so the small row starts at 216.2 mm and ends
      // near 265 mm of the page's 297.
      top += large * CHART_HEIGHT + 4 * mm;
    }
    // Four small charts with three gaps end at 12 + 180 + 4.5 = 196.5 mm, still inside the page.
    for (std::size_t col = 0; col < charts.size(); ++col)
      drawing::draw_chart(surface,
                          {left + col * (small + 1.5 * mm), top, small, small * CHART_HEIGHT},
                          charts[col], style, look);
  }
  doc.save(file.string());
  std::cout << file.string() << '\n';
}

}  // namespace

// Returns 2 for wrong arguments, and 1 when a picture can't be written or drawing throws.
int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: orvanel-chart-pictures <output folder>\n";
    return 2;
  }
  // Set before QApplication is constructed, which is when Qt chooses its platform. The drawing
  // then needs no display, while a platform the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out);
  try {
    for (const auto style : {ChartStyle::SOUTH_INDIAN, ChartStyle::NORTH_INDIAN}) {
      // Two styles by two sizes give four files, such as chart_south_normal.png; the first that
      // fails ends the run before the PDF.
      for (const auto& [size, side] : {std::pair{"normal", 380.0}, std::pair{"small", 170.0}}) {
        if (!write_png(out / (std::string("chart_") + style_name(style) + "_" + size + ".png"),
                       style, side))
          return 1;
      }
    }
    write_pdf(out / "charts.pdf");
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
