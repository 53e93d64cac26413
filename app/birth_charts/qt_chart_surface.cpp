/*
 * Carries out the drawing interface's lines, polygons and text on a QPainter that belongs to the
 * caller. The constructor saves the painter's state and the destructor restores it, so the surface
 * must be destroyed before the painter is, and in step with other saves. Text is measured and
 * drawn with the same font from font_for, which keeps labels where their anchors put them.
 */
#include "app/birth_charts/qt_chart_surface.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <algorithm>

namespace orvanel {

namespace {

QColor qt_color(const drawing::Color& c) { return QColor(c.r, c.g, c.b); }

QPen qt_pen(const drawing::Stroke& stroke) {
  QPen pen(qt_color(stroke.color), stroke.width);
  // The frame's lines meet in clean corners.
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

QString qt_text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QtChartSurface::QtChartSurface(QPainter& painter, const QFont& font)
    : painter_(painter), font_(font) {
  // Saved before the hints are set, so that restoring undoes them too.
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setRenderHint(QPainter::TextAntialiasing);
}

QtChartSurface::~QtChartSurface() { painter_.restore(); }

QFont QtChartSurface::font_for(const drawing::TextStyle& style) const {
  QFont font = font_;
  // Point sizes take fractions where pixel sizes do not; the device's
  // resolution turns the wanted pixels into points.
  const int dpi = painter_.device() ? painter_.device()->logicalDpiY() : 96;
  // At 96 dots per inch, 9 pixels become 9 * 72 / 96 = 6.75 points. The lower bound keeps the size
  // above zero, which Qt requires.
  font.setPointSizeF(std::max(0.1, style.size * 72.0 / (dpi > 0 ? dpi : 96)));
  font.setBold(style.weight == drawing::Weight::BOLD);
  return font;
}

void QtChartSurface::line(drawing::Point from, drawing::Point to, const drawing::Stroke& stroke) {
  painter_.setPen(qt_pen(stroke));
  painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QtChartSurface::polygon(std::span<const drawing::Point> corners,
                             std::optional<drawing::Color> fill,
                             std::optional<drawing::Stroke> outline) {
  QPolygonF shape;
  for (const auto& p : corners) shape << QPointF(p.x, p.y);
  if (fill) {
    // The fill is drawn without a pen and before the outline, so the outline lies on top in full
    // width.
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(qt_color(*fill));
    painter_.drawPolygon(shape);
  }
  if (outline) {
    painter_.setPen(qt_pen(*outline));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolygon(shape);
  }
}

void QtChartSurface::text(drawing::Point at, std::string_view utf8, const drawing::TextStyle& style,
                          drawing::Anchor anchor) {
  const drawing::Point origin = drawing::baseline_origin(at, anchor, measure(utf8, style));
  painter_.setFont(font_for(style));
  painter_.setPen(qt_color(style.color));
  painter_.drawText(QPointF(origin.x, origin.y), qt_text(utf8));
}

drawing::TextMetrics QtChartSurface::measure(std::string_view utf8,
                                             const drawing::TextStyle& style) const {
  // Measured for the painter's own device, since the same font can come out differently on
  // another.
  const QFontMetricsF metrics(font_for(style), painter_.device());
  return {metrics.horizontalAdvance(qt_text(utf8)), metrics.ascent(), metrics.descent()};
}

}  // namespace orvanel
