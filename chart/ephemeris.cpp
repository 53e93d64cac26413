/*
 * Answers astronomical questions for a Julian day (planet and node longitudes, the Ascendant,
 * sunrise and sunset, the ayanamsa) through the Swiss Ephemeris, and tells which years the
 * installed files cover. set_up gives the library its folders and sidereal mode; where state is
 * per thread, that holds for the calling thread only. Planets and nodes go through calculate,
 * which turns a library failure into an Error. moon_from_files and ascendant return nothing
 * instead, so their callers choose the message or the substitute.
 */
#include "chart/ephemeris.h"

#include <swephexp.h>

#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "base/system_path.h"

namespace orvanel::ephemeris {

namespace {

constexpr int FLAGS = SEFLG_SWIEPH | SEFLG_SIDEREAL;

// Where the library keeps its state per thread (sweodef.h's TLS), threads
// compute side by side. Built for Windows it keeps one state for the whole
// process: each call then takes a lock, and no thread closes the files
// another is reading.
#if defined(TLSOFF) || defined(__APPLE__) || defined(WIN32) || defined(DOS32)
constexpr bool SHARED_STATE = true;
#else
constexpr bool SHARED_STATE = false;
#endif

// Not recursive: a function that holds it must not call another that takes it, such as calculate,
// or it would wait for itself.
std::mutex shared_state;

// Keep the result in a named variable until the library call is over; a discarded one unlocks at
// once. With per-thread state the lock is empty and costs nothing.
std::unique_lock<std::mutex> use_library() {
  return SHARED_STATE ? std::unique_lock<std::mutex>(shared_state) : std::unique_lock<std::mutex>();
}

std::optional<int> planet_number(Body body) {
  switch (body) {
    case Body::SUN:
      return SE_SUN;
    case Body::MOON:
      return SE_MOON;
    case Body::MARS:
      return SE_MARS;
    case Body::MERCURY:
      return SE_MERCURY;
    case Body::JUPITER:
      return SE_JUPITER;
    case Body::VENUS:
      return SE_VENUS;
    case Body::SATURN:
      return SE_SATURN;
    case Body::ASCENDANT:
      break;
  }
  return std::nullopt;
}

std::array<double, 6> calculate(int planet, double julian_day, int flags) {
  std::array<double, 6> values{};
  char error_text[AS_MAXCH] = {};
  const auto lock = use_library();
  // A result that isn't negative holds the flags really used. They are dropped here, so a fallback
  // to the analytic theory passes as success; birth_moment asks moon_from_files first for that
  // reason.
  if (swe_calc_ut(julian_day, planet, flags, values.data(), error_text) < 0) {
    throw Error(std::string("the ephemeris could not compute a position: ") + error_text);
  }
  return values;
}

#ifdef _WIN32
// Beside the program, never in the working folder.
std::vector<std::string> data_folders() {
  std::string program = running_program_folder();
  if (program.empty()) program = ".";
  return {program + "\\ephe", program};
}
// A colon can't separate folders here, since it follows the drive letter in Windows paths.
constexpr char FOLDER_LIST_SEPARATOR = ';';
constexpr char FOLDER_SLASH = '\\';
#else
std::vector<std::string> data_folders() { return {ORVANEL_EPHEMERIS_DIR}; }
constexpr char FOLDER_LIST_SEPARATOR = ':';
constexpr char FOLDER_SLASH = '/';
#endif

// The Moon's files are named by the first year of the 600 they cover:
// semo_18.se1 holds 1800 to 2399.
struct YearSpan {
  int first;
  int last;
};

// Only the presence of each file is tested, not its content. Centuries rise in steps of 6, so
// comparing with the last span is enough to join neighbours: semo_12 and semo_18 give 1200 to
// 2399, while semo_06 and semo_18 without semo_12 stay two spans, 600 to 1199 and 1800 to 2399.
std::vector<YearSpan> covered_years() {
  std::vector<YearSpan> spans;
  const std::vector<std::string> folders = data_folders();
  for (int century = 0; century <= 96; century += 6) {
    const std::string name = "semo_" + format_integer(century, 2) + ".se1";
    bool found = false;
    for (const std::string& folder : folders) {
      found = found || path_exists(folder + FOLDER_SLASH + name);
    }
    if (!found) continue;
    const YearSpan span{century * 100, century * 100 + 599};
    if (!spans.empty() && spans.back().last + 1 == span.first) {
      spans.back().last = span.last;
    } else {
      spans.push_back(span);
    }
  }
  return spans;
}

const std::vector<YearSpan>& coverage() {
  // Searched once, at the first call; files added while the program runs are not noticed.
  static const std::vector<YearSpan> spans = covered_years();
  return spans;
}

}  // namespace

std::string data_path() {
  std::string path;
  for (const std::string& folder : data_folders()) {
    if (!path.empty()) path += FOLDER_LIST_SEPARATOR;
    path += folder;
  }
  return path;
}

void set_up() {
  // The library opens its files with fopen: each folder in the narrow form
  // that reaches it, whatever script the install folder is named in.
  std::string narrow;
  for (const std::string& folder : data_folders()) {
    const std::string reachable = narrow_system_path(folder);
    // A folder with no narrow form is left out, so that it leaves no empty entry in the list.
    if (reachable.empty()) continue;
    if (!narrow.empty()) narrow += FOLDER_LIST_SEPARATOR;
    narrow += reachable;
  }
  const auto lock = use_library();
  swe_set_ephe_path(narrow.c_str());
  swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
}

std::optional<double> moon_from_files(double julian_day) {
  // The library says which ephemeris it used.
  std::array<double, 6> values{};
  char error_text[AS_MAXCH] = {};
  const auto lock = use_library();
  // Called directly, not through calculate, because the returned flags are the answer sought. The
  // error text is unused: the caller explains with not_covered_text.
  const int used = swe_calc_ut(julian_day, SE_MOON, FLAGS, values.data(), error_text);
  if (used < 0 || (used & SEFLG_SWIEPH) == 0) return std::nullopt;
  return values[0];
}

std::string covered_years_text() {
  std::string covered;
  for (const YearSpan& span : coverage()) {
    if (!covered.empty()) covered += " and ";
    covered += format_integer(span.first) + "\u2013" + format_integer(span.last);
  }
  return covered;
}

std::string not_covered_text(int year, const std::string& universal_time) {
  const std::string covered = covered_years_text();
  bool year_covered = false;
  for (const YearSpan& span : coverage()) {
    // A chart of 2399-12-31 23:00 with a zone 5 hours west falls at 04:00 on 2400-01-01 UT. With
    // files to 2399 its year counts as covered, so the message gives the UT moment; a chart of
    // 5123 gets just its year.
    year_covered = year_covered || (year >= span.first && year <= span.last);
  }
  if (covered.empty()) return "The ephemeris files are missing from " + data_path() + ".";
  // At the very edge of the files the year is inside, its Universal Time not.
  return "The ephemeris here covers " + covered + "; this chart is dated " +
         (year_covered ? universal_time + " in Universal Time" : format_integer(year)) + ".";
}

void close() {
  // Needs no lock: it runs only where each thread has its own state.
  if (!SHARED_STATE) swe_close();
}

void set_lahiri() {
  // The lock ends with this function, so another thread may use shared state before the caller
  // computes. That does no harm, as each mode set in these functions is Lahiri.
  const auto lock = use_library();
  swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
}

double julian_day_ut(int year, int month, int day, double hour) {
  // `hour` is a decimal, 14.5 for 14:30. Julian days begin at noon, so midnight ends in .5:
  // 1800-01-01 at 0 h is 2378496.5.
  return swe_julday(year, month, day, hour, SE_GREG_CAL);
}

double sidereal_longitude(Body body, double julian_day) {
  const std::optional<int> planet = planet_number(body);
  if (!planet) throw Error("the Ascendant is not a planet");
  return calculate(*planet, julian_day, FLAGS)[0];
}

double sidereal_speed(Body body, double julian_day) {
  const std::optional<int> planet = planet_number(body);
  if (!planet) throw Error("the Ascendant is not a planet");
  // Element 3 is the speed in longitude, which the library computes only when SEFLG_SPEED is asked
  // for.
  return calculate(*planet, julian_day, FLAGS | SEFLG_SPEED)[3];
}

double mean_node_longitude(double julian_day) {
  return calculate(SE_MEAN_NODE, julian_day, FLAGS)[0];
}

double true_node_longitude(double julian_day) {
  return calculate(SE_TRUE_NODE, julian_day, FLAGS)[0];
}

double lahiri_ayanamsa(double julian_day) {
  double ayanamsa = 0;
  char error_text[AS_MAXCH] = {};
  const auto lock = use_library();
  // Set under the same lock as the computation, so the result doesn't depend on an earlier
  // set_lahiri.
  swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
  if (swe_get_ayanamsa_ex_ut(julian_day, FLAGS, &ayanamsa, error_text) < 0) {
    throw Error(std::string("the ephemeris could not compute the ayanamsa: ") + error_text);
  }
  return ayanamsa;
}

namespace {

std::optional<double> rise_or_set(int which, double julian_day, double lat, double lon_east,
                                  SunEdge edge) {
  // The library wants longitude before latitude, the reverse of the parameters here, then the
  // height in metres.
  double place[3] = {lon_east, lat, 0};
  double found[10] = {};
  char error_text[AS_MAXCH] = {};
  const int flags = which | (edge == SunEdge::HINDU ? SE_BIT_HINDU_RISING : 0);
  const auto lock = use_library();
  // The standard atmosphere: 1013.25 hPa at 15 degrees.
  const int status = swe_rise_trans(julian_day, SE_SUN, nullptr, SEFLG_SWIEPH, flags, place,
                                    1013.25, 15, found, error_text);
  // Must come before the general test: -2 is negative too, but means that the Sun doesn't cross
  // the horizon, which is an answer and not a failure.
  if (status == -2) return std::nullopt;
  if (status < 0) {
    throw Error(std::string("the ephemeris could not compute sunrise or sunset: ") + error_text);
  }
  return found[0];
}

}  // namespace

std::optional<double> next_sunrise(double julian_day, double lat, double lon_east, SunEdge edge) {
  return rise_or_set(SE_CALC_RISE, julian_day, lat, lon_east, edge);
}

std::optional<double> next_sunset(double julian_day, double lat, double lon_east, SunEdge edge) {
  return rise_or_set(SE_CALC_SET, julian_day, lat, lon_east, edge);
}

std::optional<double> ascendant(double julian_day, double lat, double lon_east) {
  double cusps[13] = {};
  double points[10] = {};
  // If the library writes no Ascendant, this stays and the finite test below returns nothing; a 0
  // would pass for a real longitude of 0 degrees. all_positions and match_longitudes then put the
  // Sun's longitude in its place.
  points[0] = NAN;
  // A failure here is Placidus giving up inside a polar circle: the library
  // falls back to Porphyry cusps and the Ascendant stands.
  {
    const auto lock = use_library();
    swe_houses_ex(julian_day, FLAGS, lat, lon_east, 'P', cusps, points);
  }
  if (!std::isfinite(points[0])) return std::nullopt;
  return points[0];
}

}  // namespace orvanel::ephemeris
