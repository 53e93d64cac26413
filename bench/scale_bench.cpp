// Whole orvanel-cli commands over generated libraries of 20,000, 100,000 and
// 1,000,000 charts, nested (200 a folder) and all in one folder: the first
// indexing pass of this build beside a baseline build's (interleaved rounds,
// medians), a second pass over the unchanged library, a pass after one chart
// changed, and rankings cold and warm, of the whole library and of a search
// for a name that picks 125 charts, with the peak memory of each command and
// the time per chart.
//
//   orvanel_scale_bench [--cli THIS-CLI] [--baseline OTHER-CLI] [--rank-baseline OTHER-CLI]
//       [--root DIR] [--charts 20000,100000] [--layout nested,flat] [--rounds 5] [--no-rank]
//       [--keep]
//
// --cli is the orvanel-cli built beside it unless given; --baseline another
// build's (that of 4c4217f for the first pass, say); --rank-baseline another
// build's whose rankings are timed beside this one's, on the same index (a
// build that stores the chart cache as this one does).
//
// The libraries are written under --root (kept between runs of the program
// with --keep, otherwise removed at the end); the machine may be shared, so
// every figure is a median over the rounds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_library.h"

namespace {

namespace fs = std::filesystem;
using orvanel::bench::number;
using orvanel::bench::write_bytes;

constexpr int CHARTS_PER_FOLDER = 200;

const char* const NAMES[] = {"Ravi",  "Sita",    "Arjun",  "Meera",
                             "Kiran", "Lakshmi", "Vikram", "Anita"};
const char* const PLACES[] = {"Chennai", "Hyderabad", "Pune", "Kolkata", "New Delhi", "Mysore"};
const char* const WORDS[] = {"married",  "consulted", "career",   "health", "travel", "children",
                             "property", "remedy",    "gemstone", "temple", "dasha",  "transit"};

std::string folder_of_chart(const std::string& root, int i, bool flat) {
  if (flat) return root;
  const int folder = i / CHARTS_PER_FOLDER;
  return root + "/d" + number(folder / 100, 2) + "/f" + number(folder % 100, 2);
}

std::string chart_text(int i) {
  const int month = 1 + i % 12, day = 1 + i % 28, year = 1940 + i % 70;
  const int minutes = (i * 7) % 1440;
  if (i % 100 == 37) return number(month) + "\r\n" + number(day) + "\r\n";  // broken
  std::string text = number(month) + "\r\n" + number(day) + "\r\n" + number(year) + "\r\n" +
                     number(minutes / 60) + "." + number(minutes % 60 * 100 / 60, 2) +
                     "\r\n-5.5\r\n-80.27\r\n13.08\r\n";
  for (int k = 8; k <= 12; ++k) text += "0\r\n";
  return text + PLACES[i % 6] + "\r\nIndia\r\n";
}

std::string chart_name(int i) { return std::string(NAMES[i % 8]) + "_" + number(i, 7); }

// One chart in a hundred broken, 60% with a note. Kept when a finished
// library of the same shape is there already.
std::string generate(const std::string& root, int charts, bool flat) {
  const std::string dir = root + "/" + (flat ? "flat-" : "nested-") + number(charts);
  const std::string done = dir + ".done";
  if (fs::exists(done)) return dir;
  fs::remove_all(dir);
  std::cerr << "writing " << dir << " ...\n";
  for (int i = 0; i < charts; ++i) {
    const std::string folder = folder_of_chart(dir, i, flat);
    if (i == 0 || (!flat && i % CHARTS_PER_FOLDER == 0)) fs::create_directories(folder);
    const std::string name = chart_name(i);
    write_bytes(folder + "/" + name + ".jhd", chart_text(i));
    if (i % 5 < 3) {
      write_bytes(folder + "/" + name + ".txt",
                  "Client " + name + " consulted.\r\nNotes: " + WORDS[i % 12] + " " +
                      WORDS[(i / 12) % 12] + " ref" + number(i % 997) + "\r\n");
    }
  }
  ::sync();
  write_bytes(done, "");
  return dir;
}

struct Run {
  double seconds = 0;
  long peak_kb = 0;
  bool ok = false;
};

// Runs a command with its output thrown away; its wall time and peak memory.
Run run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  std::vector<std::string> copy = words;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_kb = usage.ru_maxrss;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!result.ok) std::cerr << "failed: " << words[0] << ' ' << words[1] << '\n';
  return result;
}

struct Figures {
  std::vector<double> seconds;
  long peak_kb = 0;
  void add(const Run& r) {
    seconds.push_back(r.seconds);
    peak_kb = std::max(peak_kb, r.peak_kb);
  }
  double median() const {
    std::vector<double> v = seconds;
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
};

void print(const std::string& what, int charts, const Figures& f) {
  const double s = f.median();
  std::printf("  %-40s %9.3f s  %8.2f us/chart  %8.1f MB\n", what.c_str(), s, s * 1e6 / charts,
              static_cast<double>(f.peak_kb) / 1024);
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cli = ORVANEL_CLI, baseline, rank_baseline, root = "/tmp/orvanel-scale-bench";
  std::vector<std::string> sizes = {"20000", "100000"};
  std::vector<std::string> layouts = {"nested", "flat"};
  int rounds = 5;
  bool rank = true, keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (arg == "--cli")
      cli = fs::absolute(value());
    else if (arg == "--baseline")
      baseline = fs::absolute(value());
    else if (arg == "--rank-baseline")
      rank_baseline = fs::absolute(value());
    else if (arg == "--root")
      root = value();
    else if (arg == "--charts")
      sizes = split(value());
    else if (arg == "--layout")
      layouts = split(value());
    else if (arg == "--rounds")
      rounds = std::stoi(value());
    else if (arg == "--no-rank")
      rank = false;
    else if (arg == "--keep")
      keep = true;
    else {
      std::cerr << "unknown argument " << arg << '\n';
      return 1;
    }
  }
  fs::create_directories(root);
  for (const std::string& layout : layouts) {
    for (const std::string& size : sizes) {
      const int charts = std::stoi(size);
      const std::string lib = generate(root, charts, layout == "flat");
      const std::string db = root + "/scale.db", old_db = root + "/baseline.db",
                        cold_db = root + "/cold.db";
      const std::string chosen =
          folder_of_chart(lib, 0, layout == "flat") + "/" + chart_name(0) + ".jhd";
      const std::string changed = folder_of_chart(lib, charts / 2, layout == "flat") + "/" +
                                  chart_name(charts / 2) + ".jhd";
      Figures first, old_first, second, touched, cold, warm, warm_json;
      // The rankings of --rank-baseline, and those of a search for a name.
      Figures old_warm, old_warm_json, found_cold, found_warm, old_found_cold, old_found_warm;
      const std::vector<std::string> found = {"--chartname", "Ravi_0012", "--limit", "20"};
      const auto rank_of = [&](const std::string& build, const std::string& index,
                               std::vector<std::string> options) {
        std::vector<std::string> words = {build, "rank", chosen, "--as", "boy", "--db", index};
        words.insert(words.end(), options.begin(), options.end());
        return run(words);
      };
      for (int round = 0; round < rounds; ++round) {
        // Which build goes first alternates: the first of a pair may find
        // fewer of the files in the system's cache.
        const auto first_pass_of_baseline = [&] {
          if (baseline.empty()) return;
          fs::remove(old_db);
          old_first.add(run({baseline, "index", lib, "--db", old_db}));
        };
        if (round % 2 == 1) first_pass_of_baseline();
        fs::remove(db);
        first.add(run({cli, "index", lib, "--db", db}));
        if (round % 2 == 0) first_pass_of_baseline();
        second.add(run({cli, "index", lib, "--db", db}));
        if (rank) {
          // A search's charts with nothing cached, on a copy of the new
          // index written out as the index is (the two builds in turns).
          const auto found_cold_of = [&](const std::string& build, Figures& figures) {
            fs::copy_file(db, cold_db, fs::copy_options::overwrite_existing);
            ::sync();
            figures.add(rank_of(build, cold_db, found));
          };
          if (round % 2 == 1 && !rank_baseline.empty())
            found_cold_of(rank_baseline, old_found_cold);
          found_cold_of(cli, found_cold);
          if (round % 2 == 0 && !rank_baseline.empty())
            found_cold_of(rank_baseline, old_found_cold);
          fs::remove(cold_db);
          cold.add(rank_of(cli, db, {"--limit", "20"}));
          // Every chart cached: the two builds in turns, which first alternating.
          for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0)) {
              warm.add(rank_of(cli, db, {"--limit", "20"}));
              warm_json.add(rank_of(cli, db, {"--json"}));
              found_warm.add(rank_of(cli, db, found));
            } else if (!rank_baseline.empty()) {
              old_warm.add(rank_of(rank_baseline, db, {"--limit", "20"}));
              old_warm_json.add(rank_of(rank_baseline, db, {"--json"}));
              old_found_warm.add(rank_of(rank_baseline, db, found));
            }
          }
        }
        // One chart changed (its size stays, its time moves on).
        write_bytes(changed, chart_text(charts / 2));
        touched.add(run({cli, "index", lib, "--db", db}));
      }
      std::printf("%s, %d charts (median of %d):\n", layout.c_str(), charts, rounds);
      print("index, new", charts, first);
      if (!baseline.empty()) print("index, new (baseline build)", charts, old_first);
      print("index, nothing changed", charts, second);
      print("index, one chart changed", charts, touched);
      if (rank) {
        const bool beside = !rank_baseline.empty();
        print("rank --limit 20, cold", charts, cold);
        print("rank --limit 20, warm", charts, warm);
        if (beside) print("rank --limit 20, warm (rank baseline)", charts, old_warm);
        print("rank --json, warm", charts, warm_json);
        if (beside) print("rank --json, warm (rank baseline)", charts, old_warm_json);
        print("rank --chartname (125), cold", charts, found_cold);
        if (beside) print("rank --chartname, cold (rank baseline)", charts, old_found_cold);
        print("rank --chartname (125), warm", charts, found_warm);
        if (beside) print("rank --chartname, warm (rank baseline)", charts, old_found_warm);
      }
      if (!baseline.empty()) {
        std::printf("  first pass against the baseline: %.2fx its time\n",
                    first.median() / old_first.median());
      }
      std::printf("  second pass: %.2f of the first\n", second.median() / first.median());
      std::fflush(stdout);
      fs::remove(db);
      fs::remove(old_db);
      if (!keep) {
        fs::remove_all(lib);
        fs::remove(lib + ".done");
      }
    }
  }
  return 0;
}
