// A second running copy of the program holds the database's write lock: the
// pass waits for it about 5 seconds once and changes nothing, a setting waits
// as long and fails cleanly, and nothing in the file is damaged.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"
#include "index/setting_keys.h"
#include "index/sqlite.h"
#include "testing/chart_text.h"
#include "testing/index_contents.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::all_rows;
using testing::chart_text;
using testing::integrity;
using testing::TempDir;
using testing::write_file;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class TwoInstances : public ::testing::Test {
 protected:
  TwoInstances() : path_(dir_ / DB_NAME), db_(open_index_database(path_)) {
    create_db_tables(db_);
    write_file(dir_ / "earlier/a.jhd", chart_text(3, 5, 1990, "14.5"));
    write_file(dir_ / "earlier/a.txt", "an earlier note");
    write_file(dir_ / "earlier/b.jhd", chart_text(1, 2, 1985, "6"));
    EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "earlier", false)),
              (testing::Totals{2, 2, 0}));
    write_setting(db_, JHORA_PATH_KEY, "C:/JHora/jhora.exe");
    before_ = all_rows(db_);
  }

  TempDir dir_;
  std::string path_;
  Database db_;
  std::vector<std::string> before_;
};

TEST_F(TwoInstances, PassWaitsOnceForTheOtherCopysLockThenChangesNothing) {
  write_file(dir_ / "new/c.jhd", chart_text(7, 8, 2001, "12"));
  write_file(dir_ / "new/c.txt", "a note of the new chart");
  write_file(dir_ / "new/d.jhd", chart_text(9, 10, 2002, "1.5"));

  // The other copy is in the middle of writing: its change holds the write lock.
  Database other = open_index_database(path_);
  other.connection().exec("INSERT INTO app_config (key, value) VALUES ('other', 'uncommitted')");

  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuild" : "plain pass");
    const Clock::time_point start = Clock::now();
    EXPECT_THROW(run_indexing_pass(db_, dir_ / "new", rebuild), IndexInUse);
    const double waited = seconds_since(start);
    // The 5 seconds once for the pass, not once per chart and not for ever.
    EXPECT_GE(waited, 4.5);
    EXPECT_LT(waited, 9.0);
    EXPECT_FALSE(db_.connection().in_transaction());
  }

  other.connection().commit();
  EXPECT_EQ(integrity(db_), "ok");
  EXPECT_EQ(all_rows(db_), before_);
  EXPECT_EQ(read_setting(db_, "other"), "uncommitted");

  // Once the other copy is done, the same pass indexes both files.
  EXPECT_EQ(testing::totals(run_indexing_pass(db_, dir_ / "new", false)),
            (testing::Totals{2, 2, 0}));
  EXPECT_EQ(all_rows(db_).size(), before_.size() + 3);
  EXPECT_EQ(lookup_note(db_, dir_ / "new/c.jhd"), "a note of the new chart");
  EXPECT_EQ(integrity(other), "ok");
}

// The wait is told as it begins and once it is over, so that the window can
// say whom it waits for; a free lock is not waited for and not told.
TEST_F(TwoInstances, APassThatWaitsForTheLockSaysSoAndWhenItHasIt) {
  write_file(dir_ / "new/c.jhd", chart_text(7, 8, 2001, "12"));
  const auto indexed_one = [](const IndexCounts& counts) {
    return counts.total == 1 && counts.indexed == 1 && counts.failed == 0;
  };
  std::vector<bool> told;
  IndexingHooks hooks;
  hooks.lock_wait = [&](bool waiting) { told.push_back(waiting); };
  EXPECT_TRUE(indexed_one(run_indexing_pass(db_, dir_ / "new", false, hooks)));
  EXPECT_TRUE(told.empty());

  Database other = open_index_database(path_);
  other.connection().exec("INSERT INTO app_config (key, value) VALUES ('other', 'uncommitted')");
  std::thread finishing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    other.connection().commit();
  });
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(indexed_one(run_indexing_pass(db_, dir_ / "new", true, hooks)));
  finishing.join();
  EXPECT_GE(seconds_since(start), 0.4);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  EXPECT_EQ(read_setting(db_, "other"), "uncommitted");
}

TEST_F(TwoInstances, SettingWrittenWhileTheOtherCopyWritesFailsWithAnError) {
  Database other = open_index_database(path_);
  other.connection().exec("INSERT INTO app_config (key, value) VALUES ('other', 'saved')");

  const Clock::time_point start = Clock::now();
  EXPECT_THROW(write_setting(db_, JHORA_PATH_KEY, "D:/other/jhora.exe"), Error);
  EXPECT_GE(seconds_since(start), 4.5);
  // Reading still works while the other copy writes, and shows the old value.
  EXPECT_EQ(read_setting(db_, JHORA_PATH_KEY), "C:/JHora/jhora.exe");

  // The other copy can still save its own work, and so can this one after it.
  EXPECT_NO_THROW(other.connection().commit());
  write_setting(db_, DEFAULT_FOLDER_KEY, "/charts");
  EXPECT_EQ(read_setting(other, DEFAULT_FOLDER_KEY), "/charts");
  EXPECT_EQ(read_setting(other, "other"), "saved");
  EXPECT_EQ(read_setting(other, JHORA_PATH_KEY), "C:/JHora/jhora.exe");
  EXPECT_EQ(integrity(db_), "ok");
}

}  // namespace
}  // namespace orvanel
