/*
 * Turns the Moon's longitude and the birth moment into nine dated periods and answers questions
 * about them. vimshottari_dasha() works back from birth to the start of the running period, and
 * periods_from() lays out the nine from there; sub_periods() divides a period with the same
 * helper, which dasha_on() uses to go down three levels. Instants stay Julian days in Universal
 * Time, and day_of_instant() turns them into days of the birth zone where dates are shown or
 * compared. The search for coinciding changes pairs the boundaries of two such results. No state
 * is kept between calls.
 */
#include "chart/dasha.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/tables.h"

namespace orvanel {

namespace {

namespace chrono = std::chrono;

// Julian day of 1970-01-01 00:00 UT, the epoch of std::chrono::sys_days.
constexpr double UNIX_EPOCH_JULIAN_DAY = 2440587.5;

// The day, counted from 1970-01-01, that holds the instant in the given zone. tz_west is what
// local time needs added to give Universal Time, so it is subtracted here: Julian day 2451545.0 is
// 10957.5 days after the epoch, and a zone of 5 makes that 10957.29, day 10957.
chrono::sys_days day_of_instant(double julian_day, double tz_west) {
  // Rounds down and not toward zero, because instants before 1970 are negative: -0.5 belongs to
  // day -1, 31 December 1969.
  const double days = std::floor(julian_day - UNIX_EPOCH_JULIAN_DAY - tz_west / 24.0);
  return chrono::sys_days{chrono::days{static_cast<std::int64_t>(days)}};
}

// Periods that follow one another from `start`, each the lord's share of
// `cycle_days` (its years out of 120); each starts where the one before ends.
DashaPeriods periods_from(DashaLord first, double start, double cycle_days) {
  DashaPeriods periods{};
  DashaLord lord = first;
  // Years are summed as whole numbers and each boundary is reckoned from `start`, so rounding does
  // not build up along the nine. From Ketu the sums run 0, 7, 27, 33 and so on to 120.
  int years_before = 0;
  for (DashaPeriod& period : periods) {
    period.lord = lord;
    period.start = start + cycle_days * years_before / DASHA_CYCLE_YEARS;
    years_before += dasha_lord_years(lord);
    period.end = start + cycle_days * years_before / DASHA_CYCLE_YEARS;
    lord = next_dasha_lord(lord);
  }
  // Neighbours must share the very same double at a boundary, so that no day falls into a gap or
  // into two periods.
  for (std::size_t i = 1; i < periods.size(); ++i) periods[i].start = periods[i - 1].end;
  return periods;
}

// The period of `periods` running on the day (start day at most, end day after).
std::optional<DashaPeriod> period_on(const DashaPeriods& periods, double tz_west,
                                     chrono::sys_days day) {
  // Compares whole local days, so the day of a change belongs to the period that starts on it,
  // whatever the hour.
  for (const DashaPeriod& period : periods) {
    if (day_of_instant(period.start, tz_west) <= day && day < day_of_instant(period.end, tz_west))
      return period;
  }
  return std::nullopt;
}

}  // namespace

DashaLord nakshatra_dasha_lord(int nakshatra) {
  if (nakshatra < 0 || nakshatra > 26) {
    throw Error("The nakshatra index " + std::to_string(nakshatra) + " is not 0 to 26");
  }
  // The cast relies on DashaLord counting from 0 in period order: nakshatra 25 leaves 7, Saturn.
  return static_cast<DashaLord>(nakshatra % static_cast<int>(DASHA_LORD_COUNT));
}

std::optional<double> dasha_year_days_named(std::string_view text) {
  const std::optional<double> value = parse_decimal_number(text);
  if (!value) return std::nullopt;
  // Exact comparison is enough, since the text of a choice parses to the same double; "360.0"
  // matches 360 and "365" matches nothing.
  for (double choice : DASHA_YEAR_DAYS_CHOICES) {
    if (*value == choice) return choice;
  }
  return std::nullopt;
}

std::string dasha_year_days_name(double year_days) {
  if (year_days == std::floor(year_days))
    return format_integer(static_cast<std::int64_t>(year_days));
  return format_shortest(year_days);
}

std::optional<int> dasha_sandhi_months_named(std::string_view text) {
  const std::optional<std::int64_t> months = parse_whole_number(text);
  // The range is checked before the cast, so a huge number is refused and not cut down to an int.
  if (!months || *months < 1 || *months > 120) return std::nullopt;
  return static_cast<int>(*months);
}

VimshottariDasha vimshottari_dasha(double moon_longitude, double birth_julian_day, double year_days,
                                   double tz_west) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(moon_longitude >= 0 && moon_longitude < 360)) {
    throw Error("The Moon's longitude " + format_shortest(moon_longitude) +
                " is not 0 to below 360 degrees");
  }
  if (!std::isfinite(birth_julian_day)) throw Error("The birth moment is not a finite day");
  if (!(year_days > 0) || !std::isfinite(year_days)) {
    throw Error("A dasha year of " + format_shortest(year_days) + " days is not a length");
  }
  VimshottariDasha dasha;
  dasha.nakshatra = nakshatra_index(moon_longitude);
  // n * span is at most the Moon exactly, so the fused difference is not
  // negative; its rounding may reach a whole span, which is kept below one.
  const double crossed =
      std::fma(-static_cast<double>(dasha.nakshatra), NAKSHATRA_SPAN, moon_longitude);
  dasha.elapsed = std::clamp(crossed / NAKSHATRA_SPAN, 0.0, std::nextafter(1.0, 0.0));
  dasha.birth = birth_julian_day;
  dasha.year_days = year_days;
  dasha.tz_west = tz_west;

  const DashaLord first = nakshatra_dasha_lord(dasha.nakshatra);
  // With the Moon at 125, Ketu's 7 years are 0.375 over: 4.375 years are left, and the period
  // started 2.625 years before birth. The nine therefore end 117.375 years after birth, not 120.
  const double first_years = dasha_lord_years(first);
  dasha.balance_years = first_years * (1 - dasha.elapsed);
  const double start = birth_julian_day - first_years * dasha.elapsed * year_days;
  dasha.mahadashas = periods_from(first, start, DASHA_CYCLE_YEARS * year_days);
  return dasha;
}

VimshottariDasha vimshottari_dasha(const PersonChart& chart, double year_days) {
  // The birth moment goes in as Universal Time, while the zone is passed on separately for turning
  // instants into local dates.
  const std::optional<LocalDateTime> ut = universal_time_of(chart.dt_local, chart.raw_data.tz_west);
  if (!ut) throw Error(chart.file + ": the birth moment falls outside the years 1 to 9999");
  return vimshottari_dasha(chart.positions[Body::MOON], julian_day_of(*ut), year_days,
                           chart.raw_data.tz_west);
}

// Passing the period's own length as the cycle makes this work at any depth: Venus within Venus's
// 20 years gets 20 * 20 / 120 = 3 1/3 years.
DashaPeriods sub_periods(const DashaPeriod& period) {
  // The nine shares of 120 fill the period.
  DashaPeriods periods = periods_from(period.lord, period.start, period.end - period.start);
  periods.back().end = period.end;  // no rounding gap before the next period
  return periods;
}

// 4.375 years give 4 years, then 0.375 * 12 = 4.5 months, then half of a 30.44-day month: "4 years
// 4 months 15 days".
std::string format_dasha_years(double years, double year_days) {
  const double whole = std::floor(years);
  const double months = (years - whole) * 12;
  const double whole_months = std::floor(months);
  const double days = std::floor((months - whole_months) * year_days / 12);
  const auto part = [](double count, const char* unit) {
    return format_integer(static_cast<std::int64_t>(count)) + " " + unit + (count == 1 ? "" : "s");
  };
  return part(whole, "year") + " " + part(whole_months, "month") + " " + part(days, "day");
}

chrono::year_month_day dasha_date(const VimshottariDasha& dasha, double julian_day) {
  return chrono::year_month_day{day_of_instant(julian_day, dasha.tz_west)};
}

std::string format_date(const chrono::year_month_day& date) {
  return format_integer(static_cast<int>(date.year()), 4) + "-" +
         format_integer(static_cast<unsigned>(date.month()), 2) + "-" +
         format_integer(static_cast<unsigned>(date.day()), 2);
}

// Julian days begin at noon, hence the half at midnight: 2000-01-01 is day 10957, which gives
// 2451544.5.
double julian_day_of_date(const chrono::year_month_day& date) {
  return UNIX_EPOCH_JULIAN_DAY +
         static_cast<double>(chrono::sys_days{date}.time_since_epoch().count());
}

chrono::year_month_day today() {
  return chrono::year_month_day{chrono::floor<chrono::days>(chrono::system_clock::now())};
}

std::optional<chrono::year_month_day> parse_date(std::string_view text) {
  // The length is tested first, which keeps the indexing here and the substr() calls below within
  // the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<std::int64_t> {
    const std::string_view part = text.substr(from, count);
    // Signs are refused before parsing, so "+026" is not taken as a year.
    if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    return parse_whole_number(part);
  };
  const auto year = digits(0, 4);
  const auto month = digits(5, 2);
  const auto day = digits(8, 2);
  if (!year || !month || !day || *year < 1) return std::nullopt;
  const chrono::year_month_day date{chrono::year{static_cast<int>(*year)},
                                    chrono::month{static_cast<unsigned>(*month)},
                                    chrono::day{static_cast<unsigned>(*day)}};
  // The chrono constructors accept impossible dates such as 2026-02-30; ok() is what turns them
  // away.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<CurrentDasha> dasha_on(const VimshottariDasha& dasha,
                                     const chrono::year_month_day& date) {
  const chrono::sys_days day{date};
  const auto maha = period_on(dasha.mahadashas, dasha.tz_west, day);
  if (!maha) return std::nullopt;
  // Sub-periods start and end on their parent's own instants, so a day found in the mahadasha is
  // found at the lower levels as well.
  const auto antar = period_on(sub_periods(*maha), dasha.tz_west, day);
  if (!antar) return std::nullopt;
  const auto pratyantar = period_on(sub_periods(*antar), dasha.tz_west, day);
  if (!pratyantar) return std::nullopt;
  return CurrentDasha{*maha, *antar, *pratyantar};
}

std::vector<DashaChange> mahadasha_changes(const VimshottariDasha& dasha) {
  std::vector<DashaChange> changes;
  changes.reserve(DASHA_LORD_COUNT - 1);
  // Starts at 1 because the first period's start, at or before birth, is no change from another
  // period in the array.
  for (std::size_t i = 1; i < dasha.mahadashas.size(); ++i) {
    changes.push_back(
        {dasha.mahadashas[i].start, dasha.mahadashas[i - 1].lord, dasha.mahadashas[i].lord});
  }
  return changes;
}

std::vector<DashaChange> changes_after(const VimshottariDasha& dasha,
                                       const chrono::year_month_day& date) {
  std::vector<DashaChange> changes = mahadasha_changes(dasha);
  const chrono::sys_days day{date};
  // A change on the given day itself is dropped, in step with period_on(), which already counts
  // that day to the new period.
  std::erase_if(changes, [&](const DashaChange& change) {
    return day_of_instant(change.when, dasha.tz_west) <= day;
  });
  return changes;
}

std::vector<DashaSandhi> dasha_sandhi(const VimshottariDasha& boy, const VimshottariDasha& girl,
                                      const chrono::year_month_day& as_of, int window_months) {
  const double from = julian_day_of_date(as_of);
  const double until = from + SANDHI_HORIZON_YEARS * 365.2425;
  const double window = window_months * SANDHI_MONTH_DAYS;
  const auto near = [&](double when) { return when >= from && when <= until; };
  std::vector<DashaSandhi> found;
  for (const DashaChange& b : mahadasha_changes(boy)) {
    for (const DashaChange& g : mahadasha_changes(girl)) {
      // The order of the two changes does not matter, and one change can appear in several pairs
      // when the window is wide.
      if (std::fabs(b.when - g.when) <= window && (near(b.when) || near(g.when)))
        found.push_back({b, g});
    }
  }
  // A stable sort leaves pairs with the same earlier date in the order found, by the boy's change
  // and then the girl's.
  std::stable_sort(found.begin(), found.end(), [](const DashaSandhi& x, const DashaSandhi& y) {
    return std::min(x.boy.when, x.girl.when) < std::min(y.boy.when, y.girl.when);
  });
  return found;
}

std::string months_text(int months) {
  return std::to_string(months) + (months == 1 ? " month" : " months");
}

std::string dasha_sandhi_explanation(int window_months) {
  const std::string window = months_text(window_months);
  return "A coinciding change (dasha sandhi) is both partners changing their major period "
         "(mahadasha) within " +
         window +
         " of each other, a time of upheaval for both that astrologers weigh before fixing a "
         "wedding date; the window of " +
         window + " is a setting.";
}

}  // namespace orvanel
