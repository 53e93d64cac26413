/*
 * Turns a MatchRules record into named text settings and back, and words its departures from the
 * defaults for a reader. One table of rows pairs each setting's name with a writer, a reader and a
 * phrase listing the accepted values; saving, loading, single changes and listings all walk that
 * table in its order. A reader says whether it took the text and leaves the record alone when it
 * did not, so a refused value keeps the default on loading. The line of differing rules does not
 * use the table: it compares members one by one, so a new row does not show up there by itself.
 */
#include "match/match_rules.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace orvanel {

namespace {

const char* flag(bool on) { return on ? "1" : "0"; }

// Three outcomes are needed so that a stored "0" is not confused with unreadable text. The match
// is exact: "true" or "01" gives nullopt.
std::optional<bool> flag_named(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

// One stored rule: how its value is written, and read back into the record;
// the values it takes in words.
struct RuleField {
  const char* name;
  // Plain function pointers, so the lambdas in the rows may not capture; whatever they depend on
  // has to come in as a template argument.
  std::string (*write)(const MatchRules&);
  // Returns false for text it does not accept, and must then leave the record unchanged, since
  // match_rules_from relies on the default still being there.
  bool (*read)(MatchRules&, std::string_view);
  const char* choices;
};

// The member pointer is a template parameter and not a function argument because the lambdas would
// otherwise have to capture it and could no longer become function pointers.
template <bool PoruthamRules::*member>
RuleField porutham_flag(const char* name) {
  return {name, [](const MatchRules& r) -> std::string { return flag(r.porutham.*member); },
          [](MatchRules& r, std::string_view text) {
            const auto on = flag_named(text);
            if (on) r.porutham.*member = *on;
            return on.has_value();
          },
          "1 or 0"};
}

// A rule of two or three words: the member it sets and the word of each value,
// the default first.
template <typename Value, std::size_t N>
struct Words {
  std::array<std::pair<const char*, Value>, N> words;

  // A value without a word is written as the first one, so a gana_exception_after of 15 would be
  // stored as "13". Keep the default first in each table for this reason.
  const char* word_of(Value value) const {
    for (const auto& [word, v] : words) {
      if (v == value) return word;
    }
    return words[0].first;
  }
  // Compares the whole text, case included, with no trimming. For the house lists this means the
  // order and commas count too: "1,4,7,8,12" is read, "4,1,7,8,12" is not.
  std::optional<Value> value_of(std::string_view text) const {
    for (const auto& [word, v] : words) {
      if (text == word) return v;
    }
    return std::nullopt;
  }
};

constexpr Words<TaraCount, 2> TARA_COUNTS{
    {{{"both", TaraCount::BOTH}, {"from_girl", TaraCount::FROM_GIRL}}}};
constexpr Words<VashyaSigns, 2> VASHYA_SIGNS{
    {{{"whole", VashyaSigns::WHOLE}, {"half", VashyaSigns::HALF}}}};
constexpr Words<GanaTable, 2> GANA_TABLES{
    {{{"symmetric", GanaTable::SYMMETRIC}, {"boy_row", GanaTable::BOY_ROW}}}};
constexpr Words<MangalHouses, 3> MANGAL_HOUSES{
    {{{"1,4,7,8,12", MangalHouses::FIRST},
      {"2,4,7,8,12", MangalHouses::SECOND},
      {"1,2,4,7,8,12", MangalHouses::FIRST_AND_SECOND}}}};
constexpr Words<MangalFrom, 2> MANGAL_FROM{
    {{{"lagna_moon", MangalFrom::LAGNA_MOON}, {"lagna_moon_venus", MangalFrom::LAGNA_MOON_VENUS}}}};
constexpr Words<DoshaPoints, 2> DOSHA_POINTS{
    {{{"kept", DoshaPoints::KEPT}, {"restored", DoshaPoints::RESTORED}}}};
// The words here are numbers, but still a closed list: only 12, 13 and 14 can be read back, with
// 13 first as the default.
constexpr Words<int, 3> GANA_EXCEPTION_AFTER{{{{"13", 13}, {"12", 12}, {"14", 14}}}};
constexpr Words<bool, 2> VEDHA_PAIRS{{{{"with_triad", false}, {"thirteen", true}}}};

// The row of a rule named by words, over the member `get` gives.
template <auto& words, auto get>
RuleField worded(const char* name, const char* choices) {
  return {name, [](const MatchRules& r) -> std::string { return words.word_of(get(r)); },
          [](MatchRules& r, std::string_view text) {
            const auto value = words.value_of(text);
            if (value) get(r) = *value;
            return value.has_value();
          },
          choices};
}

// A later rule is one more field of MatchRules and one more row here.
const std::array<RuleField, 18>& rule_fields() {
  static const std::array<RuleField, 18> fields = {
      {{KOOTA_TABLES_KEY,
        [](const MatchRules& r) { return std::string(koota_tables_name(r.koota_tables)); },
        [](MatchRules& r, std::string_view text) {
          const auto tables = koota_tables_named(text);
          if (tables) r.koota_tables = *tables;
          return tables.has_value();
        },
        "classical or document"},
       {MATCHING_TRADITION_KEY,
        [](const MatchRules& r) { return std::string(matching_tradition_name(r.tradition)); },
        [](MatchRules& r, std::string_view text) {
          const auto tradition = matching_tradition_named(text);
          if (tradition) r.tradition = *tradition;
          return tradition.has_value();
        },
        "north, south or both"},
       {PORUTHAM_DINA_KEY,
        [](const MatchRules& r) -> std::string {
          return r.porutham.dina == DinaRule::MOD_NINE ? "mod9" : "list";
        },
        [](MatchRules& r, std::string_view text) {
          // Both words are tested first, because the next line takes everything other than "mod9"
          // as the star list.
          if (text != "list" && text != "mod9") return false;
          r.porutham.dina = text == "mod9" ? DinaRule::MOD_NINE : DinaRule::STAR_LIST;
          return true;
        },
        "list or mod9"},
       porutham_flag<&PoruthamRules::manushya_rakshasa_madhyamam>(PORUTHAM_MANUSHYA_RAKSHASA_KEY),
       porutham_flag<&PoruthamRules::rasi_twelfth_madhyamam>(PORUTHAM_RASI_TWELFTH_KEY),
       porutham_flag<&PoruthamRules::vasya_either_way>(PORUTHAM_VASYA_EITHER_WAY_KEY),
       porutham_flag<&PoruthamRules::rajju_ascending_descending>(PORUTHAM_RAJJU_EXCEPTION_KEY),
       {PORUTHAM_MINIMUM_KEY,
        [](const MatchRules& r) { return std::to_string(r.porutham.minimum); },
        [](MatchRules& r, std::string_view text) {
          if (text != "5" && text != "6" && text != "7") return false;
          // The check above leaves exactly one digit, so subtracting '0' gives its value: "6"
          // becomes 6.
          r.porutham.minimum = text[0] - '0';
          return true;
        },
        "5, 6 or 7"},
       {DASHA_YEAR_DAYS_KEY,
        [](const MatchRules& r) { return dasha_year_days_name(r.dasha_year_days); },
        [](MatchRules& r, std::string_view text) {
          const auto days = dasha_year_days_named(text);
          if (days) r.dasha_year_days = *days;
          return days.has_value();
        },
        "365.2425, 365.25 or 360"},
       {DASHA_SANDHI_MONTHS_KEY,
        [](const MatchRules& r) { return std::to_string(r.dasha_sandhi_months); },
        [](MatchRules& r, std::string_view text) {
          const auto months = dasha_sandhi_months_named(text);
          if (months) r.dasha_sandhi_months = *months;
          return months.has_value();
        },
        "a whole number of months from 1 to 120"},
       worded < TARA_COUNTS, [](auto& r) -> auto& {return r.tara_count;
}
> (TARA_COUNT_KEY, "both or from_girl"), worded < VASHYA_SIGNS, [](auto& r) -> auto& {
  return r.vashya_signs;
}
> (VASHYA_SIGNS_KEY, "whole or half"), worded < GANA_TABLES, [](auto& r) -> auto& {
  return r.gana_table;
}
> (GANA_TABLE_KEY, "symmetric or boy_row"), worded < MANGAL_HOUSES, [](auto& r) -> auto& {
  return r.doshas.mangal.houses;
}
> (MANGAL_HOUSES_KEY, "1,4,7,8,12, 2,4,7,8,12 or 1,2,4,7,8,12"), worded < MANGAL_FROM,
    [](auto& r) -> auto& {
  return r.doshas.mangal.from;
}
> (MANGAL_FROM_KEY, "lagna_moon or lagna_moon_venus"), worded < DOSHA_POINTS, [](auto& r) -> auto& {
  return r.dosha_points;
}
> (DOSHA_POINTS_KEY, "kept or restored"), worded < GANA_EXCEPTION_AFTER, [](auto& r) -> auto& {
  return r.doshas.gana_exception_after;
}
> (GANA_EXCEPTION_AFTER_KEY, "13, 12 or 14"), worded < VEDHA_PAIRS, [](auto& r) -> auto& {
  // A bool member handled as a two-word rule: "thirteen" sets it to true and "with_triad" to
  // false.
  return r.porutham.vedha_thirteen;
}
> (VEDHA_PAIRS_KEY, "with_triad or thirteen"),
}  // namespace
};  // namespace orvanel
return fields;
}

}  // namespace

// Gathers the settings that koota scoring takes. The tables go in through the constructor and the
// other four are copied by hand, so a further koota rule kept in MatchRules needs its own line
// here, or scoring goes on with the KootaRules default.
KootaRules MatchRules::koota_rules() const {
  KootaRules rules(koota_tables);
  rules.tara_count = tara_count;
  rules.vashya_signs = vashya_signs;
  rules.gana_table = gana_table;
  rules.dosha_points = dosha_points;
  return rules;
}

// Writes every row, including rules still at their default, so the stored settings spell out the
// complete choice.
std::vector<RuleSetting> rule_settings(const MatchRules& rules) {
  std::vector<RuleSetting> settings;
  for (const RuleField& field : rule_fields()) settings.push_back({field.name, field.write(rules)});
  return settings;
}

// False means either that no row has this name or that its reader refused the value; in both cases
// the record is unchanged.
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
    // The reader runs before `unknown` is tested, so values are applied even when the caller
    // passes null and does not want the refused ones. A setting the lookup does not find is not
    // reported; it just keeps its default.
    if (value && !field.read(rules, *value) && unknown) unknown->push_back({field.name, *value});
  }
  return rules;
}

std::vector<std::string_view> rule_names() {
  std::vector<std::string_view> names;
  for (const RuleField& field : rule_fields()) names.emplace_back(field.name);
  return names;
}

// Gives nullopt for a name without a row, which tells it apart from a known rule.
std::optional<std::string_view> rule_choices(std::string_view name) {
  for (const RuleField& field : rule_fields()) {
    if (name == field.name) return field.choices;
  }
  return std::nullopt;
}

std::string unknown_rule_text(const RuleSetting& setting) {
  const std::string name(setting.name);
  return "The index holds " + name + " = \"" + setting.value +
         "\", which this version does not know (" + name + " is " +
         std::string(rule_choices(name).value_or("")) + "); the default is used.";
}

// A two-valued rule that differs from its default can only hold the other value, so its phrase is
// fixed; the rules with three values have to look at which one is set. With Tara from the girl's
// star and a Gana limit of 12, the line reads "Rules: Tara counted from the girl's star; Gana
// dosha lifted beyond the 12th star".
std::string rules_line(const MatchRules& rules) {
  const MatchRules defaults;
  std::vector<std::string> differ;
  if (rules.tara_count != defaults.tara_count)
    differ.emplace_back("Tara counted from the girl's star");
  if (rules.vashya_signs != defaults.vashya_signs) differ.emplace_back("Vashya by half signs");
  if (rules.gana_table != defaults.gana_table)
    differ.emplace_back("Gana with the boy's gana as the row");
  if (rules.doshas.mangal.houses != defaults.doshas.mangal.houses) {
    // FIRST is the default and has been ruled out by the test above, which leaves two lists to
    // choose between.
    differ.push_back(std::string("Mangal dosha in houses ") +
                     (rules.doshas.mangal.houses == MangalHouses::SECOND ? "2, 4, 7, 8, 12"
                                                                         : "1, 2, 4, 7, 8, 12"));
  }
  if (rules.doshas.mangal.from != defaults.doshas.mangal.from) {
    differ.emplace_back("Mangal counted from Venus too");
  }
  if (rules.dosha_points != defaults.dosha_points) {
    differ.emplace_back("Nadi and Bhakoota points restored by an exception");
  }
  if (rules.doshas.gana_exception_after != defaults.doshas.gana_exception_after) {
    differ.push_back("Gana dosha lifted beyond the " +
                     std::to_string(rules.doshas.gana_exception_after) + "th star");
  }
  if (rules.porutham.vedha_thirteen != defaults.porutham.vedha_thirteen) {
    differ.emplace_back("Vedha of Mrigashira with Dhanishta only");
  }
  // An empty result means that none of the rules compared above departs from its default, so no
  // bare "Rules: " is returned.
  if (differ.empty()) return "";
  std::string line = "Rules: ";
  for (std::size_t i = 0; i < differ.size(); ++i) line += (i == 0 ? "" : "; ") + differ[i];
  return line;
}

}  // namespace orvanel
