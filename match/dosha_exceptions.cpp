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

// What the rules read of a couple; `side` is the person whose Mangal dosha
// is looked at, for the Mangal rules.
struct Couple {
  const PersonChart& boy;
  const PersonChart& girl;
  Side side;

  const PersonChart& person() const { return side == Side::BOY ? boy : girl; }
};

Body boy_lord(const Couple& c) { return sign_lord(c.boy.moon_sign); }
Body girl_lord(const Couple& c) { return sign_lord(c.girl.moon_sign); }

bool lords_mutual_friends(const Couple& c) {
  return friendship_points(boy_lord(c), girl_lord(c)) == 5;
}

bool benefic(Body lord) {
  return lord == Body::MERCURY || lord == Body::JUPITER || lord == Body::VENUS;
}

int pada(const PersonChart& chart) { return pada_of(chart.positions[Body::MOON]); }

int sign_of_body(const PersonChart& chart, Body body) { return sign_of(chart.positions[body]); }

// The sign of `to` counted from the sign of `from`, `from`'s counting as 1.
int house_from(int from_sign, int to_sign) { return floor_mod(to_sign - from_sign, 12) + 1; }

struct ExceptionRule {
  Dosha dosha;  // MANGAL_BOY stands for both Mangal doshas
  std::string_view rule;
  bool (*applies)(const Couple&);
  std::string_view text;
};

// One table, so that a later setting can switch rules by tradition.
constexpr std::array<ExceptionRule, 12> RULES = {{
    {Dosha::NADI, "N1",
     [](const Couple& c) {
       return c.boy.moon_sign == c.girl.moon_sign && c.boy.nakshatra_idx != c.girl.nakshatra_idx;
     },
     "Both Moons in the same sign, in different nakshatras."},
    {Dosha::NADI, "N2",
     [](const Couple& c) {
       return c.boy.nakshatra_idx == c.girl.nakshatra_idx && c.boy.moon_sign != c.girl.moon_sign;
     },
     "Both Moons in the same nakshatra, in different signs."},
    {Dosha::NADI, "N3",
     [](const Couple& c) {
       return c.boy.nakshatra_idx == c.girl.nakshatra_idx && pada(c.boy) != pada(c.girl);
     },
     "Both Moons in the same nakshatra, in different padas (some traditions accept this only in "
     "need)."},
    {Dosha::NADI, "N4",
     [](const Couple& c) {
       return boy_lord(c) == girl_lord(c) || (benefic(boy_lord(c)) && benefic(girl_lord(c)));
     },
     "The Moon-sign lords are the same planet, or both are among Mercury, Jupiter and Venus."},
    {Dosha::BHAKOOTA, "B1", [](const Couple& c) { return boy_lord(c) == girl_lord(c); },
     "The Moon-sign lords are the same planet."},
    {Dosha::BHAKOOTA, "B2",
     [](const Couple& c) { return boy_lord(c) != girl_lord(c) && lords_mutual_friends(c); },
     "The Moon-sign lords are different planets and mutual friends."},
    {Dosha::GANA, "G1",
     [](const Couple& c) {
       return floor_mod(c.girl.nakshatra_idx - c.boy.nakshatra_idx, 27) + 1 > 13;
     },
     "The girl's nakshatra is beyond the 13th counted from the boy's."},
    {Dosha::GANA, "G2",
     [](const Couple& c) { return boy_lord(c) == girl_lord(c) || lords_mutual_friends(c); },
     "The Moon-sign lords are the same planet or mutual friends."},
    {Dosha::MANGAL_BOY, "K1",
     [](const Couple& c) {
       return mangal_dosha(c.boy.positions) == MangalDosha::PRESENT &&
              mangal_dosha(c.girl.positions) == MangalDosha::PRESENT;
     },
     "Both partners have Mangal dosha."},
    {Dosha::MANGAL_BOY, "K2",
     [](const Couple& c) {
       const int mars = sign_of_body(c.person(), Body::MARS);
       return mars == 1 || mars == 8 || mars == 10;
     },
     "Mars is in its own sign or exalted (Aries, Scorpio, Capricorn)."},
    {Dosha::MANGAL_BOY, "K3",
     [](const Couple& c) {
       const int house = house_from(sign_of_body(c.person(), Body::JUPITER),
                                    sign_of_body(c.person(), Body::MARS));
       return house == 1 || house == 5 || house == 7 || house == 9;
     },
     "Jupiter is with Mars or aspects it (Mars in the 1st, 5th, 7th or 9th sign from Jupiter)."},
    {Dosha::MANGAL_BOY, "K4",
     [](const Couple& c) {
       const int lagna = sign_of_body(c.person(), Body::ASCENDANT);
       return lagna == 4 || lagna == 5;
     },
     "The Lagna is Cancer or Leo."},
}};

DoshaFinding finding_of(Dosha dosha, const Couple& couple) {
  const Dosha rules_of = dosha == Dosha::MANGAL_GIRL ? Dosha::MANGAL_BOY : dosha;
  DoshaFinding finding{dosha, {}};
  for (const ExceptionRule& rule : RULES) {
    if (rule.dosha == rules_of && rule.applies(couple)) {
      finding.exceptions.push_back({rule.rule, rule.text});
    }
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
  return "";
}

std::vector<DoshaFinding> dosha_findings(const PersonChart& boy, const PersonChart& girl,
                                         KootaTables tables) {
  std::vector<DoshaFinding> findings;
  const MoonStar boy_moon{boy.moon_sign, boy.nakshatra_idx};
  const MoonStar girl_moon{girl.moon_sign, girl.nakshatra_idx};
  const Couple couple{boy, girl, Side::BOY};
  if (koota_points(Koota::NADI, boy_moon, girl_moon, tables).value == 0) {
    findings.push_back(finding_of(Dosha::NADI, couple));
  }
  if (koota_points(Koota::BHAKOOTA, boy_moon, girl_moon, tables).value == 0) {
    findings.push_back(finding_of(Dosha::BHAKOOTA, couple));
  }
  if (koota_points(Koota::GANA, boy_moon, girl_moon, tables).value <= 1) {
    findings.push_back(finding_of(Dosha::GANA, couple));
  }
  if (mangal_dosha(boy.positions) == MangalDosha::PRESENT) {
    findings.push_back(finding_of(Dosha::MANGAL_BOY, couple));
  }
  if (mangal_dosha(girl.positions) == MangalDosha::PRESENT) {
    findings.push_back(finding_of(Dosha::MANGAL_GIRL, Couple{boy, girl, Side::GIRL}));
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
