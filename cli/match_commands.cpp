#include <exception>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"
#include "match/comprehensive_match.h"
#include "match/dosha_exceptions.h"
#include "match/porutham.h"

namespace orvanel::cli {

namespace {

// The whole object is built before anything is written, so a failure leaves
// stdout empty.
nlohmann::ordered_json match_json(const std::string& boy_path, const std::string& girl_path,
                                  KootaTables tables) {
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
  const PoruthamResult porutham = compute_porutham(match.boy.moon_sign, match.boy.nakshatra_idx,
                                                   match.girl.moon_sign, match.girl.nakshatra_idx);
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
  return out;
}

void print_match(const std::string& boy_path, const std::string& girl_path, KootaTables tables) {
  const std::string text = or_fail([&] {
    return match_json(boy_path, girl_path, tables)
        .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  });
  std::cout << text << '\n';
}

}  // namespace

void add_match_commands(CLI::App& app) {
  auto boy_path = std::make_shared<std::string>();
  auto girl_path = std::make_shared<std::string>();
  auto tables = std::make_shared<std::string>("classical");
  CLI::App* match = app.add_subcommand(
      "match", "Match a boy's and a girl's .jhd chart and print the result grid as JSON");
  match->add_option("BOY", *boy_path, "The boy's chart file (.jhd)")->required();
  match->add_option("GIRL", *girl_path, "The girl's chart file (.jhd)")->required();
  add_koota_tables_option(match, *tables);
  match->callback([boy_path, girl_path, tables]() {
    print_match(*boy_path, *girl_path, koota_tables_of(*tables));
  });
}

}  // namespace orvanel::cli
