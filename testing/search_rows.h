#pragma once

// For the tests that search: chart and note rows written straight into the
// index, so that a search runs over values the test knows, and filters (for
// tests that link orvanel_index).
#include <span>
#include <string>

#include "chart/chart_file.h"
#include "index/database.h"
#include "index/row_writer.h"
#include "index/search.h"
#include "index/sqlite.h"

namespace orvanel::testing {

struct ChartRow {
  const char* fullpath;
  const char* chartname;
  int day, month, year, hour, minute;
  const char* place;
  const char* country;
  const char* note;  // nullptr: no note row
};

// Adds the rows, the file name taken from the path, and commits.
inline void insert_charts(Database& db, std::span<const ChartRow> charts) {
  RowWriter rows(db.connection());
  for (const ChartRow& c : charts) {
    const std::string path = c.fullpath;
    rows.add_chart({path, file_name_of(path), c.chartname, c.day, c.month, c.year, c.hour, c.minute,
                    c.place, c.country});
    if (c.note != nullptr) rows.add_note(path, c.note);
  }
  db.connection().commit();
}

// Filters with some fields set by `set`.
template <typename Set>
SearchFilters filters_with(Set set) {
  SearchFilters f;
  set(f);
  return f;
}

}  // namespace orvanel::testing
