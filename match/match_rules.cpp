#include "match/match_rules.h"

#include <array>
#include <string>

namespace orvanel {

namespace {

const char* flag(bool on) { return on ? "1" : "0"; }

std::optional<bool> flag_named(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

// One stored rule: how its value is written, and read back into the record.
struct RuleField {
  const char* name;
  std::string (*write)(const MatchRules&);
  bool (*read)(MatchRules&, std::string_view);
};

template <bool PoruthamRules::*member>
RuleField porutham_flag(const char* name) {
  return {name, [](const MatchRules& r) -> std::string { return flag(r.porutham.*member); },
          [](MatchRules& r, std::string_view text) {
            const auto on = flag_named(text);
            if (on) r.porutham.*member = *on;
            return on.has_value();
          }};
}

// A later rule is one more field of MatchRules and one more row here.
const std::array<RuleField, 10>& rule_fields() {
  static const std::array<RuleField, 10> fields = {{
      {KOOTA_TABLES_KEY,
       [](const MatchRules& r) { return std::string(koota_tables_name(r.koota_tables)); },
       [](MatchRules& r, std::string_view text) {
         const auto tables = koota_tables_named(text);
         if (tables) r.koota_tables = *tables;
         return tables.has_value();
       }},
      {MATCHING_TRADITION_KEY,
       [](const MatchRules& r) { return std::string(matching_tradition_name(r.tradition)); },
       [](MatchRules& r, std::string_view text) {
         const auto tradition = matching_tradition_named(text);
         if (tradition) r.tradition = *tradition;
         return tradition.has_value();
       }},
      {PORUTHAM_DINA_KEY,
       [](const MatchRules& r) -> std::string {
         return r.porutham.dina == DinaRule::MOD_NINE ? "mod9" : "list";
       },
       [](MatchRules& r, std::string_view text) {
         if (text != "list" && text != "mod9") return false;
         r.porutham.dina = text == "mod9" ? DinaRule::MOD_NINE : DinaRule::STAR_LIST;
         return true;
       }},
      porutham_flag<&PoruthamRules::manushya_rakshasa_madhyamam>(PORUTHAM_MANUSHYA_RAKSHASA_KEY),
      porutham_flag<&PoruthamRules::rasi_twelfth_madhyamam>(PORUTHAM_RASI_TWELFTH_KEY),
      porutham_flag<&PoruthamRules::vasya_either_way>(PORUTHAM_VASYA_EITHER_WAY_KEY),
      porutham_flag<&PoruthamRules::rajju_ascending_descending>(PORUTHAM_RAJJU_EXCEPTION_KEY),
      {PORUTHAM_MINIMUM_KEY, [](const MatchRules& r) { return std::to_string(r.porutham.minimum); },
       [](MatchRules& r, std::string_view text) {
         if (text != "5" && text != "6" && text != "7") return false;
         r.porutham.minimum = text[0] - '0';
         return true;
       }},
      {DASHA_YEAR_DAYS_KEY,
       [](const MatchRules& r) { return dasha_year_days_name(r.dasha_year_days); },
       [](MatchRules& r, std::string_view text) {
         const auto days = dasha_year_days_named(text);
         if (days) r.dasha_year_days = *days;
         return days.has_value();
       }},
      {DASHA_SANDHI_MONTHS_KEY,
       [](const MatchRules& r) { return std::to_string(r.dasha_sandhi_months); },
       [](MatchRules& r, std::string_view text) {
         const auto months = dasha_sandhi_months_named(text);
         if (months) r.dasha_sandhi_months = *months;
         return months.has_value();
       }},
  }};
  return fields;
}

}  // namespace

std::vector<RuleSetting> rule_settings(const MatchRules& rules) {
  std::vector<RuleSetting> settings;
  for (const RuleField& field : rule_fields()) settings.push_back({field.name, field.write(rules)});
  return settings;
}

bool set_rule(MatchRules& rules, std::string_view name, std::string_view value) {
  for (const RuleField& field : rule_fields()) {
    if (name == field.name) return field.read(rules, value);
  }
  return false;
}

MatchRules match_rules_from(const SettingLookup& lookup, std::vector<RuleSetting>* unknown) {
  MatchRules rules;
  for (const RuleField& field : rule_fields()) {
    const auto value = lookup(field.name);
    if (value && !field.read(rules, *value) && unknown) unknown->push_back({field.name, *value});
  }
  return rules;
}

}  // namespace orvanel
