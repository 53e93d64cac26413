/*
 * Times one couple's match at two depths, from the chart files and from charts already computed,
 * so the gap between the figures is roughly the cost of preparing both charts. Everything runs in
 * this process, so main sets up the ephemeris before any benchmark starts.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "chart/person_chart.h"
#include "match/comprehensive_match.h"

namespace {

const std::string BOY_FILE = std::string(ORVANEL_TESTDATA_DIR) + "/boy_hyderabad.jhd";
const std::string GIRL_FILE = std::string(ORVANEL_TESTDATA_DIR) + "/girl_chennai.jhd";

// What Calculate does: both charts from their files, then the match.
void BM_full_calculation(benchmark::State& state) {
  for (auto _ : state) {
    orvanel::MatchResult match = orvanel::match_charts(BOY_FILE, GIRL_FILE);
    benchmark::DoNotOptimize(match);
  }
}
BENCHMARK(BM_full_calculation)->Unit(benchmark::kMicrosecond);

void BM_compute_comprehensive_match(benchmark::State& state) {
  // Computed once, ahead of the loop, so that the timing covers the match alone.
  const orvanel::PersonChart boy = orvanel::compute_person_chart(BOY_FILE);
  const orvanel::PersonChart girl = orvanel::compute_person_chart(GIRL_FILE);
  for (auto _ : state) {
    orvanel::ComprehensiveMatch match = orvanel::compute_comprehensive_match(boy, girl);
    benchmark::DoNotOptimize(match);
  }
}
BENCHMARK(BM_compute_comprehensive_match)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  orvanel::setup_ephemeris();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
