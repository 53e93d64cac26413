/*
 * Draws sample charts on a surface that records its shapes, then checks where those shapes ended
 * up. Expected positions come from tables kept here, apart from the drawing code's own, and the
 * sample labels carry their sign's number, so a label in the wrong place gives itself away. The
 * geometric helpers allow for a small rounding error. The tests cover the South style, the North
 * style with its caption, and finally the rules both share: minimum sizes and a refused Ascendant.
 */
#include "drawing/chart_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <stdexcept>

#include "base/text.h"
#include "drawing/recording_surface.h"

namespace orvanel::drawing {
namespace {

using testing::RecordingSurface;
using testing::TextShape;

// Slack for rounding. It is applied so that boxes which merely touch, or lie exactly on a border,
// pass.
constexpr double EPS = 1e-6;

// Where each sign sits in the South Indian frame: column and row.
struct SouthCell {
  int sign;
  int col;
  int row;
};
// Columns and rows count from the top left, and the signs run clockwise round the edge. This
// repeats the layout in another form than the drawing code's grid, so a slip in either one shows
// up.
constexpr SouthCell SOUTH[] = {
    {12, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 3, 1},  {5, 3, 2},
    {6, 3, 3},  {7, 2, 3}, {8, 1, 3}, {9, 0, 3}, {10, 0, 2}, {11, 0, 1},
};

// The frame is square, so its width serves both axes.
Rect expected_cell(const Rect& frame, int sign) {
  for (const auto& c : SOUTH)
    if (c.sign == sign)
      return {frame.x + c.col * frame.width / 4, frame.y + c.row * frame.width / 4, frame.width / 4,
              frame.width / 4};
  throw std::logic_error("no such sign");
}

// A point well inside each North Indian house, as shares of the side: house
// 1 the top diamond, then anticlockwise.
constexpr Point NORTH[] = {
    {0.5, 0.25}, {0.25, 0.08}, {0.08, 0.25}, {0.25, 0.5}, {0.08, 0.75}, {0.25, 0.92},
    {0.5, 0.75}, {0.75, 0.92}, {0.92, 0.75}, {0.75, 0.5}, {0.92, 0.25}, {0.75, 0.08},
};

// The outer rectangle comes first; swapping the arguments would reverse the question.
bool rect_inside(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - EPS && inner.y >= outer.y - EPS &&
         inner.right() <= outer.right() + EPS && inner.bottom() <= outer.bottom() + EPS;
}

// Testing the four corners is enough because the houses are convex: a box whose corners lie inside
// lies inside as a whole.
bool box_inside(const Polygon& region, const Rect& box) {
  for (const Point& p : rectangle_polygon(box))
    if (!contains(region, p, EPS)) return false;
  return true;
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.right() - EPS && b.x < a.right() - EPS && a.y < b.bottom() - EPS &&
         b.y < a.bottom() - EPS;
}

// Whether the segment passes through the box's interior (Liang-Barsky).
bool crosses(const testing::LineShape& line, const Rect& box) {
  const double dx = line.to.x - line.from.x;
  const double dy = line.to.y - line.from.y;
  double t0 = 0;
  double t1 = 1;
  // One entry per box edge: left, right, top, bottom. A negative p means the segment is entering
  // through that edge, a positive one that it is leaving.
  const double p[] = {-dx, dx, -dy, dy};
  // Distances from the segment's start to the edges of the box shrunk by EPS, so a line running
  // along the border does not count. From (0,5) to (10,5) against a box from x 2 to 6, the segment
  // is inside from t 0.2 to 0.6 and crosses.
  const double q[] = {line.from.x - box.x - EPS, box.right() - EPS - line.from.x,
                      line.from.y - box.y - EPS, box.bottom() - EPS - line.from.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this pair of edges: it either starts outside their strip and
    // can't cross, or this edge sets no limit. It also avoids a division by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    // The segment would leave before it enters, so no part of it is inside.
    if (t0 > t1) return false;
  }
  return true;
}

// Each sign's bodies labelled so that the label says its sign: "S5a" is the
// first body in sign 5. Sign 3 is crowded with long labels.
ChartPicture labelled_chart(int ascendant) {
  ChartPicture chart;
  chart.ascendant_sign = ascendant;
  chart.name = "Arjun Rao";
  chart.title = "Rasi";
  for (int sign = 1; sign <= 12; ++sign) {
    // Signs other than 3 hold none to three bodies by the remainder, so 4, 8 and 12 are empty and
    // test that case. Sign 3 gets nine, every second one with "(R)", such as "S3b(R)".
    const int count = sign == 3 ? 9 : sign % 4;
    for (int i = 0; i < count; ++i)
      chart.signs[static_cast<std::size_t>(sign - 1)].push_back("S" + std::to_string(sign) +
                                                                static_cast<char>('a' + i) +
                                                                (sign == 3 && i % 2 ? "(R)" : ""));
  }
  return chart;
}

// Gives 0 for text that is not a sample label, such as a name, a title or a sign number. stoi
// stops at the first letter, so "S12a" gives 12.
int sign_of_label(const std::string& text) {
  if (text.size() < 3 || text[0] != 'S' || !std::isdigit(static_cast<unsigned char>(text[1])))
    return 0;
  return std::stoi(text.substr(1));
}

bool is_label(const TextShape& t) { return sign_of_label(t.text) > 0; }

TEST(SouthChart, EverySignHasItsTraditionalCell) {
  // The second frame has an offset, so a cell computed without the frame's origin fails.
  for (const Rect frame : {Rect{0, 0, 400, 400}, Rect{13.5, 7.25, 120, 120}}) {
    for (const auto& c : SOUTH) {
      SCOPED_TRACE(c.sign);
      EXPECT_EQ(south_cell(frame, c.sign), expected_cell(frame, c.sign));
    }
  }
  EXPECT_THROW(south_cell({0, 0, 100, 100}, 0), std::out_of_range);
  EXPECT_THROW(south_cell({0, 0, 100, 100}, 13), std::out_of_range);
}

TEST(SouthChart, LabelsAreDrawnInsideTheirSignsCellAndClearOfLines) {
  for (const double side : {400.0, 200.0, 120.0, 70.0}) {
    for (const int ascendant : {1, 3, 12}) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " ascendant " << ascendant);
      RecordingSurface surface;
      const ChartPicture chart = labelled_chart(ascendant);
      // The 30 units of spare width are split evenly, which moves the frame from x 10 to x 25.
      const Rect area{10, 20, side + 30, side};  // wider than tall: the frame is centred
      draw_chart(surface, area, chart, ChartStyle::SOUTH_INDIAN, {.smallest_text = 7});
      const Rect frame{25, 20, side, side};
      EXPECT_EQ(chart_frame(area, ChartStyle::SOUTH_INDIAN), frame);

      std::map<int, int> drawn;
      // Kept in a variable because the loops below compare addresses to skip a label's own entry.
      const auto texts = surface.texts();
      const auto strokes = surface.strokes();
      for (const auto& t : texts) {
        if (!is_label(t)) continue;
        const int sign = sign_of_label(t.text);
        ++drawn[sign];
        EXPECT_TRUE(rect_inside(expected_cell(frame, sign), t.box)) << t.text;
        for (const auto& line : strokes) EXPECT_FALSE(crosses(line, t.box)) << t.text;
        // Sample labels are unique, so skipping equal text leaves out only a label's own copy,
        // while the name and title are still compared.
        for (const auto& other : texts)
          if (&other != &t && other.text != t.text) {
            EXPECT_FALSE(overlap(t.box, other.box));
          }
        // Large charts keep the labels readable, even the crowded sign's.
        if (side >= 200) {
          EXPECT_GE(t.style.size, 7) << t.text;
        }
      }
      // Catches a label that was dropped and not just misplaced. The map gives 0 for a sign with
      // no labels, which is right for the empty signs.
      for (int sign = 1; sign <= 12; ++sign)
        EXPECT_EQ(drawn[sign],
                  static_cast<int>(chart.signs[static_cast<std::size_t>(sign - 1)].size()))
            << sign;
    }
  }
}

TEST(SouthChart, TheAscendantsCellAloneIsMarked) {
  const Rect frame{0, 0, 240, 240};
  for (int ascendant = 1; ascendant <= 12; ++ascendant) {
    SCOPED_TRACE(ascendant);
    RecordingSurface surface;
    draw_chart(surface, frame, labelled_chart(ascendant), ChartStyle::SOUTH_INDIAN);
    // A mark is any fill or stroke that lies in one cell and in no other:
    // the grid's lines run along the cells' shared edges or across them.
    std::vector<Polygon> marks;
    // A fill as large as the frame is the background and marks no cell.
    for (const auto& fill : surface.fills())
      if (bounds(fill.corners) != frame) marks.push_back(fill.corners);
    for (const auto& line : surface.strokes()) marks.push_back({line.from, line.to});
    std::vector<int> marked;
    for (const auto& mark : marks) {
      // In this frame the short line at x 120 from y 0 to 60 lies in the cells of both sign 1 and
      // sign 2, so it is no mark. A full-length line fits in no cell.
      std::vector<int> in;
      for (int sign = 1; sign <= 12; ++sign)
        if (rect_inside(expected_cell(frame, sign), bounds(mark))) in.push_back(sign);
      if (in.size() == 1) marked.push_back(in.front());
    }
    ASSERT_GE(marked.size(), 2u);  // the shading and the corner stroke
    for (const int sign : marked) EXPECT_EQ(sign, ascendant);
    const auto fills = surface.fills();
    // The check above would accept any small fill; this one asks that the shading cover the whole
    // cell.
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](const testing::PolygonShape& f) {
      return bounds(f.corners) == expected_cell(frame, ascendant);
    }));
  }
}

TEST(SouthChart, TheCentreHoldsTheNameAboveTheTitle) {
  struct Case {
    const char* name;
    const char* title;
    double side;
  };
  // A roomy chart, a small one and a name long enough to wrap.
  for (const Case& c : {Case{"Arjun Rao", "Rasi", 300}, Case{"Meera Iyer", "Navamsa", 90},
                        Case{"Venkata Subramanya Lakshminarayana Sastry", "Navamsa", 160}}) {
    SCOPED_TRACE(c.name);
    RecordingSurface surface;
    ChartPicture chart = labelled_chart(5);
    chart.name = c.name;
    chart.title = c.title;
    const Rect frame{0, 0, c.side, c.side};
    draw_chart(surface, frame, chart, ChartStyle::SOUTH_INDIAN);
    const Rect centre{c.side / 4, c.side / 4, c.side / 2, c.side / 2};
    std::string name;
    double name_bottom = 0;
    // Points into `texts`, which must therefore stay alive until the last check.
    const TextShape* title = nullptr;
    const auto texts = surface.texts();
    for (const auto& t : texts) {
      if (is_label(t)) continue;
      EXPECT_TRUE(rect_inside(centre, t.box)) << t.text;
      if (t.text == c.title) {
        title = &t;
        continue;
      }
      EXPECT_EQ(t.style.weight, Weight::BOLD);
      // The names break only at spaces here, so joining the lines with one space must give the
      // original back.
      name += (name.empty() ? "" : " ") + t.text;
      name_bottom = std::max(name_bottom, t.box.bottom());
    }
    EXPECT_EQ(name, c.name);
    ASSERT_NE(title, nullptr);
    // Compared with the lowest line of the name, since a wrapped name has several.
    EXPECT_LE(name_bottom, title->box.y + EPS);
    EXPECT_NEAR(title->box.center().x, centre.center().x, EPS);
  }
}

TEST(SouthChart, ALongCentreNameWrapsOntoUpToThreeLinesBeforeItShrinks) {
  struct Case {
    std::string name;
    double side;
    // A lower bound, because the exact break depends on the surface's text widths.
    std::size_t lines;  // at least
    bool largest;       // at the name's largest size
    bool cut;
  };
  const Case cases[] = {
      {"Arjun Rao", 300, 1, true, false},
      {"Venkata Subramanya Lakshminarayana", 240, 2, true, false},
      // A file name without spaces breaks after its underscores.
      {"venkata_subramanya_lakshminarayana", 240, 2, true, false},
      // Too long for three lines at the smallest size: broken anywhere, cut short.
      {std::string(200, 'M'), 160, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSurface surface;
    ChartPicture chart = labelled_chart(5);
    chart.name = c.name;
    chart.title = "Rasi";
    // Low enough that the first three names never reach it: their largest sizes are 15 and 12.
    const ChartLook look{.smallest_text = 5};
    draw_chart(surface, {0, 0, c.side, c.side}, chart, ChartStyle::SOUTH_INDIAN, look);
    const Rect centre{c.side / 4, c.side / 4, c.side / 2, c.side / 2};
    std::vector<TextShape> lines;
    for (const auto& t : surface.texts()) {
      if (!is_label(t) && t.style.weight == Weight::BOLD) lines.push_back(t);
    }
    ASSERT_GE(lines.size(), c.lines);
    EXPECT_LE(lines.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(rect_inside(centre, lines[i].box)) << lines[i].text;
      EXPECT_GE(lines[i].style.size, 5);
      EXPECT_NEAR(lines[i].box.center().x, centre.center().x, EPS);
      if (i > 0) {
        EXPECT_GE(lines[i].box.y, lines[i - 1].box.bottom() - EPS);
      }
      joined += lines[i].text;
    }
    if (c.largest) {
      // The name's largest size is 0.05 of the side, so this shows that it wrapped without
      // shrinking: 12 at side 240.
      EXPECT_DOUBLE_EQ(lines[0].style.size, c.side * 0.05);
    }
    if (c.cut) {
      // A cut is allowed only once the size is down at the floor; the largest size here would have
      // been 8.
      EXPECT_DOUBLE_EQ(lines[0].style.size, 5);
      EXPECT_TRUE(joined.ends_with("\u2026"));
    } else {
      // A break at a space drops that space and a break after an underscore drops nothing, so both
      // sides are compared without spaces.
      std::string expected = c.name;
      expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
      joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
      EXPECT_EQ(joined, expected);
    }
  }
}

TEST(NorthChart, HousesTileTheSquareAnticlockwiseFromTheTop) {
  const Rect frame{5, 10, 300, 300};
  double total = 0;
  for (int house = 1; house <= 12; ++house) {
    SCOPED_TRACE(house);
    const Polygon shape = north_house(frame, house);
    // The signed value is twice the area, and its sign follows the order of the corners, which
    // doesn't matter here.
    total += std::abs(signed_area2(shape)) / 2;
    // Kites are an eighth of the square, triangles a sixteenth.
    EXPECT_NEAR(std::abs(signed_area2(shape)) / 2, 300.0 * 300 / (house % 3 == 1 ? 8 : 16), EPS);
    for (int other = 1; other <= 12; ++other) {
      const Point p{frame.x + NORTH[other - 1].x * 300, frame.y + NORTH[other - 1].y * 300};
      // Each sample point must lie in its own house and in no other. With the areas adding up to
      // the whole square, this also shows that the order of the houses is right.
      EXPECT_EQ(contains(shape, p), other == house) << other;
    }
  }
  EXPECT_NEAR(total, 300.0 * 300, EPS);
  EXPECT_THROW(north_house(frame, 0), std::out_of_range);
  EXPECT_THROW(north_house(frame, 13), std::out_of_range);
}

TEST(NorthChart, SignsCountOnFromTheAscendant) {
  struct Case {
    int ascendant;
    int house;
    int sign;
  };
  // From sign 4, house 9 is still sign 12 and house 10 wraps to sign 1, so both sides of the wrap
  // are tested.
  for (const Case& c : {Case{1, 1, 1}, Case{1, 12, 12}, Case{4, 1, 4}, Case{4, 9, 12},
                        Case{4, 10, 1}, Case{12, 2, 1}, Case{7, 7, 1}, Case{11, 4, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.ascendant << " " << c.house);
    EXPECT_EQ(north_house_sign(c.ascendant, c.house), c.sign);
  }
  EXPECT_THROW(north_house_sign(0, 1), std::out_of_range);
  EXPECT_THROW(north_house_sign(1, 13), std::out_of_range);
}

TEST(NorthChart, SignNumbersAndLabelsSitInTheirHouses) {
  for (const double side : {400.0, 180.0, 90.0}) {
    for (const int ascendant : {1, 3, 6, 10, 12}) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " ascendant " << ascendant);
      RecordingSurface surface;
      const ChartPicture chart = labelled_chart(ascendant);
      // The chart needs only 1.09 times its side in height, so the width decides and the frame
      // gets exactly `side`.
      const Rect area{0, 0, side, side * 1.2};
      draw_chart(surface, area, chart, ChartStyle::NORTH_INDIAN, {.smallest_text = 7});
      const Rect frame = chart_frame(area, ChartStyle::NORTH_INDIAN);
      EXPECT_NEAR(frame.width, side, EPS);
      EXPECT_GE(frame.y, area.y);
      EXPECT_LE(frame.bottom(), area.bottom() + EPS);

      const auto texts = surface.texts();
      const auto strokes = surface.strokes();
      // Keyed by sign. Only the sign numbers consist of digits alone, and a repeated number would
      // leave fewer than twelve entries for the check below.
      std::map<int, const TextShape*> numbers;
      for (const auto& t : texts)
        if (!t.text.empty() && std::all_of(t.text.begin(), t.text.end(), ::isdigit))
          numbers[std::stoi(t.text)] = &t;
      ASSERT_EQ(numbers.size(), 12u);
      for (int house = 1; house <= 12; ++house) {
        SCOPED_TRACE(house);
        // Works out the sign without north_house_sign: with the Ascendant in 10, house 4 gives 12
        // % 12 + 1 = 1.
        const int sign = (ascendant + house - 2) % 12 + 1;
        const Polygon shape = north_house(frame, house);
        EXPECT_TRUE(box_inside(shape, numbers.at(sign)->box));
        for (const auto& t : texts) {
          if (sign_of_label(t.text) != sign) continue;
          EXPECT_TRUE(box_inside(shape, t.box)) << t.text;
          // On the smaller charts a crowded house may need labels below the wanted minimum, so the
          // size is checked only on the large one.
          if (side >= 400) {
            EXPECT_GE(t.style.size, 7) << t.text;
          }
        }
      }
      for (const auto& t : texts) {
        if (!rect_inside(frame, t.box)) continue;  // the caption is outside
        for (const auto& line : strokes) EXPECT_FALSE(crosses(line, t.box)) << t.text;
        // Unlike the South test this compares every pair inside the frame, so sign numbers are
        // checked against labels as well.
        for (const auto& other : texts)
          if (&other != &t) {
            EXPECT_FALSE(overlap(t.box, other.box)) << t.text << " " << other.text;
          }
      }
    }
  }
}

TEST(NorthChart, TheAscendantsHouseIsShadedAndTheCaptionSitsAbove) {
  RecordingSurface surface;
  ChartPicture chart = labelled_chart(8);
  chart.name = "Meera Iyer";
  chart.title = "Navamsa";
  // The side comes to 300, limited by the width, with the spare height shared above and below.
  const Rect area{0, 0, 300, 340};
  draw_chart(surface, area, chart, ChartStyle::NORTH_INDIAN);
  const Rect frame = chart_frame(area, ChartStyle::NORTH_INDIAN);
  const auto fills = surface.fills();
  ASSERT_EQ(fills.size(), 2u);  // the background, then house 1
  EXPECT_EQ(bounds(fills[0].corners), frame);
  // Compares the corners in order, so the shaded shape must be the very polygon north_house
  // returns.
  EXPECT_EQ(fills[1].corners, north_house(frame, 1));

  const auto texts = surface.texts();
  const auto name = std::find_if(texts.begin(), texts.end(),
                                 [](const TextShape& t) { return t.text == "Meera Iyer"; });
  const auto title = std::find_if(texts.begin(), texts.end(),
                                  [](const TextShape& t) { return t.text == "Navamsa"; });
  ASSERT_NE(name, texts.end());
  ASSERT_NE(title, texts.end());
  EXPECT_EQ(name->style.weight, Weight::BOLD);
  // Dereferencing and taking the address turns the iterators into plain pointers for the list.
  for (const auto* t : {&*name, &*title}) {
    EXPECT_LE(t->box.bottom(), frame.y + EPS);
    EXPECT_GE(t->box.y, area.y - EPS);
  }
  EXPECT_LT(name->box.right(), title->box.x);
  // The middle is taken over name and title together, since they are centred as one run.
  EXPECT_NEAR((name->box.x + title->box.right()) / 2, frame.center().x, EPS);
}

TEST(NorthChart, ALongNameWrapsOntoTwoLinesThenShrinksThenIsCutShort) {
  const std::string long_name = "Venkata Subramanya Lakshminarayana Sastry Ramachandran";
  struct Case {
    double side;
    std::size_t lines;
    bool cut;
  };
  // Roomy: on two lines at a size above the floor; small: at the floor,
  // where the strip holds one line, cut short with the title after it.
  for (const Case& c : {Case{600, 2, false}, Case{250, 2, false}, Case{150, 1, true}}) {
    SCOPED_TRACE(c.side);
    RecordingSurface surface;
    ChartPicture chart = labelled_chart(2);
    chart.name = long_name;
    chart.title = "Navamsa";
    const Rect area{0, 0, c.side, c.side * 1.2};
    // The label minimum is set below the caption's default of 7, so a caption that used the wrong
    // floor would come out too small and fail.
    draw_chart(surface, area, chart, ChartStyle::NORTH_INDIAN, {.smallest_text = 5});
    const Rect frame = chart_frame(area, ChartStyle::NORTH_INDIAN);
    std::vector<TextShape> names;
    const TextShape* title = nullptr;
    const auto texts = surface.texts();
    for (const auto& t : texts) {
      if (t.box.bottom() > frame.y + EPS) continue;  // inside the chart
      if (t.text == "Navamsa") title = &t;
      // The name's lines are the bold texts above the frame; the title there is regular.
      if (t.style.weight == Weight::BOLD) names.push_back(t);
    }
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(names.size(), c.lines);
    for (const auto& t : names) {
      EXPECT_GE(t.box.x, frame.x - EPS);
      EXPECT_LE(t.box.right(), frame.right() + EPS);
      EXPECT_GE(t.box.y, area.y - EPS);
      EXPECT_DOUBLE_EQ(t.style.size, title->style.size);
      EXPECT_GE(t.style.size, 7);  // the caption's floor, above the labels'
    }
    if (c.lines == 2) {
      EXPECT_LT(names[0].box.bottom(), names[1].box.y + EPS);
    }
    // The title ends the last line.
    EXPECT_NEAR(title->box.y, names.back().box.y, EPS);
    EXPECT_LT(names.back().box.right(), title->box.x);
    EXPECT_LE(title->box.right(), frame.right() + EPS);
    // The two lines were broken at a space, so one space restores the name.
    const std::string shown = c.lines == 2 ? names[0].text + " " + names[1].text : names[0].text;
    if (c.cut) {
      const std::string ellipsis = "\u2026";
      ASSERT_TRUE(shown.ends_with(ellipsis)) << shown;
      const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
      // The space before the cut must be trimmed, so the ellipsis follows a letter.
      EXPECT_NE(kept.back(), ' ');
      // What is left must be the beginning of the name, with nothing skipped or changed.
      EXPECT_EQ(long_name.substr(0, kept.size()), kept);
      EXPECT_DOUBLE_EQ(names[0].style.size, 7);
    } else {
      EXPECT_EQ(shown, long_name);
      EXPECT_GT(names[0].style.size, 7);
    }
  }
}

TEST(NorthChart, ChartsShownTogetherShareTheSmallestOfTheirCaptionSizes) {
  const Rect area{0, 0, 250, 300};
  ChartPicture short_name = labelled_chart(2);
  short_name.name = "Boy: Ravi";
  short_name.title = "Rasi";
  // Copied so that the two charts differ only in their names.
  ChartPicture long_name = short_name;
  long_name.name = "Girl: Meenakshi Sundareswari Ramalingam Iyer Venkataraman";
  RecordingSurface measuring;
  const double own = north_caption_size(measuring, area, short_name);
  const double shared = std::min(own, north_caption_size(measuring, area, long_name));
  // Without this the shared size would be the short name's own, and the test would show nothing.
  EXPECT_LT(shared, own);  // the long name needs a smaller size
  EXPECT_GE(shared, 7);
  for (const ChartPicture* chart : {&short_name, &long_name}) {
    RecordingSurface surface;
    ChartLook look;
    // Overrides each chart's own choice, as a caller that shows both side by side would do.
    look.caption_size = shared;
    draw_chart(surface, area, *chart, ChartStyle::NORTH_INDIAN, look);
    const Rect frame = chart_frame(area, ChartStyle::NORTH_INDIAN);
    int captions = 0;
    for (const auto& t : surface.texts()) {
      if (t.box.bottom() > frame.y + EPS) continue;
      EXPECT_DOUBLE_EQ(t.style.size, shared) << t.text;
      ++captions;
    }
    // At least the name and the title must have been seen, so the size check can't pass on an
    // empty caption.
    EXPECT_GE(captions, 2);
  }
}

TEST(NorthChart, ACutNameKeepsWholeCharacters) {
  RecordingSurface surface;
  ChartPicture chart;
  chart.ascendant_sign = 1;
  // Two-byte letters: a cut between their bytes would leave broken UTF-8.
  chart.name =
      "\u00C9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9 "
      "\u00C9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9";
  chart.title = "Rasi";
  // At side 100 the strip is 9 high, which holds a single line at the caption's minimum of 7, so
  // this name has to be cut.
  draw_chart(surface, {0, 0, 100, 120}, chart, ChartStyle::NORTH_INDIAN, {.smallest_text = 7});
  for (const auto& t : surface.texts()) {
    if (t.style.weight != Weight::BOLD) continue;
    ASSERT_TRUE(t.text.ends_with("\u2026"));
    // The ellipsis takes three bytes in UTF-8.
    const std::string kept = t.text.substr(0, t.text.size() - 3);
    // Lossy decoding changes broken sequences, so getting the same text back shows that the cut
    // fell between characters.
    EXPECT_EQ(decode_utf8_lossy(kept), kept);
    EXPECT_EQ(chart.name.substr(0, kept.size()), kept);
  }
}

TEST(Chart, SmallChartsKeepNumbersAndLinesReadable) {
  struct Case {
    ChartStyle style;
    double side;
    double smallest_number;  // at least
    double largest_number;   // at most
  };
  // At 400 the wanted size is 13.6, above the minimum of 7. At 170 it is 5.78 and is raised to 7.
  // At 80 the houses allow at most 4.08, so the minimum can't be reached.
  const Case cases[] = {
      {ChartStyle::NORTH_INDIAN, 400, 400 * 0.034, 400 * 0.034},
      {ChartStyle::NORTH_INDIAN, 170, 7, 7},
      // Too small for the floor: as large as the houses allow.
      {ChartStyle::NORTH_INDIAN, 80, 80 * 0.034, 80 * 0.051},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    RecordingSurface surface;
    ChartLook look;
    look.smallest_text = 7;
    look.thinnest_line = 1.25;
    draw_chart(surface, {0, 0, c.side, c.side * 1.2}, labelled_chart(4), c.style, look);
    int numbers = 0;
    for (const auto& t : surface.texts()) {
      // Sample labels begin with "S", so a leading digit picks out the sign numbers.
      if (t.text.empty() || !std::isdigit(static_cast<unsigned char>(t.text[0]))) continue;
      ++numbers;
      EXPECT_GE(t.style.size, c.smallest_number - EPS);
      EXPECT_LE(t.style.size, c.largest_number + EPS);
    }
    EXPECT_EQ(numbers, 12);
    for (const auto& line : surface.strokes()) EXPECT_GE(line.stroke.width, 1.25);
  }
  // The South chart's lines too.
  RecordingSurface south;
  ChartLook look;
  look.thinnest_line = 0.8;
  // At side 100 the inner and outer lines would be 0.35 and 0.6 wide, so both depend on the
  // minimum of 0.8.
  draw_chart(south, {0, 0, 100, 100}, labelled_chart(4), ChartStyle::SOUTH_INDIAN, look);
  // With no strokes recorded the loop below would pass without checking anything.
  ASSERT_FALSE(south.strokes().empty());
  for (const auto& line : south.strokes()) EXPECT_GE(line.stroke.width, 0.8);
}

TEST(Chart, AnAscendantOutsideTheSignsIsRefused) {
  for (const auto style : {ChartStyle::SOUTH_INDIAN, ChartStyle::NORTH_INDIAN}) {
    // The values just outside either end, and a negative one.
    for (const int ascendant : {0, 13, -1}) {
      RecordingSurface surface;
      ChartPicture chart;
      chart.ascendant_sign = ascendant;
      EXPECT_THROW(draw_chart(surface, {0, 0, 100, 100}, chart, style), std::out_of_range);
      // The refusal has to come before the background is painted, so nothing may be recorded.
      EXPECT_TRUE(surface.shapes.empty());
    }
  }
}

}  // namespace
}  // namespace orvanel::drawing
