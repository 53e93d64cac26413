#include "muhurta/panchanga.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "base/error.h"
#include "chart/person_chart.h"

namespace orvanel::muhurta {
namespace {

using namespace std::chrono_literals;
using ephemeris::SunEdge;

class Panchanga : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setup_ephemeris(); }
};

Site new_delhi() {
  Site site;
  site.label = "New Delhi";
  site.lat = 28.6139;
  site.lon = 77.2090;
  site.fixed_offset = 19800;
  return site;
}

// Minutes between a computed moment and a published clock time "HH:MM" on
// the day, New Delhi.
double minutes_off(double julian_day, std::chrono::year_month_day date, const std::string& hhmm) {
  const Site site = new_delhi();
  const double published =
      local_midnight(site, date) +
      (std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2))) / 1440.0;
  return (julian_day - published) * 1440.0;
}

// Drik Panchang, New Delhi, as printed (to the minute, so up to a minute
// and a little for their own ephemeris).
TEST_F(Panchanga, AgreesWithThePublishedDays) {
  constexpr double MINUTES = 1.5;
  {
    const auto date = 2020y / 12 / 31;
    const DayPanchanga day = panchanga_of(new_delhi(), date, SunEdge::UPPER_LIMB);
    EXPECT_EQ(WEEKDAY_NAMES[static_cast<std::size_t>(day.weekday)], "Thursday");
    EXPECT_NEAR(minutes_off(day.sunrise, date, "07:14"), 0, MINUTES);
    EXPECT_NEAR(minutes_off(day.sunset, date, "17:35"), 0, MINUTES);
    EXPECT_EQ(tithi_name(day.tithis[0].index), "Krishna Pratipada");
    EXPECT_NEAR(minutes_off(day.tithis[0].end, date, "09:30"), 0, MINUTES);
    EXPECT_EQ(nakshatra_row(day.nakshatras[0].index).name, "Punarvasu");
    EXPECT_NEAR(minutes_off(day.nakshatras[0].end, date, "19:49"), 0, MINUTES);
    EXPECT_EQ(YOGA_NAMES[static_cast<std::size_t>(day.yogas[0].index)], "Indra");
    EXPECT_NEAR(minutes_off(day.yogas[0].end, date, "14:52"), 0, MINUTES);
    ASSERT_GE(day.karanas.size(), 2u);
    EXPECT_EQ(karana_name(day.karanas[0].index), "Kaulava");
    EXPECT_NEAR(minutes_off(day.karanas[0].end, date, "09:30"), 0, MINUTES);
    EXPECT_EQ(karana_name(day.karanas[1].index), "Taitila");
    EXPECT_NEAR(minutes_off(day.karanas[1].end, date, "21:35"), 0, MINUTES);
    ASSERT_TRUE(day.abhijit);
    EXPECT_NEAR(minutes_off(day.abhijit->start, date, "12:04"), 0, MINUTES);
    EXPECT_NEAR(minutes_off(day.abhijit->end, date, "12:45"), 0, MINUTES);
    EXPECT_EQ(lunar_month_name(day.lunar_month), "Margashirsha");
    EXPECT_EQ(day.sun_signs[0].index, 9);  // Sagittarius
  }
  {
    const auto date = 2022y / 1 / 24;
    const DayPanchanga day = panchanga_of(new_delhi(), date, SunEdge::UPPER_LIMB);
    EXPECT_EQ(WEEKDAY_NAMES[static_cast<std::size_t>(day.weekday)], "Monday");
    EXPECT_NEAR(minutes_off(day.sunrise, date, "07:13"), 0, MINUTES);
    EXPECT_EQ(tithi_name(day.tithis[0].index), "Krishna Shashthi");
    EXPECT_NEAR(minutes_off(day.tithis[0].end, date, "08:43"), 0, MINUTES);
    EXPECT_EQ(nakshatra_row(day.nakshatras[0].index).name, "Hasta");
    EXPECT_NEAR(minutes_off(day.nakshatras[0].end, date, "11:15"), 0, MINUTES);
    EXPECT_EQ(YOGA_NAMES[static_cast<std::size_t>(day.yogas[0].index)], "Sukarma");
    EXPECT_NEAR(minutes_off(day.yogas[0].end, date, "11:12"), 0, MINUTES);
    EXPECT_EQ(karana_name(day.karanas[0].index), "Vanija");
    EXPECT_NEAR(minutes_off(day.karanas[0].end, date, "08:43"), 0, MINUTES);
    EXPECT_EQ(karana_name(day.karanas[1].index), "Vishti");
    EXPECT_NEAR(minutes_off(day.karanas[1].end, date, "20:19"), 0, MINUTES);
    EXPECT_NEAR(minutes_off(day.rahu_kalam.start, date, "08:33"), 0, MINUTES);
    EXPECT_NEAR(minutes_off(day.rahu_kalam.end, date, "09:53"), 0, MINUTES);
  }
}

// The Swiss Ephemeris's own swetest, to the second:
//   swetest -b31.12.2020 -ut00:00 -p0 -rise [-hindu] -geopos77.209,28.6139,0
//   swetest -b24.1.2022 -ut03:14:20 -p01 -sid1 -fPl   (Moon - Sun = 252.0000)
//   swetest -b31.12.2020 -ut09:21:01 -p01 -sid1 -fPl  (Sun + Moon = 346.6667)
TEST_F(Panchanga, MomentsAgreeWithSwetestToTheSecond) {
  const Site site = new_delhi();
  const DayPanchanga upper = panchanga_of(site, 2020y / 12 / 31, SunEdge::UPPER_LIMB);
  EXPECT_EQ(local_time_text(site, upper.sunrise), "2020-12-31T07:13:42");
  EXPECT_EQ(local_time_text(site, upper.sunset), "2020-12-31T17:34:55");
  EXPECT_EQ(local_time_text(site, upper.yogas[0].end), "2020-12-31T14:51:01");
  const DayPanchanga hindu = panchanga_of(site, 2020y / 12 / 31, SunEdge::HINDU);
  EXPECT_EQ(local_time_text(site, hindu.sunrise), "2020-12-31T07:17:55");
  EXPECT_EQ(local_time_text(site, hindu.sunset), "2020-12-31T17:30:42");
  const DayPanchanga later = panchanga_of(site, 2022y / 1 / 24, SunEdge::UPPER_LIMB);
  EXPECT_EQ(local_time_text(site, later.tithis[0].end), "2022-01-24T08:44:20");
}

// Every end found is where its angle reaches the element's edge, and the
// spans follow each other without a gap through the whole vara.
TEST_F(Panchanga, EachEndIsWhereItsAngleCrossesTheEdge) {
  const DayPanchanga day = panchanga_of(new_delhi(), 2021y / 3 / 10, SunEdge::UPPER_LIMB);
  const auto edge_error = [](double angle, double width) {
    const double rest = std::fmod(angle + width / 2, width) - width / 2;
    return std::fabs(rest);
  };
  // 1e-4 degrees is under a second of the Moon's motion.
  for (const ElementSpan& span : day.tithis) EXPECT_LT(edge_error(elongation(span.end), 12), 1e-4);
  for (const ElementSpan& span : day.karanas) EXPECT_LT(edge_error(elongation(span.end), 6), 1e-4);
  for (const ElementSpan& span : day.nakshatras) {
    EXPECT_LT(edge_error(moon_longitude(span.end), 40.0 / 3), 1e-4);
  }
  for (const ElementSpan& span : day.yogas) {
    EXPECT_LT(edge_error(sun_longitude(span.end) + moon_longitude(span.end), 40.0 / 3), 1e-4);
  }
  for (const auto* spans : {&day.tithis, &day.nakshatras, &day.padas, &day.yogas, &day.karanas,
                            &day.moon_signs, &day.sun_signs}) {
    ASSERT_FALSE(spans->empty());
    EXPECT_EQ(spans->front().start, day.sunrise);
    EXPECT_GE(spans->back().end, day.next_sunrise);
    for (std::size_t i = 1; i < spans->size(); ++i) {
      EXPECT_EQ((*spans)[i].start, (*spans)[i - 1].end);
    }
  }
}

TEST(PanchangaNames, TithisAndKaranas) {
  EXPECT_EQ(tithi_name(1), "Shukla Pratipada");
  EXPECT_EQ(tithi_name(15), "Shukla Purnima");
  EXPECT_EQ(tithi_name(16), "Krishna Pratipada");
  EXPECT_EQ(tithi_name(29), "Krishna Chaturdashi");
  EXPECT_EQ(tithi_name(30), "Krishna Amavasya");
  EXPECT_THROW(tithi_name(0), Error);
  const std::pair<int, std::string_view> karanas[] = {
      {0, "Kimstughna"}, {1, "Bava"},    {7, "Vishti"},   {8, "Bava"},         {30, "Balava"},
      {31, "Kaulava"},   {56, "Vishti"}, {57, "Shakuni"}, {58, "Chatushpada"}, {59, "Naga"}};
  for (const auto& [k, name] : karanas) EXPECT_EQ(karana_name(k), name) << k;
  EXPECT_THROW(karana_name(60), Error);
}

// 2021-01-03: Krishna Panchami (20) begins after sunrise and ends before the
// next, so the next day's sunrise falls in the 21st: the skipped tithi is
// listed with the day it lies in.
TEST_F(Panchanga, ATithiThatSkipsASunriseIsListedInItsDay) {
  const DayPanchanga day = panchanga_of(new_delhi(), 2021y / 1 / 3, SunEdge::UPPER_LIMB);
  ASSERT_EQ(day.tithis.size(), 3u);
  EXPECT_EQ(day.tithis[0].index, 19);
  EXPECT_EQ(day.tithis[1].index, 20);
  EXPECT_GT(day.tithis[1].start, day.sunrise);
  EXPECT_LT(day.tithis[1].end, day.next_sunrise);
  const DayPanchanga next = panchanga_of(new_delhi(), 2021y / 1 / 4, SunEdge::UPPER_LIMB);
  EXPECT_EQ(next.tithis[0].index, 21);
}

// Rahu kalam, Yamaganda and Gulika are the eighths of the daytime each
// weekday has; Abhijit is the 8th of 15, and Wednesday has none.
TEST_F(Panchanga, TheDaysEighthsAndAbhijitByWeekday) {
  struct Row {
    std::chrono::year_month_day date;
    std::string_view weekday;
    int rahu, yamaganda, gulika;
  };
  const Row rows[] = {{2021y / 3 / 7, "Sunday", 8, 5, 7},    {2021y / 3 / 8, "Monday", 2, 4, 6},
                      {2021y / 3 / 9, "Tuesday", 7, 3, 5},   {2021y / 3 / 10, "Wednesday", 5, 2, 4},
                      {2021y / 3 / 11, "Thursday", 6, 1, 3}, {2021y / 3 / 12, "Friday", 4, 7, 2},
                      {2021y / 3 / 13, "Saturday", 3, 6, 1}};
  for (const Row& row : rows) {
    const DayPanchanga day = panchanga_of(new_delhi(), row.date, SunEdge::UPPER_LIMB);
    EXPECT_EQ(WEEKDAY_NAMES[static_cast<std::size_t>(day.weekday)], row.weekday);
    const double eighth = (day.sunset - day.sunrise) / 8;
    const auto part = [&](const Period& period) {
      EXPECT_NEAR(period.end - period.start, eighth, 1e-9);
      return static_cast<int>(std::lround((period.start - day.sunrise) / eighth)) + 1;
    };
    EXPECT_EQ(part(day.rahu_kalam), row.rahu) << row.weekday;
    EXPECT_EQ(part(day.yamaganda), row.yamaganda) << row.weekday;
    EXPECT_EQ(part(day.gulika), row.gulika) << row.weekday;
    if (row.weekday == "Wednesday") {
      EXPECT_FALSE(day.abhijit);
    } else {
      ASSERT_TRUE(day.abhijit);
      const double muhurta = (day.sunset - day.sunrise) / 15;
      EXPECT_NEAR(day.abhijit->start, day.sunrise + 7 * muhurta, 1e-9);
      EXPECT_NEAR(day.abhijit->end, day.sunrise + 8 * muhurta, 1e-9);
    }
  }
}

// Amanta months by the Sun's sign at the new moon that begins them: in 2023
// the Sun stayed in Cancer from the new moon of 17 July to that of 16 August,
// so that month is Adhika Shravana, and Shravana itself follows.
TEST_F(Panchanga, LunarMonthsAndTheAdhikaMonth) {
  const Site site = new_delhi();
  EXPECT_EQ(lunar_month_name(lunar_month_at(local_midnight(site, 2023y / 8 / 1))),
            "Adhika Shravana");
  EXPECT_EQ(lunar_month_name(lunar_month_at(local_midnight(site, 2023y / 8 / 25))), "Shravana");
  EXPECT_EQ(lunar_month_name(lunar_month_at(local_midnight(site, 2023y / 7 / 10))), "Ashadha");
  EXPECT_EQ(lunar_month_name(lunar_month_at(local_midnight(site, 2022y / 3 / 20))), "Phalguna");
  EXPECT_EQ(lunar_month_name(lunar_month_at(local_midnight(site, 2022y / 4 / 10))), "Chaitra");
}

// Tromsø: no sunrise at midwinter, no sunset at midsummer; each is said.
TEST_F(Panchanga, PolarNightAndDayAreRefusedWithTheReason) {
  Site tromso;
  tromso.label = "Tromsø";
  tromso.lat = 69.6496;
  tromso.lon = 18.9560;
  tromso.fixed_offset = 3600;
  try {
    panchanga_of(tromso, 2021y / 12 / 21, SunEdge::UPPER_LIMB);
    FAIL() << "no sunrise expected";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("There is no sunrise at Tromsø on 2021-12-21"),
              std::string::npos)
        << error.what();
  }
  try {
    panchanga_of(tromso, 2021y / 6 / 21, SunEdge::UPPER_LIMB);
    FAIL() << "no sunset expected";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("There is no sun"), std::string::npos) << error.what();
  }
  // A day before the polar night begins still has its sunrise.
  EXPECT_NO_THROW(panchanga_of(tromso, 2021y / 11 / 10, SunEdge::UPPER_LIMB));
}

// A zone with summer time: the clock reads an hour on in July.
TEST_F(Panchanga, TimesAreReadOnTheSitesClockWithItsSummerTime) {
  Site site = new_delhi();
  site.fixed_offset = 0;
  site.zone = ZoneHistory{"Test/Summer",
                          {unix_seconds_of(2459396.5)},
                          {1},
                          {{0, false, "GMT"}, {3600, true, "BST"}},
                          ""};
  EXPECT_EQ(local_time_text(site, 2459396.25), "2021-06-30T18:00:00");
  EXPECT_EQ(local_time_text(site, 2459396.75), "2021-07-01T07:00:00");
  EXPECT_NEAR(local_midnight(site, 2021y / 7 / 2), 2459397.5 - 1.0 / 24, 1e-9);
}

TEST_F(Panchanga, DatesOutsideTheEphemerisAreRefused) {
  EXPECT_FALSE(not_covered(2021y / 1 / 1));
  const std::optional<std::string> refusal = not_covered(2500y / 1 / 1);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("2500-01-01 is outside it"), std::string::npos) << *refusal;
}

}  // namespace
}  // namespace orvanel::muhurta
