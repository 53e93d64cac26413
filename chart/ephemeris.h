#pragma once

#include <optional>
#include <string>

#include "chart/tables.h"

// The one door to the Swiss Ephemeris: nothing else includes its header.
namespace orvanel::ephemeris {

// The library reads its files from the installed data folder only (on
// Windows, the folders `ephe` beside the program and the program's own), never
// the working folder, and the sidereal mode is Lahiri.
void set_up();

// The folders the library searches, in UTF-8 (it is given each one in the
// narrow form that reaches it).
std::string data_path();

// The Moon's sidereal longitude at the Julian day (UT) when the library reads
// it from the files of the data folders; nothing when it would fall back,
// silently, to its analytic theory, a little off the files.
std::optional<double> moon_from_files(double julian_day);

// Why a chart moon_from_files has nothing for can't be computed: "The
// ephemeris here covers 1800–2399; this chart is dated 5123." `year` is the
// chart's own year and `universal_time` its moment in UT.
std::string not_covered_text(int year, const std::string& universal_time);

// The years the installed files cover, "1800–2399" (spans joined by "and");
// empty when the files are missing.
std::string covered_years_text();

// Lahiri, with reference date and ayanamsa at that date both 0. The mode is
// process-wide state of the library, so it is set again before every chart.
void set_lahiri();

// Closes the files the library opened for this thread and frees its memory;
// the next computation opens them again.
void close();

// Julian day number in Universal Time, Gregorian calendar.
double julian_day_ut(int year, int month, int day, double hour);

// Sidereal ecliptic longitude of a planet in degrees; throws orvanel::Error
// with the library's text when it reports a failure, and for the Ascendant,
// which `ascendant` gives.
double sidereal_longitude(Body body, double julian_day);

// Speed in longitude of a planet in degrees per day, from a call of its own
// with the speed flag added (the longitudes above are computed without it).
double sidereal_speed(Body body, double julian_day);

// Sidereal longitude of the Moon's mean or true ascending node.
double mean_node_longitude(double julian_day);
double true_node_longitude(double julian_day);

// The Ascendant at the east-positive longitude, from the Placidus house
// computation. Inside the polar circles that computation reports failure but
// still gives the Ascendant (it does not depend on the house system), which
// is taken; nothing only when it is not a finite number.
std::optional<double> ascendant(double julian_day, double lat, double lon_east);

// How sunrise and sunset are taken: the upper limb with the standard
// refraction (as most printed panchangas), or the disc's centre without
// refraction and parallax (the classical Hindu rising).
enum class SunEdge { UPPER_LIMB, HINDU };

// The first sunrise (or sunset) after the Julian day (UT) at a place; nothing
// when the Sun stays above or below the horizon there (polar day or night).
std::optional<double> next_sunrise(double julian_day, double lat, double lon_east, SunEdge edge);
std::optional<double> next_sunset(double julian_day, double lat, double lon_east, SunEdge edge);

// The Lahiri ayanamsa in degrees: how far the sidereal zodiac stands behind
// the tropical one at that moment.
double lahiri_ayanamsa(double julian_day);

}  // namespace orvanel::ephemeris
