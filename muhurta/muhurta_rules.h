#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ephemeris.h"

// The rules of the panchanga and the wedding dates where the sources differ,
// as named settings: stored in the index like the others, chosen in the
// Settings dialog, and given on the command line as --rule NAME=VALUE.
namespace orvanel::muhurta {

struct RuleValue {
  std::string_view value;
  std::string_view note;  // what choosing it means, for the dialog and the list
};

struct RuleSetting {
  std::string_view name;          // the setting's key
  std::string_view title;         // "Tithis", for a form's label
  std::string_view note;          // one line: what it decides
  std::vector<RuleValue> values;  // the default first
};

const std::vector<RuleSetting>& muhurta_settings();

enum class TithiRule { CLASSICAL, NOT_RIKTA };
enum class WeekdayRule { NOT_TUESDAY_SATURDAY, NOT_SUNDAY_EITHER };
// Not "STRICT": windows.h defines that word as a macro.
enum class SunSignRule { NOT_SAGITTARIUS_PISCES, SIX_SIGNS_ONLY, TAMIL };

struct MuhurtaRules {
  ephemeris::SunEdge sunrise = ephemeris::SunEdge::UPPER_LIMB;
  TithiRule tithi = TithiRule::CLASSICAL;
  WeekdayRule weekday = WeekdayRule::NOT_TUESDAY_SATURDAY;
  SunSignRule sun_sign = SunSignRule::NOT_SAGITTARIUS_PISCES;
  bool holashtak = true;         // Phalguna Shukla 8 to Purnima avoided
  bool janma_tara_bad = false;   // the 1st tara avoided as well
  bool abhijit_fallback = true;  // Abhijit offered on a day with no passing window

  friend bool operator==(const MuhurtaRules&, const MuhurtaRules&) = default;
};

// The rules from setting values by name. A name that is no setting, or a
// value it does not have, throws orvanel::Error naming the choices; a setting
// not given keeps its default.
MuhurtaRules muhurta_rules_from(const std::map<std::string, std::string>& values);
// Each setting's value under these rules, in the order of muhurta_settings().
std::vector<std::pair<std::string, std::string>> rule_values(const MuhurtaRules& rules);
// The note of each value in force, for a list that says which rules it used.
std::vector<std::string> rule_descriptions(const MuhurtaRules& rules);

}  // namespace orvanel::muhurta
