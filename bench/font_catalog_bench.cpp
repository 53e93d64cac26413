// The installed fonts' catalogue as a process gets it: listed through
// fontconfig (its start, the listing, the cache file written), or read from
// the cache file with every stamp checked, which must cost a small part of
// the former.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "report/text/font_cache.h"
#include "report/text/font_catalog.h"

namespace {

using namespace orvanel::script;

std::string cache_path() {
  return (std::filesystem::temp_directory_path() / "orvanel-font-catalog-bench/fonts.cache")
      .string();
}

void BM_catalogue_listed(benchmark::State& state) {
  const std::string path = cache_path();
  for (auto _ : state) {
    InstalledFonts fonts = list_installed_families();
    const FontCache cache{font_cache_key(), stamp_paths(std::move(fonts.stamped_paths)),
                          std::move(fonts.families)};
    benchmark::DoNotOptimize(write_font_cache(path, cache));
  }
}
BENCHMARK(BM_catalogue_listed)->Unit(benchmark::kMillisecond);

void BM_catalogue_cached(benchmark::State& state) {
  const std::string path = cache_path();
  InstalledFonts fonts = list_installed_families();
  state.counters["families"] = static_cast<double>(fonts.families.size());
  write_font_cache(path, {font_cache_key(), stamp_paths(std::move(fonts.stamped_paths)),
                          std::move(fonts.families)});
  for (auto _ : state) {
    std::optional<FontCache> cache = read_font_cache(path);
    const bool sound = cache && cache->key == font_cache_key() && stamps_current(cache->stamps);
    if (!sound) state.SkipWithError("the cache was not used");
    benchmark::DoNotOptimize(cache);
  }
}
BENCHMARK(BM_catalogue_cached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
