/*
 * Registers the `chart` and `index-record` subcommands, each of which prints what one .jhd file
 * holds as JSON on standard output. add_chart_commands declares the options and callbacks, and the
 * work starts when CLI11 runs the callback of the chosen subcommand. The first path computes the
 * person's chart, derives the birth chart with the chosen node from it and writes both into one
 * ordered object, so keys print in the order they are assigned. The second passes on the record
 * from process_file_indexing.
 */
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/error.h"
#include "chart/birth_chart.h"
#include "chart/chart_file.h"
#include "chart/person_chart.h"
#include "chart/tables.h"
#include "cli/commands.h"

namespace orvanel::cli {

namespace {

nlohmann::ordered_json name_lists(const SignLists& signs) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  // A sign with no bodies still adds an empty array, so an entry's place in the outer array keeps
  // naming its sign.
  for (const auto& bodies : signs) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (ChartBody body : bodies) names.push_back(std::string(chart_body_name(body)));
    out.push_back(std::move(names));
  }
  return out;
}

void print_chart(const std::string& path, bool true_node) {
  const PersonChart chart = or_fail([&] { return compute_person_chart(path); });
  const BirthChart birth = or_fail(
      [&] { return birth_chart_of(chart, true_node ? NodeType::TRUE_NODE : NodeType::MEAN_NODE); });
  nlohmann::ordered_json positions = nlohmann::ordered_json::object();
  for (Body body : BODIES) positions[std::string(body_name(body))] = chart.positions[body];
  nlohmann::ordered_json out;
  out["file"] = chart.file;
  out["positions"] = positions;
  out["moon_sign"] = chart.moon_sign;
  out["nakshatra_idx"] = chart.nakshatra_idx;
  out["nakshatra"] = std::string(chart.nakshatra_info.name);
  out["dt_local"] = format_date_time(chart.dt_local, 'T');
  out["lat"] = chart.raw_data.lat;
  out["lon"] = chart.raw_data.lon;
  out["tz_west"] = chart.raw_data.tz_west;
  out["nodes"] = {{"Rahu", birth[ChartBody::RAHU].longitude},
                  {"Ketu", birth[ChartBody::KETU].longitude}};
  out["rasi"] = name_lists(rasi_signs(birth));
  out["navamsa"] = name_lists(navamsa_signs(birth));
  nlohmann::ordered_json retrograde = nlohmann::ordered_json::array();
  for (ChartBody body : retrograde_bodies(birth))
    retrograde.push_back(std::string(chart_body_name(body)));
  out["retrograde"] = retrograde;
  // The replace handler writes U+FFFD for bytes that are not valid UTF-8, for example in a file
  // name; the default handler would throw.
  std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void print_index_record(const std::string& path) {
  auto record = process_file_indexing(path);
  if (!record) {
    // No record is an answer, not a failure: the function returns normally.
    std::cout << "null\n";
    return;
  }
  nlohmann::ordered_json out;
  out["fullpath"] = record->fullpath;
  out["filename"] = record->filename;
  out["chartname"] = record->chartname;
  out["day"] = record->day;
  out["month"] = record->month;
  out["year"] = record->year;
  out["hour"] = record->hour;
  out["minute"] = record->minute;
  out["place"] = record->place;
  out["country"] = record->country;
  std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace

void add_chart_commands(CLI::App& app) {
  // The option writes into this string and the callback reads it after this function has returned,
  // so the callback's copy of the shared pointer keeps it alive. A local variable would dangle.
  auto chart_path = std::make_shared<std::string>();
  auto true_node = std::make_shared<bool>(false);
  CLI::App* chart = app.add_subcommand("chart", "Print the sidereal chart of a .jhd file as JSON");
  chart->add_option("FILE", *chart_path, "Chart file (.jhd)")->required();
  chart->add_flag("--true-node", *true_node, "Rahu is the true node instead of the mean node");
  chart->callback([chart_path, true_node]() { print_chart(*chart_path, *true_node); });

  auto record_path = std::make_shared<std::string>();
  CLI::App* record = app.add_subcommand(
      "index-record", "Print what indexing stores for a .jhd file as JSON, or null");
  record->add_option("FILE", *record_path, "Chart file (.jhd)")->required();
  record->callback([record_path]() { print_index_record(*record_path); });
}

}  // namespace orvanel::cli
