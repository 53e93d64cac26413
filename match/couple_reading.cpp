/*
 * Turns two birth charts and one set of rules into a single couple reading. Each chart is first
 * reduced to match factors, which feed both the pair score and that person's part of the reading.
 * The koota rows and their total are then worked out here, while the percentage, navamsa and final
 * scores are copied from the pair score. Porutham and dosha findings go back to the full charts,
 * and dashas are added only when a day is given.
 */
#include "match/couple_reading.h"

#include <cstddef>

#include "base/floor_division.h"
#include "chart/birth_chart.h"
#include "chart/tables.h"
#include "match/pair_score.h"

namespace orvanel {

namespace {

// The factors must come from the same chart, since the result mixes values read from both.
PersonReading person_reading(const PersonChart& chart, const MatchFactors& factors,
                             KootaTables tables) {
  PersonReading person;
  person.moon_sign = chart.moon_sign;
  person.nakshatra = chart.nakshatra_idx;
  person.pada = pada_of(chart.positions[Body::MOON]);
  person.rajju = rajju_group(chart.nakshatra_idx, tables);
  // The navamsa's sign follows from the same sign and number the score reads.
  person.moon_navamsa = factors.moon_navamsa;
  person.navamsa_sign = navamsa_sign(factors.moon_sign, factors.moon_navamsa);
  person.mars = mars_houses(chart.positions);
  person.mangal = factors.mangal;
  person.karakas = jaimini_karakas(chart.positions);
  return person;
}

StreeDeerghaGrade stree_deergha_grade(int count) {
  // Both comparisons are strict and the higher threshold goes first: 16 is excellent, 15 and 10
  // are average, 9 is poor. Swapped, 16 would stop at average.
  if (count > STREE_DEERGHA_NORTH_EXCELLENT) return StreeDeerghaGrade::EXCELLENT;
  if (count > STREE_DEERGHA_NORTH_NEEDED) return StreeDeerghaGrade::AVERAGE;
  return StreeDeerghaGrade::POOR;
}

}  // namespace

CoupleReading read_couple(const PersonChart& boy, const PersonChart& girl, const MatchRules& rules,
                          std::optional<std::chrono::year_month_day> as_of) {
  const KootaTables tables = rules.koota_tables;
  // Derived once and shared by the score, the koota rows and the dosha findings, so all three
  // follow the same rules.
  const KootaRules koota_rules = rules.koota_rules();
  const MatchFactors boy_factors = match_factors(boy, rules.doshas.mangal);
  const MatchFactors girl_factors = match_factors(girl, rules.doshas.mangal);
  // The numbers come from the one place that a ranking of many pairs uses too.
  const PairScore score = score_pair(boy_factors, girl_factors, koota_rules);

  CoupleReading reading;
  reading.rules = rules;
  reading.boy = person_reading(boy, boy_factors, tables);
  reading.girl = person_reading(girl, girl_factors, tables);

  const MoonStar boy_moon = moon_star(boy);
  const MoonStar girl_moon = moon_star(girl);
  reading.ashtakoota_total = ScoreValue::whole(0);
  for (std::size_t i = 0; i < KOOTA_COUNT; ++i) {
    const Koota koota = KOOTAS[i];
    ScoreValue points = koota_points(koota, boy_moon, girl_moon, koota_rules);
    std::string_view restored_by;
    if (koota == Koota::NADI) restored_by = score.nadi_restored_by;
    if (koota == Koota::BHAKOOTA) restored_by = score.bhakoota_restored_by;
    // A restored dosha gets the koota's full points before the sum, so the row and the total
    // agree. Other kootas keep an empty name and their own points.
    if (!restored_by.empty()) points = ScoreValue::whole(koota_max(koota));
    reading.ashtakoota_total = reading.ashtakoota_total + points;
    reading.kootas[i] = {koota, points, koota_max(koota),
                         koota_attributes(koota, boy_moon, girl_moon, koota_rules), restored_by};
  }
  reading.ashtakoota_percentage = score.ashtakoota_percentage;

  // The difference can be negative, so a floored modulo wraps it: boy 2 and girl 25 give -23,
  // which wraps to 4 and counts as 5. Equal stars count as 1.
  reading.stree_deergha = floor_mod(boy.nakshatra_idx - girl.nakshatra_idx, 27) + 1;
  reading.stree_deergha_grade = stree_deergha_grade(reading.stree_deergha);
  reading.rajju_differs = reading.boy.rajju != reading.girl.rajju;
  reading.nakshatra_score = score.nakshatra_score;
  reading.soul_points =
      friendship_points(reading.boy.karakas.atmakaraka, reading.girl.karakas.atmakaraka);
  reading.navamsa_score = score.navamsa_score;
  reading.final_score = score.final_score;
  reading.assessment = assessment_for(score.final_score);

  reading.porutham = compute_porutham(boy, girl, rules.porutham, tables);
  reading.doshas = dosha_findings(boy, girl, koota_rules, rules.doshas);
  if (as_of) reading.dasha = read_couple_dasha(boy, girl, rules, *as_of);
  return reading;
}

CoupleDasha read_couple_dasha(const PersonChart& boy, const PersonChart& girl,
                              const MatchRules& rules, std::chrono::year_month_day as_of) {
  CoupleDasha dasha{as_of,
                    vimshottari_dasha(boy, rules.dasha_year_days),
                    vimshottari_dasha(girl, rules.dasha_year_days),
                    {}};
  // Filled last because it compares the two finished dashas.
  dasha.sandhi = dasha_sandhi(dasha.boy, dasha.girl, as_of, rules.dasha_sandhi_months);
  return dasha;
}

}  // namespace orvanel
