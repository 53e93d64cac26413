/*
 * Turns two birth charts into a matching result: read_couple does the scoring, result_grid writes
 * the reading as 23 text rows, and the final score and assessment are taken from the reading
 * unchanged. compute_comprehensive_match returns those three, while match_charts also hands back
 * the charts and the reading itself. The overloads that take a KootaTables put it into otherwise
 * default MatchRules and forward. The grid computes no score, so a change to scoring belongs in
 * the reading, and a change to wording or row order belongs here.
 */
#include "match/comprehensive_match.h"

#include <utility>

#include "base/floor_division.h"
#include "base/numbers.h"
#include "chart/birth_chart.h"
#include "chart/tables.h"
#include "match/ashtakoota.h"
#include "match/indicators.h"

namespace orvanel {

namespace {

// std::string's operator+ takes no string_view in C++20, so the table names become strings before
// they are joined.
std::string text(std::string_view s) { return std::string(s); }

GridRow category_row(std::string category) { return {std::move(category), "", "", ""}; }

GridRow data_row(std::string parameter, std::string value, std::string interpretation) {
  return {"", std::move(parameter), std::move(value), std::move(interpretation)};
}

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a grade is added. POOR leaves the switch and shares the final return.
std::string_view stree_deergha_value(StreeDeerghaGrade grade) {
  switch (grade) {
    case StreeDeerghaGrade::EXCELLENT:
      return "Excellent";
    case StreeDeerghaGrade::AVERAGE:
      return "Average";
    case StreeDeerghaGrade::POOR:
      break;
  }
  return "Poor (Dosha)";
}

// count includes both ends and runs from the girl's star to the boy's: the same star is 1, and a
// boy one star behind the girl is 27.
std::string stree_deergha_text(int count, StreeDeerghaGrade grade) {
  switch (grade) {
    case StreeDeerghaGrade::EXCELLENT:
      return "Boy is " + format_integer(count) + " stars away (Highly Auspicious)";
    case StreeDeerghaGrade::AVERAGE:
      return "Boy is " + format_integer(count) + " stars away (Acceptable)";
    case StreeDeerghaGrade::POOR:
      break;
  }
  return "Boy is only " + format_integer(count) + " stars away (Inauspicious)";
}

}  // namespace

std::string moon_navamsa_text(const CoupleReading& r) {
  const auto side = [](const PersonReading& p) {
    return format_integer(p.moon_navamsa) + ", " + text(sign_name(p.navamsa_sign));
  };
  return "B: " + side(r.boy) + " | G: " + side(r.girl);
}

// The order of the push_back calls is the order shown, and the tests find rows by position: 3 is
// Stree Deergha, 14 Nadi, 15 the total. A row inserted in the middle shifts those after it.
std::vector<GridRow> result_grid(const CoupleReading& r) {
  const NakshatraRow& boy_star = nakshatra_row(r.boy.nakshatra);
  const NakshatraRow& girl_star = nakshatra_row(r.girl.nakshatra);

  const char* soul_text = r.soul_points >= 4   ? "Excellent (Friends)"
                          : r.soul_points == 3 ? "Average (Neutral)"
                                               : "Challenging (Enemies)";
  // The score is matched by equality, so a value between the steps, say 90, would read
  // "Challenging".
  const char* navamsa_text = r.navamsa_score == 100  ? "Excellent"
                             : r.navamsa_score == 80 ? "Good"
                             : r.navamsa_score == 60 ? "Average"
                                                     : "Challenging";
  // The last branch takes whatever is neither absent on both sides nor present on both, whichever
  // partner has the dosha.
  std::string mangal_text;
  if (r.boy.mangal == MangalDosha::ABSENT && r.girl.mangal == MangalDosha::ABSENT) {
    mangal_text = "Excellent - No Dosha. None required";
  } else if (r.boy.mangal == MangalDosha::PRESENT && r.girl.mangal == MangalDosha::PRESENT) {
    mangal_text = "Good - Dosha cancels. Mild remedies suggested";
  } else {
    mangal_text = "Challenging - One-sided dosha. Professional remedies required";
  }

  std::vector<GridRow> grid;
  // 4 headings and 19 data rows, 8 of them kootas.
  grid.reserve(23);
  grid.push_back(category_row("NAKSHATRA & STREE DEERGHA"));
  grid.push_back(data_row("Boy's Moon Nakshatra", text(boy_star.name),
                          "Lord: " + text(boy_star.lord) + ", Nature: " + text(boy_star.nature)));
  grid.push_back(data_row("Girl's Moon Nakshatra", text(girl_star.name),
                          "Lord: " + text(girl_star.lord) + ", Nature: " + text(girl_star.nature)));
  std::string stree_deergha = stree_deergha_text(r.stree_deergha, r.stree_deergha_grade);
  // With the Poruthams shown too, their Stree Deergha grades the same count
  // by other thresholds: each line says which it uses.
  if (r.rules.tradition != MatchingTradition::NORTH)
    stree_deergha += "; " + stree_deergha_count_note(MatchingTradition::NORTH);
  grid.push_back(data_row("Stree Deergha (Distance)",
                          text(stree_deergha_value(r.stree_deergha_grade)),
                          std::move(stree_deergha)));
  grid.push_back(data_row(
      "Rajju Dosha", r.rajju_differs ? "Absent (Safe)" : "Present (Dosha)",
      "Boy: " + text(rajju_name(r.boy.rajju)) + " | Girl: " + text(rajju_name(r.girl.rajju))));
  grid.push_back(data_row("Nakshatra Master Score",
                          format_one_decimal(r.nakshatra_score) + " / 100",
                          "Yoni, Gana, Nadi, Rajju weighted score"));

  grid.push_back(category_row("ASHTAKOOTA MATCHING (36 Points)"));
  // The text of a restored koota is looked up with score 0 instead of k.points, because a good
  // score would pick the favourable wording. Both Moon signs go along since Bhakoota names its
  // dosha from the count between them: signs 1 and 2 with score 0 give the 2/12 text.
  for (const KootaReading& k : r.kootas) {
    // A restored koota still names the dosha that the exception lifted.
    grid.push_back(data_row(
        text(koota_label(k.koota)), format_score(k.points) + " / " + format_integer(k.max),
        k.restored_by.empty()
            ? koota_interpretation(k.koota, k.points.value, r.boy.moon_sign, r.girl.moon_sign)
            : "Restored by exception " + text(k.restored_by) + ". " +
                  koota_interpretation(k.koota, 0, r.boy.moon_sign, r.girl.moon_sign)));
  }
  // 36 is 1 + 2 + ... + 8, the maxima of the eight kootas. The total keeps its kind, so both "25"
  // and "33.0" can appear, while the percentage has one decimal either way.
  grid.push_back(data_row("Total Ashtakoota Points", format_score(r.ashtakoota_total) + " / 36",
                          "(" + format_one_decimal(r.ashtakoota_percentage) + "% compatibility)"));

  grid.push_back(category_row("JAIMINI KARAKA ANALYSIS"));
  // The two karaka rows carry no verdict: the girl's planet stands in the interpretation column.
  grid.push_back(data_row("Atmakaraka (Soul Level)",
                          "Boy: " + text(body_name(r.boy.karakas.atmakaraka)),
                          "Girl: " + text(body_name(r.girl.karakas.atmakaraka))));
  grid.push_back(data_row("Darakaraka (Spouse Level)",
                          "Boy: " + text(body_name(r.boy.karakas.darakaraka)),
                          "Girl: " + text(body_name(r.girl.karakas.darakaraka))));
  grid.push_back(
      data_row("Soul Compatibility (AK)", soul_text, "Based on natural planetary friendship"));

  grid.push_back(category_row("NAVAMSA & MANGAL DOSHA"));
  grid.push_back(data_row(
      "Moon Navamsa Compatibility", navamsa_text,
      "Score: " + format_integer(r.navamsa_score) + " / 100 (" + moon_navamsa_text(r) + ")"));
  grid.push_back(data_row("Mangal Dosha Analysis",
                          "B: " + text(mangal_dosha_text(r.boy.mangal)) +
                              " | G: " + text(mangal_dosha_text(r.girl.mangal)),
                          mangal_text));
  return grid;
}

ComprehensiveMatch compute_comprehensive_match(const PersonChart& boy, const PersonChart& girl,
                                               KootaTables tables) {
  MatchRules rules;
  rules.koota_tables = tables;
  return compute_comprehensive_match(boy, girl, rules);
}

ComprehensiveMatch compute_comprehensive_match(const PersonChart& boy, const PersonChart& girl,
                                               const MatchRules& rules) {
  // The reading ends with this function, so the assessment is copied into a string that the result
  // owns.
  const CoupleReading reading = read_couple(boy, girl, rules);
  return {result_grid(reading), reading.final_score, std::string(reading.assessment)};
}

std::string_view side_name(Side side) { return side == Side::BOY ? "Boy" : "Girl"; }

// The MatchRules overloads have no default for their third parameter, so a call with two arguments
// can only mean a KootaTables overload and is not ambiguous.
MatchResult match_charts(const std::string& boy_path, const std::string& girl_path,
                         KootaTables tables) {
  MatchRules rules;
  rules.koota_tables = tables;
  return match_charts(boy_path, girl_path, rules);
}

MatchResult match_charts(PersonChart boy, PersonChart girl, KootaTables tables) {
  MatchRules rules;
  rules.koota_tables = tables;
  return match_charts(std::move(boy), std::move(girl), rules);
}

MatchResult match_charts(const std::string& boy_path, const std::string& girl_path,
                         const MatchRules& rules,
                         std::optional<std::chrono::year_month_day> as_of) {
  // Two separate statements fix the order of reading. As arguments of one call the files could be
  // read in either order, and the reported error with them.
  PersonChart boy = compute_person_chart(boy_path);
  PersonChart girl = compute_person_chart(girl_path);
  return match_charts(std::move(boy), std::move(girl), rules, as_of);
}

MatchResult match_charts(PersonChart boy, PersonChart girl, const MatchRules& rules,
                         std::optional<std::chrono::year_month_day> as_of) {
  // The reading and the grid are made while the charts are still whole; the return below moves
  // from the charts and the reading. Its initializers follow the member order of MatchResult.
  CoupleReading reading = read_couple(boy, girl, rules, as_of);
  std::vector<GridRow> grid = result_grid(reading);
  const double final_score = reading.final_score;
  std::string assessment(reading.assessment);
  return {std::move(boy),        std::move(girl),    std::move(grid),   final_score,
          std::move(assessment), rules.koota_tables, std::move(reading)};
}

// A NaN fails both comparisons and ends up in LOW.
ScoreBand score_band(double final_score) {
  if (final_score >= 70) return ScoreBand::HIGH;
  if (final_score >= 50) return ScoreBand::MIDDLE;
  return ScoreBand::LOW;
}

// Rounding happens for display alone: 69.9537 is written 70.0, though score_band puts it in
// MIDDLE.
std::string summary_line(double final_score, std::string_view assessment) {
  return "Final Compatibility Score: " + format_one_decimal(final_score) + " / 100\n" +
         std::string(assessment);
}

}  // namespace orvanel
