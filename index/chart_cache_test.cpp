/*
 * Runs the chart cache on files in a temporary folder and an SQLite index database beside them. A
 * call with some paths takes each chart from the cache if the file's stamp still fits the cached
 * one, and otherwise computes it and stores it; the count of computed charts tells the tests which
 * of the two happened. What is expected is computed straight from the file, past the cache. Files
 * must look old before their charts are cached, so the helpers move modification times back. Later
 * tests write the table's rows themselves, to check how they are cut, which of them are read and
 * what happens to damaged ones.
 */
#include "index/chart_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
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
#include "index/chart_cache_store.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"
#include "index/sqlite.h"
#include "testing/chart_text.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::chart_text;
using testing::TempDir;
using testing::testdata;

// Back in time, so that its chart is cached.
void age(const std::string& path, std::chrono::hours by = std::chrono::hours(1)) {
  // Counts from the file's own time and not from now, so a second call moves it back further.
  fs::last_write_time(path, fs::last_write_time(path) - by);
}

// Makes the folder if needed and overwrites an earlier copy, then ages the file, so that its chart
// can be cached at once.
std::string copy_of(const TempDir& dir, const std::string& name, const std::string& as) {
  const std::string path = dir / as;
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(testdata(name), path, fs::copy_options::overwrite_existing);
  age(path);
  return path;
}

// The chart as the cache has to give it, worked out without the cache: the longitudes and local
// time from the computation, place and country from the reader that the indexing uses. Only for
// files that give a chart, since a broken one throws here.
ComputedChart expected_chart(const std::string& path) {
  const PersonChart chart = compute_person_chart(path);
  const ChartIndexRecord record = process_file_indexing(path).value();
  return {{chart.positions[Body::MOON], chart.positions[Body::MARS],
           chart.positions[Body::ASCENDANT], chart.positions[Body::VENUS]},
          chart.dt_local,
          record.place,
          record.country};
}

// The text that a failed computation gives for this file, to compare with the error that comes
// from the cache. A file that computes well gives a fixed text instead, so a wrongly expected
// error shows up.
std::string error_of(const std::string& path) {
  try {
    compute_person_chart(path);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

// The identity part of the file's stamp, or nothing where the file can't be stamped, as after its
// removal.
std::optional<FileId> stamp_id(const std::string& path) {
  const std::optional<FileStamp> stamp = file_stamp(path);
  if (!stamp) return std::nullopt;
  return stamp->id;
}

// The cancel flag is passed on as a pointer, so the caller's flag has to outlive the call that
// gets this work.
ChartWork work_of(unsigned threads, const std::atomic<bool>* cancel = nullptr,
                  std::function<void(std::size_t, std::size_t)> progress = {}) {
  ChartWork work;
  work.threads = threads;
  work.cancel = cancel;
  work.progress = std::move(progress);
  return work;
}

// Each test gets a folder and a database of its own, so nothing cached by one test is found by
// another.
class ChartCache : public ::testing::Test {
 protected:
  // Makes the tables of the index only. The cache's table comes with its first use, which several
  // tests below depend on.
  ChartCache() : db_(open_index_database(dir_ / DB_NAME)) { create_db_tables(db_); }

  FreshCharts fresh(const std::vector<std::string>& paths, const ChartWork& work = {}) {
    return fresh_charts(db_, paths, work);
  }
  // Counts cached charts, not rows of the table: one table row holds many charts of a folder.
  std::int64_t cached_rows() { return static_cast<std::int64_t>(cached_paths().size()); }
  std::vector<std::string> cached_paths() { return cached_chart_paths(db_); }

  // Declared before the database, which is opened inside this folder: members are made in this
  // order and destroyed in reverse, so the database is closed before its folder goes.
  TempDir dir_{"orvanel-cache"};
  Database db_;
};

TEST_F(ChartCache, FirstComputedThenTakenFromTheCache) {
  const std::vector<std::string> paths = {
      copy_of(dir_, "boy_hyderabad.jhd", "a/boy.jhd"),
      copy_of(dir_, "girl_chennai.jhd", "a/girl.jhd"),
      copy_of(dir_, "broken_month_13.jhd", "b/broken.jhd"),
      copy_of(dir_, "polar_longyearbyen.jhd", "b/polar.jhd"),
  };
  for (const int round : {1, 2}) {
    const FreshCharts got = fresh(paths);
    EXPECT_FALSE(got.cancelled);
    // The broken file counts as computed too: 4 in the first round and 0 in the second, so a
    // failure is remembered like a chart and the file isn't tried again.
    EXPECT_EQ(got.computed, round == 1 ? paths.size() : 0u) << "round " << round;
    ASSERT_EQ(got.charts.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i] + ", round " + std::to_string(round));
      const FreshChart& chart = got.charts[i];
      // The file's identity is given in both rounds, also when the chart itself comes from the
      // cache.
      EXPECT_EQ(chart.file, stamp_id(paths[i]));
      // The third path is the file with the month 13, which has an error text instead of a chart.
      if (i == 2) {
        EXPECT_FALSE(chart.chart.has_value());
        EXPECT_EQ(chart.error, error_of(paths[i]));
      } else {
        ASSERT_TRUE(chart.chart.has_value()) << chart.error;
        // Cached as the same doubles: a cached chart scores as a computed one.
        EXPECT_EQ(*chart.chart, expected_chart(paths[i]));
      }
    }
  }
  EXPECT_EQ(cached_rows(), 4);
}

TEST_F(ChartCache, CachedAsTheVeryDoublesComputed) {
  // On the Greenwich meridian the east longitude is -0.0; inside the polar
  // circle the Ascendant is the Sun's longitude.
  const std::vector<std::string> paths = {
      dir_.write("greenwich.jhd", "6\n21\n1988\n12\n0\n0\n51.4769\n0\n0\n0\n0\n0\nGreenwich\nUK\n"),
      copy_of(dir_, "polar_longyearbyen.jhd", "polar.jhd"),
  };
  // Only the file written here needs this; the copied one was aged by its helper.
  age(paths[0]);
  ASSERT_EQ(fresh(paths).computed, 2u);
  const FreshCharts cached = fresh(paths);
  ASSERT_EQ(cached.computed, 0u);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ASSERT_TRUE(cached.charts[i].chart.has_value()) << cached.charts[i].error;
    const MatchLongitudes& got = cached.charts[i].chart->longitudes;
    const PersonChart computed = compute_person_chart(paths[i]);
    for (const auto& [body, longitude] : {std::pair{Body::MOON, got.moon},
                                          {Body::MARS, got.mars},
                                          {Body::ASCENDANT, got.ascendant}}) {
      // Compared as bits, because -0.0 and 0.0 are equal as doubles: a cache that lost the sign
      // would pass an ordinary comparison.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(longitude),
                std::bit_cast<std::uint64_t>(computed.positions[body]))
          << paths[i] << ", " << body_name(body);
    }
  }
  EXPECT_EQ(cached.charts[0].chart->place, "Greenwich");
  EXPECT_EQ(cached.charts[0].chart->country, "UK");
}

// Each change leaves some parts of the stamp as they were, and the file must still be seen as
// changed. A second, untouched file of the same folder shows that only the changed one is
// computed.
TEST_F(ChartCache, AChangedFileIsComputedAgain) {
  struct Change {
    const char* name;
    void (*apply)(const std::string& path);
  };
  const Change changes[] = {
      {"new content of another size",
       [](const std::string& path) {
         // The new content is aged as well, by two hours, or its chart would not be cached for the
         // last check of the loop.
         testing::write_file(path, chart_text(7, 14, 1992, "10.5", "Madurai", "India"));
         age(path, std::chrono::hours(2));
       }},
      {"a newer modification time only",
       [](const std::string& path) {
         // The file was an hour old, so it is now 55 minutes old: another time, yet still old
         // enough to be cached.
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::minutes(5));
       }},
      {"same size, modification time put back",
       [](const std::string& path) {
         // Both spellings of the town have 7 letters, so the size stays the same, and the old
         // modification time is put back. The change has to show in another part of the stamp.
         const auto before = fs::last_write_time(path);
         std::string bytes = testing::read_file(path);
         bytes.replace(bytes.find("Chennai"), 7, "Chemmai");
         testing::write_file(path, bytes);
         fs::last_write_time(path, before);
       }},
      {"replaced by another file with the same time",
       [](const std::string& path) {
         // The new file has the same bytes and the same modification time, so the chart comes out
         // the same; what differs is which file the path now leads to.
         const auto before = fs::last_write_time(path);
         testing::write_file(path + ".new", testing::read_file(path));
         fs::last_write_time(path + ".new", before);
         fs::rename(path + ".new", path);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const std::string path = dir_.write(std::string("c/") + change.name + ".jhd",
                                        chart_text(3, 5, 1990, "6.25", "Chennai", "India"));
    age(path);
    // Copied anew for each change, which gives the file a new stamp. That is why both files are
    // computed in the next line, also after the first change.
    const std::string other = copy_of(dir_, "boy_hyderabad.jhd", "c/other.jhd");
    ASSERT_EQ(fresh({path, other}).computed, 2u);
    change.apply(path);
    const FreshCharts got = fresh({path, other});
    // Just the changed file; the other one comes from the cache although the two are stored in the
    // same folder's row.
    EXPECT_EQ(got.computed, 1u);
    ASSERT_TRUE(got.charts[0].chart.has_value()) << got.charts[0].error;
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
    // Cached anew: the next time it is unchanged.
    EXPECT_EQ(fresh({path, other}).computed, 0u);
  }
}

TEST_F(ChartCache, AVanishedFileFailsWithItsReadErrorAndIsRemoved) {
  const std::string gone = copy_of(dir_, "girl_chennai.jhd", "gone.jhd");
  const std::string stays = copy_of(dir_, "boy_hyderabad.jhd", "stays.jhd");
  fresh({gone, stays});
  ASSERT_EQ(cached_rows(), 2);
  fs::remove(gone);
  const FreshCharts got = fresh({gone, stays});
  ASSERT_EQ(got.charts.size(), 2u);
  EXPECT_FALSE(got.charts[0].chart.has_value());
  EXPECT_EQ(got.charts[0].error, error_of(gone));
  EXPECT_NE(got.charts[0].error.find("No such file"), std::string::npos) << got.charts[0].error;
  // Without a file there is no identity to give, while the error text is that of a direct
  // computation.
  EXPECT_EQ(got.charts[0].file, std::nullopt);
  EXPECT_TRUE(got.charts[1].chart.has_value());
  // Asking for the vanished file also took its old chart out of the cache. The chart beside it
  // stayed.
  EXPECT_EQ(cached_paths(), std::vector<std::string>{stays});
}

TEST_F(ChartCache, AFileJustWrittenIsUsedButNotCached) {
  // It may change again within the same tick of its timestamp.
  const std::string path = dir_.write("new.jhd", chart_text(3, 5, 1990, "6.25"));
  // The second round computes again because the first stored nothing.
  for (const int round : {1, 2}) {
    const FreshCharts got = fresh({path});
    EXPECT_EQ(got.computed, 1u) << "round " << round;
    ASSERT_TRUE(got.charts[0].chart.has_value());
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
  }
  EXPECT_EQ(cached_rows(), 0);
  // Nothing but the age changes here, and that is enough for the chart to be stored.
  age(path);
  fresh({path});
  EXPECT_EQ(cached_rows(), 1);
}

TEST_F(ChartCache, OneThreadAndManyGiveTheSameCharts) {
  std::vector<std::string> paths;
  // The values vary so that a chart put in the wrong place is noticed. The day stays within 1 to
  // 28, which every month has: number 149 is June 10, 2049 at 5.75.
  for (int i = 0; i < 150; ++i) {
    const std::string path =
        dir_.write("many/" + std::to_string(i) + ".jhd",
                   chart_text(1 + i % 12, 1 + i % 28, 1900 + i, std::to_string(i % 24) + ".75",
                              "Place " + std::to_string(i), "India"));
    age(path);
    paths.push_back(path);
  }
  // A file that isn't there, so that an error too has to land in its own place whatever the
  // threads do.
  paths.push_back(dir_ / "many/missing.jhd");
  // Separate databases, so that neither takes the other's cached charts.
  TempDir other_dir{"orvanel-cache"};
  Database other = open_index_database(other_dir / DB_NAME);
  create_db_tables(other);
  const FreshCharts one = fresh_charts(other, paths, work_of(1));
  const FreshCharts many = fresh(paths, work_of(8));
  ASSERT_EQ(one.charts.size(), paths.size());
  ASSERT_EQ(many.charts.size(), paths.size());
  // All 151 paths count, the missing one included: trying it is counted as computing it.
  EXPECT_EQ(one.computed, paths.size());
  EXPECT_EQ(many.computed, paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(one.charts[i].chart, many.charts[i].chart) << paths[i];
    EXPECT_EQ(one.charts[i].error, many.charts[i].error) << paths[i];
    // The last path is the missing file, for which the expected chart can't be computed.
    if (i + 1 < paths.size()) {
      EXPECT_EQ(*many.charts[i].chart, expected_chart(paths[i]));
    }
  }
}

TEST_F(ChartCache, ProgressRunsFromNoneToAllOnTheCallingThread) {
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    // These files are not aged, so none is cached; the progress is told all the same.
    paths.push_back(dir_.write("p/" + std::to_string(i) + ".jhd", chart_text(3, 5, 1990, "1")));
  }
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  // Neither this flag nor the list of calls has a lock. They need none as long as the callback
  // runs on the calling thread, which is the very thing being checked.
  bool on_caller = true;
  fresh(paths, work_of(4, nullptr, [&](std::size_t done, std::size_t total) {
          on_caller = on_caller && std::this_thread::get_id() == caller;
          calls.emplace_back(done, total);
        }));
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(on_caller);
  // The first call comes before any chart is done, as (0, 100), and the last is (100, 100).
  EXPECT_EQ(calls.front(), std::make_pair(std::size_t{0}, paths.size()));
  EXPECT_EQ(calls.back(), std::make_pair(paths.size(), paths.size()));
  for (std::size_t i = 1; i < calls.size(); ++i) {
    // The count may stay the same from one call to the next, but must not go back.
    EXPECT_LE(calls[i - 1].first, calls[i].first);
    EXPECT_EQ(calls[i].second, paths.size());
  }
}

TEST_F(ChartCache, ACancelStopsBeforeTheNextChartAndKeepsWhatWasDone) {
  // Enough charts that one thread is still busy when the progress is first
  // told, some 50 ms in, even in an optimised build.
  std::vector<std::string> paths;
  for (int i = 0; i < 3000; ++i) {
    paths.push_back(dir_.write("k/" + std::to_string(i) + ".jhd", chart_text(3, 5, 1990, "1")));
    age(paths.back());
  }
  // Already set when the call begins, so no chart is computed and the list of charts is empty, not
  // one of 3000 unset places.
  std::atomic<bool> cancel{true};
  const FreshCharts none = fresh(paths, work_of(2, &cancel));
  EXPECT_TRUE(none.cancelled);
  EXPECT_TRUE(none.charts.empty());
  EXPECT_EQ(none.computed, 0u);
  EXPECT_EQ(cached_rows(), 0);

  // Cancelled from the progress callback while the one worker is busy.
  cancel = false;
  const FreshCharts part = fresh(paths, work_of(1, &cancel, [&](std::size_t done, std::size_t) {
                                   // The first call reports 0 done. Cancelling there would leave
                                   // nothing computed, and the test needs a part of the charts.
                                   if (done > 0) cancel = true;
                                 }));
  EXPECT_TRUE(part.cancelled);
  EXPECT_GT(part.computed, 0u);
  EXPECT_LT(part.computed, paths.size());
  // What was computed before the cancel is stored, each chart of it, though the call as a whole
  // was cancelled.
  EXPECT_EQ(cached_rows(), static_cast<std::int64_t>(part.computed));

  cancel = false;
  const FreshCharts rest = fresh(paths, work_of(0, &cancel));
  EXPECT_FALSE(rest.cancelled);
  // Only the charts left over are computed: had the cancelled call done 400 of the 3000, this one
  // would do 2600.
  EXPECT_EQ(rest.computed, paths.size() - part.computed);
}

TEST_F(ChartCache, ARebuildOfTheIndexEmptiesTheCache) {
  const std::string path = copy_of(dir_, "boy_hyderabad.jhd", "lib/boy.jhd");
  // The last argument asks for a rebuild. With false the pass is an ordinary one, which must leave
  // the cache alone, as the second such pass below shows.
  run_indexing_pass(db_, dir_ / "lib", false);
  fresh({path});
  ASSERT_EQ(cached_rows(), 1);
  run_indexing_pass(db_, dir_ / "lib", false);
  EXPECT_EQ(cached_rows(), 1);
  // The clearing is part of the rebuild's one transaction: a stopped rebuild
  // takes it back with the rest.
  std::stop_source stop;
  IndexingHooks hooks;
  hooks.stop = stop.get_token();
  // Asks for the stop from inside the pass, so the rebuild has already begun when it is cancelled.
  hooks.progress = [&](long long, const std::string&) { stop.request_stop(); };
  EXPECT_TRUE(run_indexing_pass(db_, dir_ / "lib", true, hooks).cancelled);
  EXPECT_EQ(cached_rows(), 1);
  // The stopped rebuild has to end its transaction, or later writes on this connection would
  // become part of it.
  EXPECT_FALSE(db_.connection().in_transaction());
  run_indexing_pass(db_, dir_ / "lib", true);
  // This rebuild runs to its end, so the clearing holds and the chart has to be computed again.
  EXPECT_EQ(cached_rows(), 0);
  EXPECT_EQ(fresh({path}).computed, 1u);
}

TEST_F(ChartCache, AnIndexFromBeforeGetsTheTableOnFirstUseOnly) {
  TempDir old_dir{"orvanel-cache"};
  const std::string chart = copy_of(old_dir, "girl_chennai.jhd", "lib/girl.jhd");
  Database old = open_index_database(old_dir / DB_NAME);
  create_db_tables(old);
  run_indexing_pass(old, old_dir / "lib", false);
  // Lists the tables by name. The full-text index keeps its data in further tables, named after it
  // with a suffix, and these are left out of the list.
  const auto tables = [&] {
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

  // The first request for charts is what makes the table. It must also leave no transaction open,
  // and the search has to work as before.
  const FreshCharts got = fresh_charts(old, {chart});
  ASSERT_TRUE(got.charts[0].chart.has_value());
  EXPECT_EQ(tables(),
            (std::vector<std::string>{"app_config", "chart_cache", "charts", "notes_fts"}));
  EXPECT_FALSE(old.connection().in_transaction());
  EXPECT_EQ(search(old, {}).size(), 1u);
}

// The cache is only a help: if nothing can be stored, the charts are still computed and given.
// Tried with and without the table, since making the table and writing a row are different writes.
TEST_F(ChartCache, ADatabaseThatRefusesWritesStillGivesTheCharts) {
  const std::string path = copy_of(dir_, "boy_hyderabad.jhd", "ro/boy.jhd");
  for (const bool table_made : {false, true}) {
    SCOPED_TRACE(table_made ? "table made before" : "no table yet");
    TempDir ro_dir{"orvanel-cache"};
    Database db = open_index_database(ro_dir / DB_NAME);
    create_db_tables(db);
    if (table_made) {
      // A call without paths computes nothing but still makes the table.
      fresh_charts(db, {});
    }
    // From here on SQLite refuses each write on this connection. It is set after the tables are
    // made, which are writes themselves.
    db.connection().exec("PRAGMA query_only = ON");
    const FreshCharts got = fresh_charts(db, {path});
    ASSERT_EQ(got.charts.size(), 1u);
    ASSERT_TRUE(got.charts[0].chart.has_value());
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
    // A refused write must not leave a transaction open behind it.
    EXPECT_FALSE(db.connection().in_transaction());
  }
}

TEST_F(ChartCache, AFewChartsOfALargeIndexAreTakenFromTheCacheToo) {
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) {
    paths.push_back(dir_.write("big/" + std::to_string(i) + ".jhd",
                               chart_text(1 + i % 12, 2, 1950 + i, "7.5")));
    age(paths.back());
  }
  run_indexing_pass(db_, dir_ / "big", false);
  ASSERT_EQ(fresh(paths).computed, paths.size());
  // Two of the 40 charts, far apart in the list, so that their places in the result differ from
  // their places in the folder.
  const std::vector<std::string> few = {paths[3], paths[31]};
  const FreshCharts got = fresh(few);
  EXPECT_EQ(got.computed, 0u);
  for (std::size_t i = 0; i < few.size(); ++i) {
    ASSERT_TRUE(got.charts[i].chart.has_value());
    EXPECT_EQ(*got.charts[i].chart, expected_chart(few[i]));
  }
}

TEST_F(ChartCache, ARowThatMakesNoSenseIsComputedAgain) {
  // The folder's row holds its tag (4 bytes) and one entry: the name
  // "odd.jhd" (4 + 7), the entry's length (4), its checksum (8), the file's
  // stamp (40), the kind (1), then the Moon's longitude (8) and the rest.
  const char* damages[] = {
      "UPDATE chart_cache SET entries = x'0102'",
      "UPDATE chart_cache SET entries = substr(entries, 1, 20)",
      // Without the tag, as another format.
      "UPDATE chart_cache SET entries = substr(entries, 5)",
      "UPDATE chart_cache SET entries = substr(entries, 1, 67) || x'07' || substr(entries, 69)",
      // A Moon longitude of NaN.
      "UPDATE chart_cache SET entries = substr(entries, 1, 68) || x'000000000000F87F' || "
      "substr(entries, 77)",
      "UPDATE chart_cache SET entries = entries || x'00'",
  };
  const std::string path = copy_of(dir_, "girl_chennai.jhd", "odd.jhd");
  // SQL's substr counts from 1, so by the layout above the kind is byte 4 + 11 + 4 + 8 + 40 + 1 =
  // 68 and the Moon takes bytes 69 to 76. The first damage leaves fewer bytes than the tag has.
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    // Leaves a sound row to damage: stored now in the first turn, and by the previous turn's last
    // calls in the others.
    fresh({path});
    db_.connection().exec(damage);
    db_.connection().commit();
    const FreshCharts got = fresh({path});
    EXPECT_EQ(got.computed, 1u);
    ASSERT_TRUE(got.charts[0].chart.has_value());
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
    // Computing the chart again also replaced the damaged row, so the cache mends itself without
    // being cleared.
    EXPECT_EQ(fresh({path}).computed, 0u);
  }
}

// Both entries stay whole and keep their checksums; only their order is wrong. That alone has to
// make the row refused, since reading relies on sorted names.
TEST_F(ChartCache, ARowOutOfNameOrderIsComputedAgain) {
  const std::string a = copy_of(dir_, "girl_chennai.jhd", "o/a.jhd");
  const std::string b = copy_of(dir_, "girl_chennai.jhd", "o/b.jhd");
  fresh({a, b});
  {
    // In a block of its own, so that the statement is finished before the row it reads is changed.
    sqlite::Statement length = db_.connection().prepare("SELECT length(entries) FROM chart_cache");
    ASSERT_TRUE(length.step());
    // Makes sure of the layout that the SQL below cuts by: 4 + 276 = 280 bytes. With another
    // length, the cut at byte 143 would not fall between the two entries.
    ASSERT_EQ(length.column_int(0), 4 + 2 * 138);
  }
  // After the tag (4 bytes), each entry: the name (4 + 5), the entry's length
  // (4), checksum (8), stamp (40), kind (1), numbers (56), place "Chennai"
  // (4 + 7) and country "India" (4 + 5), 138 bytes; b's put first.
  db_.connection().exec(
      "UPDATE chart_cache SET entries = substr(entries, 1, 4) || substr(entries, 143) || "
      "substr(entries, 5, 138)");
  db_.connection().commit();
  // Both are computed, not just one: the row is refused as a whole.
  EXPECT_EQ(fresh({a, b}).computed, 2u);
  EXPECT_EQ(fresh({a, b}).computed, 0u);
  EXPECT_EQ(cached_paths(), (std::vector<std::string>{a, b}));
}

TEST_F(ChartCache, ATableOfOtherColumnsIsMadeAnew) {
  const std::string path = copy_of(dir_, "girl_chennai.jhd", "other.jhd");
  // Made before the cache is first used, so the cache finds a table with its own name but without
  // the columns it needs.
  db_.connection().exec(
      "CREATE TABLE chart_cache (fullpath TEXT PRIMARY KEY, moon REAL)");  // another build's
  db_.connection().exec("INSERT INTO chart_cache VALUES ('" + path + "', 1.5)");
  db_.connection().commit();
  const FreshCharts got = fresh({path});
  ASSERT_TRUE(got.charts[0].chart.has_value());
  EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
  // Nothing computed this time, so the first call had replaced the table and stored the chart in
  // the new one.
  EXPECT_EQ(fresh({path}).computed, 0u);
}

TEST_F(ChartCache, TheCacheOfOlderVersionsIsDroppedOnOpening) {
  db_.connection().exec("CREATE TABLE kept_charts (folder TEXT PRIMARY KEY, charts BLOB)");
  db_.connection().exec("INSERT INTO kept_charts VALUES ('/lib', x'00')");
  db_.connection().commit();
  // A second connection to the same file, opened as a program would at its start. The test takes
  // opening and making the tables together and doesn't tell which of the two drops the old table.
  Database again = open_index_database(dir_ / DB_NAME);
  create_db_tables(again);
  sqlite::Statement old =
      again.connection().prepare("SELECT 1 FROM sqlite_master WHERE name = 'kept_charts'");
  EXPECT_FALSE(old.step());
}

TEST_F(ChartCache, RemovedChartsLeaveTheRestOfTheirFolder) {
  const std::string a = copy_of(dir_, "boy_hyderabad.jhd", "r/a.jhd");
  const std::string b = copy_of(dir_, "girl_chennai.jhd", "r/b.jhd");
  const std::string c = copy_of(dir_, "new_york.jhd", "s/c.jhd");
  fresh({a, b, c});
  // a shares its row with b, which has to stay; c is the only chart of its folder; the last path
  // was never cached, and removing it must do no harm.
  remove_cached_charts(db_, {a, c, dir_ / "r/never.jhd"});
  db_.connection().commit();
  EXPECT_EQ(cached_paths(), std::vector<std::string>{b});
  // Just a and c; b still comes from the cache.
  EXPECT_EQ(fresh({a, b, c}).computed, 2u);
}

// A chart is found by its folder and its name together. The third path also has a folder below the
// first one's, which must count as a folder of its own.
TEST_F(ChartCache, ChartsOfOneNameInOtherFoldersAreCachedApart) {
  const std::vector<std::string> paths = {
      copy_of(dir_, "boy_hyderabad.jhd", "a/chart.jhd"),
      copy_of(dir_, "girl_chennai.jhd", "b/chart.jhd"),
      copy_of(dir_, "new_york.jhd", "a/sub/chart.jhd"),
  };
  fresh(paths);
  const FreshCharts got = fresh(paths);
  EXPECT_EQ(got.computed, 0u);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ASSERT_TRUE(got.charts[i].chart.has_value());
    EXPECT_EQ(*got.charts[i].chart, expected_chart(paths[i])) << paths[i];
  }
}

TEST_F(ChartCache, AFolderKeepsTheChartsThatAPoolLeftOut) {
  const std::string a = copy_of(dir_, "boy_hyderabad.jhd", "f/a.jhd");
  const std::string b = copy_of(dir_, "girl_chennai.jhd", "f/b.jhd");
  const std::string c = copy_of(dir_, "new_york.jhd", "f/c.jhd");
  fresh({a, b, c});
  // Only b in the pool, changed: a and c stay cached beside it.
  testing::write_file(b, testing::read_file(testdata("leap_day_2000.jhd")));
  // Aged again after the new content was written, or the new chart would be used without being
  // cached.
  age(b);
  EXPECT_EQ(fresh({b}).computed, 1u);
  EXPECT_EQ(cached_paths(), (std::vector<std::string>{a, b, c}));
  const FreshCharts got = fresh({a, b, c});
  EXPECT_EQ(got.computed, 0u);
  // The chart stored beside the old entries is the one of b's new content.
  EXPECT_EQ(*got.charts[1].chart, expected_chart(b));
  // Gone from the folder: removed, the others cached.
  fs::remove(a);
  // The pool names only the vanished file, so only that one is looked for and removed; b and c
  // aren't taken as gone for being left out.
  fresh({a});
  EXPECT_EQ(cached_paths(), (std::vector<std::string>{b, c}));
}

TEST_F(ChartCache, TheSamePathTwiceGetsTheSameChart) {
  const std::string path = copy_of(dir_, "new_york.jhd", "twice.jhd");
  for (const int round : {1, 2}) {
    const FreshCharts got = fresh({path, path});
    ASSERT_EQ(got.charts.size(), 2u);
    EXPECT_EQ(got.charts[0].chart, got.charts[1].chart) << "round " << round;
    EXPECT_TRUE(got.charts[0].chart.has_value());
  }
  // Two places in the result, but one entry in the cache, as a row can't hold a name twice.
  EXPECT_EQ(cached_rows(), 1);
}

// Checks a pool, which finds its charts by search filters and then takes or computes them, against
// the plain search with the same filters: the rows must be the same and each chart must belong to
// its row.
TEST_F(ChartCache, APoolOfALargeIndexIsWhatTheSearchFinds) {
  constexpr int CHARTS = 9000;
  for (int i = 0; i < CHARTS; ++i) {
    const std::string folder = "lib/" + std::to_string(i / 20) + "/";
    // Twenty charts to a folder, 450 folders in all. Every third chart is in Pune, 3000 of them,
    // and every fiftieth has a notes file beside it with the same name, 180 of them.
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
  // Sorts by path before comparing, so that these checks are about which rows are found and not
  // about their order.
  const auto sorted = [](std::vector<SearchRow> rows) {
    std::sort(rows.begin(), rows.end(),
              [](const SearchRow& a, const SearchRow& b) { return a.fullpath < b.fullpath; });
    return rows;
  };
  ChartWork work;
  work.threads = 4;
  for (const int round : {1, 2}) {
    // The order matters: the empty filter comes first and computes the whole index, so the
    // narrower ones after it find their charts cached even in the first round.
    for (const SearchFilters& filters : {SearchFilters{}, pune, from_1990, wedding}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", place '" + filters.place + "', year '" +
                   filters.year_from + "', notes '" + filters.notes + "'");
      std::size_t told = 0;
      std::vector<std::optional<ComputedChart>> charts;
      std::mutex charts_mutex;
      // The first callback is told how many charts were found and makes room for them; the second
      // then hands over each chart with its place in the pool. The room must be there before the
      // first chart arrives.
      const PoolCharts pool = check_or_compute_pool(
          db_, filters, work,
          [&](std::size_t found) {
            told = found;
            charts.assign(found, std::nullopt);
          },
          [&](std::size_t i, const std::string& path, FreshChart&& fresh) {
            // Charts are handed over by several threads at once, so the list and the checks in
            // here are guarded.
            const std::lock_guard lock(charts_mutex);
            EXPECT_TRUE(fresh.chart.has_value()) << path << ": " << fresh.error;
            charts[i] = std::move(fresh.chart);
          });
      ASSERT_FALSE(pool.cancelled);
      const std::vector<SearchRow> expected = search(db_, filters);
      EXPECT_EQ(sorted(pool.rows), sorted(expected));
      EXPECT_EQ(told, expected.size());
      // The whole index is computed once, in the first round; then cached.
      EXPECT_EQ(pool.computed, round == 1 && filters.place.empty() && filters.year_from.empty() &&
                                       filters.notes.empty()
                                   ? expected.size()
                                   : 0u);
      // A sample, as each expected chart is computed anew from its file: of all 9000 charts it
      // takes 93. Row i of the pool must belong to the chart handed over as number i.
      for (std::size_t i = 0; i < pool.rows.size(); i += 97) {
        ASSERT_TRUE(charts[i].has_value()) << pool.rows[i].fullpath;
        EXPECT_EQ(*charts[i], expected_chart(pool.rows[i].fullpath));
      }
    }
  }
  // A copy of the index with a write-ahead log (the two bytes of its header
  // that say so) finds the same.
  const std::string logged = dir_ / "logged.db";
  fs::copy_file(dir_ / DB_NAME, logged);
  {
    // The block closes the file before it is opened as a database, so the two bytes are written by
    // then.
    std::fstream header(logged, std::ios::in | std::ios::out | std::ios::binary);
    // Counted from 0, the bytes 18 and 19 are the header's format versions for writing and for
    // reading. Both have to be set.
    header.seekp(18);
    header.write("\2\2", 2);
  }
  Database logged_db = open_index_database(logged);
  for (const SearchFilters& filters : {SearchFilters{}, pune}) {
    const PoolCharts pool = check_or_compute_pool(
        logged_db, filters, work, {}, [](std::size_t, const std::string&, FreshChart&&) {});
    // Compared without sorting, unlike above, so here the order of the rows has to agree as well.
    EXPECT_EQ(pool.rows, search(logged_db, filters));
    EXPECT_EQ(pool.computed, 0u);
  }
  // A notes text the full-text search refuses fails as the search does.
  SearchFilters refused;
  // A lone quotation mark opens a phrase that never ends, which the full-text query syntax doesn't
  // allow.
  refused.notes = "\"";
  EXPECT_THROW(check_or_compute_pool(db_, refused, work, {},
                                     [](std::size_t, const std::string&, FreshChart&&) {}),
               SearchError);
}

// A folder of many charts is kept in rows of a bounded size: changing one
// chart rewrites one of them, and a chart put before all the others or
// removed touches only its own row. The entries' bytes are opaque here.
TEST_F(ChartCache, AChangeToALargeFolderRewritesOneBoundedRow) {
  // Ten more than three full rows can hold, so there must be at least four rows.
  constexpr std::size_t CHARTS = 3 * CACHE_ROW_MAX_ENTRIES + 10;
  sqlite::Connection& sql = db_.connection();
  // Needed here because the changes below go straight to the table, past the call that would make
  // it.
  prepare_chart_cache_table(sql);
  // All numbers have six digits, so the order of the names is the order of the numbers, and the
  // entry at i can be checked by its index.
  const auto path_of = [](std::size_t i) {
    return "/lib/c" + testing::decimal_text(static_cast<long long>(100000 + i)) + ".jhd";
  };
  std::vector<std::string> paths, bytes;
  for (std::size_t i = 0; i < CHARTS; ++i) {
    paths.push_back(path_of(i));
    bytes.push_back("entry " + testing::decimal_text(static_cast<long long>(i)));
  }
  // In rounds, as a cold ranking stores them.
  for (std::size_t first = 0; first < CHARTS; first += 1000) {
    std::vector<CacheChange> changes;
    for (std::size_t i = first; i < std::min(CHARTS, first + 1000); ++i) {
      changes.push_back({paths[i], bytes[i]});
    }
    apply_cache_changes(sql, changes);
  }
  sql.commit();
  using Rows = std::vector<std::pair<std::string, std::string>>;  // first name, entries
  // The table as it is stored, one pair for each row, to see which rows a change rewrites.
  const auto rows = [&] {
    Rows all;
    sqlite::Statement scan =
        sql.prepare("SELECT first_name, entries FROM chart_cache ORDER BY first_name");
    while (scan.step()) all.emplace_back(scan.column_text_view(0), scan.column_view(1));
    return all;
  };
  // The same data as the cache's own reader gives it, row by row, with the rows it refuses left
  // out.
  const auto entries_read = [&] {
    CacheRowReader reader(sql);
    reader.want_all();
    std::vector<std::pair<std::string, std::string>> all;
    while (reader.next()) {
      EXPECT_EQ(reader.folder(), "/lib");
      for (const CacheRowEntry& entry : reader.entries()) all.emplace_back(entry.name, entry.bytes);
    }
    return all;
  };
  const Rows before = rows();
  ASSERT_GT(before.size(), 3u);
  for (const auto& [first, row] : before) {
    std::vector<CacheRowEntry> entries;
    ASSERT_TRUE(parse_cache_row(row, entries));
    EXPECT_LE(entries.size(), CACHE_ROW_MAX_ENTRIES);
    // A row is stored under the name of its first entry. The rows' ranges are told by these names,
    // so the two must not drift apart.
    EXPECT_EQ(entries.front().name, first);
  }
  const auto read = entries_read();
  ASSERT_EQ(read.size(), CHARTS);
  for (std::size_t i = 0; i < CHARTS; ++i) {
    // Cutting 5 characters takes off "/lib/". The entries come in name order across the rows
    // although they were stored in rounds of 1000.
    EXPECT_EQ(read[i], std::make_pair(paths[i].substr(5), bytes[i]));
  }

  // Counts the rows of b that have no exact equal in a, so a row with a new first name or new
  // bytes counts once. Rows that are only in a don't count.
  const auto rows_changed = [&](const Rows& a, const Rows& b) {
    std::size_t changed = 0;
    for (const auto& row : b) changed += std::find(a.begin(), a.end(), row) == a.end() ? 1u : 0u;
    return changed;
  };
  apply_cache_changes(sql, {{paths[CHARTS / 2], "changed"}});
  const Rows one_changed = rows();
  EXPECT_EQ(one_changed.size(), before.size());
  EXPECT_EQ(rows_changed(before, one_changed), 1u);
  apply_cache_changes(sql, {{"/lib/a.jhd", "first of all"}, {paths[CHARTS - 1], {}}});
  const Rows ends_changed = rows();
  // The new name sorts before all the others and goes into the first row, which gets a new first
  // name; the empty bytes take the last chart out of the last row. The rows between stay as they
  // were.
  EXPECT_EQ(rows_changed(one_changed, ends_changed), 2u);
  EXPECT_EQ(ends_changed.front().first, "a.jhd");
  const auto now = entries_read();
  ASSERT_EQ(now.size(), CHARTS);
  EXPECT_EQ(now.front(), std::make_pair(std::string("a.jhd"), std::string("first of all")));
  // One further than before, because a.jhd now stands in front. The total is unchanged: one came
  // and one went.
  EXPECT_EQ(now[1 + CHARTS / 2],
            std::make_pair(paths[CHARTS / 2].substr(5), std::string("changed")));
  EXPECT_EQ(now.back().first, paths[CHARTS - 2].substr(5));

  // A row whose names do not follow the row before it is passed over, and
  // loses the names that are not its own once it is written again.
  sql.exec(
      "INSERT INTO chart_cache SELECT folder, 'zz.jhd', entries FROM chart_cache "
      "WHERE first_name = 'a.jhd'");
  // The copied row is called zz.jhd but its names begin with a.jhd, so it is passed over and its
  // entries don't appear twice.
  EXPECT_EQ(entries_read(), now);
  // This name sorts just after zz.jhd, as "1" comes after ".", so it falls to the copied row,
  // which is then written again.
  apply_cache_changes(sql, {{"/lib/zz1.jhd", "after all"}});
  auto healed = now;
  healed.emplace_back("zz1.jhd", "after all");
  EXPECT_EQ(entries_read(), healed);
  // Nothing of the copied names is left: the row holds the new entry only and is stored under that
  // entry's name.
  EXPECT_EQ(rows().back(), (std::pair<std::string, std::string>{
                               "zz1.jhd", merge_cache_row("", {{"zz1.jhd", "after all"}})}));
}

// A row is read only when its range of names (from its first name to the
// next row's of its folder) takes in a wanted name; the entries' bytes are
// opaque here.
TEST_F(ChartCache, OnlyTheRowsThatCouldHoldAWantedNameAreRead) {
  sqlite::Connection& sql = db_.connection();
  prepare_chart_cache_table(sql);
  std::vector<CacheChange> changes;
  std::vector<std::string> paths;
  // Three rows of /lib (c100000 ... c104105), one each of /lib/sub, /lib2
  // (whose name goes on from /lib's) and of bare names.
  for (int i = 0; i < 2 * static_cast<int>(CACHE_ROW_MAX_ENTRIES) + 10; ++i) {
    paths.push_back("/lib/c" + testing::decimal_text(100000 + i) + ".jhd");
  }
  for (const char* path : {"/lib/sub/m.jhd", "/lib2/m.jhd", "m.jhd"}) paths.emplace_back(path);
  std::vector<std::string> bytes;
  for (const std::string& path : paths) bytes.push_back("entry of " + path);
  for (std::size_t i = 0; i < paths.size(); ++i) changes.push_back({paths[i], bytes[i]});
  apply_cache_changes(sql, changes);
  // And /x written by hand: a row "a.jhd" whose names reach into the next
  // row's, "f.jhd".
  for (const auto& [first, second] : {std::pair("a.jhd", "m.jhd"), std::pair("f.jhd", "z.jhd")}) {
    sqlite::Statement insert = sql.prepare("INSERT INTO chart_cache VALUES ('/x', ?, ?)");
    insert.bind(1, std::string_view(first));
    insert.bind_blob(2, merge_cache_row("", {{first, "1"}, {second, "2"}}));
    insert.step();
  }
  sql.commit();
  std::vector<std::string> lib_rows;  // the first names of /lib's rows
  {
    sqlite::Statement scan =
        sql.prepare("SELECT first_name FROM chart_cache WHERE folder = '/lib' ORDER BY first_name");
    while (scan.step()) lib_rows.push_back(scan.column_text(0));
  }
  ASSERT_EQ(lib_rows.size(), 3u);
  ASSERT_EQ(lib_rows[0], "c100000.jhd");

  // Rows read and rows given are told apart, since a row can be fetched and then passed over. The
  // reader's count has the passed-over ones in it.
  struct Case {
    const char* what;
    std::vector<std::string> wanted;
    std::size_t rows_read;
    std::vector<std::string> rows_given;  // folder and first name of each
  };
  const std::string second = lib_rows[1], third = lib_rows[2];
  // A name before the folder's first row can't be in any row, so nothing is read. The last row's
  // range has no end, so a name after it costs one read. The name c100000a.jhd sorts between
  // c100000.jhd and c100001.jhd, so only reading the first row shows that it isn't there.
  const Case cases[] = {
      {"none", {}, 0, {}},
      {"a name of the first row", {"/lib/c100001.jhd"}, 1, {"/lib c100000.jhd"}},
      {"two names of one row, and a row's first name",
       {"/lib/c100002.jhd", "/lib/c100007.jhd", "/lib/" + third},
       2,
       {"/lib c100000.jhd", "/lib " + third}},
      {"a name before the folder's first", {"/lib/a.jhd"}, 0, {}},
      {"a name after the last", {"/lib/zz.jhd"}, 1, {"/lib " + third}},
      {"a name between two rows' names, not cached",
       {"/lib/c100000a.jhd"},
       1,
       {"/lib c100000.jhd"}},
      {"a subfolder's, and a folder that goes on from another's name",
       {"/lib/sub/m.jhd", "/lib2/m.jhd"},
       2,
       {"/lib/sub m.jhd", "/lib2 m.jhd"}},
      {"a bare name", {"m.jhd"}, 1, {" m.jhd"}},
      {"a folder not cached", {"/other/c100001.jhd", "/li/c100001.jhd"}, 0, {}},
      {"a row reaching into the next is read and passed over", {"/x/b.jhd"}, 1, {}},
      {"a name it reaches over is the next row's", {"/x/m.jhd"}, 1, {"/x f.jhd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reader is told all the wanted names first and then stepped through the rows; a row is
    // given once even if it holds two of the names.
    CacheRowReader reader(sql);
    for (const std::string& path : c.wanted) {
      const auto [folder, name] = split_chart_path(path);
      reader.want(folder, name);
    }
    std::vector<std::string> given;
    while (reader.next()) {
      // A bare name has an empty folder, so its text begins with the space.
      given.push_back(std::string(reader.folder()) + " " + std::string(reader.entries()[0].name));
    }
    EXPECT_EQ(given, c.rows_given);
    EXPECT_EQ(reader.rows_read(), c.rows_read);
  }
  CacheRowReader all(sql);
  all.want_all();
  std::size_t entries = 0;
  while (all.next()) entries += all.entries().size();
  // Three rows of /lib, one each for /lib/sub, /lib2 and the bare names, and two of /x.
  EXPECT_EQ(all.rows_read(), 8u);
  EXPECT_EQ(entries, paths.size() + 2);  // with /x's f.jhd and z.jhd
}

// A few charts of a cache of several folders read their folders' rows only,
// the whole library every row.
TEST_F(ChartCache, AFewChartsReadOnlyTheirRowsOfTheCache) {
  const std::vector<std::string> paths = {
      copy_of(dir_, "boy_hyderabad.jhd", "a/boy.jhd"),
      copy_of(dir_, "girl_chennai.jhd", "b/girl.jhd"),
      copy_of(dir_, "new_york.jhd", "b/new_york.jhd"),
      copy_of(dir_, "polar_longyearbyen.jhd", "c/polar.jhd"),
  };
  fresh(paths);
  const auto read = [&](const std::vector<std::string>& some) {
    // The callback has nothing to do, as only the outcome's counts matter here.
    const CacheOutcome outcome = check_or_compute_charts(
        db_, some, {}, [](std::size_t, const std::string&, FreshChart&&) {});
    EXPECT_EQ(outcome.computed, 0u);
    return outcome.rows_read;
  };
  // One row, though its folder holds two charts: the count is of rows, not of charts.
  EXPECT_EQ(read({paths[1]}), 1u);
  EXPECT_EQ(read({paths[0], paths[3]}), 2u);
  // Four charts in three folders, so three rows.
  EXPECT_EQ(read(paths), 3u);
  EXPECT_EQ(read({}), 0u);
}

// The rows after the first batch are read on the pool while it checks the
// first: a row that can't be read there fails the call as on the calling
// thread.
TEST_F(ChartCache, ACacheRowThatCanNotBeReadFailsTheCall) {
  const std::string file = dir_ / "damaged.db";
  std::vector<std::string> paths;
  std::vector<std::int64_t> overflow;  // the pages
  std::int64_t page_size = 0;
  {
    // The block closes the database before the file's bytes are changed from outside, and the
    // pages are then read afresh by a new connection.
    Database db = open_index_database(file);
    create_db_tables(db);
    sqlite::Connection& sql = db.connection();
    prepare_chart_cache_table(sql);
    // 100 folders of 200 small entries, each row within its page; then one
    // of 100 KB, on pages of its own.
    for (int i = 0; i < 100 * 200; ++i) {
      // The folders run from a100 to a199 and the names from 1000 to 1199. An entry takes 4 + 8 +
      // 4 + 1 = 17 bytes, so a row has 4 + 200 * 17 = 3404.
      paths.push_back("/lib/a" + testing::decimal_text(100 + i / 200) + "/" +
                      testing::decimal_text(1000 + i % 200) + ".jhd");
    }
    // Sorts after all the other folders, so its row is not in the first batch and is met only when
    // the later rows are read.
    paths.emplace_back("/lib/z/z.jhd");
    const std::string large(100'000, 'z');
    std::vector<CacheChange> changes;
    for (const std::string& path : paths) {
      changes.push_back({path, path == paths.back() ? std::string_view(large) : "x"});
    }
    apply_cache_changes(sql, changes);
    sql.commit();
    // SQLite keeps what doesn't fit in a row's own page on a chain of overflow pages, and its
    // dbstat table tells which pages these are.
    sqlite::Statement pages = sql.prepare(
        "SELECT pageno FROM dbstat WHERE name = 'chart_cache' AND pagetype = 'overflow'");
    while (pages.step()) overflow.push_back(pages.column_int(0));
    sqlite::Statement size = sql.prepare("PRAGMA page_size");
    ASSERT_TRUE(size.step());
    page_size = size.column_int(0);
  }
  // With pages of 4096 bytes, 100,000 bytes fill about 25. The upper bound also shows that the
  // hundred small rows have no such pages of their own, so the damage below hits the large row
  // only.
  ASSERT_GT(overflow.size(), 20u);
  ASSERT_LT(overflow.size(), 30u);
  {
    // Each overflow page's link to the next one points past the file's end.
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    for (const std::int64_t page : overflow) {
      // SQLite numbers its pages from 1, so page 1 begins at byte 0.
      bytes.seekp((page - 1) * page_size);
      // An overflow page begins with the number of the next page, four bytes with the highest
      // first.
      bytes.write("\x7f\xff\xff\xff", 4);
    }
  }
  Database db = open_index_database(file);
  // Counted atomically, as charts may be handed over by several threads at once.
  std::atomic<std::size_t> visited{0};
  EXPECT_THROW(
      check_or_compute_charts(db, paths, work_of(4),
                              [&](std::size_t, const std::string&, FreshChart&&) { ++visited; }),
      Error);
  EXPECT_EQ(visited.load(), 0u);  // none of them is a file to compare or compute
}

// Entries that keep their file's stamp but not its chart: whatever changed
// them, each is computed again and never used.
TEST_F(ChartCache, AnEntryWithOtherValuesIsComputedAgain) {
  const std::string path = copy_of(dir_, "girl_chennai.jhd", "forged/girl.jhd");
  const std::string name = "girl.jhd";
  // Only one chart is cached in this test, so its entry is the first of the only row. The bytes
  // are copied out before the statement that gave them ends.
  const auto entry_bytes = [&] {
    sqlite::Statement row = db_.connection().prepare("SELECT entries FROM chart_cache");
    EXPECT_TRUE(row.step());
    std::vector<CacheRowEntry> entries;
    const std::string bytes(row.column_view(0));
    EXPECT_TRUE(parse_cache_row(bytes, entries));
    return std::string(entries.at(0).bytes);
  };
  // Puts the bytes in by the ordinary way of changing the cache, so the row around them is well
  // formed and only the checks of the entry itself can refuse it.
  const auto store = [&](const std::string& bytes) {
    apply_cache_changes(db_.connection(), {{path, bytes}});
    db_.connection().commit();
  };
  struct Forgery {
    const char* what;
    std::string (*forge)(const std::string& name, const std::string& bytes);
  };
  const Forgery forgeries[] = {
      {"the Moon 180 degrees away, the checksum as it was",
       [](const std::string&, const std::string& bytes) {
         // After the checksum (8), the stamp (40) and the kind (1).
         std::string forged = bytes;
         double moon = 0;
         // Copied out and back because the double begins at byte 49, which isn't aligned for one.
         std::memcpy(&moon, forged.data() + 49, sizeof moon);
         // Stays within 0 to 360: a Moon at 200 goes to 20. The value is a possible one, so only
         // the checksum can tell that it was changed.
         moon = std::fmod(moon + 180, 360);
         std::memcpy(forged.data() + 49, &moon, sizeof moon);
         return forged;
       }},
      {"a date of 99999-13-45 with its checksum",
       [](const std::string& name, const std::string& bytes) {
         // Decoded, changed and encoded again, so the checksum fits and the refusal must come from
         // the date.
         CacheEntry entry = decode_cache_entry(name, bytes).value();
         entry.chart->local = {99999, 13, 45, 10, 0, 0};
         return encode_cache_entry(name, entry);
       }},
      {"a 5 MB place with its checksum",
       [](const std::string& name, const std::string& bytes) {
         CacheEntry entry = decode_cache_entry(name, bytes).value();
         entry.chart->place = std::string(5'000'000, 'x');
         return encode_cache_entry(name, entry);
       }},
      {"a byte of the checksum flipped",
       [](const std::string&, const std::string& bytes) {
         std::string forged = bytes;
         forged[3] = static_cast<char>(forged[3] ^ 0x01);
         return forged;
       }},
  };
  for (const Forgery& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    // Makes sure that a sound entry is there to change; after the first turn it is already cached.
    fresh({path});
    store(forgery.forge(name, entry_bytes()));
    // The file hasn't been touched, so its stamp still fits the one in the entry and wouldn't by
    // itself cause a new computation.
    const FreshCharts got = fresh({path});
    EXPECT_EQ(got.computed, 1u);
    ASSERT_TRUE(got.charts[0].chart.has_value()) << got.charts[0].error;
    EXPECT_EQ(*got.charts[0].chart, expected_chart(path));
    // Cached anew, sound.
    EXPECT_EQ(fresh({path}).computed, 0u);
  }
}

}  // namespace
}  // namespace orvanel
