/*
 * Wraps the Swiss Ephemeris calls for planets, lunar nodes and the Ascendant. A body is first
 * mapped to the library's number, then calculate runs the library and turns a failure into an
 * Error, and the caller picks one of the six values. Sidereal results depend on the mode set
 * through set_up or set_lahiri, so one of these must run first.
 */
#include "chart/ephemeris.h"

#include <swephexp.h>

#include <array>
#include <string>

#include "base/error.h"

namespace orvanel::ephemeris {

namespace {

// The sidereal flag makes the library subtract the ayanamsa of the current mode; without it the
// longitudes would be tropical.
constexpr int FLAGS = SEFLG_SWIEPH | SEFLG_SIDEREAL;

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
  // Only a negative result is a failure. The library may also leave a warning in the text after a
  // successful call, and that is ignored.
  if (swe_calc_ut(julian_day, planet, flags, values.data(), error_text) < 0) {
    throw Error(std::string("the ephemeris could not compute a position: ") + error_text);
  }
  return values;
}

}  // namespace

void set_up() {
  swe_set_ephe_path("");
  set_lahiri();
}

void close() { swe_close(); }

void set_lahiri() { swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0); }

double julian_day_ut(int year, int month, int day, double hour) {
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
  // Index 3 holds the speed in longitude, which the library fills in only when the speed flag is
  // given.
  return calculate(*planet, julian_day, FLAGS | SEFLG_SPEED)[3];
}

double mean_node_longitude(double julian_day) {
  return calculate(SE_MEAN_NODE, julian_day, FLAGS)[0];
}

double true_node_longitude(double julian_day) {
  return calculate(SE_TRUE_NODE, julian_day, FLAGS)[0];
}

std::optional<double> placidus_ascendant(double julian_day, double lat, double lon_east) {
  // The library numbers the twelve cusps from 1, so the array needs 13 places. The Ascendant is
  // read from the first of the extra points.
  double cusps[13] = {};
  double points[10] = {};
  if (swe_houses_ex(julian_day, FLAGS, lat, lon_east, 'P', cusps, points) < 0) return std::nullopt;
  return points[0];
}

}  // namespace orvanel::ephemeris
