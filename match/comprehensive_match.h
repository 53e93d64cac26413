#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "match/ashtakoota.h"

// The master compatibility score of a couple and the result grid that both
// the window and the report show.
namespace orvanel {

// A category row has only `category`; a data row has the other three.
struct GridRow {
  std::string category;
  std::string parameter;
  std::string value;
  std::string interpretation;

  bool is_category() const { return !category.empty(); }
  friend bool operator==(const GridRow&, const GridRow&) = default;
};

struct ComprehensiveMatch {
  std::vector<GridRow> grid_data;  // 23 rows in fixed order
  double final_score = 0;          // 0..100
  std::string assessment;
};

ComprehensiveMatch compute_comprehensive_match(const PersonChart& boy, const PersonChart& girl,
                                               KootaTables tables = KootaTables::CLASSICAL);

enum class Side { BOY, GIRL };

// "Boy" or "Girl".
std::string_view side_name(Side side);

// Both charts of a couple and their comprehensive match.
struct MatchResult {
  PersonChart boy;
  PersonChart girl;
  std::vector<GridRow> grid_data;
  double final_score = 0;
  std::string assessment;
  KootaTables tables = KootaTables::CLASSICAL;  // the Nadi and Rajju tables the scores used

  const PersonChart& chart(Side side) const { return side == Side::BOY ? boy : girl; }
};

// The boy's chart file is read first, so its error is the one reported when
// both files are unusable. Throws orvanel::Error as compute_person_chart.
MatchResult match_charts(const std::string& boy_path, const std::string& girl_path,
                         KootaTables tables = KootaTables::CLASSICAL);
MatchResult match_charts(PersonChart boy, PersonChart girl,
                         KootaTables tables = KootaTables::CLASSICAL);

// Bands of the verdict colour, taken from the unrounded score.
enum class ScoreBand { HIGH, MIDDLE, LOW };  // 70 and up, 50 and up, below 50
ScoreBand score_band(double final_score);

// "Final Compatibility Score: {score with one decimal} / 100\n{assessment}".
std::string summary_line(double final_score, std::string_view assessment);

}  // namespace orvanel
