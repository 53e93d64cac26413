#pragma once

// For the search tests: chart and note rows written straight into the index
// tables, so that a search runs over values the test knows, and filters.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "chart/chart_file.h"
#include "index/chart_index.h"
#include "index/sqlite.h"

namespace orvanel::test {

struct ChartRow {
  const char* fullpath;
  const char* chartname;
  int day, month, year, hour, minute;
  const char* place;
  const char* country;
  const char* note;  // nullptr: no note row
};

// Adds the rows (the file name taken from the path) and commits.
inline void insert_charts(Database& db, std::span<const ChartRow> rows) {
  Statement chart = db.prepare(
      "INSERT INTO charts (fullpath, filename, chartname, day, month, year, hour, minute, place, "
      "country) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Statement note = db.prepare("INSERT INTO notes_fts (fullpath, note_content) VALUES (?, ?)");
  for (const ChartRow& row : rows) {
    const std::string path = row.fullpath;
    chart.reset();
    chart.bind(1, path)
        .bind(2, file_name_of(path))
        .bind(3, std::string_view(row.chartname))
        .bind(4, std::int64_t{row.day})
        .bind(5, std::int64_t{row.month})
        .bind(6, std::int64_t{row.year})
        .bind(7, std::int64_t{row.hour})
        .bind(8, std::int64_t{row.minute})
        .bind(9, std::string_view(row.place))
        .bind(10, std::string_view(row.country));
    chart.step();
    if (row.note != nullptr) {
      note.reset();
      note.bind(1, path).bind(2, std::string_view(row.note));
      note.step();
    }
  }
  db.commit();
}

// Filters with some fields set by `set`.
template <typename Set>
SearchFilters filters_with(Set set) {
  SearchFilters f;
  set(f);
  return f;
}

}  // namespace orvanel::test
