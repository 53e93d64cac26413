#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rank/partner_ranking.h"

// A ranking as a CSV file (RFC 4180): UTF-8, a header line, CR LF line ends.
namespace orvanel {

// The columns of a ranking, as the header names them.
inline constexpr std::array<std::string_view, 14> RANKING_CSV_COLUMNS = {"Rank",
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
                                                                         "Full Path",
                                                                         "Porutham (of 10)"};

// Begins with a UTF-8 byte-order mark. The numbers as the window shows them,
// with one decimal ("18.5", "27.0"), which a spreadsheet reads as numbers;
// bytes that are not UTF-8 (a path may hold them) become U+FFFD.
std::string ranking_csv(const std::vector<RankedPartner>& ranked);
// The same text handed to `put` in pieces of some tens of kilobytes, for a
// file written as it is made.
void write_ranking_csv(const std::vector<RankedPartner>& ranked,
                       const std::function<void(std::string_view)>& put);

// One field, quoted when it holds a comma, a double quote or a line break;
// one that begins with "=", "+", "-", "@", a tab or a carriage return and is
// no plain number gets a leading apostrophe, so that no spreadsheet runs it
// as a formula.
std::string csv_field(std::string_view text);

}  // namespace orvanel
