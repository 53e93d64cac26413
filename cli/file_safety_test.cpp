// What the program writes, tried as a user would break it: killed at each
// step of a write (strace's fault injection), as a user who may not write the
// target, and with the order of its syncs and renames traced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

extern char** environ;

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::testdata;

struct CliRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// `prefix` (strace, setpriv) then the program with `args`, in `folder`.
CliRun run_in(const std::string& folder, const std::vector<std::string>& prefix,
              const std::vector<std::string>& args) {
  std::vector<std::string> words = prefix;
  words.push_back(ORVANEL_PROGRAM);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out_path = folder + "/../" + fs::path(folder).filename().string() + ".out";
  const std::string err_path = out_path + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0666);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0666);
  CliRun run;
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      ::waitpid(pid, &status, 0) == pid) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  return run;
}

// strace that can trace here (a container may forbid it).
bool strace_works() {
  static const bool works = [] {
    const TempDir dir;
    return std::system(("strace -f -qq -o /dev/null true 2>" + dir / "err").c_str()) == 0;
  }();
  return works;
}

// strace and its options; LeakSanitizer can't work under it.
std::vector<std::string> strace(std::vector<std::string> options) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> words = {
      "env",
      std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0",
      "strace", "-f", "-qq"};
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

// Ends the program with SIGKILL at its first call of `call`.
std::vector<std::string> killed_at(const std::string& call) {
  return strace(
      {"-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=" + call + ":signal=KILL:when=1"});
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> NEW_CHART = {"new-chart", "--name", "Asha",   "--date", "1990-05-03",
                                            "--time",    "10:30",  "--lat",  "17.385", "--lon",
                                            "78.4867",   "--zone", "+05:30", "-o",     "Asha.jhd"};

TEST(FileSafety, ANewChartKilledAtAnyStepLeavesNoChartOrAWholeOne) {
  if (!strace_works()) GTEST_SKIP() << "strace can't trace here";
  const TempDir reference;
  ASSERT_EQ(run_in(reference.str(), {}, NEW_CHART).status, 0);
  const std::string whole = read_file(reference / "Asha.jhd");
  for (const std::string call : {"write", "fsync", "link"}) {
    SCOPED_TRACE(call);
    const TempDir dir;
    const CliRun killed = run_in(dir.str(), killed_at(call), NEW_CHART);
    EXPECT_EQ(killed.status, 128 + SIGKILL) << "never reached " << call << ": " << killed.err;
    if (fs::exists(dir / "Asha.jhd")) {
      EXPECT_EQ(read_file(dir / "Asha.jhd"), whole);
    }
    // The next try is not blocked, and leaves nothing beside the chart.
    const CliRun again = run_in(dir.str(), {}, NEW_CHART);
    if (fs::exists(dir / "Asha.jhd") && again.status != 0) {
      EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
    } else {
      EXPECT_EQ(again.status, 0) << again.err;
    }
    EXPECT_EQ(read_file(dir / "Asha.jhd"), whole);
    EXPECT_EQ(names_in(dir.str()), std::vector<std::string>{"Asha.jhd"});
  }
}

TEST(FileSafety, AReportKilledBeforeItsRenameKeepsTheOldOneAndTheNextWriteTidiesUp) {
  if (!strace_works()) GTEST_SKIP() << "strace can't trace here";
  const TempDir dir;
  const std::vector<std::string> report = {"report", testdata("boy_hyderabad.jhd"),
                                           testdata("girl_chennai.jhd"), "-o", "r.pdf"};
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  fs::create_directory(dir / "out");
  ASSERT_EQ(run_in(dir / "out", {}, report).status, 0);  // and the font cache is made
  const std::string before = read_file(dir / "out/r.pdf");
  for (const std::string call : {"fsync", "rename"}) {
    SCOPED_TRACE(call);
    const CliRun killed = run_in(dir / "out", killed_at(call), report);
    EXPECT_EQ(killed.status, 128 + SIGKILL) << "never reached " << call << ": " << killed.err;
    EXPECT_EQ(read_file(dir / "out/r.pdf"), before);
    EXPECT_EQ(names_in(dir / "out").size(), 2u) << "the killed write's part file";
  }
  ASSERT_EQ(run_in(dir / "out", {}, report).status, 0);
  EXPECT_EQ(names_in(dir / "out"), std::vector<std::string>{"r.pdf"});
  unsetenv("XDG_CACHE_HOME");
}

// The calls of a traced run (strace -y) that sync, rename or link, with the
// names of the files they name: "sync r.pdf.x1y2z3w4.part", "rename A B".
std::vector<std::string> sync_steps(const std::string& log) {
  std::vector<std::string> steps;
  std::istringstream lines(log);
  std::string line;
  const auto name = [](const std::string& path) { return fs::path(path).filename().string(); };
  while (std::getline(lines, line)) {
    const std::string rest =
        line.substr(std::min(line.size(), line.find_first_not_of("0123456789 ")));
    if (rest.starts_with("fsync(") || rest.starts_with("fdatasync(")) {
      const std::size_t open = rest.find('<');
      const std::size_t close = rest.find('>', open);
      if (open != std::string::npos && close != std::string::npos) {
        steps.push_back("sync " + name(rest.substr(open + 1, close - open - 1)));
      }
    } else if (rest.starts_with("rename") || rest.starts_with("link")) {
      std::vector<std::string> paths;
      for (std::size_t start = rest.find('"'); start != std::string::npos && paths.size() < 2;
           start = rest.find('"', rest.find('"', start + 1) + 1)) {
        paths.push_back(name(rest.substr(start + 1, rest.find('"', start + 1) - start - 1)));
      }
      if (paths.size() == 2) {
        steps.push_back(std::string(rest.starts_with("rename") ? "rename " : "link ") + paths[0] +
                        " " + paths[1]);
      }
    }
  }
  return steps;
}

// Whether `steps` holds the part synced, then put in place by `place` (rename
// or link), then the folder synced.
::testing::AssertionResult synced_in_order(const std::vector<std::string>& steps,
                                           const std::string& target, const std::string& place,
                                           const std::string& folder) {
  std::string part;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].starts_with("sync " + target + ".") && steps[i].ends_with(".part")) {
      part = steps[i].substr(5);
    }
    if (!part.empty() && steps[i] == place + " " + part + " " + target) {
      if (std::find(steps.begin() + static_cast<std::ptrdiff_t>(i), steps.end(),
                    "sync " + folder) != steps.end()) {
        return ::testing::AssertionSuccess();
      }
      break;
    }
  }
  std::string shown;
  for (const std::string& step : steps) shown += "\n  " + step;
  return ::testing::AssertionFailure() << "no sync of the part, " << place << " to " << target
                                       << " and sync of the folder in:" << shown;
}

TEST(FileSafety, EachWriteIsSyncedBeforeItsRenameAndItsFolderAfter) {
  if (!strace_works()) GTEST_SKIP() << "strace can't trace here";
  const TempDir dir;
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  fs::create_directory(dir / "lib");
  fs::copy_file(testdata("boy_hyderabad.jhd"), dir / "lib/boy.jhd");
  fs::copy_file(testdata("girl_chennai.jhd"), dir / "lib/girl.jhd");
  const std::vector<std::string> traced =
      strace({"-y", "-o", dir / "trace", "-e",
              "trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat"});
  struct Case {
    std::vector<std::string> args;
    std::string target;
    std::string place;
  };
  const Case cases[] = {
      {{"report", "lib/boy.jhd", "lib/girl.jhd", "-o", "r.pdf"}, "r.pdf", "rename"},
      {{"index", "lib"}, "", ""},
      {{"rank", "lib/boy.jhd", "--as", "boy", "--csv", "c.csv"}, "c.csv", "rename"},
      {NEW_CHART, "Asha.jhd", "link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const CliRun run = run_in(dir.str(), traced, c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> steps = sync_steps(read_file(dir / "trace"));
    if (!c.target.empty()) {
      EXPECT_TRUE(synced_in_order(steps, c.target, c.place, dir.path().filename().string()));
    } else {
      // The index: SQLite syncs its journal and the database before it ends.
      EXPECT_NE(std::find(steps.begin(), steps.end(), "sync jhd_index.db"), steps.end());
    }
  }
  unsetenv("XDG_CACHE_HOME");
}

// As a user other than the superuser, who ignores permissions: a throwaway
// one when the tests run as root.
std::vector<std::string> as_plain_user() {
  if (::geteuid() != 0) return {};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST(FileSafety, AFileTheUserMayNotWriteIsRefusedAndKept) {
  const std::vector<std::string> user = as_plain_user();
  if (!user.empty() &&
      std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
    GTEST_SKIP() << "can't run as another user here";
  }
  const TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  fs::create_directory(dir / "lib");
  fs::copy_file(testdata("boy_hyderabad.jhd"), dir / "lib/boy.jhd");
  fs::copy_file(testdata("girl_chennai.jhd"), dir / "lib/girl.jhd");
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  ASSERT_EQ(run_in(dir.str(), {}, {"index", "lib"}).status, 0);
  for (const char* name : {"cache", "lib", "lib/boy.jhd", "lib/girl.jhd", "jhd_index.db"}) {
    fs::create_directories(dir / "cache");
    ::chmod((dir / name).c_str(), 0777);
    if (!user.empty()) ::chown((dir / name).c_str(), 65534, 65534);
  }
  struct Case {
    std::string file;
    mode_t mode;
    bool the_users;  // or the superuser's, in a folder the user may write
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"r.pdf", 0444, true, {"report", "lib/boy.jhd", "lib/girl.jhd", "-o", "r.pdf"}},
      {"c.csv", 0444, true, {"rank", "lib/boy.jhd", "--as", "boy", "--csv", "c.csv"}},
      {"s.pdf", 0644, false, {"report", "lib/boy.jhd", "lib/girl.jhd", "-o", "s.pdf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.the_users && user.empty()) continue;  // only the superuser can give a file away
    testing::write_file(dir / c.file, "kept");
    if (!user.empty() && c.the_users) ::chown((dir / c.file).c_str(), 65534, 65534);
    ::chmod((dir / c.file).c_str(), c.mode);
    const CliRun run = run_in(dir.str(), user, c.args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.err.find(c.file + " is read-only: nothing was written"), std::string::npos)
        << run.err;
    EXPECT_EQ(read_file(dir / c.file), "kept");
  }
  unsetenv("XDG_CACHE_HOME");
}

// After a crash in the middle of a commit, a user who may not write the
// index is told why it can't be read, not "attempt to write a readonly
// database"; its owner's next look puts it right.
TEST(FileSafety, AJournalTheUserCantRollBackIsNamedAsTheCause) {
  if (!strace_works()) GTEST_SKIP() << "strace can't trace here";
  const std::vector<std::string> user = as_plain_user();
  if (!user.empty() &&
      std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
    GTEST_SKIP() << "can't run as another user here";
  }
  const TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  fs::create_directory(dir / "lib");
  fs::copy_file(testdata("boy_hyderabad.jhd"), dir / "lib/boy.jhd");
  ASSERT_EQ(run_in(dir.str(), {}, {"index", "lib"}).status, 0);
  // SQLite's own shell, killed at the sync of the database in its commit.
  const std::string crash =
      "strace -f -qq -o /dev/null -e trace=fsync,fdatasync -e "
      "inject=fsync,fdatasync:signal=KILL:when=3 sqlite3 " +
      dir / "jhd_index.db" + " 'PRAGMA synchronous=FULL; DELETE FROM charts;' 2>/dev/null";
  (void)std::system(crash.c_str());
  ASSERT_TRUE(fs::exists(dir / "jhd_index.db-journal"));
  ::chmod((dir / "jhd_index.db").c_str(), 0444);
  ::chmod(dir.path().c_str(), 0555);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"search"}, {"note", "lib/boy.jhd"}, {"index", "lib"}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = run_in(dir.str(), user, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("was left unfinished by a crash"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("readonly"), std::string::npos) << run.err;
  }
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "jhd_index.db").c_str(), 0644);
  const CliRun owner = run_in(dir.str(), {}, {"search"});
  EXPECT_EQ(owner.status, 0) << owner.err;
  EXPECT_NE(owner.out.find("boy.jhd"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "jhd_index.db-journal"));
}

}  // namespace
}  // namespace orvanel
