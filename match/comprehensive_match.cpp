#include "match/comprehensive_match.h"

#include <utility>

#include "base/floor_division.h"
#include "base/numbers.h"
#include "chart/tables.h"
#include "match/ashtakoota.h"
#include "match/indicators.h"
#include "match/pair_score.h"

namespace orvanel {

namespace {

std::string text(std::string_view s) { return std::string(s); }

GridRow category_row(std::string category) { return {std::move(category), "", "", ""}; }

GridRow data_row(std::string parameter, std::string value, std::string interpretation) {
  return {"", std::move(parameter), std::move(value), std::move(interpretation)};
}

}  // namespace

ComprehensiveMatch compute_comprehensive_match(const PersonChart& boy, const PersonChart& girl,
                                               KootaTables tables) {
  AshtakootaResult ashtakoota = compute_ashtakoota(boy, girl, tables);
  const MatchFactors boy_factors = match_factors(boy);
  const MatchFactors girl_factors = match_factors(girl);
  // The numbers come from the one place that a ranking of many pairs uses too.
  const PairScore score = score_pair(boy_factors, girl_factors, tables);

  const NakshatraRow& boy_star = nakshatra_row(boy.nakshatra_idx);
  const NakshatraRow& girl_star = nakshatra_row(girl.nakshatra_idx);
  const std::string_view boy_rajju = rajju_of(boy.nakshatra_idx, tables);
  const std::string_view girl_rajju = rajju_of(girl.nakshatra_idx, tables);
  const bool rajju_differs = boy_rajju != girl_rajju;

  // Counted from the girl's star to the boy's.
  const int stree_deergha = floor_mod(boy.nakshatra_idx - girl.nakshatra_idx, 27) + 1;
  std::string stree_deergha_value;
  std::string stree_deergha_text;
  if (stree_deergha > 15) {
    stree_deergha_value = "Excellent";
    stree_deergha_text =
        "Boy is " + format_integer(stree_deergha) + " stars away (Highly Auspicious)";
  } else if (stree_deergha > 9) {
    stree_deergha_value = "Average";
    stree_deergha_text = "Boy is " + format_integer(stree_deergha) + " stars away (Acceptable)";
  } else {
    stree_deergha_value = "Poor (Dosha)";
    stree_deergha_text =
        "Boy is only " + format_integer(stree_deergha) + " stars away (Inauspicious)";
  }

  const JaiminiKarakas boy_karakas = jaimini_karakas(boy.positions);
  const JaiminiKarakas girl_karakas = jaimini_karakas(girl.positions);
  const double soul = friendship_points(boy_karakas.atmakaraka, girl_karakas.atmakaraka);
  const char* soul_text = soul >= 4   ? "Excellent (Friends)"
                          : soul == 3 ? "Average (Neutral)"
                                      : "Challenging (Enemies)";

  const int boy_navamsa = boy_factors.moon_navamsa;
  const int girl_navamsa = girl_factors.moon_navamsa;
  const int navamsa_score = score.navamsa_score;
  const char* navamsa_text = navamsa_score == 100  ? "Excellent"
                             : navamsa_score == 80 ? "Good"
                             : navamsa_score == 60 ? "Average"
                                                   : "Challenging";

  const MangalDosha boy_mangal = boy_factors.mangal;
  const MangalDosha girl_mangal = girl_factors.mangal;
  std::string mangal_text;
  if (boy_mangal == MangalDosha::ABSENT && girl_mangal == MangalDosha::ABSENT) {
    mangal_text = "Excellent - No Dosha. None required";
  } else if (boy_mangal == MangalDosha::PRESENT && girl_mangal == MangalDosha::PRESENT) {
    mangal_text = "Good - Dosha cancels. Mild remedies suggested";
  } else {
    mangal_text = "Challenging - One-sided dosha. Professional remedies required";
  }

  ComprehensiveMatch result;
  result.final_score = score.final_score;
  result.assessment = assessment_for(result.final_score);

  auto& grid = result.grid_data;
  grid.reserve(23);
  grid.push_back(category_row("NAKSHATRA & STREE DEERGHA"));
  grid.push_back(data_row("Boy's Moon Nakshatra", text(boy_star.name),
                          "Lord: " + text(boy_star.lord) + ", Nature: " + text(boy_star.nature)));
  grid.push_back(data_row("Girl's Moon Nakshatra", text(girl_star.name),
                          "Lord: " + text(girl_star.lord) + ", Nature: " + text(girl_star.nature)));
  grid.push_back(data_row("Stree Deergha (Distance)", stree_deergha_value, stree_deergha_text));
  grid.push_back(data_row("Rajju Dosha", rajju_differs ? "Absent (Safe)" : "Present (Dosha)",
                          "Boy: " + text(boy_rajju) + " | Girl: " + text(girl_rajju)));
  grid.push_back(data_row("Nakshatra Master Score",
                          format_one_decimal(score.nakshatra_score) + " / 100",
                          "Yoni, Gana, Nadi, Rajju weighted score"));

  grid.push_back(category_row("ASHTAKOOTA MATCHING (36 Points)"));
  for (KootaResult& k : ashtakoota.kootas) {
    std::string value = format_score(k.score) + " / " + format_integer(k.max);
    grid.push_back(
        data_row(text(koota_label(k.koota)), std::move(value), std::move(k.interpretation)));
  }
  grid.push_back(
      data_row("Total Ashtakoota Points", format_score(ashtakoota.total) + " / 36",
               "(" + format_one_decimal(score.ashtakoota_percentage) + "% compatibility)"));

  grid.push_back(category_row("JAIMINI KARAKA ANALYSIS"));
  grid.push_back(data_row("Atmakaraka (Soul Level)",
                          "Boy: " + text(body_name(boy_karakas.atmakaraka)),
                          "Girl: " + text(body_name(girl_karakas.atmakaraka))));
  grid.push_back(data_row("Darakaraka (Spouse Level)",
                          "Boy: " + text(body_name(boy_karakas.darakaraka)),
                          "Girl: " + text(body_name(girl_karakas.darakaraka))));
  grid.push_back(
      data_row("Soul Compatibility (AK)", soul_text, "Based on natural planetary friendship"));

  grid.push_back(category_row("NAVAMSA & MANGAL DOSHA"));
  grid.push_back(data_row("Moon Navamsa Compatibility", navamsa_text,
                          "Score: " + format_integer(navamsa_score) +
                              " / 100 (B: " + format_integer(boy_navamsa) +
                              " | G: " + format_integer(girl_navamsa) + ")"));
  grid.push_back(data_row(
      "Mangal Dosha Analysis",
      "B: " + text(mangal_dosha_text(boy_mangal)) + " | G: " + text(mangal_dosha_text(girl_mangal)),
      mangal_text));
  return result;
}

std::string_view side_name(Side side) { return side == Side::BOY ? "Boy" : "Girl"; }

MatchResult match_charts(const std::string& boy_path, const std::string& girl_path,
                         KootaTables tables) {
  PersonChart boy = compute_person_chart(boy_path);
  PersonChart girl = compute_person_chart(girl_path);
  return match_charts(std::move(boy), std::move(girl), tables);
}

MatchResult match_charts(PersonChart boy, PersonChart girl, KootaTables tables) {
  ComprehensiveMatch match = compute_comprehensive_match(boy, girl, tables);
  return {std::move(boy),
          std::move(girl),
          std::move(match.grid_data),
          match.final_score,
          std::move(match.assessment),
          tables};
}

ScoreBand score_band(double final_score) {
  if (final_score >= 70) return ScoreBand::HIGH;
  if (final_score >= 50) return ScoreBand::MIDDLE;
  return ScoreBand::LOW;
}

std::string summary_line(double final_score, std::string_view assessment) {
  return "Final Compatibility Score: " + format_one_decimal(final_score) + " / 100\n" +
         std::string(assessment);
}

}  // namespace orvanel
