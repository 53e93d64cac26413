/*
 * Turns the bytes of a note into UTF-8 text, and writes chart and note rows through two statements
 * prepared once and used again for each row. note_text() needs no database.
 */
#include "index/row_writer.h"

#include "base/text.h"
#include "index/database.h"

namespace orvanel {

namespace {

// Without the end of a character the limit cut in two, which would otherwise
// make the whole note look like another code page.
std::string_view without_cut_character(std::string_view bytes) {
  if (bytes.size() < NOTE_TEXT_LIMIT) return bytes;
  std::size_t start = bytes.size();
  std::size_t back = 0;
  while (back < 3 && start > 0 &&
         is_utf8_continuation(static_cast<unsigned char>(bytes[start - 1]))) {
    --start;
    ++back;
  }
  if (start == 0) return bytes;
  const auto lead = static_cast<unsigned char>(bytes[start - 1]);
  // The lead byte tells how long the character should be. With only E2 82 left of a three-byte
  // character, back is 1 and 3 > 2, so both bytes go; a complete E2 82 AC stays, as 3 > 3 is
  // false.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > back + 1 ? bytes.substr(0, start - 1) : bytes;
}

}  // namespace

std::string note_text(std::string_view bytes) {
  const std::string_view whole = without_cut_character(bytes);
  // The fallback converts the untrimmed bytes, because in a one-byte code page the last byte is a
  // whole character.
  return normalize_line_ends(is_valid_utf8(whole) ? whole : windows_1252_to_utf8(bytes));
}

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
  // The previous add leaves the statement stepped, and SQLite refuses new bindings until it is
  // reset.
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
