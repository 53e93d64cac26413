#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// What a chart picture needs from a place to draw on: lines, closed shapes and
// text that it can measure first. The screen and the PDF each implement it, so
// one routine lays out both and they never disagree.
//
// Units are the surface's own (pixels on screen, points in a PDF); x grows to
// the right and y downwards from the top left.
namespace orvanel::drawing {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  double x = 0;  // left
  double y = 0;  // top
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  Point center() const { return {x + width / 2, y + height / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  // 0xRRGGBB.
  static constexpr Color hex(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>((rgb >> 16) & 0xFF),
            static_cast<std::uint8_t>((rgb >> 8) & 0xFF), static_cast<std::uint8_t>(rgb & 0xFF)};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

struct Stroke {
  Color color;
  double width = 1;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

enum class Weight { REGULAR, BOLD };

// A sans-serif face: Helvetica in the PDF, the window's own font on screen.
struct TextStyle {
  double size = 10;  // em size in the surface's units
  Weight weight = Weight::REGULAR;
  Color color;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class HAlign { LEFT, CENTER, RIGHT };
// TOP and BOTTOM are the font's ascent and descent lines; MIDDLE is halfway
// between them.
enum class VAlign { TOP, MIDDLE, BASELINE, BOTTOM };

struct Anchor {
  HAlign h = HAlign::LEFT;
  VAlign v = VAlign::BASELINE;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct TextMetrics {
  double width = 0;
  double ascent = 0;   // above the baseline
  double descent = 0;  // below the baseline, positive
  double height() const { return ascent + descent; }
};

class Surface {
 public:
  virtual ~Surface() = default;

  virtual void line(Point from, Point to, const Stroke& stroke) = 0;
  // A closed shape through the corners in order: filled, then outlined.
  virtual void polygon(std::span<const Point> corners, std::optional<Color> fill,
                       std::optional<Stroke> outline) = 0;
  // One line of UTF-8 text whose measured box sits at `at` as `anchor` says.
  virtual void text(Point at, std::string_view utf8, const TextStyle& style, Anchor anchor) = 0;
  virtual TextMetrics measure(std::string_view utf8, const TextStyle& style) const = 0;

  void rectangle(const Rect& rect, std::optional<Color> fill, std::optional<Stroke> outline);
};

// Where the baseline of text with these metrics starts when its box is
// anchored at `at`; every surface places text through this.
Point baseline_origin(Point at, Anchor anchor, const TextMetrics& metrics);

// The box from ascent to descent that the text covers once placed.
Rect text_box(Point at, Anchor anchor, const TextMetrics& metrics);

}  // namespace orvanel::drawing
