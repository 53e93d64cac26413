#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/birth_chart.h"
#include "drawing/chart_drawing.h"

// A birth chart as the window and the report show it: the pictures' labels
// and the positions table's texts, made in one place so the two agree.
namespace orvanel::drawing {

enum class Division { RASI, NAVAMSA };

// The values of the chart_style setting and of orvanel-cli's --charts.
std::string_view chart_style_name(ChartStyle style);  // "south", "north"
std::optional<ChartStyle> chart_style_named(std::string_view name);

// "Rasi" or "Navamsa" in the centre, the labels "Su", "Sa(R)", ... in each
// sign, the Ascendant's sign marked.
ChartPicture birth_chart_picture(const BirthChart& chart, Division division, std::string name);

inline constexpr std::size_t POSITION_COLUMNS = 6;
using PositionRow = std::array<std::string, POSITION_COLUMNS>;

inline constexpr std::array<std::string_view, POSITION_COLUMNS> POSITION_HEADINGS = {
    "Body", "Sign", "Degree", "Nakshatra", "Pada", "Retro"};

// One row per body in chart order: name, sign, DD°MM'SS" within the sign,
// nakshatra, pada 1..4 and "(R)" for a retrograde planet.
std::vector<PositionRow> position_rows(const BirthChart& chart);

}  // namespace orvanel::drawing
