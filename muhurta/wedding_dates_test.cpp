#include "muhurta/wedding_dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "base/error.h"
#include "chart/dasha.h"
#include "testing/chart_builder.h"

namespace orvanel::muhurta {
namespace {

using namespace std::chrono_literals;
using std::chrono::year_month_day;
using testing::ChartBuilder;

Site new_delhi() {
  Site site;
  site.label = "New Delhi";
  site.lat = 28.6139;
  site.lon = 77.2090;
  site.fixed_offset = 19800;
  return site;
}

// The boy: Moon at 40° (Krittika, Taurus), Lagna Cancer. The girl: Moon at
// 130° (Magha, Leo), Lagna Sagittarius.
PersonChart boy() { return ChartBuilder().moon(40).at(Body::ASCENDANT, 100).build(); }
PersonChart girl() { return ChartBuilder().moon(130).at(Body::ASCENDANT, 250).build(); }

WeddingDates search(year_month_day from, year_month_day to, MuhurtaRules rules = {}) {
  return find_wedding_dates(boy(), girl(), {new_delhi(), from, to, rules});
}

std::string reason_on(const WeddingDates& dates, year_month_day date) {
  for (const RejectedDay& day : dates.rejected) {
    if (day.date == date) return day.reason;
  }
  return "";
}

const WeddingDay* day_on(const WeddingDates& dates, year_month_day date) {
  for (const WeddingDay& day : dates.days) {
    if (day.panchanga.date == date) return &day;
  }
  return nullptr;
}

class WeddingDatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setup_ephemeris();
    two_years = new WeddingDates(search(2021y / 1 / 1, 2022y / 12 / 31));
  }
  static void TearDownTestSuite() { delete two_years; }
  static WeddingDates* two_years;
};
WeddingDates* WeddingDatesTest::two_years = nullptr;

TEST(WeddingCounts, TarasAndSigns) {
  EXPECT_EQ(tara_of(2, 2), 1);   // the same star: Janma
  EXPECT_EQ(tara_of(2, 4), 3);   // Krittika to Mrigashira: Vipat
  EXPECT_EQ(tara_of(2, 11), 1);  // the 10th star: Janma again
  EXPECT_EQ(tara_of(26, 0), 2);  // round the circle
  EXPECT_EQ(tara_of(2, 1), 9);   // the 27th: Param Mitra
  EXPECT_EQ(sign_count(2, 2), 1);
  EXPECT_EQ(sign_count(2, 9), 8);
  EXPECT_EQ(sign_count(12, 1), 2);
  EXPECT_EQ(sign_count(5, 4), 12);
}

// A month for the couple, checked by hand against the panchanga of each day
// (New Delhi, November-December 2021): every day's first failing rule, in the
// order the rules are listed, and the two days that pass.
TEST_F(WeddingDatesTest, AMonthForACoupleCheckedByHand) {
  const WeddingDates dates = search(2021y / 11 / 20, 2021y / 12 / 19);
  const std::map<year_month_day, std::string> expected = {
      {2021y / 11 / 20, "Weekday Saturday"},
      // Rohini and Mrigashira: the good hours are in the Scorpio lagna, whose
      // 7th, Taurus, holds the Moon; Abhijit falls in Mrigashira, the boy's
      // Vipat (3rd) tara from Krittika.
      {2021y / 11 / 21,
       "No lagna passes (Scorpio lagna: the 7th house holds Moon), and Abhijit falls outside"},
      {2021y / 11 / 22, "Tarabala of the boy: Mrigashira (Vipat, the 3rd tara) from Krittika"},
      {2021y / 11 / 23, "Nakshatra Ardra, then Punarvasu: not a wedding nakshatra"},
      {2021y / 11 / 24, "Nakshatra Punarvasu, then Pushya: not a wedding nakshatra"},
      {2021y / 11 / 25, "Nakshatra Pushya, then Ashlesha: not a wedding nakshatra"},
      // Magha in Leo, the 4th sign from the boy's Taurus.
      {2021y / 11 / 26, "Chandrabala of the boy: the Moon in Leo, 4th from his Moon sign"},
      {2021y / 11 / 27, "Tithi Krishna Ashtami: not a wedding tithi"},
      // Uttara Phalguni is the 3rd star from the girl's Magha.
      {2021y / 11 / 28, "Tarabala of the girl: Uttara Phalguni (Vipat, the 3rd tara) from Magha"},
      {2021y / 11 / 30, "Weekday Tuesday"},
      {2021y / 12 / 3, "Tithi Krishna Chaturdashi, then Krishna Amavasya: not a wedding tithi"},
      {2021y / 12 / 4, "Tithi Krishna Amavasya: not a wedding tithi"},
      {2021y / 12 / 5, "Yoga Shula, then Ganda: not for a wedding"},
      // The 12th star from Magha: 12 - 9 = 3, Vipat again.
      {2021y / 12 / 6, "Tarabala of the girl: Uttara Ashadha (Vipat, the 3rd tara) from Magha"},
      {2021y / 12 / 7, "Weekday Tuesday"},
      {2021y / 12 / 8, "Nakshatra Shravana, then Dhanishta: not a wedding nakshatra"},
      {2021y / 12 / 9, "Nakshatra Dhanishta, then Shatabhisha: not a wedding nakshatra"},
      {2021y / 12 / 10, "Nakshatra Shatabhisha, then Purva Bhadrapada: not a wedding nakshatra"},
      {2021y / 12 / 11, "Tithi Shukla Navami: not a wedding tithi"},
      // Revati, the 25th star from Krittika: the 7th tara, Vadha.
      {2021y / 12 / 12, "Tarabala of the boy: Revati (Vadha, the 7th tara) from Krittika"},
      {2021y / 12 / 13, "Tarabala of the boy: Revati (Vadha, the 7th tara) from Krittika"},
      {2021y / 12 / 14, "Nakshatra Ashwini, then Bharani: not a wedding nakshatra"},
      {2021y / 12 / 15, "Nakshatra Bharani: not a wedding nakshatra"},
      {2021y / 12 / 16, "Nakshatra Bharani, then Krittika: not a wedding nakshatra"},
      {2021y / 12 / 17, "Tithi Shukla Chaturdashi: not a wedding tithi"},
      {2021y / 12 / 18, "Tithi Shukla Chaturdashi, then Shukla Purnima: not a wedding tithi"},
      {2021y / 12 / 19, "Tithi Shukla Purnima, then Krishna Pratipada: not a wedding tithi"},
  };
  std::map<year_month_day, std::string> got;
  for (const RejectedDay& day : dates.rejected) got[day.date] = day.reason;
  std::vector<year_month_day> passing;
  for (const WeddingDay& day : dates.days) passing.push_back(day.panchanga.date);
  for (const auto& [date, reason] : expected) {
    EXPECT_EQ(got[date].substr(0, reason.size()), reason) << format_date(date);
  }
  EXPECT_EQ(dates.days.size() + dates.rejected.size(), 30u);
  const std::vector<year_month_day> candidates = {2021y / 11 / 29, 2021y / 12 / 1, 2021y / 12 / 2};
  EXPECT_EQ(passing, candidates);
}

// Every window lies where the day's tithi, nakshatra, yoga and karana pass,
// outside Rahu kalam, Yamaganda and Gulika, within one lagna.
TEST_F(WeddingDatesTest, WindowsStayInsideThePassingHours) {
  const Site site = new_delhi();
  ASSERT_GE(two_years->days.size(), 5u);
  for (const WeddingDay& day : two_years->days) {
    const DayPanchanga& p = day.panchanga;
    ASSERT_FALSE(day.windows.empty());
    for (const TimeWindow& window : day.windows) {
      EXPECT_LT(window.start, window.end);
      EXPECT_GE(window.start, p.sunrise);
      EXPECT_LE(window.end, p.next_sunrise);
      for (const Period& bad : {p.rahu_kalam, p.yamaganda, p.gulika}) {
        EXPECT_TRUE(window.end <= bad.start + 1e-9 || window.start >= bad.end - 1e-9)
            << local_time_text(site, window.start);
      }
      for (double t : {window.start + 1e-5, (window.start + window.end) / 2, window.end - 1e-5}) {
        const int star = span_at(p.nakshatras, t).index;
        const int tithi = span_at(p.tithis, t).index % 15;
        EXPECT_TRUE(star == 3 || star == 4 || star == 9 || star == 11 || star == 12 || star == 14 ||
                    star == 16 || star == 18 || star == 20 || star == 25 || star == 26)
            << local_time_text(site, t);
        EXPECT_TRUE(tithi == 2 || tithi == 3 || tithi == 5 || tithi == 7 || tithi == 10 ||
                    tithi == 11 || tithi == 13)
            << local_time_text(site, t);
        if (!window.abhijit) {
          EXPECT_EQ(sign_of(*ephemeris::ascendant(t, site.lat, site.lon)), window.lagna);
        }
      }
    }
  }
}

// 2021-05-14: Rohini (good) ends at 05:44:54, and Mrigashira, the boy's
// Vipat tara, follows: the Taurus lagna's window ends with Rohini.
TEST_F(WeddingDatesTest, ANakshatraEndingInsideALagnaEndsTheWindow) {
  const Site site = new_delhi();
  const WeddingDay* day = day_on(*two_years, 2021y / 5 / 14);
  ASSERT_NE(day, nullptr);
  ASSERT_FALSE(day->windows.empty());
  const TimeWindow& window = day->windows.front();
  EXPECT_EQ(window.lagna, 2);
  EXPECT_EQ(nakshatra_row(day->panchanga.nakshatras[0].index).name, "Rohini");
  EXPECT_EQ(window.end, day->panchanga.nakshatras[0].end);
  EXPECT_EQ(local_time_text(site, window.end), "2021-05-14T05:44:54");
  // The lagna itself rises on well past it.
  EXPECT_EQ(sign_of(*ephemeris::ascendant(window.end + 10.0 / 1440, site.lat, site.lon)), 2);
}

// Jupiter within 11° of the Sun from 2021-01-15 04:58 to 2021-02-12 11:01
// (swetest: 11.0000° apart at 2021-01-14 23:28:32 UT); three days either side
// are kept clear.
TEST_F(WeddingDatesTest, CombustionAndItsThreeDayMargin) {
  const std::vector<CombustPeriod> periods =
      combust_periods(julian_day_of_date(2021y / 1 / 1), julian_day_of_date(2021y / 3 / 1));
  ASSERT_FALSE(periods.empty());
  EXPECT_EQ(periods[0].planet, Body::JUPITER);
  EXPECT_EQ(local_time_text(new_delhi(), periods[0].start), "2021-01-15T04:58:32");
  EXPECT_EQ(local_time_text(new_delhi(), periods[0].end), "2021-02-12T11:01:04");
  // The days around the edges, as the two-year search read them.
  EXPECT_EQ(reason_on(*two_years, 2021y / 2 / 14).substr(0, 29), "Jupiter combust within 3 days");
  EXPECT_EQ(reason_on(*two_years, 2021y / 2 / 15).substr(0, 29), "Jupiter combust within 3 days");
  // The 16th's sunrise is more than three days after 11:01 on the 12th.
  EXPECT_EQ(reason_on(*two_years, 2021y / 2 / 16).find("Jupiter combust"), std::string::npos);
  EXPECT_EQ(reason_on(*two_years, 2021y / 2 / 16).find("Venus combust"), std::string::npos)
      << reason_on(*two_years, 2021y / 2 / 16);
  // Venus, 10° from 2021-02-14 until 2021-05-04.
  ASSERT_GE(periods.size(), 2u);
  EXPECT_EQ(periods[1].planet, Body::VENUS);
  EXPECT_EQ(reason_on(*two_years, 2021y / 2 / 21).substr(0, 14), "Venus combust:");
}

TEST_F(WeddingDatesTest, WednesdayHasNoAbhijitToOffer) {
  // 2023-06-28, a Wednesday whose good hours hold no passing lagna.
  const WeddingDates wednesday = search(2023y / 6 / 28, 2023y / 6 / 28);
  EXPECT_TRUE(wednesday.days.empty());
  const std::string reason = reason_on(wednesday, 2023y / 6 / 28);
  EXPECT_TRUE(reason.starts_with("No lagna passes (")) << reason;
  EXPECT_TRUE(reason.ends_with("and Wednesday has no Abhijit")) << reason;
  for (const WeddingDay& day : two_years->days) {
    for (const TimeWindow& window : day.windows) {
      if (window.abhijit) {
        EXPECT_NE(day.panchanga.weekday, 3);
      }
    }
  }
  // 2021-05-24, a Monday with no lagna passing: Abhijit is offered.
  const WeddingDay* monday = day_on(*two_years, 2021y / 5 / 24);
  ASSERT_NE(monday, nullptr);
  ASSERT_EQ(monday->windows.size(), 1u);
  EXPECT_TRUE(monday->windows[0].abhijit);
  ASSERT_TRUE(monday->panchanga.abhijit);
  EXPECT_GE(monday->windows[0].start, monday->panchanga.abhijit->start);
  EXPECT_LE(monday->windows[0].end, monday->panchanga.abhijit->end);
  // Without the fallback the same day is rejected, naming the lagnas.
  MuhurtaRules strict;
  strict.abhijit_fallback = false;
  const WeddingDates without = search(2021y / 5 / 24, 2021y / 5 / 24, strict);
  EXPECT_TRUE(without.days.empty());
  EXPECT_EQ(reason_on(without, 2021y / 5 / 24).substr(0, 16), "No lagna passes ");
}

TEST_F(WeddingDatesTest, ThePersonsChecksAreShownWithTheDay) {
  const WeddingDay* day = day_on(*two_years, 2021y / 5 / 14);
  ASSERT_NE(day, nullptr);
  ASSERT_EQ(day->checks.size(), 6u);
  EXPECT_EQ(day->checks[0].rule, "Tarabala");
  EXPECT_EQ(day->checks[0].detail, "Sampat, the 2nd tara from Krittika");
  EXPECT_EQ(day->checks[3].detail, "the Moon in Taurus, 10th from her Moon sign");
  // The Sun in Aries, 12th from the boy's Taurus: bad but for its exaltation.
  EXPECT_EQ(day->checks[4].status, CheckStatus::WITH_REMEDY);
  EXPECT_EQ(day->checks[4].detail, "the Sun in Aries, 12th from his Moon sign (exalted in Aries)");
  EXPECT_EQ(day->checks[5].status, CheckStatus::GOOD);
  EXPECT_EQ(day->checks[5].detail, "Jupiter in Aquarius, 7th from her Moon sign");
}

bool any_window(const WeddingDates& dates,
                const std::function<bool(const WeddingDay&, double)>& test) {
  for (const WeddingDay& day : dates.days) {
    for (const TimeWindow& window : day.windows) {
      for (double t : {window.start + 1e-5, window.end - 1e-5}) {
        if (test(day, t)) return true;
      }
    }
  }
  return false;
}

// Each setting against the default, on days where it decides.
TEST_F(WeddingDatesTest, EachSettingChangesTheDaysItShould) {
  EXPECT_EQ(reason_on(*two_years, 2021y / 12 / 24),
            "The Sun in Sagittarius: no weddings in this solar month");
  // Krishna Ashtami: refused by the classical list, allowed by the wider one.
  EXPECT_EQ(reason_on(*two_years, 2021y / 11 / 27), "Tithi Krishna Ashtami: not a wedding tithi");
  MuhurtaRules rikta;
  rikta.tithi = TithiRule::NOT_RIKTA;
  EXPECT_FALSE(reason_on(search(2021y / 11 / 27, 2021y / 11 / 27, rikta), 2021y / 11 / 27)
                   .starts_with("Tithi"));
  // A Sunday that passes by default is refused by the stricter weekdays.
  MuhurtaRules no_sunday;
  no_sunday.weekday = WeekdayRule::NOT_SUNDAY_EITHER;
  const WeddingDay* sunday = nullptr;
  for (const WeddingDay& day : two_years->days) {
    if (day.panchanga.weekday == 0) sunday = &day;
  }
  ASSERT_NE(sunday, nullptr);
  EXPECT_EQ(reason_on(search(sunday->panchanga.date, sunday->panchanga.date, no_sunday),
                      sunday->panchanga.date),
            "Weekday Sunday");
  // The solar months: no window under a rule while the Sun is where it forbids.
  const auto sun_sign = [](const WeddingDay& day, double t) {
    return span_at(day.panchanga.sun_signs, t).index;
  };
  MuhurtaRules strict;
  strict.sun_sign = SunSignRule::SIX_SIGNS_ONLY;
  MuhurtaRules tamil;
  tamil.sun_sign = SunSignRule::TAMIL;
  EXPECT_TRUE(
      any_window(*two_years, [&](const WeddingDay& d, double t) { return sun_sign(d, t) == 4; }));
  const WeddingDates strict_dates = search(2021y / 1 / 1, 2022y / 12 / 31, strict);
  const WeddingDates tamil_dates = search(2021y / 1 / 1, 2022y / 12 / 31, tamil);
  EXPECT_FALSE(
      any_window(tamil_dates, [&](const WeddingDay& d, double t) { return sun_sign(d, t) == 4; }));
  EXPECT_FALSE(any_window(strict_dates, [&](const WeddingDay& d, double t) {
    const int sign = sun_sign(d, t);
    return sign != 1 && sign != 2 && sign != 3 && sign != 8 && sign != 10 && sign != 11;
  }));
  // The 1st tara: a boy born in Rohini, whose Moon sign and Lagna are this
  // boy's, on 2021-05-14, whose window is in Rohini.
  const PersonChart rohini = ChartBuilder().moon(45).at(Body::ASCENDANT, 100).build();
  MuhurtaRules avoided;
  avoided.janma_tara_bad = true;
  const auto on_the_14th = [&](const MuhurtaRules& rules) {
    return find_wedding_dates(rohini, girl(), {new_delhi(), 2021y / 5 / 14, 2021y / 5 / 14, rules});
  };
  ASSERT_EQ(on_the_14th({}).days.size(), 1u);
  EXPECT_EQ(on_the_14th({}).days[0].checks[0].detail, "Janma, the 1st tara from Rohini");
  // Rohini's hours go; Mrigashira's, the boy's Sampat, are the girl's Pratyak.
  EXPECT_TRUE(on_the_14th(avoided).days.empty());
  EXPECT_EQ(reason_on(on_the_14th(avoided), 2021y / 5 / 14),
            "Tarabala of the girl: Mrigashira (Pratyak, the 5th tara) from Magha");
}

// Holashtak 2023: Phalguna Shukla Ashtami (27 February) to Purnima (7 March);
// on 1 March, Dashami, every other rule passes for the couple.
TEST_F(WeddingDatesTest, HolashtakIsASetting) {
  MuhurtaRules ignored;
  ignored.holashtak = false;
  EXPECT_EQ(reason_on(search(2023y / 3 / 1, 2023y / 3 / 1), 2023y / 3 / 1),
            "Holashtak (Phalguna Shukla Dashami): no weddings from Phalguna Shukla Ashtami to "
            "Purnima");
  EXPECT_FALSE(reason_on(search(2023y / 3 / 1, 2023y / 3 / 1, ignored), 2023y / 3 / 1)
                   .starts_with("Holashtak"));
}

// Chaturmas 2021: Ashadha Shukla Ekadashi, 20 July, to Kartika Shukla
// Ekadashi, 14-15 November; Adhika Shravana of 2023 likewise.
TEST_F(WeddingDatesTest, ChaturmasAndTheAdhikaMonth) {
  for (const RejectedDay& day : two_years->rejected) {
    if (day.reason.starts_with("Chaturmas")) {
      // Ekadashi begins on the evening of the 19th.
      EXPECT_GE(day.date, 2021y / 7 / 19) << format_date(day.date);
      EXPECT_LE(day.date, 2022y / 11 / 4) << format_date(day.date);
      EXPECT_FALSE(day.date > 2021y / 11 / 15 && day.date < 2022y / 7 / 9) << format_date(day.date);
    }
  }
  for (const WeddingDay& day : two_years->days) {
    EXPECT_FALSE(day.panchanga.date >= 2021y / 7 / 20 && day.panchanga.date <= 2021y / 11 / 14)
        << format_date(day.panchanga.date);
  }
  const WeddingDates adhika = search(2023y / 7 / 18, 2023y / 8 / 16);
  EXPECT_TRUE(adhika.days.empty());
}

TEST_F(WeddingDatesTest, BadRangesAndPolarDays) {
  EXPECT_THROW(search(2021y / 1 / 2, 2021y / 1 / 1), Error);
  try {
    search(2021y / 1 / 1, 2024y / 1 / 2);
    FAIL();
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("longer than 3 years"), std::string::npos);
  }
  EXPECT_NO_THROW(check_search_range(2021y / 1 / 1, 2024y / 1 / 1));
  EXPECT_THROW(check_search_range(2399y / 12 / 1, 2400y / 1 / 10), Error);
  Site tromso{"Tromsø", 69.6496, 18.9560, std::nullopt, 3600};
  const WeddingDates polar =
      find_wedding_dates(boy(), girl(), {tromso, 2021y / 12 / 20, 2021y / 12 / 22, {}});
  ASSERT_EQ(polar.rejected.size(), 3u);
  for (const RejectedDay& day : polar.rejected) {
    EXPECT_NE(day.reason.find("There is no sunrise at Tromsø"), std::string::npos) << day.reason;
  }
}

TEST_F(WeddingDatesTest, ProgressCountsTheDaysAndCanStop) {
  std::vector<int> seen;
  const WeddingDates dates = find_wedding_dates(
      boy(), girl(), {new_delhi(), 2021y / 1 / 1, 2021y / 1 / 10, {}}, [&](int done, int total) {
        EXPECT_EQ(total, 10);
        seen.push_back(done);
        return done < 4;
      });
  EXPECT_TRUE(dates.cancelled);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(dates.days.size() + dates.rejected.size(), 4u);
}

TEST(MuhurtaRulesTest, NamesAndValues) {
  EXPECT_EQ(muhurta_rules_from({}), MuhurtaRules{});
  const MuhurtaRules rules = muhurta_rules_from({{"sunrise", "hindu"},
                                                 {"muhurta_tithi", "not_rikta"},
                                                 {"muhurta_weekday", "not_sunday_either"},
                                                 {"muhurta_sun_sign", "tamil"},
                                                 {"muhurta_holashtak", "ignored"},
                                                 {"muhurta_janma_tara", "avoided"},
                                                 {"muhurta_abhijit", "not_offered"}});
  EXPECT_EQ(rules.sunrise, ephemeris::SunEdge::HINDU);
  EXPECT_EQ(rules.tithi, TithiRule::NOT_RIKTA);
  EXPECT_EQ(rules.weekday, WeekdayRule::NOT_SUNDAY_EITHER);
  EXPECT_EQ(rules.sun_sign, SunSignRule::TAMIL);
  EXPECT_FALSE(rules.holashtak);
  EXPECT_TRUE(rules.janma_tara_bad);
  EXPECT_FALSE(rules.abhijit_fallback);
  // The values read back give the same rules.
  std::map<std::string, std::string> back;
  for (const auto& [name, value] : rule_values(rules)) back[name] = value;
  EXPECT_EQ(muhurta_rules_from(back), rules);
  EXPECT_EQ(rule_values(MuhurtaRules{})[0],
            (std::pair<std::string, std::string>{"sunrise", "upper_limb"}));
  try {
    muhurta_rules_from({{"sunrise", "lower_limb"}});
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "The rule sunrise has no value \"lower_limb\"; its values are upper_limb, hindu.");
  }
  try {
    muhurta_rules_from({{"tara_count", "both"}});
    FAIL();
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("no wedding-date rule \"tara_count\""),
              std::string::npos);
  }
}

}  // namespace
}  // namespace orvanel::muhurta
