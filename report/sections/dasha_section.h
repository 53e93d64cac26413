#pragma once

#include <vector>

#include "chart/dasha.h"
#include "match/comprehensive_match.h"
#include "report/layout/page_layout.h"

// The report's Dasha section, a view of the reading's dashas: each person's
// balance at birth, the periods running on the day the couple was read as of
// and the next changes of mahadasha, then the couple's coinciding changes.
namespace orvanel {

// How many of each person's coming mahadasha changes the section lists.
inline constexpr std::size_t REPORT_DASHA_CHANGES = 3;

// The section's blocks, the explanation under the changes in `note`. Dates
// read "05 Mar 1990", as everywhere in the report. Throws orvanel::Error when
// the reading holds no dashas (the charts were not matched as of a day).
std::vector<layout::Block> dasha_blocks(const MatchResult& match,
                                        const layout::ParagraphStyle& heading,
                                        const layout::ParagraphStyle& body,
                                        const layout::ParagraphStyle& note);

}  // namespace orvanel
