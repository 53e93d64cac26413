#include "match/comprehensive_match.h"

#include <utility>

#include "base/floor_division.h"
#include "base/numbers.h"
#include "chart/tables.h"
#include "match/ashtakoota.h"
#include "match/indicators.h"

namespace orvanel {

namespace {

// 25/6 as the double the weighting uses; 6 times it rounds to exactly 25.
constexpr double GANA_WEIGHT = 4.166666666666667;
constexpr double YONI_WEIGHT = 6.25;

std::string text(std::string_view s) { return std::string(s); }

GridRow category_row(std::string category) { return {std::move(category), "", "", ""}; }

GridRow data_row(std::string parameter, std::string value, std::string interpretation) {
  return {"", std::move(parameter), std::move(value), std::move(interpretation)};
}

std::string assessment_for(double final_score) {
  if (final_score >= 80) return "EXCELLENT MATCH - Highly compatible in all parameters";
  if (final_score >= 70) return "VERY GOOD MATCH - Strong compatibility with minor considerations";
  if (final_score >= 60) return "GOOD MATCH - Generally compatible with some areas for attention";
  if (final_score >= 50)
    return "AVERAGE MATCH - Mixed compatibility, requires careful consideration";
  return "CHALLENGING MATCH - Significant differences need resolution";
}

}  // namespace

ComprehensiveMatch compute_comprehensive_match(const PersonChart& boy, const PersonChart& girl) {
  AshtakootaResult ashtakoota = compute_ashtakoota(boy, girl);
  const double ashtakoota_percentage = ashtakoota.total.value / 36.0 * 100;

  const NakshatraRow& n1 = nakshatra_row(boy.nakshatra_idx);
  const NakshatraRow& n2 = nakshatra_row(girl.nakshatra_idx);
  const std::string rajju1 = rajju_of(boy.nakshatra_idx);
  const std::string rajju2 = rajju_of(girl.nakshatra_idx);
  const bool rajju_differs = rajju1 != rajju2;

  // Added in exactly this order: another order can change the last bit and
  // with it how an exact tie is written.
  const double yoni_part = yoni_points(n1.yoni, n2.yoni).value * YONI_WEIGHT;
  const double gana_part = gana_points(n1.gana, n2.gana).value * GANA_WEIGHT;
  const double nadi_part = nadi_points(n1.nadi, n2.nadi).value == 8 ? 25.0 : 0.0;
  const double rajju_part = rajju_differs ? 25.0 : 0.0;
  const double nakshatra_score = ((yoni_part + gana_part) + nadi_part) + rajju_part;

  // Counted from the girl's star to the boy's.
  const int sd = floor_mod(boy.nakshatra_idx - girl.nakshatra_idx, 27) + 1;
  std::string sd_value;
  std::string sd_text;
  if (sd > 15) {
    sd_value = "Excellent";
    sd_text = "Boy is " + format_integer(sd) + " stars away (Highly Auspicious)";
  } else if (sd > 9) {
    sd_value = "Average";
    sd_text = "Boy is " + format_integer(sd) + " stars away (Acceptable)";
  } else {
    sd_value = "Poor (Dosha)";
    sd_text = "Boy is only " + format_integer(sd) + " stars away (Inauspicious)";
  }

  const JaiminiKarakas k1 = jaimini_karakas(boy.positions);
  const JaiminiKarakas k2 = jaimini_karakas(girl.positions);
  const double soul = friendship_points(k1.atmakaraka, k2.atmakaraka);
  const char* soul_text = soul >= 4   ? "Excellent (Friends)"
                          : soul == 3 ? "Average (Neutral)"
                                      : "Challenging (Enemies)";

  const int nav1 = navamsa_of(boy.positions[Body::MOON]);
  const int nav2 = navamsa_of(girl.positions[Body::MOON]);
  const int nav_diff = nav1 > nav2 ? nav1 - nav2 : nav2 - nav1;
  int navamsa_score = 40;
  const char* navamsa_text = "Challenging";
  if (nav_diff <= 2) {
    navamsa_score = 100;
    navamsa_text = "Excellent";
  } else if (nav_diff <= 4) {
    navamsa_score = 80;
    navamsa_text = "Good";
  } else if (nav_diff <= 6) {
    navamsa_score = 60;
    navamsa_text = "Average";
  }

  const MangalDosha m1 = mangal_dosha(boy.positions);
  const MangalDosha m2 = mangal_dosha(girl.positions);
  std::string mangal_text;
  if (m1 == MangalDosha::ABSENT && m2 == MangalDosha::ABSENT) {
    mangal_text = "Excellent - No Dosha. None required";
  } else if (m1 == MangalDosha::PRESENT && m2 == MangalDosha::PRESENT) {
    mangal_text = "Good - Dosha cancels. Mild remedies suggested";
  } else {
    mangal_text = "Challenging - One-sided dosha. Professional remedies required";
  }

  ComprehensiveMatch result;
  result.final_score =
      ((nakshatra_score + ashtakoota_percentage) + static_cast<double>(navamsa_score)) / 3;
  result.assessment = assessment_for(result.final_score);

  auto& grid = result.grid_data;
  grid.reserve(23);
  grid.push_back(category_row("NAKSHATRA & STREE DEERGHA"));
  grid.push_back(data_row("Boy's Moon Nakshatra", text(n1.name),
                          "Lord: " + text(n1.lord) + ", Nature: " + text(n1.nature)));
  grid.push_back(data_row("Girl's Moon Nakshatra", text(n2.name),
                          "Lord: " + text(n2.lord) + ", Nature: " + text(n2.nature)));
  grid.push_back(data_row("Stree Deergha (Distance)", sd_value, sd_text));
  grid.push_back(data_row("Rajju Dosha", rajju_differs ? "Absent (Safe)" : "Present (Dosha)",
                          "Boy: " + rajju1 + " | Girl: " + rajju2));
  grid.push_back(data_row("Nakshatra Master Score", format_one_decimal(nakshatra_score) + " / 100",
                          "Yoni, Gana, Nadi, Rajju weighted score"));

  grid.push_back(category_row("ASHTAKOOTA MATCHING (36 Points)"));
  for (KootaResult& k : ashtakoota.kootas) {
    std::string value = format_score(k.score) + " / " + format_integer(k.max);
    grid.push_back(
        data_row(text(koota_label(k.koota)), std::move(value), std::move(k.interpretation)));
  }
  grid.push_back(data_row("Total Ashtakoota Points", format_score(ashtakoota.total) + " / 36",
                          "(" + format_one_decimal(ashtakoota_percentage) + "% compatibility)"));

  grid.push_back(category_row("JAIMINI KARAKA ANALYSIS"));
  grid.push_back(data_row("Atmakaraka (Soul Level)", "Boy: " + text(body_name(k1.atmakaraka)),
                          "Girl: " + text(body_name(k2.atmakaraka))));
  grid.push_back(data_row("Darakaraka (Spouse Level)", "Boy: " + text(body_name(k1.darakaraka)),
                          "Girl: " + text(body_name(k2.darakaraka))));
  grid.push_back(
      data_row("Soul Compatibility (AK)", soul_text, "Based on natural planetary friendship"));

  grid.push_back(category_row("NAVAMSA & MANGAL DOSHA"));
  grid.push_back(data_row("Moon Navamsa Compatibility", navamsa_text,
                          "Score: " + format_integer(navamsa_score) + " / 100 (B: " +
                              format_integer(nav1) + " | G: " + format_integer(nav2) + ")"));
  grid.push_back(data_row(
      "Mangal Dosha Analysis",
      "B: " + text(mangal_dosha_text(m1)) + " | G: " + text(mangal_dosha_text(m2)), mangal_text));
  return result;
}

std::string_view side_name(Side side) { return side == Side::BOY ? "Boy" : "Girl"; }

MatchResult match_charts(const std::string& boy_path, const std::string& girl_path) {
  PersonChart boy = process_person_matchmaking(boy_path);
  PersonChart girl = process_person_matchmaking(girl_path);
  return match_charts(std::move(boy), std::move(girl));
}

MatchResult match_charts(PersonChart boy, PersonChart girl) {
  ComprehensiveMatch match = compute_comprehensive_match(boy, girl);
  return {std::move(boy), std::move(girl), std::move(match.grid_data), match.final_score,
          std::move(match.assessment)};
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
