// One chart added to the index as soon as it is written, and the places of
// the indexed charts offered for new ones.
#include "index/added_charts.h"

#include <gtest/gtest.h>

#include "index/database.h"
#include "index/indexing.h"
#include "index/sqlite.h"
#include "testing/index_contents.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::TempDir;

// Longitude counts degrees west, so Chennai's 80.27847 east is written negative. The last two
// lines are the place and country that the index reads.
const std::string CHENNAI =
    "6\n1\n1943\n4.5\n-6.5\n-80.27847\n13.08784\n0\n0\n1\n0\n105\nChennai\nIndia\n";

// Two indexes are built from the same folder, one by a pass and one by adding the file directly;
// they must not differ in rows or in stamps.
TEST(AddedCharts, AChartAndItsNoteGoInAsAPassWouldPutThem) {
  const TempDir dir;
  const std::string chart = dir.write("library/Lakshmi.jhd", CHENNAI);
  dir.write("library/Lakshmi.txt", "Asked about\r\nmarriage");
  Database by_pass = open_index_database(dir / "pass.db");
  create_db_tables(by_pass);
  run_indexing_pass(by_pass, dir / "library", false);
  Database added = open_index_database(dir / "added.db");
  create_db_tables(added);
  EXPECT_TRUE(add_chart_file(added, chart));
  EXPECT_EQ(testing::all_rows(added), testing::all_rows(by_pass));
  // With the stamps a pass keeps, so that the next pass need not read it.
  const auto stamps = [](Database& db) {
    // No ORDER BY is needed while each index holds a single chart; with more, the row order would
    // have to be fixed before comparing.
    sqlite::Statement query = db.connection().prepare(
        "SELECT file_size, file_mtime_ns, note_size, note_mtime_ns, can_calculate FROM charts");
    std::string text;
    while (query.step()) {
      for (int i = 0; i < 5; ++i) text += query.column_text(i) + "|";
    }
    return text;
  };
  EXPECT_EQ(stamps(added), stamps(by_pass));
  // Counted as unchanged because the stored sizes and times match the files on disk.
  EXPECT_EQ(run_indexing_pass(added, dir / "library", false).unchanged, 1);
  // A second time changes nothing.
  EXPECT_TRUE(add_chart_file(added, chart));
  // The chart's insert changes no row this time, so its stamps are left alone, and its note is
  // looked up first and not added twice.
  EXPECT_EQ(testing::all_rows(added), testing::all_rows(by_pass));

  // Two lines are too few for an index record, so the call returns false before it opens a
  // transaction.
  EXPECT_FALSE(add_chart_file(added, dir.write("library/broken.jhd", "1\n2\n")));
  EXPECT_EQ(testing::all_rows(added), testing::all_rows(by_pass));
}

TEST(AddedCharts, ManyChartsGoInAtOnceAsAPassWouldPutThem) {
  const TempDir dir;
  const std::string a = dir.write("library/a.jhd", CHENNAI);
  dir.write("library/a.txt", "first");
  // Placed between two good charts to show that an unusable file neither undoes the shared
  // transaction nor shifts the results of the others.
  const std::string broken = dir.write("library/broken.jhd", "1\n2\n");
  const std::string b = dir.write("library/b.jhd", CHENNAI);
  dir.write("library/b.txt", "second");
  Database by_pass = open_index_database(dir / "pass.db");
  create_db_tables(by_pass);
  run_indexing_pass(by_pass, dir / "library", false);
  Database added = open_index_database(dir / "added.db");
  create_db_tables(added);
  // The answers follow the order of the paths given, one for each.
  EXPECT_EQ(add_chart_files(added, {a, broken, b}), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(testing::all_rows(added), testing::all_rows(by_pass));
  // Only the two indexed charts count as unchanged; the broken file has no row to compare with.
  EXPECT_EQ(run_indexing_pass(added, dir / "library", false).unchanged, 2);
}

TEST(AddedCharts, PlacesOfTheIndexOnceEachMostChartsFirst) {
  const TempDir dir;
  Database db = open_index_database(dir / "index.db");
  create_db_tables(db);
  const std::string first = dir.write("a.jhd", CHENNAI);
  dir.write("b.jhd", CHENNAI);
  // One chart against Chennai's two, so this place comes second.
  const std::string york = dir.write(
      "c.jhd", "11\n16\n1975\n8.75\n5\n74.006\n40.7128\n0\n0\n1\n0\n105\nNew York\nUSA\n");
  // Without a place the chart is left out of the list, rather than forming a group with an empty
  // name.
  dir.write("d.jhd", "11\n16\n1975\n8.75\n5\n74.006\n40.7128\n0\n0\n1\n0\n105\n");  // no place
  run_indexing_pass(db, dir.str(), false);
  // Chennai is represented by a.jhd, the lowest of its paths in text order, so the result does not
  // depend on the order in which the pass met the files.
  EXPECT_EQ(indexed_places(db),
            (std::vector<IndexedPlace>{{"Chennai", "India", first}, {"New York", "USA", york}}));
}

}  // namespace
}  // namespace orvanel
