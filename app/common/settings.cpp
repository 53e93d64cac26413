/*
 * Moves the settings record between the index database and memory, each setting under its own name
 * as a string. Reading starts from a default record and lets missing or unknown values fall back,
 * so a database without settings still gives a full record.
 */
#include "app/common/settings.h"

#include <map>
#include <optional>
#include <string>

#include "index/setting_keys.h"

namespace orvanel {

WindowSettings read_window_settings(Database& db) {
  WindowSettings settings;
  settings.rules = match_rules_from([&](const char* name) { return read_setting(db, name); },
                                    &settings.unknown_rules);
  // Only a stored 0 turns a report part off: an unset name compares unequal to it and reads as on,
  // as does any other text.
  settings.report_dosha_exceptions = read_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY) != "0";
  settings.report_dasha = read_setting(db, REPORT_DASHA_KEY) != std::optional<std::string>("0");
  settings.report_signature_line = read_setting(db, REPORT_SIGNATURE_LINE_KEY) != "0";
  std::map<std::string, std::string> muhurta;
  for (const muhurta::RuleSetting& setting : muhurta::muhurta_settings()) {
    const std::optional<std::string> value = read_setting(db, std::string(setting.name));
    if (!value) continue;
    for (const muhurta::RuleValue& known : setting.values) {
      // A value not listed for its rule stays out of the map, as if unset; unlike a matching
      // rule's, it is not reported in unknown_rules.
      if (known.value == *value) muhurta[std::string(setting.name)] = *value;
    }
  }
  settings.muhurta = muhurta::muhurta_rules_from(muhurta);
  return settings;
}

void write_window_settings(Database& db, const WindowSettings& settings) {
  for (const RuleSetting& rule : rule_settings(settings.rules)) {
    write_setting(db, std::string(rule.name), rule.value);
  }
  write_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY, settings.report_dosha_exceptions ? "1" : "0");
  write_setting(db, REPORT_DASHA_KEY, settings.report_dasha ? "1" : "0");
  write_setting(db, REPORT_SIGNATURE_LINE_KEY, settings.report_signature_line ? "1" : "0");
  for (const auto& [name, value] : muhurta::rule_values(settings.muhurta)) {
    write_setting(db, name, value);
  }
}

}  // namespace orvanel
