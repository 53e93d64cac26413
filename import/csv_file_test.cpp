// Reading CSV files as spreadsheet programs save them, and writing them back.
#include "import/csv_file.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace orvanel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each case is parsed whole and compared field by field. In the quoted case the line break inside
// the notes does not count as a row, so Ravi is in row 3. In the case with blank rows, the
// header's two commas are inside quotes and its one semicolon is not, so the semicolon wins; the
// empty line is row 2 and the lone ";" row 3, both dropped, which leaves x;y as row 4.
TEST(CsvFile, ReadsWhatSpreadsheetsWrite) {
  const struct {
    const char* what;
    std::string bytes;
    char delimiter;
    TextEncoding encoding;
    bool byte_order_mark;
    std::vector<std::string> header;
    Rows rows;
    std::vector<std::size_t> row_numbers;
  } cases[] = {
      {"comma, LF",
       "Name,DOB\nRavi,1/2/1990\nSita,3/4/1991\n",
       ',',
       TextEncoding::UTF8,
       false,
       {"Name", "DOB"},
       {{"Ravi", "1/2/1990"}, {"Sita", "3/4/1991"}},
       {2, 3}},
      {"semicolon, CR LF, byte-order mark, no last line end",
       "\xEF\xBB\xBFName;Place\r\nJosé;São Paulo\r\nAnu;Chennai",
       ';',
       TextEncoding::UTF8,
       true,
       {"Name", "Place"},
       {{"José", "São Paulo"}, {"Anu", "Chennai"}},
       {2, 3}},
      {"quoted: delimiter, doubled quotes, a line break (rows numbered as the sheet does)",
       "Name,Notes,Phone\r\n\"Iyer, Lakshmi\",\"said \"\"yes\"\"\r\nthen left\",123\r\n"
       "Ravi,,456\r\n",
       ',',
       TextEncoding::UTF8,
       false,
       {"Name", "Notes", "Phone"},
       {{"Iyer, Lakshmi", "said \"yes\"\r\nthen left", "123"}, {"Ravi", "", "456"}},
       {2, 3}},
      {"Windows-1252 when no UTF-8",
       "Name;City\r\nJos\xE9;K\xF6ln\r\n\x80uro;x\r\n",
       ';',
       TextEncoding::WINDOWS_1252,
       false,
       {"Name", "City"},
       {{"José", "Köln"}, {"€uro", "x"}},
       {2, 3}},
      {"blank rows skipped, still counted; commas in quotes don't choose the delimiter",
       "\"a,b,c\";Name\n\n;\nx;y\n",
       ';',
       TextEncoding::UTF8,
       false,
       {"a,b,c", "Name"},
       {{"x", "y"}},
       {4}},
      {"Excel's sep= line names the delimiter",
       "sep=,\r\nName;x,DOB\r\nA;b,c\r\n",
       ',',
       TextEncoding::UTF8,
       false,
       {"Name;x", "DOB"},
       {{"A;b", "c"}},
       {2}},
      {"lone CR line ends",
       "Name\rA\rB",
       ',',
       TextEncoding::UTF8,
       false,
       {"Name"},
       {{"A"}, {"B"}},
       {2, 3}},
  };
  for (const auto& c : cases) {
    const CsvTable table = parse_csv(c.bytes);
    EXPECT_EQ(table.delimiter, c.delimiter) << c.what;
    EXPECT_EQ(table.encoding, c.encoding) << c.what;
    EXPECT_EQ(table.byte_order_mark, c.byte_order_mark) << c.what;
    EXPECT_EQ(table.header, c.header) << c.what;
    EXPECT_EQ(table.rows, c.rows) << c.what;
    EXPECT_EQ(table.row_numbers, c.row_numbers) << c.what;
  }
}

TEST(CsvFile, RefusesAFileWithNoHeaderOrAnOpenQuote) {
  // The first two have no row at all. The other two do have a first row, but its cells are all
  // empty, which counts as no header either.
  for (const char* bytes : {"", "\xEF\xBB\xBF", "\r\n\r\n", ",,\n"}) {
    EXPECT_THROW(parse_csv(bytes), Error) << bytes;
  }
  try {
    // The open quote swallows everything up to the end of the text, the row "B,x" included, so the
    // message names the row where the quote began and not the last one.
    parse_csv("Name,Notes\nA,\"never closed\nB,x\n");
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "A quote opened in row 2 is never closed.");
  }
}

TEST(CsvFile, WrittenRowsReadBackTheSame) {
  const std::vector<std::string> header = {"Name", "Notes", "Place"};
  const Rows rows = {{"Iyer, Lakshmi", "said \"yes\"\r\nthen left", " padded "},
                     {"Ravi", "", "Chennai; Tamil Nadu"}};
  // Each delimiter makes other cells need quotes: "Iyer, Lakshmi" with the comma, "Chennai; Tamil
  // Nadu" with the semicolon. The header has two delimiters outside quotes either way, which is
  // what lets parse_csv find the right one again.
  for (const char delimiter : {',', ';'}) {
    const std::string text = csv_text(header, rows, delimiter);
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF"));
    const CsvTable back = parse_csv(text);
    EXPECT_EQ(back.delimiter, delimiter);
    EXPECT_EQ(back.header, header);
    EXPECT_EQ(back.rows, rows);
  }
  // Cells that need no quotes are written bare, and the last row ends in CR LF too.
  EXPECT_EQ(csv_text({"A", "B"}, {{"1", "2"}}, ','),
            "\xEF\xBB\xBF"
            "A,B\r\n1,2\r\n");
}

}  // namespace
}  // namespace orvanel
