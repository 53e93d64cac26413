/*
 * Lays out the birth charts page as blocks: a page break, a heading, two rows of two chart
 * pictures, and one table with both persons' positions. birth_chart_blocks makes the four pictures
 * first and puts them in one shared constant array. Each row's draw callback holds a share of that
 * array, so the pictures outlive the function and are still there when the layout draws. A row
 * gets the whole array and not just its own pair, because North captions are sized over all four.
 */
#include "report/sections/birth_chart_section.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "drawing/birth_chart_view.h"
#include "report/sections/match_report.h"

namespace orvanel {

namespace {

using layout::Color;
using layout::mm;

// Two pictures side by side across the 190 mm column; a North chart needs a
// little more height than width for its caption.
constexpr double PICTURE_HEIGHT = 250;
constexpr double PICTURE_GAP = 12;
constexpr double TABLE_FONT_SIZE = 7;

// person_pictures takes a fresh copy for each drawing, so the caption size it sets there does not
// carry over to another row.
drawing::ChartLook pdf_look() {
  drawing::ChartLook look;
  look.smallest_text = 5;
  look.thinnest_line = 0.5;
  return look;
}

// Every picture of the section, the boy's Rasi and Navamsa, then the girl's.
using SectionPictures = std::array<drawing::ChartPicture, 4>;

// One person's two pictures, the `first` and the next of `all`; North
// captions all take the size the longest of them needs.
layout::Picture person_pictures(std::shared_ptr<const SectionPictures> all, std::size_t first,
                                drawing::ChartStyle style) {
  layout::Picture picture;
  picture.height = PICTURE_HEIGHT;
  // The callback owns its share of the array and copies of the other two values, so it refers to
  // none of this function's locals. It reads `first` and `first + 1` of four pictures, so `first`
  // may be 2 at most.
  picture.draw = [all = std::move(all), first, style](drawing::Surface& surface,
                                                      const drawing::Rect& area) {
    // An area 538 wide gives (538 - 12) / 2 = 263 to each picture.
    const double width = (area.width - PICTURE_GAP) / 2;
    drawing::ChartLook look = pdf_look();
    if (style == drawing::ChartStyle::NORTH_INDIAN) {
      const drawing::Rect one{area.x, area.y, width, area.height};
      // Starts from the first picture's size, so the loop can only lower it. Both rows work this
      // out separately and agree as long as their areas are equally large.
      double size = drawing::north_caption_size(surface, one, all->front(), look);
      for (const auto& chart : *all)
        size = std::min(size, drawing::north_caption_size(surface, one, chart, look));
      look.caption_size = size;
    }
    drawing::draw_chart(surface, {area.x, area.y, width, area.height}, (*all)[first], style, look);
    drawing::draw_chart(surface, {area.x + width + PICTURE_GAP, area.y, width, area.height},
                        (*all)[first + 1], style, look);
  };
  return picture;
}

// The two persons' positions side by side, a narrow empty column between.
layout::Table positions_table(const BirthChartsSection& section) {
  // 2 x 93.5 mm + 3 mm: the 190 mm of the report's other tables.
  const std::vector<double> half = {mm(17), mm(19), mm(16), mm(25), mm(8), mm(8.5)};
  std::vector<double> widths = half;
  widths.push_back(mm(3));
  widths.insert(widths.end(), half.begin(), half.end());
  layout::Table table(widths);

  // Six columns, the gap at index 6, then the girl's from index 7: 13 in all. POSITION_COLUMNS may
  // not exceed the size of `half`, or the boy's cells would run into the gap and the girl's past
  // the end of the row.
  const std::size_t gap = half.size();
  std::vector<layout::Cell> sides(widths.size());
  sides[0] = std::string("Boy");
  sides[gap + 1] = std::string("Girl");
  table.add_row(std::move(sides));
  std::vector<layout::Cell> headings(widths.size());
  for (std::size_t c = 0; c < drawing::POSITION_COLUMNS; ++c) {
    headings[c] = std::string(drawing::POSITION_HEADINGS[c]);
    headings[gap + 1 + c] = std::string(drawing::POSITION_HEADINGS[c]);
  }
  table.add_row(std::move(headings));
  const auto boy = drawing::position_rows(section.boy);
  const auto girl = drawing::position_rows(section.girl);
  // The boy's rows set the count and the girl's are read by the same index, so she needs at least
  // as many.
  for (std::size_t r = 0; r < boy.size(); ++r) {
    std::vector<layout::Cell> row(widths.size());
    for (std::size_t c = 0; c < drawing::POSITION_COLUMNS; ++c) {
      row[c] = boy[r][c];
      row[gap + 1 + c] = girl[r][c];
    }
    table.add_row(std::move(row));
  }

  const int g = static_cast<int>(gap);
  const int last_row = static_cast<int>(table.rows().size()) - 1;
  const Color grey = layout::LIGHTGREY;
  table.font_size(layout::ALL_CELLS, TABLE_FONT_SIZE)
      .padding(layout::ALL_CELLS, {1.5, 1.5, 3, 3})
      .font(layout::row_range(0), layout::Font::HELVETICA_BOLD)
      .font(layout::row_range(1), layout::Font::HELVETICA_BOLD);
  // Each half is styled by itself, columns 0 to 5 and then 7 to 12, so column 6 stays bare and the
  // halves look like two tables. Starting at row 1 leaves the "Boy" and "Girl" row above the
  // boxes.
  for (int first : {0, g + 1}) {
    const int last = first + g - 1;
    table.background({first, 1, last, 1}, Color::hex(0xECF0F1))
        .inner_grid({first, 1, last, last_row}, 0.25, grey)
        .box({first, 1, last, last_row}, 0.5, grey);
  }
  return table;
}

}  // namespace

std::vector<layout::Block> birth_chart_blocks(const MatchResult& match,
                                              const BirthChartsSection& section,
                                              const layout::ParagraphStyle& heading) {
  std::vector<layout::Block> blocks;
  blocks.push_back(layout::PageBreak{});
  blocks.push_back(layout::Paragraph(heading).text("Birth Charts"));
  blocks.push_back(layout::Spacer{4});
  // Each picture names its side and the person.
  const auto caption = [&](Side side) {
    // Names come from `match` but charts from `section`, so the caller must pass the same couple
    // in both.
    return std::string(side_name(side)) + ": " + report_person_name(match.chart(side).file);
  };
  const auto pictures = std::make_shared<const SectionPictures>(SectionPictures{
      drawing::birth_chart_picture(section.boy, drawing::Division::RASI, caption(Side::BOY)),
      drawing::birth_chart_picture(section.boy, drawing::Division::NAVAMSA, caption(Side::BOY)),
      drawing::birth_chart_picture(section.girl, drawing::Division::RASI, caption(Side::GIRL)),
      drawing::birth_chart_picture(section.girl, drawing::Division::NAVAMSA, caption(Side::GIRL))});
  blocks.push_back(person_pictures(pictures, 0, section.style));
  blocks.push_back(layout::Spacer{8});
  blocks.push_back(person_pictures(pictures, 2, section.style));
  blocks.push_back(layout::Spacer{10});
  blocks.push_back(positions_table(section));
  return blocks;
}

}  // namespace orvanel
