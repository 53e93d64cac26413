#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart/person_chart.h"
#include "index/chart_index.h"

// Charts computed from their files, kept in the index database in a table of
// their own, so that matching one chart against many computes only the charts
// whose files changed since.
namespace orvanel {

inline constexpr const char* KEPT_CHARTS_TABLE = "kept_charts";

// The table, only when missing; settle_charts makes it on first use, so that
// an index that never ranked has only the three tables of the index. One row
// for each folder, holding what was computed for its chart files.
void create_kept_charts_table(Database& db);
// Empties the table when there is one (a rebuild of the index does).
void clear_kept_charts(Database& db);
// Forgets the kept charts of the folders that hold these chart files (charts
// gone from the index); the other charts of those folders are computed again
// when next needed. Nothing is committed here.
void forget_kept_charts_of_folders(Database& db, const std::vector<std::string>& paths);
// The paths of the chart files that have a kept chart, in byte order.
std::vector<std::string> kept_chart_paths(Database& db);

// What a chart file looked like when its chart was computed; any difference
// later means the file changed. The change time and inode catch a file put
// back with its old size and modification time (a copy that keeps times).
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;
  std::int64_t inode = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Which file it is, however its path is written.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  friend bool operator==(const FileId&, const FileId&) = default;
};

// The file's identity by its path (links followed); nothing when it can't be
// found, and on Windows, whose stat has no inode.
std::optional<FileId> file_id_of(const std::string& path);

// What is kept of one computed chart: what a match score takes from it, and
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
  unsigned threads = 0;  // 0: one for each core but the calling thread's
  // Called on the calling thread with how many of the charts are settled:
  // first with none, now and then while charts are computed, and at the end.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Read between charts; once it is set no further chart is begun.
  const std::atomic<bool>* cancel = nullptr;
};

// What settling the charts of many paths came to.
struct ChartsSettled {
  std::size_t computed = 0;  // charts that were not kept or whose file changed
  bool cancelled = false;    // some chart was left unsettled
};

// Called once for each path whose chart is settled, with the path and its
// place in the list; on the worker threads and the calling thread, so
// different paths' calls overlap. It must not throw.
using ChartVisitor =
    std::function<void(std::size_t index, const std::string& path, FreshChart&& chart)>;

// The chart of each path as its file is now: the kept one when the file is
// unchanged, else computed afresh on the worker threads and kept (a broken
// chart with its error text). A file that can't be found has its kept chart
// forgotten and gets the error of reading it. After a cancel the charts
// settled so far have been visited, and those computed are kept too. Throws
// orvanel::Error only when the kept charts can't be read; failing to keep
// new ones is no error.
ChartsSettled settle_charts(Database& db, const std::vector<std::string>& paths,
                            const ChartWork& work, const ChartVisitor& visit);

struct SettledPool {
  std::vector<SearchRow> rows;  // what the search found
  std::size_t computed = 0;
  bool cancelled = false;
};

// settle_charts for the charts a search of the index finds (all of them when
// the filters are empty), with the files looked at while the search goes on.
// Before the first visit `found` is told how many it found, on the calling
// thread. Throws what search throws.
SettledPool settle_pool(Database& db, const SearchFilters& filters, const ChartWork& work,
                        const std::function<void(std::size_t found)>& found,
                        const ChartVisitor& visit);

struct FreshCharts {
  std::vector<FreshChart> charts;  // in the order of the paths; empty when cancelled
  std::size_t computed = 0;
  bool cancelled = false;
};

// settle_charts with the charts collected.
FreshCharts fresh_charts(Database& db, const std::vector<std::string>& paths,
                         const ChartWork& work = {});

}  // namespace orvanel
