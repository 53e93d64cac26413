/*
 * Checks computed sidereal charts against reference longitudes, and checks the shorter match
 * calculation against the whole chart. Birth files, either stored test data or text written to a
 * temporary folder, go through compute_person_chart, and through read_birth_data, birth_moment and
 * match_longitudes in that order. The two results must agree in their bits or in their error text.
 * The ephemeris is shared state: the fixture sets it up before its first test, and some tests
 * close it so that the next chart has to open its files again. The last tests check the time zone
 * shift and the Julian day with plain dates and need no chart file.
 */
#include "chart/person_chart.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/birth_chart.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::TempDir;
using testing::testdata;

class PersonChartTest : public ::testing::Test {
 protected:
  // Runs once before the first test of this suite, on the thread that runs the tests. That matters
  // because the ephemeris keeps its state per thread.
  static void SetUpTestSuite() { setup_ephemeris(); }
};

// Turns a failure into text that can be compared. Only Error is caught, so an exception of another
// type still fails the test that called this.
std::string error_text_of(const std::string& path) {
  try {
    compute_person_chart(path);
  } catch (const Error& error) {
    return error.what();
  }
  // A chart that unexpectedly computes gives this text, which has neither the path prefix nor the
  // expected reason, so the caller's checks fail and print it.
  return "(no error)";
}

// Reference longitudes from the Debian swetest tool, which uses the same
// library and data files independently of our code path. Each chart's UT and
// east-positive place are those its file gives; the commands were
//   swetest -b<D.M.Y> -ut<H:M:S> -house<lon_east>,<lat>,P -p0124536 -sid1 -fPl -head
//           -edir/usr/share/libswe/ephe
// for instance, for the boy:
//   swetest -b4.3.1990 -ut21:30:00 -house78.4867,17.385,P -p0124536 -sid1 -fPl -head
//           -edir/usr/share/libswe/ephe
// swetest prints 7 decimals, so values agree to well within TOLERANCE.
constexpr double TOLERANCE = 1e-6;  // degrees, about 0.004 arc seconds

struct Reference {
  const char* file;
  // Not run by the test; it is printed on a mismatch so that the reference can be computed again
  // by hand.
  const char* swetest_arguments;
  // The order differs from swetest's output: -p0124536 prints Mercury before Mars, while here Mars
  // comes first. Swap the two when pasting a new row.
  double sun, moon, mars, mercury, jupiter, venus, saturn, ascendant;
};

const Reference REFERENCES[] = {
    {"boy_hyderabad.jhd", "-b4.3.1990 -ut21:30:00 -house78.4867,17.385,P", 320.3241818, 60.7925609,
     271.2814411, 308.2820977, 67.1938510, 277.0770268, 268.7434982, 260.8885116},
    {"girl_chennai.jhd", "-b21.8.1992 -ut9:00:00 -house80.2707,13.0827,P", 124.7885578, 34.2731033,
     53.0602104, 106.3078074, 145.4869745, 143.5867800, 290.3494710, 245.7126972},
    {"new_york.jhd", "-b16.11.1975 -ut13:45:30 -house-74.006,40.7128,P", 210.0554785, 3.5288136,
     68.4081167, 202.9221515, 352.2028775, 163.7741472, 99.4495908, 233.7231846},
    {"leap_day_2000.jhd", "-b29.2.2000 -ut9:15:00 -house13.4049,52.52,P", 316.2352703, 250.3265047,
     349.2798946, 318.7660167, 8.6999278, 289.9594847, 18.5009440, 50.9167712},
};

TEST_F(PersonChartTest, PositionsAgreeWithSwetest) {
  for (const Reference& ref : REFERENCES) {
    PersonChart chart = compute_person_chart(testdata(ref.file));
    const std::pair<Body, double> expected[] = {
        {Body::SUN, ref.sun},         {Body::MOON, ref.moon},          {Body::MARS, ref.mars},
        {Body::MERCURY, ref.mercury}, {Body::JUPITER, ref.jupiter},    {Body::VENUS, ref.venus},
        {Body::SATURN, ref.saturn},   {Body::ASCENDANT, ref.ascendant}};
    // A body added to Body without a reference value here stops the build instead of going
    // uncompared.
    static_assert(std::size(expected) == BODY_COUNT, "every body is compared");
    for (const auto& [body, longitude] : expected) {
      EXPECT_NEAR(chart.positions[body], longitude, TOLERANCE)
          << ref.file << ": " << body_name(body) << " differs from swetest "
          << ref.swetest_arguments;
    }
    // Signs are 30 degrees wide and numbered from 1. For the boy, 60.79 / 30 is 2.03, cut to 2,
    // plus 1 gives sign 3.
    EXPECT_EQ(chart.moon_sign, static_cast<int>(chart.positions[Body::MOON] / 30) + 1) << ref.file;
    // The index counts from 0, unlike the sign, so it addresses the table directly.
    EXPECT_EQ(chart.nakshatra_info, NAKSHATRAS[static_cast<std::size_t>(chart.nakshatra_idx)]);
  }
}

TEST_F(PersonChartTest, TheExampleCharts) {
  PersonChart boy = compute_person_chart(testdata("boy_hyderabad.jhd"));
  EXPECT_EQ(boy.file, testdata("boy_hyderabad.jhd"));
  // Local time as the file gives it, not Universal Time: the swetest command for the same birth
  // has 4 March 21:30, which is 5.5 hours earlier.
  EXPECT_EQ(boy.dt_local, (LocalDateTime{1990, 3, 5, 3, 0, 0}));
  EXPECT_EQ(boy.moon_sign, 3);  // Moon 60.79: Gemini
  // A nakshatra spans 360 / 27 = 13.33 degrees; 60.79 / 13.33 is 4.56, so the index is 4, the
  // fifth row.
  EXPECT_EQ(boy.nakshatra_idx, 4);
  EXPECT_EQ(boy.nakshatra_info.name, "Mrigashira");
  EXPECT_EQ(boy.raw_data.lat, 17.385);
  EXPECT_EQ(boy.raw_data.lon, 78.4867);  // the file's -78.4867 west, negated
  EXPECT_EQ(boy.raw_data.tz_west, -5.5);
  EXPECT_EQ(boy.place, "Hyderabad");  // lines 13 and 14
  EXPECT_EQ(boy.country, "India");
  // swetest -b4.3.1990 -ut21:30 -ay1: 23°43'24" (Universal Time of the birth).
  EXPECT_NEAR(lahiri_ayanamsa_of(boy), 23.7234, 0.0001);

  PersonChart girl = compute_person_chart(testdata("girl_chennai.jhd"));
  EXPECT_EQ(girl.moon_sign, 2);  // Moon 34.27: Taurus
  // 34.27 / 13.33 is 2.57, so the index is 2, the third row.
  EXPECT_EQ(girl.nakshatra_idx, 2);
  EXPECT_EQ(girl.nakshatra_info.name, "Krittika");
  EXPECT_EQ(girl.dt_local, (LocalDateTime{1992, 8, 21, 14, 30, 0}));
}

TEST_F(PersonChartTest, InsideThePolarCirclesTheAscendantStands) {
  // swetest -b21.6.2001 -ut11:00 -sid1 -p0 -house15.6267,78.2232,P reports
  // "House method Placidus failed" there and falls back to Porphyry cusps,
  // but the Ascendant does not depend on the house system: 156.2455; its Sun
  // is 66.2612553.
  PersonChart chart = compute_person_chart(testdata("polar_longyearbyen.jhd"));
  EXPECT_NEAR(chart.positions[Body::SUN], 66.2612553, TOLERANCE);
  EXPECT_NEAR(chart.positions[Body::ASCENDANT], 156.2455403, TOLERANCE);
  // swetest -b21.12.1999 -ut11:00 -sid1 -p0 -house18.9553,69.6492,P: the Sun 245.268.
  PersonChart tromso = compute_person_chart(testdata("polar_tromso.jhd"));
  EXPECT_NEAR(tromso.positions[Body::ASCENDANT], 314.6868615, TOLERANCE);
  // A wider tolerance than elsewhere, because this reference is given to three decimals only.
  EXPECT_NEAR(tromso.positions[Body::SUN], 245.268, 1e-3);
}

TEST_F(PersonChartTest, LongitudeSignReversedAndZeroKeptNegative) {
  TempDir dir;
  // Writes the seven lines a chart needs: month, day, year, hours, zone, longitude (positive west)
  // and latitude. Only the longitude varies, so a difference between two of these charts comes
  // from it alone.
  auto write = [&](const std::string& name, const std::string& lon) {
    return dir.write(name, "3\n5\n1990\n3.0\n-5.5\n" + lon + "\n17.385\n");
  };
  PersonChart zero = compute_person_chart(write("lon_zero.jhd", "0"));
  EXPECT_EQ(zero.raw_data.lon, 0.0);
  // The comparison above can't tell -0.0 from 0.0, since they are equal as doubles; only the sign
  // bit shows that the zero was negated.
  EXPECT_TRUE(std::signbit(zero.raw_data.lon));
  PersonChart west = compute_person_chart(write("lon_west.jhd", "78.5"));
  EXPECT_EQ(west.raw_data.lon, -78.5);
  // 78.5 west and 78.5 east are different places: the Ascendant moves.
  PersonChart east = compute_person_chart(write("lon_east.jhd", "-78.5"));
  // The two places are 157 degrees of longitude apart, so a reversed sign would show as far more
  // than rounding noise.
  EXPECT_GT(std::fabs(west.positions[Body::ASCENDANT] - east.positions[Body::ASCENDANT]), 1.0);
}

TEST_F(PersonChartTest, ImpossibleDatesAndTimesFail) {
  struct Case {
    const char* file;
    const char* expected;
  };
  // Among these are impossible dates and hours, a Universal Time before year 1, and lines that
  // don't parse as numbers. Each expected text is only part of the message, so the words around it
  // may change.
  const Case cases[] = {
      {"broken_leap_day_1900.jhd", "February 1900 has no day 29"},
      {"broken_month_13.jhd", "the month 13 is not a month"},
      {"broken_time_rounds_to_24.jhd", "gives the hour 24; the hour must be 0 to 23"},
      {"broken_time_negative.jhd", "gives the hour -1; the hour must be 0 to 23"},
      {"broken_before_year_1.jhd",
       "the birth time 0001-01-01 02:00:00 with the time zone -5.5 hours west falls outside the "
       "years 1 to 9999 in Universal Time"},
      {"broken_zone_comma.jhd", "line 5 (time zone) is not a number: '14,5'"},
      {"broken_byte_order_mark.jhd", "line 1 (month) is not a whole number"},
      {"broken_time_infinite.jhd", "line 4 (time of birth) is not a finite number"},
      {"broken_time_huge.jhd", "line 4 (time of birth) is too large"},
  };
  for (const Case& c : cases) {
    std::string text = error_text_of(testdata(c.file));
    // rfind with position 0 can match only at the start, so this requires the message to begin
    // with the file's path.
    EXPECT_EQ(text.rfind(testdata(c.file) + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
  // The counterpart of the 1900 case: 2000 is divisible by 400 and so has a 29 February, while
  // 1900 is divisible by 100 only.
  EXPECT_NO_THROW(compute_person_chart(testdata("leap_day_2000.jhd")));
}

TEST_F(PersonChartTest, EphemerisFilesInTheWorkingFolderAreNeverRead) {
  // Computed before the working folder changes, as the result to compare with.
  const PersonChart before = compute_person_chart(testdata("boy_hyderabad.jhd"));
  TempDir dir;
  // Damaged files of the names the library looks for.
  for (const char* name : {"semo_18.se1", "sepl_18.se1", "seas_18.se1"}) {
    dir.write(name, std::string(4096, '\x5a'));
  }
  // The working folder belongs to the whole process, so it has to be put back for the tests that
  // follow.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  close_ephemeris();  // the next chart opens its files again
  std::optional<PersonChart> after;
  std::string error;
  // The failure is held back rather than checked here, so that the steps restoring the folder
  // still run after an Error.
  try {
    after = compute_person_chart(testdata("boy_hyderabad.jhd"));
  } catch (const Error& e) {
    error = e.what();
  }
  // Must come before the ASSERT, which leaves the test at once on failure, and before the
  // temporary folder is removed at the end of the scope.
  std::filesystem::current_path(previous);
  // Drops whatever was opened while the damaged files were in reach, so later tests start from
  // fresh files.
  close_ephemeris();
  ASSERT_TRUE(after) << error;
  // Exact equality, with no tolerance: the same data read from the same files must give the same
  // doubles.
  EXPECT_EQ(after->positions, before.positions);
}

TEST_F(PersonChartTest, PlacesAndZonesNoPlaceOnEarthHasFail) {
  struct Case {
    const char* zone;
    const char* lon_west;
    const char* lat;
    const char* expected;  // nothing: computed
  };
  // The limits themselves are allowed, so the last three rows use exactly 90, -90, 180, -180, 15
  // and -15, while values slightly beyond, such as -90.0001 or 180.5, are refused. Longitudes
  // appear in the messages with the file's sign, positive west.
  const Case cases[] = {
      {"-5.5", "-78.5", "400", "the latitude 400.0 is not a place on Earth (it must be -90 to 90)"},
      {"-5.5", "-78.5", "-90.0001", "the latitude -90.0001 is not a place on Earth"},
      {"-5.5", "-1e308", "17.4",
       "the longitude -1e+308 is not a place on Earth (it must be -180 to 180)"},
      {"-5.5", "180.5", "17.4", "the longitude 180.5 is not a place on Earth"},
      {"99", "-78.5", "17.4",
       "the time zone 99.0 hours is not a zone in use (it must be -15 to 15 hours)"},
      {"-15.25", "-78.5", "17.4", "the time zone -15.25 hours is not a zone in use"},
      {"-5.5", "-78.5", "90", nullptr},
      {"15", "180", "-90", nullptr},
      {"-15", "-180", "17.4", nullptr},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case its own file name, so the path in a failure message points to
    // one case.
    const std::string path =
        dir.write(std::to_string(n++) + ".jhd", std::string("3\n5\n1990\n14.5\n") + c.zone + "\n" +
                                                    c.lon_west + "\n" + c.lat + "\n");
    SCOPED_TRACE(path);
    if (c.expected == nullptr) {
      EXPECT_NO_THROW(compute_person_chart(path));
      continue;
    }
    const std::string text = error_text_of(path);
    EXPECT_EQ(text.rfind(path + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

// The three longitudes, or the error text, of one way of computing a chart.
struct MatchOutcome {
  // Set when the chart was computed; otherwise empty, with the reason in error.
  std::optional<MatchLongitudes> longitudes;
  std::string error;
};

// Picks the four values out of the complete chart. They are listed in the field order of
// MatchLongitudes (Moon, Mars, Ascendant, Venus), which is not the order of the reference table
// above.
MatchOutcome whole_chart_outcome(const std::string& path) {
  try {
    const PersonChart chart = compute_person_chart(path);
    return {MatchLongitudes{chart.positions[Body::MOON], chart.positions[Body::MARS],
                            chart.positions[Body::ASCENDANT], chart.positions[Body::VENUS]},
            ""};
  } catch (const Error& error) {
    return {std::nullopt, error.what()};
  }
}

MatchOutcome match_outcome(const std::string& path) {
  try {
    const BirthData data = read_birth_data(path);
    // birth_moment runs first because match_longitudes takes its result. Reading, the moment and
    // the longitudes may each throw, and all three failures end up in the same error text.
    return {match_longitudes(path, data, birth_moment(path, data)), ""};
  } catch (const Error& error) {
    return {std::nullopt, error.what()};
  }
}

// Bit for bit: a longitude on a sign's edge must fall on the same side.
void expect_same_outcome(const MatchOutcome& actual, const MatchOutcome& expected) {
  EXPECT_EQ(actual.error, expected.error);
  // ASSERT leaves only this helper, not the calling test. It is needed because the values are
  // dereferenced below.
  ASSERT_EQ(actual.longitudes.has_value(), expected.longitudes.has_value());
  // Both sides failed, and their texts were already compared.
  if (!expected.longitudes) return;
  // Comparing the bit patterns is stricter than ==, which would let -0.0 pass for 0.0.
  const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
  EXPECT_EQ(bits(actual.longitudes->moon), bits(expected.longitudes->moon));
  EXPECT_EQ(bits(actual.longitudes->mars), bits(expected.longitudes->mars));
  EXPECT_EQ(bits(actual.longitudes->ascendant), bits(expected.longitudes->ascendant));
  EXPECT_EQ(bits(actual.longitudes->venus), bits(expected.longitudes->venus));
}

// Both ways on one file: each from closed ephemeris files (the first chart of
// a thread) and the match longitudes again right after the whole chart.
MatchOutcome expect_match_longitudes_of_the_whole_chart(const std::string& path) {
  SCOPED_TRACE(path);
  // Closing before each way keeps one from profiting from files or state the other left open.
  close_ephemeris();
  const MatchOutcome match = match_outcome(path);
  close_ephemeris();
  const MatchOutcome whole = whole_chart_outcome(path);
  expect_same_outcome(match, whole);
  // No close here: the match longitudes are computed with the state the whole chart has just left
  // behind.
  expect_same_outcome(match_outcome(path), whole);
  return whole;
}

// Builds a chart file in line order, month first, at a fixed longitude of 78.4867 east, since the
// cases vary only date, time, zone and latitude.
std::string chart_text(int year, int month, int day, double hours, double tz_west, double lat) {
  return std::to_string(month) + "\n" + std::to_string(day) + "\n" + std::to_string(year) + "\n" +
         format_shortest(hours) + "\n" + format_shortest(tz_west) + "\n-78.4867\n" +
         format_shortest(lat) + "\n";
}

TEST_F(PersonChartTest, MatchLongitudesAreThoseOfTheWholeChart) {
  // What the whole chart is expected to do. Without it, two ways failing alike would pass even for
  // a birth that should compute.
  enum class Outcome { COMPUTED, POLAR, NOT_COVERED, OUTSIDE_UNIVERSAL_TIME };
  struct Case {
    int year, month, day;
    double hours, tz_west, lat;
    Outcome outcome;
  };
  // 23:59:59 as decimal hours, about 23.99972.
  const double last_second = 23 + 59 / 60.0 + 59 / 3600.0;
  // The covered span doesn't begin and end exactly at midnight in Universal Time. At the start,
  // 1799-12-31 23:00 is refused but 23:59:59 computes; at the end, 2399-12-31 23:00 computes but
  // 23:59:59 is refused. For example, local 2400-01-01 01:00 with zone -2 is 2399-12-31 23:00 and
  // so computes, although its local year is past the span.
  const Case cases[] = {
      {1, 6, 15, 12, -5.5, 17.385, Outcome::NOT_COVERED},
      {500, 3, 1, 6.25, 0, 17.385, Outcome::NOT_COVERED},
      {1799, 7, 4, 18, 5, 40.7, Outcome::NOT_COVERED},
      {1800, 5, 20, 9.5, -5.5, 17.385, Outcome::COMPUTED},
      {1950, 1, 26, 10.75, -5.5, 28.61, Outcome::COMPUTED},
      {2399, 11, 30, 3, 8, -33.9, Outcome::COMPUTED},
      {2400, 2, 29, 14, -1, 51.5, Outcome::NOT_COVERED},
      {3000, 6, 1, 0, 0, 0, Outcome::NOT_COVERED},
      {5000, 6, 1, 12, 0, 17.385, Outcome::NOT_COVERED},
      {9999, 12, 31, 12, 0, 17.385, Outcome::NOT_COVERED},
      // Local times on one side of 1800 and 2400 whose Universal Time is on
      // the other.
      {1799, 12, 31, 23, 2, 17.385, Outcome::COMPUTED},
      {1800, 1, 1, 1, -2, 17.385, Outcome::NOT_COVERED},
      {1800, 1, 1, 0, 0, 17.385, Outcome::COMPUTED},
      {1799, 12, 31, last_second, 0, 17.385, Outcome::COMPUTED},
      {2399, 12, 31, 23, 2, 17.385, Outcome::NOT_COVERED},
      {2400, 1, 1, 1, -2, 17.385, Outcome::COMPUTED},
      {2399, 12, 31, last_second, 0, 17.385, Outcome::NOT_COVERED},
      {1, 1, 1, 2, -5.5, 17.385, Outcome::OUTSIDE_UNIVERSAL_TIME},
      {9999, 12, 31, 23, 1, 17.385, Outcome::OUTSIDE_UNIVERSAL_TIME},
      // Inside the polar circles, inside the ephemeris files' years and outside.
      {2001, 6, 21, 13, -2, 78.2232, Outcome::POLAR},
      {1990, 12, 21, 0, 0, -89, Outcome::POLAR},
      {1500, 6, 21, 12, 0, 85, Outcome::NOT_COVERED},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path =
        dir.write(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                      format_shortest(c.hours) + "-" + format_shortest(c.lat) + ".jhd",
                  chart_text(c.year, c.month, c.day, c.hours, c.tz_west, c.lat));
    const MatchOutcome whole = expect_match_longitudes_of_the_whole_chart(path);
    switch (c.outcome) {
      case Outcome::COMPUTED:
        EXPECT_TRUE(whole.longitudes) << path << ": " << whole.error;
        break;
      case Outcome::POLAR:
        // Placidus gives up there, but the Ascendant stands.
        ASSERT_TRUE(whole.longitudes) << path << ": " << whole.error;
        // Shows that the Ascendant is a value of its own and not the Sun's longitude put in its
        // place.
        EXPECT_NE(whole.longitudes->ascendant, compute_person_chart(path).positions[Body::SUN])
            << path;
        break;
      case Outcome::NOT_COVERED:
        // Within the years but not in Universal Time, the moment is named.
        EXPECT_EQ(whole.error.rfind(path +
                                        ": The ephemeris here covers 1800\u20132399; this chart "
                                        "is dated " +
                                        (c.year >= 1800 && c.year <= 2399 ? std::string()
                                                                          : std::to_string(c.year)),
                                    0),
                  0u)
            << whole.error;
        break;
      case Outcome::OUTSIDE_UNIVERSAL_TIME:
        EXPECT_NE(whole.error.find("falls outside the years 1 to 9999 in Universal Time"),
                  std::string::npos)
            << whole.error;
        break;
    }
  }
  // Takes in the broken files too: for those, both ways must fail with the same words.
  for (const auto& entry : std::filesystem::directory_iterator(testdata(""))) {
    expect_match_longitudes_of_the_whole_chart(entry.path().string());
  }
}

// Random births over the ephemeris files' years and past them, anywhere on
// Earth, one after the other as a ranking computes them.
TEST_F(PersonChartTest, MatchLongitudesOfRandomBirths) {
  // A fixed seed, so that a run can be repeated with the same stream of numbers.
  std::mt19937 random(1800'2400);
  TempDir dir;
  for (int i = 0; i < 300; ++i) {
    // Years 1700 to 2499, about a hundred past either end of the covered span, so both computed
    // charts and refusals occur.
    const int year = 1700 + static_cast<int>(random() % 800);
    // The ranges keep the input valid, so that the dates' coverage is what varies: days stop at 28
    // to suit each month, hours stay below 24, zones run from -12 to 12 in half hours, and
    // latitudes stay within 89.5 degrees of the equator.
    const std::string path = dir.write(
        "random" + std::to_string(i) + ".jhd",
        std::to_string(1 + random() % 12) + "\n" + std::to_string(1 + random() % 28) + "\n" +
            std::to_string(year) + "\n" + format_shortest((random() % 86400) / 3600.0) + "\n" +
            format_shortest(static_cast<int>(random() % 49) / 2.0 - 12) + "\n" +
            format_shortest((random() % 360000) / 1000.0 - 180) + "\n" +
            format_shortest((random() % 179000) / 1000.0 - 89.5) + "\n");
    SCOPED_TRACE(path);
    // The ephemeris stays open from one birth to the next, so state left by an earlier birth would
    // show up here as a difference.
    expect_same_outcome(match_outcome(path), whole_chart_outcome(path));
  }
}

TEST_F(PersonChartTest, BirthMomentIsTheUniversalTimeJulianDay) {
  struct Case {
    const char* text;
    LocalDateTime local;
    double julian_day;
  };
  // The expected days are those of 0h Universal Time plus a fraction. In the last row, 01:00 with
  // zone -2 is 23:00 the day before, hence one hour, 1/24 of a day, less than 2597641.5.
  const Case cases[] = {
      // India, 5.5 hours east: 1990-03-04 21:30 UT.
      {"3\n5\n1990\n3.0\n-5.5\n0\n0\n", {1990, 3, 5, 3, 0, 0}, 2447954.5 + 21.5 / 24},
      {"1\n1\n1800\n1\n-1\n0\n0\n", {1800, 1, 1, 1, 0, 0}, 2378496.5},
      {"1\n1\n2400\n1\n-2\n0\n0\n", {2400, 1, 1, 1, 0, 0}, 2597641.5 - 1.0 / 24},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.write("moment.jhd", c.text);
    const BirthMoment moment = birth_moment(path, read_birth_data(path));
    EXPECT_EQ(moment.local, c.local) << c.text;
    EXPECT_DOUBLE_EQ(moment.julian_day, c.julian_day) << c.text;
    // The short way and the whole chart must read the same local time from one file.
    EXPECT_EQ(moment.local, compute_person_chart(path).dt_local) << c.text;
  }
}

// Uses no fixture, since the shift is plain calendar arithmetic and needs no ephemeris files.
TEST(UniversalTime, ZoneAddedWithRollOver) {
  struct Case {
    LocalDateTime local;
    double tz_west;
    std::optional<LocalDateTime> expected;
  };
  // The zone counts hours west, so it is added: India's -5.5 takes 03:00 back to 21:30 the day
  // before. Dropping the fraction goes towards the earlier second: half a second before midnight
  // is 23:59:59.5 and becomes 23:59:59. Year 1 at 05:30 lands exactly on the first allowed moment,
  // and 02:00 falls before it. The last rows, 1e300 hours and about 114,000 years back, must give
  // nothing rather than a wrapped date.
  const Case cases[] = {
      {{1990, 3, 5, 3, 0, 0}, -5.5, LocalDateTime{1990, 3, 4, 21, 30, 0}},  // India
      {{1975, 11, 16, 8, 45, 30}, 5.0, LocalDateTime{1975, 11, 16, 13, 45, 30}},
      {{1999, 12, 31, 23, 0, 0}, 2.0, LocalDateTime{2000, 1, 1, 1, 0, 0}},
      {{2000, 1, 1, 1, 0, 0}, -2.0, LocalDateTime{1999, 12, 31, 23, 0, 0}},
      {{2000, 2, 28, 22, 0, 0}, 3.0, LocalDateTime{2000, 2, 29, 1, 0, 0}},
      {{1900, 2, 28, 22, 0, 0}, 3.0, LocalDateTime{1900, 3, 1, 1, 0, 0}},
      {{2024, 3, 1, 1, 0, 0}, -2.0, LocalDateTime{2024, 2, 29, 23, 0, 0}},
      {{1990, 3, 5, 3, 0, 0}, 48.0, LocalDateTime{1990, 3, 7, 3, 0, 0}},
      {{2020, 6, 1, 0, 0, 0}, 5.0 + 45.0 / 60.0, LocalDateTime{2020, 6, 1, 5, 45, 0}},  // Nepal
      // The span is rounded to the microsecond, not cut to the second:
      // 0.36 microseconds short of an hour is an hour.
      {{2020, 6, 1, 0, 0, 0}, 1.0 - 1e-10, LocalDateTime{2020, 6, 1, 1, 0, 0}},
      {{2020, 6, 1, 0, 0, 0}, -1e-10, LocalDateTime{2020, 6, 1, 0, 0, 0}},
      // ... and the fraction of a second left over is then dropped.
      {{2020, 6, 1, 0, 0, 0}, 1.9 / 3600.0, LocalDateTime{2020, 6, 1, 0, 0, 1}},
      {{2020, 6, 1, 0, 0, 0}, -0.5 / 3600.0, LocalDateTime{2020, 5, 31, 23, 59, 59}},
      {{1, 1, 1, 2, 0, 0}, -5.5, std::nullopt},
      {{1, 1, 1, 5, 30, 0}, -5.5, LocalDateTime{1, 1, 1, 0, 0, 0}},
      {{9999, 12, 31, 23, 0, 0}, 1.0, std::nullopt},
      {{9999, 12, 31, 22, 59, 59}, 1.0, LocalDateTime{9999, 12, 31, 23, 59, 59}},
      {{1990, 3, 5, 3, 0, 0}, 1e300, std::nullopt},
      {{1990, 3, 5, 3, 0, 0}, -1e9, std::nullopt},
  };
  for (const Case& c : cases) {
    // Compares optionals, so an expected nullopt passes only when no date came back.
    EXPECT_EQ(universal_time_of(c.local, c.tz_west), c.expected)
        << c.local.year << "-" << c.local.month << "-" << c.local.day << " " << c.local.hour << ":"
        << c.local.minute << ":" << c.local.second << " zone " << c.tz_west;
  }
}

TEST(UniversalTime, JulianDayFromTheUtParts) {
  // 1990-03-04 0h UT is JD 2447954.5; 21.5 hours is 0.8958333... of a day.
  EXPECT_DOUBLE_EQ(julian_day_of({1990, 3, 4, 21, 30, 0}), 2447954.5 + 21.5 / 24.0);
  // Julian days begin at noon, so 12:00 gives a whole number and midnight ends in .5.
  EXPECT_DOUBLE_EQ(julian_day_of({2000, 1, 1, 12, 0, 0}), 2451545.0);
  // Proleptic Gregorian: the day before 1582-10-15 is 1582-10-14, not Julian 10-04.
  EXPECT_DOUBLE_EQ(julian_day_of({1582, 10, 15, 0, 0, 0}) - julian_day_of({1582, 10, 14, 0, 0, 0}),
                   1.0);
  // The Julian calendar would give 1721423.5 for this date, two days less, so this also fixes
  // which calendar is used.
  EXPECT_DOUBLE_EQ(julian_day_of({1, 1, 1, 0, 0, 0}), 1721425.5);
  // Seconds count: 13:45:30 is 13.758333... hours.
  EXPECT_NEAR(julian_day_of({1975, 11, 16, 13, 45, 30}) - julian_day_of({1975, 11, 16, 0, 0, 0}),
              (13.0 + 45.0 / 60.0 + 30.0 / 3600.0) / 24.0, 1e-9);
}

}  // namespace
}  // namespace orvanel
