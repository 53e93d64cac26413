/*
 * Adds the panchanga and muhurta subcommands, which print the daily calendar of a place and the
 * wedding dates of a couple, as text or JSON. CLI11 fills an options struct shared with the
 * subcommand's callback, which checks that a place was given and starts run_panchanga or
 * run_muhurta under or_fail. Both settle the dates, the rules and the site before the day-by-day
 * work, so bad input is refused early. The result is gathered in full and written at the end, so
 * an error on the way leaves no partial list. Times are shown on the site's clock, which is why
 * the formatting functions take the Site.
 */
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "atlas/atlas.h"
#include "atlas/data_folders.h"
#include "atlas/time_zone.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "chart/dasha.h"
#include "chart/person_chart.h"
#include "chart/tables.h"
#include "cli/commands.h"
#include "cli/rule_options.h"
#include "muhurta/muhurta_rules.h"
#include "muhurta/muhurta_text.h"
#include "muhurta/panchanga.h"
#include "muhurta/site.h"
#include "muhurta/wedding_dates.h"
#include "report/sections/wedding_dates_report.h"

namespace orvanel::cli {

namespace {

using namespace muhurta;
using nlohmann::ordered_json;
using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// All four are kept as typed, so that empty can mean not given; as a number, a latitude of 0 could
// not be told from a missing one. site_of does the parsing.
struct PlaceOptions {
  std::string place;
  std::string lat;
  std::string lon;
  std::string zone;
};

struct PanchangaOptions {
  std::string db = DB_NAME;
  std::string date;
  // Empty means a single day, the one in date.
  std::string to;
  PlaceOptions where;
  std::vector<std::string> rules;
  bool json = false;
};

struct MuhurtaOptions {
  std::string db = DB_NAME;
  std::string boy;
  std::string girl;
  // Both dates are parsed for the search, but the JSON and the text heading repeat them as they
  // were typed.
  std::string from;
  std::string to;
  PlaceOptions where;
  std::vector<std::string> rules;
  bool json = false;
  bool all = false;
  // Empty means that no PDF is written; the list goes to standard output either way.
  std::string pdf;
  std::string letterhead;
};

// Returns the date, or throws an error that quotes the option and its text. A well-formed day that
// does not exist, such as 2021-02-30, is refused like any other bad text. The option's name is
// passed in so that --date, --from and --to can share this.
year_month_day date_option(const std::string& option, const std::string& text) {
  if (const auto date = parse_date(text)) return *date;
  throw Error(option + " \"" + text + "\" is not a date YYYY-MM-DD that exists.");
}

double degrees_option(const std::string& option, const std::string& text) {
  const std::optional<double> value = parse_decimal_number(text);
  // Infinity and NaN are refused along with text that is no number. NaN makes every ordered
  // comparison false, so it could slip through a later test of limits.
  if (!value || !std::isfinite(*value)) {
    throw Error(option + " \"" + text + "\" is not a number of degrees.");
  }
  return *value;
}

// Finds the site in one of three ways: by name in the atlas, by coordinates with a fixed offset,
// or by coordinates with the zone of the nearest atlas place. The data files are looked up from
// the folder of the running program, not from the current directory.
Site site_of(const PlaceOptions& o) {
  const PlaceData data = place_data_for(running_program_folder());
  std::optional<std::int64_t> zone;
  if (!o.zone.empty()) {
    // This runs before the atlas is read, so a malformed offset is reported without that work.
    zone = parse_utc_offset(o.zone);
    if (!zone) {
      throw Error("--zone \"" + o.zone + "\" is not written ±HH:MM (east of Greenwich positive).");
    }
  }
  if (!o.place.empty()) {
    return site_at_place(read_atlas(data.atlas_file), data.zoneinfo_folder, o.place);
  }
  const double lat = degrees_option("--lat", o.lat);
  const double lon = degrees_option("--lon", o.lon);
  // With the offset given there is no nearest place to look for, so an empty Atlas will do and the
  // file is not read. In the call below zone is empty, which leaves the zone to the atlas.
  if (zone) return site_at_coordinates(Atlas{}, data.zoneinfo_folder, lat, lon, zone);
  return site_at_coordinates(read_atlas(data.atlas_file), data.zoneinfo_folder, lat, lon, zone);
}

// The options keep references to the members of o, so the struct must live until parsing is over.
// Both callers pass a member of a shared struct that their callback holds.
void add_place_options(CLI::App* command, PlaceOptions& o) {
  CLI::Option* place = command->add_option(
      "--place", o.place, "\"City\" or \"City, Country\" from the atlas (the most populous match)");
  CLI::Option* lat = command->add_option("--lat", o.lat, "Latitude in degrees, north positive");
  CLI::Option* lon = command->add_option("--lon", o.lon, "Longitude in degrees, east positive");
  command->add_option("--zone", o.zone,
                      "Zone as ±HH:MM east of Greenwich with --lat and --lon; by default the "
                      "zone of the nearest atlas place, with its summer time");
  // CLI11 itself then refuses --place together with coordinates. needs works in one direction
  // only, so it is set both ways, and after parsing a given --lat implies a given --lon.
  place->excludes(lat)->excludes(lon);
  lat->needs(lon);
  lon->needs(lat);
}

// Builds the list of rules for the help text, such as "sunrise=upper_limb|hindu", with "|" between
// values and a comma between rules. A separator is added only in front of a later item, so none is
// left at either end.
std::string rule_names() {
  std::string names;
  for (const muhurta::RuleSetting& setting : muhurta_settings()) {
    std::string values;
    for (const muhurta::RuleValue& value : setting.values) {
      values += (values.empty() ? "" : "|") + std::string(value.value);
    }
    names += (names.empty() ? "" : ", ") + std::string(setting.name) + "=" + values;
  }
  return names;
}

// The rules stored in the index at `db_path` (the defaults without one),
// each overridden by a --rule, so that the command line and the window agree
// unless told otherwise. A stored value Orvanel does not know keeps the
// default, as in the window.
MuhurtaRules command_muhurta_rules(const std::string& db_path,
                                   const std::vector<std::string>& texts) {
  // Holds only the settings that were stored or given; a name missing from the map takes its
  // default in muhurta_rules_from.
  std::map<std::string, std::string> values;
  // Without an index file nothing is opened, and the --rule texts alone decide.
  if (path_exists(db_path)) {
    Database db = open_cli_database(db_path);
    for (const muhurta::RuleSetting& setting : muhurta_settings()) {
      const std::optional<std::string> stored = read_setting(db, std::string(setting.name));
      if (!stored) continue;
      for (const muhurta::RuleValue& known : setting.values) {
        if (known.value == *stored) values[std::string(setting.name)] = *stored;
      }
    }
  }
  // Written after the stored values, so the command line wins. These are not filtered like the
  // stored ones: an unknown name or value here ends in an error and does not fall back to the
  // default.
  for (const auto& [name, value] : parse_rule_texts(texts)) values[name] = value;
  return muhurta_rules_from(values);
}

ordered_json period_json(const Site& site, const std::optional<Period>& period) {
  // A missing period becomes null, so the key is still there and a script can tell "none" from a
  // key it misspelt.
  if (!period) return nullptr;
  return ordered_json::array(
      {local_time_text(site, period->start), local_time_text(site, period->end)});
}

// Each element is described by its first span of the day, with the name of the one that follows;
// only the karanas are listed in full. The lists of spans must not be empty, since front() on an
// empty list is undefined.
ordered_json panchanga_json(const Site& site, const DayPanchanga& day) {
  const ElementSpan& tithi = day.tithis.front();
  const ElementSpan& star = day.nakshatras.front();
  const ElementSpan& yoga = day.yogas.front();
  ordered_json out;
  out["date"] = format_date(day.date);
  out["weekday"] = std::string(WEEKDAY_NAMES[static_cast<std::size_t>(day.weekday)]);
  out["sunrise"] = local_time_text(site, day.sunrise);
  out["sunset"] = local_time_text(site, day.sunset);
  // Tithis are numbered from 1 to 30, so the next is index % 30 + 1: 16 leads to 17, and 30 leads
  // back to 1.
  out["tithi"] = {{"number", tithi.index},
                  {"name", std::string(tithi_day_name(tithi.index))},
                  {"paksha", std::string(paksha_of(tithi.index))},
                  {"ends", local_time_text(site, tithi.end)},
                  {"next", tithi_name(tithi.index % 30 + 1)}};
  // Nakshatras are numbered from 0 to 26, so the next is (index + 1) % 27, and 26 leads back to 0.
  // Padas are counted through all nakshatras, four to each: index 27 gives 27 % 4 + 1 = 4, the
  // fourth pada of nakshatra 6. The pada is the one at sunrise.
  out["nakshatra"] = {{"name", std::string(nakshatra_row(star.index).name)},
                      {"pada", span_at(day.padas, day.sunrise).index % 4 + 1},
                      {"ends", local_time_text(site, star.end)},
                      {"next", std::string(nakshatra_row((star.index + 1) % 27).name)}};
  // Yogas also count from 0 and wrap after 26. The index goes straight into the YOGA_NAMES table,
  // so it must stay within 0 to 26.
  out["yoga"] = {
      {"name", std::string(YOGA_NAMES[static_cast<std::size_t>(yoga.index)])},
      {"ends", local_time_text(site, yoga.end)},
      {"next", std::string(YOGA_NAMES[static_cast<std::size_t>((yoga.index + 1) % 27)])}};
  ordered_json karanas = ordered_json::array();
  for (const ElementSpan& karana : day.karanas) {
    karanas.push_back({{"name", std::string(karana_name(karana.index))},
                       {"ends", local_time_text(site, karana.end)}});
  }
  out["karana"] = std::move(karanas);
  out["sun_sign"] = sign_name_of(day.sun_signs.front().index);
  out["lunar_month"] = lunar_month_name(day.lunar_month);
  out["rahu_kalam"] = period_json(site, day.rahu_kalam);
  out["yamaganda"] = period_json(site, day.yamaganda);
  out["gulika"] = period_json(site, day.gulika);
  out["abhijit"] = period_json(site, day.abhijit);
  return out;
}

// Gives the facts of panchanga_json in a form for reading. The labels are padded by hand to the
// width of the longest, "Lunar month ", so a new line needs the same padding to stay in its
// column.
std::string panchanga_text(const Site& site, const DayPanchanga& day) {
  std::ostringstream out;
  out << format_date(day.date) << " " << WEEKDAY_NAMES[static_cast<std::size_t>(day.weekday)]
      << "\n";
  out << "  Sunrise     " << local_clock_text(site, day.sunrise, day.date) << ", sunset "
      << local_clock_text(site, day.sunset, day.date) << "\n";
  out << "  Tithi       " << tithi_text(site, day) << "\n";
  out << "  Nakshatra   " << nakshatra_text(site, day) << "\n";
  out << "  Yoga        " << yoga_text(site, day) << "\n";
  out << "  Karana      " << karana_text(site, day) << "\n";
  out << "  Sun         " << sign_name_of(day.sun_signs.front().index) << "\n";
  out << "  Lunar month " << lunar_month_name(day.lunar_month) << " (amanta)\n";
  out << "  Rahu kalam  " << period_text(site, day.rahu_kalam, day.date) << "\n";
  out << "  Yamaganda   " << period_text(site, day.yamaganda, day.date) << "\n";
  out << "  Gulika      " << period_text(site, day.gulika, day.date) << "\n";
  // Abhijit is the one period tested before it is printed, because it is missing on Wednesdays and
  // there would be nothing to dereference.
  out << "  Abhijit     "
      << (day.abhijit ? period_text(site, *day.abhijit, day.date) : "none on Wednesday") << "\n";
  return out.str();
}

// Writes the rules in force after the stored values and each --rule have been applied, so the
// output shows what the result rests on.
ordered_json rules_json(const MuhurtaRules& rules) {
  ordered_json out;
  for (const auto& [name, value] : rule_values(rules)) out[name] = value;
  return out;
}

void run_panchanga(const PanchangaOptions& o) {
  const year_month_day from = date_option("--date", o.date);
  const year_month_day to = o.to.empty() ? from : date_option("--to", o.to);
  // The range is checked before any day is computed, so one that is too long fails at once and not
  // after a long run.
  check_search_range(from, to);
  const MuhurtaRules rules = command_muhurta_rules(o.db, o.rules);
  const Site site = site_of(o.where);
  ordered_json list = ordered_json::array();
  std::string text = "Panchanga at " + site.label + "\n\n";
  // sys_days counts whole days, so adding one crosses the ends of months and years correctly: 31
  // December leads to 1 January. The last day is included, and with no --to the loop runs once.
  for (sys_days d = sys_days(from); d <= sys_days(to); d += days(1)) {
    const DayPanchanga day = panchanga_of(site, year_month_day(d), rules.sunrise);
    // Only one of the two results grows: the list for JSON, or the text for reading.
    if (o.json) {
      list.push_back(panchanga_json(site, day));
    } else {
      text += panchanga_text(site, day) + "\n";
    }
  }
  if (o.json) {
    ordered_json out;
    out["place"] = site.label;
    out["lat"] = site.lat;
    out["lon"] = site.lon;
    out["rules"] = rules_json(rules);
    out["days"] = std::move(list);
    // This replaces the heading that text started with, so the JSON is the only thing printed.
    text = out.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
  }
  std::cout << text;
}

// Builds the whole answer for scripts: the request, the rules in force, then each accepted day
// with its panchanga, windows and checks. o supplies the chart paths and dates as typed, while the
// place is the label of the site that was found.
ordered_json wedding_json(const Site& site, const WeddingDates& dates, const MuhurtaOptions& o,
                          const MuhurtaRules& rules) {
  ordered_json out;
  out["boy"] = o.boy;
  out["girl"] = o.girl;
  out["place"] = site.label;
  out["from"] = o.from;
  out["to"] = o.to;
  out["rules"] = rules_json(rules);
  ordered_json list = ordered_json::array();
  for (const WeddingDay& day : dates.days) {
    ordered_json windows = ordered_json::array();
    for (const TimeWindow& window : day.windows) {
      windows.push_back({{"start", local_time_text(site, window.start)},
                         {"end", local_time_text(site, window.end)},
                         {"lagna", sign_name_of(window.lagna)},
                         {"abhijit", window.abhijit},
                         {"passes", window.passes}});
    }
    ordered_json checks = ordered_json::array();
    for (const PersonCheck& check : day.checks) {
      checks.push_back({{"person", check.person},
                        {"rule", check.rule},
                        {"status", std::string(check_status_name(check.status))},
                        {"detail", check.detail}});
    }
    list.push_back({{"date", format_date(day.panchanga.date)},
                    {"panchanga", panchanga_json(site, day.panchanga)},
                    {"windows", std::move(windows)},
                    {"checks", std::move(checks)}});
  }
  out["days"] = std::move(list);
  // The rejected key appears only with --all, so without it a script cannot take an absent list
  // for a search that rejected nothing.
  if (o.all) {
    ordered_json rejected = ordered_json::array();
    for (const RejectedDay& day : dates.rejected) {
      rejected.push_back({{"date", format_date(day.date)}, {"reason", day.reason}});
    }
    out["rejected"] = std::move(rejected);
  }
  return out;
}

// Gives the same days as wedding_json in shorter form, with only the tithi and nakshatra of the
// panchanga. The rejected days are again listed only with --all.
std::string wedding_text(const Site& site, const WeddingDates& dates, const MuhurtaOptions& o) {
  std::ostringstream out;
  // The singular is used for exactly one day, so an empty result reads "0 days" and is followed by
  // no entries.
  out << "Wedding dates at " << site.label << ", " << o.from << " to " << o.to << ": "
      << dates.days.size() << (dates.days.size() == 1 ? " day" : " days") << "\n";
  for (const WeddingDay& day : dates.days) {
    const DayPanchanga& p = day.panchanga;
    out << "\n"
        << format_date(p.date) << " " << WEEKDAY_NAMES[static_cast<std::size_t>(p.weekday)] << "\n";
    out << "  Tithi      " << tithi_text(site, p) << "\n";
    out << "  Nakshatra  " << nakshatra_text(site, p) << "\n";
    for (const TimeWindow& window : day.windows) {
      out << "  Window     " << window_text(site, window, p.date) << "\n";
    }
    for (const PersonCheck& check : day.checks) {
      out << "  " << check.person << " " << check.rule << ": " << check_status_name(check.status)
          << ", " << check.detail << "\n";
    }
  }
  if (o.all) {
    out << "\nRejected:\n";
    for (const RejectedDay& day : dates.rejected) {
      out << "  " << format_date(day.date) << "  " << day.reason << "\n";
    }
  }
  return out.str();
}

// Runs the search once and feeds the PDF and the printed list from the same WeddingDates, so the
// two cannot disagree.
void run_muhurta(const MuhurtaOptions& o) {
  const year_month_day from = date_option("--from", o.from);
  const year_month_day to = date_option("--to", o.to);
  check_search_range(from, to);
  const MuhurtaRules rules = command_muhurta_rules(o.db, o.rules);
  const PersonChart boy = compute_person_chart(o.boy);
  const PersonChart girl = compute_person_chart(o.girl);
  const Site site = site_of(o.where);
  const WeddingDates dates = find_wedding_dates(boy, girl, {site, from, to, rules});
  // The PDF comes before the printed list, so an error thrown while writing it ends the command
  // with nothing on standard output.
  if (!o.pdf.empty()) {
    WeddingDatesReport report{boy, girl, site, from, to, rules, dates, o.letterhead, std::nullopt};
    write_wedding_dates_pdf(report, o.pdf);
  }
  const std::string text =
      o.json ? wedding_json(site, dates, o, rules)
                       .dump(2, ' ', false, ordered_json::error_handler_t::replace) +
                   "\n"
             : wedding_text(site, dates, o);
  std::cout << text;
  // Left out with --json, where standard output must hold a single JSON document that a script can
  // parse.
  if (!o.pdf.empty() && !o.json) std::cout << "\nWritten " << o.pdf << "\n";
}

// --place, or --lat with --lon: one of them.
void require_place(const PlaceOptions& o) {
  // Testing --lat is enough, because the needs links have already refused one coordinate without
  // the other.
  if (o.place.empty() && o.lat.empty()) throw CLI::RequiredError("--place or --lat with --lon");
}

}  // namespace

void add_muhurta_commands(CLI::App& app) {
  // The struct is shared because the options refer to its members and CLI11 fills them after this
  // function has returned. The callback's copy of the pointer keeps it alive until then.
  auto p = std::make_shared<PanchangaOptions>();
  CLI::App* panchanga =
      app.add_subcommand("panchanga", "The panchanga of each day at a place, sunrise to sunrise");
  panchanga->add_option("--date", p->date, "The first day, YYYY-MM-DD")->required();
  panchanga->add_option("--to", p->to, "The last day, YYYY-MM-DD (at most 3 years on)");
  add_place_options(panchanga, p->where);
  // rule_names() is called while the command is being set up, so its text is ready before anything
  // is parsed.
  add_rule_option(*panchanga, p->rules, rule_names());
  add_rules_db_option(panchanga, p->db);
  panchanga->add_flag("--json", p->json, "Print JSON instead of text");
  // CLI11 runs this during parsing, which main starts only after setup_ephemeris.
  panchanga->callback([p] {
    // This stays outside or_fail, so the CLI::RequiredError reaches CLI11_PARSE in main and is
    // reported like any other missing option.
    require_place(p->where);
    or_fail([&] { run_panchanga(*p); });
  });

  auto m = std::make_shared<MuhurtaOptions>();
  CLI::App* muhurta = app.add_subcommand(
      "muhurta", "Wedding dates for a couple at a place: the days, their windows and checks");
  muhurta->add_option("BOY", m->boy, "The boy's chart file (.jhd)")->required();
  muhurta->add_option("GIRL", m->girl, "The girl's chart file (.jhd)")->required();
  muhurta->add_option("--from", m->from, "The first day, YYYY-MM-DD")->required();
  muhurta->add_option("--to", m->to, "The last day, YYYY-MM-DD (at most 3 years on)")->required();
  add_place_options(muhurta, m->where);
  add_rule_option(*muhurta, m->rules, rule_names());
  add_rules_db_option(muhurta, m->db);
  muhurta->add_flag("--json", m->json, "Print JSON instead of text");
  muhurta->add_flag("--all", m->all, "Also list every rejected day with the first rule it failed");
  muhurta->add_option("--pdf", m->pdf,
                      "Also write the list as a PDF file (replacing one of that name)");
  muhurta->add_option("--letterhead", m->letterhead,
                      "The letterhead of the PDF: name, then address, phone ..., one a line");
  // As with panchanga, the place is checked outside or_fail, and errors of the run itself are
  // handled inside it.
  muhurta->callback([m] {
    require_place(m->where);
    or_fail([&] { run_muhurta(*m); });
  });
}

}  // namespace orvanel::cli
