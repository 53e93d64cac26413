#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/person_chart.h"

// The Vimshottari dasha: the nine planetary periods of a life, reckoned from
// the Moon's nakshatra at birth, and the couple's coinciding changes of the
// major period (dasha sandhi).
namespace orvanel {

// The lords in the order the periods follow one another.
enum class DashaLord : std::uint8_t {
  KETU,
  VENUS,
  SUN,
  MOON,
  MARS,
  RAHU,
  JUPITER,
  SATURN,
  MERCURY
};

inline constexpr std::size_t DASHA_LORD_COUNT = 9;

struct DashaLordRow {
  std::string_view name;
  int years;
};

// Indexed by DashaLord; the years add up to DASHA_CYCLE_YEARS.
inline constexpr std::array<DashaLordRow, DASHA_LORD_COUNT> DASHA_LORDS = {{
    {"Ketu", 7},
    {"Venus", 20},
    {"Sun", 6},
    {"Moon", 10},
    {"Mars", 7},
    {"Rahu", 18},
    {"Jupiter", 16},
    {"Saturn", 19},
    {"Mercury", 17},
}};

inline constexpr int DASHA_CYCLE_YEARS = 120;

constexpr std::string_view dasha_lord_name(DashaLord lord) {
  return DASHA_LORDS[static_cast<std::size_t>(lord)].name;
}
constexpr int dasha_lord_years(DashaLord lord) {
  return DASHA_LORDS[static_cast<std::size_t>(lord)].years;
}
// The lord after this one, Mercury followed by Ketu.
constexpr DashaLord next_dasha_lord(DashaLord lord) {
  return static_cast<DashaLord>((static_cast<std::size_t>(lord) + 1) % DASHA_LORD_COUNT);
}
// The lord of a nakshatra 0..26 (its index mod 9); throws orvanel::Error otherwise.
DashaLord nakshatra_dasha_lord(int nakshatra);

// Sources disagree on the length of a dasha year; the offered choices, the
// first the default.
inline constexpr std::array<double, 3> DASHA_YEAR_DAYS_CHOICES = {365.2425, 365.25, 360};
inline constexpr double DEFAULT_DASHA_YEAR_DAYS = DASHA_YEAR_DAYS_CHOICES[0];
// How close two changes of the major period must be to be told as coinciding.
inline constexpr int DEFAULT_DASHA_SANDHI_MONTHS = 12;
// Months of the sandhi window are counted in Gregorian years.
inline constexpr double SANDHI_MONTH_DAYS = 365.2425 / 12;
// A couple's coinciding change is told when one of its two dates lies within
// this many years (of 365.2425 days) from the day asked about.
inline constexpr int SANDHI_HORIZON_YEARS = 30;

// The year length of a setting's or an option's text; nothing unless it is
// one of DASHA_YEAR_DAYS_CHOICES.
std::optional<double> dasha_year_days_named(std::string_view text);
// "365.2425", "365.25" or "360".
std::string dasha_year_days_name(double year_days);
// Whole months 1 to 120; nothing otherwise.
std::optional<int> dasha_sandhi_months_named(std::string_view text);

// Instants are Julian days in Universal Time; a period holds its start and
// not its end, and each period ends where the next one starts.
struct DashaPeriod {
  DashaLord lord = DashaLord::KETU;
  double start = 0;
  double end = 0;

  friend bool operator==(const DashaPeriod&, const DashaPeriod&) = default;
};

using DashaPeriods = std::array<DashaPeriod, DASHA_LORD_COUNT>;

struct VimshottariDasha {
  int nakshatra = 0;         // of the Moon at birth, 0..26
  double elapsed = 0;        // the part of the nakshatra the Moon had crossed, 0 to below 1
  double balance_years = 0;  // of the first mahadasha left at birth
  double birth = 0;          // Julian day, Universal Time
  double year_days = DEFAULT_DASHA_YEAR_DAYS;
  double tz_west = 0;         // the birth place's zone, for dates
  DashaPeriods mahadashas{};  // from the one running at birth

  DashaLord birth_lord() const { return mahadashas[0].lord; }
};

// Throws orvanel::Error when the Moon is not a longitude 0 to below 360, the
// birth is not a finite day, or the year is not a positive number of days.
VimshottariDasha vimshottari_dasha(double moon_longitude, double birth_julian_day, double year_days,
                                   double tz_west);
// From the chart's sidereal Moon and birth moment in Universal Time.
VimshottariDasha vimshottari_dasha(const PersonChart& chart,
                                   double year_days = DEFAULT_DASHA_YEAR_DAYS);

// The nine periods within a period (antardashas within a mahadasha,
// pratyantardashas within an antardasha): the first of its own lord, each
// as long as its lord's share of 120 years.
DashaPeriods sub_periods(const DashaPeriod& period);

// "9 years 6 months 0 days": whole years, then twelfths of a year, then the
// days left of that month (a twelfth of the year's days), each rounded down.
std::string format_dasha_years(double years, double year_days);

// The calendar date of an instant in the birth place's zone.
std::chrono::year_month_day dasha_date(const VimshottariDasha& dasha, double julian_day);
// "YYYY-MM-DD".
std::string format_date(const std::chrono::year_month_day& date);
// The date's Julian day at midnight, Universal Time.
double julian_day_of_date(const std::chrono::year_month_day& date);
// Today's date in Universal Time.
std::chrono::year_month_day today();
// A "YYYY-MM-DD" text; nothing when it is not a date of the years 1 to 9999.
std::optional<std::chrono::year_month_day> parse_date(std::string_view text);

// The periods running on a date (in the birth place's zone): the one that
// has started by that day's end and ends after it. Nothing outside the nine
// mahadashas.
struct CurrentDasha {
  DashaPeriod mahadasha;
  DashaPeriod antardasha;
  DashaPeriod pratyantardasha;
};
std::optional<CurrentDasha> dasha_on(const VimshottariDasha& dasha,
                                     const std::chrono::year_month_day& date);

// A change of mahadasha: the eight boundaries between the nine.
struct DashaChange {
  double when = 0;  // Julian day, Universal Time
  DashaLord from = DashaLord::KETU;
  DashaLord to = DashaLord::KETU;

  friend bool operator==(const DashaChange&, const DashaChange&) = default;
};
std::vector<DashaChange> mahadasha_changes(const VimshottariDasha& dasha);

// The mahadasha changes after the day given (in the birth place's zone).
std::vector<DashaChange> changes_after(const VimshottariDasha& dasha,
                                       const std::chrono::year_month_day& date);

struct DashaSandhi {
  DashaChange boy;
  DashaChange girl;
};

// Every pair of a boy's and a girl's mahadasha change at most `window_months`
// months apart, where at least one of the two lies from the start of
// `as_of` (Universal Time) to SANDHI_HORIZON_YEARS after it; in order of the
// earlier of the two.
std::vector<DashaSandhi> dasha_sandhi(const VimshottariDasha& boy, const VimshottariDasha& girl,
                                      const std::chrono::year_month_day& as_of,
                                      int window_months = DEFAULT_DASHA_SANDHI_MONTHS);

// "1 month", "12 months".
std::string months_text(int months);

// The one plain line that says what a coinciding change means, for the
// window and the report.
std::string dasha_sandhi_explanation(int window_months);

}  // namespace orvanel
