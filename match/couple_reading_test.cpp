/*
 * Checks that a couple's reading agrees with the rule functions it rests on, and that match rules
 * survive being stored as text. The reading tests build charts from Moon longitudes or chart
 * files, call read_couple, and work out the expected numbers again by calling the koota, Porutham,
 * dosha and pair-score functions directly with the same tables. Grid rows and Porutham items are
 * looked up by fixed position, so reordering either list breaks these tests. The MatchRules tests
 * turn rules into name and text rows, read them back, and try texts that must be refused.
 */
#include "match/couple_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "chart/tables.h"
#include "match/comprehensive_match.h"
#include "match/koota_details.h"
#include "match/pair_score.h"
#include "testing/chart_builder.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::moon_at;

// The middle of a nakshatra 0..26.
double star_middle(int nakshatra) { return (nakshatra + 0.5) * 360.0 / 27; }

// Changes the tables alone and leaves every other rule at its default, so a difference between two
// readings comes from the tables.
MatchRules with_tables(KootaTables tables) {
  MatchRules rules;
  rules.koota_tables = tables;
  return rules;
}

// The grid's Rajju row and the Porutham's Rajju read one table: under the
// older tables a couple with a Rajju in common in one table and not in the
// other is never "Absent (Safe)" beside "a grave fault".
TEST(CoupleReading, PoruthamRajjuFollowsTheTablesInUse) {
  // Counted once per pass over the tables, so a pair that qualifies adds two.
  int told_apart = 0;  // pairs where the two tables disagree
  for (const KootaTables tables : {KootaTables::CLASSICAL, KootaTables::ORVANEL_0_1}) {
    for (int b = 0; b < 27; ++b) {
      for (int g = 0; g < 27; ++g) {
        // star_middle keeps each Moon half a star from the nearest boundary, so rounding cannot
        // move it into the next one: star 2 gives 2.5 * 13.33 = 33.33 degrees, inside 26.67 to 40.
        const CoupleReading r =
            read_couple(moon_at(star_middle(b)), moon_at(star_middle(g)), with_tables(tables));
        const bool differs = rajju_group(b, tables) != rajju_group(g, tables);
        // Stops at the first wrong pair; going on could print hundreds of failures with one cause.
        ASSERT_EQ(r.rajju_differs, differs) << b << "/" << g;
        // Item 8 of the Porutham and row 4 of the grid are the two Rajju entries being compared.
        const PoruthamItem& rajju = r.porutham.items[8];
        EXPECT_EQ(rajju.grade != PoruthamGrade::NONE, differs) << b << "/" << g;
        EXPECT_EQ(result_grid(r)[4].value, differs ? "Absent (Safe)" : "Present (Dosha)");
        // A pair counts when either star changes group between the tables, even if the verdict on
        // the couple stays the same.
        if (rajju_group(b, KootaTables::CLASSICAL) != rajju_group(b, KootaTables::ORVANEL_0_1) ||
            rajju_group(g, KootaTables::CLASSICAL) != rajju_group(g, KootaTables::ORVANEL_0_1)) {
          ++told_apart;
        }
      }
    }
  }
  // Without this the loop would also pass if both settings led to the same table, and would then
  // prove nothing about which one is read.
  EXPECT_GT(told_apart, 0);
  // Boy Krittika, girl Punarvasu: both Nabhi in the classical cycle only.
  const CoupleReading older = read_couple(moon_at(star_middle(2)), moon_at(star_middle(6)),
                                          with_tables(KootaTables::ORVANEL_0_1));
  EXPECT_EQ(older.porutham.items[8].detail,
            "girl's Kantha (Neck) Rajju, boy's Nabhi (Navel) Rajju");
  EXPECT_EQ(read_couple(moon_at(star_middle(2)), moon_at(star_middle(6))).porutham.items[8].detail,
            "both Nabhi (Navel) Rajju: a grave fault");
}

// Each number of the reading is the one its rule gives, and the views show it.
TEST(CoupleReading, NumbersAreTheRulesOwn) {
  // Both table settings appear, so a function that ignored its tables argument could not pass by
  // matching the default alone.
  const struct {
    double boy, girl;
    KootaTables tables;
  } cases[] = {{81, 54.33, KootaTables::CLASSICAL},
               {311.67, 165, KootaTables::CLASSICAL},
               {0.5, 120.5, KootaTables::ORVANEL_0_1},
               {173.5, 60.5, KootaTables::ORVANEL_0_1}};
  for (const auto& c : cases) {
    const PersonChart boy = moon_at(c.boy);
    const PersonChart girl = moon_at(c.girl);
    const CoupleReading r = read_couple(boy, girl, with_tables(c.tables));
    const MoonStar b{boy.moon_sign, boy.nakshatra_idx};
    const MoonStar g{girl.moon_sign, girl.nakshatra_idx};
    // Summed as ScoreValue, the type of the reading's own total, so the two can be compared for
    // equality.
    ScoreValue total = ScoreValue::whole(0);
    for (const KootaReading& k : r.kootas) {
      EXPECT_EQ(k.points, koota_points(k.koota, b, g, c.tables)) << koota_name(k.koota);
      EXPECT_EQ(k.sides, koota_attributes(k.koota, b, g, c.tables));
      EXPECT_EQ(k.max, koota_max(k.koota));
      total = total + k.points;
    }
    EXPECT_EQ(r.ashtakoota_total, total);
    // score_pair starts from the match factors of each chart, not from the reading, which makes it
    // a separate route to the same three scores.
    const PairScore score = score_pair(match_factors(boy), match_factors(girl), c.tables);
    EXPECT_EQ(r.final_score, score.final_score) << c.boy << "/" << c.girl;
    EXPECT_EQ(r.nakshatra_score, score.nakshatra_score);
    EXPECT_EQ(r.navamsa_score, score.navamsa_score);
    EXPECT_EQ(r.assessment, assessment_for(score.final_score));
    EXPECT_EQ(r.porutham.agreed, compute_porutham(boy, girl, PoruthamRules{}, c.tables).agreed);
    // Compares only how many doshas were found; their exceptions have their own test.
    EXPECT_EQ(r.doshas.size(), dosha_findings(boy, girl, c.tables).size());

    // match_charts must give the same grid, score and assessment as the reading for the same
    // charts and tables.
    const MatchResult match = match_charts(boy, girl, c.tables);
    EXPECT_EQ(match.grid_data, result_grid(r));
    EXPECT_EQ(match.final_score, r.final_score);
    EXPECT_EQ(match.assessment, r.assessment);
  }
}

TEST(CoupleReading, MoonNavamsaNamesTheNavamsaSign) {
  // Gemini 1° is Gemini's first navamsa, Libra; Taurus 24.33° its eighth, Leo.
  const CoupleReading r = read_couple(moon_at(61), moon_at(54.33));
  // 61 degrees is 1 into Gemini, and 1 / 3.33 has whole part 0, so navamsa 1; 54.33 is 24.33 into
  // Taurus, and 24.33 / 3.33 has whole part 7, so navamsa 8.
  EXPECT_EQ(r.boy.moon_navamsa, 1);
  EXPECT_EQ(r.boy.navamsa_sign, 7);
  EXPECT_EQ(r.girl.moon_navamsa, 8);
  EXPECT_EQ(r.girl.navamsa_sign, 5);
  EXPECT_EQ(moon_navamsa_text(r), "B: 1, Libra | G: 8, Leo");
}

TEST(CoupleReading, DashasOnlyAsOfADay) {
  const PersonChart boy = compute_person_chart(testing::testdata("boy_hyderabad.jhd"));
  const PersonChart girl = compute_person_chart(testing::testdata("girl_chennai.jhd"));
  // With no day given, the optional dasha part stays empty.
  EXPECT_FALSE(read_couple(boy, girl).dasha);
  MatchRules rules;
  rules.dasha_year_days = 360;
  rules.dasha_sandhi_months = 120;
  const auto day = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12},
                                               std::chrono::day{31}};
  const CoupleReading r = read_couple(boy, girl, rules, day);
  // Must stop here on failure, since the lines below dereference the optional.
  ASSERT_TRUE(r.dasha);
  EXPECT_EQ(r.dasha->boy.year_days, 360);
  EXPECT_EQ(r.dasha->girl.year_days, 360);
  const auto sandhi = dasha_sandhi(r.dasha->boy, r.dasha->girl, day, 120);
  // An empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(sandhi.empty());
  // The loop indexes both lists with one counter, so unequal sizes have to end the test first.
  ASSERT_EQ(r.dasha->sandhi.size(), sandhi.size());
  for (std::size_t i = 0; i < sandhi.size(); ++i) {
    EXPECT_EQ(r.dasha->sandhi[i].boy, sandhi[i].boy);
    EXPECT_EQ(r.dasha->sandhi[i].girl, sandhi[i].girl);
  }
  // The window of the rules, not the default one.
  EXPECT_GT(sandhi.size(), dasha_sandhi(r.dasha->boy, r.dasha->girl, day).size());
}

TEST(MatchRules, EveryRuleRoundTripsThroughItsStoredText) {
  // Every field gets a value unlike its default; a new rule needs a line here too, or the
  // EXPECT_NE on its stored text fails.
  MatchRules changed;
  changed.koota_tables = KootaTables::ORVANEL_0_1;
  changed.tradition = MatchingTradition::BOTH;
  changed.porutham = {DinaRule::MOD_NINE, true, true, true, true, 7, true};
  changed.dasha_year_days = 360;
  changed.dasha_sandhi_months = 3;
  changed.tara_count = TaraCount::FROM_GIRL;
  changed.vashya_signs = VashyaSigns::HALF;
  changed.gana_table = GanaTable::BOY_ROW;
  changed.doshas = {{MangalHouses::SECOND, MangalFrom::LAGNA_MOON_VENUS}, 14};
  changed.dosha_points = DoshaPoints::RESTORED;
  const std::vector<RuleSetting> stored = rule_settings(changed);
  ASSERT_EQ(stored.size(), rule_settings(MatchRules{}).size());
  // The map keeps one entry per name, so a repeated name makes it smaller than the list.
  std::map<std::string, std::string> table;
  for (const RuleSetting& s : stored) table[std::string(s.name)] = s.value;
  EXPECT_EQ(table.size(), stored.size()) << "a name used twice";
  const MatchRules read = match_rules_from([&](const char* name) -> std::optional<std::string> {
    const auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
  });
  EXPECT_EQ(read, changed);
  // Each rule differs from its default here, so a row that writes or reads
  // the wrong field shows.
  const std::vector<RuleSetting> defaults = rule_settings(MatchRules{});
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].name, defaults[i].name);
    EXPECT_NE(stored[i].value, defaults[i].value) << stored[i].name;
    // Starts from fresh defaults for each rule, so a row that set nothing cannot hide behind an
    // earlier one.
    MatchRules one;
    EXPECT_TRUE(set_rule(one, stored[i].name, stored[i].value)) << stored[i].name;
    EXPECT_NE(one, MatchRules{}) << stored[i].name;
  }
  // Pins the stored words themselves; a round trip alone would still pass if the writer and the
  // reader changed together.
  EXPECT_EQ(table["koota_tables"], "document");
  EXPECT_EQ(table["porutham_minimum"], "7");
  EXPECT_EQ(table["dasha_year_days"], "360");
}

TEST(MatchRules, UnknownTextsKeepTheDefaults) {
  std::vector<RuleSetting> unknown;
  // Offers an unusable text for each rule but koota_tables, including numbers that parse but are
  // not accepted, such as 0 months.
  const MatchRules read = match_rules_from(
      [](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "porutham_minimum") return "4";
        if (std::string(name) == "dasha_sandhi_months") return "0";
        if (std::string(name) == "koota_tables") return "classical";
        return "yes";
      },
      &unknown);
  EXPECT_EQ(read, MatchRules{});
  ASSERT_EQ(unknown.size(), rule_settings(MatchRules{}).size() - 1);  // all but koota_tables
  EXPECT_EQ(unknown[0], (RuleSetting{"matching_tradition", "yes"}));
  EXPECT_NE(std::find(unknown.begin(), unknown.end(), RuleSetting{"porutham_minimum", "4"}),
            unknown.end());
  // A name with no stored text also leaves its default.
  EXPECT_EQ(match_rules_from([](const char*) { return std::nullopt; }), MatchRules{});
  MatchRules rules;
  // A refused name or text returns false and leaves the rules untouched; texts are matched with
  // their case.
  EXPECT_FALSE(set_rule(rules, "no_such_rule", "1"));
  EXPECT_FALSE(set_rule(rules, "koota_tables", "Classical"));
  EXPECT_EQ(rules, MatchRules{});
}

}  // namespace
}  // namespace orvanel
