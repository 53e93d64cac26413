#pragma once

#include <string_view>

#include "chart/person_chart.h"
#include "match/ashtakoota.h"
#include "match/indicators.h"

// The numbers of a couple's match without any text of the result grid, for
// ranking many candidates: the comprehensive match takes its numbers from here.
namespace orvanel {

// What the score takes from one chart.
struct MatchFactors {
  int moon_sign = 1;
  int nakshatra_idx = 0;
  int moon_navamsa = 1;
  MangalDosha mangal = MangalDosha::ABSENT;

  friend bool operator==(const MatchFactors&, const MatchFactors&) = default;
};

// All from the Moon's, Mars's and the Ascendant's longitudes; a chart's are
// those of its positions.
MatchFactors match_factors(const MatchLongitudes& longitudes);
MatchFactors match_factors(const PersonChart& chart);

struct PairScore {
  ScoreValue ashtakoota_total;       // of 36
  double ashtakoota_percentage = 0;  // of 100
  double nakshatra_score = 0;        // of 100: Yoni, Gana, Nadi and Rajju weighted
  int navamsa_score = 0;             // 40, 60, 80 or 100
  double final_score = 0;            // 0..100
};

// The boy's factors first. Throws orvanel::Error for a sign or nakshatra out
// of range, as the koota rules do.
PairScore score_pair(const MatchFactors& boy, const MatchFactors& girl,
                     KootaTables tables = KootaTables::CLASSICAL);

// The verdict of a final score, e.g. "GOOD MATCH - Generally compatible with
// some areas for attention".
std::string_view assessment_for(double final_score);

}  // namespace orvanel
