/*
 * Keeps the table of named wedding-date settings and converts between it and a MuhurtaRules. Text
 * goes in through muhurta_rules_from, which finds each value's position in the table and sets a
 * field from it; rule_values turns the fields back into positions and reads the names out, and
 * rule_descriptions looks up the notes for those. The conversions work on positions, not on the
 * value's text, so reordering the table changes what a choice means unless both are changed with
 * it.
 */
#include "muhurta/muhurta_rules.h"

#include "base/error.h"

namespace orvanel::muhurta {

const std::vector<RuleSetting>& muhurta_settings() {
  // Built on the first call and kept for the life of the program, so references into it stay
  // valid. The first value of each setting must agree with the field's default in MuhurtaRules.
  static const std::vector<RuleSetting> settings = {
      {"sunrise",
       "Sunrise",
       "Sunrise and sunset, where the day and its eighths begin",
       {{"upper_limb", "the Sun's upper limb with refraction, as printed panchangas"},
        {"hindu", "the centre of the Sun's disc without refraction (the classical Hindu rising)"}}},
      {"muhurta_tithi",
       "Tithis",
       "Which tithis a wedding may fall on",
       {{"classical", "tithis 2, 3, 5, 7, 10, 11 and 13 of either paksha"},
        {"not_rikta", "any tithi but the Rikta (4, 9, 14), Purnima and Amavasya"}}},
      {"muhurta_weekday",
       "Weekdays",
       "Which weekdays are avoided",
       {{"not_tuesday_saturday", "not Tuesday or Saturday"},
        {"not_sunday_either", "not Sunday, Tuesday or Saturday"}}},
      {"muhurta_sun_sign",
       "Solar months",
       "The solar months in which weddings are held",
       {{"not_sagittarius_pisces", "not while the Sun is in Sagittarius or Pisces"},
        {"strict",
         "only while the Sun is in Aries, Taurus, Gemini, Scorpio, Capricorn or Aquarius"},
        {"tamil", "not while the Sun is in Cancer, Sagittarius or Pisces (the Tamil custom)"}}},
      {"muhurta_holashtak",
       "Holashtak",
       "Holashtak, the eight days before Holi, which not every region keeps",
       {{"avoided", "Holashtak (Phalguna Shukla 8 to Purnima) avoided"},
        {"ignored", "Holashtak not kept"}}},
      {"muhurta_janma_tara",
       "Janma tara",
       "The person's own star (the 1st tara) on the day",
       {{"allowed", "Tarabala refuses the 3rd, 5th and 7th taras"},
        {"avoided", "Tarabala refuses the 1st, 3rd, 5th and 7th taras"}}},
      {"muhurta_abhijit",
       "Abhijit",
       "Abhijit muhurta on a day whose lagnas all fail",
       {{"offered", "Abhijit muhurta offered on a day with no passing window"},
        {"not_offered", "a day with no passing window is rejected"}}},
  };
  return settings;
}

namespace {

// An exact, case-sensitive match. On a miss the loop runs a second time to list the names for the
// error, so an unknown name never yields a setting.
const RuleSetting& setting_named(std::string_view name) {
  for (const RuleSetting& setting : muhurta_settings()) {
    if (setting.name == name) return setting;
  }
  std::string names;
  for (const RuleSetting& setting : muhurta_settings()) {
    names += (names.empty() ? "" : ", ") + std::string(setting.name);
  }
  throw Error("There is no wedding-date rule \"" + std::string(name) + "\"; the rules are " +
              names + ".");
}

// The list of values grows while searching; by the time the throw is reached it holds them all.
std::size_t value_index(const RuleSetting& setting, const std::string& value) {
  std::string values;
  for (std::size_t i = 0; i < setting.values.size(); ++i) {
    if (setting.values[i].value == value) return i;
    values += (values.empty() ? "" : ", ") + std::string(setting.values[i].value);
  }
  throw Error("The rule " + std::string(setting.name) + " has no value \"" + value +
              "\"; its values are " + values + ".");
}

}  // namespace

MuhurtaRules muhurta_rules_from(const std::map<std::string, std::string>& values) {
  // Starts from the defaults, so an empty map gives the default rules. A bad pair throws out of
  // the loop and no half-filled rules are returned.
  MuhurtaRules rules;
  for (const auto& [name, value] : values) {
    const RuleSetting& setting = setting_named(name);
    const std::size_t index = value_index(setting, value);
    // For a setting of two values, any index but the tested one means the other choice; a third
    // value in the table would need its own case here.
    if (name == "sunrise") {
      rules.sunrise = index == 0 ? ephemeris::SunEdge::UPPER_LIMB : ephemeris::SunEdge::HINDU;
    } else if (name == "muhurta_tithi") {
      rules.tithi = index == 0 ? TithiRule::CLASSICAL : TithiRule::NOT_RIKTA;
    } else if (name == "muhurta_weekday") {
      rules.weekday =
          index == 0 ? WeekdayRule::NOT_TUESDAY_SATURDAY : WeekdayRule::NOT_SUNDAY_EITHER;
    } else if (name == "muhurta_sun_sign") {
      // The cast needs SunSignRule in the order of the table: "tamil" is at index 2, and 2 is
      // TAMIL.
      rules.sun_sign = static_cast<SunSignRule>(index);
    } else if (name == "muhurta_holashtak") {
      rules.holashtak = index == 0;
    } else if (name == "muhurta_janma_tara") {
      // Tested against 1, unlike the other two flags: "allowed" comes first in the table and
      // stands for false.
      rules.janma_tara_bad = index == 1;
    } else if (name == "muhurta_abhijit") {
      rules.abhijit_fallback = index == 0;
    }
  }
  return rules;
}

std::vector<std::pair<std::string, std::string>> rule_values(const MuhurtaRules& rules) {
  // One index per setting, in the order of muhurta_settings(), and the inverse of the tests in
  // muhurta_rules_from. A new setting needs its entry at the same place, since the loop below
  // reads chosen[i] for every row.
  const std::vector<std::size_t> chosen = {
      rules.sunrise == ephemeris::SunEdge::UPPER_LIMB ? 0u : 1u,
      rules.tithi == TithiRule::CLASSICAL ? 0u : 1u,
      rules.weekday == WeekdayRule::NOT_TUESDAY_SATURDAY ? 0u : 1u,
      static_cast<std::size_t>(rules.sun_sign),
      rules.holashtak ? 0u : 1u,
      rules.janma_tara_bad ? 1u : 0u,
      rules.abhijit_fallback ? 0u : 1u,
  };
  std::vector<std::pair<std::string, std::string>> values;
  const std::vector<RuleSetting>& settings = muhurta_settings();
  for (std::size_t i = 0; i < settings.size(); ++i) {
    values.emplace_back(std::string(settings[i].name),
                        std::string(settings[i].values[chosen[i]].value));
  }
  return values;
}

std::vector<std::string> rule_descriptions(const MuhurtaRules& rules) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : rule_values(rules)) {
    // These names and values come from the table itself, so neither lookup throws here.
    const RuleSetting& setting = setting_named(name);
    lines.emplace_back(setting.values[value_index(setting, value)].note);
  }
  return lines;
}

}  // namespace orvanel::muhurta
