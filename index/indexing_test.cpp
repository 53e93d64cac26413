#include "index/indexing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <semaphore>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "index/chart_cache.h"
#include "index/database.h"
#include "index/row_writer.h"
#include "index/search.h"
#include "index/sqlite.h"
#include "testing/chart_text.h"
#include "testing/index_contents.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::all_rows;
using testing::chart_text;
using testing::TempDir;
using testing::write_file;

class Indexing : public ::testing::Test {
 protected:
  Indexing() : db_(open_index_database(dir_ / DB_NAME)) { create_db_tables(db_); }

  std::vector<std::string> strings(const std::string& sql) {
    sqlite::Statement query = db_.connection().prepare(sql);
    std::vector<std::string> values;
    while (query.step()) values.push_back(query.column_text(0));
    return values;
  }
  std::int64_t count(const std::string& sql) {
    sqlite::Statement query = db_.connection().prepare(sql);
    query.step();
    return query.column_int(0);
  }
  // Joins the nine selected columns with | so that one comparison covers the whole row. For
  // chart_text(3, 5, 1990, "6.25") it contains 5|3|1990|6|15: the first argument is the month, the
  // second the day, and a quarter of an hour becomes 15 minutes. A path without a row gives
  // (none).
  std::string chart_row(const std::string& fullpath) {
    sqlite::Statement query = db_.connection().prepare(
        "SELECT filename, chartname, day, month, year, hour, minute, place, country "
        "FROM charts WHERE fullpath = ?");
    query.bind(1, fullpath);
    if (!query.step()) return "(none)";
    std::string row;
    for (int i = 0; i < 9; ++i) {
      if (i > 0) row += "|";
      row += query.column_text(i);
    }
    return row;
  }
  // The paths in the order they were inserted.
  std::vector<std::string> indexed_paths() {
    return strings("SELECT fullpath FROM charts ORDER BY id");
  }

  // dir_ must stay declared before db_: members are built in this order, and db_ opens a file
  // inside dir_. They are destroyed in reverse, so the database goes before its folder does.
  TempDir dir_;
  Database db_;
};

// Files of a folder in listing order, then each subfolder with all below it.
void expected_walk(const std::string& folder, std::vector<std::string>& out) {
  // Subfolders wait here until all files of the folder are listed; recursing inside the loop would
  // mix their charts in between.
  std::vector<std::string> subfolders;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // is_directory() looks through a link to its target, so the extra link test is what keeps
    // linked folders out.
    if (entry.is_directory() && !entry.is_symlink()) {
      subfolders.push_back(name);
    } else if (name.size() > 4 && (name.ends_with(".jhd") || name.ends_with(".JHD"))) {
      out.push_back(folder + "/" + name);
    }
  }
  for (const std::string& sub : subfolders) expected_walk(folder + "/" + sub, out);
}

TEST_F(Indexing, WalkVisitsFilesFirstThenEachSubfolderDepthFirstInListingOrder) {
  const std::string root = dir_ / "library";
  // Enough names that the listing order is unlikely to be sorted.
  for (const char* name : {"m", "b", "y", "c", "k", "a"}) {
    write_file(root + "/" + name + ".jhd", chart_text(3, 5, 1990, "6.25"));
    write_file(root + "/" + name + "sub/" + name + "1.jhd", chart_text(1, 2, 1980, "12"));
    write_file(root + "/" + name + "sub/inner/" + name + "2.JHD", chart_text(1, 2, 1981, "12"));
  }
  write_file(root + "/zsub/deeper/still/last.jhd", chart_text(1, 1, 2000, "0"));
  write_file(root + "/notes-only.txt", "a note without a chart");
  write_file(root + "/chart.jhd.bak", "not a chart name");
  write_file(root + "/broken.jhd", "1\n2\n3\n");  // three lines: unusable
  write_file(root + "/bsub/empty.jhd", "");

  std::vector<std::string> expected;
  expected_walk(root, expected);
  std::erase_if(expected, [](const std::string& p) {
    return p.ends_with("/broken.jhd") || p.ends_with("/empty.jhd");
  });

  const IndexCounts counts = run_indexing_pass(db_, root, false);
  EXPECT_EQ(testing::totals(counts), (testing::Totals{21, 19, 2}));
  EXPECT_EQ(indexed_paths(), expected);
  EXPECT_FALSE(db_.connection().in_transaction());
  EXPECT_EQ(chart_row(root + "/m.jhd"), "m.jhd|m|5|3|1990|6|15|Chennai|India");
  EXPECT_EQ(chart_row(root + "/asub/inner/a2.JHD"), "a2.JHD|a2|2|1|1981|12|0|Chennai|India");
}

// "tree", "./tree", the same folder by its absolute path or through a link:
// one row for each chart, under the folder's one spelling.
TEST_F(Indexing, OneFileIsOneRowHoweverItsFolderIsSpelled) {
  write_file(dir_ / "lib/sub/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/sub/a.txt", "the note");
  std::filesystem::create_directory_symlink(dir_ / "lib", dir_ / "link");
  const std::string real = canonical_path(dir_ / "lib") + "/sub/a.jhd";
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  for (const std::string& folder : {std::string("lib"), std::string("./lib/"), dir_ / "lib",
                                    dir_ / "lib//sub/..", dir_ / "link", std::string("link/sub")}) {
    SCOPED_TRACE(folder);
    run_indexing_pass(db_, folder, false);
    EXPECT_EQ(indexed_paths(), std::vector<std::string>{real});
    EXPECT_EQ(strings("SELECT fullpath FROM notes_fts"), std::vector<std::string>{real});
  }
  // The note, by any of those spellings.
  for (const std::string& typed : {std::string("lib/sub/a.jhd"), std::string("./link/sub/a.jhd"),
                                   dir_ / "lib/sub/../sub/a.jhd", real}) {
    EXPECT_EQ(lookup_note(db_, typed), "the note") << typed;
  }
  std::filesystem::current_path(previous);
}

TEST_F(Indexing, IndexingTwiceGivesTheSameCountsAndNoDuplicateRows) {
  const std::string root = dir_ / "lib";
  write_file(root + "/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(root + "/a.txt", "first note");
  write_file(root + "/b.jhd", chart_text(1, 2, 1991, "1"));
  write_file(root + "/c/d.jhd", chart_text(1, 2, 1992, "1"));
  write_file(root + "/c/d.txt", "second note");
  write_file(root + "/bad.jhd", "x");

  const IndexCounts first = run_indexing_pass(db_, root, false);
  const IndexCounts second = run_indexing_pass(db_, root, false);
  EXPECT_EQ(testing::totals(first), (testing::Totals{4, 3, 1}));
  EXPECT_EQ(testing::totals(second), testing::totals(first));
  EXPECT_EQ(first.added, 3);
  EXPECT_EQ(second.added, 0);
  // The broken file is tried again; the others are not read.
  EXPECT_EQ(second.unchanged, 3);
  EXPECT_EQ(second.failures, first.failures);
  EXPECT_EQ(count("SELECT count(*) FROM charts"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts"), 2);
  EXPECT_EQ(count("SELECT count(DISTINCT fullpath) FROM notes_fts"), 2);
}

TEST_F(Indexing, AChangedChartOrNoteIsReadAgainKeepingItsId) {
  const std::string root = dir_ / "lib";
  write_file(root + "/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(root + "/a.txt", "old note");
  write_file(root + "/b.jhd", chart_text(1, 2, 1991, "1"));
  write_file(root + "/b.txt", "b note");
  run_indexing_pass(db_, root, false);
  const std::int64_t a_id = count("SELECT id FROM charts WHERE filename = 'a.jhd'");

  write_file(root + "/a.jhd", chart_text(7, 8, 2001, "13.5", "Pune"));
  write_file(root + "/b.txt", "b note, longer now");
  const IndexCounts counts = run_indexing_pass(db_, root, false);
  EXPECT_EQ(testing::totals(counts), (testing::Totals{2, 2, 0}));
  EXPECT_EQ(counts.updated, 2);
  EXPECT_EQ(chart_row(root + "/a.jhd"), "a.jhd|a|8|7|2001|13|30|Pune|India");
  EXPECT_EQ(count("SELECT id FROM charts WHERE filename = 'a.jhd'"), a_id);
  EXPECT_EQ(lookup_note(db_, root + "/a.jhd"), "old note");
  EXPECT_EQ(lookup_note(db_, root + "/b.jhd"), "b note, longer now");
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts"), 2);
  SearchFilters in_year;
  in_year.year_from = in_year.year_to = "2001";
  EXPECT_EQ(search(db_, in_year).size(), 1u);
  in_year.year_from = in_year.year_to = "1990";
  EXPECT_TRUE(search(db_, in_year).empty());

  // A note taken away goes from the index too.
  std::filesystem::remove(root + "/a.txt");
  EXPECT_EQ(run_indexing_pass(db_, root, false).updated, 1);
  EXPECT_EQ(lookup_note(db_, root + "/a.jhd"), std::nullopt);

  EXPECT_EQ(testing::totals(run_indexing_pass(db_, root, true)), (testing::Totals{2, 2, 0}));
  EXPECT_EQ(chart_row(root + "/a.jhd"), "a.jhd|a|8|7|2001|13|30|Pune|India");
}

// A database that can't take the pass's rows (a file not allowed to grow, as
// on a full disk; one that takes no writes, as a read-only file) is no chart
// that failed: the pass ends, keeps nothing and says why.
TEST_F(Indexing, ADatabaseThatCantBeWrittenEndsThePassKeepingNothing) {
  write_file(dir_ / "earlier/e.jhd", chart_text(1, 2, 1980, "1"));
  run_indexing_pass(db_, dir_ / "earlier", false);
  for (int i = 0; i < 300; ++i) {
    const std::string name = dir_ / ("lib/c" + testing::decimal_text(i));
    write_file(name + ".jhd", chart_text(1, 2, 1990, "1"));
    write_file(name + ".txt", std::string(2000, 'n'));
  }
  const std::vector<std::string> before = all_rows(db_);
  const std::int64_t pages = count("PRAGMA page_count");
  for (const unsigned readers : {1u, 3u}) {
    SCOPED_TRACE("readers: " + testing::decimal_text(readers));
    db_.connection().exec("PRAGMA max_page_count = " + testing::decimal_text(pages + 8));
    IndexingHooks hooks;
    hooks.readers = readers;
    try {
      run_indexing_pass(db_, dir_ / "lib", false, hooks);
      ADD_FAILURE() << "the pass went on";
    } catch (const IndexNotSaved& error) {
      EXPECT_STREQ(error.what(), "The disk is full: the index was left as it was.");
    }
    EXPECT_FALSE(db_.connection().in_transaction());
    EXPECT_EQ(all_rows(db_), before);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_temp_master"), 0);
  }
  // A file that can't be written at all says so.
  db_.connection().exec("PRAGMA max_page_count = 1000000");
  db_.connection().exec("PRAGMA query_only = 1");
  try {
    run_indexing_pass(db_, dir_ / "lib", false);
    ADD_FAILURE() << "the pass went on";
  } catch (const IndexNotSaved& error) {
    EXPECT_TRUE(std::string(error.what())
                    .starts_with("The index file is read-only: the index was left as it was."))
        << error.what();
  }
  EXPECT_EQ(all_rows(db_), before);
  db_.connection().exec("PRAGMA query_only = 0");
  // With room again the same pass goes through.
  EXPECT_EQ(run_indexing_pass(db_, dir_ / "lib", false).added, 300);
}

TEST_F(Indexing, AVanishedChartIsRemovedOnlyFromAFolderThatWasListed) {
  const std::string root = dir_ / "lib";
  write_file(root + "/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(root + "/a.txt", "a note");
  write_file(root + "/gone/sub/g.jhd", chart_text(1, 2, 1991, "1"));
  write_file(root + "/kept/k.jhd", chart_text(1, 2, 1992, "1"));
  write_file(dir_ / "other/o.jhd", chart_text(1, 2, 1993, "1"));
  run_indexing_pass(db_, root, false);
  run_indexing_pass(db_, dir_ / "other", false);
  const std::vector<std::string> charts = {root + "/a.jhd", root + "/gone/sub/g.jhd",
                                           root + "/kept/k.jhd", dir_ / "other/o.jhd"};
  for (const std::string& chart : charts) {
    // Old enough to be cached.
    std::filesystem::last_write_time(
        chart, std::filesystem::last_write_time(chart) - std::chrono::hours(1));
  }
  fresh_charts(db_, charts);
  ASSERT_EQ(cached_chart_paths(db_).size(), 4u);

  std::filesystem::remove(root + "/a.jhd");
  std::filesystem::remove_all(root + "/gone");
  // A folder the walk does not list keeps its rows, as one on a drive
  // unplugged would (here a file stands in its place: as root, no permission
  // keeps a folder from being listed).
  std::filesystem::rename(root + "/kept", dir_ / "kept.away");
  write_file(root + "/kept", "");
  const IndexCounts counts = run_indexing_pass(db_, root, false);
  EXPECT_EQ(counts.removed, 2);
  EXPECT_EQ(indexed_paths(),
            (std::vector<std::string>{dir_ / "lib/kept/k.jhd", dir_ / "other/o.jhd"}));
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts"), 0);
  // The cached charts of the removed rows go with them; the rest stay.
  EXPECT_EQ(cached_chart_paths(db_),
            (std::vector<std::string>{root + "/kept/k.jhd", dir_ / "other/o.jhd"}));

  // The whole tree unreachable: nothing goes.
  std::filesystem::rename(root, dir_ / "lib.unplugged");
  const IndexCounts unplugged = run_indexing_pass(db_, root, false);
  EXPECT_EQ(unplugged.removed, 0);
  EXPECT_EQ(unplugged.failures, (std::vector<IndexFailure>{{root, "the folder can't be opened"}}));
  EXPECT_EQ(indexed_paths().size(), 2u);
}

TEST_F(Indexing, ARebuildRemovesTheRowsOfEveryFolderIndexedBefore) {
  write_file(dir_ / "one/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "one/a.txt", "note");
  write_file(dir_ / "two/b.jhd", chart_text(1, 2, 1990, "1"));
  run_indexing_pass(db_, dir_ / "one", false);
  // The rebuild walks only the folder two, yet the rows from one go as well, since it clears the
  // whole index first. b.jhd has no note, so the note table ends up empty.
  run_indexing_pass(db_, dir_ / "two", true);
  EXPECT_EQ(indexed_paths(), std::vector<std::string>{dir_ / "two/b.jhd"});
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts"), 0);
}

TEST_F(Indexing, UpperCaseChartNameFindsItsTxtNote) {
  write_file(dir_ / "lib/CHART1.JHD", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/CHART1.txt", "upper-case chart");
  write_file(dir_ / "lib/.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/.jhd.txt", "note of the dot file");
  write_file(dir_ / "lib/old.chart.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/old.chart.txt", "note of old.chart");
  EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "lib", false)),
            (testing::Totals{3, 3, 0}));
  EXPECT_EQ(lookup_note(db_, dir_ / "lib/CHART1.JHD"), "upper-case chart");
  EXPECT_EQ(lookup_note(db_, dir_ / "lib/.jhd"), "note of the dot file");
  EXPECT_EQ(lookup_note(db_, dir_ / "lib/old.chart.jhd"), "note of old.chart");
}

TEST_F(Indexing, NoteLineEndsAreStoredAsLfAndOtherCodePagesRead) {
  write_file(dir_ / "lib/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/a.txt",
             "one\r\ntwo\rthree\n\xff"
             "four\r\n\r\n");
  run_indexing_pass(db_, dir_ / "lib", false);
  // Not UTF-8: read as Windows-1252, so no letter is lost.
  EXPECT_EQ(lookup_note(db_, dir_ / "lib/a.jhd"),
            "one\ntwo\nthree\n\u00ff"
            "four\n\n");
  write_file(dir_ / "lib/b.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/b.txt", "Z\xfcrich \x80 5\x81");
  write_file(dir_ / "lib/c.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/c.txt", "Z\xc3\xbcrich");
  run_indexing_pass(db_, dir_ / "lib", false);
  EXPECT_EQ(lookup_note(db_, dir_ / "lib/b.jhd"), "Z\u00fcrich \u20ac 5\ufffd");
  EXPECT_EQ(lookup_note(db_, dir_ / "lib/c.jhd"), "Z\u00fcrich");
  SearchFilters word;
  word.notes = "Z\u00fcrich";
  EXPECT_EQ(search(db_, word).size(), 2u);
}

// A chart overwritten with what no reader can use loses its row, its note
// and its cached chart, and is listed with the reason.
TEST_F(Indexing, AChangedChartThatNoLongerReadsDropsItsRow) {
  const std::string root = canonical_path(dir_ / "lib");
  write_file(root + "/a.jhd", chart_text(1, 2, 1990, "1", "Chennai", "India"));
  write_file(root + "/a.txt", "proposal from the temple");
  write_file(root + "/b.jhd", chart_text(3, 4, 1991, "1", "Pune"));
  for (const char* name : {"/a.jhd", "/b.jhd"}) {
    std::filesystem::last_write_time(
        root + name, std::filesystem::last_write_time(root + name) - std::chrono::hours(1));
  }
  run_indexing_pass(db_, root, false);
  fresh_charts(db_, {root + "/a.jhd", root + "/b.jhd"});
  ASSERT_EQ(cached_chart_paths(db_).size(), 2u);

  write_file(root + "/a.jhd", "garbage\n");
  const IndexCounts counts = run_indexing_pass(db_, root, false);
  EXPECT_EQ(testing::totals(counts), (testing::Totals{2, 1, 1}));
  ASSERT_EQ(counts.failures.size(), 1u);
  EXPECT_EQ(counts.failures[0].path, root + "/a.jhd");
  EXPECT_NE(counts.failures[0].reason.find("only 1 lines"), std::string::npos);
  EXPECT_EQ(indexed_paths(), std::vector<std::string>{root + "/b.jhd"});
  SearchFilters place;
  place.place = "Chennai";
  EXPECT_TRUE(search(db_, place).empty());
  SearchFilters word;
  word.notes = "temple";
  EXPECT_TRUE(search(db_, word).empty());
  EXPECT_EQ(lookup_note(db_, root + "/a.jhd"), std::nullopt);
  EXPECT_EQ(cached_chart_paths(db_), std::vector<std::string>{root + "/b.jhd"});
  // Readable again: back in.
  write_file(root + "/a.jhd", chart_text(1, 2, 1990, "1", "Chennai", "India"));
  EXPECT_EQ(testing::totals(run_indexing_pass(db_, root, false)), (testing::Totals{2, 2, 0}));
  EXPECT_EQ(search(db_, place).size(), 1u);
}

// Charts indexed that no chart can be computed from are named with their
// reason, in the pass that reads them and in every pass after.
TEST_F(Indexing, ChartsThatCantBeCalculatedAreNamedWithTheirReason) {
  const std::string root = canonical_path(dir_ / "lib");
  write_file(root + "/good.jhd", chart_text(1, 2, 1990, "1"));
  write_file(root + "/month.jhd", chart_text(13, 2, 1990, "1"));
  write_file(root + "/hour.jhd", chart_text(1, 2, 1990, "24"));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "read" : "unchanged");
    const IndexCounts counts = run_indexing_pass(db_, root, false);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_EQ(counts.not_calculable, 2);
    std::vector<IndexFailure> named = counts.not_calculable_charts;
    std::sort(named.begin(), named.end(),
              [](const IndexFailure& a, const IndexFailure& b) { return a.path < b.path; });
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].path, root + "/hour.jhd");
    EXPECT_EQ(named[1].path, root + "/month.jhd");
    EXPECT_NE(named[1].reason.find("month 13"), std::string::npos) << named[1].reason;
    EXPECT_FALSE(named[0].reason.empty());
    EXPECT_FALSE(named[0].reason.starts_with(root)) << named[0].reason;
  }
}

TEST_F(Indexing, ATreeWithoutChartsAddsNoRows) {
  write_file(dir_ / "lib/readme.txt", "nothing here");
  fs::create_directories(dir_ / "lib/empty/also-empty");
  const IndexCounts counts = run_indexing_pass(db_, dir_ / "lib", false);
  EXPECT_EQ(testing::totals(counts), (testing::Totals{0, 0, 0}));
  EXPECT_EQ(count("SELECT count(*) FROM charts"), 0);
}

TEST_F(Indexing, FolderLinksAreNotFollowedAndMissingFoldersGiveNothing) {
  write_file(dir_ / "elsewhere/far.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/near.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "target.jhd", chart_text(1, 2, 1990, "1"));
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "lib/linked");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "lib/linked-folder.jhd");
  fs::create_symlink(dir_ / "target.jhd", dir_ / "lib/linked-chart.jhd");
  fs::create_symlink(dir_ / "gone.jhd", dir_ / "lib/dangling.jhd");
  fs::create_directory_symlink(dir_.path(), dir_ / "lib/loop");

  EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "lib", false)),
            (testing::Totals{3, 2, 1}));
  std::vector<std::string> paths = indexed_paths();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths,
            (std::vector<std::string>{dir_ / "lib/linked-chart.jhd", dir_ / "lib/near.jhd"}));

  EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "no-such-folder", false)),
            (testing::Totals{0, 0, 0}));
  EXPECT_EQ(testing::totals(run_indexing_pass(db_, "", false)), (testing::Totals{0, 0, 0}));
}

TEST_F(Indexing, UnlistableFoldersAreSkipped) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  write_file(dir_ / "lib/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/locked/b.jhd", chart_text(1, 2, 1990, "1"));
  fs::permissions(dir_ / "lib/locked", fs::perms::none);
  const IndexCounts counts = run_indexing_pass(db_, dir_ / "lib", false);
  fs::permissions(dir_ / "lib/locked", fs::perms::owner_all);
  EXPECT_EQ(testing::totals(counts), (testing::Totals{1, 1, 0}));
}

// A folder for each chart, as some keep one for each client: a pass holds
// only so many folders open at once, within the descriptors a process may
// have (often 1024; here 512).
TEST_F(Indexing, AFolderForEachChartStaysWithinTheFilesAProcessMayOpen) {
  const std::string lib = dir_ / "lib";
  for (int i = 0; i < 1500; ++i) {
    const std::string base = lib + "/client" + testing::decimal_text(i) + "/c";
    write_file(base + ".jhd", chart_text(1 + i % 12, 1 + i % 28, 1950 + i % 50, "8.5"));
    if (i % 2 == 0) write_file(base + ".txt", "note");
  }
  struct Limit {
    rlimit before{};
    Limit() {
      ::getrlimit(RLIMIT_NOFILE, &before);
      rlimit lower = before;
      lower.rlim_cur = std::min<rlim_t>(before.rlim_cur, 512);
      ::setrlimit(RLIMIT_NOFILE, &lower);
    }
    ~Limit() { ::setrlimit(RLIMIT_NOFILE, &before); }
  } limit;
  // Rows of a folder that is gone, so many that the walk is well begun
  // before the pass has read them.
  db_.connection().exec(
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
      "INSERT INTO charts (fullpath, filename) SELECT '" +
      std::string(dir_ / "gone") + "/' || i || '.jhd', i || '.jhd' FROM n");
  db_.connection().commit();
  IndexingHooks hooks;
  hooks.readers = 4;
  // The writer held up, so that the walk runs as far ahead as it may.
  hooks.progress = [](long long seen, const std::string&) {
    if (seen == 300) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  const IndexCounts first = run_indexing_pass(db_, lib, false, hooks);
  EXPECT_EQ(first.added, 1500);
  EXPECT_EQ(first.failures, std::vector<IndexFailure>{});
  // Again, with the charts found while the rows are read held apart.
  const IndexCounts again = run_indexing_pass(db_, lib, false, hooks);
  EXPECT_EQ(again.unchanged, 1500);
  EXPECT_EQ(again.failures, std::vector<IndexFailure>{});
}

TEST_F(Indexing, NamedPipesNeverBlockThePassAndCountAsFailed) {
  write_file(dir_ / "lib/a.jhd", chart_text(1, 2, 1990, "1"));
  ASSERT_EQ(::mkfifo((dir_ / "lib/pipe.jhd").c_str(), 0600), 0);
  write_file(dir_ / "lib/b.jhd", chart_text(1, 2, 1990, "1"));
  ASSERT_EQ(::mkfifo((dir_ / "lib/b.txt").c_str(), 0600), 0);  // a pipe in the note's place
  write_file(dir_ / "lib/c.jhd", chart_text(1, 2, 1990, "1"));
  fs::create_directory(dir_ / "lib/c.txt");  // a folder in the note's place
  write_file(dir_ / "lib/d.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/d.txt", "fine");

  EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "lib", false)),
            (testing::Totals{5, 2, 3}));
  // A chart whose note could not be read keeps the row inserted before.
  std::vector<std::string> paths = indexed_paths();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{dir_ / "lib/a.jhd", dir_ / "lib/b.jhd",
                                             dir_ / "lib/c.jhd", dir_ / "lib/d.jhd"}));
  EXPECT_EQ(strings("SELECT fullpath FROM notes_fts"),
            std::vector<std::string>{dir_ / "lib/d.jhd"});
}

// An index of an earlier version holds a file under each spelling it was
// indexed by: the next pass, over any folder, merges them into one row.
TEST_F(Indexing, RowsThatSpellOneFileSeveralWaysAreMerged) {
  write_file(dir_ / "lib/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/a.txt", "note");
  write_file(dir_ / "lib/b.jhd", chart_text(3, 4, 1991, "1"));
  write_file(dir_ / "other/c.jhd", chart_text(5, 6, 1992, "1"));
  std::filesystem::create_directory(dir_ / "lib/sub");
  const std::string lib = canonical_path(dir_ / "lib");
  {
    RowWriter rows(db_.connection());
    for (const std::string& spelling :
         {dir_ / "lib/./a.jhd", dir_ / "lib//a.jhd", lib + "/a.jhd", dir_ / "lib/sub/../b.jhd",
          dir_ / "lib/../lib/b.jhd", dir_ / "gone/x.jhd", dir_ / "gone/./x.jhd"}) {
      ChartIndexRecord record{spelling, "x.jhd", "x", 1, 2, 1990, 1, 0, "Old", "Place"};
      rows.add_chart(record);
      rows.add_note(spelling, "note of " + spelling);
    }
    db_.connection().commit();
  }
  run_indexing_pass(db_, dir_ / "other", false);
  std::vector<std::string> paths = indexed_paths();
  std::sort(paths.begin(), paths.end());
  // A folder that is gone keeps its rows for a pass over it to remove.
  EXPECT_EQ(paths,
            (std::vector<std::string>{dir_ / "gone/./x.jhd", dir_ / "gone/x.jhd", lib + "/a.jhd",
                                      lib + "/b.jhd", canonical_path(dir_ / "other") + "/c.jhd"}));
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts WHERE fullpath = '" + lib + "/a.jhd'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts WHERE fullpath = '" + lib + "/b.jhd'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts"), 4);
  run_indexing_pass(db_, dir_ / "lib", false);
  EXPECT_EQ(lookup_note(db_, lib + "/a.jhd"), "note");
  EXPECT_EQ(search(db_, {}).size(), 5u);
}

TEST_F(Indexing, ANoteLeftByAnEarlierRunIsReplacedWhateverItsRowid) {
  write_file(dir_ / "lib/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/a.txt", "fresh note");
  write_file(dir_ / "lib/b.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "lib/b.txt", "b note");
  // An earlier run left a note row for a.jhd (with an arbitrary rowid) but no
  // chart row; and a stray duplicate for another path.
  sqlite::Connection& sql = db_.connection();
  sqlite::Statement insert =
      sql.prepare("INSERT INTO notes_fts (rowid, fullpath, note_content) VALUES (?, ?, ?)");
  insert.bind(1, std::int64_t{977})
      .bind(2, dir_ / "lib/a.jhd")
      .bind(3, std::string_view("kept note"));
  insert.step();
  sql.exec("INSERT INTO notes_fts (fullpath, note_content) VALUES ('x.jhd', '1'), ('x.jhd', '2')");
  sql.commit();

  EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "lib", false)),
            (testing::Totals{2, 2, 0}));
  // A chart new to the index brings its note as the file has it now.
  EXPECT_EQ(lookup_note(db_, dir_ / "lib/a.jhd"), "fresh note");
  EXPECT_EQ(count("SELECT count(*) FROM notes_fts"), 4);
  // The pass leaves no table of its own behind.
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_temp_master"), 0);
}

TEST_F(Indexing, APassThatMeetsAnotherConnectionsLockChangesNothing) {
  write_file(dir_ / "lib/a.jhd", chart_text(1, 2, 1990, "1"));
  write_file(dir_ / "earlier/e.jhd", chart_text(1, 2, 1980, "1"));
  EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "earlier", false)),
            (testing::Totals{1, 1, 0}));
  const std::vector<std::string> before = all_rows(db_);
  Database other = open_index_database(dir_ / DB_NAME);
  other.connection().exec("INSERT INTO app_config (key, value) VALUES ('lock', 'held')");
  Database impatient(dir_ / DB_NAME, 20);
  for (const bool rebuild : {false, true}) {
    try {
      run_indexing_pass(impatient, dir_ / "lib", rebuild);
      ADD_FAILURE() << "the pass ran under another connection's lock";
    } catch (const IndexInUse& e) {
      EXPECT_STREQ(e.what(),
                   "The index is in use by another Orvanel window. Try again when it has "
                   "finished.");
    }
    EXPECT_FALSE(impatient.connection().in_transaction());
  }
  other.connection().commit();
  EXPECT_EQ(all_rows(db_), before);
  EXPECT_EQ(testing::totals(run_indexing_pass(impatient, dir_ / "lib", true)),
            (testing::Totals{1, 1, 0}));
  EXPECT_EQ(indexed_paths(), std::vector<std::string>{dir_ / "lib/a.jhd"});
}

// A library of five chart files (one unusable) in two folders, and an index
// that already holds another folder's chart and note.
class Hooks : public Indexing {
 protected:
  Hooks() {
    write_file(dir_ / "earlier/e.jhd", chart_text(9, 9, 1979, "9"));
    write_file(dir_ / "earlier/e.txt", "earlier note");
    EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "earlier", false)),
              (testing::Totals{1, 1, 0}));
    before_ = all_rows(db_);

    write_file(lib_ + "/a.jhd", chart_text(1, 2, 1990, "1"));
    write_file(lib_ + "/a.txt", "note a");
    write_file(lib_ + "/b.jhd", chart_text(1, 2, 1991, "1"));
    write_file(lib_ + "/broken.jhd", "1\n2\n");
    write_file(lib_ + "/sub/c.jhd", chart_text(1, 2, 1992, "1"));
    write_file(lib_ + "/sub/c.txt", "note c");
    write_file(lib_ + "/sub/d.jhd", chart_text(1, 2, 1993, "1"));
    fs::create_directories(lib_ + "/sub/no-charts");
  }

  // Nothing of an ended pass is left open or behind.
  void expect_nothing_pending() {
    EXPECT_FALSE(db_.connection().in_transaction());
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_temp_master"), 0);
    EXPECT_EQ(testing::integrity(db_), "ok");
  }

  const std::string lib_ = dir_ / "lib";
  std::vector<std::string> before_;
};

TEST_F(Hooks, ProgressFollowsEveryChartFileWithItsFolderInWalkOrder) {
  std::vector<std::pair<long long, std::string>> reports;
  IndexingHooks hooks;
  hooks.progress = [&](long long seen, const std::string& folder) {
    reports.emplace_back(seen, folder);
  };
  const IndexCounts counts = run_indexing_pass(db_, lib_, false, hooks);
  EXPECT_EQ(testing::totals(counts), (testing::Totals{5, 4, 1}));

  std::vector<std::string> walked;
  expected_walk(lib_, walked);
  ASSERT_EQ(walked.size(), 5u);
  std::vector<std::pair<long long, std::string>> expected;
  for (std::size_t i = 0; i < walked.size(); ++i) {
    expected.emplace_back(static_cast<long long>(i + 1), walked[i].substr(0, walked[i].rfind('/')));
  }
  EXPECT_EQ(reports, expected);
}

TEST_F(Hooks, AStopEndsThePassBetweenChartsAndTakesBackItsRows) {
  struct Case {
    const char* what;
    bool rebuild;
    long long stop_after;  // charts seen; 0: asked before the pass, -1: never
    long long total;       // chart files the pass counts
    bool cancelled;
    enum { AS_BEFORE, ALL_KEPT } rows;
  };
  const Case cases[] = {
      {"asked before the pass", false, 0, 0, true, Case::AS_BEFORE},
      {"asked before a rebuild clears anything", true, 0, 0, true, Case::AS_BEFORE},
      {"after two charts", false, 2, 2, true, Case::AS_BEFORE},
      {"after the last chart, before the commit", false, 5, 5, true, Case::AS_BEFORE},
      {"after two charts of a rebuild: the clearing is taken back too", true, 2, 2, true,
       Case::AS_BEFORE},
      {"after the last chart of a rebuild", true, 5, 5, true, Case::AS_BEFORE},
      {"never", false, -1, 5, false, Case::ALL_KEPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the earlier folder's rows alone.
    run_indexing_pass(db_, dir_ / "earlier", true);
    ASSERT_EQ(all_rows(db_).size(), 2u);
    before_ = all_rows(db_);

    std::stop_source source;
    if (c.stop_after == 0) source.request_stop();
    long long reports = 0;
    IndexingHooks hooks;
    hooks.stop = source.get_token();
    hooks.progress = [&](long long seen, const std::string&) {
      ++reports;
      if (seen == c.stop_after) source.request_stop();
    };
    const IndexCounts counts = run_indexing_pass(db_, lib_, c.rebuild, hooks);
    EXPECT_EQ(counts.total, c.total);
    EXPECT_EQ(counts.indexed + counts.failed, c.total);
    EXPECT_EQ(counts.cancelled, c.cancelled);
    EXPECT_EQ(reports, c.total);
    switch (c.rows) {
      case Case::AS_BEFORE:
        EXPECT_EQ(all_rows(db_), before_);
        break;
      case Case::ALL_KEPT:
        EXPECT_EQ(all_rows(db_).size(), before_.size() + 4 + 2);
        EXPECT_EQ(lookup_note(db_, lib_ + "/sub/c.jhd"), "note c");
        break;
    }
    expect_nothing_pending();

    // The connection goes on as usual: the next pass keeps its rows.
    EXPECT_EQ(testing::totals(run_indexing_pass(db_, lib_, false)), (testing::Totals{5, 4, 1}));
    EXPECT_EQ(lookup_note(db_, lib_ + "/a.jhd"), "note a");
    expect_nothing_pending();
  }
}

TEST_F(Hooks, AStopFromAnotherThreadEndsThePassBeforeTheNextChart) {
  // The two semaphores fix the order: the worker deals with the first chart and waits in its
  // callback, the test asks for the stop, and only then may the callback return. Without them the
  // stop could come at a later chart, and the total would not be a sure 1.
  std::binary_semaphore first_chart_done(0);
  std::binary_semaphore stop_asked(0);
  IndexCounts counts;
  std::jthread worker([&](std::stop_token stop) {
    IndexingHooks hooks;
    hooks.stop = stop;
    hooks.progress = [&](long long seen, const std::string&) {
      // If the pass did not stop, later charts would call this again; returning at once avoids
      // waiting for a second release that never comes.
      if (seen != 1) return;
      first_chart_done.release();
      stop_asked.acquire();
    };
    counts = run_indexing_pass(db_, lib_, false, hooks);
  });
  first_chart_done.acquire();
  worker.request_stop();
  stop_asked.release();
  // The join has to come before the checks, because the worker uses counts and db_ until it ends.
  worker.join();
  EXPECT_EQ(counts.total, 1);
  EXPECT_TRUE(counts.cancelled);
  EXPECT_EQ(all_rows(db_), before_);
  expect_nothing_pending();
}

TEST_F(Hooks, AProgressCallbackThatThrowsEndsThePassLikeAStop) {
  IndexingHooks hooks;
  hooks.progress = [](long long seen, const std::string&) {
    if (seen == 3) throw std::runtime_error("progress display gone");
  };
  // The callback's exception passes out of run_indexing_pass to the caller, and the rows of the
  // charts before it are taken back on the way.
  EXPECT_THROW(run_indexing_pass(db_, lib_, false, hooks), std::runtime_error);
  EXPECT_EQ(all_rows(db_), before_);
  expect_nothing_pending();
}

// Charts read ahead on several threads give what the serial pass gives:
// the same rows with the same ids, the same counts and the same progress, over
// a library larger than the read-ahead window, with unusable charts, notes
// that can't be read, notes already indexed and charts already indexed; and
// again, unchanged or changed, with the stats taken while the rows are read.
TEST_F(Indexing, ReadingAheadOnSeveralThreadsGivesExactlyWhatTheSerialPassGives) {
  const std::string lib = dir_ / "lib";
  for (int i = 0; i < 1500; ++i) {
    const std::string base = lib + "/f" + testing::decimal_text(i / 40) + "/s" +
                             testing::decimal_text(i % 3) + "/c" + testing::decimal_text(i);
    if (i % 97 == 5) {
      write_file(base + ".jhd", "1\n2\n");  // unusable
    } else {
      write_file(base + (i % 11 == 0 ? ".JHD" : ".jhd"),
                 chart_text(1 + i % 12, 1 + i % 28, 1900 + i % 120, "7.25"));
    }
    if (i % 101 == 7) {
      fs::create_directories(base + ".txt");  // a note that can't be read
    } else if (i % 3 == 0) {
      write_file(base + ".txt", "note " + testing::decimal_text(i) + "\r\nline");
    }
  }
  const std::string earlier = dir_ / "earlier";
  write_file(earlier + "/e.jhd", chart_text(9, 9, 1979, "9"));
  write_file(earlier + "/e.txt", "earlier note");

  // Charts and notes changed in each way a pass must notice, and put back.
  const std::string changed_chart = lib + "/f3/s2/c122.jhd";
  const std::string chart_with_note = lib + "/f5/s0/c201";
  const std::string chart_without_note = lib + "/f7/s2/c281";
  const auto change = [&] {
    write_file(changed_chart, chart_text(2, 3, 1955, "10.5"));
    fs::remove(chart_with_note + ".txt");
    write_file(chart_without_note + ".txt", "a new note");
    fs::remove(lib + "/f9/s2/c362.jhd");
  };
  const auto restore = [&] {
    write_file(changed_chart, chart_text(1 + 122 % 12, 1 + 122 % 28, 1900 + 122 % 120, "7.25"));
    write_file(chart_with_note + ".txt", "note 201\r\nline");
    fs::remove(chart_without_note + ".txt");
    write_file(lib + "/f9/s2/c362.jhd",
               chart_text(1 + 362 % 12, 1 + 362 % 28, 1900 + 362 % 120, "7.25"));
  };
  struct Result {
    IndexCounts first, again, changed;
    std::vector<std::pair<long long, std::string>> reports;
    std::vector<std::string> rows;
  };
  const auto index_with = [&](unsigned readers) {
    Database db = open_index_database(dir_ / ("readers" + testing::decimal_text(readers) + ".db"));
    create_db_tables(db);
    IndexingHooks hooks;
    hooks.readers = readers;
    run_indexing_pass(db, earlier, false, hooks);
    // Half the library indexed before, so the second pass meets existing rows.
    run_indexing_pass(db, lib + "/f1", false, hooks);
    Result result;
    hooks.progress = [&](long long seen, const std::string& folder) {
      result.reports.emplace_back(seen, folder);
    };
    result.first = run_indexing_pass(db, lib, false, hooks);
    hooks.progress = nullptr;
    // Rows of a folder that is gone, so many that the walk and the stats are
    // well begun before the pass has read them.
    db.connection().exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
        "INSERT INTO charts (fullpath, filename) SELECT '" +
        std::string(dir_ / "gone") + "/' || i || '.jhd', i || '.jhd' FROM n");
    db.connection().commit();
    result.again = run_indexing_pass(db, lib, false, hooks);
    change();
    result.changed = run_indexing_pass(db, lib, false, hooks);
    restore();
    result.rows = all_rows(db);
    return result;
  };
  const Result serial = index_with(1);
  EXPECT_EQ(serial.first.total, 1500);
  EXPECT_GT(serial.first.failed, 20);
  EXPECT_EQ(testing::totals(serial.again), testing::totals(serial.first));
  EXPECT_EQ(serial.again.unchanged, serial.first.indexed);
  EXPECT_EQ(serial.changed.updated, 3);
  EXPECT_EQ(serial.changed.removed, 1);
  EXPECT_EQ(serial.changed.added, 0);
  for (const unsigned readers : {2u, 3u, 8u, 0u}) {
    SCOPED_TRACE("readers: " + testing::decimal_text(readers));
    const Result parallel = index_with(readers);
    EXPECT_EQ(parallel.first, serial.first);
    EXPECT_EQ(parallel.again, serial.again);
    EXPECT_EQ(parallel.changed, serial.changed);
    EXPECT_EQ(parallel.reports, serial.reports);
    EXPECT_EQ(parallel.rows, serial.rows);
  }
}

// A stop, or a progress callback that throws, ends a pass that reads ahead
// the same way as the serial one: nothing kept, nothing left running.
TEST_F(Hooks, APassReadingAheadStopsAndFailsLikeTheSerialOne) {
  for (const unsigned readers : {1u, 4u}) {
    SCOPED_TRACE("readers: " + testing::decimal_text(readers));
    std::stop_source source;
    IndexingHooks hooks;
    hooks.readers = readers;
    hooks.stop = source.get_token();
    hooks.progress = [&](long long seen, const std::string&) {
      if (seen == 2) source.request_stop();
    };
    // A rebuild clears the index first, so finding before_ unchanged shows that the clearing is
    // undone together with the new rows.
    const IndexCounts counts = run_indexing_pass(db_, lib_, true, hooks);
    EXPECT_EQ(counts.total, 2);
    EXPECT_TRUE(counts.cancelled);
    EXPECT_EQ(all_rows(db_), before_);
    expect_nothing_pending();

    // The old token stays in the stopped state and would end the next pass before its first chart.
    // An empty token never asks for a stop, so this pass gets to the fourth chart, where the
    // callback throws.
    hooks.stop = {};
    hooks.progress = [](long long seen, const std::string&) {
      if (seen == 4) throw std::runtime_error("progress display gone");
    };
    EXPECT_THROW(run_indexing_pass(db_, lib_, false, hooks), std::runtime_error);
    EXPECT_EQ(all_rows(db_), before_);
    expect_nothing_pending();
  }
}

}  // namespace
}  // namespace orvanel
