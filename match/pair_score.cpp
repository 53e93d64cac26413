/*
 * Turns two charts into the numbers used to rank a couple. match_factors reduces each chart's
 * longitudes to a few Moon and Mars values, and score_pair works on those alone, boy first. It
 * sums the kootas, restoring lifted Nadi and Bhakoota points where the rules say so, builds a
 * weighted star score and a navamsa score, and averages the three. The Mangal result is carried in
 * the factors but does not enter the score. assessment_for then puts the final score into words.
 */
#include "match/pair_score.h"

#include "chart/tables.h"

namespace orvanel {

namespace {

// 25/6 as the double the weighting uses; 6 times it rounds to exactly 25.
constexpr double GANA_WEIGHT = 4.166666666666667;
// Full Yoni points, 4, give 25, so Yoni, Gana, Nadi and Rajju each carry a quarter of the 100.
constexpr double YONI_WEIGHT = 6.25;

// The distance is the plain difference and does not wrap round: navamsas 1 and 9 are 8 apart and
// score 40, not 100.
int navamsa_points(int boy_navamsa, int girl_navamsa) {
  const int distance =
      boy_navamsa > girl_navamsa ? boy_navamsa - girl_navamsa : girl_navamsa - boy_navamsa;
  if (distance <= 2) return 100;
  if (distance <= 4) return 80;
  if (distance <= 6) return 60;
  return 40;
}

}  // namespace

MatchFactors match_factors(const MatchLongitudes& longitudes, const MangalRules& mangal) {
  const MarsHouses mars =
      mars_houses(longitudes.mars, longitudes.moon, longitudes.ascendant, longitudes.venus);
  return {sign_of(longitudes.moon), nakshatra_index(longitudes.moon), navamsa_of(longitudes.moon),
          mangal_dosha(mars, mangal), late_in_sign(longitudes.moon)};
}

MatchFactors match_factors(const PersonChart& chart, const MangalRules& mangal) {
  // The chart's Moon sign and nakshatra come from the same longitude (see
  // person_chart_of), so the chart takes the one derivation above.
  return match_factors(
      MatchLongitudes{chart.positions[Body::MOON], chart.positions[Body::MARS],
                      chart.positions[Body::ASCENDANT], chart.positions[Body::VENUS]},
      mangal);
}

namespace {

// The navamsas and padas both run on from Aries in steps of 3 deg 20 min.
MoonPlace moon_place_of(const MatchFactors& f) {
  // Counts navamsas from the start of Aries, four to a star: Gemini's first is (2 * 9 + 1 - 1) % 4
  // + 1 = 3, the third pada of Mrigashira.
  return {f.moon_sign, f.nakshatra_idx, ((f.moon_sign - 1) * 9 + f.moon_navamsa - 1) % 4 + 1};
}

// The first exception that lifts the dosha, when the rules give its points back.
std::string_view restoring_exception(Dosha dosha, const MatchFactors& boy,
                                     const MatchFactors& girl) {
  const auto exceptions = moon_dosha_exceptions(dosha, moon_place_of(boy), moon_place_of(girl));
  return exceptions.empty() ? std::string_view() : exceptions.front().rule;
}

}  // namespace

PairScore score_pair(const MatchFactors& boy, const MatchFactors& girl, const KootaRules& rules) {
  const KootaTables tables = rules.tables;
  const MoonStar boy_moon{boy.moon_sign, boy.nakshatra_idx, boy.moon_late};
  const MoonStar girl_moon{girl.moon_sign, girl.nakshatra_idx, girl.moon_late};
  PairScore score;
  // Held outside the loop because the star score below needs it again, after any restoration.
  ScoreValue nadi = koota_points(Koota::NADI, boy_moon, girl_moon, rules);
  score.ashtakoota_total = ScoreValue::whole(0);
  for (const Koota koota : KOOTAS) {
    ScoreValue points =
        koota == Koota::NADI ? nadi : koota_points(koota, boy_moon, girl_moon, rules);
    // Only a koota at zero can be restored; for those other than Nadi and Bhakoota the pointer
    // stays null and the points stand.
    if (rules.dosha_points == DoshaPoints::RESTORED && points.value == 0) {
      std::string_view* restored = koota == Koota::NADI       ? &score.nadi_restored_by
                                   : koota == Koota::BHAKOOTA ? &score.bhakoota_restored_by
                                                              : nullptr;
      if (restored != nullptr) {
        *restored =
            restoring_exception(koota == Koota::NADI ? Dosha::NADI : Dosha::BHAKOOTA, boy, girl);
        if (!restored->empty()) points = ScoreValue::whole(koota_max(koota));
      }
    }
    // Carries restored points into the star score, so a lifted Nadi dosha raises both the total
    // and nadi_part.
    if (koota == Koota::NADI) nadi = points;
    score.ashtakoota_total = score.ashtakoota_total + points;
  }
  score.ashtakoota_percentage = score.ashtakoota_total.value / 36.0 * 100;

  const NakshatraRow& boy_star = nakshatra_row(boy.nakshatra_idx);
  const NakshatraRow& girl_star = nakshatra_row(girl.nakshatra_idx);
  const bool rajju_differs =
      rajju_group(boy.nakshatra_idx, tables) != rajju_group(girl.nakshatra_idx, tables);
  // Added in exactly this order: another order can change the last bit and
  // with it how an exact tie is written.
  const double yoni_part = yoni_points(boy_star.yoni, girl_star.yoni).value * YONI_WEIGHT;
  const double gana_part =
      gana_points(boy_star.gana, girl_star.gana, rules.gana_table).value * GANA_WEIGHT;
  // All or nothing: only the full 8 points earn the quarter.
  const double nadi_part = nadi.value == 8 ? 25.0 : 0.0;
  const double rajju_part = rajju_differs ? 25.0 : 0.0;
  score.nakshatra_score = ((yoni_part + gana_part) + nadi_part) + rajju_part;

  score.navamsa_score = navamsa_points(boy.moon_navamsa, girl.moon_navamsa);
  // A plain mean. Rohini pada 1 with pada 3 by the default rules: star score 50, 28 of 36 is
  // 77.78, navamsas 4 and 6 give 100, so about 75.93.
  score.final_score = ((score.nakshatra_score + score.ashtakoota_percentage) +
                       static_cast<double>(score.navamsa_score)) /
                      3;
  return score;
}

// Each bound belongs to the higher verdict and the score is compared unrounded, so
// 79.99999999999999 is still VERY GOOD. The tests must run from the highest bound down.
std::string_view assessment_for(double final_score) {
  if (final_score >= 80) return "EXCELLENT MATCH - Highly compatible in all parameters";
  if (final_score >= 70) return "VERY GOOD MATCH - Strong compatibility with minor considerations";
  if (final_score >= 60) return "GOOD MATCH - Generally compatible with some areas for attention";
  if (final_score >= 50)
    return "AVERAGE MATCH - Mixed compatibility, requires careful consideration";
  return "CHALLENGING MATCH - Significant differences need resolution";
}

}  // namespace orvanel
