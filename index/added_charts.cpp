#include <map>
#include <tuple>

#include "base/file_system.h"
#include "base/text.h"
#include "index/chart_index.h"
#include "index/row_writer.h"
#include "index/sqlite.h"

namespace orvanel {

bool add_chart_file(Database& db, const std::string& path) {
  const std::optional<ChartIndexRecord> record = process_file_indexing(path);
  if (!record) return false;
  sqlite::Connection& sql = db.connection();
  if (!sql.begin_write()) throw IndexInUse();
  try {
    RowWriter rows(sql);
    rows.add_chart(*record);
    // The note beside it, by the name a pass looks for.
    const std::string& full = record->fullpath;
    const std::string note_path =
        full.substr(0, full.size() - record->filename.size()) + record->chartname + ".txt";
    InputFile note(note_path);
    if (note.is_open()) {
      sqlite::Statement has_note = sql.prepare("SELECT 1 FROM main.notes_fts WHERE fullpath = ?");
      has_note.bind(1, full);
      const bool noted = has_note.step();
      has_note.reset();
      if (const std::optional<std::string> bytes = note.read_rest(); bytes && !noted) {
        rows.add_note(full, normalize_line_ends(decode_utf8_lossy(*bytes)));
      }
    }
    sql.commit();
  } catch (...) {
    sql.rollback();
    throw;
  }
  return true;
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
