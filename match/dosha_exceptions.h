#pragma once

#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "match/ashtakoota.h"

// The classical exceptions (parihara) that may lift a dosha found in a
// match. They are listed for the astrologer to weigh; no score changes.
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

// Each dosha present in the couple's match, in the order Nadi, Bhakoota,
// Gana, the boy's Mangal, the girl's Mangal; a dosha not present is left out.
// Nadi follows the tables in use.
std::vector<DoshaFinding> dosha_findings(const PersonChart& boy, const PersonChart& girl,
                                         KootaTables tables = KootaTables::CLASSICAL);

// "Nadi: exceptions apply", then one "N1: ..." line per exception.
std::vector<std::string> dosha_finding_lines(const DoshaFinding& finding);

}  // namespace orvanel
