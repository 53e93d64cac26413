/*
 * Lays out a chart picture inside a rectangle and paints it on a surface in one of two styles.
 * draw_chart checks the Ascendant's sign, finds the square frame, fills the background and hands
 * over to the South or the North painter. Both paint shading before lines, then fit the body
 * labels into a region cut clear of lines and marks. Names go through a shared wrapping helper and
 * are tried at sizes falling by 6% a step, and shortened only at the floor. No state is kept
 * between calls; text sizes come from the surface's own measurements.
 */
#include "drawing/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "base/text.h"
#include "drawing/label_layout.h"

namespace orvanel::drawing {

namespace {

// Proportions of the chart's side.
constexpr double NORTH_CAPTION = 0.09;  // the strip above a North chart
constexpr double LABEL_SIZE = 0.0425;   // body labels at their largest
constexpr double OUTER_LINE = 0.006;
constexpr double INNER_LINE = 0.0035;
constexpr double SOUTH_PADDING = 0.015;  // between a cell's lines and its labels
constexpr double SOUTH_MARK = 0.07;      // the Ascendant's corner stroke, along each edge
constexpr double SOUTH_NAME = 0.05;
constexpr double SOUTH_TITLE = 0.04;
constexpr double NORTH_PADDING = 0.012;
constexpr double NORTH_NUMBER = 0.034;
constexpr double NORTH_CAPTION_TEXT = 0.05;

// Signs by cell, row by row from the top left; 0 is the centre.
constexpr std::array<std::array<int, 4>, 4> SOUTH_CELLS{{
    {12, 1, 2, 3},
    {11, 0, 0, 4},
    {10, 0, 0, 5},
    {9, 8, 7, 6},
}};

// Run before a sign is looked up or counted on from, so a bad value throws instead of leading to a
// wrong cell or index.
void check_sign(int sign) {
  if (sign < 1 || sign > 12) throw std::out_of_range("sign number outside 1 to 12");
}

// Lines scale with the chart until the look's minimum takes over: at side 100 an inner line would
// be 0.35 wide, and a minimum of 1 raises it to 1.
double line_width(const ChartLook& look, double side, double share) {
  return std::max(look.thinnest_line, side * share);
}

void draw_labels(Surface& surface, const std::vector<PlacedText>& placed) {
  for (const auto& label : placed)
    surface.text(label.origin, label.text, label.style, {HAlign::LEFT, VAlign::BASELINE});
}

// A wanted size raised to the floor, but never past what the space allows.
double readable(const ChartLook& look, double wanted, double room) {
  // With a floor of 7, a wanted 6.8 and room for 10.2 give 7, while a wanted 2.72 and room for
  // 4.08 give 4.08. A wanted size above the floor is kept.
  return std::max(wanted, std::min(look.smallest_text, room));
}

// One character fewer before a trailing ellipsis, and no trailing space.
std::string shortened(const std::string& name) {
  static const std::string ELLIPSIS = "\u2026";
  std::string text = name;
  // The old ellipsis comes off first, so that repeated calls eat into the name: "Rao…" becomes
  // "Ra…", then "R…", then an empty string.
  if (text.ends_with(ELLIPSIS)) text.resize(text.size() - ELLIPSIS.size());
  if (text.empty()) return {};
  // Steps back from the last byte over UTF-8 continuation bytes to the character's first byte, so
  // a whole character goes. The empty check above keeps this subtraction from wrapping round.
  std::size_t end = text.size() - 1;
  while (end > 0 && is_utf8_continuation(static_cast<unsigned char>(text[end]))) --end;
  text.resize(end);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A name with nothing left gives an empty string, not a lone ellipsis; the callers' shortening
  // loops rely on that to end.
  return text.empty() ? std::string() : text + ELLIPSIS;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    // With no further space, find returns npos, the largest value, and the minimum turns it into
    // the end of the text.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    // Leading, trailing and repeated spaces give empty stretches, which are skipped. A name of
    // spaces alone therefore has no words, which is how callers recognise a blank name.
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The largest size up to `largest` at which `text` is at most `width` wide.
double size_to_fit(const Surface& surface, const std::string& text, TextStyle style, double largest,
                   double width) {
  style.size = largest;
  // Forty steps of 0.94 go down to about 8% of `largest`; the size reached then is returned even
  // if the text is still wider.
  for (int i = 0; i < 40 && style.size > largest * 1e-3; ++i) {
    if (surface.measure(text, style).width <= width) break;
    style.size *= 0.94;
  }
  return style.size;
}

// Splits `word` after each '_', '-' and '/' (kept at the end of its part), or
// between characters when `anywhere`.
std::vector<std::string> word_parts(const std::string& word, bool anywhere) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i < word.size(); ++i) {
    part += word[i];
    // A character ends where the next byte is not a continuation byte, so breaking anywhere still
    // never splits a UTF-8 sequence.
    const bool ends_character =
        i + 1 == word.size() || !is_utf8_continuation(static_cast<unsigned char>(word[i + 1]));
    const bool breaks = word[i] == '_' || word[i] == '-' || word[i] == '/';
    // No break is made after the last byte; the remainder is added once, after the loop. "a_b-c"
    // gives "a_", "b-" and "c", and "a_" stays whole.
    if (ends_character && (breaks || anywhere) && i + 1 < word.size()) {
      parts.push_back(std::move(part));
      // A moved-from string has an unspecified value, so it is cleared before the next part is
      // collected.
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// The name's lines at one size, filled greedily: between words, and within a
// word too wide for a line after its '_', '-' and '/' (or anywhere).
std::vector<std::string> name_lines(const Surface& surface, const std::string& name,
                                    const TextStyle& style, double width, bool anywhere) {
  std::vector<std::string> lines;
  std::string line;
  const auto fits = [&](const std::string& text) {
    return surface.measure(text, style).width <= width;
  };
  // Puts a piece on the current line if it fits there, else starts a new line with it. A piece
  // that is too wide even alone still gets a line, so callers must check the widths of the result.
  const auto add = [&](const std::string& piece, const char* joiner) {
    const std::string joined = line.empty() ? piece : line + joiner + piece;
    if (line.empty() || fits(joined)) {
      line = joined;
    } else {
      lines.push_back(std::move(line));
      line = piece;
    }
  };
  for (const std::string& word : words(name)) {
    // A word that fits a line of its own moves down whole; only one too wide for an empty line is
    // taken apart.
    if (fits(line.empty() ? word : line + " " + word) || fits(word)) {
      add(word, " ");
      continue;
    }
    bool first = true;
    for (const std::string& part : word_parts(word, anywhere)) {
      // Only the first part is set off by a space. The later ones join directly, so a broken word
      // that continues on the same line reads as it was written.
      add(part, first ? " " : "");
      first = false;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

constexpr std::size_t CENTRE_NAME_LINES = 3;
constexpr double CENTRE_NAME_LEADING = 1.05;

// Without lines the height is zero, and the title is then centred alone.
struct CentreName {
  std::vector<std::string> lines;
  TextStyle style;
  double line_height = 0;
  double height() const { return static_cast<double>(lines.size()) * line_height; }
};

// The name in the centre: on up to three lines at the largest size that
// fits, wrapping before it shrinks, and never below the look's smallest
// size, where a name still too long breaks anywhere and loses its end.
CentreName centre_name(const Surface& surface, const std::string& name, const Rect& area,
                       TextStyle style, double floor) {
  CentreName out;
  // A blank name must leave here: the code below takes the last line, and there would be none.
  if (words(name).empty()) return out;
  // Captures the style by reference, so each call measures at the size then being tried.
  const auto line_height = [&] {
    return surface.measure(name, style).height() * CENTRE_NAME_LEADING;
  };
  const auto fits = [&](const std::vector<std::string>& lines) {
    if (lines.size() > CENTRE_NAME_LINES ||
        static_cast<double>(lines.size()) * line_height() > area.height)
      return false;
    return std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return surface.measure(line, style).width <= area.width;
    });
  };
  const double largest = style.size;
  for (int i = 0; i < 60; ++i) {
    std::vector<std::string> lines = name_lines(surface, name, style, area.width, false);
    if (fits(lines)) return {std::move(lines), style, line_height()};
    // The floor itself has been tried by now. A name whose largest size is already at or below the
    // floor gets just this one attempt.
    if (style.size <= floor) break;
    // Clamping makes the last attempt fall exactly on the floor instead of stepping past it.
    style.size = std::max(floor, style.size * 0.94);
  }
  // On a small chart the largest size can lie below the floor; the name then keeps that size and
  // is not enlarged.
  style.size = std::min(largest, floor);
  std::vector<std::string> lines = name_lines(surface, name, style, area.width, true);
  // At least one line is kept, even where the area is lower than a line.
  std::size_t keep = CENTRE_NAME_LINES;
  while (keep > 1 && static_cast<double>(keep) * line_height() > area.height) --keep;
  if (lines.size() > keep) {
    lines.resize(keep);
    // shortened drops one character before adding the ellipsis. The added space is that character,
    // so the line loses no letter merely to show that more followed.
    lines.back() = shortened(lines.back() + " ");
  }
  // The ellipsis, or a single wide character, can still overflow. Each pass removes at least one
  // character, so the loop ends with a line that fits or an empty one.
  while (!lines.back().empty() && surface.measure(lines.back(), style).width > area.width)
    lines.back() = shortened(lines.back());
  return {std::move(lines), style, line_height()};
}

void draw_south(Surface& surface, const Rect& frame, const ChartPicture& chart,
                const ChartLook& look) {
  const double side = frame.width;
  const double cell = side / 4;
  const Rect asc = south_cell(frame, chart.ascendant_sign);
  // Painted before the grid, so that the cell's border lines stay on top of the shading.
  surface.rectangle(asc, look.ascendant_fill, std::nullopt);

  const Stroke inner{look.lines, line_width(look, side, INNER_LINE)};
  const double x1 = frame.x + cell, x2 = frame.x + 2 * cell, x3 = frame.x + 3 * cell;
  const double y1 = frame.y + cell, y2 = frame.y + 2 * cell, y3 = frame.y + 3 * cell;
  surface.line({x1, frame.y}, {x1, frame.bottom()}, inner);
  surface.line({x3, frame.y}, {x3, frame.bottom()}, inner);
  surface.line({frame.x, y1}, {frame.right(), y1}, inner);
  surface.line({frame.x, y3}, {frame.right(), y3}, inner);
  // The centre is one open square: the middle lines stop at it.
  surface.line({x2, frame.y}, {x2, y1}, inner);
  surface.line({x2, y3}, {x2, frame.bottom()}, inner);
  surface.line({frame.x, y2}, {x1, y2}, inner);
  surface.line({x3, y2}, {frame.right(), y2}, inner);
  surface.rectangle(frame, std::nullopt, Stroke{look.lines, line_width(look, side, OUTER_LINE)});

  // The Ascendant's mark: a stroke across the cell's top left corner.
  const double mark = side * SOUTH_MARK;
  // Runs from the top edge to the left edge, `mark` away from the corner on both, hence at 45
  // degrees.
  surface.line({asc.x + mark, asc.y}, {asc.x, asc.y + mark}, inner);

  // Lines are centred on the cells' edges, so half a line's width reaches into the cell and is
  // added to the padding.
  const double padding = side * SOUTH_PADDING + inner.width / 2;
  LabelRules rules;
  rules.largest_size = side * LABEL_SIZE;
  rules.smallest_size = look.smallest_text;
  rules.color = look.labels;
  for (int sign = 1; sign <= 12; ++sign) {
    Polygon region = inset(rectangle_polygon(south_cell(frame, sign)), padding);
    if (sign == chart.ascendant_sign) {
      // The labels must clear the corner stroke too. Moving a 45 degree line along the top edge by
      // d shifts it by only d/√2 at right angles, so a clearance of 5 needs about 7.07 along the
      // edge.
      const double along = (padding + inner.width / 2) * std::sqrt(2.0);
      region = clip(region, {asc.x + mark + along, asc.y}, {1, 1});
    }
    draw_labels(surface, fit_labels(surface, region,
                                    chart.signs[static_cast<std::size_t>(sign - 1)], rules));
  }

  // The name above the title, the two together in the middle of the centre.
  const Rect centre{x1, y1, 2 * cell, 2 * cell};
  const double centre_padding = cell * 0.12;
  // The floor may raise the title up to a quarter of a cell: at side 100 the wanted 4 becomes 6
  // with a floor of 6, but could not pass 6.25.
  const TextStyle title_style{readable(look, side * SOUTH_TITLE, cell * 0.25), Weight::REGULAR,
                              look.title};
  TextStyle title_fit = title_style;
  // The title is fitted and measured before the name, because its height decides how much of the
  // centre the name may use.
  title_fit.size = size_to_fit(surface, chart.title, title_style, title_style.size,
                               centre.width - 2 * centre_padding);
  const TextMetrics title = surface.measure(chart.title, title_fit);
  const double gap = chart.title.empty() ? 0 : title.height() * 0.35;
  const Rect name_area{centre.x + centre_padding, centre.y + centre_padding,
                       centre.width - 2 * centre_padding,
                       std::max(0.0, centre.height - 2 * centre_padding - title.height() - gap)};
  const CentreName name =
      centre_name(surface, chart.name, name_area,
                  TextStyle{side * SOUTH_NAME, Weight::BOLD, look.name}, look.smallest_text);
  // The gap counts only when there is a name above the title, so a title without one sits exactly
  // in the middle.
  const double block = name.height() + (name.lines.empty() ? 0 : gap) + title.height();
  const double top = centre.center().y - block / 2;
  for (std::size_t i = 0; i < name.lines.size(); ++i) {
    surface.text({centre.center().x, top + static_cast<double>(i) * name.line_height},
                 name.lines[i], name.style, {HAlign::CENTER, VAlign::TOP});
  }
  if (!chart.title.empty())
    surface.text({centre.center().x, top + block - title.height()}, chart.title, title_fit,
                 {HAlign::CENTER, VAlign::TOP});
}

struct NorthHouse {
  Polygon shape;
  Point inner;    // the corner nearest the chart's centre, where the sign number goes
  Point outward;  // from that corner along the house's axis
};

// The diagonals cross the inner diamond at the quarter points p1 to p4. Houses 1, 4, 7 and 10 meet
// at the centre; each of the others is a triangle with its inner corner at one of those points.
// The angle at the inner corner is a right angle in every house, and draw_north's number offset
// depends on it.
NorthHouse north_geometry(const Rect& frame, int house) {
  const double s = frame.width;
  const auto at = [&](double fx, double fy) { return Point{frame.x + fx * s, frame.y + fy * s}; };
  const Point tl = at(0, 0), tr = at(1, 0), br = at(1, 1), bl = at(0, 1);
  const Point t = at(0.5, 0), r = at(1, 0.5), b = at(0.5, 1), l = at(0, 0.5);
  const Point c = at(0.5, 0.5);
  const Point p1 = at(0.25, 0.25), p2 = at(0.75, 0.25), p3 = at(0.75, 0.75), p4 = at(0.25, 0.75);
  // The y axis points down, so up is negative.
  const Point up{0, -1}, down{0, 1}, left{-1, 0}, right{1, 0};
  switch (house) {
    case 1:
      return {{t, p2, c, p1}, c, up};
    case 2:
      return {{tl, t, p1}, p1, up};
    case 3:
      return {{tl, p1, l}, p1, left};
    case 4:
      return {{l, p1, c, p4}, c, left};
    case 5:
      return {{l, p4, bl}, p4, left};
    case 6:
      return {{bl, p4, b}, p4, down};
    case 7:
      return {{b, p4, c, p3}, c, down};
    case 8:
      return {{b, p3, br}, p3, down};
    case 9:
      return {{br, p3, r}, p3, right};
    case 10:
      return {{r, p3, c, p2}, c, right};
    case 11:
      return {{r, p2, tr}, p2, right};
    case 12:
      return {{tr, p2, t}, p2, up};
  }
  // north_house has no range check of its own and relies on this throw.
  throw std::out_of_range("house number outside 1 to 12");
}

constexpr std::size_t CAPTION_LINES = 2;
constexpr double CAPTION_LEADING = 1.15;  // of the caption's size
constexpr double CAPTION_GAP = 0.6;       // between the name and the title

// A North chart's caption as drawn: the name's lines, the title after the
// last (a line holding only the title has an empty name).
struct Caption {
  std::vector<std::string> lines;
};

// The caption at `size` in a strip of the chart's side `s`, or nothing when
// it doesn't fit there; with `cut`, a name too long is broken anywhere and
// shortened with "…" instead.
std::optional<Caption> caption_at(const Surface& surface, const ChartPicture& chart, double s,
                                  double size, bool cut) {
  // The colours are left out because these styles are used for measuring only.
  const TextStyle name_style{size, Weight::BOLD, {}};
  const TextStyle title_style{size, Weight::REGULAR, {}};
  const double width = s;
  const double room = s * NORTH_CAPTION;
  // Two lines need 2.3 times the size, and the strip is 0.09 of the side. At side 250 and size 7
  // that is 16.1 within 22.5, so two fit; at side 150 the strip is 13.5 and one is left.
  std::size_t most = CAPTION_LINES;
  while (most > 1 && static_cast<double>(most) * size * CAPTION_LEADING > room) --most;
  const double title_width =
      chart.title.empty() ? 0 : surface.measure(chart.title, title_style).width;
  // Whether the title fits on the same line after `line`. An empty line needs no gap, and without
  // a title there is nothing to add.
  const auto with_title = [&](const std::string& line) {
    if (chart.title.empty()) return true;
    const double gap = line.empty() ? 0 : size * CAPTION_GAP;
    const double name = line.empty() ? 0 : surface.measure(line, name_style).width;
    return name + gap + title_width <= width;
  };
  Caption caption;
  // A blank name still gets one empty line, so the title has a place and back() below is valid.
  caption.lines = words(chart.name).empty()
                      ? std::vector<std::string>{std::string()}
                      : name_lines(surface, chart.name, name_style, width, cut);
  // name_lines can return a line that is too wide, holding a piece it could not break, so the line
  // count alone does not show that the name fits.
  const auto name_fits = [&] {
    return std::all_of(caption.lines.begin(), caption.lines.end(), [&](const std::string& line) {
      return surface.measure(line, name_style).width <= width;
    });
  };
  if (caption.lines.size() <= most && name_fits()) {
    if (with_title(caption.lines.back())) return caption;
    if (caption.lines.size() < most) {
      caption.lines.emplace_back();  // the title on a line of its own
      return caption;
    }
  }
  // Having no result tells caption_size to try a smaller size.
  if (!cut) return std::nullopt;
  if (caption.lines.size() > most) {
    caption.lines.resize(most);
    caption.lines.back() = shortened(caption.lines.back() + " ");
  }
  std::string& last = caption.lines.back();
  // Drops characters until the line fits with the title after it. If none are left, the title
  // stands alone on the line.
  while (!last.empty() && (!with_title(last) || surface.measure(last, name_style).width > width))
    last = shortened(last);
  return caption;
}

// The largest size, from the look's down to its floor, at which the
// caption fits uncut; the floor when none does.
double caption_size(const Surface& surface, const ChartPicture& chart, double s,
                    const ChartLook& look) {
  const double largest = s * NORTH_CAPTION_TEXT;
  // Keeps the floor from exceeding the largest size on small charts; below a side of 140, a floor
  // of 7 is more than 0.05 of the side.
  const double floor = std::min(largest, look.smallest_caption);
  double size = largest;
  // Stops on reaching the floor without testing it, since the floor is the answer either way.
  for (int i = 0; i < 60 && size > floor; ++i) {
    if (caption_at(surface, chart, s, size, false)) return size;
    size = std::max(floor, size * 0.94);
  }
  return floor;
}

void draw_north(Surface& surface, const Rect& frame, const ChartPicture& chart,
                const ChartLook& look) {
  const double s = frame.width;
  const NorthHouse first = north_geometry(frame, 1);
  surface.polygon(first.shape, look.ascendant_fill, std::nullopt);

  const Stroke inner{look.lines, line_width(look, s, INNER_LINE)};
  const auto at = [&](double fx, double fy) { return Point{frame.x + fx * s, frame.y + fy * s}; };
  // The two diagonals and the diamond alone divide the square into the twelve houses.
  surface.line(at(0, 0), at(1, 1), inner);
  surface.line(at(1, 0), at(0, 1), inner);
  const std::array<Point, 4> diamond{at(0.5, 0), at(1, 0.5), at(0.5, 1), at(0, 0.5)};
  surface.polygon(diamond, std::nullopt, inner);
  surface.rectangle(frame, std::nullopt, Stroke{look.lines, line_width(look, s, OUTER_LINE)});

  // Every number sits the same distance from its house's inner corner, far
  // enough that the widest of them clears the house's two sides.
  const TextStyle number_style{readable(look, s * NORTH_NUMBER, s * NORTH_NUMBER * 1.5),
                               Weight::REGULAR, look.sign_numbers};
  const TextMetrics widest = surface.measure("12", number_style);
  const double clearance = inner.width / 2 + number_style.size * 0.15;
  // In a right-angled corner, a box centred on the axis touches the sides at a distance of half
  // its width plus half its height: 12 by 10 gives 11. The clearance is measured at right angles
  // to the sides, so along the axis it grows by √2. Measuring "12" for every house keeps the
  // distances equal.
  const double offset = widest.width / 2 + widest.height() / 2 + clearance * std::sqrt(2.0);
  const double padding = s * NORTH_PADDING + inner.width / 2;
  LabelRules rules;
  rules.largest_size = s * LABEL_SIZE;
  rules.smallest_size = look.smallest_text;
  rules.color = look.labels;
  for (int house = 1; house <= 12; ++house) {
    const NorthHouse h = north_geometry(frame, house);
    const int sign = north_house_sign(chart.ascendant_sign, house);
    const Point number{h.inner.x + h.outward.x * offset, h.inner.y + h.outward.y * offset};
    surface.text(number, std::to_string(sign), number_style, {HAlign::CENTER, VAlign::MIDDLE});

    // Half the number's extent along the house's axis: its height for houses facing up or down,
    // its width for those facing sideways.
    const double extent = h.outward.x == 0 ? widest.height() / 2 : widest.width / 2;
    const double keep = offset + extent + number_style.size * 0.3;
    // The labels' region starts beyond the number, a little further out along the axis, so the two
    // can't meet.
    Polygon region = inset(h.shape, padding);
    region =
        clip(region, {h.inner.x + h.outward.x * keep, h.inner.y + h.outward.y * keep}, h.outward);
    draw_labels(surface, fit_labels(surface, region,
                                    chart.signs[static_cast<std::size_t>(sign - 1)], rules));
  }

  const Rect strip{frame.x, frame.y - s * NORTH_CAPTION, s, s * NORTH_CAPTION};
  // A given size is used as it is. caption_at is then called with cutting allowed, so a name too
  // long for a shared size is shortened and not refused.
  const double size =
      look.caption_size ? *look.caption_size : caption_size(surface, chart, s, look);
  const Caption caption = caption_at(surface, chart, s, size, true).value_or(Caption{});
  const TextStyle name_style{size, Weight::BOLD, look.name};
  const TextStyle title_style{size, Weight::REGULAR, look.title};
  const double line_height = size * CAPTION_LEADING;
  const double lines = static_cast<double>(caption.lines.size());
  double middle = strip.center().y - (lines - 1) * line_height / 2;
  for (std::size_t i = 0; i < caption.lines.size(); ++i, middle += line_height) {
    const std::string& name = caption.lines[i];
    const bool titled = i + 1 == caption.lines.size() && !chart.title.empty();
    const double name_width = name.empty() ? 0 : surface.measure(name, name_style).width;
    const double title_width = titled ? surface.measure(chart.title, title_style).width : 0;
    const double gap = name.empty() || !titled ? 0 : size * CAPTION_GAP;
    // Name, gap and title are centred as one run, not each by itself.
    const double left = frame.center().x - (name_width + gap + title_width) / 2;
    if (!name.empty())
      surface.text({left, middle}, name, name_style, {HAlign::LEFT, VAlign::MIDDLE});
    if (titled)
      surface.text({left + name_width + gap + title_width, middle}, chart.title, title_style,
                   {HAlign::RIGHT, VAlign::MIDDLE});
  }
}

}  // namespace

// Uses the same frame as draw_chart, so the result can be passed back as the look's caption size
// for the same area.
double north_caption_size(const Surface& surface, const Rect& area, const ChartPicture& chart,
                          const ChartLook& look) {
  return caption_size(surface, chart, chart_frame(area, ChartStyle::NORTH_INDIAN).width, look);
}

Rect chart_frame(const Rect& area, ChartStyle style) {
  const double caption = style == ChartStyle::NORTH_INDIAN ? NORTH_CAPTION : 0;
  // The strip's share is taken from the height first. A North chart in 250 by 300 has side
  // min(250, 275.2) = 250 and total height 272.5, which puts the square 36.25 below the area's
  // top. A negative size becomes an empty frame.
  const double side = std::max(0.0, std::min(area.width, area.height / (1 + caption)));
  const double total = side * (1 + caption);
  return {area.x + (area.width - side) / 2, area.y + (area.height - total) / 2 + side * caption,
          side, side};
}

Rect south_cell(const Rect& frame, int sign) {
  check_sign(sign);
  const double cell = frame.width / 4;
  for (std::size_t row = 0; row < 4; ++row)
    for (std::size_t col = 0; col < 4; ++col)
      if (SOUTH_CELLS[row][col] == sign)
        return {frame.x + static_cast<double>(col) * cell,
                frame.y + static_cast<double>(row) * cell, cell, cell};
  // check_sign has passed by now and the table holds each sign from 1 to 12 once, so this is
  // reached only if the table is changed wrongly.
  throw std::logic_error("every sign has a cell");
}

Polygon north_house(const Rect& frame, int house) { return north_geometry(frame, house).shape; }

int north_house_sign(int ascendant_sign, int house) {
  check_sign(ascendant_sign);
  if (house < 1 || house > 12) throw std::out_of_range("house number outside 1 to 12");
  // Both numbers are made zero-based before they are added, and the sum is wrapped. Sign 4 in
  // house 1 gives (3 + 9) % 12 + 1 = 1 for house 10.
  return (ascendant_sign - 1 + house - 1) % 12 + 1;
}

void draw_chart(Surface& surface, const Rect& area, const ChartPicture& chart, ChartStyle style,
                const ChartLook& look) {
  // Checked before the first shape, so a refused chart leaves the surface untouched.
  check_sign(chart.ascendant_sign);
  const Rect frame = chart_frame(area, style);
  if (look.background) surface.rectangle(frame, look.background, std::nullopt);
  if (style == ChartStyle::SOUTH_INDIAN)
    draw_south(surface, frame, chart, look);
  else
    draw_north(surface, frame, chart, look);
}

}  // namespace orvanel::drawing
