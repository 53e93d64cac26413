// Indexing a generated library of charts: the pass against the two baselines
// it is built from (reading the files, inserting the rows) and against the
// serial pass (every chart read on the pass's own thread), a second plain
// pass, peak memory of a pass in a fresh process, the window's event loop
// while a pass runs in the background, and search timings.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/library/index_worker.h"
#include "bench/bench_library.h"
#include "chart/chart_file.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/row_writer.h"
#include "index/search.h"
#include "index/sqlite.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanel;
using namespace orvanel::bench;

std::string temp_root;
Library large_library;
std::string small_root;

// Baseline 1: open and read every chart and note, nothing else.
std::size_t read_all_files(bool notes_too = true) {
  std::array<char, 65536> buffer{};
  std::size_t bytes = 0;
  for (const auto* list : {&large_library.chart_paths, &large_library.note_paths}) {
    if (list == &large_library.note_paths && !notes_too) break;
    for (const std::string& path : *list) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
        bytes += static_cast<std::size_t>(got);
      ::close(fd);
    }
  }
  return bytes;
}

// Baseline 2: insert the same rows with the pass's own inserts in one transaction.
void insert_all_rows(Database& db) {
  RowWriter rows(db.connection());
  std::size_t next_note = 0;
  for (const ChartIndexRecord& r : large_library.records) {
    rows.add_chart(r);
    // Each note right after its chart, as a pass stores them.
    if (next_note < large_library.notes.size() &&
        large_library.notes[next_note].first == r.fullpath) {
      rows.add_note(large_library.notes[next_note].first, large_library.notes[next_note].second);
      ++next_note;
    }
  }
  db.connection().commit();
}

void BM_baseline_read_files(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_all_files());
  state.counters["files"] =
      static_cast<double>(large_library.chart_paths.size() + large_library.note_paths.size());
}

void BM_baseline_insert_rows(benchmark::State& state) {
  const std::string path = temp_root + "/insert-only.db";
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database db = fresh_database(path);
      state.ResumeTiming();
      insert_all_rows(db);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["rows"] =
      static_cast<double>(large_library.records.size() + large_library.notes.size());
}

// The goals as ratios: each round times both baselines, a first pass and a
// second plain pass back to back, so that the machine's noise falls on all of
// them alike; the medians over the rounds are reported.
void BM_pass_against_baselines(benchmark::State& state) {
  const std::string insert_db = temp_root + "/insert-round.db";
  const std::string pass_db = temp_root + "/pass-round.db";
  std::vector<double> read, insert, first, second, pass_ratio, second_ratio, charts, reader;
  std::vector<double> serial, serial_ratio;
  IndexingHooks serially;
  serially.readers = 1;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      read.push_back(seconds_of([] { benchmark::DoNotOptimize(read_all_files()); }));
      {
        Database db = fresh_database(insert_db);
        insert.push_back(seconds_of([&] { insert_all_rows(db); }));
      }
      {
        Database db = fresh_database(pass_db);
        serial.push_back(
            seconds_of([&] { run_indexing_pass(db, large_library.root, false, serially); }));
      }
      Database db = fresh_database(pass_db);
      first.push_back(seconds_of([&] { run_indexing_pass(db, large_library.root, false); }));
      second.push_back(seconds_of([&] { run_indexing_pass(db, large_library.root, false); }));
      // Where the pass spends beyond the baselines: the index reader against
      // plain reading of the same chart files.
      charts.push_back(seconds_of([] { benchmark::DoNotOptimize(read_all_files(false)); }));
      reader.push_back(seconds_of([] {
        std::size_t read = 0;
        for (const std::string& path : large_library.chart_paths) {
          read += process_file_indexing(path).has_value();
        }
        benchmark::DoNotOptimize(read);
      }));
      pass_ratio.push_back(first.back() / (read.back() + insert.back()));
      second_ratio.push_back(second.back() / first.back());
      serial_ratio.push_back(first.back() / serial.back());
    }
  }
  state.counters["read_ms"] = median(read) * 1000;
  state.counters["insert_ms"] = median(insert) * 1000;
  state.counters["serial_pass_ms"] = median(serial) * 1000;
  state.counters["pass_ms"] = median(first) * 1000;
  state.counters["pass_per_serial"] = median(serial_ratio);
  state.counters["second_ms"] = median(second) * 1000;
  state.counters["charts_read_ms"] = median(charts) * 1000;
  state.counters["reader_ms"] = median(reader) * 1000;
  state.counters["pass_per_baselines"] = median(pass_ratio);
  state.counters["second_per_first"] = median(second_ratio);
}

// For the figures only: the index reader alone over every chart.
void BM_index_reader_only(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t read = 0;
    for (const std::string& path : large_library.chart_paths)
      read += process_file_indexing(path).has_value();
    benchmark::DoNotOptimize(read);
  }
}

IndexCounts last_counts;

// Arg: the threads that read ahead (1: the serial pass, 0: as the pass chooses).
void BM_indexing_pass_first(benchmark::State& state) {
  const std::string path = temp_root + "/pass.db";
  IndexingHooks hooks;
  hooks.readers = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database db = fresh_database(path);
      state.ResumeTiming();
      last_counts = run_indexing_pass(db, large_library.root, false, hooks);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["charts_per_s"] = benchmark::Counter(
      static_cast<double>(last_counts.total) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["total"] = static_cast<double>(last_counts.total);
  state.counters["indexed"] = static_cast<double>(last_counts.indexed);
  state.counters["failed"] = static_cast<double>(last_counts.failed);
}

// Over the database the first pass left, nothing changed since: each chart
// and note is stat'ed and compared, none is read (the goal: well under half
// the first pass's time).
void BM_indexing_pass_second(benchmark::State& state) {
  const std::string path = temp_root + "/pass.db";
  if (!fs::exists(path)) {
    Database first = fresh_database(path);
    run_indexing_pass(first, large_library.root, false);
  }
  Database db = open_index_database(path);
  for (auto _ : state) last_counts = run_indexing_pass(db, large_library.root, false);
  state.counters["charts_per_s"] = benchmark::Counter(
      static_cast<double>(last_counts.total) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["indexed"] = static_cast<double>(last_counts.indexed);
  state.counters["unchanged"] = static_cast<double>(last_counts.unchanged);
}

// The index the searches run on, made by one pass on first use.
Database searched_database() {
  const std::string path = temp_root + "/search.db";
  if (!fs::exists(path)) {
    Database db = fresh_database(path);
    run_indexing_pass(db, large_library.root, false);
  }
  return open_index_database(path);
}

void BM_search_like(benchmark::State& state) {
  Database db = searched_database();
  SearchFilters filters;
  filters.chartname = "sharma_1";
  std::size_t found = 0;
  for (auto _ : state) found = search(db, filters).size();
  state.counters["found"] = static_cast<double>(found);
}

void BM_search_notes(benchmark::State& state) {
  Database db = searched_database();
  SearchFilters filters;
  filters.notes = state.range(0) == 0 ? "ref417" : "gemstone";
  std::size_t found = 0;
  for (auto _ : state) found = search(db, filters).size();
  state.counters["found"] = static_cast<double>(found);
  state.SetLabel(filters.notes);
}

// Peak resident memory of a whole process that opens a fresh database and
// runs one pass: spawned anew, it reports its own high-water mark (VmHWM
// belongs to the new address space, unlike the rusage figure, which keeps
// this process's size across the exec).
void BM_pass_peak_memory(benchmark::State& state) {
  const bool large = state.range(0) == LARGE;
  const std::string tree = large ? large_library.root : small_root;
  const std::string db = temp_root + (large ? "/peak-large.db" : "/peak-small.db");
  double peak_kb = 0;
  for (auto _ : state) {
    fs::remove(db);
    const std::optional<long> kb = run_self({"--child-pass", tree, db});
    if (!kb) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    peak_kb = static_cast<double>(*kb);
  }
  state.counters["charts"] = static_cast<double>(state.range(0));
  state.counters["peak_MB"] = peak_kb / 1024.0;
}

// A progress display that only counts what it is shown.
class CountingProgress : public IndexProgress {
 public:
  long long updates = 0;
  void open(std::function<void()>) override {}
  void update(long long, const std::string&, std::chrono::milliseconds) override { ++updates; }
  void show_waiting(std::chrono::milliseconds) override {}
  void close() override {}
};

// The window's side of a first pass in the background: a timer ticks every
// 5 ms on the user-interface thread while the pass runs, and the longest gap
// between two ticks is how long the event loop was kept from answering
// (the goal: under 100 ms). Arg 1 shows the real progress dialog, 0 a
// display that only counts.
void BM_event_loop_gap_during_pass(benchmark::State& state) {
  const std::string path = temp_root + "/gap.db";
  double longest_ms = 0;
  long long updates = 0;
  for (auto _ : state) {
    fresh_database(path);
    QWidget parent;
    QtIndexProgress dialog(&parent);
    CountingProgress counting;
    IndexProgress& progress = state.range(0) == 1 ? static_cast<IndexProgress&>(dialog) : counting;
    bool over = false;
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const auto now = std::chrono::steady_clock::now();
      longest = std::max(longest, now - last);
      last = now;
    });
    ticks.start(5);
    IndexRun run(path, large_library.root, false, progress, [&](const IndexOutcome& outcome) {
      over = true;
      last_counts = outcome.counts;
    });
    last = std::chrono::steady_clock::now();
    while (!over) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    longest_ms = std::chrono::duration<double, std::milli>(longest).count();
    updates = counting.updates;
  }
  state.counters["longest_gap_ms"] = longest_ms;
  state.counters["indexed"] = static_cast<double>(last_counts.indexed);
  if (state.range(0) == 0) state.counters["updates"] = static_cast<double>(updates);
}

int child_pass(const std::string& tree, const std::string& db_path) {
  IndexCounts counts;
  {
    Database db = open_index_database(db_path);
    create_db_tables(db);
    counts = run_indexing_pass(db, tree, false);
  }
  std::cout << high_water_kb() << '\n';
  return counts.total > 0 ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_pass_against_baselines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_baseline_read_files)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_baseline_insert_rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_index_reader_only)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_indexing_pass_first)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_indexing_pass_second)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_event_loop_gap_during_pass)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_search_like)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_notes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pass_peak_memory)
    ->Arg(SMALL)
    ->Arg(LARGE)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child-pass") return child_pass(argv[2], argv[3]);

  std::string pattern = (fs::temp_directory_path() / "orvanel-index-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  temp_root = pattern;
  large_library = generate_library(temp_root + "/large", LARGE, true);
  small_root = temp_root + "/small";
  generate_library(small_root, SMALL, false);

  // The window's event loop, without a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication application(qt_argc, argv);

  return run_benchmarks(argc, argv, temp_root);
}
