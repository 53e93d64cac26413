#include "chart/dasha.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "base/error.h"
#include "testing/chart_builder.h"

namespace orvanel {
namespace {

namespace chrono = std::chrono;
using namespace std::chrono_literals;

// 2000-01-01 12:00 UT.
constexpr double J2000 = 2451545.0;

std::string date_of(const VimshottariDasha& dasha, double julian_day) {
  return format_date(dasha_date(dasha, julian_day));
}

TEST(DashaTables, LordsYearsAndNakshatraLords) {
  int total = 0;
  for (const DashaLordRow& row : DASHA_LORDS) total += row.years;
  EXPECT_EQ(total, DASHA_CYCLE_YEARS);
  // The lord column of the nakshatra table is the same rule.
  for (int n = 0; n < 27; ++n) {
    EXPECT_EQ(dasha_lord_name(nakshatra_dasha_lord(n)),
              NAKSHATRAS[static_cast<std::size_t>(n)].lord)
        << "nakshatra " << n;
  }
  EXPECT_EQ(nakshatra_dasha_lord(9), DashaLord::KETU);   // Magha
  EXPECT_EQ(nakshatra_dasha_lord(18), DashaLord::KETU);  // Mula
  EXPECT_EQ(next_dasha_lord(DashaLord::MERCURY), DashaLord::KETU);
  EXPECT_THROW(nakshatra_dasha_lord(27), Error);
}

// Hand-checked: the nakshatra, its lord, the part crossed and the balance.
struct BirthCase {
  double moon;
  int nakshatra;
  DashaLord lord;
  double elapsed;
  double balance_years;
};

const BirthCase BIRTH_CASES[] = {
    // At a nakshatra's start the whole first period lies ahead.
    {0.0, 0, DashaLord::KETU, 0.0, 7.0},
    {NAKSHATRA_SPAN, 1, DashaLord::VENUS, 0.0, 20.0},
    {2 * NAKSHATRA_SPAN, 2, DashaLord::SUN, 0.0, 6.0},
    // 100 / 13.333 = 7.5: halfway through Pushya, 9.5 of Saturn's 19 left.
    {100.0, 7, DashaLord::SATURN, 0.5, 9.5},
    // 125 - 9 * 13.333 = 5: Magha, 3/8 crossed, 7 * 5/8 of Ketu left.
    {125.0, 9, DashaLord::KETU, 0.375, 4.375},
    // Revati from 346.667; 13.3233 of 13.3333 crossed: 17 * 0.00075 left.
    {359.99, 26, DashaLord::MERCURY, 0.99925, 0.01275},
    // The double below 360: the last sliver of Mercury.
    {std::nextafter(360.0, 0.0), 26, DashaLord::MERCURY, 1.0, 0.0},
};

TEST(VimshottariDasha, BirthNakshatraAndBalance) {
  for (const BirthCase& c : BIRTH_CASES) {
    SCOPED_TRACE(::testing::Message() << "Moon " << c.moon);
    const VimshottariDasha dasha = vimshottari_dasha(c.moon, J2000, 365.2425, 0);
    EXPECT_EQ(dasha.nakshatra, c.nakshatra);
    EXPECT_EQ(dasha.birth_lord(), c.lord);
    EXPECT_NEAR(dasha.elapsed, c.elapsed, 1e-12);
    EXPECT_LT(dasha.elapsed, 1.0);
    EXPECT_NEAR(dasha.balance_years, c.balance_years, 1e-9);
    // The first period started the elapsed years before birth and ends
    // with the balance after it.
    const DashaPeriod& first = dasha.mahadashas[0];
    EXPECT_NEAR(first.end - J2000, c.balance_years * 365.2425, 1e-6);
    EXPECT_NEAR(J2000 - first.start, dasha_lord_years(c.lord) * c.elapsed * 365.2425, 1e-6);
    if (c.elapsed == 0.0) {
      EXPECT_EQ(first.start, J2000);
    }
  }
}

TEST(VimshottariDasha, NineMahadashasInOrderAndUnbroken) {
  const VimshottariDasha dasha = vimshottari_dasha(125.0, J2000, 365.25, 0);
  DashaLord lord = DashaLord::KETU;
  for (std::size_t i = 0; i < DASHA_LORD_COUNT; ++i) {
    const DashaPeriod& period = dasha.mahadashas[i];
    EXPECT_EQ(period.lord, lord);
    EXPECT_NEAR(period.end - period.start, dasha_lord_years(lord) * 365.25, 1e-6);
    if (i > 0) {
      EXPECT_EQ(period.start, dasha.mahadashas[i - 1].end);
    }
    lord = next_dasha_lord(lord);
  }
  EXPECT_NEAR(dasha.mahadashas.back().end - dasha.mahadashas.front().start, 120 * 365.25, 1e-6);
}

TEST(VimshottariDasha, YearLengthScalesEveryDate) {
  // Moon at 100: 9.5 years of Saturn left, then Mercury's 17.
  for (double year_days : DASHA_YEAR_DAYS_CHOICES) {
    SCOPED_TRACE(::testing::Message() << year_days << " days");
    const VimshottariDasha dasha = vimshottari_dasha(100.0, J2000, year_days, 0);
    EXPECT_EQ(dasha.year_days, year_days);
    EXPECT_NEAR(dasha.mahadashas[0].end - J2000, 9.5 * year_days, 1e-6);
    EXPECT_NEAR(dasha.mahadashas[1].end - J2000, 26.5 * year_days, 1e-6);
  }
  // 9.5 years from 2000-01-01 12:00 UT: 3469.80 days, 3469.88 days, 3420 days.
  EXPECT_EQ(date_of(vimshottari_dasha(100.0, J2000, 365.2425, 0), J2000 + 9.5 * 365.2425),
            "2009-07-02");
  EXPECT_EQ(date_of(vimshottari_dasha(100.0, J2000, 360, 0), J2000 + 9.5 * 360), "2009-05-13");
}

TEST(VimshottariDasha, RefusesWhatIsNoMoonOrYear) {
  EXPECT_THROW(vimshottari_dasha(360.0, J2000, 365.2425, 0), Error);
  EXPECT_THROW(vimshottari_dasha(-0.5, J2000, 365.2425, 0), Error);
  EXPECT_THROW(vimshottari_dasha(std::nan(""), J2000, 365.2425, 0), Error);
  EXPECT_THROW(vimshottari_dasha(10.0, INFINITY, 365.2425, 0), Error);
  EXPECT_THROW(vimshottari_dasha(10.0, J2000, 0, 0), Error);
}

TEST(VimshottariDasha, SubPeriodsStartWithTheirOwnLord) {
  // Ketu's 7 years at f = 0: Ketu 7*7/120, Venus 7*20/120, ... Mercury 7*17/120.
  const VimshottariDasha dasha = vimshottari_dasha(0.0, J2000, 365.25, 0);
  const DashaPeriods antar = sub_periods(dasha.mahadashas[0]);
  EXPECT_EQ(antar[0].start, J2000);
  EXPECT_EQ(antar.back().end, dasha.mahadashas[0].end);
  DashaLord lord = DashaLord::KETU;
  for (std::size_t i = 0; i < antar.size(); ++i) {
    EXPECT_EQ(antar[i].lord, lord);
    EXPECT_NEAR(antar[i].end - antar[i].start, 7.0 * dasha_lord_years(lord) / 120 * 365.25, 1e-6);
    if (i > 0) {
      EXPECT_EQ(antar[i].start, antar[i - 1].end);
    }
    lord = next_dasha_lord(lord);
  }
  // Venus's antardasha within Venus's mahadasha: 20 * 20 / 120 = 3 1/3 years,
  // and within it Venus's pratyantardasha 3 1/3 * 20 / 120 years.
  const DashaPeriods venus = sub_periods(dasha.mahadashas[1]);
  EXPECT_EQ(venus[0].lord, DashaLord::VENUS);
  EXPECT_EQ(venus[1].lord, DashaLord::SUN);
  EXPECT_NEAR(venus[0].end - venus[0].start, 20.0 / 6 * 365.25, 1e-6);
  const DashaPeriods pratyantar = sub_periods(venus[0]);
  EXPECT_NEAR(pratyantar[0].end - pratyantar[0].start, 20.0 / 6 / 6 * 365.25, 1e-6);
  EXPECT_EQ(pratyantar[8].lord, DashaLord::KETU);
}

TEST(VimshottariDasha, DatesInTheBirthPlacesZone) {
  // Ketu's 7 years of 365.2425 days from 2000-01-01 12:00 UT end on
  // 2007-01-01 at 04:44 UT: still 31 December five hours west.
  const VimshottariDasha greenwich = vimshottari_dasha(0.0, J2000, 365.2425, 0);
  const VimshottariDasha west = vimshottari_dasha(0.0, J2000, 365.2425, 5);
  const VimshottariDasha india = vimshottari_dasha(0.0, J2000, 365.2425, -5.5);
  EXPECT_EQ(date_of(greenwich, greenwich.mahadashas[0].end), "2007-01-01");
  EXPECT_EQ(date_of(west, west.mahadashas[0].end), "2006-12-31");
  EXPECT_EQ(date_of(india, india.mahadashas[0].end), "2007-01-01");
  EXPECT_EQ(date_of(greenwich, greenwich.mahadashas[0].start), "2000-01-01");
}

TEST(VimshottariDasha, FromAChartsMoonAndUniversalTime) {
  // Born 1990-03-05 03:00 in India (5.5 hours east): 1990-03-04 21:30 UT,
  // Julian day 2447955.395833.
  const PersonChart chart = testing::ChartBuilder()
                                .moon(100.0)
                                .place(17.385, 78.4867, -5.5)
                                .born({1990, 3, 5, 3, 0, 0})
                                .build();
  const VimshottariDasha dasha = vimshottari_dasha(chart);
  EXPECT_NEAR(dasha.birth, 2447955.395833, 1e-6);
  EXPECT_EQ(dasha.year_days, DEFAULT_DASHA_YEAR_DAYS);
  EXPECT_EQ(dasha.birth_lord(), DashaLord::SATURN);
  EXPECT_EQ(date_of(dasha, dasha.birth), "1990-03-05");
}

TEST(DashaOn, CurrentPeriodsAtEachLevel) {
  const VimshottariDasha dasha = vimshottari_dasha(0.0, J2000, 365.2425, 0);
  const auto at_birth = dasha_on(dasha, 2000y / 1 / 1);
  ASSERT_TRUE(at_birth);
  EXPECT_EQ(at_birth->mahadasha.lord, DashaLord::KETU);
  EXPECT_EQ(at_birth->antardasha.lord, DashaLord::KETU);
  EXPECT_EQ(at_birth->pratyantardasha.lord, DashaLord::KETU);
  // The last day of Ketu: its last antardasha (Mercury) and, within it, the
  // last pratyantardasha (Saturn).
  const auto last_day = dasha_on(dasha, 2006y / 12 / 31);
  ASSERT_TRUE(last_day);
  EXPECT_EQ(last_day->mahadasha.lord, DashaLord::KETU);
  EXPECT_EQ(last_day->antardasha.lord, DashaLord::MERCURY);
  EXPECT_EQ(last_day->pratyantardasha.lord, DashaLord::SATURN);
  // The day Venus starts is Venus's.
  const auto change_day = dasha_on(dasha, 2007y / 1 / 1);
  ASSERT_TRUE(change_day);
  EXPECT_EQ(change_day->mahadasha.lord, DashaLord::VENUS);
  EXPECT_EQ(change_day->pratyantardasha.lord, DashaLord::VENUS);
  // Before the first and after the ninth: nothing.
  EXPECT_FALSE(dasha_on(dasha, 1999y / 12 / 31));
  EXPECT_FALSE(dasha_on(dasha, 2200y / 1 / 1));
}

TEST(DashaChanges, EightBoundariesAndThoseAfterADay) {
  const VimshottariDasha dasha = vimshottari_dasha(0.0, J2000, 365.2425, 0);
  const auto changes = mahadasha_changes(dasha);
  ASSERT_EQ(changes.size(), 8u);
  EXPECT_EQ(changes[0],
            (DashaChange{dasha.mahadashas[1].start, DashaLord::KETU, DashaLord::VENUS}));
  EXPECT_EQ(changes[7].to, DashaLord::MERCURY);
  const auto later = changes_after(dasha, 2007y / 1 / 1);  // the day of the first change
  ASSERT_EQ(later.size(), 7u);
  EXPECT_EQ(later[0].from, DashaLord::VENUS);
}

// A boy with the Moon at 0 born at J2000 changes period 7, 27, 33, 43, 50,
// 68, 84 and 103 years later; a girl born `offset_days` later the same way.
std::vector<DashaSandhi> sandhi_with(double offset_days, chrono::year_month_day as_of,
                                     int months = DEFAULT_DASHA_SANDHI_MONTHS) {
  const VimshottariDasha boy = vimshottari_dasha(0.0, J2000, 365.2425, 0);
  const VimshottariDasha girl = vimshottari_dasha(0.0, J2000 + offset_days, 365.2425, 0);
  return dasha_sandhi(boy, girl, as_of, months);
}

TEST(DashaSandhi, PairsWithinTheWindowNearTheDay) {
  // Half a year apart, from the boy's birth: the changes at 7 and 27 years
  // lie within 30 years; those at 33 and later do not.
  const auto found = sandhi_with(182, 2000y / 1 / 1);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].boy.from, DashaLord::KETU);
  EXPECT_EQ(found[0].girl.to, DashaLord::VENUS);
  EXPECT_EQ(found[1].boy.to, DashaLord::SUN);
  EXPECT_DOUBLE_EQ(found[1].girl.when - found[1].boy.when, 182);

  // From eight years on, the first pair is past and the one at 33 years is near.
  const auto later = sandhi_with(182, 2008y / 1 / 1);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].boy.to, DashaLord::SUN);
  EXPECT_EQ(later[1].boy.to, DashaLord::MOON);

  // One of the two within the horizon is enough: from 1997-03 the boy's change
  // at 27 years is 29.8 years ahead, the girl's half a year beyond 30.
  const auto edge = sandhi_with(182, 1997y / 3 / 1);
  ASSERT_EQ(edge.size(), 2u);
  EXPECT_EQ(edge[1].boy.to, DashaLord::SUN);
}

TEST(DashaSandhi, WindowInMonthsOfGregorianYears) {
  // 12 months are 365.2425 days: a day more is outside, and a wider window
  // takes it in.
  EXPECT_EQ(sandhi_with(365, 2000y / 1 / 1).size(), 2u);
  EXPECT_TRUE(sandhi_with(366.5, 2000y / 1 / 1).empty());
  EXPECT_EQ(sandhi_with(366.5, 2000y / 1 / 1, 13).size(), 2u);
  // The girl's change before the boy's counts the same.
  EXPECT_EQ(sandhi_with(-200, 2000y / 1 / 1).size(), 2u);
}

TEST(DashaSettings, TextsOfTheChoices) {
  EXPECT_EQ(dasha_year_days_named("365.2425"), 365.2425);
  EXPECT_EQ(dasha_year_days_named("365.25"), 365.25);
  EXPECT_EQ(dasha_year_days_named("360"), 360.0);
  EXPECT_EQ(dasha_year_days_named("360.0"), 360.0);
  EXPECT_FALSE(dasha_year_days_named("365"));
  EXPECT_FALSE(dasha_year_days_named("365,25"));
  for (double days : DASHA_YEAR_DAYS_CHOICES)
    EXPECT_EQ(dasha_year_days_named(dasha_year_days_name(days)), days);
  EXPECT_EQ(dasha_year_days_name(360), "360");
  EXPECT_EQ(dasha_sandhi_months_named("12"), 12);
  EXPECT_FALSE(dasha_sandhi_months_named("0"));
  EXPECT_FALSE(dasha_sandhi_months_named("6.5"));
}

TEST(DashaDates, ParseAndFormat) {
  EXPECT_EQ(format_dasha_years(9.5, 365.2425), "9 years 6 months 0 days");
  // 17 * 0.00075 years: 0.153 months, 4 of its 30.44 days.
  EXPECT_EQ(format_dasha_years(0.01275, 365.2425), "0 years 0 months 4 days");
  EXPECT_EQ(format_dasha_years(1 + 1.0 / 12 + 1.5 / 360, 360), "1 year 1 month 1 day");
  EXPECT_EQ(parse_date("2026-12-31"), 2026y / 12 / 31);
  EXPECT_EQ(format_date(2026y / 3 / 5), "2026-03-05");
  for (const char* bad : {"2026-02-30", "2026-13-01", "26-01-01", "2026-1-01", "0000-01-01",
                          "2026-01-01x", "+026-01-01", ""}) {
    EXPECT_FALSE(parse_date(bad)) << bad;
  }
  EXPECT_EQ(julian_day_of_date(2000y / 1 / 1), 2451544.5);
}

}  // namespace
}  // namespace orvanel
