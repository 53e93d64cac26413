#include "match/match_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "chart/tables.h"
#include "match/couple_reading.h"
#include "match/koota_details.h"
#include "match/pair_score.h"
#include "testing/chart_builder.h"

namespace orvanel {
namespace {

using testing::ChartBuilder;
using testing::moon_at;

MatchRules with(std::initializer_list<std::pair<const char*, const char*>> settings) {
  MatchRules rules;
  for (const auto& [name, value] : settings) {
    EXPECT_TRUE(set_rule(rules, name, value)) << name << "=" << value;
  }
  return rules;
}

std::array<double, KOOTA_COUNT> points_of(const CoupleReading& r) {
  std::array<double, KOOTA_COUNT> points{};
  for (std::size_t i = 0; i < KOOTA_COUNT; ++i) points[i] = r.kootas[i].points.value;
  return points;
}

using Points = std::array<double, KOOTA_COUNT>;  // Varna .. Nadi

// Couples as an astrologer counts them by hand, every koota.
struct HandCase {
  const char* couple;
  double boy_moon;
  double girl_moon;
  MatchRules rules;
  Points points;
  double total;
};

TEST(MatchRules, CouplesCountedByHand) {
  const MatchRules older = with({{"koota_tables", "document"}});
  const MatchRules half = with({{"vashya_signs", "half"}});
  const std::vector<HandCase> cases = {
      // Mula pada 2 (Sagittarius 5 deg) with Ardra: Kshatriya with Shudra; a
      // quadruped, or by half signs a human, with a human; Tara 15 and 14 (the
      // 5th again); both Dog; Jupiter with Mercury, enemy and neutral;
      // Rakshasa with Manushya; 7th sign; both Adi.
      {"Mula 2 boy, Ardra girl", 245, 73, {}, {1, 1, 1.5, 4, 0.5, 0, 7, 0}, 15},
      {"Mula 2 boy, Ardra girl, half signs", 245, 73, half, {1, 2, 1.5, 4, 0.5, 0, 7, 0}, 16},
      // Purva Ashadha pada 3 (Sagittarius 21.5 deg) is a quadruped either
      // way; Tara 14 (the 5th again) and 15; Monkey with Dog; both Manushya;
      // Madhya with Adi.
      {"Purva Ashadha 3 boy, Ardra girl", 261.5, 73, {}, {1, 1, 1.5, 2, 0.5, 6, 7, 8}, 27},
      {"Purva Ashadha 3 boy, Ardra girl, half signs",
       261.5,
       73,
       half,
       {1, 1, 1.5, 2, 0.5, 6, 7, 8},
       27},
      // Rohini pada 1 with Rohini pada 3: all alike, the same star the Janma
      // tara; both Antya.
      {"Rohini 1 boy, Rohini 3 girl", 41.5, 48, {}, {1, 2, 3, 4, 5, 6, 7, 0}, 28},
      {"Rohini 1 boy, Rohini 3 girl, older tables", 41.5, 48, older, {1, 2, 0, 4, 5, 6, 7, 0}, 25},
      // sriramgurujala's example: groom Vishakha (Libra 25 deg), bride
      // Ashwini: Shudra with Kshatriya; human with quadruped; Tara 13 from
      // his (good) and 16 from hers (Vadha); Tiger with Horse; Venus with
      // Mars, both neutral; Rakshasa with Deva; 7th sign; Antya with Adi.
      {"Vishakha groom, Ashwini bride", 205, 5, {}, {0, 1, 1.5, 1, 3, 1, 7, 8}, 22.5},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.couple);
    const CoupleReading r = read_couple(moon_at(c.boy_moon), moon_at(c.girl_moon), c.rules);
    EXPECT_EQ(points_of(r), c.points);
    EXPECT_EQ(r.ashtakoota_total.value, c.total);
  }
  // What Koota Details says each brings to Vashya.
  const CoupleReading by_halves = read_couple(moon_at(245), moon_at(73), half);
  EXPECT_EQ(by_halves.kootas[1].sides, (KootaSides{"Manava", "Manava"}));
  const CoupleReading whole = read_couple(moon_at(245), moon_at(73));
  EXPECT_EQ(whole.kootas[1].sides, (KootaSides{"Chatushpada", "Manava"}));
}

// Vashya by half signs moves Sagittarius and Capricorn at 15 degrees; on
// either side of it the groups are those the verses name, and every other
// sign stays whole.
TEST(MatchRules, VashyaByHalfSignsAtTheEdge) {
  struct Edge {
    double moon;
    const char* group;
  };
  const Edge edges[] = {
      {240.0, "Manava"},        {254.999, "Manava"},    {255.0, "Chatushpada"},
      {269.999, "Chatushpada"}, {270.0, "Chatushpada"}, {284.999, "Chatushpada"},
      {285.0, "Jalachara"},     {299.999, "Jalachara"}, {225.0, "Keeta"},
      {300.0, "Manava"},
  };
  const MatchRules half = with({{"vashya_signs", "half"}});
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.moon);
    const CoupleReading r = read_couple(moon_at(e.moon), moon_at(73), half);
    EXPECT_EQ(r.kootas[1].sides.boy, e.group);
    const CoupleReading whole = read_couple(moon_at(e.moon), moon_at(73));
    EXPECT_EQ(whole.kootas[1].sides.boy, vashya_group_name(sign_of(e.moon)));
  }
}

// Tara from the girl's star only: 3 or 0 by that one count.
TEST(MatchRules, TaraFromTheGirlsStar) {
  const MatchRules from_girl = with({{"tara_count", "from_girl"}});
  // Vishakha groom, Ashwini bride: 16 from hers is Vadha.
  EXPECT_EQ(read_couple(moon_at(205), moon_at(5), from_girl).kootas[2].points.value, 0);
  // The other way round 13 from hers is good, though 16 from his is not.
  EXPECT_EQ(read_couple(moon_at(5), moon_at(205), from_girl).kootas[2].points.value, 3);
  EXPECT_EQ(read_couple(moon_at(5), moon_at(205)).kootas[2].points.value, 1.5);
}

// The table with the boy's gana as its row, against the symmetric one.
TEST(MatchRules, GanaWithTheBoysRow) {
  // Nakshatras of each gana: Ashwini Deva, Bharani Manushya, Krittika Rakshasa.
  const double gana_moon[] = {5, 20, 30};
  const int symmetric[3][3] = {{6, 5, 1}, {5, 6, 0}, {1, 0, 6}};
  const int boy_row[3][3] = {{6, 6, 0}, {5, 6, 0}, {1, 0, 6}};
  const MatchRules rows = with({{"gana_table", "boy_row"}});
  for (int b = 0; b < 3; ++b) {
    for (int g = 0; g < 3; ++g) {
      SCOPED_TRACE(std::to_string(b) + " with " + std::to_string(g));
      const PersonChart boy = moon_at(gana_moon[b]);
      const PersonChart girl = moon_at(gana_moon[g]);
      ASSERT_EQ(nakshatra_row(boy.nakshatra_idx).gana, b);
      ASSERT_EQ(nakshatra_row(girl.nakshatra_idx).gana, g);
      EXPECT_EQ(read_couple(boy, girl).kootas[5].points.value, symmetric[b][g]);
      EXPECT_EQ(read_couple(boy, girl, rows).kootas[5].points.value, boy_row[b][g]);
    }
  }
}

bool has_dosha(const CoupleReading& r, Dosha dosha) {
  for (const DoshaFinding& f : r.doshas) {
    if (f.dosha == dosha) return true;
  }
  return false;
}

// Mars's house from the Lagna, the Moon and Venus under each rule.
TEST(MatchRules, MangalHousesAndWhereTheyAreCountedFrom) {
  struct Case {
    double mars, moon, ascendant, venus;
    const char* houses;
    const char* from;
    MangalDosha expected;
  };
  // Signs: a Lagna in Aries (5), the Moon in Leo (125), Venus in Libra (185).
  const Case cases[] = {
      // Mars in Aries: 1st from the Lagna, 9th from the Moon, 7th from Venus.
      {5, 125, 5, 185, "1,4,7,8,12", "lagna_moon", MangalDosha::PRESENT},
      {5, 125, 5, 185, "2,4,7,8,12", "lagna_moon", MangalDosha::ABSENT},
      {5, 125, 5, 185, "2,4,7,8,12", "lagna_moon_venus", MangalDosha::PRESENT},
      {5, 125, 5, 185, "1,2,4,7,8,12", "lagna_moon", MangalDosha::PRESENT},
      // Mars in Taurus: 2nd from the Lagna, 10th from the Moon, 8th from Venus.
      {35, 125, 5, 185, "1,4,7,8,12", "lagna_moon", MangalDosha::ABSENT},
      {35, 125, 5, 185, "2,4,7,8,12", "lagna_moon", MangalDosha::PRESENT},
      {35, 125, 5, 185, "1,4,7,8,12", "lagna_moon_venus", MangalDosha::PRESENT},
      // Mars in Gemini: 3rd, 11th and 9th: none under any rule.
      {65, 125, 5, 185, "1,2,4,7,8,12", "lagna_moon_venus", MangalDosha::ABSENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Mars ") + std::to_string(c.mars) + ", " + c.houses + ", " + c.from);
    const PersonChart boy = ChartBuilder()
                                .moon(c.moon)
                                .at(Body::MARS, c.mars)
                                .at(Body::ASCENDANT, c.ascendant)
                                .at(Body::VENUS, c.venus)
                                .build();
    const MatchRules rules = with({{"mangal_houses", c.houses}, {"mangal_from", c.from}});
    const CoupleReading r = read_couple(boy, moon_at(73), rules);
    EXPECT_EQ(r.boy.mangal, c.expected);
    EXPECT_EQ(has_dosha(r, Dosha::MANGAL_BOY), c.expected == MangalDosha::PRESENT);
  }
}

// A Nadi or Bhakoota dosha that an exception lifts scores again only when
// its points are restored; the total, the master score and the verdict follow.
TEST(MatchRules, DoshaPointsRestoredByAnException) {
  const MatchRules restored = with({{"dosha_points", "restored"}});
  // Rohini 1 with Rohini 3: a Nadi dosha lifted by N3 (other padas).
  const CoupleReading kept = read_couple(moon_at(41.5), moon_at(48));
  const CoupleReading given_back = read_couple(moon_at(41.5), moon_at(48), restored);
  EXPECT_EQ(kept.kootas[7].points.value, 0);
  EXPECT_TRUE(kept.kootas[7].restored_by.empty());
  EXPECT_EQ(given_back.kootas[7].points.value, 8);
  EXPECT_EQ(given_back.kootas[7].restored_by, "N3");
  EXPECT_EQ(given_back.ashtakoota_total.value, kept.ashtakoota_total.value + 8);
  EXPECT_GT(given_back.final_score, kept.final_score);
  EXPECT_EQ(given_back.assessment, assessment_for(given_back.final_score));
  // The dosha and its exceptions are still listed.
  EXPECT_TRUE(has_dosha(given_back, Dosha::NADI));

  // Mula 2 with Ardra: Nadi lifted by N4 (Jupiter and Mercury, both benefic).
  EXPECT_EQ(read_couple(moon_at(245), moon_at(73), restored).kootas[7].restored_by, "N4");

  // Aries with Taurus (2/12): Mars and Venus are neither one lord nor mutual
  // friends, so Bhakoota stays 0; Taurus with Libra (6/8), both Venus's: 7.
  const CoupleReading unlifted = read_couple(moon_at(5), moon_at(35), restored);
  EXPECT_EQ(unlifted.kootas[6].points.value, 0);
  EXPECT_TRUE(unlifted.kootas[6].restored_by.empty());
  const CoupleReading lifted = read_couple(moon_at(35), moon_at(185), restored);
  EXPECT_EQ(lifted.kootas[6].points.value, 7);
  EXPECT_EQ(lifted.kootas[6].restored_by, "B1");
  EXPECT_EQ(read_couple(moon_at(35), moon_at(185)).kootas[6].points.value, 0);
}

std::vector<std::string_view> gana_exceptions(const CoupleReading& r) {
  std::vector<std::string_view> rules;
  for (const DoshaFinding& f : r.doshas) {
    if (f.dosha != Dosha::GANA) continue;
    for (const DoshaException& e : f.exceptions) rules.push_back(e.rule);
  }
  return rules;
}

// G1 lifts a Gana dosha when the girl's star is beyond the count in force,
// for every couple of stars with the dosha.
TEST(MatchRules, GanaExceptionAfterEachCount) {
  const auto star_middle = [](int nakshatra) { return (nakshatra + 0.5) * 360.0 / 27; };
  for (const int after : {12, 13, 14}) {
    const MatchRules rules = with({{"gana_exception_after", std::to_string(after).c_str()}});
    int lifted_at_the_edge = 0;
    for (int b = 0; b < 27; ++b) {
      for (int g = 0; g < 27; ++g) {
        const CoupleReading r =
            read_couple(moon_at(star_middle(b)), moon_at(star_middle(g)), rules);
        if (!has_dosha(r, Dosha::GANA)) continue;
        const int count = (g - b + 27) % 27 + 1;
        const auto found = gana_exceptions(r);
        const bool g1 = std::find(found.begin(), found.end(), "G1") != found.end();
        EXPECT_EQ(g1, count > after) << "stars " << b << " and " << g << ", after " << after;
        if (count == after + 1 && g1) ++lifted_at_the_edge;
      }
    }
    EXPECT_GT(lifted_at_the_edge, 0) << after;
  }
  // Its text names the count in force.
  const CoupleReading r = read_couple(moon_at(star_middle(2)), moon_at(star_middle(16)),
                                      with({{"gana_exception_after", "14"}}));
  ASSERT_TRUE(has_dosha(r, Dosha::GANA));
  bool named = false;
  for (const DoshaFinding& f : r.doshas) {
    for (const DoshaException& e : f.exceptions) {
      if (e.rule == "G1") named = e.text.find("beyond the 14th") != std::string_view::npos;
    }
  }
  EXPECT_TRUE(named);
}

// The thirteen pairs leave Chitra out of the triad; every other pair stands.
TEST(MatchRules, VedhaPairs) {
  const MatchRules thirteen = with({{"vedha_pairs", "thirteen"}});
  struct Case {
    int a, b;
    bool triad, thirteen;
  };
  // Mrigashira 4, Chitra 13, Dhanishta 22; Ashwini 0 and Jyeshtha 17.
  const Case cases[] = {{4, 13, true, false},
                        {13, 22, true, false},
                        {4, 22, true, true},
                        {0, 17, true, true},
                        {4, 5, false, false}};
  for (const Case& c : cases) {
    for (const bool boy_first : {true, false}) {
      const int boy = boy_first ? c.a : c.b;
      const int girl = boy_first ? c.b : c.a;
      SCOPED_TRACE(std::to_string(boy) + " with " + std::to_string(girl));
      const PoruthamRules rules = thirteen.porutham;
      const auto vedha = [&](const PoruthamRules& r) {
        return compute_porutham(1, boy, 1, girl, r).items[9].grade == PoruthamGrade::NONE;
      };
      EXPECT_EQ(vedha({}), c.triad);
      EXPECT_EQ(vedha(rules), c.thirteen);
    }
  }
}

// Every rule refuses what is none of its values, naming them.
TEST(MatchRules, UnknownNamesAndValuesChangeNothing) {
  const std::vector<std::string_view> names = rule_names();
  EXPECT_EQ(names.size(), rule_settings(MatchRules{}).size());
  for (const std::string_view name : names) {
    MatchRules rules;
    EXPECT_FALSE(set_rule(rules, name, "nonsense")) << name;
    EXPECT_EQ(rules, MatchRules{}) << name;
    ASSERT_TRUE(rule_choices(name).has_value()) << name;
  }
  MatchRules rules;
  EXPECT_FALSE(set_rule(rules, "tara", "both"));
  EXPECT_FALSE(rule_choices("tara").has_value());
  EXPECT_EQ(rule_choices("tara_count"), "both or from_girl");
  EXPECT_EQ(rule_choices("mangal_houses"), "1,4,7,8,12, 2,4,7,8,12 or 1,2,4,7,8,12");
  // A stored value that no rule knows keeps its default and is named.
  std::vector<RuleSetting> unknown;
  const MatchRules read = match_rules_from(
      [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "vashya_signs") return "halves";
        if (std::string_view(name) == "tara_count") return "from_girl";
        return std::nullopt;
      },
      &unknown);
  EXPECT_EQ(read.vashya_signs, VashyaSigns::WHOLE);
  EXPECT_EQ(read.tara_count, TaraCount::FROM_GIRL);
  EXPECT_EQ(unknown, (std::vector<RuleSetting>{{"vashya_signs", "halves"}}));
}

TEST(MatchRules, TheRulesLineNamesWhatDiffersFromTheDefaults) {
  EXPECT_EQ(rules_line({}), "");
  // The tables and the tradition have lines and tables of their own.
  EXPECT_EQ(rules_line(with({{"koota_tables", "document"}, {"matching_tradition", "both"}})), "");
  EXPECT_EQ(rules_line(with({{"tara_count", "from_girl"}, {"vashya_signs", "half"}})),
            "Rules: Tara counted from the girl's star; Vashya by half signs");
  EXPECT_EQ(rules_line(with({{"mangal_houses", "2,4,7,8,12"},
                             {"mangal_from", "lagna_moon_venus"},
                             {"dosha_points", "restored"},
                             {"gana_exception_after", "12"},
                             {"vedha_pairs", "thirteen"},
                             {"gana_table", "boy_row"}})),
            "Rules: Gana with the boy's gana as the row; Mangal dosha in houses 2, 4, 7, 8, 12; "
            "Mangal counted from Venus too; Nadi and Bhakoota points restored by an exception; "
            "Gana dosha lifted beyond the 12th star; Vedha of Mrigashira with Dhanishta only");
}

}  // namespace
}  // namespace orvanel
