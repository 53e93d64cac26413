#include "app/settings.h"

#include <string>

namespace orvanel {

WindowSettings read_window_settings(Database& db) {
  WindowSettings settings;
  if (const auto tables = read_setting(db, KOOTA_TABLES_KEY)) {
    settings.koota_tables = koota_tables_named(*tables).value_or(KootaTables::CLASSICAL);
  }
  settings.report_dosha_exceptions = read_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY) != "0";
  return settings;
}

void write_window_settings(Database& db, const WindowSettings& settings) {
  write_setting(db, KOOTA_TABLES_KEY, std::string(koota_tables_name(settings.koota_tables)));
  write_setting(db, REPORT_DOSHA_EXCEPTIONS_KEY, settings.report_dosha_exceptions ? "1" : "0");
}

}  // namespace orvanel
