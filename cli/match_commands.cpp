#include <exception>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "chart/dasha.h"
#include "cli/commands.h"
#include "match/comprehensive_match.h"
#include "match/dosha_exceptions.h"
#include "match/porutham.h"

namespace orvanel::cli {

namespace {

struct DashaOptions {
  std::string as_of;  // today when empty
  std::string year_days = "365.2425";
  int sandhi_months = DEFAULT_DASHA_SANDHI_MONTHS;
};

nlohmann::ordered_json sandhi_json(const MatchResult& match, const DashaOptions& options) {
  const double year_days = dasha_year_days_named(options.year_days).value();
  const VimshottariDasha boy = vimshottari_dasha(match.boy, year_days);
  const VimshottariDasha girl = vimshottari_dasha(match.girl, year_days);
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const DashaSandhi& pair :
       dasha_sandhi(boy, girl, as_of_date(options.as_of), options.sandhi_months)) {
    out.push_back({{"boy_change", format_date(dasha_date(boy, pair.boy.when))},
                   {"boy_from", std::string(dasha_lord_name(pair.boy.from))},
                   {"boy_to", std::string(dasha_lord_name(pair.boy.to))},
                   {"girl_change", format_date(dasha_date(girl, pair.girl.when))},
                   {"girl_from", std::string(dasha_lord_name(pair.girl.from))},
                   {"girl_to", std::string(dasha_lord_name(pair.girl.to))}});
  }
  return out;
}

// The whole object is built before anything is written, so a failure leaves
// stdout empty.
nlohmann::ordered_json match_json(const std::string& boy_path, const std::string& girl_path,
                                  KootaTables tables, const DashaOptions& dasha) {
  const MatchResult match = match_charts(boy_path, girl_path, tables);

  nlohmann::ordered_json grid = nlohmann::ordered_json::array();
  for (const GridRow& row : match.grid_data) {
    grid.push_back({row.category, row.parameter, row.value, row.interpretation});
  }
  nlohmann::ordered_json out;
  out["grid"] = std::move(grid);
  out["final_score"] = match.final_score;
  out["assessment"] = match.assessment;
  out["summary"] = summary_line(match.final_score, match.assessment);
  out["koota_tables"] = koota_tables_name(match.tables);
  nlohmann::ordered_json doshas = nlohmann::ordered_json::array();
  for (const DoshaFinding& finding : dosha_findings(match.boy, match.girl, match.tables)) {
    nlohmann::ordered_json exceptions = nlohmann::ordered_json::array();
    for (const DoshaException& exception : finding.exceptions) {
      exceptions.push_back({{"rule", exception.rule}, {"text", exception.text}});
    }
    doshas.push_back({{"dosha", dosha_name(finding.dosha)},
                      {"exceptions", std::move(exceptions)},
                      {"status", finding.status()}});
  }
  out["doshas"] = std::move(doshas);
  const PoruthamResult porutham = compute_porutham(match.boy, match.girl);
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const PoruthamItem& item : porutham.items) {
    items.push_back({{"name", porutham_name(item.porutham)},
                     {"grade", porutham_grade_name(item.grade)},
                     {"detail", item.detail}});
  }
  out["porutham"] = {{"items", std::move(items)},
                     {"agreed", porutham.agreed},
                     {"essential_agree", porutham.essential_agree},
                     {"agrees", porutham.agrees}};
  out["dasha_sandhi"] = sandhi_json(match, dasha);
  return out;
}

void print_match(const std::string& boy_path, const std::string& girl_path, KootaTables tables,
                 const DashaOptions& dasha) {
  const std::string text = or_fail([&] {
    return match_json(boy_path, girl_path, tables, dasha)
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
  CLI::App* match = app.add_subcommand(
      "match", "Match a boy's and a girl's .jhd chart and print the result grid as JSON");
  match->add_option("BOY", *boy_path, "The boy's chart file (.jhd)")->required();
  match->add_option("GIRL", *girl_path, "The girl's chart file (.jhd)")->required();
  add_koota_tables_option(match, *tables);
  add_dasha_options(*match, dasha->as_of, dasha->year_days, dasha->sandhi_months);
  match->callback([boy_path, girl_path, tables, dasha]() {
    print_match(*boy_path, *girl_path, koota_tables_of(*tables), *dasha);
  });
}

}  // namespace orvanel::cli
