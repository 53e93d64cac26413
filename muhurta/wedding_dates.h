#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "chart/person_chart.h"
#include "muhurta/muhurta_rules.h"
#include "muhurta/panchanga.h"

// The vivaha muhurta of a couple: the days whose panchanga, month, planets
// and both persons' charts allow a wedding, and within each the times whose
// rising sign does. Every rule is one step that either passes a part of the
// day or names why it fails.
namespace orvanel::muhurta {

// The longest span searched at once.
inline constexpr int LONGEST_SEARCH_YEARS = 3;

enum class CheckStatus { GOOD, WITH_REMEDY, BAD };
std::string_view check_status_name(CheckStatus status);  // "good", "with remedy", "bad"

// One of the persons' checks on a day, as the astrologer reads it out.
struct PersonCheck {
  std::string person;  // "Boy" or "Girl"
  std::string rule;    // "Tarabala", "Chandrabala", "Sun", "Jupiter"
  CheckStatus status = CheckStatus::GOOD;
  std::string detail;  // "Sampat, the 2nd tara from Rohini"
};

// A span of a candidate day whose lagna passes.
struct TimeWindow {
  double start = 0;
  double end = 0;
  int lagna = 1;  // the rising sign 1..12
  bool abhijit = false;
  std::vector<std::string> passes;  // the rules it passes, as read out
};

struct WeddingDay {
  DayPanchanga panchanga;
  std::vector<TimeWindow> windows;
  std::vector<PersonCheck> checks;
};

struct RejectedDay {
  std::chrono::year_month_day date;
  std::string reason;  // the first rule that rejected it
};

struct WeddingSearch {
  Site site;
  std::chrono::year_month_day from;
  std::chrono::year_month_day to;
  MuhurtaRules rules;
};

struct WeddingDates {
  std::vector<WeddingDay> days;
  std::vector<RejectedDay> rejected;
  bool cancelled = false;  // the progress hook asked to stop; what was found is kept
};

// Called after each day with the days done and the days in all; false stops.
using DayProgress = std::function<bool(int done, int total)>;

// Throws orvanel::Error when the range ends before it starts, is longer than
// LONGEST_SEARCH_YEARS, or reaches outside the ephemeris.
void check_search_range(std::chrono::year_month_day from, std::chrono::year_month_day to);

// Every day of the range, boy first. Throws orvanel::Error for a range
// check_search_range refuses.
WeddingDates find_wedding_dates(const PersonChart& boy, const PersonChart& girl,
                                const WeddingSearch& search, const DayProgress& progress = {});

// The moments a planet is combust for the wedding (Jupiter within 11 degrees
// of the Sun; Venus within 10, or 8 while retrograde), between two moments.
struct CombustPeriod {
  Body planet = Body::JUPITER;
  double start = 0;
  double end = 0;
};
std::vector<CombustPeriod> combust_periods(double from, double to);

// The tara 1..9 of a day's nakshatra counted from a person's (both 0..26).
int tara_of(int person_nakshatra, int day_nakshatra);
inline constexpr std::array<std::string_view, 9> TARA_NAMES = {
    "Janma", "Sampat", "Vipat", "Kshema", "Pratyak", "Sadhana", "Vadha", "Mitra", "Param Mitra"};
// How many signs from `from` to `to` (both 1..12), counting `from` as 1.
int sign_count(int from, int to);

}  // namespace orvanel::muhurta
