#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/error.h"
#include "chart/chart_file.h"
#include "chart/person_chart.h"
#include "chart/tables.h"
#include "cli/commands.h"

namespace orvanel::cli {

namespace {

void print_chart(const std::string& path) {
  PersonChart chart;
  try {
    chart = process_person_matchmaking(path);
  } catch (const Error& error) {
    std::cerr << error.what() << '\n';
    throw CLI::RuntimeError(1);
  }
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
  std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void print_index_record(const std::string& path) {
  auto record = process_file_indexing(path);
  if (!record) {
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
  auto chart_path = std::make_shared<std::string>();
  CLI::App* chart = app.add_subcommand("chart", "Print the sidereal chart of a .jhd file as JSON");
  chart->add_option("FILE", *chart_path, "Chart file (.jhd)")->required();
  chart->callback([chart_path]() { print_chart(*chart_path); });

  auto record_path = std::make_shared<std::string>();
  CLI::App* record = app.add_subcommand(
      "index-record", "Print what indexing stores for a .jhd file as JSON, or null");
  record->add_option("FILE", *record_path, "Chart file (.jhd)")->required();
  record->callback([record_path]() { print_index_record(*record_path); });
}

}  // namespace orvanel::cli
