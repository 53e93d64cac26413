#pragma once

// Test helper: a surface that keeps what is drawn on it, with simple fixed
// metrics, so tests can ask where every line, shape and text ended up.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "drawing/polygon.h"
#include "drawing/surface.h"

namespace orvanel::testing {

struct LineShape {
  drawing::Point from;
  drawing::Point to;
  drawing::Stroke stroke;
};
struct PolygonShape {
  drawing::Polygon corners;
  std::optional<drawing::Color> fill;
  std::optional<drawing::Stroke> outline;
};
struct TextShape {
  std::string text;
  drawing::TextStyle style;
  drawing::Rect box;  // where the anchor put it
};
using Shape = std::variant<LineShape, PolygonShape, TextShape>;

class RecordingSurface : public drawing::Surface {
 public:
  // Every character is half an em wide (bold ones a little wider); the
  // ascent is 0.75 em and the descent 0.25 em.
  drawing::TextMetrics measure(std::string_view utf8,
                               const drawing::TextStyle& style) const override {
    const double per_char = style.weight == drawing::Weight::BOLD ? 0.55 : 0.5;
    return {per_char * style.size * static_cast<double>(utf8.size()), 0.75 * style.size,
            0.25 * style.size};
  }
  void line(drawing::Point from, drawing::Point to, const drawing::Stroke& stroke) override {
    shapes.push_back(LineShape{from, to, stroke});
  }
  void polygon(std::span<const drawing::Point> corners, std::optional<drawing::Color> fill,
               std::optional<drawing::Stroke> outline) override {
    shapes.push_back(PolygonShape{{corners.begin(), corners.end()}, fill, outline});
  }
  void text(drawing::Point at, std::string_view utf8, const drawing::TextStyle& style,
            drawing::Anchor anchor) override {
    shapes.push_back(
        TextShape{std::string(utf8), style, drawing::text_box(at, anchor, measure(utf8, style))});
  }

  std::vector<TextShape> texts() const {
    std::vector<TextShape> out;
    for (const auto& shape : shapes)
      if (const auto* t = std::get_if<TextShape>(&shape)) out.push_back(*t);
    return out;
  }
  // Every stroked segment: lines and the edges of outlined shapes.
  std::vector<LineShape> strokes() const {
    std::vector<LineShape> out;
    for (const auto& shape : shapes) {
      if (const auto* l = std::get_if<LineShape>(&shape)) out.push_back(*l);
      if (const auto* p = std::get_if<PolygonShape>(&shape); p && p->outline)
        for (std::size_t i = 0; i < p->corners.size(); ++i)
          out.push_back({p->corners[i], p->corners[(i + 1) % p->corners.size()], *p->outline});
    }
    return out;
  }
  std::vector<PolygonShape> fills() const {
    std::vector<PolygonShape> out;
    for (const auto& shape : shapes)
      if (const auto* p = std::get_if<PolygonShape>(&shape); p && p->fill) out.push_back(*p);
    return out;
  }

  std::vector<Shape> shapes;
};

}  // namespace orvanel::testing
