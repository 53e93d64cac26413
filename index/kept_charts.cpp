#include "index/kept_charts.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

#include "base/error.h"
#include "chart/chart_file.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

using sqlite::Statement;

// The columns after fullpath, in the order every statement here uses.
constexpr const char* KEPT_COLUMNS =
    "size, mtime_ns, ctime_ns, inode, error, "
    "sun, moon, mars, mercury, jupiter, venus, saturn, ascendant, "
    "lat, lon, tz_west, year, month, day, hour, minute, second, place, country";
constexpr int KEPT_COLUMN_COUNT = 24;

// A file changed less than this long before it was looked at may change
// again within the same tick of its timestamp (two seconds on FAT), unseen;
// its chart is used but not kept.
constexpr std::int64_t SETTLED_NS = 2'000'000'000;

// Charts a worker claims at a time: few enough to share out a small pool,
// enough to keep the claiming cheap.
constexpr std::size_t CHUNK = 32;

struct KeptRow {
  FileStamp stamp;
  std::optional<ComputedChart> chart;
  std::string error;
};

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t now_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

#ifdef _WIN32
// Windows' stat has whole seconds and no inode: the file's identity is then
// its path alone.
FileStamp stamp_of(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtime) * 1'000'000'000,
          static_cast<std::int64_t>(info.st_ctime) * 1'000'000'000, 0};
}

std::optional<FileId> id_of(const struct stat&) { return std::nullopt; }
#else
FileStamp stamp_of(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
          nanoseconds(info.st_ctim), static_cast<std::int64_t>(info.st_ino)};
}

std::optional<FileId> id_of(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}
#endif

// Columns from `first` on, in the order of KEPT_COLUMNS.
KeptRow read_kept(const Statement& row, int first) {
  KeptRow kept;
  int c = first;
  kept.stamp.size = row.column_int(c++);
  kept.stamp.mtime_ns = row.column_int(c++);
  kept.stamp.ctime_ns = row.column_int(c++);
  kept.stamp.inode = row.column_int(c++);
  if (!row.column_is_null(c)) {
    kept.error = row.column_text(c);
    return kept;
  }
  ++c;
  ComputedChart chart;
  for (const Body body : BODIES) chart.positions[body] = row.column_double(c++);
  chart.raw.lat = row.column_double(c++);
  chart.raw.lon = row.column_double(c++);
  chart.raw.tz_west = row.column_double(c++);
  const auto whole = [&] { return static_cast<int>(row.column_int(c++)); };
  chart.local.year = whole();
  chart.local.month = whole();
  chart.local.day = whole();
  chart.local.hour = whole();
  chart.local.minute = whole();
  chart.local.second = whole();
  chart.place = row.column_text(c++);
  chart.country = row.column_text(c++);
  kept.chart = std::move(chart);
  return kept;
}

void bind_kept(Statement& insert, const std::string& path, const FileStamp& stamp,
               const FreshChart& fresh) {
  insert.reset();
  int c = 0;
  insert.bind(++c, path);
  for (const std::int64_t part : {stamp.size, stamp.mtime_ns, stamp.ctime_ns, stamp.inode}) {
    insert.bind(++c, part);
  }
  if (!fresh.chart) {
    insert.bind(++c, fresh.error);
    return;  // the chart's columns stay null
  }
  insert.bind_null(++c);
  const ComputedChart& chart = *fresh.chart;
  for (const Body body : BODIES) insert.bind_real(++c, chart.positions[body]);
  for (const double value : {chart.raw.lat, chart.raw.lon, chart.raw.tz_west}) {
    insert.bind_real(++c, value);
  }
  for (const int part : {chart.local.year, chart.local.month, chart.local.day, chart.local.hour,
                         chart.local.minute, chart.local.second}) {
    insert.bind(++c, std::int64_t{part});
  }
  insert.bind(++c, chart.place);
  insert.bind(++c, chart.country);
}

// A chart from its file: the birth data and, from the same file, its place
// and country as the index reads them.
FreshChart compute_chart(const std::string& path) {
  FreshChart fresh;
  try {
    const PersonChart chart = process_person_matchmaking(path);
    ComputedChart computed{chart.positions, chart.raw_data, chart.dt_local, {}, {}};
    if (std::optional<ChartIndexRecord> record = process_file_indexing(path)) {
      computed.place = std::move(record->place);
      computed.country = std::move(record->country);
    }
    fresh.chart = std::move(computed);
  } catch (const std::exception& error) {
    // Any failure (even exhausting memory) makes this one chart fail, not the rest.
    fresh.error = error.what();
  }
  return fresh;
}

bool has_kept_table(Database& db) {
  Statement exists =
      db.connection().prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  exists.bind(1, std::string_view(KEPT_CHARTS_TABLE));
  return exists.step();
}

// The kept rows of the paths, by index. A large share of the table is read in
// one pass in path order; a few paths are looked up one by one.
std::vector<std::optional<KeptRow>> load_kept(Database& db, const std::vector<std::string>& paths) {
  std::vector<std::optional<KeptRow>> kept(paths.size());
  if (paths.empty() || !has_kept_table(db)) return kept;
  // The index's charts are an upper bound, near enough, of the kept ones.
  std::int64_t table_rows = 0;
  {
    Statement count = db.connection().prepare("SELECT coalesce(max(id), 0) FROM charts");
    if (count.step()) table_rows = count.column_int(0);
  }
  if (static_cast<std::int64_t>(paths.size()) * 8 < table_rows) {
    Statement lookup = db.connection().prepare(std::string("SELECT ") + KEPT_COLUMNS + " FROM " +
                                               KEPT_CHARTS_TABLE + " WHERE fullpath = ?");
    for (std::size_t i = 0; i < paths.size(); ++i) {
      lookup.reset();
      lookup.bind(1, paths[i]);
      if (lookup.step()) kept[i] = read_kept(lookup, 0);
    }
    return kept;
  }
  std::vector<std::size_t> order(paths.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Byte order, as SQLite's binary collation orders the primary key.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });
  Statement scan = db.connection().prepare(std::string("SELECT fullpath, ") + KEPT_COLUMNS +
                                           " FROM " + KEPT_CHARTS_TABLE + " ORDER BY fullpath");
  std::size_t next = 0;
  while (next < order.size() && scan.step()) {
    const std::string path = scan.column_text(0);
    while (next < order.size() && paths[order[next]] < path) ++next;
    std::optional<KeptRow> row;
    while (next < order.size() && paths[order[next]] == path) {
      if (!row) row = read_kept(scan, 1);
      kept[order[next++]] = row;
    }
  }
  return kept;
}

enum class Keeping { NOTHING, STORE, FORGET };

// The charts of one call, shared out to the workers.
class ChartJobs {
 public:
  ChartJobs(const std::vector<std::string>& paths, std::vector<std::optional<KeptRow>> kept,
            const std::atomic<bool>* cancel)
      : paths_(paths),
        kept_(std::move(kept)),
        fresh_(paths.size()),
        stamps_(paths.size()),
        keeping_(paths.size(), Keeping::NOTHING),
        cancel_(cancel) {}

  // A worker thread's whole life.
  void work() {
    setup_ephemeris();
    for (bool going = true; going;) {
      const std::size_t first = next_.fetch_add(CHUNK);
      if (first >= paths_.size()) break;
      const std::size_t last = std::min(first + CHUNK, paths_.size());
      for (std::size_t i = first; i < last; ++i) {
        if (cancel_ != nullptr && cancel_->load()) {
          cut_short_ = true;
          going = false;
          break;
        }
        settle(i);
        done_.fetch_add(1, std::memory_order_relaxed);
      }
    }
    close_ephemeris();
    std::lock_guard lock(mutex_);
    ++finished_;
    finished_changed_.notify_all();
  }

  // Waits for `workers` threads to finish, telling the progress meanwhile.
  void wait(unsigned workers, const ChartWork& work) {
    std::unique_lock lock(mutex_);
    while (finished_ < workers) {
      finished_changed_.wait_for(lock, std::chrono::milliseconds(50));
      if (work.progress && finished_ < workers) {
        lock.unlock();
        work.progress(done_.load(std::memory_order_relaxed), paths_.size());
        lock.lock();
      }
    }
  }

  // Some chart was left undone for a cancel.
  bool cut_short() const { return cut_short_.load(); }
  std::size_t computed() const { return computed_.load(); }

  // Stores what was computed to be kept and forgets what vanished, in one
  // transaction. Keeping is a saving only: when the database refuses, the
  // charts are simply computed again next time.
  void keep(Database& db) {
    try {
      std::string values = "?";
      for (int i = 0; i < KEPT_COLUMN_COUNT; ++i) values += ", ?";
      Statement insert =
          db.connection().prepare(std::string("INSERT OR REPLACE INTO ") + KEPT_CHARTS_TABLE +
                                  " (fullpath, " + KEPT_COLUMNS + ") VALUES (" + values + ")");
      Statement forget = db.connection().prepare(std::string("DELETE FROM ") + KEPT_CHARTS_TABLE +
                                                 " WHERE fullpath = ?");
      for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (keeping_[i] == Keeping::STORE) {
          bind_kept(insert, paths_[i], stamps_[i], fresh_[i]);
          insert.step();
        } else if (keeping_[i] == Keeping::FORGET) {
          forget.reset();
          forget.bind(1, paths_[i]);
          forget.step();
        }
      }
      db.connection().commit();
    } catch (const Error&) {
      try {
        db.connection().rollback();
      } catch (const Error&) {
      }
    }
  }

  std::vector<FreshChart> take_charts() { return std::move(fresh_); }

 private:
  void settle(std::size_t i) {
    const std::string& path = paths_[i];
    std::optional<KeptRow>& kept = kept_[i];
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      // Reading it gives the reason in the words every chart error uses.
      fresh_[i] = compute_chart(path);
      computed_.fetch_add(1, std::memory_order_relaxed);
      if (kept) keeping_[i] = Keeping::FORGET;
      return;
    }
    const FileStamp stamp = stamp_of(info);
    const std::int64_t looked_at = now_ns();
    if (kept && kept->stamp == stamp) {
      fresh_[i].chart = std::move(kept->chart);
      fresh_[i].error = std::move(kept->error);
    } else {
      fresh_[i] = compute_chart(path);
      computed_.fetch_add(1, std::memory_order_relaxed);
      if (stamp.mtime_ns < looked_at - SETTLED_NS) {
        stamps_[i] = stamp;
        keeping_[i] = Keeping::STORE;
      } else if (kept) {
        keeping_[i] = Keeping::FORGET;
      }
    }
    fresh_[i].file = id_of(info);
    kept.reset();
  }

  const std::vector<std::string>& paths_;
  std::vector<std::optional<KeptRow>> kept_;
  std::vector<FreshChart> fresh_;
  std::vector<FileStamp> stamps_;
  std::vector<Keeping> keeping_;
  const std::atomic<bool>* cancel_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> computed_{0};
  std::atomic<bool> cut_short_{false};
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  unsigned finished_ = 0;
};

}  // namespace

void create_kept_charts_table(Database& db) {
  // The doubles' columns have no type: a REAL column stores a whole number as
  // an integer and gives back -0.0 (the longitude 0 read from a file) as 0.0.
  db.connection().exec(std::string("CREATE TABLE IF NOT EXISTS ") + KEPT_CHARTS_TABLE +
                       " ("
                       "fullpath TEXT PRIMARY KEY, "
                       "size INTEGER NOT NULL, "
                       "mtime_ns INTEGER NOT NULL, "
                       "ctime_ns INTEGER NOT NULL, "
                       "inode INTEGER NOT NULL, "
                       "error TEXT, "
                       "sun, moon, mars, mercury, jupiter, venus, saturn, ascendant, "
                       "lat, lon, tz_west, "
                       "year INTEGER, month INTEGER, day INTEGER, hour INTEGER, minute INTEGER, "
                       "second INTEGER, "
                       "place TEXT, country TEXT) WITHOUT ROWID");
}

void clear_kept_charts(Database& db) {
  if (has_kept_table(db)) db.connection().exec(std::string("DELETE FROM ") + KEPT_CHARTS_TABLE);
}

std::optional<FileId> file_id_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return id_of(info);
}

PersonChart ComputedChart::person_chart(std::string file) const {
  return person_chart_of(std::move(file), positions, raw, local);
}

FreshCharts fresh_charts(Database& db, const std::vector<std::string>& paths,
                         const ChartWork& work) {
  if (work.progress) work.progress(0, paths.size());
  try {
    create_kept_charts_table(db);
    db.connection().commit();
  } catch (const Error&) {
    // Read-only: the charts are computed, just not kept.
  }
  ChartJobs jobs(paths, load_kept(db, paths), work.cancel);
  unsigned workers = work.threads != 0 ? work.threads : std::thread::hardware_concurrency();
  workers = static_cast<unsigned>(
      std::clamp<std::size_t>((paths.size() + CHUNK - 1) / CHUNK, 1, std::max(workers, 1u)));
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) threads.emplace_back([&jobs] { jobs.work(); });
    jobs.wait(workers, work);
  }
  jobs.keep(db);
  FreshCharts result;
  result.computed = jobs.computed();
  if (jobs.cut_short()) {
    result.cancelled = true;
    return result;
  }
  result.charts = jobs.take_charts();
  if (work.progress) work.progress(paths.size(), paths.size());
  return result;
}

}  // namespace orvanel
