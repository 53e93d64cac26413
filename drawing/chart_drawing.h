#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "drawing/polygon.h"
#include "drawing/surface.h"

// A birth chart picture, drawn the same way on any surface, in the South or
// the North Indian style.
namespace orvanel::drawing {

enum class ChartStyle { SOUTH_INDIAN, NORTH_INDIAN };

// What the picture shows: nothing here is computed, it is only laid out.
struct ChartPicture {
  // The labels of the bodies in each sign, the first list for sign 1
  // (Aries), each in the order they are shown (As, Su, Mo, ... "Ma(R)").
  std::array<std::vector<std::string>, 12> signs;
  int ascendant_sign = 1;  // 1 (Aries) to 12 (Pisces)
  std::string name;        // UTF-8
  std::string title;       // "Rasi" or "Navamsa"
};

struct ChartLook {
  std::optional<Color> background = Color::hex(0xFFFFFF);
  Color lines = Color::hex(0x404040);
  Color ascendant_fill = Color::hex(0xFCEFD2);
  Color labels = Color::hex(0x1A1A1A);
  Color sign_numbers = Color::hex(0x9A6A1F);
  Color name = Color::hex(0x1A1A1A);
  Color title = Color::hex(0x555555);
  // The readability floor in the surface's units; see LabelRules.
  double smallest_text = 6;
  // Lines are thinner on small charts, down to this.
  double thinnest_line = 1;
  // A North chart's caption shrinks no further than this, then is cut short.
  double smallest_caption = 7;
  // When given, the North caption's size, so that charts shown together
  // share one (see north_caption_size); otherwise the chart's own.
  std::optional<double> caption_size = std::nullopt;
};

// The chart's square within `area`, centred; the North style keeps a strip
// above it for the name and the title.
Rect chart_frame(const Rect& area, ChartStyle style);

// South style: the fixed cell of a sign (1 Aries ... 12 Pisces) in the frame,
// Pisces at the top left and the signs running clockwise from it.
Rect south_cell(const Rect& frame, int sign);

// North style: house 1 is the diamond at the top, the houses running
// anticlockwise from it.
Polygon north_house(const Rect& frame, int house);
// The sign in a house, counted on from the Ascendant's sign in house 1.
int north_house_sign(int ascendant_sign, int house);

// The size at which a North chart's caption, the name in bold and then the
// title, fits the strip above the chart in `area`: the largest at which it
// fits on one line or wraps onto two, never below the look's smallest
// caption size (a caption too long even then is cut short with "…").
double north_caption_size(const Surface& surface, const Rect& area, const ChartPicture& chart,
                          const ChartLook& look = {});

// Draws the whole picture into `area`. Throws std::out_of_range for an
// Ascendant sign outside 1 to 12.
void draw_chart(Surface& surface, const Rect& area, const ChartPicture& chart, ChartStyle style,
                const ChartLook& look = {});

}  // namespace orvanel::drawing
