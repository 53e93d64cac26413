#include "match/pair_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "match/comprehensive_match.h"
#include "testing/chart_builder.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

// One Moon longitude in each navamsa of the zodiac (and with it each sign
// and nakshatra): at its first degree, its middle or its last representable
// longitude before the next.
enum class Where { START, MIDDLE, END };

std::vector<double> moon_longitudes(Where where) {
  std::vector<double> moons;
  for (int part = 0; part < 108; ++part) {
    const double start = part * 10.0 / 3.0;
    const double end = (part + 1) * 10.0 / 3.0;
    moons.push_back(where == Where::START    ? start
                    : where == Where::MIDDLE ? (start + end) / 2
                                             : std::nextafter(end, 0.0));
  }
  return moons;
}

// Mars and the Ascendant placed so that some charts have Mangal dosha and
// some don't.
PersonChart chart_with_moon(double moon, int variant) {
  return testing::ChartBuilder()
      .moon(moon)
      .at(Body::MARS, std::fmod(moon + 30.0 * variant, 360.0))
      .at(Body::ASCENDANT, std::fmod(moon + 45.0 * (variant + 1), 360.0))
      .build();
}

// The value of a grid row by its parameter.
std::string grid_value(const ComprehensiveMatch& match, const std::string& parameter) {
  for (const GridRow& row : match.grid_data) {
    if (row.parameter == parameter) return row.value;
  }
  return "(no row " + parameter + ")";
}

std::vector<PersonChart> charts_at(Where where) {
  const std::vector<double> moons = moon_longitudes(where);
  std::vector<PersonChart> charts;
  for (std::size_t i = 0; i < moons.size(); ++i) {
    charts.push_back(chart_with_moon(moons[i], static_cast<int>(i % 12)));
  }
  return charts;
}

// The score's numbers against the comprehensive match of the same charts:
// the same final score and assessment, and the numbers the grid writes.
bool same_numbers(const PersonChart& boy, const PersonChart& girl) {
  const ComprehensiveMatch match = compute_comprehensive_match(boy, girl);
  const PairScore score = score_pair(match_factors(boy), match_factors(girl));
  const AshtakootaResult ashtakoota = compute_ashtakoota(boy, girl);
  const bool same = score.final_score == match.final_score &&
                    assessment_for(score.final_score) == match.assessment &&
                    score.ashtakoota_total == ashtakoota.total &&
                    format_score(score.ashtakoota_total) + " / 36" ==
                        grid_value(match, "Total Ashtakoota Points") &&
                    format_one_decimal(score.nakshatra_score) + " / 100" ==
                        grid_value(match, "Nakshatra Master Score") &&
                    match.grid_data[21].interpretation.starts_with(
                        "Score: " + format_integer(score.navamsa_score) + " / 100");
  if (!same) {
    ADD_FAILURE() << "Moons " << boy.positions[Body::MOON] << " and " << girl.positions[Body::MOON]
                  << ": " << score.final_score << " against " << match.final_score;
  }
  return same;
}

TEST(PairScore, EqualsTheComprehensiveMatchForEveryPairOfMoonNavamsas) {
  const std::vector<PersonChart> charts = charts_at(Where::MIDDLE);
  int mismatches = 0;
  for (const PersonChart& boy : charts) {
    for (const PersonChart& girl : charts) {
      if (!same_numbers(boy, girl) && ++mismatches == 5) return;
    }
  }
}

TEST(PairScore, EqualsTheComprehensiveMatchAtTheEdgesOfEachNavamsa) {
  const std::vector<PersonChart> middles = charts_at(Where::MIDDLE);
  int mismatches = 0;
  for (const Where where : {Where::START, Where::END}) {
    const std::vector<PersonChart> edges = charts_at(where);
    for (std::size_t i = 0; i < edges.size(); ++i) {
      // Each edge on both sides, against partners spread over the zodiac.
      for (std::size_t k = 0; k < middles.size(); k += 13) {
        const PersonChart& other = middles[(i + k) % middles.size()];
        if ((!same_numbers(edges[i], other) || !same_numbers(other, edges[i])) &&
            ++mismatches == 5) {
          return;
        }
      }
    }
  }
}

TEST(PairScore, FactorsComeFromTheMoonAndMars) {
  struct Case {
    double moon, mars, ascendant;
    MatchFactors expected;
  };
  const Case cases[] = {
      // Moon 61: Gemini, Mrigashira, first navamsa of the sign. Mars in Taurus
      // is 12th from the Moon: dosha.
      {61, 35, 245, {3, 4, 1, MangalDosha::PRESENT, false}},
      // Moon 77.67: Gemini, Ardra, sixth navamsa. Mars in Libra is 5th from
      // the Moon and 4th from an Ascendant in Cancer: dosha.
      {77.67, 200, 100, {3, 5, 6, MangalDosha::PRESENT, true}},
      // Moon 1: Aries, Ashwini, first navamsa. Mars in Taurus, 2nd from the
      // Moon and 11th from an Ascendant in Cancer: none.
      {1, 50, 95, {1, 0, 1, MangalDosha::ABSENT}},
      // 10 degrees exactly: the navamsa quotient rounds up to 3, so the fourth.
      {10, 50, 95, {1, 0, 4, MangalDosha::ABSENT}},
      // The last degree of Pisces: Revati, ninth navamsa.
      {359.99, 50, 95, {12, 26, 9, MangalDosha::ABSENT, true}},
      // 15 degrees exactly begins the sign's second half. Mars with the Moon: dosha.
      {45, 50, 95, {2, 3, 5, MangalDosha::PRESENT, true}},
      {44.99, 50, 95, {2, 3, 5, MangalDosha::PRESENT, false}},
  };
  for (const Case& c : cases) {
    const PersonChart chart = testing::ChartBuilder()
                                  .moon(c.moon)
                                  .at(Body::MARS, c.mars)
                                  .at(Body::ASCENDANT, c.ascendant)
                                  .build();
    EXPECT_EQ(match_factors(chart), c.expected) << "Moon " << c.moon;
  }
}

MatchLongitudes longitudes_of(const PersonChart& chart) {
  return {chart.positions[Body::MOON], chart.positions[Body::MARS],
          chart.positions[Body::ASCENDANT], chart.positions[Body::VENUS]};
}

TEST(PairScore, FactorsOfTheLongitudesAreThoseOfTheChart) {
  for (const Where where : {Where::START, Where::MIDDLE, Where::END}) {
    for (const PersonChart& chart : charts_at(where)) {
      const MatchFactors factors = match_factors(longitudes_of(chart));
      // The chart's own Moon sign and nakshatra, as its file's reading set them.
      EXPECT_EQ(factors,
                (MatchFactors{
                    chart.moon_sign, chart.nakshatra_idx, navamsa_of(chart.positions[Body::MOON]),
                    mangal_dosha(chart.positions), late_in_sign(chart.positions[Body::MOON])}))
          << "Moon " << chart.positions[Body::MOON];
      EXPECT_EQ(factors, match_factors(chart)) << "Moon " << chart.positions[Body::MOON];
    }
  }
}

TEST(PairScore, FactorsOfTheExampleChartsFromTheirLongitudes) {
  setup_ephemeris();
  for (const char* file : {"boy_hyderabad.jhd", "girl_chennai.jhd", "new_york.jhd",
                           "leap_day_2000.jhd", "polar_longyearbyen.jhd"}) {
    const std::string path = testing::testdata(file);
    const BirthData data = read_birth_data(path);
    const MatchLongitudes longitudes = match_longitudes(path, data, birth_moment(path, data));
    const PersonChart chart = compute_person_chart(path);
    EXPECT_EQ(longitudes, longitudes_of(chart)) << file;
    EXPECT_EQ(match_factors(longitudes), match_factors(chart)) << file;
  }
}

TEST(PairScore, AssessmentByScore) {
  struct Case {
    double score;
    const char* starts;
  };
  const Case cases[] = {
      {100, "EXCELLENT MATCH"},
      {80, "EXCELLENT MATCH"},
      {79.99999999999999, "VERY GOOD"},
      {70, "VERY GOOD MATCH"},
      {69.99999999999999, "GOOD MATCH"},
      {60, "GOOD MATCH"},
      {59.9, "AVERAGE MATCH"},
      {50, "AVERAGE MATCH"},
      {49.99999999999999, "CHALLENGING"},
      {0, "CHALLENGING MATCH"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(assessment_for(c.score).starts_with(c.starts)) << c.score;
  }
}

}  // namespace
}  // namespace orvanel
