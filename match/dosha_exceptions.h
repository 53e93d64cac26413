#pragma once

#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "match/ashtakoota.h"
#include "match/indicators.h"

// The classical exceptions (parihara) that may lift a dosha found in a
// match. They are listed for the astrologer to weigh; a score changes only
// when the rules give a lifted Nadi or Bhakoota its points back.
namespace orvanel {

enum class Dosha { NADI, BHAKOOTA, GANA, MANGAL_BOY, MANGAL_GIRL };

// "Nadi", "Bhakoota", "Gana", "Mangal (boy)", "Mangal (girl)".
std::string_view dosha_name(Dosha dosha);

// One exception that applies: its rule id ("N1") and the rule in words.
struct DoshaException {
  std::string_view rule;
  std::string_view text;

  friend bool operator==(const DoshaException&, const DoshaException&) = default;
};

struct DoshaFinding {
  Dosha dosha = Dosha::NADI;
  std::vector<DoshaException> exceptions;  // those that apply, in rule order

  // "exceptions apply" when any applies, else "stands".
  std::string_view status() const { return exceptions.empty() ? "stands" : "exceptions apply"; }
};

// The rules the findings follow besides the kootas'.
struct DoshaRules {
  MangalRules mangal;
  // The count from the boy's star beyond which the girl's star lifts a Gana dosha (G1).
  int gana_exception_after = 13;

  friend bool operator==(const DoshaRules&, const DoshaRules&) = default;
};

// Each dosha present in the couple's match, in the order Nadi, Bhakoota,
// Gana, the boy's Mangal, the girl's Mangal; a dosha not present is left out.
// Nadi, Vashya and Gana follow the koota rules in use.
std::vector<DoshaFinding> dosha_findings(const PersonChart& boy, const PersonChart& girl,
                                         const KootaRules& koota_rules = {},
                                         const DoshaRules& rules = {});

// A Moon as the Nadi, Bhakoota and Gana exceptions read it.
struct MoonPlace {
  int sign = 1;       // 1..12
  int nakshatra = 0;  // 0..26
  int pada = 1;       // 1..4
};
MoonPlace moon_place(const PersonChart& chart);

// The exceptions that apply to a Nadi, Bhakoota or Gana dosha of two Moons,
// in rule order (none for a Mangal dosha, which reads the whole charts).
std::vector<DoshaException> moon_dosha_exceptions(Dosha dosha, MoonPlace boy, MoonPlace girl,
                                                  int gana_exception_after = 13);

// "Nadi: exceptions apply", then one "N1: ..." line per exception.
std::vector<std::string> dosha_finding_lines(const DoshaFinding& finding);

}  // namespace orvanel
