/*
 * Finds which doshas a couple's charts show and lists the exceptions that apply to each.
 * dosha_findings decides presence from koota points for Nadi, Bhakoota and Gana, and from the
 * house of Mars for each partner's Mangal dosha. Each dosha found is then run through a constant
 * table of rules, one table for the two Moons and one for whole charts, where a row pairs an id
 * and a text with a test function. Rows are tried in table order, which is therefore the order of
 * the exceptions shown. No points are changed here.
 */
#include "match/dosha_exceptions.h"

#include <array>
#include <string>

#include "base/floor_division.h"
#include "chart/birth_chart.h"
#include "chart/tables.h"
#include "match/comprehensive_match.h"
#include "match/indicators.h"

namespace orvanel {

namespace {

// What the Nadi, Bhakoota and Gana rules read: the two Moons.
struct Moons {
  MoonPlace boy;
  MoonPlace girl;
  // Carried along with the Moons because the table's tests are plain function pointers and cannot
  // capture a setting.
  int gana_exception_after;
};

Body boy_lord(const Moons& m) { return sign_lord(m.boy.sign); }
Body girl_lord(const Moons& m) { return sign_lord(m.girl.sign); }

// A score of 5 is what these rules take as mutual friendship. Whether the lords are one planet is
// asked separately, since B2 must exclude that case and G2 must accept it.
bool lords_mutual_friends(const Moons& m) {
  return friendship_points(boy_lord(m), girl_lord(m)) == 5;
}

// The Moon is not in this list, so a Cancer Moon meets N4 only when the other Moon is in Cancer
// too.
bool benefic(Body lord) {
  return lord == Body::MERCURY || lord == Body::JUPITER || lord == Body::VENUS;
}

// What the Mangal rules read of a couple; `side` is the person whose Mangal
// dosha is looked at.
struct Couple {
  // Held by reference, so a Couple must not outlive the charts and rules it was built from; the
  // findings keep nothing of it.
  const PersonChart& boy;
  const PersonChart& girl;
  Side side;
  const MangalRules& mangal;

  // K2, K3 and K4 look at this person alone, while K1 reads both charts.
  const PersonChart& person() const { return side == Side::BOY ? boy : girl; }
};

int sign_of_body(const PersonChart& chart, Body body) { return sign_of(chart.positions[body]); }

// The sign of `to` counted from the sign of `from`, `from`'s counting as 1.
int house_from(int from_sign, int to_sign) { return floor_mod(to_sign - from_sign, 12) + 1; }

// The texts are views of string literals, so findings may keep them without owning a copy.
struct MoonRule {
  Dosha dosha;
  std::string_view rule;
  bool (*applies)(const Moons&);
  std::string_view text;
};

// The count includes the boy's own star. From Ardra (5) to Jyeshtha (17) is 12 + 1 = 13, not
// beyond 13; to Mula (18) it is 14, so the rule applies. floor_mod carries the count past star 26
// back to 0.
bool girl_star_beyond(const Moons& m) {
  return floor_mod(m.girl.nakshatra - m.boy.nakshatra, 27) + 1 > m.gana_exception_after;
}

// One table, so that a later setting can switch rules by tradition. G1's
// text names the count in force (see g1_text).
constexpr std::array<MoonRule, 8> MOON_RULES = {{
    {Dosha::NADI, "N1",
     [](const Moons& m) {
       return m.boy.sign == m.girl.sign && m.boy.nakshatra != m.girl.nakshatra;
     },
     "Both Moons in the same sign, in different nakshatras."},
    {Dosha::NADI, "N2",
     [](const Moons& m) {
       // Possible only for a star that crosses a sign boundary, such as Krittika, which runs from
       // 26.67 to 40 degrees.
       return m.boy.nakshatra == m.girl.nakshatra && m.boy.sign != m.girl.sign;
     },
     "Both Moons in the same nakshatra, in different signs."},
    {Dosha::NADI, "N3",
     [](const Moons& m) {
       // Sign boundaries fall on pada boundaries, so wherever N2 applies this one does as well.
       return m.boy.nakshatra == m.girl.nakshatra && m.boy.pada != m.girl.pada;
     },
     "Both Moons in the same nakshatra, in different padas (some traditions accept this only in "
     "need)."},
    {Dosha::NADI, "N4",
     [](const Moons& m) {
       return boy_lord(m) == girl_lord(m) || (benefic(boy_lord(m)) && benefic(girl_lord(m)));
     },
     "The Moon-sign lords are the same planet, or both are among Mercury, Jupiter and Venus."},
    {Dosha::BHAKOOTA, "B1", [](const Moons& m) { return boy_lord(m) == girl_lord(m); },
     "The Moon-sign lords are the same planet."},
    {Dosha::BHAKOOTA, "B2",
     [](const Moons& m) { return boy_lord(m) != girl_lord(m) && lords_mutual_friends(m); },
     "The Moon-sign lords are different planets and mutual friends."},
    {Dosha::GANA, "G1", girl_star_beyond, ""},
    {Dosha::GANA, "G2",
     [](const Moons& m) { return boy_lord(m) == girl_lord(m) || lords_mutual_friends(m); },
     "The Moon-sign lords are the same planet or mutual friends."},
}};

// Returns literals instead of building the sentence from the number, because the exception stores
// only a view and a temporary string would be gone by the time it is read.
std::string_view g1_text(int after) {
  switch (after) {
    case 12:
      return "The girl's nakshatra is beyond the 12th counted from the boy's.";
    case 14:
      return "The girl's nakshatra is beyond the 14th counted from the boy's.";
    default:
      return "The girl's nakshatra is beyond the 13th counted from the boy's.";
  }
}

struct MangalRule {
  std::string_view rule;
  bool (*applies)(const Couple&);
  std::string_view text;
};

constexpr std::array<MangalRule, 4> MANGAL_RULES = {{
    {"K1",
     [](const Couple& c) {
       // Since a finding is made only for a partner who has the dosha, this in effect asks about
       // the other one, and it lifts both findings together.
       return mangal_dosha(c.boy.positions, c.mangal) == MangalDosha::PRESENT &&
              mangal_dosha(c.girl.positions, c.mangal) == MangalDosha::PRESENT;
     },
     "Both partners have Mangal dosha."},
    {"K2",
     [](const Couple& c) {
       const int mars = sign_of_body(c.person(), Body::MARS);
       return mars == 1 || mars == 8 || mars == 10;
     },
     "Mars is in its own sign or exalted (Aries, Scorpio, Capricorn)."},
    {"K3",
     [](const Couple& c) {
       // Counted from Jupiter to Mars, not the reverse: Jupiter in Aquarius (11) and Mars in Libra
       // (7) give floor_mod(-4, 12) + 1 = 9, which applies.
       const int house = house_from(sign_of_body(c.person(), Body::JUPITER),
                                    sign_of_body(c.person(), Body::MARS));
       return house == 1 || house == 5 || house == 7 || house == 9;
     },
     "Jupiter is with Mars or aspects it (Mars in the 1st, 5th, 7th or 9th sign from Jupiter)."},
    {"K4",
     [](const Couple& c) {
       const int lagna = sign_of_body(c.person(), Body::ASCENDANT);
       return lagna == 4 || lagna == 5;
     },
     "The Lagna is Cancer or Leo."},
}};

// Tries every rule instead of stopping at the first, as the exceptions are meant to be weighed
// together. An empty list makes the status "stands".
DoshaFinding mangal_finding(Dosha dosha, const Couple& couple) {
  DoshaFinding finding{dosha, {}};
  for (const MangalRule& rule : MANGAL_RULES) {
    if (rule.applies(couple)) finding.exceptions.push_back({rule.rule, rule.text});
  }
  return finding;
}

}  // namespace

std::string_view dosha_name(Dosha dosha) {
  switch (dosha) {
    case Dosha::NADI:
      return "Nadi";
    case Dosha::BHAKOOTA:
      return "Bhakoota";
    case Dosha::GANA:
      return "Gana";
    case Dosha::MANGAL_BOY:
      return "Mangal (boy)";
    case Dosha::MANGAL_GIRL:
      return "Mangal (girl)";
  }
  // Reached only by a value outside the enumerators; without it the function could end with no
  // return value.
  return "";
}

// The pada is worked out from the Moon's longitude while sign and nakshatra are taken as stored,
// so a chart must keep the three in step.
MoonPlace moon_place(const PersonChart& chart) {
  return {chart.moon_sign, chart.nakshatra_idx, pada_of(chart.positions[Body::MOON])};
}

std::vector<DoshaException> moon_dosha_exceptions(Dosha dosha, MoonPlace boy, MoonPlace girl,
                                                  int gana_exception_after) {
  const Moons moons{boy, girl, gana_exception_after};
  std::vector<DoshaException> exceptions;
  for (const MoonRule& rule : MOON_RULES) {
    // A Mangal dosha has no row in this table and so ends with an empty list.
    if (rule.dosha != dosha || !rule.applies(moons)) continue;
    const std::string_view text = rule.rule == "G1" ? g1_text(gana_exception_after) : rule.text;
    exceptions.push_back({rule.rule, text});
  }
  return exceptions;
}

std::vector<DoshaFinding> dosha_findings(const PersonChart& boy, const PersonChart& girl,
                                         const KootaRules& koota_rules, const DoshaRules& rules) {
  std::vector<DoshaFinding> findings;
  const MoonStar boy_moon = moon_star(boy);
  const MoonStar girl_moon = moon_star(girl);
  const auto moon_finding = [&](Dosha dosha) {
    return DoshaFinding{dosha, moon_dosha_exceptions(dosha, moon_place(boy), moon_place(girl),
                                                     rules.gana_exception_after)};
  };
  // Zero points under the koota rules in use is what marks the dosha, so other tables can add or
  // remove a finding.
  if (koota_points(Koota::NADI, boy_moon, girl_moon, koota_rules).value == 0) {
    findings.push_back(moon_finding(Dosha::NADI));
  }
  if (koota_points(Koota::BHAKOOTA, boy_moon, girl_moon, koota_rules).value == 0) {
    findings.push_back(moon_finding(Dosha::BHAKOOTA));
  }
  // Unlike the two above, a value of 1 counts as a dosha too, not only 0.
  if (koota_points(Koota::GANA, boy_moon, girl_moon, koota_rules).value <= 1) {
    findings.push_back(moon_finding(Dosha::GANA));
  }
  // Uses the same Mangal rules that K1 receives, so presence and exception cannot disagree about
  // who has the dosha.
  if (mangal_dosha(boy.positions, rules.mangal) == MangalDosha::PRESENT) {
    findings.push_back(
        mangal_finding(Dosha::MANGAL_BOY, Couple{boy, girl, Side::BOY, rules.mangal}));
  }
  if (mangal_dosha(girl.positions, rules.mangal) == MangalDosha::PRESENT) {
    findings.push_back(
        mangal_finding(Dosha::MANGAL_GIRL, Couple{boy, girl, Side::GIRL, rules.mangal}));
  }
  return findings;
}

std::vector<std::string> dosha_finding_lines(const DoshaFinding& finding) {
  std::vector<std::string> lines;
  lines.push_back(std::string(dosha_name(finding.dosha)) + ": " + std::string(finding.status()));
  for (const DoshaException& exception : finding.exceptions) {
    lines.push_back(std::string(exception.rule) + ": " + std::string(exception.text));
  }
  return lines;
}

}  // namespace orvanel
