#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "match/ashtakoota.h"
#include "match/couple_reading.h"
#include "match/grid_row.h"
#include "match/match_rules.h"

// The master compatibility score of a couple and the result grid that both
// the window and the report show.
namespace orvanel {

// The 23 rows of the result grid, in their fixed order: a view of the reading.
std::vector<GridRow> result_grid(const CoupleReading& reading);

// "B: 1, Libra | G: 2, Aquarius": each Moon's navamsa number within its sign
// and the sign of that navamsa.
std::string moon_navamsa_text(const CoupleReading& reading);

struct ComprehensiveMatch {
  std::vector<GridRow> grid_data;  // 23 rows in fixed order
  double final_score = 0;          // 0..100
  std::string assessment;
};

ComprehensiveMatch compute_comprehensive_match(const PersonChart& boy, const PersonChart& girl,
                                               KootaTables tables = KootaTables::CLASSICAL);
ComprehensiveMatch compute_comprehensive_match(const PersonChart& boy, const PersonChart& girl,
                                               const MatchRules& rules);

enum class Side { BOY, GIRL };

// "Boy" or "Girl".
std::string_view side_name(Side side);

// Both charts of a couple and their reading; the grid, the score and the
// verdict are the reading's, kept as the views show them.
struct MatchResult {
  PersonChart boy;
  PersonChart girl;
  std::vector<GridRow> grid_data;
  double final_score = 0;
  std::string assessment;
  KootaTables tables = KootaTables::CLASSICAL;  // the Nadi and Rajju tables the scores used
  CoupleReading reading;

  const PersonChart& chart(Side side) const { return side == Side::BOY ? boy : girl; }
  const PersonReading& person(Side side) const {
    return side == Side::BOY ? reading.boy : reading.girl;
  }
  const MatchRules& rules() const { return reading.rules; }
};

// The boy's chart file is read first, so its error is the one reported when
// both files are unusable. Throws orvanel::Error as compute_person_chart.
// The reading holds the dashas when `as_of` is given.
MatchResult match_charts(const std::string& boy_path, const std::string& girl_path,
                         KootaTables tables = KootaTables::CLASSICAL);
MatchResult match_charts(PersonChart boy, PersonChart girl,
                         KootaTables tables = KootaTables::CLASSICAL);
MatchResult match_charts(const std::string& boy_path, const std::string& girl_path,
                         const MatchRules& rules,
                         std::optional<std::chrono::year_month_day> as_of = std::nullopt);
MatchResult match_charts(PersonChart boy, PersonChart girl, const MatchRules& rules,
                         std::optional<std::chrono::year_month_day> as_of = std::nullopt);

// Bands of the verdict colour, taken from the unrounded score.
enum class ScoreBand { HIGH, MIDDLE, LOW };  // 70 and up, 50 and up, below 50
ScoreBand score_band(double final_score);

// "Final Compatibility Score: {score with one decimal} / 100\n{assessment}".
std::string summary_line(double final_score, std::string_view assessment);

}  // namespace orvanel
