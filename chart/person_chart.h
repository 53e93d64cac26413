#pragma once

#include <optional>
#include <string>

#include "chart/chart_file.h"
#include "chart/chart_writer.h"
#include "chart/tables.h"

// A person's sidereal chart, computed with the Swiss Ephemeris (Lahiri).
namespace orvanel {

struct RawData {
  double lat = 0;      // positive north, as read
  double lon = 0;      // positive east: the file's longitude negated (0 becomes -0.0)
  double tz_west = 0;  // as read

  friend bool operator==(const RawData&, const RawData&) = default;
};

struct LocalDateTime {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

struct PersonChart {
  std::string file;
  BodyPositions positions;
  int moon_sign = 1;
  int nakshatra_idx = 0;
  NakshatraRow nakshatra_info = NAKSHATRAS[0];
  RawData raw_data;
  LocalDateTime dt_local;
  // Lines 13 and 14 of the chart file; empty when it has none.
  std::string place;
  std::string country;
};

// "YYYY-MM-DD{separator}HH:MM:SS".
std::string format_date_time(const LocalDateTime& date_time, char separator);

// Once at program start, before any window: the ephemeris files from the
// installed data folder only, and the Lahiri sidereal mode.
void setup_ephemeris();

// The ephemeris keeps its state per thread: a worker thread calls
// setup_ephemeris() itself and this before it ends, so that its files close.
void close_ephemeris();

// The local time plus tz_west hours, the span rounded half-even to the
// microsecond and the fraction of a second then dropped; nothing when the
// result falls outside the years 1 to 9999 (proleptic Gregorian).
std::optional<LocalDateTime> universal_time_of(const LocalDateTime& local, double tz_west);

// Julian day in Universal Time from the date and hour + minute/60 + second/3600.
double julian_day_of(const LocalDateTime& ut);

// A chart from its bodies' longitudes: the Moon's sign, nakshatra index and
// nakshatra row follow from the Moon's longitude.
PersonChart person_chart_of(std::string file, const BodyPositions& positions, const RawData& raw,
                            const LocalDateTime& local);

// Throws orvanel::Error with the reason when the file can't be read or the
// date and time are impossible.
PersonChart compute_person_chart(const std::string& path);

// Throws orvanel::Error with the computation's own words when no chart could
// be computed from the new chart once written (a date the installed
// ephemeris files don't cover, such as 9999-12-31), so that none is written.
void check_new_chart_computes(const NewChart& chart);

// A birth's local time, its Julian day in Universal Time and the Moon's
// sidereal longitude then, read from the ephemeris files.
struct BirthMoment {
  LocalDateTime local;
  double julian_day = 0;
  double moon = 0;
};

// Throws orvanel::Error exactly as compute_person_chart does for the
// same data.
BirthMoment birth_moment(const std::string& path, const BirthData& data);

// Nothing when a chart can be computed from `data` as far as can be told
// without the ephemeris; else the reason compute_person_chart would
// give. The very checks birth_moment makes, all but whether the installed
// ephemeris files cover the date.
std::optional<std::string> calculation_refusal(const std::string& path, const BirthData& data);

// All that a match score takes from a chart.
struct MatchLongitudes {
  double moon = 0;
  double mars = 0;
  double ascendant = 0;
  double venus = 0;  // for the Mangal dosha counted from Venus too

  friend bool operator==(const MatchLongitudes&, const MatchLongitudes&) = default;
};

// The same doubles as compute_person_chart's positions of these three
// for the same data, and, when it fails, its failure with the same text. Only
// these (and the Sun near the poles) are computed where no planet can fail,
// which is less than half the work of the whole chart.
MatchLongitudes match_longitudes(const std::string& path, const BirthData& data,
                                 const BirthMoment& moment);

}  // namespace orvanel
