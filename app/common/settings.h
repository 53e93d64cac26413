#pragma once

#include "chart/dasha.h"
#include "index/chart_index.h"
#include "match/ashtakoota.h"
#include "match/porutham.h"
#include "muhurta/muhurta_rules.h"

// The settings the Settings dialog shows, as one record read from and written
// to the index database.
namespace orvanel {

struct WindowSettings {
  KootaTables koota_tables = KootaTables::CLASSICAL;
  bool report_dosha_exceptions = true;
  MatchingTradition tradition = MatchingTradition::NORTH;
  PoruthamRules porutham;
  double dasha_year_days = DEFAULT_DASHA_YEAR_DAYS;
  int dasha_sandhi_months = DEFAULT_DASHA_SANDHI_MONTHS;
  bool report_dasha = true;           // the report's Dasha section
  bool report_signature_line = true;  // under a letterhead
  muhurta::MuhurtaRules muhurta;      // the wedding dates' rules, stored by their names

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Unset or unknown values read as their defaults.
WindowSettings read_window_settings(Database& db);
void write_window_settings(Database& db, const WindowSettings& settings);

}  // namespace orvanel
