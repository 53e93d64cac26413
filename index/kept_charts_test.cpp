/*
 * Checks that charts kept in the index database stand in exactly for charts computed from their
 * files. A typical test puts chart files in a temporary directory, ages them, settles them once to
 * fill the table, disturbs one thing (a file, a stored row, the table, the pool asked for or the
 * cancel flag) and settles again. The `computed` count then tells whether kept charts were taken,
 * and expected_chart or error_of, which go to the file directly, tell what the result must be.
 * Ageing has to come before the first settling wherever a later count relies on keeping, because a
 * file just written is computed but not kept.
 */
#include "index/kept_charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "chart/chart_file.h"
#include "index/chart_index.h"
#include "index/sqlite.h"
#include "index/test_tree.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using test::chart_text;
using testing::TempDir;
using testing::testdata;

// Back in time, so that the file counts as settled and its chart is kept.
void age(const std::string& path, std::chrono::hours by = std::chrono::hours(1)) {
  fs::last_write_time(path, fs::last_write_time(path) - by);
}

// Overwriting lets a test ask for the same target name again. The target then has a new stamp, so
// a chart kept for it earlier no longer counts.
std::string copy_of(const TempDir& dir, const std::string& name, const std::string& as) {
  const std::string path = dir / as;
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(testdata(name), path, fs::copy_options::overwrite_existing);
  age(path);
  return path;
}

// Computes the chart without the kept table, from the file as it is at the time of the call, so a
// test that changes a file must call this after the change. Positions and birth time come from the
// matchmaking reader, place and country from the indexing one; value() throws if the latter yields
// no record.
ComputedChart expected_chart(const std::string& path) {
  const PersonChart chart = process_person_matchmaking(path);
  const ChartIndexRecord record = process_file_indexing(path).value();
  return {
      {chart.positions[Body::MOON], chart.positions[Body::MARS], chart.positions[Body::ASCENDANT]},
      chart.dt_local,
      record.place,
      record.country};
}

// Runs the same reader directly to get the text that a FreshChart's error must equal. The fallback
// text makes a comparison fail visibly when the file turns out to be readable.
std::string error_of(const std::string& path) {
  try {
    process_person_matchmaking(path);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

ChartWork work_of(unsigned threads, const std::atomic<bool>* cancel = nullptr,
                  std::function<void(std::size_t, std::size_t)> progress = {}) {
  ChartWork work;
  work.threads = threads;
  work.cancel = cancel;
  work.progress = std::move(progress);
  return work;
}

// Gives each test its own directory and an index with only the index's tables made; the table of
// kept charts is left for the code under test to create.
class KeptCharts : public ::testing::Test {
 protected:
  KeptCharts() : db_(open_index_database(dir_ / DB_NAME)) { create_db_tables(db_); }

  FreshCharts fresh(const std::vector<std::string>& paths, const ChartWork& work = {}) {
    return fresh_charts(db_, paths, work);
  }
  // Counts kept charts, not table rows: a row covers a folder, so two charts in a/ and two in b/
  // give 4 here from two rows.
  std::int64_t kept_rows() { return static_cast<std::int64_t>(kept_paths().size()); }
  std::vector<std::string> kept_paths() { return kept_chart_paths(db_); }

  // Must stay declared before db_: members are built in this order, and the database file is
  // opened inside this directory. Destruction runs the other way, so the database goes first.
  TempDir dir_{"orvanel-kept"};
  Database db_;
};

TEST_F(KeptCharts, FirstComputedThenTakenAsKept) {
  const std::vector<std::string> paths = {
      copy_of(dir_, "boy_hyderabad.jhd", "a/boy.jhd"),
      copy_of(dir_, "girl_chennai.jhd", "a/girl.jhd"),
      copy_of(dir_, "broken_month_13.jhd", "b/broken.jhd"),
      copy_of(dir_, "polar_longyearbyen.jhd", "b/polar.jhd"),
  };
  // Round 1 computes all four, round 2 must compute none. That includes the broken file at index
  // 2: its failure is kept with its error text, so it isn't read again only to fail again.
  for (const int round : {1, 2}) {
    const FreshCharts got = fresh(paths);
    EXPECT_FALSE(got.cancelled);
    EXPECT_EQ(got.computed, round == 1 ? paths.size() : 0u) << "round " << round;
    ASSERT_EQ(got.charts.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i] + ", round " + std::to_string(round));
      const FreshChart& chart = got.charts[i];
      EXPECT_EQ(chart.file, file_id_of(paths[i]));
      if (i == 2) {
        EXPECT_FALSE(chart.chart.has_value());
        EXPECT_EQ(chart.error, error_of(paths[i]));
      } else {
        ASSERT_TRUE(chart.chart.has_value()) << chart.error;
        // Kept as the same doubles: a kept chart scores as a computed one.
        EXPECT_EQ(*chart.chart, expected_chart(paths[i]));
      }
    }
  }
  EXPECT_EQ(kept_rows(), 4);
}

TEST_F(KeptCharts, KeptAsTheVeryDoublesComputed) {
  // On the Greenwich meridian the east longitude is -0.0; inside the polar
  // circle the Ascendant is the Sun's longitude.
  const std::vector<std::string> paths = {
      dir_.write("greenwich.jhd", "6\n21\n1988\n12\n0\n0\n51.4769\n0\n0\n0\n0\n0\nGreenwich\nUK\n"),
      copy_of(dir_, "polar_longyearbyen.jhd", "polar.jhd"),
  };
  age(paths[0]);
  ASSERT_EQ(fresh(paths).computed, 2u);
  const FreshCharts kept = fresh(paths);
  ASSERT_EQ(kept.computed, 0u);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ASSERT_TRUE(kept.charts[i].chart.has_value()) << kept.charts[i].error;
    const MatchLongitudes& got = kept.charts[i].chart->longitudes;
    const PersonChart computed = process_person_matchmaking(paths[i]);
    for (const auto& [body, longitude] : {std::pair{Body::MOON, got.moon},
                                          {Body::MARS, got.mars},
                                          {Body::ASCENDANT, got.ascendant}}) {
      // Compared as bits because == can't tell -0.0 from 0.0, so a sign lost in storage would go
      // unnoticed by ComputedChart's own comparison.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(longitude),
                std::bit_cast<std::uint64_t>(computed.positions[body]))
          << paths[i] << ", " << body_name(body);
    }
  }
  EXPECT_EQ(kept.charts[0].chart->place, "Greenwich");
  EXPECT_EQ(kept.charts[0].chart->country, "UK");
}

// Each change leaves part of the FileStamp alone, so that no single field can be relied on to
// notice every change. The lambdas alter the file in place or replace it, and `other` stays
// untouched to show that only the changed chart is computed again.
TEST_F(KeptCharts, AChangedFileIsComputedAgain) {
  struct Change {
    const char* name;
    void (*apply)(const std::string& path);
  };
  const Change changes[] = {
      {"new content of another size",
       [](const std::string& path) {
         // The first version was aged by one hour, this one by two, so the modification times
         // differ as well as the sizes, and the new file is still old enough to be kept.
         testing::write_file(path, chart_text(7, 14, 1992, "10.5", "Madurai", "India"));
         age(path, std::chrono::hours(2));
       }},
      {"a newer modification time only",
       [](const std::string& path) {
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::minutes(5));
       }},
      {"same size, modification time put back",
       [](const std::string& path) {
         const auto before = fs::last_write_time(path);
         std::string bytes = testing::read_file(path);
         // Both names have seven letters, so the size stays the same; with the modification time
         // restored below, the change time is what gives the edit away. The place differs too, so
         // a stale chart would fail the comparison with expected_chart.
         bytes.replace(bytes.find("Chennai"), 7, "Chemmai");
         testing::write_file(path, bytes);
         fs::last_write_time(path, before);
       }},
      {"replaced by another file with the same time",
       [](const std::string& path) {
         const auto before = fs::last_write_time(path);
         testing::write_file(path + ".new", testing::read_file(path));
         fs::last_write_time(path + ".new", before);
         // The bytes, size and modification time all match the old file's; the rename puts another
         // inode under the path.
         fs::rename(path + ".new", path);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const std::string path = dir_.write(std::string("c/") + change.name + ".jhd",
                                        chart_text(3, 5, 1990, "6.25", "Chennai", "India"));
    age(path);
    const std::string other = copy_of(dir_, "boy_hyderabad.jhd", "c/other.jhd");
    // Two in every pass of the loop: `path` has a new name each time, and copy_of has just
    // overwritten `other`, which changes its stamp.
    ASSERT_EQ(fresh({path, other}).computed, 2u);
    change.apply(path);
    const FreshCharts got = fresh({path, other});
    EXPECT_EQ(got.computed, 1u);
    ASSERT_TRUE(got.charts[0].chart.has_value()) << got.charts[0].error;
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
    // Kept anew: the next time it is unchanged.
    EXPECT_EQ(fresh({path, other}).computed, 0u);
  }
}

TEST_F(KeptCharts, AVanishedFileFailsWithItsReadErrorAndIsForgotten) {
  const std::string gone = copy_of(dir_, "girl_chennai.jhd", "gone.jhd");
  const std::string stays = copy_of(dir_, "boy_hyderabad.jhd", "stays.jhd");
  fresh({gone, stays});
  ASSERT_EQ(kept_rows(), 2);
  fs::remove(gone);
  const FreshCharts got = fresh({gone, stays});
  ASSERT_EQ(got.charts.size(), 2u);
  EXPECT_FALSE(got.charts[0].chart.has_value());
  // error_of runs after the removal, so it gives the error of reading a missing file, which is the
  // text the settled chart must carry.
  EXPECT_EQ(got.charts[0].error, error_of(gone));
  EXPECT_NE(got.charts[0].error.find("No such file"), std::string::npos) << got.charts[0].error;
  EXPECT_EQ(got.charts[0].file, std::nullopt);
  EXPECT_TRUE(got.charts[1].chart.has_value());
  EXPECT_EQ(kept_paths(), std::vector<std::string>{stays});
}

TEST_F(KeptCharts, AFileJustWrittenIsUsedButNotKept) {
  // It may change again within the same tick of its timestamp.
  const std::string path = dir_.write("new.jhd", chart_text(3, 5, 1990, "6.25"));
  // The second round computes again although the file hasn't changed, because nothing was kept in
  // the first. Only after the ageing below does a settling leave a kept chart.
  for (const int round : {1, 2}) {
    const FreshCharts got = fresh({path});
    EXPECT_EQ(got.computed, 1u) << "round " << round;
    ASSERT_TRUE(got.charts[0].chart.has_value());
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
  }
  EXPECT_EQ(kept_rows(), 0);
  age(path);
  fresh({path});
  EXPECT_EQ(kept_rows(), 1);
}

TEST_F(KeptCharts, OneThreadAndManyGiveTheSameCharts) {
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i) {
    const std::string path =
        dir_.write("many/" + std::to_string(i) + ".jhd",
                   chart_text(1 + i % 12, 1 + i % 28, 1900 + i, std::to_string(i % 24) + ".75",
                              "Place " + std::to_string(i), "India"));
    age(path);
    paths.push_back(path);
  }
  // A path with no file behind it goes through the workers like the others and counts as computed,
  // so both runs must report 151 for the 150 charts and this one.
  paths.push_back(dir_ / "many/missing.jhd");
  // Separate databases, so that neither takes the other's kept charts.
  TempDir other_dir{"orvanel-kept"};
  Database other = open_index_database(other_dir / DB_NAME);
  create_db_tables(other);
  const FreshCharts one = fresh_charts(other, paths, work_of(1));
  const FreshCharts many = fresh(paths, work_of(8));
  ASSERT_EQ(one.charts.size(), paths.size());
  ASSERT_EQ(many.charts.size(), paths.size());
  EXPECT_EQ(one.computed, paths.size());
  EXPECT_EQ(many.computed, paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(one.charts[i].chart, many.charts[i].chart) << paths[i];
    EXPECT_EQ(one.charts[i].error, many.charts[i].error) << paths[i];
    // Leaves out the last path, the missing one, which has no chart to dereference.
    if (i + 1 < paths.size()) {
      EXPECT_EQ(*many.charts[i].chart, expected_chart(paths[i]));
    }
  }
}

TEST_F(KeptCharts, ProgressRunsFromNoneToAllOnTheCallingThread) {
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    paths.push_back(dir_.write("p/" + std::to_string(i) + ".jhd", chart_text(3, 5, 1990, "1")));
  }
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  bool on_caller = true;
  // The callback appends to `calls` without a lock, which holds only because progress is reported
  // on the calling thread; `on_caller` checks just that.
  fresh(paths, work_of(4, nullptr, [&](std::size_t done, std::size_t total) {
          on_caller = on_caller && std::this_thread::get_id() == caller;
          calls.emplace_back(done, total);
        }));
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(on_caller);
  EXPECT_EQ(calls.front(), std::make_pair(std::size_t{0}, paths.size()));
  EXPECT_EQ(calls.back(), std::make_pair(paths.size(), paths.size()));
  for (std::size_t i = 1; i < calls.size(); ++i) {
    EXPECT_LE(calls[i - 1].first, calls[i].first);
    EXPECT_EQ(calls[i].second, paths.size());
  }
}

TEST_F(KeptCharts, ACancelStopsBeforeTheNextChartAndKeepsWhatWasDone) {
  // Enough charts that one thread is still busy when the progress is first
  // told, some 50 ms in, even in an optimised build.
  std::vector<std::string> paths;
  for (int i = 0; i < 3000; ++i) {
    paths.push_back(dir_.write("k/" + std::to_string(i) + ".jhd", chart_text(3, 5, 1990, "1")));
    age(paths.back());
  }
  std::atomic<bool> cancel{true};
  // The flag is set before the call, so no chart is begun and nothing is kept. A cancelled result
  // has no charts at all, not a partly filled list.
  const FreshCharts none = fresh(paths, work_of(2, &cancel));
  EXPECT_TRUE(none.cancelled);
  EXPECT_TRUE(none.charts.empty());
  EXPECT_EQ(none.computed, 0u);
  EXPECT_EQ(kept_rows(), 0);

  // Cancelled from the progress callback while the one worker is busy.
  cancel = false;
  const FreshCharts part = fresh(paths, work_of(1, &cancel, [&](std::size_t done, std::size_t) {
                                   if (done > 0) cancel = true;
                                 }));
  EXPECT_TRUE(part.cancelled);
  EXPECT_GT(part.computed, 0u);
  EXPECT_LT(part.computed, paths.size());
  // Charts computed before the cancel are written to the table although the caller gets an empty
  // list. Every file was aged, so the two counts must agree.
  EXPECT_EQ(kept_rows(), static_cast<std::int64_t>(part.computed));

  cancel = false;
  const FreshCharts rest = fresh(paths, work_of(0, &cancel));
  EXPECT_FALSE(rest.cancelled);
  // The run after the cancel picks up where it stopped: had 400 of the 3000 been computed, this
  // one would compute 2600.
  EXPECT_EQ(rest.computed, paths.size() - part.computed);
}

TEST_F(KeptCharts, ARebuildOfTheIndexForgetsThem) {
  const std::string path = copy_of(dir_, "boy_hyderabad.jhd", "lib/boy.jhd");
  run_indexing_pass(db_, dir_ / "lib", false);
  fresh({path});
  ASSERT_EQ(kept_rows(), 1);
  // An ordinary pass (last argument false) leaves kept charts alone; only a rebuild (true) clears
  // them.
  run_indexing_pass(db_, dir_ / "lib", false);
  EXPECT_EQ(kept_rows(), 1);
  // The clearing is part of the rebuild's one transaction: a stopped rebuild
  // takes it back with the rest.
  std::stop_source stop;
  IndexingHooks hooks;
  hooks.stop = stop.get_token();
  // Asks for the stop from inside the pass, at its first progress call, so the rebuild is already
  // under way when it is cancelled and has something to take back.
  hooks.progress = [&](long long, const std::string&) { stop.request_stop(); };
  EXPECT_TRUE(run_indexing_pass(db_, dir_ / "lib", true, hooks).cancelled);
  EXPECT_EQ(kept_rows(), 1);
  EXPECT_FALSE(db_.connection().in_transaction());
  run_indexing_pass(db_, dir_ / "lib", true);
  EXPECT_EQ(kept_rows(), 0);
  // The file itself hasn't changed since it was kept, so computing it again shows that the rebuild
  // dropped its chart.
  EXPECT_EQ(fresh({path}).computed, 1u);
}

TEST_F(KeptCharts, AnIndexFromBeforeGetsTheTableOnFirstUseOnly) {
  TempDir old_dir{"orvanel-kept"};
  const std::string chart = copy_of(old_dir, "girl_chennai.jhd", "lib/girl.jhd");
  Database old = open_index_database(old_dir / DB_NAME);
  create_db_tables(old);
  run_indexing_pass(old, old_dir / "lib", false);
  const auto tables = [&] {
    // Leaves out the helper tables that full-text search makes for itself. The pattern needs at
    // least one character after "notes_fts", so notes_fts itself is still listed. The order by
    // name lets the result be compared with a fixed list.
    sqlite::Statement query = old.connection().prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'notes_fts_%' "
        "ORDER BY name");
    std::vector<std::string> names;
    while (query.step()) names.push_back(query.column_text(0));
    return names;
  };
  // Indexing, searching and a rebuild leave the index's three tables alone.
  run_indexing_pass(old, old_dir / "lib", true);
  EXPECT_EQ(search(old, {}).size(), 1u);
  EXPECT_EQ(tables(), (std::vector<std::string>{"app_config", "charts", "notes_fts"}));

  const FreshCharts got = fresh_charts(old, {chart});
  ASSERT_TRUE(got.charts[0].chart.has_value());
  EXPECT_EQ(tables(),
            (std::vector<std::string>{"app_config", "charts", "kept_charts", "notes_fts"}));
  EXPECT_FALSE(old.connection().in_transaction());
  EXPECT_EQ(search(old, {}).size(), 1u);
}

TEST_F(KeptCharts, ADatabaseThatRefusesWritesStillGivesTheCharts) {
  const std::string path = copy_of(dir_, "boy_hyderabad.jhd", "ro/boy.jhd");
  // With no table yet, making it is what gets refused; with the table there, only storing the
  // chart is. Either way the chart must be returned without an error.
  for (const bool table_made : {false, true}) {
    SCOPED_TRACE(table_made ? "table made before" : "no table yet");
    TempDir ro_dir{"orvanel-kept"};
    Database db = open_index_database(ro_dir / DB_NAME);
    create_db_tables(db);
    if (table_made) {
      create_kept_charts_table(db);
      db.connection().commit();
    }
    db.connection().exec("PRAGMA query_only = ON");
    const FreshCharts got = fresh_charts(db, {path});
    ASSERT_EQ(got.charts.size(), 1u);
    ASSERT_TRUE(got.charts[0].chart.has_value());
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
    // A refused write must not leave a transaction open on the caller's connection.
    EXPECT_FALSE(db.connection().in_transaction());
  }
}

TEST_F(KeptCharts, AFewChartsOfALargeIndexAreTakenAsKeptToo) {
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) {
    paths.push_back(dir_.write("big/" + std::to_string(i) + ".jhd",
                               chart_text(1 + i % 12, 2, 1950 + i, "7.5")));
    age(paths.back());
  }
  run_indexing_pass(db_, dir_ / "big", false);
  ASSERT_EQ(fresh(paths).computed, paths.size());
  // Two charts out of a folder row that holds forty, given back in the order asked for, not by
  // their place in the row.
  const std::vector<std::string> few = {paths[3], paths[31]};
  const FreshCharts got = fresh(few);
  EXPECT_EQ(got.computed, 0u);
  for (std::size_t i = 0; i < few.size(); ++i) {
    ASSERT_TRUE(got.charts[i].chart.has_value());
    EXPECT_EQ(*got.charts[i].chart, expected_chart(few[i]));
  }
}

// SQLite's substr counts from 1, so the tag is bytes 1-4, the name with its length 5-15, the
// body's length 16-19, the stamp 20-51, the kind 52 and the Moon 53-60. Cutting at 20 therefore
// leaves one byte of the stamp, x'07' replaces the kind alone, and the splices at 53 replace the
// Moon's eight bytes, lowest byte first. The last damage leaves the entry whole and adds a stray
// byte after it.
TEST_F(KeptCharts, AKeptRowThatMakesNoSenseIsComputedAgain) {
  // The folder's row holds its tag (4 bytes) and one entry: the name
  // "odd.jhd" (4 + 7), the body's length (4), the file's stamp (32), the kind
  // (1), then the Moon's longitude (8) and the rest.
  const char* damages[] = {
      "UPDATE kept_charts SET charts = x'0102'",
      "UPDATE kept_charts SET charts = substr(charts, 1, 20)",
      // Without the tag, as another build kept them.
      "UPDATE kept_charts SET charts = substr(charts, 5)",
      "UPDATE kept_charts SET charts = substr(charts, 1, 51) || x'07' || substr(charts, 53)",
      // A Moon longitude of NaN, then of 400 degrees.
      "UPDATE kept_charts SET charts = substr(charts, 1, 52) || x'000000000000F87F' || "
      "substr(charts, 61)",
      "UPDATE kept_charts SET charts = substr(charts, 1, 52) || x'0000000000007940' || "
      "substr(charts, 61)",
      "UPDATE kept_charts SET charts = charts || x'00'",
  };
  const std::string path = copy_of(dir_, "girl_chennai.jhd", "odd.jhd");
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    // Puts a sound row in place before each damage: the first pass computes it, later passes find
    // the one that the previous pass repaired.
    fresh({path});
    db_.connection().exec(damage);
    db_.connection().commit();
    const FreshCharts got = fresh({path});
    EXPECT_EQ(got.computed, 1u);
    ASSERT_TRUE(got.charts[0].chart.has_value());
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
    // The damaged row has been replaced by a good one, so the chart is taken as kept again.
    EXPECT_EQ(fresh({path}).computed, 0u);
  }
}

// Both files are copies of one chart and have names of equal length, so their entries are equally
// long and can be swapped by offsets alone: a's is bytes 5-118, b's 119-232. Each entry stays
// valid in itself; only their order is wrong.
TEST_F(KeptCharts, ARowOutOfNameOrderIsComputedAgain) {
  const std::string a = copy_of(dir_, "girl_chennai.jhd", "o/a.jhd");
  const std::string b = copy_of(dir_, "girl_chennai.jhd", "o/b.jhd");
  fresh({a, b});
  {
    // Confirms the layout that the swap depends on, 4 + 2 * 114 = 232 bytes. The block ends the
    // statement before the row is written to.
    sqlite::Statement length = db_.connection().prepare("SELECT length(charts) FROM kept_charts");
    ASSERT_TRUE(length.step());
    ASSERT_EQ(length.column_int(0), 4 + 2 * 114);
  }
  // After the tag (4 bytes), each entry: the name (4 + 5), the body's length
  // (4), stamp (32), kind (1), numbers (48), place "Chennai" (4 + 7) and
  // country "India" (4 + 5), 114 bytes; b's put first.
  db_.connection().exec(
      "UPDATE kept_charts SET charts = substr(charts, 1, 4) || substr(charts, 119) || "
      "substr(charts, 5, 114)");
  db_.connection().commit();
  // Both charts are computed, not just the one out of place: a row in the wrong order is given up
  // whole.
  EXPECT_EQ(fresh({a, b}).computed, 2u);
  EXPECT_EQ(fresh({a, b}).computed, 0u);
  EXPECT_EQ(kept_paths(), (std::vector<std::string>{a, b}));
}

TEST_F(KeptCharts, ATableOfOtherColumnsIsMadeAnew) {
  const std::string path = copy_of(dir_, "girl_chennai.jhd", "other.jhd");
  db_.connection().exec(
      "CREATE TABLE kept_charts (fullpath TEXT PRIMARY KEY, moon REAL)");  // another build's
  // A row for the very path asked for, so that a table merely found by its name would seem to have
  // something kept.
  db_.connection().exec("INSERT INTO kept_charts VALUES ('" + path + "', 1.5)");
  db_.connection().commit();
  const FreshCharts got = fresh({path});
  ASSERT_TRUE(got.charts[0].chart.has_value());
  EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
  EXPECT_EQ(fresh({path}).computed, 0u);
}

TEST_F(KeptCharts, ChartsOfOneNameInOtherFoldersAreKeptApart) {
  const std::vector<std::string> paths = {
      copy_of(dir_, "boy_hyderabad.jhd", "a/chart.jhd"),
      copy_of(dir_, "girl_chennai.jhd", "b/chart.jhd"),
      copy_of(dir_, "new_york.jhd", "a/sub/chart.jhd"),
  };
  // Three different charts share the file name chart.jhd, and one folder lies inside another. A
  // row matched by name only, or by the start of a folder's path, would give a wrong chart in the
  // second call.
  fresh(paths);
  const FreshCharts got = fresh(paths);
  EXPECT_EQ(got.computed, 0u);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ASSERT_TRUE(got.charts[i].chart.has_value());
    EXPECT_EQ(*got.charts[i].chart, expected_chart(paths[i])) << paths[i];
  }
}

TEST_F(KeptCharts, AFolderKeepsTheChartsThatAPoolLeftOut) {
  const std::string a = copy_of(dir_, "boy_hyderabad.jhd", "f/a.jhd");
  const std::string b = copy_of(dir_, "girl_chennai.jhd", "f/b.jhd");
  const std::string c = copy_of(dir_, "new_york.jhd", "f/c.jhd");
  fresh({a, b, c});
  // Only b in the pool, changed: a and c stay kept beside it.
  testing::write_file(b, testing::read_file(testdata("leap_day_2000.jhd")));
  age(b);
  // The row of folder f is written anew for b alone, so the entries of a and c, which this call
  // never asked for, have to be carried over into it.
  EXPECT_EQ(fresh({b}).computed, 1u);
  EXPECT_EQ(kept_paths(), (std::vector<std::string>{a, b, c}));
  const FreshCharts got = fresh({a, b, c});
  EXPECT_EQ(got.computed, 0u);
  EXPECT_EQ(*got.charts[1].chart, expected_chart(b));
  // Gone from the folder: forgotten, the others kept.
  fs::remove(a);
  // Settling the removed path is what drops its entry; b and c are in the same row and must
  // survive.
  fresh({a});
  EXPECT_EQ(kept_paths(), (std::vector<std::string>{b, c}));
}

// Leaves open how many of the two are computed in the first round; what matters is that both
// places get a chart, the same one, and that the path is kept once.
TEST_F(KeptCharts, TheSamePathTwiceGetsTheSameChart) {
  const std::string path = copy_of(dir_, "new_york.jhd", "twice.jhd");
  for (const int round : {1, 2}) {
    const FreshCharts got = fresh({path, path});
    ASSERT_EQ(got.charts.size(), 2u);
    EXPECT_EQ(got.charts[0].chart, got.charts[1].chart) << "round " << round;
    EXPECT_TRUE(got.charts[0].chart.has_value());
  }
  EXPECT_EQ(kept_rows(), 1);
}

// Large enough that the index is read in parts, on connections of their own.
TEST_F(KeptCharts, ALargeIndexReadInPartsGivesWhatTheSearchFinds) {
  constexpr int CHARTS = 9000;
  // Makes 450 folders of 20 charts, with every third chart in Pune (3000) and birth years from
  // 1900 to 2019. Every fiftieth chart gets a text file of the same stem beside it, 180 in all,
  // for the notes filter to find.
  for (int i = 0; i < CHARTS; ++i) {
    const std::string folder = "lib/" + std::to_string(i / 20) + "/";
    const std::string path = dir_.write(
        folder + std::to_string(i) + ".jhd",
        chart_text(1 + i % 12, 1 + i % 28, 1900 + i % 120, "7.5", i % 3 == 0 ? "Pune" : "Chennai"));
    age(path);
    if (i % 50 == 0) dir_.write(folder + std::to_string(i) + ".txt", "wedding in spring");
  }
  run_indexing_pass(db_, dir_ / "lib", false);
  SearchFilters pune;
  pune.place = "Pune";
  SearchFilters from_1990;
  from_1990.year_from = "1990";
  SearchFilters wedding;
  wedding.notes = "wedding";
  // Reading in parts may give the rows in another order than search does, so both lists are sorted
  // by path before they are compared.
  const auto sorted = [](std::vector<SearchRow> rows) {
    std::sort(rows.begin(), rows.end(),
              [](const SearchRow& a, const SearchRow& b) { return a.fullpath < b.fullpath; });
    return rows;
  };
  ChartWork work;
  work.threads = 4;
  for (const int round : {1, 2}) {
    // The empty filter must come first: it computes all 9000 charts in round 1, which is why the
    // narrower filters expect to compute none even then.
    for (const SearchFilters& filters : {SearchFilters{}, pune, from_1990, wedding}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", place '" + filters.place + "', year '" +
                   filters.year_from + "', notes '" + filters.notes + "'");
      std::size_t told = 0;
      std::vector<std::optional<ComputedChart>> charts;
      std::mutex charts_mutex;
      const SettledPool pool = settle_pool(
          db_, filters, work,
          [&](std::size_t found) {
            told = found;
            // Sized here because this call comes before the first visit; the visits then only
            // assign to places that exist, and the vector never grows under the workers.
            charts.assign(found, std::nullopt);
          },
          [&](std::size_t i, const std::string& path, FreshChart&& fresh) {
            // Visits run on several threads and may overlap, so the check and the store are done
            // one at a time.
            const std::lock_guard lock(charts_mutex);
            EXPECT_TRUE(fresh.chart.has_value()) << path << ": " << fresh.error;
            charts[i] = std::move(fresh.chart);
          });
      ASSERT_FALSE(pool.cancelled);
      const std::vector<SearchRow> expected = search(db_, filters);
      EXPECT_EQ(sorted(pool.rows), sorted(expected));
      EXPECT_EQ(told, expected.size());
      // The whole index is computed once, in the first round; then kept.
      EXPECT_EQ(pool.computed, round == 1 && filters.place.empty() && filters.year_from.empty() &&
                                       filters.notes.empty()
                                   ? expected.size()
                                   : 0u);
      // Compares a sample of every 97th row, 93 of the 9000 for the empty filter, since
      // expected_chart computes each chart from its file again.
      for (std::size_t i = 0; i < pool.rows.size(); i += 97) {
        ASSERT_TRUE(charts[i].has_value()) << pool.rows[i].fullpath;
        EXPECT_EQ(*charts[i], expected_chart(pool.rows[i].fullpath));
      }
    }
  }
  // With a write-ahead log a writer may commit while the index is read: it
  // is read on one connection then, finding the same. A copy of the index
  // is made such a file by the two bytes of its header that say so.
  const std::string logged = dir_ / "logged.db";
  fs::copy_file(dir_ / DB_NAME, logged);
  {
    std::fstream header(logged, std::ios::in | std::ios::out | std::ios::binary);
    // Bytes 18 and 19 of an SQLite header are the write and read versions, and 2 in both means
    // write-ahead logging. The block closes the stream, so the bytes are written out before the
    // database is opened.
    header.seekp(18);
    header.write("\2\2", 2);
  }
  Database logged_db = open_index_database(logged);
  for (const SearchFilters& filters : {SearchFilters{}, pune}) {
    const SettledPool pool = settle_pool(logged_db, filters, work, {},
                                         [](std::size_t, const std::string&, FreshChart&&) {});
    // Compared without sorting: read on one connection, the rows come in the order of search
    // itself. The copy brought the kept charts along and the files are unchanged, so nothing is
    // computed.
    EXPECT_EQ(pool.rows, search(logged_db, filters));
    EXPECT_EQ(pool.computed, 0u);
  }
  // A notes text the full-text search refuses fails as the search does.
  SearchFilters refused;
  // A lone double quote opens a string that never ends, which is a syntax error in a full-text
  // query.
  refused.notes = "\"";
  EXPECT_THROW(
      settle_pool(db_, refused, work, {}, [](std::size_t, const std::string&, FreshChart&&) {}),
      SearchError);
}

}  // namespace
}  // namespace orvanel
