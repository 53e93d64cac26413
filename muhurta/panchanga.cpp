/*
 * Computes a day's panchanga from Sun and Moon longitudes. panchanga_of fixes the day by local
 * midnight and sunrise, then spans_of cuts the time to the next sunrise into spans, each ending
 * where next_crossing finds the angle at a multiple of the element's width. Instants stay Julian
 * days in UT throughout; a Site's offset enters just for finding midnight and for printing clock
 * times.
 */
#include "muhurta/panchanga.h"

#include <cmath>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/dasha.h"
#include "chart/tables.h"

namespace orvanel::muhurta {

namespace {

constexpr double UNIX_EPOCH_JD = 2440587.5;
// Widths in degrees: 360 divided by 30 tithis, 60 karanas, 108 padas and 27 nakshatras. The yogas
// use STAR_SPAN too.
constexpr double TITHI_SPAN = 12.0;
constexpr double KARANA_SPAN = 6.0;
constexpr double PADA_SPAN = 10.0 / 3.0;
constexpr double STAR_SPAN = 40.0 / 3.0;

double wrap360(double degrees) {
  // fmod keeps the sign of its argument, so -30 stays -30 and needs the turn added to become 330.
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0) wrapped += 360.0;
  return wrapped;
}

// The signed distance from zero, -180 up to but not including 180: 350 becomes -10. This lets
// next_crossing tell an undershoot from an overshoot across 0 degrees.
double wrap180(double degrees) {
  const double wrapped = wrap360(degrees);
  return wrapped >= 180.0 ? wrapped - 360.0 : wrapped;
}

double yoga_angle(double julian_day) {
  return wrap360(sun_longitude(julian_day) + moon_longitude(julian_day));
}

// The spans of an element counted in `width`-degree steps of an angle, from
// `from` until one lasts past `to`. `first_number` is the number of the
// step from 0 degrees.
std::vector<ElementSpan> spans_of(const std::function<double(double)>& angle, double width,
                                  int count, int first_number, double rate, double from,
                                  double to) {
  std::vector<ElementSpan> spans;
  // Whole steps completed at `from`: an elongation of 185 gives floor(185 / 12) = 15, and with
  // first_number 1 that is tithi 16. Rounding can bring the quotient up to `count`, hence the
  // clamp.
  int step = static_cast<int>(std::floor(angle(from) / width));
  if (step >= count) step = count - 1;
  double start = from;
  for (;;) {
    // A second past the last crossing, so that it is not found again.
    const double end = next_crossing(angle, (step + 1) * width, start + 1e-5, rate);
    spans.push_back({step + first_number, start, end});
    // Tested after the push, so there is always one span and the last keeps its true end, even
    // beyond `to`.
    if (end >= to) break;
    start = end;
    step = (step + 1) % count;
  }
  return spans;
}

// `part` runs from 1 to 8. With sunrise at 06:00 and sunset at 18:00 an eighth is 90 minutes, and
// part 2 is 07:30 to 09:00.
Period eighth(double sunrise, double sunset, int part) {
  const double length = (sunset - sunrise) / 8;
  return {sunrise + (part - 1) * length, sunrise + part * length};
}

// The eighth of the daytime of each, Sunday first.
constexpr std::array<int, 7> RAHU_PART = {8, 2, 7, 5, 6, 4, 3};
constexpr std::array<int, 7> YAMAGANDA_PART = {5, 4, 3, 2, 1, 7, 6};
constexpr std::array<int, 7> GULIKA_PART = {7, 6, 5, 4, 3, 2, 1};

std::string date_text(std::chrono::year_month_day date) { return format_date(date); }

}  // namespace

std::string_view tithi_day_name(int tithi) {
  if (tithi < 1 || tithi > 30) throw Error("a tithi is numbered 1 to 30");
  // 15 and 30 must be caught first: both would give index 14, one past the end of the 14 names.
  if (tithi == 15) return "Purnima";
  if (tithi == 30) return "Amavasya";
  return TITHI_NAMES[static_cast<std::size_t>((tithi - 1) % 15)];
}

std::string_view paksha_of(int tithi) { return tithi <= 15 ? "Shukla" : "Krishna"; }

std::string tithi_name(int tithi) {
  return std::string(paksha_of(tithi)) + " " + std::string(tithi_day_name(tithi));
}

// Four karanas occur once a month, at 0 and 57 to 59; the seven movable ones fill 1 to 56 in eight
// rounds, so 8 is Bava again.
std::string_view karana_name(int k) {
  if (k < 0 || k > 59) throw Error("a karana is numbered 0 to 59");
  if (k == 0) return "Kimstughna";
  if (k == 57) return "Shakuni";
  if (k == 58) return "Chatushpada";
  if (k == 59) return "Naga";
  return MOVABLE_KARANAS[static_cast<std::size_t>((k - 1) % 7)];
}

std::int64_t Site::offset_at(double julian_day) const {
  if (!zone) return fixed_offset;
  return orvanel::offset_at(*zone, unix_seconds_of(julian_day)).utc_offset;
}

std::int64_t unix_seconds_of(double julian_day) {
  // Rounded rather than cut, since a Julian day held in a double can fall slightly short of a
  // whole second.
  return static_cast<std::int64_t>(std::llround((julian_day - UNIX_EPOCH_JD) * 86400.0));
}

double julian_day_of_unix(double seconds) { return UNIX_EPOCH_JD + seconds / 86400.0; }

double local_midnight(const Site& site, std::chrono::year_month_day date) {
  // The date's midnight as if the clock were on UT; taking off the offset gives the real instant.
  // At 19800 seconds east that is 18:30 UT on the day before.
  const double local = static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count() *
                                           std::int64_t{86400});
  // The offset in force then depends on the moment itself: twice settles it.
  double utc = local - static_cast<double>(site.offset_at(julian_day_of_unix(local)));
  utc = local - static_cast<double>(site.offset_at(julian_day_of_unix(utc)));
  return julian_day_of_unix(utc);
}

namespace {

struct LocalReading {
  std::chrono::year_month_day date;
  std::int64_t second_of_day = 0;
};

// Rounds to a multiple of `round_to` seconds before splitting off the date, so that with 60,
// 23:59:40 becomes 00:00 of the next day and not 24:00.
LocalReading local_reading(const Site& site, double julian_day, std::int64_t round_to) {
  const double exact = (julian_day - UNIX_EPOCH_JD) * 86400.0;
  std::int64_t seconds = static_cast<std::int64_t>(std::llround(exact));
  seconds += site.offset_at(julian_day);
  seconds = (seconds + round_to / 2);
  // The remainder is made non-negative first, because % follows the sign of its left side and
  // moments before 1970 are negative. The day split below corrects for the same: -1 second is day
  // -1, second 86399.
  seconds -= ((seconds % round_to) + round_to) % round_to;
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  return {std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days))), rest};
}

}  // namespace

std::string local_time_text(const Site& site, double julian_day) {
  const LocalReading reading = local_reading(site, julian_day, 1);
  const std::int64_t s = reading.second_of_day;
  return date_text(reading.date) + "T" + format_integer(s / 3600, 2) + ":" +
         format_integer(s / 60 % 60, 2) + ":" + format_integer(s % 60, 2);
}

std::string local_clock_text(const Site& site, double julian_day,
                             std::chrono::year_month_day date) {
  static constexpr std::array<std::string_view, 12> MONTHS = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const LocalReading reading = local_reading(site, julian_day, 60);
  const std::int64_t s = reading.second_of_day;
  std::string text = format_integer(s / 3600, 2) + ":" + format_integer(s / 60 % 60, 2);
  // Compares the rounded date, so a moment that rounds up to midnight carries the next day's date.
  if (reading.date != date) {
    text = std::string(MONTHS[static_cast<unsigned>(reading.date.month()) - 1]) + " " +
           format_integer(static_cast<unsigned>(reading.date.day())) + " " + text;
  }
  return text;
}

int weekday_of(std::chrono::year_month_day date) {
  return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
}

std::string lunar_month_name(const LunarMonth& month) {
  const std::string name(LUNAR_MONTH_NAMES[static_cast<std::size_t>(month.number - 1)]);
  return month.adhika ? "Adhika " + name : name;
}

double sun_longitude(double julian_day) {
  return ephemeris::sidereal_longitude(Body::SUN, julian_day);
}

double moon_longitude(double julian_day) {
  return ephemeris::sidereal_longitude(Body::MOON, julian_day);
}

double elongation(double julian_day) {
  return wrap360(moon_longitude(julian_day) - sun_longitude(julian_day));
}

double next_crossing(const std::function<double(double)>& angle, double target, double from,
                     double rate) {
  // A first guess at the mean speed, then the secant through the last two
  // guesses: the angles here are smooth and their speeds change slowly.
  double previous = from + wrap360(target - angle(from)) / rate;
  double previous_error = wrap180(angle(previous) - target);
  double current = previous - previous_error / rate;
  for (int round = 0; round < 60; ++round) {
    const double error = wrap180(angle(current) - target);
    // 1e-7 days is under a hundredth of a second. Stopping here also keeps the slope below from
    // dividing by zero when two guesses coincide.
    if (error == 0 || std::fabs(current - previous) < 1e-7) break;
    const double slope = (error - previous_error) / (current - previous);
    // A slope that isn't positive can't belong to an increasing angle, so that step falls back on
    // the mean rate.
    const double next = slope > 0 ? current - error / slope : current - error / rate;
    previous = current;
    previous_error = error;
    current = next;
  }
  return current;
}

LunarMonth lunar_month_at(double julian_day) {
  // Back past the new moon that began this month, but not past the one before.
  const double e = elongation(julian_day);
  // Dividing by 10, less than the mean 12.19 degrees a day, overestimates the Moon's age: at 120
  // degrees it goes back 12.5 days where the mean age is about 9.8.
  double new_moon = next_crossing(elongation, 0, julian_day - e / 10.0 - 0.5, 12.19);
  // If the search landed on the coming new moon, 32 days before it is earlier than the previous
  // one, as a lunation lasts about 29.5 days.
  if (new_moon > julian_day) new_moon = next_crossing(elongation, 0, new_moon - 32, 12.19);
  const double next_new_moon = next_crossing(elongation, 0, new_moon + 1, 12.19);
  const int sign = sign_of(sun_longitude(new_moon));
  // Pisces, 12, gives month 1, and Cancer, 4, gives 5, Shravana. The month is adhika when the Sun
  // is in the same sign at both new moons.
  return {sign % 12 + 1, sign == sign_of(sun_longitude(next_new_moon)), new_moon};
}

const ElementSpan& span_at(const std::vector<ElementSpan>& spans, double julian_day) {
  for (const ElementSpan& span : spans) {
    // A moment exactly at an end belongs to the next span. `spans` must not be empty.
    if (julian_day < span.end) return span;
  }
  return spans.back();
}

std::optional<std::string> not_covered(std::chrono::year_month_day date) {
  if (ephemeris::moon_from_files(julian_day_of_date(date))) return std::nullopt;
  const std::string covered = ephemeris::covered_years_text();
  if (covered.empty())
    return "The ephemeris files are missing from " + ephemeris::data_path() + ".";
  return "The ephemeris here covers " + covered + "; " + date_text(date) + " is outside it.";
}

DayPanchanga panchanga_of(const Site& site, std::chrono::year_month_day date,
                          ephemeris::SunEdge edge) {
  using std::chrono::days;
  using std::chrono::sys_days;
  const std::chrono::year_month_day next_date(sys_days(date) + days(1));
  const std::chrono::year_month_day after_next(sys_days(date) + days(2));
  const double midnight = local_midnight(site, date);
  const double next_midnight = local_midnight(site, next_date);
  const std::string where = " at " + site.label + " on " + date_text(date);

  const std::optional<double> sunrise = ephemeris::next_sunrise(midnight, site.lat, site.lon, edge);
  // The search may run on into later days, so a rising at or after the next midnight counts as
  // none for this date.
  if (!sunrise || *sunrise >= next_midnight) {
    // No rising at all: polar night, or a midnight Sun that never sets.
    throw Error(
        "There is no sunrise" + where +
        " (the Sun stays above or below the horizon), and the day is reckoned from sunrise.");
  }
  const std::optional<double> sunset = ephemeris::next_sunset(*sunrise, site.lat, site.lon, edge);
  // Starts about 86 seconds after sunrise so that the same rising isn't found again.
  const std::optional<double> next_sunrise =
      ephemeris::next_sunrise(*sunrise + 1e-3, site.lat, site.lon, edge);
  if (!next_sunrise || *next_sunrise >= local_midnight(site, after_next)) {
    throw Error("There is no sunrise at " + site.label + " on " + date_text(next_date) +
                ", where the day of " + date_text(date) + " would end.");
  }
  // Comes after the check on next_sunrise, which it dereferences.
  if (!sunset || *sunset >= *next_sunrise) {
    throw Error("There is no sunset" + where + ".");
  }

  DayPanchanga day;
  day.date = date;
  day.weekday = weekday_of(date);
  day.sunrise = *sunrise;
  day.sunset = *sunset;
  day.next_sunrise = *next_sunrise;
  const double from = day.sunrise;
  const double to = day.next_sunrise;
  // The arguments after the width are the steps in a full circle, the number of the first step and
  // the mean speed in degrees a day; tithis and signs count from 1, the others from 0.
  day.tithis = spans_of(elongation, TITHI_SPAN, 30, 1, 12.19, from, to);
  day.karanas = spans_of(elongation, KARANA_SPAN, 60, 0, 12.19, from, to);
  day.nakshatras = spans_of(moon_longitude, STAR_SPAN, 27, 0, 13.18, from, to);
  day.padas = spans_of(moon_longitude, PADA_SPAN, 108, 0, 13.18, from, to);
  day.moon_signs = spans_of(moon_longitude, 30.0, 12, 1, 13.18, from, to);
  day.yogas = spans_of(yoga_angle, STAR_SPAN, 27, 0, 14.17, from, to);
  day.sun_signs = spans_of(sun_longitude, 30.0, 12, 1, 0.9856, from, to);
  day.lunar_month = lunar_month_at(from);

  const std::size_t weekday = static_cast<std::size_t>(day.weekday);
  day.rahu_kalam = eighth(day.sunrise, day.sunset, RAHU_PART[weekday]);
  day.yamaganda = eighth(day.sunrise, day.sunset, YAMAGANDA_PART[weekday]);
  day.gulika = eighth(day.sunrise, day.sunset, GULIKA_PART[weekday]);
  // 3 is Wednesday. Abhijit is the eighth of fifteen parts, centred on the middle of the daytime:
  // 11:36 to 12:24 for a day from 06:00 to 18:00.
  if (day.weekday != 3) {
    const double muhurta = (day.sunset - day.sunrise) / 15;
    day.abhijit = Period{day.sunrise + 7 * muhurta, day.sunrise + 8 * muhurta};
  }
  return day;
}

}  // namespace orvanel::muhurta
