#include "app/common/settings.h"

#include <optional>
#include <string>

#include "index/setting_keys.h"

namespace orvanel {

WindowSettings read_window_settings(Database& db) {
  WindowSettings settings;
  settings.rules = match_rules_from([&](const char* name) { return read_setting(db, name); });
  settings.report_dosha_exceptions = read_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY) != "0";
  settings.report_dasha = read_setting(db, REPORT_DASHA_KEY) != std::optional<std::string>("0");
  settings.report_signature_line = read_setting(db, REPORT_SIGNATURE_LINE_KEY) != "0";
  return settings;
}

void write_window_settings(Database& db, const WindowSettings& settings) {
  for (const RuleSetting& rule : rule_settings(settings.rules)) {
    write_setting(db, std::string(rule.name), rule.value);
  }
  write_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY, settings.report_dosha_exceptions ? "1" : "0");
  write_setting(db, REPORT_DASHA_KEY, settings.report_dasha ? "1" : "0");
  write_setting(db, REPORT_SIGNATURE_LINE_KEY, settings.report_signature_line ? "1" : "0");
}

}  // namespace orvanel
