/*
 * Builds a synthetic library of chart and note files on disk and gives benchmarks the means to
 * time and measure work on it. Every file follows from the chart's index alone, so the same count
 * under the same root gives the same library, and the rows kept on request describe what was
 * written. Options of the caller's own are to be taken out of the argument list before the
 * benchmark library parses it, since any argument left over ends the run. Peak memory is read for
 * the calling process, and a job can be run in a second copy of this program that reports one
 * number on standard output.
 */
#include "bench/bench_library.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>

// POSIX leaves this declaration to the program; spawned children get the same environment through
// it.
extern char** environ;

namespace orvanel::bench {

namespace {

namespace fs = std::filesystem;

// Chart 4321 falls in folder 216, which becomes d02/e1/f6.
constexpr int CHARTS_PER_FOLDER = 20;

// The generator indexes these tables with literal remainders (8, 8, 6 and 12), so a change of
// length needs a change there too.
const char* const NAMES[] = {"Ravi",  "Sita",    "Arjun",  "Meera",
                             "Kiran", "Lakshmi", "Vikram", "Anita"};
const char* const SURNAMES[] = {"Sharma", "Iyer", "Reddy", "Patel",
                                "Nair",   "Rao",  "Gupta", "Menon"};
const char* const PLACES[] = {"Chennai", "Hyderabad", "Pune", "Kolkata", "New Delhi", "Mysore"};
const char* const WORDS[] = {"married",  "consulted", "career",   "health", "travel", "children",
                             "property", "remedy",    "gemstone", "temple", "dasha",  "transit"};

}  // namespace

// Pads with zeros on the left up to `width` and never cuts: 7 at width 2 gives "07", 123 stays
// "123".
std::string number(long long value, int width) {
  std::array<char, 24> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  const int digits = static_cast<int>(end - buffer.data());
  std::string text(digits < width ? static_cast<std::size_t>(width - digits) : 0, '0');
  text.append(buffer.data(), end);
  return text;
}

// A short write counts as a failure, and any failure ends the program with status 2, so no
// benchmark runs on an incomplete library.
void write_bytes(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::cerr << "cannot write " << path << '\n';
    std::exit(2);
  }
  ::close(fd);
}

Library generate_library(const std::string& root, int charts, bool keep_rows) {
  Library lib;
  lib.root = root;
  for (int i = 0; i < charts; ++i) {
    const int folder = i / CHARTS_PER_FOLDER;
    const std::string dir = root + "/d" + number(folder / 100, 2) + "/e" +
                            number(folder / 10 % 10) + "/f" + number(folder % 10);
    // Charts come in folder order, so the first of each twenty makes the folder for the rest.
    if (i % CHARTS_PER_FOLDER == 0) fs::create_directories(dir);
    // First names and surnames repeat after 64 charts; the index at the end keeps each name
    // unique.
    const std::string name =
        std::string(NAMES[i % 8]) + "_" + SURNAMES[(i / 8) % 8] + "_" + number(i);
    const std::string path = dir + "/" + name + ".jhd";
    lib.chart_paths.push_back(path);
    // One chart in a hundred (37, 137, ...) stops after month and day. It is listed in chart_paths
    // but gets no record.
    const bool broken = i % 100 == 37;
    // Days stop at 28, so each date exists in every month.
    const int month = 1 + i % 12, day = 1 + i % 28, year = 1940 + i % 70;
    const int minutes = (i * 7) % 1440;
    if (broken) {
      write_bytes(path, number(month) + "\r\n" + number(day) + "\r\n");
    } else {
      // The part after the point is hundredths of an hour, rounded down: chart 100 has 700
      // minutes, written "11.66", while its record keeps 11 and 40.
      std::string text = number(month) + "\r\n" + number(day) + "\r\n" + number(year) + "\r\n" +
                         number(minutes / 60) + "." + number(minutes % 60 * 100 / 60, 2) +
                         "\r\n-5.5\r\n-80.27\r\n13.08\r\n";
      for (int k = 8; k <= 12; ++k) text += "0\r\n";
      text += std::string(PLACES[i % 6]) + "\r\nIndia\r\n";
      write_bytes(path, text);
      if (keep_rows) {
        lib.records.push_back({path, name + ".jhd", name, day, month, year, minutes / 60,
                               minutes % 60, PLACES[i % 6], "India"});
      }
    }
    if (i % 5 < 3) {
      std::string note = "Client " + name + " consulted on " + number(day) + "/" + number(month) +
                         ".\r\nNotes: " + WORDS[i % 12] + " " + WORDS[(i / 12) % 12] + " ref" +
                         number(i % 997) + "\r\nFollow-up about " + WORDS[(i / 3) % 12] + ".\r\n";
      const std::string note_path = dir + "/" + name + ".txt";
      write_bytes(note_path, note);
      lib.note_paths.push_back(note_path);
      // A broken chart's note is still written and listed, but is not among the notes kept.
      if (keep_rows && !broken) {
        std::string stored;
        // Kept notes have LF line ends, though the file has CR LF, and are paired with the chart's
        // path, not the note's.
        for (const char c : note) {
          if (c != '\r') stored += c;
        }
        lib.notes.emplace_back(path, std::move(stored));
      }
    }
  }
  // On disk before anything is timed: the writing back of so many new files
  // would otherwise run beside the timed work.
  ::sync();
  return lib;
}

// The journal goes too, so nothing of an earlier database at this path remains; files that don't
// exist are no error.
Database fresh_database(const std::string& path) {
  fs::remove(path);
  fs::remove(path + "-journal");
  Database db = open_index_database(path);
  create_db_tables(db);
  return db;
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The first argument must be the program's path, as posix_spawn does not search PATH. Output is
// discarded, errors still show, and only a normal exit with status 0 counts as success.
bool run_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<long> run_self(const std::vector<std::string>& args) {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> words = {self};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // Read to the end before waiting: a child blocked on a full pipe would never exit. The end comes
  // only because the parent has closed its own writing side.
  std::string reply;
  std::array<char, 256> buffer{};
  for (ssize_t got; (got = ::read(out[0], buffer.data(), buffer.size())) > 0;)
    reply.append(buffer.data(), static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  // Only a leading number is read; a reply without one gives 0, not nullopt.
  long value = 0;
  std::from_chars(reply.data(), reply.data() + reply.size(), value);
  return value;
}

// The peak resident memory of this process in kB, as Linux reports it, or 0 when the line is
// absent.
long high_water_kb() {
  std::string status;
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  std::array<char, 4096> buffer{};
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
    status.append(buffer.data(), static_cast<std::size_t>(got));
  ::close(fd);
  const std::size_t at = status.find("VmHWM:");
  if (at == std::string::npos) return 0;
  std::size_t digits = status.find_first_of("0123456789", at);
  long kb = 0;
  std::from_chars(status.data() + digits, status.data() + status.size(), kb);
  return kb;
}

// Removes each "--name=value" and closes the gaps in argv; the last one wins. "--name=" gives an
// empty string, while "--name" without the sign stays in argv.
std::optional<std::string> take_option(int& argc, char** argv, std::string_view name) {
  const std::string prefix = "--" + std::string(name) + "=";
  std::optional<std::string> value;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(prefix)) {
      value = std::string(arg.substr(prefix.size()));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return value;
}

int run_benchmarks(int argc, char** argv, const std::string& temp_root) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Being set is enough, whatever the value.
  if (std::getenv("ORVANEL_BENCH_KEEP") != nullptr) {
    std::cerr << "kept " << temp_root << '\n';
  } else {
    std::filesystem::remove_all(temp_root);
  }
  return 0;
}

}  // namespace orvanel::bench
