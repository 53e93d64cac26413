#pragma once

// For the index tests that compare a database before and after (they link
// orvanel_index).
#include <ostream>
#include <string>
#include <vector>

#include "index/database.h"
#include "index/indexing.h"
#include "index/sqlite.h"

namespace orvanel::testing {

// The three counts every pass reports, for comparing at a glance.
struct Totals {
  long long total = 0;
  long long indexed = 0;
  long long failed = 0;

  friend bool operator==(const Totals&, const Totals&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Totals& t) {
    return out << "{total " << t.total << ", indexed " << t.indexed << ", failed " << t.failed
               << "}";
  }
};

inline Totals totals(const IndexCounts& counts) {
  return {counts.total, counts.indexed, counts.failed};
}

// Every row of both tables, in a fixed order.
inline std::vector<std::string> all_rows(Database& db) {
  std::vector<std::string> rows;
  sqlite::Statement charts = db.connection().prepare(
      "SELECT id, fullpath, filename, chartname, day, month, year, hour, minute, place, country "
      "FROM charts ORDER BY id");
  while (charts.step()) {
    std::string row;
    for (int i = 0; i < 11; ++i) row += charts.column_text(i) + "|";
    rows.push_back(row);
  }
  sqlite::Statement notes =
      db.connection().prepare("SELECT rowid, fullpath, note_content FROM notes_fts ORDER BY rowid");
  while (notes.step())
    rows.push_back(notes.column_text(0) + "|" + notes.column_text(1) + "|" + notes.column_text(2));
  return rows;
}

// What PRAGMA integrity_check says: "ok" for a sound file.
inline std::string integrity(Database& db) {
  sqlite::Statement check = db.connection().prepare("PRAGMA integrity_check");
  std::string result;
  while (check.step()) result += check.column_text(0);
  return result;
}

}  // namespace orvanel::testing
