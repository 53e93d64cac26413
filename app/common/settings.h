#pragma once

#include "index/database.h"
#include "match/match_rules.h"
#include "muhurta/muhurta_rules.h"

// The settings the Settings dialog shows, as one record read from and written
// to the index database.
namespace orvanel {

struct WindowSettings {
  MatchRules rules;  // every rule of matching
  bool report_dosha_exceptions = true;
  bool report_dasha = true;           // the report's Dasha section
  bool report_signature_line = true;  // under a letterhead
  // Stored rule values this version does not know, read as their defaults.
  std::vector<RuleSetting> unknown_rules;
  muhurta::MuhurtaRules muhurta;  // the wedding dates' rules, stored by their names

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Unset or unknown values read as their defaults; the rules through
// match_rules_from, as the command line reads them.
WindowSettings read_window_settings(Database& db);
void write_window_settings(Database& db, const WindowSettings& settings);

}  // namespace orvanel
