// Ranking one chart against the whole generated library of 100,000 charts:
// cold (nothing cached yet) and warm (everything cached) against the first
// indexing pass of the same library in the same run, and the peak memory of
// each in a fresh process. The top 50 are printed (to stderr) after the
// timing, as a user would see them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "base/numbers.h"
#include "bench/bench_library.h"
#include "chart/person_chart.h"
#include "index/database.h"
#include "index/indexing.h"
#include "rank/partner_ranking.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanel;
using namespace orvanel::bench;

std::string temp_root;
Library library;
std::string chosen_path;

PartnerRanking rank_whole_index(Database& db) {
  return rank_partners(db, compute_person_chart(chosen_path), Side::BOY, {});
}

void print_top(const PartnerRanking& ranking, std::size_t count) {
  std::cerr << "The best " << count << " of " << ranking.ranked.size() << " for " << chosen_path
            << " as the boy (" << ranking.failed.size() << " not ranked):\n";
  for (std::size_t i = 0; i < count && i < ranking.ranked.size(); ++i) {
    const RankedPartner& p = ranking.ranked[i];
    std::cerr << format_integer(static_cast<std::int64_t>(i + 1), 2) << "  "
              << format_one_decimal(p.final_score) << "  " << ashtakoota_text(p.ashtakoota_total)
              << "  " << birth_date_text(p.born) << "  " << p.place << "  " << p.fullpath << '\n';
  }
}

// Each round makes a fresh index with a first pass, then ranks the whole
// index twice on it: cold, computing every chart, and warm, computing none.
// The goals as ratios to the pass of the same round; medians over the rounds.
void BM_rank_against_first_pass(benchmark::State& state) {
  const std::string db_path = temp_root + "/round.db";
  std::vector<double> pass, cold, warm, cold_ratio, warm_ratio;
  PartnerRanking last;
  std::size_t cold_computed = 0;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      Database db = fresh_database(db_path);
      pass.push_back(seconds_of([&] { run_indexing_pass(db, library.root, false); }));
      PartnerRanking first;
      cold.push_back(seconds_of([&] { first = rank_whole_index(db); }));
      cold_computed = first.computed;
      PartnerRanking second;
      warm.push_back(seconds_of([&] { second = rank_whole_index(db); }));
      // The rankings go outside the timing.
      last = std::move(second);
      if (last.computed != 0) {
        state.SkipWithError("the warm ranking computed charts");
        return;
      }
      cold_ratio.push_back(cold.back() / pass.back());
      warm_ratio.push_back(warm.back() / pass.back());
    }
  }
  print_top(last, 50);
  state.counters["pass_ms"] = median(pass) * 1000;
  state.counters["cold_ms"] = median(cold) * 1000;
  state.counters["warm_ms"] = median(warm) * 1000;
  state.counters["cold_per_pass"] = median(cold_ratio);  // goal: at most 1
  state.counters["warm_per_pass"] = median(warm_ratio);  // goal: at most 0.05
  state.counters["pool"] = static_cast<double>(last.pool);
  state.counters["ranked"] = static_cast<double>(last.ranked.size());
  state.counters["cold_computed"] = static_cast<double>(cold_computed);
  state.counters["threads"] = static_cast<double>(std::thread::hardware_concurrency());
}

// A whole process that opens the index and ranks it, cold or warm.
void BM_rank_peak_memory(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  const std::string indexed = temp_root + "/indexed.db";
  if (!fs::exists(indexed)) {
    Database db = fresh_database(indexed);
    run_indexing_pass(db, library.root, false);
  }
  const std::string db_path = temp_root + (warm ? "/peak-warm.db" : "/peak-cold.db");
  double peak_kb = 0;
  for (auto _ : state) {
    fs::copy_file(indexed, db_path, fs::copy_options::overwrite_existing);
    if (warm) {
      Database db = open_index_database(db_path);
      rank_whole_index(db);
    }
    const std::optional<long> kb = run_self({"--child-rank", db_path, chosen_path});
    if (!kb) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    peak_kb = static_cast<double>(*kb);
  }
  state.SetLabel(warm ? "warm" : "cold");
  state.counters["peak_MB"] = peak_kb / 1024.0;  // goal: under 150
}

int child_rank(const std::string& db_path, const std::string& chosen) {
  chosen_path = chosen;
  std::size_t ranked = 0;
  {
    Database db = open_index_database(db_path);
    create_db_tables(db);
    ranked = rank_whole_index(db).ranked.size();
  }
  std::cout << high_water_kb() << '\n';
  return ranked > 0 ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_rank_against_first_pass)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_rank_peak_memory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  setup_ephemeris();
  if (argc == 4 && std::string(argv[1]) == "--child-rank") return child_rank(argv[2], argv[3]);

  std::string pattern = (fs::temp_directory_path() / "orvanel-rank-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  temp_root = pattern;
  library = generate_library(temp_root + "/large", LARGE, false);
  chosen_path = library.chart_paths.front();
  // A chart file changed in the last two seconds is not cached; a library on
  // disk is older than that.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));

  return run_benchmarks(argc, argv, temp_root);
}
