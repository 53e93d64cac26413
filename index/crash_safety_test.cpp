// An indexing pass killed part-way (power cut, killed process) must leave the
// index exactly as it was before the pass, and the next pass must work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "index/database.h"
#include "index/indexing.h"
#include "index/setting_keys.h"
#include "testing/chart_text.h"
#include "testing/child_process.h"
#include "testing/index_contents.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::all_rows;
using testing::chart_text;
using testing::decimal_text;
using testing::integrity;
using testing::TempDir;
using testing::write_file;

long long file_size(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// A note of a few hundred words, different for every chart, so that the
// full-text index grows quickly and the pass writes to the file before its end.
std::string note_text(int n) {
  std::string text;
  for (int w = 0; w < 300; ++w)
    text += "word" + decimal_text((n * 7919 + w * 104729) % 100000) + " ";
  return text;
}

// Folders of 100 charts, each with a note.
void write_library(const std::string& root, int charts) {
  for (int i = 0; i < charts; ++i) {
    const std::string base = root + "/folder" + decimal_text(i / 100) + "/chart" + decimal_text(i);
    write_file(base + ".jhd", chart_text(1 + i % 12, 1 + i % 28, 1900 + i % 120, "12.5"));
    write_file(base + ".txt", note_text(i));
  }
}

TEST(CrashSafety, PassKilledPartWayLeavesTheIndexAsItWas) {
  TempDir dir;
  const std::string db_path = dir / DB_NAME;
  std::vector<std::string> before;
  {
    Database db = open_index_database(db_path);
    create_db_tables(db);
    write_library(dir / "earlier", 50);
    EXPECT_EQ(testing::totals(run_indexing_pass(db, dir / "earlier", false)),
              (testing::Totals{50, 50, 0}));
    write_setting(db, DEFAULT_FOLDER_KEY, dir / "earlier");
    before = all_rows(db);
  }
  constexpr int CHARTS = 3000;
  write_library(dir / "large", CHARTS);
  // Kill once the pass has written its own pages into the file (the cache
  // spilled, the rollback journal holds the old pages): early, then about
  // half-way, well before its end; the second time a rebuild, whose clearing
  // must be taken back with the rest.
  for (const auto& [growth, rebuild] : {std::pair{1LL << 20, false}, std::pair{6LL << 20, true}}) {
    SCOPED_TRACE("killed after the file grew by " + decimal_text(growth) + " bytes" +
                 (rebuild ? " in a rebuild" : ""));
    const long long size_before = file_size(db_path);
    std::fflush(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Its own connection: one may not be carried across fork.
      Database db = open_index_database(db_path);
      run_indexing_pass(db, dir / "large", rebuild);
      ::_exit(0);
    }
    bool written = false;
    for (int i = 0; i < 12000 && !written; ++i) {
      written = file_size(db_path) > size_before + growth || file_size(db_path + "-wal") > growth;
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child)
        FAIL() << "the pass ended before it could be killed";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    std::fputs(
        ("  killed the pass after " +
         testing::seconds_text(
             std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()) +
         " s, when the file had grown by " + decimal_text(file_size(db_path) - size_before) +
         " bytes\n")
            .c_str(),
        stdout);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(written) << "the pass never wrote into the file";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(file_size(db_path + "-journal") > 0 || file_size(db_path + "-wal") > 0)
        << "no journal left behind: the kill came too late to matter";

    // The next connection rolls the journal back: the rows of before, no more.
    Database db = open_index_database(db_path);
    EXPECT_EQ(integrity(db), "ok");
    EXPECT_EQ(all_rows(db), before);
    EXPECT_EQ(read_setting(db, DEFAULT_FOLDER_KEY), dir / "earlier");
  }

  Database db = open_index_database(db_path);
  // And the next pass completes normally.
  const auto again = std::chrono::steady_clock::now();
  EXPECT_EQ(testing::totals(run_indexing_pass(db, dir / "large", false)),
            (testing::Totals{CHARTS, CHARTS, 0}));
  EXPECT_EQ(integrity(db), "ok");
  EXPECT_EQ(all_rows(db).size(), before.size() + 2 * CHARTS);
  EXPECT_EQ(file_size(db_path + "-journal"), -1);
  std::fputs(("  the whole pass took " +
              testing::seconds_text(
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count()) +
              " s\n")
                 .c_str(),
             stdout);
}

}  // namespace
}  // namespace orvanel
