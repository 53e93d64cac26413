#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/dasha.h"
#include "match/ashtakoota.h"
#include "match/dosha_exceptions.h"
#include "match/indicators.h"
#include "match/porutham.h"

// Every rule a couple's reading follows, in one record: the window's
// settings, the command line's options and the tests all make one of these.
namespace orvanel {

// The names the rules are stored under, each the name of its setting.
inline constexpr const char* KOOTA_TABLES_KEY = "koota_tables";
inline constexpr const char* MATCHING_TRADITION_KEY = "matching_tradition";
inline constexpr const char* PORUTHAM_DINA_KEY = "porutham_dina_rule";
inline constexpr const char* PORUTHAM_MANUSHYA_RAKSHASA_KEY = "porutham_manushya_rakshasa";
inline constexpr const char* PORUTHAM_RASI_TWELFTH_KEY = "porutham_rasi_twelfth";
inline constexpr const char* PORUTHAM_VASYA_EITHER_WAY_KEY = "porutham_vasya_either_way";
inline constexpr const char* PORUTHAM_RAJJU_EXCEPTION_KEY = "porutham_rajju_exception";
inline constexpr const char* PORUTHAM_MINIMUM_KEY = "porutham_minimum";
inline constexpr const char* DASHA_YEAR_DAYS_KEY = "dasha_year_days";
inline constexpr const char* DASHA_SANDHI_MONTHS_KEY = "dasha_sandhi_months";
inline constexpr const char* TARA_COUNT_KEY = "tara_count";
inline constexpr const char* VASHYA_SIGNS_KEY = "vashya_signs";
inline constexpr const char* GANA_TABLE_KEY = "gana_table";
inline constexpr const char* MANGAL_HOUSES_KEY = "mangal_houses";
inline constexpr const char* MANGAL_FROM_KEY = "mangal_from";
inline constexpr const char* DOSHA_POINTS_KEY = "dosha_points";
inline constexpr const char* GANA_EXCEPTION_AFTER_KEY = "gana_exception_after";
inline constexpr const char* VEDHA_PAIRS_KEY = "vedha_pairs";

struct MatchRules {
  // "classical" or "document": the Nadi and Rajju tables of every score, the
  // Porutham's Rajju too ("document": those of Orvanel 0.1).
  KootaTables koota_tables = KootaTables::CLASSICAL;
  // "north", "south" or "both": whether the Poruthams are shown and printed
  // beside the Ashtakoota.
  MatchingTradition tradition = MatchingTradition::NORTH;
  // "list" or "mod9"; "1" or "0" for each variant; the minimum 5 to 7.
  PoruthamRules porutham;
  // "365.2425", "365.25" or "360".
  double dasha_year_days = DEFAULT_DASHA_YEAR_DAYS;
  // Whole months 1 to 120 within which two mahadasha changes coincide.
  int dasha_sandhi_months = DEFAULT_DASHA_SANDHI_MONTHS;
  // Where traditions count differently; each default is what Orvanel gave
  // before there was a choice. "both" or "from_girl"; "whole" or "half";
  // "symmetric" or "boy_row".
  TaraCount tara_count = TaraCount::BOTH;
  VashyaSigns vashya_signs = VashyaSigns::WHOLE;
  GanaTable gana_table = GanaTable::SYMMETRIC;
  // "kept" or "restored": whether a lifted Nadi or Bhakoota dosha scores.
  DoshaPoints dosha_points = DoshaPoints::KEPT;
  // "1,4,7,8,12", "2,4,7,8,12" or "1,2,4,7,8,12"; "lagna_moon" or
  // "lagna_moon_venus"; "13", "12" or "14".
  DoshaRules doshas;
  // The Vedha pairs ("with_triad" or "thirteen") are PoruthamRules::vedha_thirteen.

  // What the koota rules read of these.
  KootaRules koota_rules() const;

  friend bool operator==(const MatchRules&, const MatchRules&) = default;
};

// One rule as stored: the setting's name and the text of its value.
struct RuleSetting {
  std::string_view name;
  std::string value;

  friend bool operator==(const RuleSetting&, const RuleSetting&) = default;
};

// Every rule of the record by its stored name, in a fixed order.
std::vector<RuleSetting> rule_settings(const MatchRules& rules);

// Sets the rule stored under `name` from its text; false, changing nothing,
// for a name that is no rule or a text that is no value of it.
bool set_rule(MatchRules& rules, std::string_view name, std::string_view value);

// The names of every rule, in the order of rule_settings.
std::vector<std::string_view> rule_names();
// The values a rule takes, in words ("both or from_girl"); nothing for a name
// that is no rule.
std::optional<std::string_view> rule_choices(std::string_view name);

// What is said of a stored rule value this version does not know: "The index
// holds gana_table = "by_row", which this version does not know (gana_table
// is symmetric or boy_row); the default is used."
std::string unknown_rule_text(const RuleSetting& setting);

// "Rules: Tara counted from the girl's star; Vashya by half signs": the
// counting rules that differ from the defaults; empty when none does.
std::string rules_line(const MatchRules& rules);

// The stored text of a setting, nothing when it is unset.
using SettingLookup = std::function<std::optional<std::string>(const char* name)>;

// The rules as stored: every rule read through `lookup`; one unset, or set to
// a text that is no value of it, keeps its default. Those texts are added to
// `unknown` when given, so that a caller can name them.
MatchRules match_rules_from(const SettingLookup& lookup,
                            std::vector<RuleSetting>* unknown = nullptr);

}  // namespace orvanel
