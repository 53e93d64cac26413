#include "index/added_charts.h"

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "base/file_system.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "chart/person_chart.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/row_writer.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

// One chart and its note, inside the caller's transaction, under the
// spelling a pass gives it, so that the pass finds it as its own.
bool add_one_chart(sqlite::Connection& sql, RowWriter& rows, const std::string& typed_path) {
  const std::string path = canonical_chart_path(typed_path);
  // Stat before reading, as a pass does: a change meanwhile is read again.
  const std::optional<FileStat> chart_stat = stat_file(path);
  const ChartFileReading reading = read_chart_file(path);
  const std::optional<ChartIndexRecord>& record = reading.record;
  if (!record) return false;
  const bool calculable = reading.birth && !calculation_refusal(path, *reading.birth);
  rows.add_chart(*record);
  sqlite::Statement added = sql.prepare("SELECT changes()");
  const bool new_row = added.step() && added.column_int(0) > 0;
  // The note beside it, by the name a pass looks for.
  const std::string& full = record->fullpath;
  const std::string note_path =
      full.substr(0, full.size() - record->filename.size()) + record->chartname + ".txt";
  const std::optional<FileStat> note_stat = stat_file(note_path);
  InputFile note(note_path);
  bool note_kept = false;
  if (note.is_open()) {
    // A chart new to the index has no note in it (notes go with their
    // charts), so only a known one is looked for: the look-up scans every
    // note, which for a thousand charts added at once would be slow.
    bool noted = false;
    if (!new_row) {
      sqlite::Statement has_note = sql.prepare("SELECT 1 FROM main.notes_fts WHERE fullpath = ?");
      has_note.bind(1, full);
      noted = has_note.step();
    }
    if (const std::optional<std::string> bytes = note.read_rest(NOTE_TEXT_LIMIT); bytes && !noted) {
      rows.add_note(full, note_text(*bytes));
      note_kept = true;
    }
  }
  if (new_row) {
    // What the next pass compares with, so that it need not read the file again.
    sqlite::Statement stamp = sql.prepare(
        "UPDATE main.charts SET file_size = ?, file_mtime_ns = ?, note_size = ?, "
        "note_mtime_ns = ?, can_calculate = ? WHERE fullpath = ?");
    const auto bind_stat = [&](int first, const std::optional<FileStat>& stat) {
      if (stat) {
        stamp.bind(first, stat->size).bind(first + 1, stat->mtime_ns);
      } else {
        stamp.bind_null(first).bind_null(first + 1);
      }
    };
    bind_stat(1, chart_stat);
    bind_stat(3, note_kept ? note_stat : std::nullopt);
    stamp.bind(5, std::int64_t{calculable ? 1 : 0}).bind(6, full);
    stamp.step();
  }
  return true;
}

}  // namespace

std::vector<bool> add_chart_files(Database& db, const std::vector<std::string>& paths) {
  std::vector<bool> added;
  added.reserve(paths.size());
  sqlite::Connection& sql = db.connection();
  if (!sql.begin_write()) throw IndexInUse();
  try {
    RowWriter rows(sql);
    for (const std::string& path : paths) added.push_back(add_one_chart(sql, rows, path));
    sql.commit();
  } catch (...) {
    sql.rollback();
    throw;
  }
  return added;
}

bool add_chart_file(Database& db, const std::string& path) {
  const ChartFileReading reading = read_chart_file(path);
  if (!reading.record) return false;
  return add_chart_files(db, {path}).front();
}

std::vector<IndexedPlace> indexed_places(Database& db) {
  sqlite::Statement rows = db.connection().prepare(
      "SELECT place, country, MIN(fullpath), COUNT(*) FROM main.charts "
      "WHERE place <> '' GROUP BY place, country ORDER BY COUNT(*) DESC, place, country");
  std::vector<IndexedPlace> places;
  while (rows.step()) {
    places.push_back({rows.column_text(0), rows.column_text(1), rows.column_text(2)});
  }
  return places;
}

}  // namespace orvanel
