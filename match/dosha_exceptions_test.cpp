#include "match/dosha_exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/chart_builder.h"

namespace orvanel {
namespace {

using testing::ChartBuilder;

// The rule ids of one dosha's exceptions, or nothing when it is not found.
std::optional<std::vector<std::string>> rules_of(const std::vector<DoshaFinding>& findings,
                                                 Dosha dosha) {
  for (const DoshaFinding& finding : findings) {
    if (finding.dosha != dosha) continue;
    std::vector<std::string> rules;
    for (const DoshaException& e : finding.exceptions) rules.emplace_back(e.rule);
    return rules;
  }
  return std::nullopt;
}

using Rules = std::vector<std::string>;

// Moons in the middle of a star unless said; the builder's other bodies
// give both a Mangal dosha (Mars in Libra, the 7th from an Aries Lagna).
TEST(DoshaExceptions, NadiBhakootaAndGanaRules) {
  struct Case {
    const char* what;
    double boy_moon;
    double girl_moon;
    Dosha dosha;
    std::optional<Rules> rules;  // nothing: the dosha is not found
  };
  const Case cases[] = {
      // Krittika in Taurus and Rohini in Taurus: both Antya, both Venus's.
      {"same sign, other stars", 35, 45, Dosha::NADI, Rules{"N1", "N4"}},
      // Krittika in Aries (pada 1) and in Taurus (pada 3): Mars and Venus.
      {"same star, other signs and padas", 28, 35, Dosha::NADI, Rules{"N2", "N3"}},
      // Krittika in Aries, padas 1 and 1: only the one lord.
      {"same star and pada", 27, 29, Dosha::NADI, Rules{"N4"}},
      // Rohini padas 1 and 2, both in Taurus.
      {"same star, other padas", 41, 45, Dosha::NADI, Rules{"N3", "N4"}},
      // Ashwini (Mars) and Ardra (Mercury), both Adi.
      {"no exception", 5, 70, Dosha::NADI, Rules{}},
      // Ashwini and Bharani: Adi and Madhya.
      {"no Nadi dosha", 5, 20, Dosha::NADI, std::nullopt},
      // Aries and Scorpio, 6/8, both Mars's.
      {"one lord", 5, 215, Dosha::BHAKOOTA, Rules{"B1"}},
      // Leo and Sagittarius, 5/9: Sun and Jupiter, mutual friends.
      {"lords friends", 125, 245, Dosha::BHAKOOTA, Rules{"B2"}},
      // Cancer and Gemini, 2/12: the Moon and Mercury are not friends.
      {"lords not friends", 95, 70, Dosha::BHAKOOTA, Rules{}},
      // Ardra (Manushya) with Jyeshtha, the 13th star, and Mula, the 14th
      // (both Rakshasa); Mercury with Mars and with Jupiter.
      {"13th star", 70, 230, Dosha::GANA, Rules{}},
      {"14th star", 70, 245, Dosha::GANA, Rules{"G1"}},
      // Ashwini (Deva) with Krittika (Rakshasa) in Aries: one lord.
      {"one lord, 3rd star", 5, 28, Dosha::GANA, Rules{"G2"}},
      // Both Deva.
      {"no Gana dosha", 5, 170, Dosha::GANA, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto findings =
        dosha_findings(testing::moon_at(c.boy_moon), testing::moon_at(c.girl_moon));
    EXPECT_EQ(rules_of(findings, c.dosha), c.rules);
  }
}

TEST(DoshaExceptions, NadiFollowsTheTablesInUse) {
  // Shatabhisha boy, Hasta girl: both Adi classically, not in the older tables.
  const PersonChart boy = testing::moon_at(311.67);
  const PersonChart girl = testing::moon_at(165);
  EXPECT_TRUE(rules_of(dosha_findings(boy, girl), Dosha::NADI));
  EXPECT_FALSE(rules_of(dosha_findings(boy, girl, KootaTables::ORVANEL_0_1), Dosha::NADI));
}

TEST(DoshaExceptions, MangalRulesForEachPerson) {
  struct Case {
    const char* what;
    double mars;
    double jupiter;
    double ascendant;
    std::optional<Rules> rules;  // of the boy's Mangal dosha
  };
  // The girl keeps the builder's dosha, so K1 applies whenever the boy has one.
  const Case cases[] = {
      {"Mars in Libra, 7th from Aries", 200, 250, 5, Rules{"K1"}},
      // Jupiter in Taurus: Mars in Aries is its 12th sign.
      {"Mars in Aries, 1st", 5, 40, 5, Rules{"K1", "K2"}},
      {"Mars in Capricorn, 4th from Libra", 280, 250, 185, Rules{"K1", "K2"}},
      // Jupiter in Aquarius: Mars in Libra is its 9th sign.
      {"Jupiter aspects by its 9th", 200, 310, 5, Rules{"K1", "K3"}},
      // Jupiter in Taurus, the 8th from Mars: Mars is its 6th sign.
      {"Jupiter in the 8th from Mars", 200, 40, 5, Rules{"K1"}},
      {"Jupiter with Mars", 200, 205, 5, Rules{"K1", "K3"}},
      // Cancer Lagna, Mars in Libra: the 4th.
      {"Cancer Lagna", 200, 250, 95, Rules{"K1", "K4"}},
      // Leo Lagna, Mars in Scorpio: the 4th, and its own sign.
      {"Leo Lagna", 215, 250, 125, Rules{"K1", "K2", "K4"}},
      // Mars in Gemini from an Aries Lagna and a Moon at 0: the 3rd from both.
      {"no dosha", 70, 250, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PersonChart boy = ChartBuilder()
                                .at(Body::MARS, c.mars)
                                .at(Body::JUPITER, c.jupiter)
                                .at(Body::ASCENDANT, c.ascendant)
                                .build();
    const PersonChart girl = ChartBuilder().build();
    EXPECT_EQ(rules_of(dosha_findings(boy, girl), Dosha::MANGAL_BOY), c.rules);
    EXPECT_EQ(rules_of(dosha_findings(girl, boy), Dosha::MANGAL_GIRL), c.rules);
  }
  // Only the girl: K1 does not apply to her.
  const PersonChart clear = ChartBuilder().at(Body::MARS, 70).build();
  const auto findings = dosha_findings(clear, ChartBuilder().build());
  EXPECT_FALSE(rules_of(findings, Dosha::MANGAL_BOY));
  EXPECT_EQ(rules_of(findings, Dosha::MANGAL_GIRL), Rules{});
}

TEST(DoshaExceptions, OrderStatusAndLines) {
  // Ashwini boy, Ardra girl: Nadi (both Adi) and Mangal for both.
  const auto findings = dosha_findings(testing::moon_at(5), testing::moon_at(70));
  std::vector<std::string> names;
  for (const DoshaFinding& f : findings) names.emplace_back(dosha_name(f.dosha));
  EXPECT_EQ(names, (std::vector<std::string>{"Nadi", "Mangal (boy)", "Mangal (girl)"}));
  EXPECT_EQ(findings[0].status(), "stands");
  EXPECT_EQ(findings[1].status(), "exceptions apply");
  EXPECT_EQ(dosha_finding_lines(findings[0]), (std::vector<std::string>{"Nadi: stands"}));
  EXPECT_EQ(dosha_finding_lines(findings[1]),
            (std::vector<std::string>{"Mangal (boy): exceptions apply",
                                      "K1: Both partners have Mangal dosha."}));
}

}  // namespace
}  // namespace orvanel
