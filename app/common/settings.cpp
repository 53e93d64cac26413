#include "app/common/settings.h"

#include <map>
#include <optional>
#include <string>

namespace orvanel {

WindowSettings read_window_settings(Database& db) {
  WindowSettings settings;
  if (const auto tables = read_setting(db, KOOTA_TABLES_KEY)) {
    settings.koota_tables = koota_tables_named(*tables).value_or(KootaTables::CLASSICAL);
  }
  settings.report_dosha_exceptions = read_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY) != "0";
  if (const auto tradition = read_setting(db, MATCHING_TRADITION_KEY)) {
    settings.tradition = matching_tradition_named(*tradition).value_or(MatchingTradition::NORTH);
  }
  PoruthamRules& rules = settings.porutham;
  if (read_setting(db, PORUTHAM_DINA_KEY) == "mod9") rules.dina = DinaRule::MOD_NINE;
  rules.manushya_rakshasa_madhyamam = read_setting(db, PORUTHAM_MANUSHYA_RAKSHASA_KEY) == "1";
  rules.rasi_twelfth_madhyamam = read_setting(db, PORUTHAM_RASI_TWELFTH_KEY) == "1";
  rules.vasya_either_way = read_setting(db, PORUTHAM_VASYA_EITHER_WAY_KEY) == "1";
  rules.rajju_ascending_descending = read_setting(db, PORUTHAM_RAJJU_EXCEPTION_KEY) == "1";
  const std::string minimum = read_setting(db, PORUTHAM_MINIMUM_KEY).value_or("");
  if (minimum == "5" || minimum == "6" || minimum == "7") rules.minimum = minimum[0] - '0';
  if (const auto days = read_setting(db, DASHA_YEAR_DAYS_KEY)) {
    settings.dasha_year_days = dasha_year_days_named(*days).value_or(DEFAULT_DASHA_YEAR_DAYS);
  }
  if (const auto months = read_setting(db, DASHA_SANDHI_MONTHS_KEY)) {
    settings.dasha_sandhi_months =
        dasha_sandhi_months_named(*months).value_or(DEFAULT_DASHA_SANDHI_MONTHS);
  }
  settings.report_dasha = read_setting(db, REPORT_DASHA_KEY) != std::optional<std::string>("0");
  settings.report_signature_line = read_setting(db, REPORT_SIGNATURE_LINE_KEY) != "0";
  std::map<std::string, std::string> muhurta;
  for (const muhurta::RuleSetting& setting : muhurta::muhurta_settings()) {
    const std::optional<std::string> value = read_setting(db, std::string(setting.name));
    if (!value) continue;
    for (const muhurta::RuleValue& known : setting.values) {
      if (known.value == *value) muhurta[std::string(setting.name)] = *value;
    }
  }
  settings.muhurta = muhurta::muhurta_rules_from(muhurta);
  return settings;
}

void write_window_settings(Database& db, const WindowSettings& settings) {
  write_setting(db, KOOTA_TABLES_KEY, std::string(koota_tables_name(settings.koota_tables)));
  write_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY, settings.report_dosha_exceptions ? "1" : "0");
  write_setting(db, MATCHING_TRADITION_KEY,
                std::string(matching_tradition_name(settings.tradition)));
  const PoruthamRules& rules = settings.porutham;
  const auto flag = [](bool on) { return on ? "1" : "0"; };
  write_setting(db, PORUTHAM_DINA_KEY, rules.dina == DinaRule::MOD_NINE ? "mod9" : "list");
  write_setting(db, PORUTHAM_MANUSHYA_RAKSHASA_KEY, flag(rules.manushya_rakshasa_madhyamam));
  write_setting(db, PORUTHAM_RASI_TWELFTH_KEY, flag(rules.rasi_twelfth_madhyamam));
  write_setting(db, PORUTHAM_VASYA_EITHER_WAY_KEY, flag(rules.vasya_either_way));
  write_setting(db, PORUTHAM_RAJJU_EXCEPTION_KEY, flag(rules.rajju_ascending_descending));
  write_setting(db, PORUTHAM_MINIMUM_KEY, std::to_string(rules.minimum));
  write_setting(db, DASHA_YEAR_DAYS_KEY, dasha_year_days_name(settings.dasha_year_days));
  write_setting(db, DASHA_SANDHI_MONTHS_KEY, std::to_string(settings.dasha_sandhi_months));
  write_setting(db, REPORT_DASHA_KEY, settings.report_dasha ? "1" : "0");
  write_setting(db, REPORT_SIGNATURE_LINE_KEY, settings.report_signature_line ? "1" : "0");
  for (const auto& [name, value] : muhurta::rule_values(settings.muhurta)) {
    write_setting(db, name, value);
  }
}

}  // namespace orvanel
