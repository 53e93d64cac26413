#pragma once

#include "index/chart_index.h"
#include "match/ashtakoota.h"
#include "match/porutham.h"

// The settings the Settings dialog shows, as one record read from and written
// to the index database.
namespace orvanel {

struct WindowSettings {
  KootaTables koota_tables = KootaTables::CLASSICAL;
  bool report_dosha_exceptions = true;
  MatchingTradition tradition = MatchingTradition::NORTH;
  PoruthamRules porutham;

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Unset or unknown values read as their defaults.
WindowSettings read_window_settings(Database& db);
void write_window_settings(Database& db, const WindowSettings& settings);

}  // namespace orvanel
