// Rows into chart files, notes and the index; held rows into a file that
// imports cleanly once mended.
#include "import/import_charts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/error.h"
#include "chart/chart_file.h"
#include "index/database.h"
#include "index/search.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

// A macro the build must define, as nothing here gives it a value; both import tests hand it to
// their row reader.
const std::string ZONEINFO = ORVANEL_TEST_ZONEINFO;

// Two places share the name Hyderabad, so a row giving only that name is held, while "Hyderabad,
// India" settles on one. Chennai occurs once and needs no country.
std::shared_ptr<const Atlas> small_atlas() {
  return std::make_shared<const Atlas>(
      parse_atlas("Hyderabad\tSindh\tPakistan\tPK\t25.39242\t68.37366\t1386330\tAsia/Karachi\n"
                  "Hyderabad\tTelangana\tIndia\tIN\t17.38405\t78.45636\t3597816\tAsia/Kolkata\n"
                  "Chennai\tTamil Nadu\tIndia\tIN\t13.08784\t80.27847\t4328063\tAsia/Kolkata\n",
                  "test"));
}

// The pointers in `fit` and `held` point into this object's own `rows`. Moving a Read keeps them
// good, since a moved vector keeps its elements where they are; a copy's pointers would still lead
// to the original's rows.
struct Read {
  CsvTable table;
  std::vector<BirthRow> rows;
  std::vector<const BirthRow*> fit, held;
};

Read read_rows(const std::string& path, const BirthRowReader& reader) {
  Read read{read_csv_file(path), {}, {}, {}};
  const ColumnChoice columns = find_columns(read.table.header);
  for (std::size_t i = 0; i < read.table.rows.size(); ++i) {
    read.rows.push_back(
        reader.read(read.table.header, read.table.rows[i], read.table.row_numbers[i], columns));
  }
  // Runs only after `rows` is complete: a later push_back could move the elements and leave the
  // pointers taken here dangling.
  for (const BirthRow& row : read.rows) (row.held() ? read.held : read.fit).push_back(&row);
  return read;
}

TEST(ImportCharts, NamesNeverMeetAnExistingFileOrAnEarlierRow) {
  const testing::TempDir dir("orvanel-import");
  dir.write("Ravi Kumar.jhd", "kept");
  // A note alone is enough to make its number taken, or a new chart would sit beside a note about
  // someone else.
  dir.write("Sita (2).txt", "a note of a chart that is gone");
  ChartNamer namer(dir.str());
  EXPECT_EQ(namer.next("Ravi Kumar"), dir / "Ravi Kumar (2).jhd");
  // The number is 3 although no "(2)" file was written: the name given out on the line before
  // counts as taken, and the two spellings fold to the same name.
  EXPECT_EQ(namer.next("ravi kumar"), dir / "ravi kumar (3).jhd");  // as Windows compares
  EXPECT_EQ(namer.next("Sita"), dir / "Sita.jhd");
  EXPECT_EQ(namer.next("Sita"), dir / "Sita (3).jhd");
  // A slash in a person's name becomes an underscore, so the chart stays in the folder instead of
  // naming a subfolder.
  EXPECT_EQ(namer.next("a/b"), dir / "a_b.jhd");
  EXPECT_EQ(note_path_of(dir / "Sita (3).jhd"), dir / "Sita (3).txt");
}

TEST(ImportCharts, RowsBecomeIndexedChartsWithTheirNotes) {
  const testing::TempDir dir("orvanel-import");
  // One file with a byte order mark, semicolons, CRLF line ends and a quoted remark that holds
  // both a semicolon and a line break. Held One is held for its ambiguous city, Held Two for a day
  // February does not have.
  const std::string csv =
      dir.write("clients.csv",
                "\xEF\xBB\xBFName;DOB;TOB;City;Phone;Remarks\r\n"
                "Ravi Kumar;05/03/1990;14:30;Chennai;98450 12345;\"tall;\r\nprefers Tamil\"\r\n"
                "Ravi Kumar;06/04/1991;2:30 PM;Hyderabad, India;;\r\n"
                "Held One;06/04/1991;10:00;Hyderabad;;\r\n"
                "Held Two;31/02/1991;10:00;Chennai;123;\r\n");
  const BirthRowReader reader(small_atlas(), ZONEINFO, {});
  const Read read = read_rows(csv, reader);
  ASSERT_EQ(read.fit.size(), 2u);
  ASSERT_EQ(read.held.size(), 2u);

  const std::string folder = dir / "charts/clients";  // made when missing
  Database db = open_index_database(dir / "index.db");
  create_db_tables(db);
  std::vector<std::size_t> progress;
  const ImportOutcome outcome = write_imported_charts(
      read.fit, folder, db, {[&](std::size_t done, std::size_t) { progress.push_back(done); }, {}});
  ASSERT_EQ(outcome.written.size(), 2u);
  EXPECT_FALSE(outcome.cancelled);
  // Progress is told per batch, not per row: both rows fit in one batch, so there is one call,
  // with 2.
  EXPECT_EQ(progress, (std::vector<std::size_t>{2}));
  EXPECT_EQ(outcome.written[0].chart_path, folder + "/Ravi Kumar.jhd");
  EXPECT_EQ(outcome.written[1].chart_path, folder + "/Ravi Kumar (2).jhd");
  // Rows are counted as records with the header as 1, so the second person is row 3, although the
  // line break in the first remark puts that row on the fourth line of text.
  EXPECT_EQ(outcome.written[1].row_number, 3u);
  for (const ImportedChart& chart : outcome.written) {
    EXPECT_TRUE(chart.indexed) << chart.chart_path;
    EXPECT_EQ(chart.problem, "") << chart.chart_path;
  }

  const BirthData birth = read_birth_data(folder + "/Ravi Kumar (2).jhd");
  EXPECT_EQ(birth.year, 1991);
  // 2:30 PM is 14 + 30/60 = 14.5 hours.
  EXPECT_DOUBLE_EQ(birth.time_hours, 14.5);
  // Zones count hours west of Greenwich, so India's 5:30 east is -5.5.
  EXPECT_DOUBLE_EQ(birth.tz_west, -5.5);
  // Each filled extra column becomes a "header: value" line, and the line break inside the remark
  // is kept.
  EXPECT_EQ(testing::read_file(folder + "/Ravi Kumar.txt"),
            "Phone: 98450 12345\r\nRemarks: tall;\r\nprefers Tamil\r\n");
  EXPECT_FALSE(fs::exists(folder + "/Ravi Kumar (2).txt"));  // nothing to note

  // In the index at once, found by the note's words.
  SearchFilters by_note;
  // This word stands after the line break in the quoted remark, so finding it shows that the whole
  // note was indexed.
  by_note.notes = "Tamil";
  const std::vector<SearchRow> found = search(db, by_note);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].fullpath, folder + "/Ravi Kumar.jhd");
  EXPECT_EQ(count_charts(db), 2u);

  // The held rows in the file's own columns, mended, import cleanly.
  const std::string held_path = write_held_file(csv, read.table, read.held);
  EXPECT_EQ(held_path, dir / "clients.held.csv");
  std::string held_text = testing::read_file(held_path);
  // Byte order mark, delimiter, line ends and empty cells come back as they were, with only the
  // held rows under the header.
  EXPECT_EQ(held_text,
            "\xEF\xBB\xBFName;DOB;TOB;City;Phone;Remarks\r\n"
            "Held One;06/04/1991;10:00;Hyderabad;;\r\n"
            "Held Two;31/02/1991;10:00;Chennai;123;\r\n");
  // The 9 is the length of "Hyderabad". The comma added needs no quotes, because this file's
  // delimiter is a semicolon.
  held_text.replace(held_text.find("Hyderabad"), 9, "Hyderabad, Pakistan");
  held_text.replace(held_text.find("31/02"), 5, "28/02");
  testing::write_file(held_path, held_text);
  const Read mended = read_rows(held_path, reader);
  EXPECT_TRUE(mended.held.empty());
  ASSERT_EQ(mended.fit.size(), 2u);
  // The same folder and index are used again, so these two charts join the first two and the count
  // below is 4.
  EXPECT_EQ(write_imported_charts(mended.fit, folder, db).written.size(), 2u);
  EXPECT_EQ(count_charts(db), 4u);

  // A second held file never replaces the first, which may be mended.
  EXPECT_EQ(write_held_file(csv, read.table, read.held), dir / "clients.held (2).csv");
}

TEST(ImportCharts, CancelledImportKeepsWhatWasWritten) {
  const testing::TempDir dir("orvanel-import");
  const std::string csv = dir.write("c.csv",
                                    "Name,DOB,TOB,City\nA,1/1/1990,10:00,Chennai\n"
                                    "B,1/1/1990,10:00,Chennai\nC,1/1/1990,10:00,Chennai\n");
  const BirthRowReader reader(small_atlas(), ZONEINFO, {});
  const Read read = read_rows(csv, reader);
  Database db = open_index_database(dir / "index.db");
  create_db_tables(db);
  // The hook is asked before each row: calls 1 and 2 answer false and let A and B through, call 3
  // answers true and stops the import before C.
  std::size_t asked = 0;
  const ImportOutcome outcome =
      write_imported_charts(read.fit, dir.str(), db, {{}, [&] { return ++asked > 2; }});
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.written.size(), 2u);
  // Rows written before the cancel are indexed too, even though the import never reached its end.
  EXPECT_EQ(count_charts(db), 2u);
  EXPECT_FALSE(fs::exists(dir / "C.jhd"));
}

}  // namespace
}  // namespace orvanel
