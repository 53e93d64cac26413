/*
 * Prints the dasha periods of one chart, as a table or as JSON. CLI11 fills a shared options
 * struct while parsing, then a callback checks the year length, computes the chart and derives its
 * dasha from it. Both output forms walk the same mahadashas and split each into antardashas as
 * they go. The date parser and the option set near the end serve commands that look at a couple's
 * dashas.
 */
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "base/error.h"
#include "chart/dasha.h"
#include "chart/person_chart.h"
#include "chart/tables.h"
#include "cli/commands.h"

namespace orvanel::cli {

namespace {

struct DashaOptions {
  std::string path;
  // Kept as text so that the option's check compares spellings; print_dasha looks up the number.
  std::string year_days = "365.2425";
  bool json = false;
};

nlohmann::ordered_json period_json(const VimshottariDasha& dasha, const DashaPeriod& period) {
  return {{"lord", std::string(dasha_lord_name(period.lord))},
          {"start", format_date(dasha_date(dasha, period.start))},
          {"end", format_date(dasha_date(dasha, period.end))}};
}

// ordered_json keeps keys in insertion order, so the order of the assignments here is the order
// printed.
nlohmann::ordered_json dasha_json(const std::string& file, const VimshottariDasha& dasha) {
  nlohmann::ordered_json mahadashas = nlohmann::ordered_json::array();
  for (const DashaPeriod& maha : dasha.mahadashas) {
    nlohmann::ordered_json entry = period_json(dasha, maha);
    nlohmann::ordered_json antardashas = nlohmann::ordered_json::array();
    for (const DashaPeriod& antar : sub_periods(maha))
      antardashas.push_back(period_json(dasha, antar));
    entry["antardashas"] = std::move(antardashas);
    mahadashas.push_back(std::move(entry));
  }
  nlohmann::ordered_json out;
  out["chart"] = file;
  out["year_days"] = dasha.year_days;
  out["nakshatra"] = std::string(nakshatra_row(dasha.nakshatra).name);
  out["balance"] = {{"lord", std::string(dasha_lord_name(dasha.birth_lord()))},
                    {"years", dasha.balance_years}};
  out["mahadashas"] = std::move(mahadashas);
  return out;
}

// Pads on the right, counting bytes: "Start" at width 12 gets 7 spaces. Text already at the width
// or beyond comes back whole, and the size check keeps the unsigned subtraction from wrapping.
std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string dasha_text(const std::string& file, const VimshottariDasha& dasha) {
  std::ostringstream out;
  out << "Chart: " << escaped_for_terminal(file) << '\n';
  out << "Moon's nakshatra: " << nakshatra_row(dasha.nakshatra).name << '\n';
  out << "Balance at birth: " << dasha_lord_name(dasha.birth_lord()) << " "
      << format_dasha_years(dasha.balance_years, dasha.year_days) << '\n';
  out << "Year of " << dasha_year_days_name(dasha.year_days)
      << " days; dates in the birth place's zone\n\n";
  out << padded("Mahadasha", 12) << padded("Antardasha", 12) << padded("Start", 12) << "End\n";
  for (const DashaPeriod& maha : dasha.mahadashas) {
    // 24 spans the Mahadasha and Antardasha columns, so the dates line up with those of the
    // antardasha rows below.
    out << padded(dasha_lord_name(maha.lord), 24) << format_date(dasha_date(dasha, maha.start))
        << "  " << format_date(dasha_date(dasha, maha.end)) << '\n';
    for (const DashaPeriod& antar : sub_periods(maha)) {
      out << padded("", 12) << padded(dasha_lord_name(antar.lord), 12)
          << format_date(dasha_date(dasha, antar.start)) << "  "
          << format_date(dasha_date(dasha, antar.end)) << '\n';
    }
  }
  return out.str();
}

void print_dasha(const DashaOptions& options) {
  // The whole text is built inside or_fail, so a failure leaves stdout empty.
  const std::string text = or_fail([&] {
    const std::optional<double> year_days = dasha_year_days_named(options.year_days);
    if (!year_days) {
      throw Error("--year-days " + options.year_days + " is not one of 365.2425, 365.25 and 360");
    }
    const PersonChart chart = compute_person_chart(options.path);
    const VimshottariDasha dasha = vimshottari_dasha(chart, *year_days);
    if (!options.json) return dasha_text(chart.file, dasha);
    // Non-ASCII text is written as it is, and bytes that are not valid UTF-8, possible in a file
    // name, are replaced; the default handler would throw on them.
    return dasha_json(chart.file, dasha)
               .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
           "\n";
  });
  std::cout << text;
}

}  // namespace

// Throws a plain Error, so a caller needs or_fail around it to get the message on stderr and
// status 1.
std::chrono::year_month_day as_of_date(const std::string& text) {
  if (text.empty()) return today();
  if (const auto date = parse_date(text)) return *date;
  throw Error("--as-of " + text + " is not a date YYYY-MM-DD");
}

// CLI11 keeps references to the three variables, so they must outlive parsing. Their values at
// this call become the defaults shown in the help, so set them first.
void add_dasha_options(CLI::App& command, std::string& as_of, std::string& year_days,
                       int& sandhi_months) {
  command.add_option("--as-of", as_of,
                     "The day (YYYY-MM-DD) of the current dasha periods, from which coinciding "
                     "mahadasha changes are looked for; today (UTC) by default");
  command.add_option("--year-days", year_days, "Days of a dasha year")
      ->check(CLI::IsMember({"365.2425", "365.25", "360"}))
      ->capture_default_str();
  command
      .add_option("--sandhi-months", sandhi_months,
                  "Both partners' mahadasha changes this many months apart or less coincide")
      ->check(CLI::Range(1, 120))
      ->capture_default_str();
}

void add_dasha_commands(CLI::App& app) {
  // The callback's copy of the pointer keeps the options alive after this function returns, when
  // parsing writes to them.
  auto options = std::make_shared<DashaOptions>();
  CLI::App* dasha = app.add_subcommand(
      "dasha", "Print the Vimshottari dasha of a .jhd chart: mahadashas and antardashas");
  dasha->add_option("CHART", options->path, "Chart file (.jhd)")->required();
  dasha->add_option("--year-days", options->year_days, "Days of a dasha year")
      ->check(CLI::IsMember({"365.2425", "365.25", "360"}))
      ->capture_default_str();
  dasha->add_flag("--json", options->json, "Print JSON instead of a table");
  dasha->callback([options]() { print_dasha(*options); });
}

}  // namespace orvanel::cli
