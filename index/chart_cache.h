#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "chart/person_chart.h"
#include "index/database.h"
#include "index/search.h"

// Charts computed from their files, cached in the index database in a table
// of their own, so that matching one chart against many computes only the
// charts whose files changed since.
namespace orvanel {

inline constexpr const char* CHART_CACHE_TABLE = "chart_cache";

// Empties the cache when there is one (a rebuild of the index does). Nothing
// is committed here.
void clear_chart_cache(Database& db);
// Removes the cached charts of these chart files (charts gone from the
// index); the other charts of their folders stay. Nothing is committed here.
void remove_cached_charts(Database& db, const std::vector<std::string>& paths);
// The paths of the chart files that have a cached chart, in byte order.
std::vector<std::string> cached_chart_paths(Database& db);

// What is cached of one computed chart: what a match score takes from it, and
// the birth time, place and country its file gives.
struct ComputedChart {
  MatchLongitudes longitudes;
  LocalDateTime local;
  std::string place;
  std::string country;

  friend bool operator==(const ComputedChart&, const ComputedChart&) = default;
};

// A chart file's chart as the file is now, or why it has none.
struct FreshChart {
  std::optional<ComputedChart> chart;
  std::string error;           // the reason, when there is no chart
  std::optional<FileId> file;  // nothing when the file can't be found
};

struct ChartWork {
  unsigned threads = 0;  // 0: one for each core
  // Called on the calling thread with how many of the charts are done: first
  // with none, now and then while charts are computed, and at the end.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Read between charts; once it is set no further chart is begun.
  const std::atomic<bool>* cancel = nullptr;
};

struct CacheOutcome {
  std::size_t computed = 0;   // charts not cached, or whose file changed
  bool cancelled = false;     // some chart was left undone
  std::size_t rows_read = 0;  // of the cache: those that could hold a path's entry
};

// Called once for each path with its chart and its place in the list, on the
// calling thread and the pool's threads, so different paths' calls overlap.
// It must not throw.
using ChartVisitor =
    std::function<void(std::size_t index, const std::string& path, FreshChart&& chart)>;

// The calling thread computes charts too, and is left with its ephemeris set
// up (setup_ephemeris); a worker thread closes it before it ends.
//
// The chart of each path as its file is now: the cached one when the file is
// unchanged and its entry is sound, else computed afresh and cached (a
// broken chart with its error text). A file that can't be found has its
// cached chart removed and gets the error of reading it. After a cancel the
// charts done so far have been visited, and those computed are cached too.
// Throws orvanel::Error only when the cache can't be read; failing to cache
// new charts is no error.
CacheOutcome check_or_compute_charts(Database& db, const std::vector<std::string>& paths,
                                     const ChartWork& work, const ChartVisitor& visit);

struct PoolCharts {
  std::vector<SearchRow> rows;  // what the search found
  std::size_t computed = 0;
  bool cancelled = false;
};

// check_or_compute_charts for the charts a search of the index finds (all of
// them when the filters are empty). Before the first visit `found` is told
// how many it found, on the calling thread. Throws what search throws.
PoolCharts check_or_compute_pool(Database& db, const SearchFilters& filters, const ChartWork& work,
                                 const std::function<void(std::size_t found)>& found,
                                 const ChartVisitor& visit);

struct FreshCharts {
  std::vector<FreshChart> charts;  // in the order of the paths; empty when cancelled
  std::size_t computed = 0;
  bool cancelled = false;
};

// check_or_compute_charts with the charts collected.
FreshCharts fresh_charts(Database& db, const std::vector<std::string>& paths,
                         const ChartWork& work = {});

}  // namespace orvanel
