/*
 * Turns a computed birth chart into the texts that are displayed: labels grouped by sign for a
 * picture, and rows for the positions table. Both read the same chart and use the same retrograde
 * mark. Two further functions translate between a chart style and its name.
 */
#include "drawing/birth_chart_view.h"

#include <utility>

namespace orvanel::drawing {

namespace {

constexpr std::string_view RETROGRADE_MARK = "(R)";

}  // namespace

std::string_view chart_style_name(ChartStyle style) {
  return style == ChartStyle::NORTH_INDIAN ? "north" : "south";
}

std::optional<ChartStyle> chart_style_named(std::string_view name) {
  // Only the exact lower-case names match; "North" or an empty string gives no value.
  if (name == "south") return ChartStyle::SOUTH_INDIAN;
  if (name == "north") return ChartStyle::NORTH_INDIAN;
  return std::nullopt;
}

ChartPicture birth_chart_picture(const BirthChart& chart, Division division, std::string name) {
  const bool rasi = division == Division::RASI;
  const SignLists signs = rasi ? rasi_signs(chart) : navamsa_signs(chart);
  ChartPicture picture;
  for (std::size_t sign = 0; sign < signs.size(); ++sign) {
    for (ChartBody body : signs[sign]) {
      std::string label(chart_body_abbreviation(body));
      if (chart[body].retrograde) label += RETROGRADE_MARK;
      picture.signs[sign].push_back(std::move(label));
    }
  }
  const Placement& ascendant = chart[ChartBody::ASCENDANT];
  // This is a sign number counted from 1, while the label lists are indexed from 0: Leo is 5 here
  // and index 4 there.
  picture.ascendant_sign = rasi ? ascendant.sign : ascendant.navamsa_sign;
  picture.name = std::move(name);
  picture.title = rasi ? "Rasi" : "Navamsa";
  return picture;
}

std::vector<PositionRow> position_rows(const BirthChart& chart) {
  std::vector<PositionRow> rows;
  for (ChartBody body : CHART_BODIES) {
    const Placement& p = chart[body];
    // The cells follow the order of POSITION_HEADINGS. A body that isn't retrograde gets an empty
    // last cell, not a shorter row.
    rows.push_back({std::string(chart_body_name(body)), std::string(sign_name(p.sign)),
                    format_degree_in_sign(p.longitude),
                    std::string(nakshatra_row(p.nakshatra_idx).name), std::to_string(p.pada),
                    p.retrograde ? std::string(RETROGRADE_MARK) : std::string()});
  }
  return rows;
}

}  // namespace orvanel::drawing
