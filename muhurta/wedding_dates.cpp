/*
 * Searches a range of dates for days and hours fit for a wedding, given two birth charts, a site
 * and a set of rules. The search treats a date as a list of time intervals from sunrise to
 * sunrise, which tests on the calendar and on the couple's own counts cut down in turn; the first
 * to leave nothing supplies the reason for rejection. What survives is split by lagna and read
 * against the planets, with Abhijit as an optional fallback. Combustions are worked out once,
 * before the days are walked. Times are Julian days, so 1.0 is one day.
 */
#include "muhurta/wedding_dates.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/error.h"
#include "chart/dasha.h"
#include "chart/ephemeris.h"

namespace orvanel::muhurta {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;
using Intervals = std::vector<Period>;

// The shortest window listed: anything less is lost in the minutes shown.
constexpr double SHORTEST_WINDOW = 1.0 / 1440;
// Used twice, and the two uses must agree: it widens the range scanned for combustions and it pads
// the test of a single day. The rejection text spells out "3 days" itself, so a new value here
// needs a new text there.
constexpr double COMBUSTION_MARGIN_DAYS = 3;

// The last two digits are tested for 11 to 13 before the last digit counts, so 11 and 112 take
// "th" while 21 gives "21st".
std::string ordinal(int n) {
  const int last = n % 10;
  const bool teen = n % 100 >= 11 && n % 100 <= 13;
  const char* suffix = teen ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

// Signs are numbered 1 to 12 here, while the name table starts at 0.
std::string sign_text(int sign) {
  return std::string(SIGN_NAMES[static_cast<std::size_t>(sign - 1)]);
}

std::string star_text(int nakshatra) { return std::string(nakshatra_row(nakshatra).name); }

bool contains(std::initializer_list<int> values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The parts of [from, to) where the element in force passes.
template <typename Passes>
Intervals where(const std::vector<ElementSpan>& spans, const Intervals& within,
                const Passes& passes) {
  // Passing spans that meet exactly are joined, so a change from one good element to another
  // doesn't split the time. With a part of 0 to 1 and spans ending at 0.4, 0.7 and 1, of which the
  // first two pass, the result is the single interval 0 to 0.7. Joining looks at the last interval
  // alone, so both lists must be in time order.
  Intervals out;
  for (const Period& part : within) {
    for (const ElementSpan& span : spans) {
      const double start = std::max(span.start, part.start);
      const double end = std::min(span.end, part.end);
      if (end <= start || !passes(span.index)) continue;
      if (!out.empty() && out.back().end == start) {
        out.back().end = end;
      } else {
        out.push_back({start, end});
      }
    }
  }
  return out;
}

// A part that merely touches the cut stays whole. A cut inside a part leaves two pieces: 1 to 5
// less 2 to 3 gives 1 to 2 and 3 to 5. A part covered by the cut vanishes, so the result can be
// empty.
Intervals subtract(const Intervals& parts, const Period& cut) {
  Intervals out;
  for (const Period& part : parts) {
    if (cut.end <= part.start || cut.start >= part.end) {
      out.push_back(part);
      continue;
    }
    if (cut.start > part.start) out.push_back({part.start, cut.start});
    if (cut.end < part.end) out.push_back({cut.end, part.end});
  }
  return out;
}

// The names of the elements in force over the parts, in order, each once.
template <typename Name>
std::string names_over(const std::vector<ElementSpan>& spans, const Intervals& within,
                       const Name& name) {
  // Repeats are dropped by their text and not by index, so elements that the naming function words
  // alike are listed once.
  std::vector<std::string> names;
  for (const Period& part : within) {
    for (const ElementSpan& span : spans) {
      if (std::min(span.end, part.end) <= std::max(span.start, part.start)) continue;
      std::string text = name(span.index);
      if (std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
    }
  }
  std::string joined;
  for (const std::string& text : names) joined += (joined.empty() ? "" : ", then ") + text;
  return joined;
}

// Quarters count from 0, four to a star. Quarter 36 is star 9, pada 1, which is refused although
// the star is listed; quarter 37 is pada 2 of the same star and passes.
bool good_star(int quarter) {
  const int star = quarter / 4;
  const int pada = quarter % 4 + 1;
  // Rohini, Mrigashira, Magha, Uttara Phalguni, Hasta, Swati, Anuradha, Mula,
  // Uttara Ashadha, Uttara Bhadrapada, Revati.
  if (!contains({3, 4, 9, 11, 12, 14, 16, 18, 20, 25, 26}, star)) return false;
  return !((star == 9 && pada == 1) || (star == 18 && pada == 1) || (star == 26 && pada == 4));
}

// The pada is named just where it is the cause of refusal. Other quarters of a star give the same
// text, which names_over then folds into one.
std::string quarter_text(int quarter) {
  const int star = quarter / 4;
  const int pada = quarter % 4 + 1;
  std::string text = star_text(star);
  if ((star == 9 || star == 18) && pada == 1) text += " pada 1";
  if (star == 26 && pada == 4) text += " pada 4";
  return text;
}

// Tithis 1 to 30 are folded onto 1 to 15, so both halves of the month share one list: 17 becomes
// 2, and 30 becomes 15, as the full moon does. The classical rule lists what is allowed, the other
// what is refused; day 15 fails under both.
bool good_tithi(int tithi, TithiRule rule) {
  const int day = (tithi - 1) % 15 + 1;
  if (rule == TithiRule::CLASSICAL) return contains({2, 3, 5, 7, 10, 11, 13}, day);
  return !contains({4, 9, 14, 15}, day);
}

// Weekdays count from Sunday as 0, so 2 and 6 are Tuesday and Saturday, refused under either rule.
bool good_weekday(int weekday, WeekdayRule rule) {
  if (weekday == 2 || weekday == 6) return false;
  return !(rule == WeekdayRule::NOT_SUNDAY_EITHER && weekday == 0);
}

bool good_yoga(int yoga) {
  // Vishkambha, Atiganda, Shula, Ganda, Vyaghata, Vajra, Vyatipata, Parigha, Vaidhriti.
  return !contains({0, 5, 8, 9, 12, 14, 16, 18, 26}, yoga);
}

// Indices 1 to 56 repeat a cycle of seven. Index 7 gives 6 % 7 = 6 and is refused, index 8 starts
// the next cycle at 0 and passes, and 56 is the last one refused by the cycle.
bool good_karana(int k) {
  if (k == 0 || k >= 57) return false;  // the four fixed karanas
  return (k - 1) % 7 != 6;              // Vishti
}

bool good_sun_sign(int sign, SunSignRule rule) {
  switch (rule) {
    case SunSignRule::NOT_SAGITTARIUS_PISCES:
      return sign != 9 && sign != 12;
    case SunSignRule::SIX_SIGNS_ONLY:
      return contains({1, 2, 3, 8, 10, 11}, sign);
    case SunSignRule::TAMIL:
      return sign != 4 && sign != 9 && sign != 12;
  }
  return true;
}

// From Ashadha Shukla Ekadashi to Kartika Shukla Ekadashi, both kept.
bool in_chaturmas(const LunarMonth& month, int tithi) {
  // Tithis run on to 30 within a month, so the test for month 4 takes in its dark half as well,
  // while in month 8 the 12th is free again. Adhika months aren't told apart here, since a later
  // step refuses them all.
  if (month.number == 4) return tithi >= 11;
  if (month.number == 8) return tithi <= 11;
  return month.number > 4 && month.number < 8;
}

// The upper bound of 15 keeps the dark half of the month out.
bool in_holashtak(const LunarMonth& month, int tithi) {
  return month.number == 12 && !month.adhika && tithi >= 8 && tithi <= 15;
}

// Tara 1 is the one the rules can switch; 3, 5 and 7 are bad whatever they say.
CheckStatus tara_status(int tara, bool janma_bad) {
  if (tara == 3 || tara == 5 || tara == 7 || (janma_bad && tara == 1)) return CheckStatus::BAD;
  return CheckStatus::GOOD;
}

CheckStatus chandra_status(int count) {
  return count == 4 || count == 8 || count == 12 ? CheckStatus::BAD : CheckStatus::GOOD;
}

// The groom's Sun from his Moon sign; Aries, its exaltation, lifts a bad count.
PersonCheck sun_check(int moon_sign, int sun_sign) {
  // The status starts as WITH_REMEDY and stays so for counts 1, 2, 5, 7 and 9. A bad count in
  // Aries is also left there, not raised to good: from Moon sign 6 the Sun in sign 1 counts (1 - 6
  // + 12) % 12 + 1 = 8, which would be bad in another sign.
  const int count = sign_count(moon_sign, sun_sign);
  PersonCheck check{
      "Boy", "Sun", CheckStatus::WITH_REMEDY,
      "the Sun in " + sign_text(sun_sign) + ", " + ordinal(count) + " from his Moon sign"};
  if (contains({3, 6, 10, 11}, count)) {
    check.status = CheckStatus::GOOD;
  } else if (contains({4, 8, 12}, count)) {
    if (sun_sign == 1) {
      check.detail += " (exalted in Aries)";
    } else {
      check.status = CheckStatus::BAD;
    }
  }
  return check;
}

// The bride's Jupiter from her Moon sign; its own signs and its exaltation
// lift a bad count.
PersonCheck jupiter_check(int moon_sign, int jupiter_sign) {
  // Counts 1, 3, 6 and 10 keep the initial WITH_REMEDY. So does a bad count in signs 4, 9 or 12:
  // from Moon sign 9, Jupiter in sign 4 counts 8 and is lifted by Cancer.
  const int count = sign_count(moon_sign, jupiter_sign);
  PersonCheck check{
      "Girl", "Jupiter", CheckStatus::WITH_REMEDY,
      "Jupiter in " + sign_text(jupiter_sign) + ", " + ordinal(count) + " from her Moon sign"};
  if (contains({2, 5, 7, 9, 11}, count)) {
    check.status = CheckStatus::GOOD;
  } else if (contains({4, 8, 12}, count)) {
    if (contains({4, 9, 12}, jupiter_sign)) {
      check.detail += jupiter_sign == 4 ? " (exalted in Cancer)" : " (in its own sign)";
    } else {
      check.status = CheckStatus::BAD;
    }
  }
  return check;
}

// The nakshatra counts from 0 but both signs from 1, as tara_of and sign_count expect. The text in
// who is also compared with "Boy" in read_lagna, so it is more than a label.
struct Person {
  std::string who;         // "Boy", "Girl"
  std::string possessive;  // "his", "her"
  int nakshatra = 0;
  int moon_sign = 1;
  int lagna = 1;
};

Person person_of(const PersonChart& chart, bool boy) {
  return {boy ? "Boy" : "Girl", boy ? "his" : "her", chart.nakshatra_idx, chart.moon_sign,
          sign_of(chart.positions[Body::ASCENDANT])};
}

// Takes the shorter way round the circle: 359 and 1 differ by 358, which becomes 2. The result
// lies between 0 and 180.
double angle_between(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

// How far inside its combustion orb a planet is: negative while combust.
double combustion_margin(Body planet, double julian_day) {
  const double apart = angle_between(ephemeris::sidereal_longitude(planet, julian_day),
                                     ephemeris::sidereal_longitude(Body::SUN, julian_day));
  // Whatever isn't Jupiter is measured by Venus's orbs and Venus's motion, so callers must pass
  // one of these two. At 9 degrees from the Sun, Venus gives -1 in direct motion but +1 when
  // retrograde. The rejection text in find_wedding_dates repeats these orbs and must change with
  // them.
  if (planet == Body::JUPITER) return apart - 11;
  const bool retrograde = ephemeris::sidereal_speed(Body::VENUS, julian_day) < 0;
  return apart - (retrograde ? 8 : 10);
}

// The lagna checks of a span, at its middle: what passes, or the first failure.
struct LagnaReading {
  bool passes = false;
  std::vector<std::string> passed;
  std::string failure;
};

// Houses are whole signs counted from the lagna, whose own sign is the 1st whatever its degree.
// The checks stop at the first failure, so their order decides which reason is reported. The texts
// carry no time, which lets windows_of drop repeats.
LagnaReading read_lagna(int lagna, double moment, const Person& boy, const Person& girl) {
  auto house_of = [&](Body body) {
    return sign_count(lagna, sign_of(ephemeris::sidereal_longitude(body, moment)));
  };
  LagnaReading reading;
  // Returns a copy with passes still false. Its passed list may be partly filled, so it means
  // something only when passes is true.
  auto fail = [&](std::string why) {
    reading.failure = sign_text(lagna) + " lagna: " + std::move(why);
    return reading;
  };
  std::string seventh;
  for (Body planet : PLANETS) {
    if (house_of(planet) == 7)
      seventh += (seventh.empty() ? "" : ", ") + std::string(body_name(planet));
  }
  if (!seventh.empty()) return fail("the 7th house holds " + seventh);
  reading.passed.push_back("7th house empty");
  if (house_of(Body::MARS) == 8) return fail("Mars in the 8th");
  reading.passed.push_back("Mars not in the 8th");
  if (house_of(Body::VENUS) == 6) return fail("Venus in the 6th");
  reading.passed.push_back("Venus not in the 6th");
  const int moon = house_of(Body::MOON);
  if (moon == 6 || moon == 8 || moon == 12) return fail("the Moon in the " + ordinal(moon));
  reading.passed.push_back("Moon in the " + ordinal(moon));
  std::string benefic;
  // One benefic is enough, and the first found in this order is the one named even if others
  // qualify.
  for (Body planet : {Body::JUPITER, Body::VENUS, Body::MERCURY}) {
    const int house = house_of(planet);
    if (house == 1 || house == 4 || house == 10) {
      benefic = std::string(body_name(planet)) + " in the " + ordinal(house);
      break;
    }
  }
  if (benefic.empty()) return fail("none of Jupiter, Venus, Mercury in the 1st, 4th or 10th");
  reading.passed.push_back(benefic);
  for (const Person* person : {&boy, &girl}) {
    for (const auto& [from, what] :
         {std::pair{person->moon_sign, "Moon sign"}, std::pair{person->lagna, "Lagna"}}) {
      // The count starts at the person's sign and ends at the lagna: from Moon sign 1 a lagna in
      // sign 8 fails. Four such counts must all pass, two for each person.
      if (sign_count(from, lagna) == 8) {
        return fail("8th from the " + std::string(person->who == "Boy" ? "boy's " : "girl's ") +
                    what);
      }
    }
  }
  reading.passed.push_back("not 8th from either's Moon sign or Lagna");
  reading.passes = true;
  return reading;
}

// An error from here isn't turned into a rejected day, since the try block in find_wedding_dates
// covers panchanga_of alone; it ends the whole search.
double ascendant_at(const Site& site, double julian_day) {
  const std::optional<double> ascendant = ephemeris::ascendant(julian_day, site.lat, site.lon);
  if (!ascendant) throw Error("the ephemeris gave no lagna at " + site.label);
  return *ascendant;
}

// The windows of a day: its passing parts less the three eighths, cut where
// the lagna changes, each read at its middle.
std::vector<TimeWindow> windows_of(const Site& site, const DayPanchanga& day, Intervals parts,
                                   const Person& boy, const Person& girl,
                                   std::vector<std::string>& failures) {
  // parts is this function's own copy, so the caller's list still includes these three periods
  // afterwards.
  for (const Period& cut : {day.rahu_kalam, day.yamaganda, day.gulika})
    parts = subtract(parts, cut);
  const auto ascendant = [&](double julian_day) { return ascendant_at(site, julian_day); };
  std::vector<TimeWindow> windows;
  for (const Period& part : parts) {
    double start = part.start;
    while (start < part.end) {
      // The step of a millionth of a day, under a tenth of a second, moves off the boundary just
      // reached. Without it the sign could be read as the old one, and the crossing just passed
      // could be found again.
      const int lagna = sign_of(ascendant(start + 1e-6));
      // The target is the far edge of the current sign: sign 1 ends at 30 degrees and sign 12 at
      // 360.
      double end = next_crossing(ascendant, lagna * 30.0, start + 1e-6, 361.0);
      // The loop goes on from end, so an end that doesn't pass start would repeat for ever. Taking
      // the rest of the part instead guarantees progress.
      if (end <= start) end = part.end;  // a lagna that would not move on
      end = std::min(end, part.end);
      if (end - start >= SHORTEST_WINDOW) {
        // One reading stands for the whole window, so a planet changing sign inside it is seen as
        // it stands at the middle.
        const LagnaReading reading = read_lagna(lagna, (start + end) / 2, boy, girl);
        if (reading.passes) {
          windows.push_back({start, end, lagna, false, reading.passed});
        } else if (std::find(failures.begin(), failures.end(), reading.failure) == failures.end()) {
          failures.push_back(reading.failure);
        }
      }
      start = end;
    }
  }
  return windows;
}

// Relies on the local time text opening with a date of ten characters; another format there would
// be cut in the wrong place.
std::string period_text(const Site& site, const CombustPeriod& period) {
  return local_time_text(site, period.start).substr(0, 10) + " to " +
         local_time_text(site, period.end).substr(0, 10);
}

}  // namespace

std::string_view check_status_name(CheckStatus status) {
  switch (status) {
    case CheckStatus::GOOD:
      return "good";
    case CheckStatus::WITH_REMEDY:
      return "with remedy";
    case CheckStatus::BAD:
      return "bad";
  }
  return "good";
}

// Both stars count from 0. The count includes the person's own star as 1, and adding 27 keeps the
// remainder from going negative. From star 25 to star 2 it is 4 + 1 = 5; from 3 to 20 it is 18,
// which folds to tara 9. Results run 1 to 9, so a table look-up must subtract 1.
int tara_of(int person_nakshatra, int day_nakshatra) {
  const int count = (day_nakshatra - person_nakshatra + 27) % 27 + 1;
  return (count - 1) % 9 + 1;
}

// Counts inclusively, so a sign is the 1st from itself: from 10 to 3 is (3 - 10 + 12) % 12 + 1 =
// 6.
int sign_count(int from, int to) { return (to - from + 12) % 12 + 1; }

std::vector<CombustPeriod> combust_periods(double from, double to) {
  // All of Jupiter's periods come before those of Venus, so the list isn't in time order across
  // the two planets.
  std::vector<CombustPeriod> periods;
  for (Body planet : {Body::JUPITER, Body::VENUS}) {
    // Daily steps, then halving to the second: a combustion lasts over a week.
    auto combust = [&](double t) { return combustion_margin(planet, t) < 0; };
    // Needs exactly one change between the two moments. The state at before stays as it was at the
    // start and the state at after stays the opposite, so the value returned is already on the new
    // side. A one-day step takes 17 halvings to get below 1e-5 day, about 0.9 seconds.
    auto edge = [&](double before, double after) {
      const bool first = combust(before);
      while (after - before > 1e-5) {
        const double middle = (before + after) / 2;
        (combust(middle) == first ? before : after) = middle;
      }
      return after;
    };
    // A planet already combust at the start gets a period opening at from, which is the edge of
    // the range and not the true beginning.
    std::optional<double> start = combust(from) ? std::optional(from) : std::nullopt;
    double previous = from;
    for (double t = from + 1;; t += 1) {
      // Clamping puts the last sample exactly on to, even when the range isn't a whole number of
      // days.
      const double here = std::min(t, to);
      const bool now = combust(here);
      if (now && !start) start = edge(previous, here);
      if (!now && start) {
        periods.push_back({planet, *start, edge(previous, here)});
        start.reset();
      }
      previous = here;
      if (here >= to) break;
    }
    // Still combust at the end of the range, so the period is closed there although the combustion
    // itself goes on.
    if (start) periods.push_back({planet, *start, to});
  }
  return periods;
}

void check_search_range(year_month_day from, year_month_day to) {
  if (!from.ok() || !to.ok()) throw Error("The dates of the search are not dates that exist.");
  if (sys_days(to) < sys_days(from)) {
    throw Error("The search ends (" + format_date(to) + ") before it starts (" + format_date(from) +
                ").");
  }
  // Adding years to 29 February can give a date that doesn't exist; the limit then falls back to
  // the 28th. The limit itself is still allowed as the last date.
  const year_month_day limit = from + std::chrono::years(LONGEST_SEARCH_YEARS);
  const sys_days last =
      limit.ok() ? sys_days(limit) : sys_days(year_month_day(limit.year() / limit.month() / 28));
  if (sys_days(to) > last) {
    throw Error("The search from " + format_date(from) + " to " + format_date(to) +
                " is longer than " + std::to_string(LONGEST_SEARCH_YEARS) +
                " years; search at most " + std::to_string(LONGEST_SEARCH_YEARS) +
                " years at a time.");
  }
  // The second day after the end is tested too, because find_wedding_dates needs its midnight to
  // bound the combustion scan.
  for (year_month_day date : {from, to, year_month_day(sys_days(to) + days(2))}) {
    if (const std::optional<std::string> refusal = not_covered(date)) throw Error(*refusal);
  }
}

WeddingDates find_wedding_dates(const PersonChart& boy_chart, const PersonChart& girl_chart,
                                const WeddingSearch& search, const DayProgress& progress) {
  check_search_range(search.from, search.to);
  const Site& site = search.site;
  const MuhurtaRules& rules = search.rules;
  const Person boy = person_of(boy_chart, true);
  const Person girl = person_of(girl_chart, false);
  // A combustion that ended up to three days before the first date still rejects it, so the scan
  // must begin earlier than that; the extra day is slack. At the other end it runs from the
  // midnight two days after the last date, which lies beyond that date's closing sunrise, plus the
  // same margin.
  const double range_start = local_midnight(site, search.from) - COMBUSTION_MARGIN_DAYS - 1;
  const double range_end =
      local_midnight(site, year_month_day(sys_days(search.to) + days(2))) + COMBUSTION_MARGIN_DAYS;
  const std::vector<CombustPeriod> combustions = combust_periods(range_start, range_end);

  WeddingDates found;
  const int total = static_cast<int>((sys_days(search.to) - sys_days(search.from)).count()) + 1;
  int done = 0;
  for (sys_days d = sys_days(search.from); d <= sys_days(search.to); d += days(1)) {
    const year_month_day date(d);
    auto reject = [&](std::string reason) { found.rejected.push_back({date, std::move(reason)}); };
    // The body is a lambda called on the spot, so a return inside it finishes this date while the
    // progress call below still runs. It leaves one entry per date, in either rejected or days.
    [&] {
      DayPanchanga day;
      try {
        // A date whose sunrise or other elements can't be worked out is rejected with the error's
        // own text, and the search goes on.
        day = panchanga_of(site, date, rules.sunrise);
      } catch (const Error& polar) {
        return reject(polar.what());
      }
      Intervals parts = {{day.sunrise, day.next_sunrise}};
      // Each step keeps the parts of the day it passes; the first to leave
      // none is the reason the day is rejected.
      auto keep = [&](Intervals kept, const std::string& reason) {
        if (kept.empty()) {
          reject(reason);
          return false;
        }
        parts = std::move(kept);
        return true;
      };
      // The reason is put together before keep replaces parts, so it names what was in force over
      // the time left by the earlier steps. The later calls depend on this in the same way.
      if (!keep(where(day.padas, parts, good_star), "Nakshatra " +
                                                        names_over(day.padas, parts, quarter_text) +
                                                        ": not a wedding nakshatra")) {
        return;
      }
      if (!keep(where(day.tithis, parts, [&](int t) { return good_tithi(t, rules.tithi); }),
                "Tithi " + names_over(day.tithis, parts, tithi_name) + ": not a wedding tithi")) {
        return;
      }
      // The weekday holds from sunrise to sunrise, so it passes or fails the whole date and leaves
      // parts alone.
      if (!good_weekday(day.weekday, rules.weekday)) {
        return reject("Weekday " +
                      std::string(WEEKDAY_NAMES[static_cast<std::size_t>(day.weekday)]));
      }
      if (!keep(where(day.yogas, parts, good_yoga),
                "Yoga " + names_over(day.yogas, parts, [](int y) {
                  return std::string(YOGA_NAMES[static_cast<std::size_t>(y)]);
                }) + ": not for a wedding")) {
        return;
      }
      if (!keep(where(day.karanas, parts, good_karana),
                "Karana " + names_over(day.karanas, parts, [](int k) {
                  return std::string(karana_name(k));
                }) + ": not for a wedding")) {
        return;
      }
      if (!keep(where(day.sun_signs, parts,
                      [&](int sign) { return good_sun_sign(sign, rules.sun_sign); }),
                "The Sun in " + names_over(day.sun_signs, parts, sign_text) +
                    ": no weddings in this solar month")) {
        return;
      }
      // The lunar month of each tithi: the month at sunrise, or the next
      // after a new moon within the day.
      std::vector<LunarMonth> months;
      std::vector<ElementSpan> month_spans;
      for (const ElementSpan& span : day.tithis) {
        // A tithi 1 already running at sunrise belongs to the month found there. One that starts
        // later opens a new month, looked up 0.001 day, about 86 seconds, after its start to land
        // clear of the new moon.
        const bool new_month = span.index == 1 && span.start > day.sunrise;
        months.push_back(new_month ? lunar_month_at(span.start + 1e-3) : day.lunar_month);
        // The index stored is the position in months, which equals the position in day.tithis
        // because the loop adds one entry for each tithi. The lambdas below use the same i for
        // both, so no tithi may be skipped here.
        month_spans.push_back({static_cast<int>(months.size() - 1), span.start, span.end});
      }
      auto month_test = [&](auto&& passes) {
        return where(month_spans, parts, [&](int i) {
          return passes(months[static_cast<std::size_t>(i)],
                        day.tithis[static_cast<std::size_t>(i)].index);
        });
      };
      auto month_names = [&](int i) {
        return lunar_month_name(months[static_cast<std::size_t>(i)]) + " " +
               tithi_name(day.tithis[static_cast<std::size_t>(i)].index);
      };
      if (!keep(month_test([](const LunarMonth& m, int t) { return !in_chaturmas(m, t); }),
                "Chaturmas (" + names_over(month_spans, parts, month_names) +
                    "): no weddings from Ashadha Shukla Ekadashi to Kartika Shukla Ekadashi")) {
        return;
      }
      if (!keep(month_test([](const LunarMonth& m, int) { return !m.adhika; }),
                names_over(month_spans, parts, [&](int i) {
                  return lunar_month_name(months[static_cast<std::size_t>(i)]);
                }) + ": no weddings in an Adhika month")) {
        return;
      }
      if (rules.holashtak &&
          !keep(month_test([](const LunarMonth& m, int t) { return !in_holashtak(m, t); }),
                "Holashtak (" + names_over(month_spans, parts, month_names) +
                    "): no weddings from Phalguna Shukla Ashtami to Purnima")) {
        return;
      }
      for (const CombustPeriod& period : combustions) {
        // An overlap test with the period widened on both sides. If a combustion ended two days
        // before sunrise, its end plus 3 is later than sunrise and the date is refused; inside is
        // then false, and the text says "within 3 days".
        if (period.start - COMBUSTION_MARGIN_DAYS < day.next_sunrise &&
            period.end + COMBUSTION_MARGIN_DAYS > day.sunrise) {
          const bool jupiter = period.planet == Body::JUPITER;
          const bool inside = period.start < day.next_sunrise && period.end > day.sunrise;
          return reject(std::string(jupiter ? "Jupiter" : "Venus") + " combust" +
                        (inside ? "" : " within 3 days") + ": " +
                        (jupiter ? "within 11°" : "within 10° (8° retrograde)") +
                        " of the Sun from " + period_text(site, period));
        }
      }
      // The girl's test runs on what the boy's has left, so the remaining time suits both, and a
      // reason given for her names just the stars within that time.
      for (const Person* person : {&boy, &girl}) {
        auto tara_name = [&](int star) {
          const int tara = tara_of(person->nakshatra, star);
          return star_text(star) + " (" +
                 std::string(TARA_NAMES[static_cast<std::size_t>(tara - 1)]) + ", the " +
                 ordinal(tara) + " tara)";
        };
        if (!keep(where(day.nakshatras, parts,
                        [&](int star) {
                          return tara_status(tara_of(person->nakshatra, star),
                                             rules.janma_tara_bad) != CheckStatus::BAD;
                        }),
                  "Tarabala of the " + std::string(person == &boy ? "boy" : "girl") + ": " +
                      names_over(day.nakshatras, parts, tara_name) + " from " +
                      star_text(person->nakshatra))) {
          return;
        }
      }
      for (const Person* person : {&boy, &girl}) {
        if (!keep(where(day.moon_signs, parts,
                        [&](int sign) {
                          return chandra_status(sign_count(person->moon_sign, sign)) !=
                                 CheckStatus::BAD;
                        }),
                  "Chandrabala of the " + std::string(person == &boy ? "boy" : "girl") +
                      ": the Moon in " +
                      names_over(day.moon_signs, parts,
                                 [&](int sign) {
                                   return sign_text(sign) + ", " +
                                          ordinal(sign_count(person->moon_sign, sign));
                                 }) +
                      " from " + person->possessive + " Moon sign")) {
          return;
        }
      }
      // Sun signs with a remedy pass as well as good ones. Reading parts.front() is allowed
      // because keep never stores an empty list.
      if (!keep(where(day.sun_signs, parts,
                      [&](int sign) {
                        return sun_check(boy.moon_sign, sign).status != CheckStatus::BAD;
                      }),
                "The boy's Sun: " +
                    sun_check(boy.moon_sign, span_at(day.sun_signs, parts.front().start).index)
                        .detail)) {
        return;
      }
      // Jupiter is read once, at sunrise, and its sign then stands for the whole date; the same
      // result is listed among the checks at the end.
      const int jupiter_sign = sign_of(ephemeris::sidereal_longitude(Body::JUPITER, day.sunrise));
      const PersonCheck jupiter = jupiter_check(girl.moon_sign, jupiter_sign);
      if (jupiter.status == CheckStatus::BAD)
        return reject("The girl's Jupiter: " + jupiter.detail);

      std::vector<std::string> failures;
      WeddingDay wedding{day, windows_of(site, day, parts, boy, girl, failures), {}};
      if (wedding.windows.empty()) {
        std::string why;
        // At most three reasons are quoted, in the order they were met, and "; ..." marks that
        // there were more.
        for (std::size_t i = 0; i < failures.size() && i < 3; ++i)
          why += (i ? "; " : "") + failures[i];
        if (failures.size() > 3) why += "; ...";
        if (why.empty()) why = "the good hours fall within Rahu kalam, Yamaganda or Gulika";
        if (!rules.abhijit_fallback) return reject("No lagna passes (" + why + ")");
        if (!day.abhijit)
          return reject("No lagna passes (" + why + "), and Wednesday has no Abhijit");
        // Abhijit is wrapped as a single span with a dummy index and a test that passes
        // everything, so that where serves to intersect it with the good hours.
        Intervals abhijit =
            where(std::vector<ElementSpan>{{0, day.abhijit->start, day.abhijit->end}}, parts,
                  [](int) { return true; });
        // These periods must be cut again, since windows_of removed them from its own copy and
        // parts still contains them.
        for (const Period& cut : {day.rahu_kalam, day.yamaganda, day.gulika}) {
          abhijit = subtract(abhijit, cut);
        }
        for (const Period& part : abhijit) {
          if (part.end - part.start < SHORTEST_WINDOW) continue;
          // The lagna is recorded for display and not tested, since this fallback is for days when
          // no lagna passes. It is the one rising at the middle of the window.
          const int lagna = sign_of(ascendant_at(site, (part.start + part.end) / 2));
          wedding.windows.push_back({part.start,
                                     part.end,
                                     lagna,
                                     true,
                                     {"Abhijit muhurta, as no lagna passes (" + why + ")"}});
        }
        if (wedding.windows.empty()) {
          return reject("No lagna passes (" + why +
                        "), and Abhijit falls outside the day's good hours");
        }
      }
      // The persons' checks as they stand when the first window opens.
      const double first = wedding.windows.front().start + 1e-6;
      for (const Person* person : {&boy, &girl}) {
        const int star = span_at(day.nakshatras, first).index;
        const int tara = tara_of(person->nakshatra, star);
        wedding.checks.push_back({person->who, "Tarabala", tara_status(tara, rules.janma_tara_bad),
                                  std::string(TARA_NAMES[static_cast<std::size_t>(tara - 1)]) +
                                      ", the " + ordinal(tara) + " tara from " +
                                      star_text(person->nakshatra)});
        const int sign = span_at(day.moon_signs, first).index;
        const int count = sign_count(person->moon_sign, sign);
        wedding.checks.push_back({person->who, "Chandrabala", chandra_status(count),
                                  "the Moon in " + sign_text(sign) + ", " + ordinal(count) +
                                      " from " + person->possessive + " Moon sign"});
      }
      // WITH_REMEDY can appear here, as it can for Jupiter, whereas the times with a bad Sun have
      // been cut already.
      wedding.checks.push_back(sun_check(boy.moon_sign, span_at(day.sun_signs, first).index));
      wedding.checks.push_back(jupiter);
      found.days.push_back(std::move(wedding));
    }();
    ++done;
    // The callback is optional and hears of a date once it is finished. When it returns false the
    // search stops, and the dates handled so far are still returned with cancelled set.
    if (progress && !progress(done, total)) {
      found.cancelled = true;
      break;
    }
  }
  return found;
}

}  // namespace orvanel::muhurta
