/*
 * Adds the match subcommand, which reads a boy's and a girl's chart, matches them and prints the
 * result as one indented JSON object. CLI11 fills option variables that the subcommand's callback
 * keeps alive, and the callback hands them to print_match. That resolves the rules, lets
 * match_json build the object, and writes the text last. match_json lays out the grid, doshas,
 * porutham and rules with their wording, then adds the output of reading_json, which gives the
 * same reading as bare names and numbers.
 */
#include <exception>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "chart/birth_chart.h"
#include "chart/dasha.h"
#include "chart/tables.h"
#include "cli/commands.h"
#include "cli/rule_options.h"
#include "match/comprehensive_match.h"
#include "match/couple_reading.h"
#include "match/dosha_exceptions.h"
#include "match/koota_details.h"
#include "match/porutham.h"

namespace orvanel::cli {

namespace {

// These are the values bound by add_dasha_options. Only as_of is read back from here and passed
// on; the match takes its rules from the parsed command through command_rules.
struct DashaOptions {
  std::string as_of;  // today when empty
  std::string year_days = "365.2425";
  int sandhi_months = DEFAULT_DASHA_SANDHI_MONTHS;
};

// Gives one object for each pair of dasha changes, with both partners' dates and lords side by
// side. Each moment is turned into a date with that person's own dasha, so the boy's and the
// girl's must not be swapped. With no pairs the result is an empty array, not null.
nlohmann::ordered_json sandhi_json(const CoupleDasha& dasha) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const DashaSandhi& pair : dasha.sandhi) {
    out.push_back({{"boy_change", format_date(dasha_date(dasha.boy, pair.boy.when))},
                   {"boy_from", std::string(dasha_lord_name(pair.boy.from))},
                   {"boy_to", std::string(dasha_lord_name(pair.boy.to))},
                   {"girl_change", format_date(dasha_date(dasha.girl, pair.girl.when))},
                   {"girl_from", std::string(dasha_lord_name(pair.girl.from))},
                   {"girl_to", std::string(dasha_lord_name(pair.girl.to))}});
  }
  return out;
}

std::string text(std::string_view s) { return std::string(s); }

// The nakshatra is counted from 0 inside the program and from 1 in the output: index 0 is written
// as 1 and index 26 as 27. The moon sign's number is written as it is stored. mangal_dosha is true
// only for PRESENT, so every other value of MangalDosha comes out as false.
nlohmann::ordered_json person_json(const PersonReading& p) {
  return {{"moon_sign", text(sign_name(p.moon_sign))},
          {"moon_sign_number", p.moon_sign},
          {"nakshatra", text(nakshatra_row(p.nakshatra).name)},
          {"nakshatra_number", p.nakshatra + 1},
          {"pada", p.pada},
          {"rajju", text(rajju_name(p.rajju))},
          {"moon_navamsa", p.moon_navamsa},
          {"navamsa_sign", text(sign_name(p.navamsa_sign))},
          {"mars_from_lagna", p.mars.from_lagna},
          {"mars_from_moon", p.mars.from_moon},
          {"mars_from_venus", p.mars.from_venus},
          {"mangal_dosha", p.mangal == MangalDosha::PRESENT},
          {"atmakaraka", text(body_name(p.karakas.atmakaraka))},
          {"darakaraka", text(body_name(p.karakas.darakaraka))}};
}

std::string_view grade_name(StreeDeerghaGrade grade) {
  switch (grade) {
    case StreeDeerghaGrade::EXCELLENT:
      return "excellent";
    case StreeDeerghaGrade::AVERAGE:
      return "average";
    // POOR shares the return after the switch, which also gives a value outside the enum a name.
    // Without a default label the compiler can still warn when a new grade is not handled.
    case StreeDeerghaGrade::POOR:
      break;
  }
  return "poor";
}

// The reading as numbers and names, for scripts.
nlohmann::ordered_json reading_json(const CoupleReading& r) {
  nlohmann::ordered_json kootas = nlohmann::ordered_json::array();
  for (const KootaReading& k : r.kootas) {
    nlohmann::ordered_json koota = {{"name", koota_name(k.koota)},
                                    {"points", k.points.value},
                                    {"max", k.max},
                                    {"boy", k.sides.boy},
                                    {"girl", k.sides.girl}};
    // Only under dosha_points = restored, so that other output is as it was.
    if (!k.restored_by.empty()) koota["restored_by"] = k.restored_by;
    kootas.push_back(std::move(koota));
  }
  nlohmann::ordered_json poruthams = nlohmann::ordered_json::array();
  for (const PoruthamItem& item : r.porutham.items) {
    poruthams.push_back(
        {{"name", porutham_name(item.porutham)}, {"grade", porutham_grade_name(item.grade)}});
  }
  nlohmann::ordered_json doshas = nlohmann::ordered_json::array();
  for (const DoshaFinding& finding : r.doshas) {
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    // Only the rule of each exception goes in here; match_json writes the explaining text and the
    // status of the same findings.
    for (const DoshaException& exception : finding.exceptions) rules.push_back(exception.rule);
    doshas.push_back({{"dosha", dosha_name(finding.dosha)}, {"exceptions", std::move(rules)}});
  }
  nlohmann::ordered_json out;
  out["boy"] = person_json(r.boy);
  out["girl"] = person_json(r.girl);
  out["kootas"] = std::move(kootas);
  out["ashtakoota_total"] = r.ashtakoota_total.value;
  // The eight kootas are worth 1 to 8 points, and 1 + 2 + ... + 8 = 36. The figure is a constant
  // here, not a sum of the max values listed above.
  out["ashtakoota_max"] = 36;
  out["ashtakoota_percentage"] = r.ashtakoota_percentage;
  out["stree_deergha"] = {{"count", r.stree_deergha}, {"grade", grade_name(r.stree_deergha_grade)}};
  out["rajju_differs"] = r.rajju_differs;
  out["nakshatra_score"] = r.nakshatra_score;
  out["soul_points"] = r.soul_points;
  out["navamsa_score"] = r.navamsa_score;
  out["final_score"] = r.final_score;
  // The verdict is the part of the assessment before the first " - ", so "Good - and more" would
  // give "Good". Without that separator find returns npos and substr keeps the whole text.
  out["verdict"] = r.assessment.substr(0, r.assessment.find(" - "));
  out["porutham"] = {{"items", std::move(poruthams)},
                     {"agreed", r.porutham.agreed},
                     {"essential_agree", r.porutham.essential_agree},
                     {"agrees", r.porutham.agrees}};
  out["doshas"] = std::move(doshas);
  // The key is left out altogether when the reading has no dasha, so a script must test for it
  // before reading it.
  if (r.dasha) out["dasha_sandhi"] = sandhi_json(*r.dasha);
  return out;
}

// The whole object is built before anything is written, so a failure leaves
// stdout empty.
nlohmann::ordered_json match_json(const std::string& boy_path, const std::string& girl_path,
                                  const MatchRules& rules, const std::string& as_of) {
  // The day is settled once, before the charts are matched, so the whole match is made for the
  // same day.
  const std::chrono::year_month_day day = as_of_date(as_of);
  const MatchResult match = match_charts(boy_path, girl_path, rules, day);
  const CoupleReading& reading = match.reading;

  nlohmann::ordered_json grid = nlohmann::ordered_json::array();
  for (const GridRow& row : match.grid_data) {
    // Each row becomes an array of four values. nlohmann::json turns braces into an object only
    // when every element is itself a pair that starts with a string.
    grid.push_back({row.category, row.parameter, row.value, row.interpretation});
  }
  // ordered_json prints keys in the order they are added, so moving these assignments changes the
  // order of the output.
  nlohmann::ordered_json out;
  out["schema"] = 2;
  out["grid"] = std::move(grid);
  out["final_score"] = match.final_score;
  out["assessment"] = match.assessment;
  out["summary"] = summary_line(match.final_score, match.assessment);
  out["koota_tables"] = koota_tables_name(match.tables);
  nlohmann::ordered_json doshas = nlohmann::ordered_json::array();
  for (const DoshaFinding& finding : reading.doshas) {
    nlohmann::ordered_json exceptions = nlohmann::ordered_json::array();
    for (const DoshaException& exception : finding.exceptions) {
      exceptions.push_back({{"rule", exception.rule}, {"text", exception.text}});
    }
    doshas.push_back({{"dosha", dosha_name(finding.dosha)},
                      {"exceptions", std::move(exceptions)},
                      {"status", finding.status()}});
  }
  out["doshas"] = std::move(doshas);
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const PoruthamItem& item : reading.porutham.items) {
    items.push_back({{"name", porutham_name(item.porutham)},
                     {"grade", porutham_grade_name(item.grade)},
                     {"detail", item.detail}});
  }
  out["porutham"] = {{"items", std::move(items)},
                     {"agreed", reading.porutham.agreed},
                     {"essential_agree", reading.porutham.essential_agree},
                     {"agrees", reading.porutham.agrees}};
  out["dasha_sandhi"] = sandhi_json(*reading.dasha);
  nlohmann::ordered_json stored = nlohmann::ordered_json::object();
  // The rules come from the match result and not from the rules argument. Starting from object()
  // prints {} when there are none, where an untouched value would print null.
  for (const RuleSetting& rule : rule_settings(match.rules())) stored[rule.name] = rule.value;
  out["rules"] = std::move(stored);
  out["reading"] = reading_json(reading);
  return out;
}

void print_match(const std::string& boy_path, const std::string& girl_path, const CLI::App& command,
                 const std::string& db, const std::string& as_of) {
  const std::string text = or_fail([&] {
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8. The default handler
    // would throw, and one badly encoded text in a chart would cost the whole output.
    return match_json(boy_path, girl_path, command_rules(command, db), as_of)
        .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  });
  std::cout << text << '\n';
}

}  // namespace

void add_match_commands(CLI::App& app) {
  auto boy_path = std::make_shared<std::string>();
  auto girl_path = std::make_shared<std::string>();
  auto tables = std::make_shared<std::string>("classical");
  auto dasha = std::make_shared<DashaOptions>();
  auto db = std::make_shared<std::string>(DB_NAME);
  auto rules = std::make_shared<std::vector<std::string>>();
  CLI::App* match = app.add_subcommand(
      "match", "Match a boy's and a girl's .jhd chart and print the result grid as JSON");
  match->add_option("BOY", *boy_path, "The boy's chart file (.jhd)")->required();
  match->add_option("GIRL", *girl_path, "The girl's chart file (.jhd)")->required();
  add_koota_tables_option(match, *tables);
  add_dasha_options(*match, dasha->as_of, dasha->year_days, dasha->sandhi_months);
  add_match_rule_option(*match, *rules);
  add_rules_db_option(match, *db);
  // The shared pointers are captured by value because the options refer to these objects and CLI11
  // fills them after this function has returned. That is why even those the body does not read are
  // captured. The raw match pointer stays valid because app owns its subcommands.
  match->callback([match, boy_path, girl_path, tables, db, dasha, rules]() {
    print_match(*boy_path, *girl_path, *match, *db, dasha->as_of);
  });
}

}  // namespace orvanel::cli
