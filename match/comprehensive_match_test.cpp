/*
 * Checks the match from charts to displayed text: full grids for couples worked by hand, then the
 * edges of single rows, the choice of koota tables, and the rounding of the summary. Charts are
 * built from given longitudes, except in one test that reads chart files. expected_grid combines
 * the fixed row LAYOUT with the cells of a case, and expect_grid compares the result row by row.
 * The later tests pick rows by zero-based index into the same layout, so a change in row order
 * means updating LAYOUT and those indexes together. Scores are mostly compared exactly, which also
 * pins the order of the floating-point steps.
 */
#include "match/comprehensive_match.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "chart/tables.h"
#include "testing/chart_builder.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

// Longitudes in degrees around the whole zodiac. The sign is the count of full 30s plus one and
// the rest is the degree within it: a Moon at 61 is 1 degree into sign 3.
struct Planets {
  double sun, moon, mars, mercury, jupiter, venus, saturn, ascendant;
};

// The eight values go in by position, in the order of the struct's fields. They are all doubles,
// so a swapped pair would compile and show up only as wrong karakas, stars or doshas.
PersonChart chart_of(const Planets& p) {
  return testing::ChartBuilder()
      .positions({{p.sun, p.moon, p.mars, p.mercury, p.jupiter, p.venus, p.saturn, p.ascendant}})
      .build();
}

using testing::moon_at;

// Category and parameter of the 23 rows; the data rows' values and
// interpretations come from each case.
const std::array<std::pair<const char*, const char*>, 23> LAYOUT = {{
    {"NAKSHATRA & STREE DEERGHA", ""},
    {"", "Boy's Moon Nakshatra"},
    {"", "Girl's Moon Nakshatra"},
    {"", "Stree Deergha (Distance)"},
    {"", "Rajju Dosha"},
    {"", "Nakshatra Master Score"},
    {"ASHTAKOOTA MATCHING (36 Points)", ""},
    {"", "Varna (1)"},
    {"", "Vashya (2)"},
    {"", "Tara (3)"},
    {"", "Yoni (4)"},
    {"", "Graha Maitri (5)"},
    {"", "Gana (6)"},
    {"", "Bhakoota (7)"},
    {"", "Nadi (8)"},
    {"", "Total Ashtakoota Points"},
    {"JAIMINI KARAKA ANALYSIS", ""},
    {"", "Atmakaraka (Soul Level)"},
    {"", "Darakaraka (Spouse Level)"},
    {"", "Soul Compatibility (AK)"},
    {"NAVAMSA & MANGAL DOSHA", ""},
    {"", "Moon Navamsa Compatibility"},
    {"", "Mangal Dosha Analysis"},
}};

using Cells = std::vector<std::pair<std::string, std::string>>;  // 18 data rows

// Walks LAYOUT and uses up one cell for each row without a category. Too few cells make at()
// throw, and too many are caught by the count check at the end, so a case must bring exactly 19.
std::vector<GridRow> expected_grid(const Cells& cells) {
  std::vector<GridRow> grid;
  std::size_t next = 0;
  for (auto [category, parameter] : LAYOUT) {
    // An empty category marks a data row; a heading takes no cell, so next stays where it is.
    if (*category != '\0') {
      grid.push_back({category, "", "", ""});
    } else {
      const auto& [value, interpretation] = cells.at(next++);
      grid.push_back({"", parameter, value, interpretation});
    }
  }
  EXPECT_EQ(next, cells.size());
  return grid;
}

// Returns void because ASSERT_EQ needs that. A failed size check leaves this function but not the
// test calling it, which goes on to compare score and assessment.
void expect_grid(const ComprehensiveMatch& m, const Cells& cells) {
  const std::vector<GridRow> expected = expected_grid(cells);
  // Must come before the loop, which indexes grid_data without a bounds check.
  ASSERT_EQ(m.grid_data.size(), 23u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const GridRow& got = m.grid_data[i];
    const GridRow& want = expected[i];
    // Messages count rows from 1, while the tests below index grid_data from 0: "row 4" here is
    // grid_data[3] there.
    EXPECT_EQ(got.category, want.category) << "row " << i + 1;
    EXPECT_EQ(got.parameter, want.parameter) << "row " << i + 1;
    EXPECT_EQ(got.value, want.value) << "row " << i + 1 << " " << want.parameter;
    EXPECT_EQ(got.interpretation, want.interpretation) << "row " << i + 1 << " " << want.parameter;
  }
}

// Short name for the cases whose expected numbers were worked out with the older tables; the
// default of compute_comprehensive_match is CLASSICAL.
constexpr KootaTables OLDER = KootaTables::ORVANEL_0_1;

// Verdicts from best to worst, compared as whole strings. The cases below fix these edges: 70.0 is
// VERY GOOD but 69.95 only GOOD, 60.0 is still GOOD, 50.0 is AVERAGE, and a score under 50 is
// CHALLENGING.
const char* EXCELLENT = "EXCELLENT MATCH - Highly compatible in all parameters";
const char* VERY_GOOD = "VERY GOOD MATCH - Strong compatibility with minor considerations";
const char* GOOD = "GOOD MATCH - Generally compatible with some areas for attention";
const char* AVERAGE = "AVERAGE MATCH - Mixed compatibility, requires careful consideration";
const char* CHALLENGING = "CHALLENGING MATCH - Significant differences need resolution";

// Degrees within the sign: Sun 10.5, Moon 1, Mars 5, Mercury 10.2, Jupiter
// 20.9, Venus 28, Saturn 2. Mars in sign 2, Moon in sign 3: 12th, dosha.
const Planets BOY_61 = {10.5, 61, 35, 100.2, 200.9, 148, 302, 245};

// A couple worked through by hand: both charts, the 19 data rows of the grid
// and the score, which is compared exactly. These were worked with the older
// Nadi and Rajju tables.
struct WorkedExample {
  const char* name;
  Planets boy;
  Planets girl;
  // One pair of value and interpretation for each data row, in LAYOUT order and without the
  // headings.
  Cells cells;
  // Compared with ==, so it has to be written with enough digits to give the very double that the
  // code computes.
  double final_score;
  const char* assessment;
  // Checked only where it is set, as is summary; the cases that set them sit at a band edge or at
  // a rounding tie.
  std::optional<ScoreBand> band = std::nullopt;
  const char* summary = nullptr;
  // The default of these examples, unlike that of the functions under test. A case worked with the
  // classical tables has to name them.
  KootaTables tables = KootaTables::ORVANEL_0_1;
};

// In these cases the final score is the mean of the Nakshatra Master Score, the Ashtakoota
// percentage and the navamsa score. The master score gives Yoni, Gana, Nadi and Rajju up to 25
// each. For Moons 61 and 77.67: 2/4 gives 12.5, 5/6 gives 20.83, 8/8 gives 25 and the shared Rajju
// 0, together 58.33; then (58.33 + 91.67 + 60) / 3 = 70. Soul compatibility and Mangal dosha are
// shown but do not count: Moons 1 and 14.33 have both against them and still reach 85.
const WorkedExample WORKED_EXAMPLES[] = {
    {
        .name = "identical charts",
        .boy = BOY_61,
        .girl = BOY_61,
        .cells =
            {
                {"Mrigashira", "Lord: Mars, Nature: Mridu"},
                {"Mrigashira", "Lord: Mars, Nature: Mridu"},
                {"Poor (Dosha)", "Boy is only 1 stars away (Inauspicious)"},
                {"Present (Dosha)", "Boy: Sira (Head) Rajju | Girl: Sira (Head) Rajju"},
                {"50.0 / 100", "Yoni, Gana, Nadi, Rajju weighted score"},
                {"1 / 1", "Excellent ego matching & spiritual harmony."},
                {"2 / 2", "Strong mutual attraction and power balance."},
                {"0 / 3", "Inauspicious Tara; potential health/wealth issues."},
                {"4 / 4", "Perfect physical intimacy & biological compatibility."},
                {"5 / 5", "Excellent mental & psychological harmony."},
                {"6 / 6", "Highly compatible temperaments and daily behavior."},
                {"7 / 7", "Excellent emotional growth & financial alignment."},
                {"0 / 8", "Nadi Dosha detected; serious health/progeny concerns advised."},
                {"25 / 36", "(69.4% compatibility)"},
                {"Boy: Venus", "Girl: Venus"},
                {"Boy: Moon", "Girl: Moon"},
                {"Excellent (Friends)", "Based on natural planetary friendship"},
                {"Excellent", "Score: 100 / 100 (B: 1, Libra | G: 1, Libra)"},
                {"B: Yes | G: Yes", "Good - Dosha cancels. Mild remedies suggested"},
            },
        // (50 + 69.44444444444444 + 100) / 3
        .final_score = 73.14814814814815,
        .assessment = VERY_GOOD,
    },
    {
        .name = "Moons 61 and 77.67",
        .boy = BOY_61,
        // Girl: Sun 10, Moon 17.67, Mars 20, Mercury 25, Jupiter 3, Venus 5,
        // Saturn 8 within their signs; Mars 5th from the Moon, 7th from the
        // Ascendant in sign 1: dosha.
        .girl = {250, 77.67, 200, 265, 3, 215, 128, 15},
        .cells =
            {
                {"Mrigashira", "Lord: Mars, Nature: Mridu"},
                {"Ardra", "Lord: Rahu, Nature: Tikshna"},
                {"Excellent", "Boy is 27 stars away (Highly Auspicious)"},
                {"Present (Dosha)", "Boy: Sira (Head) Rajju | Girl: Sira (Head) Rajju"},
                {"58.3 / 100", "Yoni, Gana, Nadi, Rajju weighted score"},
                {"1 / 1", "Excellent ego matching & spiritual harmony."},
                {"2 / 2", "Strong mutual attraction and power balance."},
                {"3.0 / 3", "Favorable destiny and mutual wellbeing."},
                {"2 / 4", "Satisfactory physical intimacy."},
                {"5 / 5", "Excellent mental & psychological harmony."},
                {"5 / 6", "Highly compatible temperaments and daily behavior."},
                {"7 / 7", "Excellent emotional growth & financial alignment."},
                {"8 / 8", "Excellent genetic and physiological match."},
                {"33.0 / 36", "(91.7% compatibility)"},
                {"Boy: Venus", "Girl: Mercury"},
                {"Boy: Moon", "Girl: Jupiter"},
                {"Excellent (Friends)", "Based on natural planetary friendship"},
                {"Average", "Score: 60 / 100 (B: 1, Libra | G: 6, Pisces)"},
                {"B: Yes | G: Yes", "Good - Dosha cancels. Mild remedies suggested"},
            },
        .final_score = 70.0,
        .assessment = VERY_GOOD,
        .band = ScoreBand::HIGH,
    },
    {
        .name = "Moons 1 and 14.33",
        // Boy: Saturn highest (29.5), Moon lowest (1); Mars 2nd from the Moon and
        // 11th from the Ascendant in sign 4: no dosha.
        .boy = {45, 1, 50, 70, 155, 320, 29.5, 95},
        // Girl: Sun highest (25), Venus lowest (2); Mars 4th from the Moon: dosha.
        .girl = {25, 14.33, 100, 40, 222, 2, 186, 300},
        .cells =
            {
                {"Ashwini", "Lord: Ketu, Nature: Kshipra"},
                {"Bharani", "Lord: Venus, Nature: Ugra"},
                {"Excellent", "Boy is 27 stars away (Highly Auspicious)"},
                {"Absent (Safe)", "Boy: Pada (Foot) Rajju | Girl: Kati (Thigh) Rajju"},
                {"83.3 / 100", "Yoni, Gana, Nadi, Rajju weighted score"},
                {"1 / 1", "Excellent ego matching & spiritual harmony."},
                {"2 / 2", "Strong mutual attraction and power balance."},
                {"3.0 / 3", "Favorable destiny and mutual wellbeing."},
                {"2 / 4", "Satisfactory physical intimacy."},
                {"5 / 5", "Excellent mental & psychological harmony."},
                {"5 / 6", "Highly compatible temperaments and daily behavior."},
                {"7 / 7", "Excellent emotional growth & financial alignment."},
                {"8 / 8", "Excellent genetic and physiological match."},
                {"33.0 / 36", "(91.7% compatibility)"},
                {"Boy: Saturn", "Girl: Sun"},
                {"Boy: Moon", "Girl: Venus"},
                {"Challenging (Enemies)", "Based on natural planetary friendship"},
                {"Good", "Score: 80 / 100 (B: 1, Aries | G: 5, Leo)"},
                {"B: No | G: Yes", "Challenging - One-sided dosha. Professional remedies required"},
            },
        .final_score = 85.0,
        .assessment = EXCELLENT,
    },
    {
        .name = "Moons 81 and 54.33",
        // Boy: Mars and Venus tie at 25, the highest (Mars comes first); Jupiter
        // lowest (5). Mars 3rd from the Moon, 2nd from the Ascendant: no dosha.
        .boy = {12, 81, 145, 160, 245, 85, 190, 100},
        // Girl: Venus and Saturn tie at 28 (Venus first); Sun and Mars tie at 0
        // (Mars last). Mars 2nd from both Moon and Ascendant: no dosha.
        .girl = {300, 54.33, 60, 290, 27, 358, 178, 45},
        .cells =
            {
                {"Punarvasu", "Lord: Jupiter, Nature: Chara"},
                {"Mrigashira", "Lord: Mars, Nature: Mridu"},
                {"Poor (Dosha)", "Boy is only 3 stars away (Inauspicious)"},
                {"Absent (Safe)", "Boy: Kantha (Neck) Rajju | Girl: Sira (Head) Rajju"},
                {"81.2 / 100", "Yoni, Gana, Nadi, Rajju weighted score"},
                {"0 / 1", "Ego clashes possible; unequal spiritual alignment."},
                {"1 / 2", "Lack of natural magnetic attraction."},
                {"1.5 / 3", "Average destiny alignment."},
                {"1 / 4", "Physical incompatibility or intimate disharmony."},
                {"5 / 5", "Excellent mental & psychological harmony."},
                {"6 / 6", "Highly compatible temperaments and daily behavior."},
                {"0 / 7", "Bhakoota Dosha (2/12 Dwirdwadasa): Adverse. Risk of financial loss."},
                {"8 / 8", "Excellent genetic and physiological match."},
                {"22.5 / 36", "(62.5% compatibility)"},
                {"Boy: Mars", "Girl: Venus"},
                {"Boy: Jupiter", "Girl: Mars"},
                {"Average (Neutral)", "Based on natural planetary friendship"},
                {"Excellent", "Score: 100 / 100 (B: 7, Aries | G: 8, Leo)"},
                {"B: No | G: No", "Excellent - No Dosha. None required"},
            },
        .final_score = 81.25,
        .assessment = EXCELLENT,
        .summary = "Final Compatibility Score: 81.2 / 100\n"
                   "EXCELLENT MATCH - Highly compatible in all parameters",
    },
    {
        .name = "Moons 11 and 294.33",
        // Boy: Moon highest (11), Mars lowest (0); the Ascendant fell back to the
        // Sun's longitude. Mars 8th from the Moon: dosha.
        .boy = {185, 11, 210, 190, 62, 219, 243, 185},
        // Girl: Venus highest (28), Mars lowest (0). Mars 2nd from the Moon, 3rd
        // from the Ascendant: no dosha.
        .girl = {100, 294.33, 300, 280, 16, 148, 52, 255},
        .cells =
            {
                {"Ashwini", "Lord: Ketu, Nature: Kshipra"},
                {"Dhanishta", "Lord: Mars, Nature: Chara"},
                {"Poor (Dosha)", "Boy is only 6 stars away (Inauspicious)"},
                {"Absent (Safe)", "Boy: Pada (Foot) Rajju | Girl: Nabhi (Navel) Rajju"},
                {"60.4 / 100", "Yoni, Gana, Nadi, Rajju weighted score"},
                {"1 / 1", "Excellent ego matching & spiritual harmony."},
                {"1 / 2", "Lack of natural magnetic attraction."},
                {"1.5 / 3", "Average destiny alignment."},
                {"1 / 4", "Physical incompatibility or intimate disharmony."},
                {"0.5 / 5", "Mental differences; contrasting thought processes."},
                {"1 / 6", "Workable temperament match."},
                {"7 / 7", "Excellent emotional growth & financial alignment."},
                {"8 / 8", "Excellent genetic and physiological match."},
                {"21.0 / 36", "(58.3% compatibility)"},
                {"Boy: Moon", "Girl: Venus"},
                {"Boy: Mars", "Girl: Mars"},
                {"Challenging (Enemies)", "Based on natural planetary friendship"},
                {"Good", "Score: 80 / 100 (B: 4, Cancer | G: 8, Leo)"},
                {"B: Yes | G: No", "Challenging - One-sided dosha. Professional remedies required"},
            },
        // Adding the navamsa score before the percentage would give 66.25000000000001.
        .final_score = 66.25,
        .assessment = GOOD,
        .summary = "Final Compatibility Score: 66.2 / 100\n"
                   "GOOD MATCH - Generally compatible with some areas for attention",
    },
    {
        .name = "Moons 31 and 191",
        // Boy: Sun highest (29), Moon lowest (1); Mars 4th from the Moon: dosha.
        .boy = {59, 31, 130, 40, 275, 18, 333, 220},
        // Girl: Jupiter highest (27), Sun lowest (0); Mars with the Moon: dosha.
        .girl = {150, 191, 191, 165, 117, 222, 5, 80},
        .cells =
            {
                {"Krittika", "Lord: Sun, Nature: Mishra"},
                {"Swati", "Lord: Rahu, Nature: Chara"},
                {"Excellent", "Boy is 16 stars away (Highly Auspicious)"},
                {"Absent (Safe)", "Boy: Nabhi (Navel) Rajju | Girl: Sira (Head) Rajju"},
                {"72.9 / 100", "Yoni, Gana, Nadi, Rajju weighted score"},
                {"1 / 1", "Excellent ego matching & spiritual harmony."},
                {"1 / 2", "Lack of natural magnetic attraction."},
                {"1.5 / 3", "Average destiny alignment."},
                {"3 / 4", "Satisfactory physical intimacy."},
                {"5 / 5", "Excellent mental & psychological harmony."},
                {"1 / 6", "Workable temperament match."},
                {"0 / 7",
                 "Bhakoota Dosha (6/8 Shadashtaka): Highly Adverse. Health issues & enmity."},
                {"8 / 8", "Excellent genetic and physiological match."},
                {"20.5 / 36", "(56.9% compatibility)"},
                {"Boy: Sun", "Girl: Jupiter"},
                {"Boy: Moon", "Girl: Sun"},
                {"Excellent (Friends)", "Based on natural planetary friendship"},
                {"Good", "Score: 80 / 100 (B: 1, Capricorn | G: 4, Capricorn)"},
                {"B: Yes | G: Yes", "Good - Dosha cancels. Mild remedies suggested"},
            },
        // Written 70.0, but band and verdict follow the unrounded score.
        .final_score = 69.95370370370371,
        .assessment = GOOD,
        .band = ScoreBand::MIDDLE,
        .summary = "Final Compatibility Score: 70.0 / 100\n"
                   "GOOD MATCH - Generally compatible with some areas for attention",
    },
};

TEST(ComprehensiveMatch, WorkedExamples) {
  for (const WorkedExample& example : WORKED_EXAMPLES) {
    // Puts the couple's name into the failure messages, including those raised inside expect_grid.
    SCOPED_TRACE(example.name);
    const ComprehensiveMatch m =
        compute_comprehensive_match(chart_of(example.boy), chart_of(example.girl), example.tables);
    expect_grid(m, example.cells);
    // An exact comparison on purpose: adding the same parts in another order can move the last
    // bit, as the case with 66.25 shows, and that bit decides whether the score is written 66.2 or
    // 66.3.
    EXPECT_EQ(m.final_score, example.final_score);
    EXPECT_EQ(m.assessment, example.assessment);
    if (example.band) {
      // Takes the computed score, not the written one, so the 69.95 case tests that a displayed
      // 70.0 still falls in MIDDLE.
      EXPECT_EQ(score_band(m.final_score), *example.band);
    }
    if (example.summary) {
      EXPECT_EQ(summary_line(m.final_score, m.assessment), example.summary);
    }
  }
}

// Runs the overload that takes finished charts and compares it with compute_comprehensive_match on
// the same pair. The girl's chart gets its own file name so that swapped sides would be noticed.
TEST(MatchCharts, KeepsBothChartsBesideTheirMatch) {
  const PersonChart boy = moon_at(81);
  const PersonChart girl = testing::ChartBuilder().file("girl.jhd").moon(54.33).build();
  const ComprehensiveMatch expected = compute_comprehensive_match(boy, girl);
  // The charts are passed as lvalues and so copied into the parameters; match_charts moves from
  // its copies, and boy and girl stay valid for the comparisons below.
  const MatchResult result = match_charts(boy, girl);
  EXPECT_EQ(result.grid_data, expected.grid_data);
  EXPECT_EQ(result.final_score, expected.final_score);
  EXPECT_EQ(result.assessment, expected.assessment);
  EXPECT_EQ(result.boy.file, "test.jhd");
  EXPECT_EQ(result.boy.positions, boy.positions);
  EXPECT_EQ(result.girl.file, "girl.jhd");
  // Comparing addresses proves that chart() returns the member itself and not a copy.
  EXPECT_EQ(&result.chart(Side::BOY), &result.boy);
  EXPECT_EQ(&result.chart(Side::GIRL), &result.girl);
  EXPECT_EQ(side_name(Side::BOY), "Boy");
  EXPECT_EQ(side_name(Side::GIRL), "Girl");
}

// The overload for paths has to give the same positions and grid as computing each chart by hand,
// and it has to report the boy's error ahead of the girl's.
TEST(MatchCharts, FromChartFilesTheBoysFirst) {
  // Comes before the first chart file is turned into positions.
  setup_ephemeris();
  const std::string boy_file = testing::testdata("boy_hyderabad.jhd");
  const std::string girl_file = testing::testdata("girl_chennai.jhd");
  const MatchResult result = match_charts(boy_file, girl_file);
  const PersonChart boy = compute_person_chart(boy_file);
  const PersonChart girl = compute_person_chart(girl_file);
  EXPECT_EQ(result.boy.positions, boy.positions);
  EXPECT_EQ(result.girl.positions, girl.positions);
  EXPECT_EQ(result.grid_data, compute_comprehensive_match(boy, girl).grid_data);

  // Returns the message of the Error thrown, or a marker text when nothing is thrown, so a missing
  // error fails the prefix check below instead of passing unseen. An exception of another type is
  // not caught here.
  const auto error_of = [](const std::string& boy_path, const std::string& girl_path) {
    try {
      match_charts(boy_path, girl_path);
    } catch (const Error& error) {
      return std::string(error.what());
    }
    return std::string("(no error)");
  };
  const std::string broken_boy = testing::testdata("broken_month_13.jhd");
  const std::string broken_girl = testing::testdata("broken_six_lines.jhd");
  // rfind with start position 0 can match only at the very beginning, so this asks whether the
  // message starts with the path. Both files are broken here, and the boy's must be the one named;
  // in the next check his file is good and the girl's is named.
  EXPECT_EQ(error_of(broken_boy, broken_girl).rfind(broken_boy + ": ", 0), 0u);
  EXPECT_EQ(error_of(boy_file, broken_girl).rfind(broken_girl + ": ", 0), 0u);
}

// The count is (boy - girl) modulo 27, plus 1. Stars 14 and 0 give 15, the last Average; 15 and 0
// give 16, the first Excellent; 8 and 0 give 9, the last Poor. Stars 0 and 8 wrap around: -8
// becomes 19, so the count is 20.
TEST(ComprehensiveMatch, StreeDeerghaBoundaries) {
  struct Case {
    // Zero-based star indexes, so each is one less than the star's usual number.
    int boy_nakshatra, girl_nakshatra;
    const char* value;
    const char* interpretation;
  };
  const std::vector<Case> cases = {
      {14, 0, "Average", "Boy is 15 stars away (Acceptable)"},
      {15, 0, "Excellent", "Boy is 16 stars away (Highly Auspicious)"},
      {9, 0, "Average", "Boy is 10 stars away (Acceptable)"},
      {8, 0, "Poor (Dosha)", "Boy is only 9 stars away (Inauspicious)"},
      // Counted from the girl's star to the boy's.
      {0, 8, "Excellent", "Boy is 20 stars away (Highly Auspicious)"},
  };
  for (const auto& c : cases) {
    // One degree past the start of star n, which keeps the Moon clear of the boundary where
    // rounding could choose the neighbouring star.
    auto moon = [](int n) { return NAKSHATRA_SPAN * n + 1.0; };
    ComprehensiveMatch m = compute_comprehensive_match(moon_at(moon(c.boy_nakshatra)),
                                                       moon_at(moon(c.girl_nakshatra)));
    EXPECT_EQ(m.grid_data[3].value, c.value) << c.boy_nakshatra << "/" << c.girl_nakshatra;
    EXPECT_EQ(m.grid_data[3].interpretation, c.interpretation);
  }
}

// The same count is graded twice, by the North Indian thresholds in the grid and by the South
// Indian ones in the Porutham row. A count of 14 is Average in one and Uttamam in the other, so
// each line has to name its thresholds when both are shown.
TEST(ComprehensiveMatch, BothStreeDeerghaLinesSayWhichCountTheyGradeBy) {
  const std::string north = "; North Indian count: above 9 needed, above 15 excellent";
  const std::string south = "; South Indian count: above 7 needed, above 13 Uttamam";
  // The notes are written out and checked against the function first, so the suffix checks below
  // rest on fixed wording instead of on the code's own output.
  EXPECT_EQ("; " + stree_deergha_count_note(MatchingTradition::NORTH), north);
  EXPECT_EQ("; " + stree_deergha_count_note(MatchingTradition::SOUTH), south);
  struct Case {
    int count;  // from the girl's star (Ashwini) to the boy's
    const char* grid;
    const char* porutham;
  };
  // Around both traditions' thresholds: each line's grade follows its note.
  const Case cases[] = {
      {7, "Poor (Dosha)", "None"},      {8, "Poor (Dosha)", "Madhyamam"},
      {9, "Poor (Dosha)", "Madhyamam"}, {10, "Average", "Madhyamam"},
      {13, "Average", "Madhyamam"},     {14, "Average", "Uttamam"},
      {16, "Excellent", "Uttamam"},
  };
  for (const Case& c : cases) {
    // The tradition may change only the note in the grid. Both grades are expected to stay the
    // same for all three, so the Porutham rows are filled even under NORTH.
    for (const MatchingTradition tradition :
         {MatchingTradition::NORTH, MatchingTradition::SOUTH, MatchingTradition::BOTH}) {
      SCOPED_TRACE(std::to_string(c.count) + " " + std::string(matching_tradition_name(tradition)));
      MatchRules rules;
      rules.tradition = tradition;
      // The girl's Moon at 1.0 is in star 0, so a boy count - 1 stars further on gives the wanted
      // count: for 16 his Moon is at 15 spans plus 1 degree, about 201.
      const MatchResult result =
          match_charts(moon_at(NAKSHATRA_SPAN * (c.count - 1) + 1.0), moon_at(1.0), rules);
      const GridRow& grid = result.grid_data[3];
      EXPECT_EQ(grid.value, c.grid);
      // Alone, the grid keeps its line as it always was.
      EXPECT_EQ(grid.interpretation.ends_with(north), tradition != MatchingTradition::NORTH)
          << grid.interpretation;
      // porutham_rows has its own numbering, in which Stree Deergha is row 4; in the grid it is
      // row 3. The parameter check guards that index.
      const GridRow porutham = porutham_rows(result.reading.porutham, rules.porutham)[4];
      EXPECT_EQ(porutham.parameter, "Stree Deergha");
      EXPECT_EQ(porutham.value, c.porutham);
      EXPECT_EQ(porutham.interpretation, ordinal(c.count) + " star from the girl's" + south);
    }
  }
}

// The bands go by the difference of the two navamsa numbers within their signs: up to 2 scores
// 100, up to 4 scores 80, up to 6 scores 60, and beyond that 40. It is not taken around the
// circle, so 1 and 9 are 8 apart in either order. The navamsa's sign plays no part: the worked
// pair of Moons 31 and 191 has Capricorn twice and still gets 80 for numbers 1 and 4.
TEST(ComprehensiveMatch, NavamsaDistanceBands) {
  struct Case {
    // A navamsa is 3 degrees 20 minutes wide, so 7.0 lies in the third. 10.0 and 20.0 fall exactly
    // on a boundary and belong to the navamsa that starts there, the fourth and the seventh.
    double boy_moon, girl_moon;
    const char* value;
    const char* interpretation;
  };
  const std::vector<Case> cases = {
      {0.5, 29.5, "Challenging", "Score: 40 / 100 (B: 1, Aries | G: 9, Sagittarius)"},
      {29.5, 0.5, "Challenging", "Score: 40 / 100 (B: 9, Sagittarius | G: 1, Aries)"},
      {0.5, 23.4, "Challenging", "Score: 40 / 100 (B: 1, Aries | G: 8, Scorpio)"},
      {0.5, 20.0, "Average", "Score: 60 / 100 (B: 1, Aries | G: 7, Libra)"},
      {0.5, 10.0, "Good", "Score: 80 / 100 (B: 1, Aries | G: 4, Cancer)"},
      {0.5, 7.0, "Excellent", "Score: 100 / 100 (B: 1, Aries | G: 3, Gemini)"},
  };
  for (const auto& c : cases) {
    ComprehensiveMatch m = compute_comprehensive_match(moon_at(c.boy_moon), moon_at(c.girl_moon));
    // Row 21 is Moon Navamsa Compatibility, the last but one.
    EXPECT_EQ(m.grid_data[21].value, c.value) << c.boy_moon << "/" << c.girl_moon;
    EXPECT_EQ(m.grid_data[21].interpretation, c.interpretation);
  }
}

// Worked with the older Nadi and Rajju tables.
TEST(ComprehensiveMatch, TotalsWrittenByKind) {
  // 173.5 (Chitra, sign 6) with 60.5 (Mrigashira, sign 3): all kootas whole,
  // 1 + 2 + 0 + 2 + 5 + 1 + 7 + 0.
  ComprehensiveMatch whole = compute_comprehensive_match(moon_at(173.5), moon_at(60.5), OLDER);
  // No koota here is fractional, so the total is written without a decimal. Tara is a whole 0
  // under the older tables; the percentage next to it has its decimal regardless.
  EXPECT_EQ(whole.grid_data[15].value, "18 / 36");
  EXPECT_EQ(whole.grid_data[15].interpretation, "(50.0% compatibility)");

  // 27.5 (Krittika, sign 1) with 187.5 (Swati, sign 7):
  // 1 + 1 + 1.5 + 3 + 3 + 1 + 7 + 8.
  ComprehensiveMatch half = compute_comprehensive_match(moon_at(27.5), moon_at(187.5), OLDER);
  // The 1.5 for Tara makes the whole sum fractional. 25.5 / 36 is 70.83 percent, written 70.8.
  EXPECT_EQ(half.grid_data[15].value, "25.5 / 36");
  EXPECT_EQ(half.grid_data[15].interpretation, "(70.8% compatibility)");
}

// Worked with the older Nadi and Rajju tables.
TEST(ComprehensiveMatch, AssessmentBandsAtTheirLowerEdges) {
  // 160.5 with 290.5: (62.5 + 37.5 + 80) / 3 is exactly 60.
  ComprehensiveMatch sixty = compute_comprehensive_match(moon_at(160.5), moon_at(290.5), OLDER);
  // Needs the exact 60.0, since a sum one bit lower would fall into the next verdict. 13.5 / 36
  // supplies the 37.5 in the sum.
  EXPECT_EQ(sixty.final_score, 60.0);
  EXPECT_EQ(sixty.assessment, GOOD);
  EXPECT_EQ(sixty.grid_data[15].value, "13.5 / 36");

  // 293.5 with 137.5: (37.5 + 12.5 + 100) / 3 is exactly 50.
  ComprehensiveMatch fifty = compute_comprehensive_match(moon_at(293.5), moon_at(137.5), OLDER);
  // Here the verdict and the colour band share an edge: at exactly 50 the assessment is still
  // AVERAGE and the band still MIDDLE.
  EXPECT_EQ(fifty.final_score, 50.0);
  EXPECT_EQ(fifty.assessment, AVERAGE);
  EXPECT_EQ(score_band(fifty.final_score), ScoreBand::MIDDLE);

  // 0.5 with 120.5: below 50.
  ComprehensiveMatch low = compute_comprehensive_match(moon_at(0.5), moon_at(120.5), OLDER);
  // Only the side of the edge matters, so the score is not pinned to a value.
  EXPECT_LT(low.final_score, 50.0);
  EXPECT_EQ(low.assessment, CHALLENGING);
  EXPECT_EQ(score_band(low.final_score), ScoreBand::LOW);
}

// Couples checked by hand against the classical Nadi and Rajju, beside what
// the older tables gave for them.
TEST(ComprehensiveMatch, ClassicalAndOlderNadiAndRajju) {
  // Each couple appears twice, once with each set of tables, so that the entries differ just in
  // what the tables change.
  struct Couple {
    const char* name;
    double boy_moon;
    double girl_moon;
    KootaTables tables;
    const char* nadi;
    const char* rajju;
    const char* rajju_names;
    // The total as written. It moves with Nadi and also with Tara: Magha with Ashwini goes from 9
    // to 20.0, 8 points from Nadi and 3 from Tara, and the Tara points bring the decimal.
    const char* total;
    // Nadi counts twice, in the master score and in the Ashtakoota percentage. For Shatabhisha and
    // Hasta the older tables add 25 for Nadi, 25 for Rajju and 22.22 for 8 of 36 points; a third
    // of that is the 24.07 between 42.59 and 66.67.
    double final_score;
  };
  const Couple couples[] = {
      // Both Adi: a Nadi dosha; both Kantha: a Rajju dosha.
      {"Shatabhisha boy, Hasta girl", 311.67, 165, KootaTables::CLASSICAL, "0 / 8",
       "Present (Dosha)", "Boy: Kantha (Neck) Rajju | Girl: Kantha (Neck) Rajju", "8.5 / 36",
       42.592592592592588},
      {"Shatabhisha boy, Hasta girl", 311.67, 165, OLDER, "8 / 8", "Absent (Safe)",
       "Boy: Kantha (Neck) Rajju | Girl: Nabhi (Navel) Rajju", "16.5 / 36", 66.666666666666671},
      // Antya and Adi: no Nadi dosha; both Pada either way. Stars 19 and 10
      // apart: Tara 3 classically, 0 by the older tables.
      {"Magha boy, Ashwini girl", 125, 5, KootaTables::CLASSICAL, "8 / 8", "Present (Dosha)",
       "Boy: Pada (Foot) Rajju | Girl: Pada (Foot) Rajju", "20.0 / 36", 65.740740740740748},
      {"Magha boy, Ashwini girl", 125, 5, OLDER, "0 / 8", "Present (Dosha)",
       "Boy: Pada (Foot) Rajju | Girl: Pada (Foot) Rajju", "9 / 36", 47.222222222222229},
      // Both Antya and both Kantha.
      {"Rohini boy, Swati girl", 45, 190, KootaTables::CLASSICAL, "0 / 8", "Present (Dosha)",
       "Boy: Kantha (Neck) Rajju | Girl: Kantha (Neck) Rajju", "14.5 / 36", 55.787037037037038},
      {"Rohini boy, Swati girl", 45, 190, OLDER, "8 / 8", "Absent (Safe)",
       "Boy: Kantha (Neck) Rajju | Girl: Sira (Head) Rajju", "22.5 / 36", 79.861111111111114},
  };
  for (const Couple& c : couples) {
    // The couple's name alone would not tell its two entries apart, so the tables are added to the
    // trace.
    SCOPED_TRACE(std::string(c.name) + (c.tables == OLDER ? ", older tables" : ", classical"));
    const ComprehensiveMatch m =
        compute_comprehensive_match(moon_at(c.boy_moon), moon_at(c.girl_moon), c.tables);
    // The parameter is checked beside the value to make sure that the index still points at the
    // intended row.
    EXPECT_EQ(m.grid_data[14].parameter, "Nadi (8)");
    EXPECT_EQ(m.grid_data[14].value, c.nadi);
    EXPECT_EQ(m.grid_data[4].parameter, "Rajju Dosha");
    EXPECT_EQ(m.grid_data[4].value, c.rajju);
    EXPECT_EQ(m.grid_data[4].interpretation, c.rajju_names);
    EXPECT_EQ(m.grid_data[15].value, c.total);
    EXPECT_EQ(m.final_score, c.final_score);
    // The same charts through match_charts, which must hand the tables on to the reading and not
    // fall back to the default.
    EXPECT_EQ(match_charts(moon_at(c.boy_moon), moon_at(c.girl_moon), c.tables).final_score,
              c.final_score);
  }
  // Classical is the default.
  EXPECT_EQ(compute_comprehensive_match(moon_at(311.67), moon_at(165)).final_score,
            42.592592592592588);
}

// Both lower edges belong to the band above them: 70.0 is HIGH and 50.0 is MIDDLE. 69.95 would be
// HIGH if the score were rounded to one decimal first.
TEST(ScoreBand, FromTheUnroundedScore) {
  EXPECT_EQ(score_band(100), ScoreBand::HIGH);
  EXPECT_EQ(score_band(70.0), ScoreBand::HIGH);
  EXPECT_EQ(score_band(69.95370370370371), ScoreBand::MIDDLE);
  EXPECT_EQ(score_band(50.0), ScoreBand::MIDDLE);
  EXPECT_EQ(score_band(49.99), ScoreBand::LOW);
  EXPECT_EQ(score_band(0), ScoreBand::LOW);
}

// 81.25, 43.75, 66.25 and 6.25 are exact in binary, so they are true ties and go to the even
// digit: 81.2 down, but 43.8 up. Rounding half up would give 81.3, and scaling by ten before
// rounding could turn 0.35 into a tie that the double is not.
TEST(SummaryLine, OneDecimalWithExactTiesToEven) {
  const std::vector<std::pair<double, const char*>> cases = {
      {81.25, "81.2"},
      {43.75, "43.8"},
      {66.25, "66.2"},
      {6.25, "6.2"},
      {66.25000000000001, "66.3"},  // just above the tie
      {0.35, "0.3"},                // the double lies just below 0.35
      {69.95370370370371, "70.0"},
      {100.0, "100.0"},
      {0.0, "0.0"},
  };
  for (auto [score, written] : cases) {
    // The assessment "X" stands for any verdict: it has to follow unchanged after one line break,
    // with nothing behind it.
    EXPECT_EQ(summary_line(score, "X"),
              std::string("Final Compatibility Score: ") + written + " / 100\nX")
        << score;
  }
}

}  // namespace
}  // namespace orvanel
