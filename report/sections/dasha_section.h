#pragma once

#include <chrono>
#include <vector>

#include "chart/dasha.h"
#include "match/comprehensive_match.h"
#include "report/layout/page_layout.h"

// The report's Dasha section: each person's balance at birth, the periods
// running on the report's day and the next changes of mahadasha, then the
// couple's coinciding changes.
namespace orvanel {

struct DashaSection {
  std::chrono::year_month_day as_of;  // the day the current periods are taken on
  double year_days = DEFAULT_DASHA_YEAR_DAYS;
  int sandhi_months = DEFAULT_DASHA_SANDHI_MONTHS;
};

// How many of each person's coming mahadasha changes the section lists.
inline constexpr std::size_t REPORT_DASHA_CHANGES = 3;

// The section's blocks, the explanation under the changes in `note`. Dates
// read "05 Mar 1990", as everywhere in the report. Throws orvanel::Error as
// vimshottari_dasha does.
std::vector<layout::Block> dasha_blocks(const MatchResult& match, const DashaSection& section,
                                        const layout::ParagraphStyle& heading,
                                        const layout::ParagraphStyle& body,
                                        const layout::ParagraphStyle& note);

}  // namespace orvanel
