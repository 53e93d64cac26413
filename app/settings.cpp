/*
 * Turns stored text into a WindowSettings record and back, one key per setting. Names go through
 * the same pairs of functions in both directions, so a written value reads back as itself.
 */
#include "app/settings.h"

#include <optional>
#include <string>

namespace orvanel {

WindowSettings read_window_settings(Database& db) {
  WindowSettings settings;
  if (const auto tables = read_setting(db, KOOTA_TABLES_KEY)) {
    settings.koota_tables = koota_tables_named(*tables).value_or(KootaTables::CLASSICAL);
  }
  // An unset key reads as an empty optional, which is unequal to "0", so the section is reported
  // unless it was switched off.
  settings.report_dosha_exceptions = read_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY) != "0";
  if (const auto days = read_setting(db, DASHA_YEAR_DAYS_KEY)) {
    settings.dasha_year_days = dasha_year_days_named(*days).value_or(DEFAULT_DASHA_YEAR_DAYS);
  }
  // Two fallbacks: a missing key keeps the record's own default, and unreadable text gives the
  // named one.
  if (const auto months = read_setting(db, DASHA_SANDHI_MONTHS_KEY)) {
    settings.dasha_sandhi_months =
        dasha_sandhi_months_named(*months).value_or(DEFAULT_DASHA_SANDHI_MONTHS);
  }
  settings.report_dasha = read_setting(db, REPORT_DASHA_KEY) != std::optional<std::string>("0");
  return settings;
}

void write_window_settings(Database& db, const WindowSettings& settings) {
  write_setting(db, KOOTA_TABLES_KEY, std::string(koota_tables_name(settings.koota_tables)));
  write_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY, settings.report_dosha_exceptions ? "1" : "0");
  write_setting(db, DASHA_YEAR_DAYS_KEY, dasha_year_days_name(settings.dasha_year_days));
  write_setting(db, DASHA_SANDHI_MONTHS_KEY, std::to_string(settings.dasha_sandhi_months));
  write_setting(db, REPORT_DASHA_KEY, settings.report_dasha ? "1" : "0");
}

}  // namespace orvanel
