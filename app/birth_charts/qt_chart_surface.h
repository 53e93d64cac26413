#pragma once

#include <QFont>
#include <QPainter>

#include "drawing/surface.h"

namespace orvanel {

// Chart pictures on a QPainter: units are the painter's logical pixels and
// text is in the given font's family (the application's font by default).
// The painter's state is as it was once the surface is gone.
class QtChartSurface : public drawing::Surface {
 public:
  explicit QtChartSurface(QPainter& painter, const QFont& font = QFont());
  ~QtChartSurface() override;
  QtChartSurface(const QtChartSurface&) = delete;
  QtChartSurface& operator=(const QtChartSurface&) = delete;

  void line(drawing::Point from, drawing::Point to, const drawing::Stroke& stroke) override;
  void polygon(std::span<const drawing::Point> corners, std::optional<drawing::Color> fill,
               std::optional<drawing::Stroke> outline) override;
  void text(drawing::Point at, std::string_view utf8, const drawing::TextStyle& style,
            drawing::Anchor anchor) override;
  drawing::TextMetrics measure(std::string_view utf8,
                               const drawing::TextStyle& style) const override;

 private:
  QFont font_for(const drawing::TextStyle& style) const;

  QPainter& painter_;
  QFont font_;
};

}  // namespace orvanel
