#include "chart/person_chart.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/chart_file.h"
#include "chart/ephemeris.h"

namespace orvanel {

namespace {

namespace chrono = std::chrono;

constexpr std::int64_t MICROS_PER_HOUR = 3'600'000'000;

// The years a chart may fall in, proleptic Gregorian.
constexpr chrono::sys_days FIRST_DAY = chrono::year{1} / chrono::January / 1;
constexpr chrono::sys_days LAST_DAY = chrono::year{9999} / chrono::December / 31;

constexpr std::array<const char*, 12> MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Rounds the exact value hi + lo (lo far below hi's last digit) to the
// nearest whole number, an exact half going to the even neighbour.
double round_half_even(double hi, double lo) {
  double r = std::round(hi);
  double d = hi - r;  // exact
  if (std::fabs(d) != 0.5) return r;
  double other = r + 2 * d;
  if (lo == 0) return std::fmod(r, 2.0) == 0 ? r : other;
  return (lo > 0) == (d > 0) ? other : r;
}

// tz_west hours as a span of whole microseconds, rounded half-even from the
// exact value; nothing when it is far beyond any calendar date.
std::optional<chrono::microseconds> zone_span(double hours) {
  if (!(std::fabs(hours) < 2e8)) return std::nullopt;
  double whole = std::trunc(hours);
  double fraction = hours - whole;  // exact
  double scaled = fraction * static_cast<double>(MICROS_PER_HOUR);
  double error = std::fma(fraction, static_cast<double>(MICROS_PER_HOUR), -scaled);
  return chrono::microseconds{static_cast<std::int64_t>(whole) * MICROS_PER_HOUR +
                              static_cast<std::int64_t>(round_half_even(scaled, error))};
}

chrono::sys_days day_of(const LocalDateTime& t) {
  return chrono::year{t.year} / chrono::month{static_cast<unsigned>(t.month)} /
         chrono::day{static_cast<unsigned>(t.day)};
}

std::int64_t days_in_month(std::int64_t year, std::int64_t month) {
  const chrono::year_month_day_last last{
      chrono::year{static_cast<int>(year)},
      chrono::month_day_last{chrono::month{static_cast<unsigned>(month)}}};
  return static_cast<unsigned>(last.day());
}

LocalDateTime checked_local_time(const std::string& path, const BirthData& data) {
  if (data.year < 1 || data.year > 9999) {
    throw Error(path + ": the year " + std::to_string(data.year) +
                " is outside the years 1 to 9999");
  }
  if (data.month < 1 || data.month > 12) {
    throw Error(path + ": the month " + std::to_string(data.month) + " is not a month (1 to 12)");
  }
  if (data.day < 1 || data.day > days_in_month(data.year, data.month)) {
    throw Error(path + ": " + MONTH_NAMES[static_cast<std::size_t>(data.month - 1)] + " " +
                std::to_string(data.year) + " has no day " + std::to_string(data.day));
  }
  if (data.clock.hour < 0 || data.clock.hour > 23) {
    throw Error(path + ": the time of birth " + format_shortest(data.time_hours) +
                " hours gives the hour " + std::to_string(data.clock.hour) +
                "; the hour must be 0 to 23");
  }
  return LocalDateTime{static_cast<int>(data.year),         static_cast<int>(data.month),
                       static_cast<int>(data.day),          static_cast<int>(data.clock.hour),
                       static_cast<int>(data.clock.minute), static_cast<int>(data.clock.second)};
}

// No place on Earth lies beyond these, and no zone in use is more than 15
// hours from Greenwich.
void check_place(const std::string& path, const BirthData& data) {
  if (std::fabs(data.lat) > 90) {
    throw Error(path + ": the latitude " + format_shortest(data.lat) +
                " is not a place on Earth (it must be -90 to 90)");
  }
  if (std::fabs(data.lon_west) > 180) {
    throw Error(path + ": the longitude " + format_shortest(data.lon_west) +
                " is not a place on Earth (it must be -180 to 180)");
  }
  if (std::fabs(data.tz_west) > 15) {
    throw Error(path + ": the time zone " + format_shortest(data.tz_west) +
                " hours is not a zone in use (it must be -15 to 15 hours)");
  }
}

}  // namespace

void setup_ephemeris() { ephemeris::set_up(); }

void close_ephemeris() { ephemeris::close(); }

std::string format_date_time(const LocalDateTime& t, char separator) {
  return format_integer(t.year, 4) + "-" + format_integer(t.month, 2) + "-" +
         format_integer(t.day, 2) + separator + format_integer(t.hour, 2) + ":" +
         format_integer(t.minute, 2) + ":" + format_integer(t.second, 2);
}

std::optional<LocalDateTime> universal_time_of(const LocalDateTime& local, double tz_west) {
  auto span = zone_span(tz_west);
  if (!span) return std::nullopt;
  const chrono::sys_time<chrono::microseconds> ut = day_of(local) + chrono::hours{local.hour} +
                                                    chrono::minutes{local.minute} +
                                                    chrono::seconds{local.second} + *span;
  const chrono::sys_days day = chrono::floor<chrono::days>(ut);
  if (day < FIRST_DAY || day > LAST_DAY) return std::nullopt;
  const chrono::year_month_day date{day};
  // The fraction of a second is dropped.
  const chrono::hh_mm_ss clock{chrono::floor<chrono::seconds>(ut - day)};
  return LocalDateTime{static_cast<int>(date.year()),
                       static_cast<int>(static_cast<unsigned>(date.month())),
                       static_cast<int>(static_cast<unsigned>(date.day())),
                       static_cast<int>(clock.hours().count()),
                       static_cast<int>(clock.minutes().count()),
                       static_cast<int>(clock.seconds().count())};
}

double julian_day_of(const LocalDateTime& ut) {
  // Summed in the written order: hour + minute/60, then + second/3600.
  double hour = static_cast<double>(ut.hour) + static_cast<double>(ut.minute) / 60.0 +
                static_cast<double>(ut.second) / 3600.0;
  return ephemeris::julian_day_ut(ut.year, ut.month, ut.day, hour);
}

PersonChart person_chart_of(std::string file, const BodyPositions& positions, const RawData& raw,
                            const LocalDateTime& local) {
  PersonChart chart;
  chart.file = std::move(file);
  chart.positions = positions;
  chart.moon_sign = sign_of(positions[Body::MOON]);
  chart.nakshatra_idx = nakshatra_index(positions[Body::MOON]);
  chart.nakshatra_info = nakshatra_row(chart.nakshatra_idx);
  chart.raw_data = raw;
  chart.dt_local = local;
  return chart;
}

namespace {

// Julian days in Universal Time of 1800-01-01 and 2400-01-01: the years of the
// ephemeris files the system installs (sepl_18, semo_18). There the library
// computes every planet, from the files or, if they are missing, from its
// analytic theory, so computing only some planets can't miss a failure the
// full set would meet. Outside, where a planet may fail, the full set runs.
struct JulianDaySpan {
  double first;
  double end;  // not included
  bool holds(double julian_day) const { return julian_day >= first && julian_day < end; }
};
constexpr JulianDaySpan EVERY_PLANET_COMPUTED{2378496.5, 2597641.5};

// Every body, failing at the first planet, in PLANETS order, that the library
// refuses; the Moon is the moment's.
BodyPositions all_positions(const std::string& path, const BirthData& data,
                            const BirthMoment& moment) {
  const double julian_day = moment.julian_day;
  ephemeris::set_lahiri();
  BodyPositions positions;
  for (Body planet : PLANETS) {
    try {
      positions[planet] =
          planet == Body::MOON ? moment.moon : ephemeris::sidereal_longitude(planet, julian_day);
    } catch (const Error& error) {
      throw Error(path + ": " + std::string(body_name(planet)) + ": " + error.what());
    }
  }
  // The Sun stands in only for an Ascendant that is not a number.
  positions[Body::ASCENDANT] =
      ephemeris::ascendant(julian_day, data.lat, -data.lon_west).value_or(positions[Body::SUN]);
  return positions;
}

}  // namespace

namespace {

struct CheckedTimes {
  LocalDateTime local;
  LocalDateTime universal;
};

// Every refusal of the computation that needs no ephemeris.
CheckedTimes checked_times(const std::string& path, const BirthData& data) {
  check_place(path, data);
  LocalDateTime local = checked_local_time(path, data);
  auto ut = universal_time_of(local, data.tz_west);
  if (!ut) {
    throw Error(path + ": the birth time " + format_date_time(local, ' ') + " with the time zone " +
                format_shortest(data.tz_west) +
                " hours west falls outside the years 1 to 9999 in Universal Time");
  }
  return {local, *ut};
}

}  // namespace

BirthMoment birth_moment(const std::string& path, const BirthData& data) {
  const CheckedTimes times = checked_times(path, data);
  const double julian_day = julian_day_of(times.universal);
  // The Moon tells whether the files cover the date, and is kept for the chart.
  ephemeris::set_lahiri();
  const std::optional<double> moon = ephemeris::moon_from_files(julian_day);
  if (!moon) {
    throw Error(
        path + ": " +
        ephemeris::not_covered_text(times.local.year, format_date_time(times.universal, ' ')));
  }
  return BirthMoment{times.local, julian_day, *moon};
}

std::optional<std::string> calculation_refusal(const std::string& path, const BirthData& data) {
  try {
    checked_times(path, data);
    return std::nullopt;
  } catch (const Error& error) {
    return std::string(error.what());
  }
}

void check_new_chart_computes(const NewChart& chart) {
  BirthData data;
  data.year = chart.year;
  data.month = chart.month;
  data.day = chart.day;
  data.clock = {chart.hour, chart.minute, chart.second};
  data.time_hours = chart.hour + chart.minute / 60.0 + chart.second / 3600.0;
  data.tz_west = chart.tz_west;
  data.lon_west = chart.lon_west;
  data.lat = chart.lat;
  try {
    birth_moment("", data);
  } catch (const Error& refused) {
    // Without the empty path its text begins with.
    const std::string text = refused.what();
    throw Error(text.starts_with(": ") ? text.substr(2) : text);
  }
}

PersonChart compute_person_chart(const std::string& path) {
  // One reading for the birth data and the place lines after it; the birth
  // data and its failures are those of read_birth_data.
  const ChartFileReading reading = read_chart_file(path);
  if (!reading.birth) throw Error(reading.birth_error);
  const BirthData& data = *reading.birth;
  const BirthMoment moment = birth_moment(path, data);
  const BodyPositions positions = all_positions(path, data, moment);
  PersonChart chart = person_chart_of(
      path, positions, RawData{data.lat, -data.lon_west, data.tz_west}, moment.local);
  if (reading.record) {
    chart.place = reading.record->place;
    chart.country = reading.record->country;
  }
  return chart;
}

MatchLongitudes match_longitudes(const std::string& path, const BirthData& data,
                                 const BirthMoment& moment) {
  const double julian_day = moment.julian_day;
  if (EVERY_PLANET_COMPUTED.holds(julian_day)) {
    try {
      ephemeris::set_lahiri();
      MatchLongitudes longitudes;
      longitudes.moon = moment.moon;
      longitudes.mars = ephemeris::sidereal_longitude(Body::MARS, julian_day);
      longitudes.venus = ephemeris::sidereal_longitude(Body::VENUS, julian_day);
      const std::optional<double> ascendant =
          ephemeris::ascendant(julian_day, data.lat, -data.lon_west);
      longitudes.ascendant =
          ascendant ? *ascendant : ephemeris::sidereal_longitude(Body::SUN, julian_day);
      return longitudes;
    } catch (const Error&) {
      // The full set below fails with the text of the planet it fails at.
    }
  }
  const BodyPositions positions = all_positions(path, data, moment);
  return MatchLongitudes{positions[Body::MOON], positions[Body::MARS], positions[Body::ASCENDANT],
                         positions[Body::VENUS]};
}

}  // namespace orvanel
