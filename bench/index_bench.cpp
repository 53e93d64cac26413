// Indexing a generated library of charts: the pass against the two baselines
// it is built from (reading the files, inserting the rows), a second plain
// pass, peak memory of a pass in a fresh process, and search timings.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_library.h"
#include "chart/chart_file.h"
#include "index/chart_index.h"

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

// Baseline 2: insert the same rows with prepared statements in one transaction.
void insert_all_rows(Database& db) {
  Statement chart = db.prepare(
      "INSERT OR IGNORE INTO charts (fullpath, filename, chartname, day, month, year, hour, "
      "minute, place, country) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Statement note = db.prepare("INSERT INTO notes_fts (fullpath, note_content) VALUES (?, ?)");
  const auto insert_note = [&](std::size_t i) {
    note.reset();
    note.bind(1, large_library.notes[i].first).bind(2, large_library.notes[i].second);
    note.step();
  };
  std::size_t next_note = 0;
  for (const ChartIndexRecord& r : large_library.records) {
    chart.reset();
    chart.bind(1, r.fullpath).bind(2, r.filename).bind(3, r.chartname).bind(4, r.day);
    chart.bind(5, r.month).bind(6, r.year).bind(7, r.hour).bind(8, r.minute);
    chart.bind(9, r.place).bind(10, r.country);
    chart.step();
    // Each note right after its chart, as a pass stores them.
    if (next_note < large_library.notes.size() &&
        large_library.notes[next_note].first == r.fullpath) {
      insert_note(next_note++);
    }
  }
  db.commit();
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
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      read.push_back(seconds_of([] { benchmark::DoNotOptimize(read_all_files()); }));
      {
        Database db = fresh_database(insert_db);
        insert.push_back(seconds_of([&] { insert_all_rows(db); }));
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
    }
  }
  state.counters["read_ms"] = median(read) * 1000;
  state.counters["insert_ms"] = median(insert) * 1000;
  state.counters["pass_ms"] = median(first) * 1000;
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

void BM_indexing_pass_first(benchmark::State& state) {
  const std::string path = temp_root + "/pass.db";
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database db = fresh_database(path);
      state.ResumeTiming();
      last_counts = run_indexing_pass(db, large_library.root, false);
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

// Over the database the first pass left: every chart and note is already there.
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
BENCHMARK(BM_indexing_pass_first)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_indexing_pass_second)->Unit(benchmark::kMillisecond)->Iterations(3);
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

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (std::getenv("ORVANEL_BENCH_KEEP") != nullptr) {
    std::cerr << "kept " << temp_root << '\n';
  } else {
    fs::remove_all(temp_root);
  }
  return 0;
}
