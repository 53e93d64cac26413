#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rank/partner_ranking.h"

// A ranking as a CSV file (RFC 4180): UTF-8, a header line, CR LF line ends.
namespace orvanel {

// The columns of a ranking, as the header names them.
inline constexpr std::array<std::string_view, 13> RANKING_CSV_COLUMNS = {"Rank",
                                                                         "File",
                                                                         "Place",
                                                                         "Country",
                                                                         "Birth Date",
                                                                         "Ashtakoota (of 36)",
                                                                         "Nakshatra Score",
                                                                         "Navamsa Score",
                                                                         "Mangal Dosha (Boy)",
                                                                         "Mangal Dosha (Girl)",
                                                                         "Final Score",
                                                                         "Assessment",
                                                                         "Full Path"};

// The numbers as numbers a spreadsheet reads ("18.5", the final score as the
// shortest text of its exact double); bytes that are not UTF-8 (a path may
// hold them) become U+FFFD.
std::string ranking_csv(const std::vector<RankedPartner>& ranked);

// One field, quoted when it holds a comma, a double quote or a line break.
std::string csv_field(std::string_view text);

}  // namespace orvanel
