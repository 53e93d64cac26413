#pragma once

#include <optional>

#include "chart/tables.h"

// The one door to the Swiss Ephemeris: nothing else includes its header.
namespace orvanel::ephemeris {

// Empty ephemeris path (the library then uses its own data folders) and the
// Lahiri sidereal mode.
void set_up();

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
// which placidus_ascendant gives.
double sidereal_longitude(Body body, double julian_day);

// Speed in longitude of a planet in degrees per day, from a call of its own
// with the speed flag added (the longitudes above are computed without it).
double sidereal_speed(Body body, double julian_day);

// Sidereal longitude of the Moon's mean or true ascending node.
double mean_node_longitude(double julian_day);
double true_node_longitude(double julian_day);

// Placidus Ascendant at the east-positive longitude, or nothing when the
// library reports failure (near the poles).
std::optional<double> placidus_ascendant(double julian_day, double lat, double lon_east);

}  // namespace orvanel::ephemeris
