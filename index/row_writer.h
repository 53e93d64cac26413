#pragma once

#include <string>
#include <string_view>

#include "chart/chart_file.h"
#include "index/sqlite.h"

namespace orvanel {

// Binds the record's ten fields to parameters 1 to 10, in the order of the
// charts table's columns.
void bind_chart_record(sqlite::Statement& statement, const ChartIndexRecord& record);

// A note's bytes (at most NOTE_TEXT_LIMIT of them) as the index keeps them:
// UTF-8 as it is, with a character cut in two at the limit dropped; a note
// that is not UTF-8, read as Windows-1252; line ends made LF.
std::string note_text(std::string_view bytes);

// The index's two inserts, prepared once: how a pass stores a chart and its
// note, and how the tests fill an index without chart files. Nothing is
// committed here.
class RowWriter {
 public:
  explicit RowWriter(sqlite::Connection& db);

  // Kept as it is when a row with the same fullpath exists.
  void add_chart(const ChartIndexRecord& record);
  // Always a new row: whether the chart has one already is the caller's
  // question, since the full-text table has no index on its paths.
  void add_note(const std::string& fullpath, const std::string& text);

 private:
  sqlite::Statement insert_chart_;
  sqlite::Statement insert_note_;
};

}  // namespace orvanel
