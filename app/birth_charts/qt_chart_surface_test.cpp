/*
 * Draws through the surface into small white images and checks the pixels that come out. One group
 * of tests covers text: that it lies in its measured box and scales with its size. Others check
 * fills, strokes and a whole chart by the colour at chosen points, and that the painter's pen,
 * brush, font and hints return. Where pixels are read, the surface and painter live in an inner
 * block, so that painting has ended first.
 */
#include "app/birth_charts/qt_chart_surface.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "drawing/chart_drawing.h"

using namespace orvanel;
using drawing::Anchor;
using drawing::HAlign;
using drawing::VAlign;

namespace {

// The fill is needed because a new QImage holds undefined pixels; ink relies on untouched ones
// being pure white.
QImage white_image(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The smallest rectangle holding every pixel that is not white.
QRect ink(const QImage& image) {
  // Starts empty and grows by one pixel at a time; uniting an empty rectangle with another gives
  // the other. A blank image therefore returns an empty box.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

// Compares channel by channel, the limit included: with the default of 8, a red of 200 accepts 192
// to 208.
bool near_color(QRgb pixel, const drawing::Color& c, int tolerance = 8) {
  return std::abs(qRed(pixel) - c.r) <= tolerance && std::abs(qGreen(pixel) - c.g) <= tolerance &&
         std::abs(qBlue(pixel) - c.b) <= tolerance;
}

}  // namespace

class QtChartSurfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void text_lands_in_its_measured_box() {
    // Six pairs that use every horizontal choice twice and each of the four vertical ones at least
    // once.
    const Anchor anchors[] = {{HAlign::LEFT, VAlign::BASELINE}, {HAlign::CENTER, VAlign::MIDDLE},
                              {HAlign::RIGHT, VAlign::TOP},     {HAlign::LEFT, VAlign::BOTTOM},
                              {HAlign::CENTER, VAlign::TOP},    {HAlign::RIGHT, VAlign::BOTTOM}};
    // A small, a fractional and a large size; the fraction would be lost if sizes were rounded to
    // whole pixels.
    for (const double size : {9.0, 14.5, 30.0}) {
      for (const Anchor& anchor : anchors) {
        QImage image = white_image(300, 160);
        // Kept outside the block, since it is measured while the painter lives and compared after
        // it has gone.
        drawing::Rect box;
        {
          QPainter painter(&image);
          QtChartSurface surface(painter);
          const drawing::TextStyle style{size, drawing::Weight::REGULAR, {}};
          surface.text({150, 80}, "Ma(R)", style, anchor);
          box = drawing::text_box({150, 80}, anchor, surface.measure("Ma(R)", style));
        }
        const QRect drawn = ink(image);
        const QString where = QStringLiteral("size %1 anchor %2/%3")
                                  .arg(size)
                                  .arg(static_cast<int>(anchor.h))
                                  .arg(static_cast<int>(anchor.v));
        QVERIFY2(!drawn.isEmpty(), qPrintable(where));
        // A pixel of slack for antialiasing.
        QVERIFY2(drawn.left() >= box.x - 1.5 && drawn.right() + 1 <= box.right() + 1.5,
                 qPrintable(where));
        // QRect's bottom() is the last row inside, so 1 is added to get the edge that the box's
        // bottom() means.
        QVERIFY2(drawn.top() >= box.y - 1.5 && drawn.bottom() + 1 <= box.bottom() + 1.5,
                 qPrintable(where));
        // Lower limits, so that text drawn much too small also fails. They stay below 1 because
        // letters leave bearings, and room for ascent and descent, unused.
        QVERIFY2(drawn.width() >= 0.75 * box.width, qPrintable(where));
        QVERIFY2(drawn.height() >= 0.6 * box.height, qPrintable(where));
      }
    }
  }

  void sizes_are_in_pixels_and_scale() {
    QImage image = white_image(10, 10);
    QPainter painter(&image);
    QtChartSurface surface(painter);
    const drawing::TextStyle small{10, drawing::Weight::REGULAR, {}};
    const drawing::TextStyle large{20, drawing::Weight::REGULAR, {}};
    const drawing::TextStyle bold{20, drawing::Weight::BOLD, {}};
    const auto a = surface.measure("Su Mo Ma(R)", small);
    const auto b = surface.measure("Su Mo Ma(R)", large);
    const auto c = surface.measure("Su Mo Ma(R)", bold);
    QVERIFY(a.width > 0);
    // Twice the size should give about twice the width; the tolerance allows for glyph widths that
    // do not scale exactly.
    QVERIFY(std::abs(b.width / a.width - 2) < 0.2);
    QVERIFY(c.width > b.width);
    // An em of 20 pixels: the line is a little taller than that.
    QVERIFY(b.height() >= 0.9 * 20 && b.height() <= 1.6 * 20);
    QVERIFY(b.ascent > b.descent && b.descent > 0);
    // No text takes no width, though its font still has a height.
    QCOMPARE(surface.measure("", large).width, 0.0);
  }

  void shapes_fill_and_stroke_in_their_colours() {
    QImage image = white_image(100, 100);
    const auto fill = drawing::Color::hex(0xFCEFD2);
    const auto line = drawing::Color::hex(0x204080);
    {
      QPainter painter(&image);
      QtChartSurface surface(painter);
      // A stroke lies centred on the edge: 2 pixels wide at 10, it covers 9 to 11, so pixel 10
      // checked below is fully coloured.
      surface.rectangle({10, 10, 40, 40}, fill, drawing::Stroke{line, 2});
      // No fill is given, so the middle must stay white while the edge is drawn.
      surface.rectangle({60, 10, 30, 30}, std::nullopt, drawing::Stroke{line, 2});
      surface.line({10, 80}, {90, 80}, {line, 3});
    }
    QVERIFY(near_color(image.pixel(30, 30), fill));
    QVERIFY(near_color(image.pixel(30, 10), line));
    QVERIFY(near_color(image.pixel(10, 30), line));
    QVERIFY(near_color(image.pixel(75, 25), drawing::Color::hex(0xFFFFFF)));
    QVERIFY(near_color(image.pixel(60, 25), line));
    QVERIFY(near_color(image.pixel(50, 80), line));
    // The 3-pixel line at 80 reaches from 78.5 to 81.5, so row 85 must be untouched.
    QVERIFY(near_color(image.pixel(50, 85), drawing::Color::hex(0xFFFFFF)));
  }

  void the_painter_is_left_as_it_was() {
    QImage image = white_image(50, 50);
    QPainter painter(&image);
    const QPen pen(Qt::red, 3);
    const QBrush brush(Qt::green);
    QFont font = painter.font();
    font.setPointSize(17);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setFont(font);
    // Turned off because the surface turns it on; otherwise a missing restore would go unnoticed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    {
      // The drawing inside uses another pen, brush and font than those set above, and the end of
      // the block is what brings them back.
      QtChartSurface surface(painter);
      surface.rectangle({1, 1, 20, 20}, drawing::Color::hex(0x123456), drawing::Stroke{{}, 1});
      surface.text({5, 30}, "Sa", {12, drawing::Weight::BOLD, {}}, {});
    }
    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.brush(), brush);
    QCOMPARE(painter.font(), font);
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
  }

  void a_chart_on_screen_shades_the_ascendants_cell() {
    drawing::ChartPicture chart;
    chart.ascendant_sign = 5;
    // The array counts from 0 and signs from 1: signs[4] is sign 5, the ascendant's, and signs[9]
    // is sign 10.
    chart.signs[4] = {"As", "Ra"};
    chart.signs[9] = {"Su", "Me(R)"};
    chart.name = "Arjun Rao";
    chart.title = "Rasi";
    const drawing::ChartLook look;
    QImage image = white_image(400, 400);
    {
      QPainter painter(&image);
      QtChartSurface surface(painter);
      drawing::draw_chart(surface, {0, 0, 400, 400}, chart, drawing::ChartStyle::SOUTH_INDIAN,
                          look);
    }
    // Near each cell's bottom right corner, clear of lines and labels.
    for (int sign = 1; sign <= 12; ++sign) {
      const auto cell = drawing::south_cell({0, 0, 400, 400}, sign);
      const QRgb pixel =
          image.pixel(static_cast<int>(cell.right() - 8), static_cast<int>(cell.bottom() - 8));
      // Only sign 5 may have the ascendant's fill; checking the other eleven also catches shading
      // in a wrong cell.
      const auto expected = sign == 5 ? look.ascendant_fill : *look.background;
      QVERIFY2(near_color(pixel, expected), qPrintable(QString::number(sign)));
    }
    // The labels are drawn: dark pixels inside Capricorn's cell, away from its lines.
    const auto cell = drawing::south_cell({0, 0, 400, 400}, 10);
    // Cut 6 pixels in from each side, hence 12 off the width and height, so that the cell's border
    // is not taken for a label.
    const QImage inside =
        image.copy(QRect(static_cast<int>(cell.x + 6), static_cast<int>(cell.y + 6),
                         static_cast<int>(cell.width - 12), static_cast<int>(cell.height - 12)));
    QVERIFY(!ink(inside).isEmpty());
  }
};

QTEST_MAIN(QtChartSurfaceTest)
#include "qt_chart_surface_test.moc"
