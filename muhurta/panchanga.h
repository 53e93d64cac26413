#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/time_zone.h"
#include "chart/ephemeris.h"

// The panchanga of a day at a place: sunrise and sunset, the tithi,
// nakshatra, yoga and karana with the moments they end, the solar and lunar
// months, and the day's inauspicious eighths. Sidereal (Lahiri) Sun and Moon;
// instants are Julian days in Universal Time.
namespace orvanel::muhurta {

inline constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The fifteen tithis of a paksha: the 15th is Purnima in Shukla, Amavasya in Krishna.
inline constexpr std::array<std::string_view, 14> TITHI_NAMES = {
    "Pratipada", "Dwitiya", "Tritiya", "Chaturthi", "Panchami", "Shashthi",   "Saptami",
    "Ashtami",   "Navami",  "Dashami", "Ekadashi",  "Dwadashi", "Trayodashi", "Chaturdashi"};

inline constexpr std::array<std::string_view, 27> YOGA_NAMES = {
    "Vishkambha", "Priti",  "Ayushman",  "Saubhagya", "Shobhana", "Atiganda", "Sukarma",
    "Dhriti",     "Shula",  "Ganda",     "Vriddhi",   "Dhruva",   "Vyaghata", "Harshana",
    "Vajra",      "Siddhi", "Vyatipata", "Variyan",   "Parigha",  "Shiva",    "Siddha",
    "Sadhya",     "Shubha", "Shukla",    "Brahma",    "Indra",    "Vaidhriti"};

inline constexpr std::array<std::string_view, 7> MOVABLE_KARANAS = {
    "Bava", "Balava", "Kaulava", "Taitila", "Gara", "Vanija", "Vishti"};

// Amanta months, Chaitra first; each is named by the Sun's sign at the new
// moon that begins it (Pisces: Chaitra).
inline constexpr std::array<std::string_view, 12> LUNAR_MONTH_NAMES = {
    "Chaitra", "Vaishakha", "Jyeshtha",     "Ashadha", "Shravana", "Bhadrapada",
    "Ashwin",  "Kartika",   "Margashirsha", "Pausha",  "Magha",    "Phalguna"};

inline constexpr std::array<std::string_view, 12> SIGN_NAMES = {
    "Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
    "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};

// "Shukla Dwitiya", "Krishna Amavasya" for a tithi 1..30.
std::string tithi_name(int tithi);
// The name alone, without the paksha: "Dwitiya", "Purnima".
std::string_view tithi_day_name(int tithi);
std::string_view paksha_of(int tithi);  // "Shukla" or "Krishna"
// The karana of k = floor((Moon - Sun) / 6 degrees), 0..59.
std::string_view karana_name(int k);

// Where a day is reckoned, and how its clock reads.
struct Site {
  std::string label;  // "New Delhi, Delhi, India" or the coordinates
  double lat = 0;     // positive north
  double lon = 0;     // positive east
  // The zone's history when known; else `fixed_offset` holds always.
  std::optional<ZoneHistory> zone;
  std::int64_t fixed_offset = 0;  // seconds east of Greenwich

  std::int64_t offset_at(double julian_day) const;
};

// Unix seconds of a Julian day (UT) and back.
std::int64_t unix_seconds_of(double julian_day);
double julian_day_of_unix(double seconds);

// The Julian day (UT) at which the site's clock reads midnight starting the date.
double local_midnight(const Site& site, std::chrono::year_month_day date);

// "YYYY-MM-DDTHH:MM:SS" on the site's clock, rounded to the second.
std::string local_time_text(const Site& site, double julian_day);
// "HH:MM" on the site's clock, rounded to the minute, and the date before it
// when it is not `date` ("Jan 1 09:59").
std::string local_clock_text(const Site& site, double julian_day, std::chrono::year_month_day date);

// 0 Sunday .. 6 Saturday.
int weekday_of(std::chrono::year_month_day date);

// One element of the panchanga while it lasts: its number in its cycle and
// its span. The first span of a day starts at sunrise, whenever the element
// itself began; every span's end is the element's own.
struct ElementSpan {
  int index = 0;
  double start = 0;
  double end = 0;
};

struct Period {
  double start = 0;
  double end = 0;
};

struct LunarMonth {
  int number = 1;  // 1 Chaitra .. 12 Phalguna
  bool adhika = false;
  double new_moon = 0;  // the new moon that begins it
};
// "Margashirsha", "Adhika Jyeshtha".
std::string lunar_month_name(const LunarMonth& month);

// Sidereal longitudes of the Sun and the Moon, and the angles the elements are
// counted on.
double sun_longitude(double julian_day);
double moon_longitude(double julian_day);
double elongation(double julian_day);  // Moon - Sun, 0..360

// The lunar month that a moment falls in.
LunarMonth lunar_month_at(double julian_day);

// The first moment after `from` at which a steadily increasing angle (in
// degrees) reaches `target` modulo 360, to a fraction of a second. `rate` is
// its mean speed in degrees a day, only a first guess.
double next_crossing(const std::function<double(double)>& angle, double target, double from,
                     double rate);

struct DayPanchanga {
  std::chrono::year_month_day date;
  int weekday = 0;  // of the vara: the date's, from its sunrise
  double sunrise = 0;
  double sunset = 0;
  double next_sunrise = 0;  // where the vara ends
  // Each list covers the vara, sunrise to the next sunrise, in order.
  std::vector<ElementSpan> tithis;      // index 1..30
  std::vector<ElementSpan> nakshatras;  // 0..26
  std::vector<ElementSpan> padas;       // quarter of the zodiac 0..107: nakshatra * 4 + pada - 1
  std::vector<ElementSpan> yogas;       // 0..26
  std::vector<ElementSpan> karanas;     // 0..59
  std::vector<ElementSpan> moon_signs;  // 1..12
  std::vector<ElementSpan> sun_signs;   // 1..12
  LunarMonth lunar_month;               // at sunrise
  Period rahu_kalam;
  Period yamaganda;
  Period gulika;
  std::optional<Period> abhijit;  // none on Wednesday
};

// The panchanga of the vara that begins at the date's sunrise. Throws
// orvanel::Error when the Sun does not rise or set there on that date or
// the next (polar day or night), saying so, and when the ephemeris fails.
DayPanchanga panchanga_of(const Site& site, std::chrono::year_month_day date,
                          ephemeris::SunEdge edge);

// The element in force at a moment of the day, from its spans; the last when
// the moment lies beyond them.
const ElementSpan& span_at(const std::vector<ElementSpan>& spans, double julian_day);

// Why a date outside the installed ephemeris can't be reckoned; nothing when
// it can.
std::optional<std::string> not_covered(std::chrono::year_month_day date);

}  // namespace orvanel::muhurta
