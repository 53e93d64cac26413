#pragma once

#include <vector>

#include "chart/birth_chart.h"
#include "drawing/chart_drawing.h"
#include "match/comprehensive_match.h"
#include "report/layout/page_layout.h"

// The report's optional last section: both persons' Rasi and Navamsa
// pictures and their positions tables, on a page of their own.
namespace orvanel {

struct BirthChartsSection {
  drawing::ChartStyle style = drawing::ChartStyle::SOUTH_INDIAN;
  BirthChart boy;
  BirthChart girl;
};

// The section's blocks, headed in the given style; each picture is
// captioned "Boy: {name}" or "Girl: {name}", the name as in the details.
std::vector<layout::Block> birth_chart_blocks(const MatchResult& match,
                                              const BirthChartsSection& section,
                                              const layout::ParagraphStyle& heading);

}  // namespace orvanel
