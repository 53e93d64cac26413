/*
 * Registers the new-chart subcommand and turns its options into a chart file. The subcommand's
 * callback hands the parsed option texts to run_new_chart, which fills one NewChart in steps: date
 * and time, then coordinates from the options or the atlas, then the zone, as typed or as in force
 * there at the birth. Checks stand between the steps, so bad input stops the run before the atlas
 * is opened, and a date that can't be computed stops it before the file is written. The helpers
 * report a bad value by throwing Error. Longitudes and zones arrive east positive and are stored
 * west positive.
 */
#include <cctype>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "atlas/atlas.h"
#include "atlas/data_folders.h"
#include "atlas/time_zone.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/folder_walk.h"
#include "base/numbers.h"
#include "chart/chart_writer.h"
#include "chart/person_chart.h"
#include "cli/commands.h"

namespace orvanel::cli {

namespace {

// Options stay as typed text, so that an error can quote them. For place, zone and output an empty
// string is read as "not given".
struct NewChartOptions {
  std::string name;
  std::string date;
  std::string time;
  std::string place;
  std::string lat;
  std::string lon;
  std::string zone;
  std::string output;
};

// Takes plain digits only. The sign test is needed because "-5" is two characters long and would
// pass the length check for a month. Callers ask for two or four digits, so the text is not empty
// when front() is read and the value fits an int.
std::optional<int> digits(std::string_view text, std::size_t least, std::size_t most) {
  if (text.size() < least || text.size() > most) return std::nullopt;
  const std::optional<std::int64_t> value = parse_whole_number(text);
  if (!value || text.front() == '+' || text.front() == '-') return std::nullopt;
  return static_cast<int>(*value);
}

// Checks the form alone: 2001-02-29 passes here, and whether the day exists is left to a later
// check. Nothing is stored in the chart until every part has been read.
void parse_date(const std::string& text, NewChart& chart) {
  const std::optional<int> year = digits(std::string_view(text).substr(0, 4), 4, 4);
  const std::optional<int> month =
      text.size() == 10 ? digits(std::string_view(text).substr(5, 2), 2, 2) : std::nullopt;
  const std::optional<int> day =
      text.size() == 10 ? digits(std::string_view(text).substr(8, 2), 2, 2) : std::nullopt;
  // Month and day have values only when the text is ten characters long, so the earlier tests keep
  // text[4] and text[7] from being read in a shorter one.
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') {
    throw Error("The date \"" + text + "\" is not written YYYY-MM-DD.");
  }
  chart.year = *year;
  chart.month = *month;
  chart.day = *day;
}

// Accepts exactly five or eight characters. "04:07" gives second 0; a text of six or seven
// characters still yields a minute but fails the length test. The form "24:00" passes here and is
// left to the later check.
void parse_time(const std::string& text, NewChart& chart) {
  const std::string_view t = text;
  const bool seconds = t.size() == 8;
  const std::optional<int> hour = digits(t.substr(0, 2), 2, 2);
  const std::optional<int> minute =
      t.size() >= 5 ? digits(t.substr(3, 2), 2, 2) : std::optional<int>();
  const std::optional<int> second = seconds ? digits(t.substr(6, 2), 2, 2) : std::optional<int>(0);
  if ((t.size() != 5 && !seconds) || !hour || !minute || !second || t[2] != ':' ||
      (seconds && t[5] != ':')) {
    throw Error("The time \"" + text + "\" is not written HH:MM or HH:MM:SS.");
  }
  chart.hour = *hour;
  chart.minute = *minute;
  chart.second = *second;
}

// Refuses infinities and NaN along with text that is no number; the range of ±90 or ±180 degrees
// is not tested here.
double parse_degrees(const std::string& text, const char* what) {
  const std::optional<double> value = parse_decimal_number(text);
  if (!value || !std::isfinite(*value)) {
    throw Error(std::string("The ") + what + " \"" + text + "\" is not a number of degrees.");
  }
  return *value;
}

// The result is in seconds east of Greenwich: "-04:00" gives -14400. The caller turns the sign and
// divides by 3600.
std::int64_t parse_zone(const std::string& text) {
  const std::optional<std::int64_t> seconds = parse_utc_offset(text);
  if (!seconds) {
    throw Error("The zone \"" + text + "\" is not written ±HH:MM (east of Greenwich positive).");
  }
  return *seconds;
}

// Builds texts such as "+06:30 +0630, summer time". Local mean time returns early, so neither an
// abbreviation nor a summer time note follows it.
std::string zone_text(const ZoneOffset& offset) {
  std::string text = format_utc_offset(offset.utc_offset);
  if (offset.local_mean_time()) return text + " local mean time";
  if (!offset.abbreviation.empty()) text += " " + offset.abbreviation;
  if (offset.summer_time) text += ", summer time";
  return text;
}

// The offset of a zone at the birth, or the question the caller must answer.
std::int64_t offset_at_birth(const PlaceData& data, const std::string& zone_name,
                             const NewChart& chart, double lon_east, std::string& shown) {
  const ZoneHistory history = read_zone_history(data.zoneinfo_folder, zone_name);
  const LocalTimeZone zone = zone_at_birth(history, chart.year, chart.month, chart.day, chart.hour,
                                           chart.minute, chart.second, lon_east);
  // A doubt arises when the clock skipped this time or showed it twice. Guessing would put the
  // birth out by the size of the clock change, so the error names both offsets for the user to
  // choose from.
  const std::optional<ClockTimeDoubt> doubt = clock_time_doubt(
      zone, zone_name, chart.year, chart.month, chart.day, chart.hour, chart.minute, chart.second);
  if (!doubt) {
    shown = zone_text(zone.first) + " (" + zone_name + ")";
    return zone.first.utc_offset;
  }
  throw Error(doubt->what + " Give --zone " + format_utc_offset(doubt->offsets[0]) + " or --zone " +
              format_utc_offset(doubt->offsets[1]) + " for the one meant.");
}

// The file's name is the chart's name: without -o, or with -o naming a
// folder, the person's.
std::string output_path(const NewChartOptions& o) {
  if (o.output.empty()) return chart_file_name(o.name);
  // This comes before the extension test, so an existing folder needs no .jhd at its end.
  if (stat_path(o.output).kind == PathKind::FOLDER) {
    return join_path(o.output, chart_file_name(o.name));
  }
  // Only this copy is put in lower case: "Asha.JHD" is accepted and returned as typed. A path of
  // fewer than four characters gives an empty extension and is refused.
  std::string extension = o.output.size() >= 4 ? o.output.substr(o.output.size() - 4) : "";
  // The cast to unsigned char is required, since tolower is undefined for the negative values a
  // plain char can have in non-ASCII names.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".jhd") {
    throw Error("-o " + o.output +
                ": a chart file's name ends in .jhd (give a name such as \"Asha.jhd\", or a "
                "folder to write \"<Name>.jhd\" into)");
  }
  return o.output;
}

void run_new_chart(const NewChartOptions& o) {
  NewChart chart;
  chart.name = o.name;
  parse_date(o.date, chart);
  parse_time(o.time, chart);
  const std::optional<std::int64_t> typed_zone =
      o.zone.empty() ? std::nullopt : std::optional(parse_zone(o.zone));
  // Converting to double before dividing keeps the half hours: +05:30 is 19800 seconds and becomes
  // -5.5, where whole-number division would give -5.
  if (typed_zone) chart.tz_west = -static_cast<double>(*typed_zone) / 3600;
  if (o.place.empty()) {
    chart.lat = parse_degrees(o.lat, "latitude");
    chart.lon_west = 0.0 - parse_degrees(o.lon, "longitude");
  }
  // Every detail typed is checked before the atlas is opened.
  check_new_chart(chart);
  // Worked out before the atlas is read, so an unusable file name is reported at once.
  const std::string output = output_path(o);

  const PlaceData data = place_data_for(running_program_folder());
  std::string place_shown;
  std::string zone_name;
  if (!o.place.empty()) {
    const Atlas atlas = read_atlas(data.atlas_file);
    const Place* place = find_place(atlas, o.place);
    if (place == nullptr) {
      std::string names;
      for (const std::string& name : nearest_place_names(atlas, o.place, 5)) {
        names += "\n  " + name;
      }
      throw Error("The atlas has no place \"" + o.place + "\". The nearest names:" + names);
    }
    chart.lat = place->lat;
    // 0.0 - x: a longitude of 0 stays 0, not -0.
    chart.lon_west = 0.0 - place->lon;
    chart.place = place->name;
    chart.country = place->country;
    // The name typed and the place's own: "Madras (Chennai, Tamil Nadu, India)".
    place_shown = suggestion_label({place, other_name_typed(atlas, *place, o.place)});
    // Filled even when a zone was typed; the typed one then wins below, and this name is not used.
    zone_name = place->zone;
  } else if (!typed_zone) {
    // Only coordinates without a zone come here, to borrow the zone of the nearest place. With
    // both typed, the atlas is not read at all.
    const Atlas atlas = read_atlas(data.atlas_file);
    const Place* nearest = nearest_place(atlas, chart.lat, -chart.lon_west);
    if (nearest == nullptr) throw Error("Give --zone: the atlas has no places.");
    zone_name = nearest->zone;
  }
  std::string zone_shown;
  // A typed zone skips the lookup in the zone history. That is how the question about a doubtful
  // clock time is answered: the same command with --zone added goes through.
  if (typed_zone) {
    zone_shown = format_utc_offset(*typed_zone) + " (as given)";
  } else {
    const std::int64_t offset =
        offset_at_birth(data, zone_name, chart, -chart.lon_west, zone_shown);
    chart.tz_west = -static_cast<double>(offset) / 3600;
    if (o.place.empty()) zone_shown += ", the zone of the nearest place in the atlas";
  }
  // With the zone known: a date the ephemeris doesn't cover writes nothing.
  check_new_chart_computes(chart);
  write_new_chart_file(chart, output);

  const double lon_east = 0.0 - chart.lon_west;
  std::cout << "Written " << escaped_for_terminal(output) << "\n";
  if (!place_shown.empty()) std::cout << "Place: " << escaped_for_terminal(place_shown) << "\n";
  // The letter carries the sign and the number is printed without it: latitude -33.9 with lon_west
  // 70.5 reads "33.9 S, 70.5 W". Zero counts as N and E.
  std::cout << "Coordinates: " << format_shortest(std::fabs(chart.lat))
            << (chart.lat < 0 ? " S, " : " N, ") << format_shortest(std::fabs(lon_east))
            << (lon_east < 0 ? " W" : " E") << "\n";
  std::cout << "Zone: " << zone_shown << "\n";
}

}  // namespace

void add_new_chart_commands(CLI::App& app) {
  // The options are bound to the fields of this object, and parsing happens after this function
  // has returned. The callback's copy of the pointer keeps the fields alive until then.
  auto o = std::make_shared<NewChartOptions>();
  CLI::App* command = app.add_subcommand(
      "new-chart", "Write a new .jhd chart file from a name, a date, a time and a place");
  command->add_option("--name", o->name, "The person's name")->required();
  command->add_option("--date", o->date, "Date of birth, YYYY-MM-DD")->required();
  command->add_option("--time", o->time, "Local clock time of birth, HH:MM or HH:MM:SS")
      ->required();
  CLI::Option* place =
      command->add_option("--place", o->place,
                          "\"City\" or \"City, Country\" from the atlas (the most populous match)");
  CLI::Option* lat = command->add_option("--lat", o->lat, "Latitude in degrees, north positive");
  CLI::Option* lon = command->add_option("--lon", o->lon, "Longitude in degrees, east positive");
  command->add_option("--zone", o->zone,
                      "Zone as ±HH:MM east of Greenwich (India +05:30); by default the one in "
                      "force there and then");
  command->add_option("-o,--output", o->output,
                      "The new chart file (never overwritten); the person's name and .jhd in "
                      "the working folder when not given, since the file name is the chart's "
                      "name");
  place->excludes(lat)->excludes(lon);
  lat->needs(lon);
  lon->needs(lat);
  command->callback([o, place, lat] {
    // The exclusions and needs above allow none of the three to be given, so that case is refused
    // here. Testing --lat is enough, as it can't come without --lon.
    if (place->count() == 0 && lat->count() == 0) {
      throw CLI::RequiredError("--place or --lat with --lon");
    }
    or_fail([&] { run_new_chart(*o); });
  });
}

}  // namespace orvanel::cli
