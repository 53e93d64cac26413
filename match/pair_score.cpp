#include "match/pair_score.h"

#include "chart/tables.h"

namespace orvanel {

namespace {

// 25/6 as the double the weighting uses; 6 times it rounds to exactly 25.
constexpr double GANA_WEIGHT = 4.166666666666667;
constexpr double YONI_WEIGHT = 6.25;

int navamsa_points(int boy_navamsa, int girl_navamsa) {
  const int distance =
      boy_navamsa > girl_navamsa ? boy_navamsa - girl_navamsa : girl_navamsa - boy_navamsa;
  if (distance <= 2) return 100;
  if (distance <= 4) return 80;
  if (distance <= 6) return 60;
  return 40;
}

}  // namespace

MatchFactors match_factors(const MatchLongitudes& longitudes) {
  return {sign_of(longitudes.moon), nakshatra_index(longitudes.moon), navamsa_of(longitudes.moon),
          mangal_dosha(longitudes.mars, longitudes.moon, longitudes.ascendant)};
}

MatchFactors match_factors(const PersonChart& chart) {
  // The chart's Moon sign and nakshatra come from the same longitude (see
  // person_chart_of), so the chart takes the one derivation above.
  return match_factors(MatchLongitudes{chart.positions[Body::MOON], chart.positions[Body::MARS],
                                       chart.positions[Body::ASCENDANT]});
}

PairScore score_pair(const MatchFactors& boy, const MatchFactors& girl, KootaTables tables) {
  PairScore score;
  score.ashtakoota_total = ashtakoota_total(MoonStar{boy.moon_sign, boy.nakshatra_idx},
                                            MoonStar{girl.moon_sign, girl.nakshatra_idx}, tables);
  score.ashtakoota_percentage = score.ashtakoota_total.value / 36.0 * 100;

  const NakshatraRow& boy_star = nakshatra_row(boy.nakshatra_idx);
  const NakshatraRow& girl_star = nakshatra_row(girl.nakshatra_idx);
  const bool rajju_differs =
      rajju_group(boy.nakshatra_idx, tables) != rajju_group(girl.nakshatra_idx, tables);
  // Added in exactly this order: another order can change the last bit and
  // with it how an exact tie is written.
  const double yoni_part = yoni_points(boy_star.yoni, girl_star.yoni).value * YONI_WEIGHT;
  const double gana_part = gana_points(boy_star.gana, girl_star.gana).value * GANA_WEIGHT;
  const double nadi_part =
      nadi_points(nadi_of(boy.nakshatra_idx, tables), nadi_of(girl.nakshatra_idx, tables)).value ==
              8
          ? 25.0
          : 0.0;
  const double rajju_part = rajju_differs ? 25.0 : 0.0;
  score.nakshatra_score = ((yoni_part + gana_part) + nadi_part) + rajju_part;

  score.navamsa_score = navamsa_points(boy.moon_navamsa, girl.moon_navamsa);
  score.final_score = ((score.nakshatra_score + score.ashtakoota_percentage) +
                       static_cast<double>(score.navamsa_score)) /
                      3;
  return score;
}

std::string_view assessment_for(double final_score) {
  if (final_score >= 80) return "EXCELLENT MATCH - Highly compatible in all parameters";
  if (final_score >= 70) return "VERY GOOD MATCH - Strong compatibility with minor considerations";
  if (final_score >= 60) return "GOOD MATCH - Generally compatible with some areas for attention";
  if (final_score >= 50)
    return "AVERAGE MATCH - Mixed compatibility, requires careful consideration";
  return "CHALLENGING MATCH - Significant differences need resolution";
}

}  // namespace orvanel
