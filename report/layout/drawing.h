#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "drawing/surface.h"

// A document as a backend receives it: pages, each a list of drawing
// operations (text runs, rectangles, lines) in the order they are painted.
// The layout produces these lists; a backend turns them into a file or onto
// a screen, so nothing here knows about either. Units are PDF points; y grows
// upwards from the bottom of the page.
namespace orvanel::script {
struct ShapedText;
}

namespace orvanel::layout {

inline constexpr double POINTS_PER_MM = 72.0 / 25.4;
inline constexpr double mm(double millimetres) { return millimetres * POINTS_PER_MM; }

struct Color {
  double r = 0;
  double g = 0;
  double b = 0;

  // 0xRRGGBB.
  static constexpr Color hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color BLACK = Color::hex(0x000000);
inline constexpr Color LIGHTGREY = Color::hex(0xD3D3D3);
inline constexpr Color WHITESMOKE = Color::hex(0xF5F5F5);

// The two standard fonts the report uses; they are not embedded.
enum class Font { HELVETICA, HELVETICA_BOLD };

struct TextOp {
  double x = 0;
  double y = 0;  // baseline
  Font font = Font::HELVETICA;
  double size = 0;
  Color color;
  std::string text;  // WinAnsi; UTF-8 when shaped
  // Set when the text has characters beyond WinAnsi: then it is drawn as
  // these runs, each in its own font, starting at (x, y).
  std::shared_ptr<const script::ShapedText> shaped;
};
struct RectOp {
  double x = 0;
  double y = 0;  // bottom
  double width = 0;
  double height = 0;
  Color color;
  double stroke_width = 0;  // 0 fills the rectangle, otherwise outlines it
};
struct LineOp {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double width = 0;
  Color color;
};
// Draws onto the page through a surface whose units are points measured
// down from the page's top edge; the rectangle is its area in those units.
using PictureDraw = std::function<void(drawing::Surface&, const drawing::Rect&)>;
struct PictureOp {
  double x = 0;
  double y = 0;  // bottom
  double width = 0;
  double height = 0;
  std::shared_ptr<const PictureDraw> draw;
};
using DrawOp = std::variant<TextOp, RectOp, LineOp, PictureOp>;
using PageContent = std::vector<DrawOp>;

struct PageSize {
  double width = mm(210);  // A4 portrait
  double height = mm(297);
};

// What the file says of itself, in its information dictionary; UTF-8, and
// an empty text is left out. The later ones may go unnamed in a brace list.
struct DocumentInfo {
  std::string title;
  std::string creator;
  std::string author = {};
  std::string subject = {};
  std::string keywords = {};
};

}  // namespace orvanel::layout
