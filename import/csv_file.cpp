/*
 * Turns the bytes of a CSV file into a CsvTable, and rows back into CSV text. parse_csv settles
 * things in a fixed order, each step working on what the last one left: byte-order mark, encoding,
 * delimiter, then a single pass over the characters that builds cells and rows. read_csv_file puts
 * the path in front of what parse_csv reports, and csv_text writes a form that parse_csv
 * recognises, mark first and inner quotes doubled.
 */
#include "import/csv_file.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/text.h"

namespace orvanel {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Of comma and semicolon, the one the first row has more of outside quotes;
// a comma when neither.
char delimiter_of(std::string_view text) {
  std::size_t commas = 0;
  std::size_t semicolons = 0;
  bool quoted = false;
  for (const char c : text) {
    // A doubled quote inside a quoted cell flips this twice and so leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    if (c == ',') ++commas;
    if (c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

bool blank(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells) {
    if (!trim_unicode_space(cell).empty()) return false;
  }
  return true;
}

}  // namespace

const char* encoding_name(TextEncoding encoding) {
  return encoding == TextEncoding::UTF8 ? "UTF-8" : "Windows-1252";
}

CsvTable parse_csv(std::string_view bytes) {
  CsvTable table;
  if (bytes.starts_with(BYTE_ORDER_MARK)) {
    table.byte_order_mark = true;
    bytes.remove_prefix(BYTE_ORDER_MARK.size());
  }
  // Declared outside the block because bytes is only a view: after a conversion it points into
  // this string until the parse ends.
  std::string converted;
  if (!is_valid_utf8(bytes)) {
    table.encoding = TextEncoding::WINDOWS_1252;
    converted = windows_1252_to_utf8(bytes);
    bytes = converted;
  }
  // Excel's "sep=;" first line names the delimiter.
  if (bytes.size() >= 5 && bytes.substr(0, 4) == "sep=" &&
      (bytes.size() == 5 || bytes[5] == '\r' || bytes[5] == '\n')) {
    table.delimiter = bytes[4];
    bytes.remove_prefix(5);
    if (bytes.starts_with("\r\n")) {
      bytes.remove_prefix(2);
    } else if (!bytes.empty()) {
      bytes.remove_prefix(1);
    }
  } else {
    table.delimiter = delimiter_of(bytes);
  }

  std::vector<std::string> cells(1);
  // Counts rows, not lines of text. A line break inside quotes never reaches end_row, so a cell of
  // three lines still takes one number.
  std::size_t row_number = 1;
  std::size_t quote_opened_in = 0;
  bool quoted = false;
  bool any = false;  // the row has a character or a delimiter
  const auto end_row = [&] {
    if (row_number == 1) {
      table.header = std::move(cells);
    } else if (!blank(cells)) {
      table.rows.push_back(std::move(cells));
      table.row_numbers.push_back(row_number);
    }
    // After a move the content of cells is unspecified, and after a blank row the old cells are
    // still there. The loop needs one empty cell for cells.back().
    cells.assign(1, std::string());
    ++row_number;
    any = false;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (quoted) {
      if (c != '"') {
        cells.back() += c;
      } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    // A quote opens a quoted cell only at its very start; in 5"x it is kept as a character.
    if (c == '"' && cells.back().empty()) {
      quoted = true;
      quote_opened_in = row_number;
      any = true;
    } else if (c == table.delimiter) {
      cells.emplace_back();
      any = true;
    } else if (c == '\r' || c == '\n') {
      // CR LF is one line end. Taken as two, it would add a blank row and throw off the later row
      // numbers.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      end_row();
    } else {
      cells.back() += c;
      any = true;
    }
  }
  if (quoted) {
    throw Error("A quote opened in row " + std::to_string(quote_opened_in) + " is never closed.");
  }
  // Adds a last row that has no line end. After a final line end any is false, so no extra row is
  // made.
  if (any) end_row();
  if (table.header.empty() || blank(table.header)) {
    throw Error("The file has no header row naming its columns.");
  }
  for (std::string& name : table.header) name = std::string(trim_unicode_space(name));
  return table;
}

CsvTable read_csv_file(const std::string& path) {
  InputFile file(path);
  if (!file.is_open()) throw Error("Can't open " + path + ": " + file.error().message());
  const std::optional<std::string> bytes = file.read_rest();
  if (!bytes) throw Error("Can't read " + path + ": " + file.error().message());
  try {
    return parse_csv(*bytes);
  } catch (const Error& error) {
    throw Error(path + ": " + error.what());
  }
}

std::string csv_text(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows, char delimiter) {
  std::string text(BYTE_ORDER_MARK);
  const auto add_row = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text += delimiter;
      const std::string& cell = cells[i];
      const bool quote =
          cell.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string::npos ||
          (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
      if (!quote) {
        text += cell;
        continue;
      }
      text += '"';
      for (const char c : cell) {
        // The cell a"b is written as "a""b".
        if (c == '"') text += '"';
        text += c;
      }
      text += '"';
    }
    text += "\r\n";
  };
  add_row(header);
  for (const std::vector<std::string>& row : rows) add_row(row);
  return text;
}

}  // namespace orvanel
