#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Spreadsheet files as Excel, LibreOffice and Google Sheets save them as CSV:
// comma- or semicolon-separated, quoted fields that may hold the separator,
// quotes and line breaks, a UTF-8 byte-order mark or none, Windows-1252 when
// the bytes are no UTF-8, and CR LF or LF line ends.
namespace orvanel {

enum class TextEncoding { UTF8, WINDOWS_1252 };

// "UTF-8", "Windows-1252".
const char* encoding_name(TextEncoding encoding);

struct CsvTable {
  std::vector<std::string> header;             // the first row
  std::vector<std::vector<std::string>> rows;  // the rows after it, blank ones left out
  // Per row, its number as a spreadsheet shows it (the header is row 1).
  std::vector<std::size_t> row_numbers;
  char delimiter = ',';
  TextEncoding encoding = TextEncoding::UTF8;
  bool byte_order_mark = false;
};

// Reads the text as UTF-8 when it is UTF-8 (after any byte-order mark) and
// as Windows-1252 otherwise; the delimiter is the one of comma and semicolon
// that the header row has more of outside quotes. Every cell is in UTF-8,
// with its quotes taken off. Throws orvanel::Error for a text with no header
// or a quote left open.
CsvTable parse_csv(std::string_view bytes);

// The file's bytes through parse_csv; its path names it in a failure.
CsvTable read_csv_file(const std::string& path);

// A CSV text that parse_csv, Excel and LibreOffice read back as these rows:
// a UTF-8 byte-order mark, CR LF line ends, a cell quoted when it holds the
// delimiter, a quote or a line break, or starts or ends with a space.
std::string csv_text(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows, char delimiter);

}  // namespace orvanel
