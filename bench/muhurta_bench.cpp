// A year's wedding dates at one place as the user waits for them: the whole
// `orvanel-cli muhurta` run (start, both charts, the atlas and zone, every
// day's panchanga, windows and checks), which should stay under 2 s, and the
// search alone in this process, with a year of panchanga for comparison.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_library.h"
#include "chart/person_chart.h"
#include "muhurta/panchanga.h"
#include "muhurta/wedding_dates.h"

namespace {

using namespace std::chrono_literals;

const std::string BOY_FILE = std::string(ORVANEL_TESTDATA_DIR) + "/boy_hyderabad.jhd";
const std::string GIRL_FILE = std::string(ORVANEL_TESTDATA_DIR) + "/girl_chennai.jhd";

void BM_muhurta_command_year(benchmark::State& state) {
  const std::vector<std::string> args = {ORVANEL_CLI, "muhurta",          BOY_FILE, GIRL_FILE,
                                         "--from",    "2027-01-01",       "--to",   "2027-12-31",
                                         "--place",   "Hyderabad, India", "--all",  "--json"};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!orvanel::bench::run_program(args)) {
      // SkipWithError only marks the benchmark as failed; the break is what leaves the loop,
      // before the failed run's time is recorded.
      state.SkipWithError("orvanel-cli muhurta failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
// The work happens in another process, so this one's CPU time would say little; the wall-clock
// seconds set in each iteration are what count.
BENCHMARK(BM_muhurta_command_year)->UseManualTime()->Unit(benchmark::kMillisecond);

orvanel::muhurta::Site hyderabad() {
  orvanel::muhurta::Site site;
  site.label = "Hyderabad";
  site.lat = 17.38405;
  site.lon = 78.45636;
  // Seconds east of UTC: 5 h 30 min is 5 * 3600 + 30 * 60 = 19800.
  site.fixed_offset = 19800;
  return site;
}

void BM_find_wedding_dates_year(benchmark::State& state) {
  // Both charts stay outside the loop, unlike in the command's run, where computing them is part
  // of the wait.
  const orvanel::PersonChart boy = orvanel::compute_person_chart(BOY_FILE);
  const orvanel::PersonChart girl = orvanel::compute_person_chart(GIRL_FILE);
  for (auto _ : state) {
    orvanel::muhurta::WeddingDates dates = orvanel::muhurta::find_wedding_dates(
        boy, girl, {hyderabad(), 2027y / 1 / 1, 2027y / 12 / 31, {}});
    benchmark::DoNotOptimize(dates);
  }
}
BENCHMARK(BM_find_wedding_dates_year)->Unit(benchmark::kMillisecond);

void BM_panchanga_year(benchmark::State& state) {
  for (auto _ : state) {
    // sys_days counts days, so adding one crosses month ends without calendar work; each day
    // becomes a year_month_day only for the call. The <= takes in 31 December, which makes 365
    // calls an iteration, as 2027 is no leap year.
    for (std::chrono::sys_days d = 2027y / 1 / 1; d <= std::chrono::sys_days(2027y / 12 / 31);
         d += std::chrono::days(1)) {
      auto day = orvanel::muhurta::panchanga_of(hyderabad(), std::chrono::year_month_day(d),
                                                orvanel::ephemeris::SunEdge::UPPER_LIMB);
      benchmark::DoNotOptimize(day);
    }
  }
}
BENCHMARK(BM_panchanga_year)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Needed before the benchmarks that compute in this process; it comes ahead of the argument
  // check, so even a run refused for an unknown flag has done it.
  orvanel::setup_ephemeris();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
