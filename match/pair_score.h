#pragma once

#include <string_view>

#include "chart/person_chart.h"
#include "match/ashtakoota.h"
#include "match/dosha_exceptions.h"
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
  bool moon_late = false;  // in its sign's second 15 degrees

  friend bool operator==(const MatchFactors&, const MatchFactors&) = default;
};

// All from the Moon's, Mars's, the Ascendant's and Venus's longitudes; a
// chart's are those of its positions. The Mangal dosha by `mangal`.
MatchFactors match_factors(const MatchLongitudes& longitudes, const MangalRules& mangal = {});
MatchFactors match_factors(const PersonChart& chart, const MangalRules& mangal = {});

struct PairScore {
  ScoreValue ashtakoota_total;       // of 36
  double ashtakoota_percentage = 0;  // of 100
  double nakshatra_score = 0;        // of 100: Yoni, Gana, Nadi and Rajju weighted
  int navamsa_score = 0;             // 40, 60, 80 or 100
  double final_score = 0;            // 0..100
  // The exception that gave a Nadi or Bhakoota dosha its points back ("N1"),
  // when the rules restore them; empty otherwise.
  std::string_view nadi_restored_by;
  std::string_view bhakoota_restored_by;
};

// The boy's factors first. Throws orvanel::Error for a sign or nakshatra out
// of range, as the koota rules do.
PairScore score_pair(const MatchFactors& boy, const MatchFactors& girl,
                     const KootaRules& rules = {});

// The verdict of a final score, e.g. "GOOD MATCH - Generally compatible with
// some areas for attention".
std::string_view assessment_for(double final_score);

}  // namespace orvanel
