#include "index/row_writer.h"

namespace orvanel {

RowWriter::RowWriter(sqlite::Connection& db)
    : insert_chart_(db.prepare(
          "INSERT OR IGNORE INTO main.charts (fullpath, filename, chartname, day, month, year, "
          "hour, minute, place, country) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
      insert_note_(
          db.prepare("INSERT INTO main.notes_fts (fullpath, note_content) VALUES (?, ?)")) {}

void bind_chart_record(sqlite::Statement& statement, const ChartIndexRecord& r) {
  statement.bind(1, r.fullpath)
      .bind(2, r.filename)
      .bind(3, r.chartname)
      .bind(4, r.day)
      .bind(5, r.month)
      .bind(6, r.year)
      .bind(7, r.hour)
      .bind(8, r.minute)
      .bind(9, r.place)
      .bind(10, r.country);
}

void RowWriter::add_chart(const ChartIndexRecord& r) {
  insert_chart_.reset();
  bind_chart_record(insert_chart_, r);
  insert_chart_.step();
}

void RowWriter::add_note(const std::string& fullpath, const std::string& text) {
  insert_note_.reset();
  insert_note_.bind(1, fullpath).bind(2, text);
  insert_note_.step();
}

}  // namespace orvanel
