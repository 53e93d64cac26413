#include "index/chart_cache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/worker_pool.h"
#include "chart/chart_file.h"
#include "index/chart_cache_store.h"
#include "index/search_query.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

// A file changed less than this long before its stat may change again within
// the same tick of its timestamp (two seconds on FAT), unseen: its chart is
// used but not cached.
constexpr std::int64_t RECENT_CHANGE_NS = 2'000'000'000;

// Paths placed or compared in one claim, and charts computed in one claim:
// enough to keep the claiming cheap, few enough to share out a small pool.
constexpr std::size_t PLACE_CHUNK = 1024;
constexpr std::size_t COMPARE_CHUNK = 512;
// Cached entries copied out and checked together: enough to keep the pool
// busy, few enough that their copy (about 200 bytes each) stays small.
constexpr std::size_t COMPARE_BATCH = 32768;
constexpr std::size_t COMPUTE_CHUNK = 8;
// Charts whose entries are stored together: a cancel or a crash keeps what
// was done, and the entries waiting to be stored stay few.
constexpr std::size_t COMPUTE_ROUND = 16384;
static_assert(COMPUTE_ROUND % COMPUTE_CHUNK == 0);

// The progress is told at most this often.
constexpr std::chrono::milliseconds PROGRESS_EVERY{50};

std::int64_t now_ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// A chart from its file, read once: what a match takes from it and, as the
// index reads them, its place and country.
FreshChart compute_chart(const std::string& path) {
  FreshChart fresh;
  try {
    ChartFileReading file = read_chart_file(path);
    if (!file.birth) {
      fresh.error = std::move(file.birth_error);
      return fresh;
    }
    const BirthMoment moment = birth_moment(path, *file.birth);
    ComputedChart computed{match_longitudes(path, *file.birth, moment), moment.local, {}, {}};
    if (file.record) {
      computed.place = std::move(file.record->place);
      computed.country = std::move(file.record->country);
    }
    fresh.chart = std::move(computed);
  } catch (const std::exception& error) {
    // Any failure (even exhausting memory) makes this one chart fail, not the rest.
    fresh.error = error.what();
  }
  return fresh;
}

// Runs work(first, last) over [0, count) in chunks of `chunk` paths, shared
// out on up to `threads` threads.
template <typename Work>
void in_chunks(std::size_t count, std::size_t chunk, unsigned threads, const Work& work) {
  const std::size_t chunks = (count + chunk - 1) / chunk;
  share_out(chunks, static_cast<unsigned>(std::min<std::size_t>(threads, chunks)),
            [&](std::size_t k) { work(k * chunk, std::min(count, (k + 1) * chunk)); });
}

// Whether a path has a cache entry, and whether it was used.
enum class Cached : unsigned char { NONE, USED, UNUSED };

// The steps of one call, in order: find the paths; put them in a table by
// folder and name, marking the cache's rows that could hold them; read those
// rows one at a time, stating the file of each entry found and visiting the
// unchanged ones, a batch of rows at a time; compute the rest in path order,
// the calling thread storing the entries of each round of them as soon as it
// is done, between its own charts. Each step is shared out on the pool, and
// the threads meet only at its end. Memory goes with the paths, never with
// the whole cache; a file is stated where its stamp is used, so that no
// stamps are held.
class CacheCheck {
 public:
  CacheCheck(Database& db, const ChartWork& work, const ChartVisitor& visit)
      : connection_(db.connection()),
        work_(work),
        visit_(visit),
        threads_(
            std::max(work.threads != 0 ? work.threads : std::thread::hardware_concurrency(), 1u)) {}

  CacheOutcome run(std::vector<SearchRow> rows) {
    rows_ = std::move(rows);
    if (work_.progress) work_.progress(0, rows_.size());
    // Taken before any stat: a file is then, if anything, thought to have
    // changed more lately than it did.
    stat_ns_ = now_ns();
    cached_.assign(rows_.size(), Cached::NONE);
    std::size_t rows_read = 0;
    if (has_chart_cache_table(connection_)) {
      CacheRowReader cache(connection_);
      place(cache);
      compare_with_cache(cache);
      rows_read = cache.rows_read();
    }
    compute_the_rest();
    return {computed_.load(), cut_short_.load(), rows_read};
  }

  // Find: the rows, the cache's table made if it is missing.
  template <typename Find>
  std::vector<SearchRow> find(const Find& rows_of) {
    prepare_chart_cache_table(connection_);
    return rows_of(connection_);
  }

  std::vector<SearchRow> take_rows() { return std::move(rows_); }

 private:
  const std::string& path(std::size_t i) const { return rows_[i].fullpath; }

  // The table that finds a path's places by its folder and name, made on the
  // pool; each path also marks the cache's row that could hold it.
  void place(CacheRowReader& cache) {
    std::size_t slots = 16;
    while (slots < 2 * rows_.size()) slots *= 2;
    places_ = std::vector<std::atomic<std::uint32_t>>(slots);
    const std::size_t mask = slots - 1;
    in_chunks(rows_.size(), PLACE_CHUNK, threads_, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        const auto [folder, name] = split_chart_path(path(i));
        for (std::size_t at = hash(folder, name) & mask;; at = (at + 1) & mask) {
          std::uint32_t free = 0;
          if (places_[at].compare_exchange_strong(free, static_cast<std::uint32_t>(i + 1),
                                                  std::memory_order_relaxed)) {
            break;
          }
        }
        cache.want(folder, name);
      }
    });
  }

  static std::size_t hash(std::string_view folder, std::string_view name) {
    const std::hash<std::string_view> of;
    return of(name) ^ (of(folder) * 0x9E3779B97F4A7C15u);
  }

  // The entries of rows read, copied out of them.
  struct Batch {
    struct Held {
      std::size_t folder_at, folder_size, name_at, name_size, bytes_at, bytes_size;
    };
    std::vector<Held> held;  // in `bytes`
    std::string bytes;
  };

  // The rows wanted read one at a time, their entries copied out in batches,
  // so that no more than two batches of the cache are held: one share of the
  // pool reads the next batch while the others check the entries of this
  // one, each looked up among the paths, its file stated, and decoded.
  void compare_with_cache(CacheRowReader& rows) {
    const auto read = [&rows](Batch& batch) {
      batch.held.clear();
      batch.bytes.clear();
      while (batch.held.size() < COMPARE_BATCH && rows.next()) {
        const std::size_t folder_at = batch.bytes.size();
        batch.bytes.append(rows.folder());
        for (const CacheRowEntry& entry : rows.entries()) {
          batch.held.push_back({folder_at, rows.folder().size(), batch.bytes.size(),
                                entry.name.size(), batch.bytes.size() + entry.name.size(),
                                entry.bytes.size()});
          batch.bytes.append(entry.name).append(entry.bytes);
        }
      }
    };
    Batch batches[2];
    read(batches[0]);
    std::exception_ptr failure;
    for (std::size_t k = 0; !batches[k % 2].held.empty(); ++k) {
      const Batch& now = batches[k % 2];
      Batch& next = batches[(k + 1) % 2];
      const std::size_t chunks = (now.held.size() + COMPARE_CHUNK - 1) / COMPARE_CHUNK;
      const auto threads = static_cast<unsigned>(std::min<std::size_t>(threads_, chunks + 1));
      share_out(chunks + 1, threads, [&](std::size_t item) {
        if (item > 0) {
          const std::size_t first = (item - 1) * COMPARE_CHUNK;
          check(now, first, std::min(now.held.size(), first + COMPARE_CHUNK));
          return;
        }
        try {
          read(next);
        } catch (...) {
          failure = std::current_exception();
          next.held.clear();
        }
      });
      if (failure) std::rethrow_exception(failure);
    }
  }

  void check(const Batch& batch, std::size_t first, std::size_t last) {
    const std::string_view all = batch.bytes;
    const std::size_t mask = places_.size() - 1;
    std::size_t used = 0;
    for (std::size_t h = first; h < last; ++h) {
      const Batch::Held& held = batch.held[h];
      const std::string_view folder = all.substr(held.folder_at, held.folder_size);
      const std::string_view name = all.substr(held.name_at, held.name_size);
      const std::string_view entry_bytes = all.substr(held.bytes_at, held.bytes_size);
      // Every place of the path: a pool may name a file twice. No two
      // entries name one path, so each place is this thread's alone.
      for (std::size_t at = hash(folder, name) & mask;; at = (at + 1) & mask) {
        const std::uint32_t place = places_[at].load(std::memory_order_relaxed);
        if (place == 0) break;
        const std::size_t i = place - 1;
        if (split_chart_path(path(i)) != std::pair(folder, name)) continue;
        cached_[i] = Cached::UNUSED;
        const std::optional<FileStamp> stamp = file_stamp(path(i));
        if (!stamp || cache_entry_stamp(entry_bytes) != *stamp) continue;
        std::optional<CacheEntry> entry = decode_cache_entry(name, entry_bytes);
        if (!entry) continue;
        cached_[i] = Cached::USED;
        visit_(i, path(i), FreshChart{std::move(entry->chart), std::move(entry->error), stamp->id});
        ++used;
      }
    }
    done_.fetch_add(used, std::memory_order_relaxed);
  }

  // One share for each thread, each with the ephemeris set up on its own
  // thread, taking chunks in turn. The calling thread stores each round's
  // entries once all of its chunks are done, between its own chunks, while
  // the others compute.
  void compute_the_rest() {
    std::vector<std::atomic<std::uint32_t>>().swap(places_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (cached_[i] != Cached::USED) to_compute_.push_back(i);
    }
    const std::size_t count = to_compute_.size();
    if (count == 0) return;
    caching_ = has_chart_cache_table(connection_);
    // In path order, which keeps a folder's charts together, so that each
    // round's entries go to a few rows of the cache rather than to every row
    // of a large folder.
    if (caching_) {
      std::sort(to_compute_.begin(), to_compute_.end(),
                [&](std::size_t a, std::size_t b) { return path(a) < path(b); });
    }
    entries_.assign(count, {});
    changed_.assign(count, 0);
    const std::size_t chunks = (count + COMPUTE_CHUNK - 1) / COMPUTE_CHUNK;
    const std::size_t rounds = (count + COMPUTE_ROUND - 1) / COMPUTE_ROUND;
    std::vector<std::atomic<std::size_t>> chunks_done(rounds);  // by round
    const auto chunks_of = [&](std::size_t round) {
      const std::size_t last = std::min(count, (round + 1) * COMPUTE_ROUND);
      return (last - round * COMPUTE_ROUND + COMPUTE_CHUNK - 1) / COMPUTE_CHUNK;
    };
    std::size_t stored = 0;  // rounds, by the calling thread
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(threads_, chunks));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<std::size_t> next_chunk{0};
    share_out(threads, threads, [&](std::size_t) {
      const bool on_caller = std::this_thread::get_id() == caller;
      // The calling thread's ephemeris stays set up; its caller closes it.
      setup_ephemeris();
      for (std::size_t k = next_chunk++; k < chunks && !cut_short_.load(); k = next_chunk++) {
        const std::size_t last = std::min(count, (k + 1) * COMPUTE_CHUNK);
        for (std::size_t c = k * COMPUTE_CHUNK; c < last; ++c) {
          if (work_.cancel != nullptr && work_.cancel->load()) {
            cut_short_ = true;
            break;
          }
          compute(c);
          if (on_caller) tell_progress();
        }
        chunks_done[k * COMPUTE_CHUNK / COMPUTE_ROUND].fetch_add(1, std::memory_order_release);
        if (!on_caller) continue;
        while (stored < rounds &&
               chunks_done[stored].load(std::memory_order_acquire) == chunks_of(stored)) {
          store_round(stored++);
        }
      }
      if (!on_caller) close_ephemeris();
    });
    // What the calling thread did not store: the rounds done after its last
    // chunk, and what was computed of those cut short.
    while (stored < rounds) store_round(stored++);
  }

  // The chart at place c of those to compute.
  void compute(std::size_t c) {
    const std::size_t i = to_compute_[c];
    // Stated before it is read: a change while it is read shows next time.
    const std::optional<FileStamp> stamp = file_stamp(path(i));
    FreshChart fresh = compute_chart(path(i));
    computed_.fetch_add(1, std::memory_order_relaxed);
    if (stamp && stamp->mtime_ns < stat_ns_ - RECENT_CHANGE_NS) {
      CacheEntry entry{*stamp, std::move(fresh.chart), std::move(fresh.error)};
      entries_[c] = encode_cache_entry(split_chart_path(path(i)).second, entry);
      fresh.chart = std::move(entry.chart);
      fresh.error = std::move(entry.error);
      changed_[c] = 1;
    } else if (cached_[i] != Cached::NONE) {
      changed_[c] = 1;  // an entry to remove
    }
    if (stamp) fresh.file = stamp->id;
    visit_(i, path(i), std::move(fresh));
    done_.fetch_add(1, std::memory_order_relaxed);
  }

  void tell_progress() {
    if (!work_.progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_told_ < PROGRESS_EVERY) return;
    last_told_ = now;
    work_.progress(done_.load(std::memory_order_relaxed), rows_.size());
  }

  // A round's entries stored and committed, then freed. Caching is a saving
  // only: when the database refuses, the charts are simply computed again
  // next time.
  void store_round(std::size_t round) {
    const std::size_t first = round * COMPUTE_ROUND;
    const std::size_t last = std::min(to_compute_.size(), first + COMPUTE_ROUND);
    std::vector<CacheChange> changes;
    for (std::size_t c = first; c < last && caching_; ++c) {
      if (changed_[c] != 0) changes.push_back({path(to_compute_[c]), entries_[c]});
    }
    if (!changes.empty()) {
      try {
        apply_cache_changes(connection_, std::move(changes));
        connection_.commit();
      } catch (const Error&) {
        caching_ = false;
        try {
          if (connection_.in_transaction()) connection_.rollback();
        } catch (const Error&) {
        }
      }
    }
    for (std::size_t c = first; c < last; ++c) std::string().swap(entries_[c]);
  }

  sqlite::Connection& connection_;
  const ChartWork& work_;
  const ChartVisitor& visit_;
  const unsigned threads_;

  std::vector<SearchRow> rows_;
  // By the hash of folder and name: a place + 1; 0 when free.
  std::vector<std::atomic<std::uint32_t>> places_;
  std::int64_t stat_ns_ = 0;
  std::vector<Cached> cached_;           // by place
  std::vector<std::size_t> to_compute_;  // the places of the paths left to compute
  bool caching_ = false;
  std::vector<std::string> entries_;    // by place in to_compute_: the bytes to store
  std::vector<unsigned char> changed_;  // by place in to_compute_: an entry to store or remove
  std::atomic<std::size_t> computed_{0};
  std::atomic<std::size_t> done_{0};
  std::atomic<bool> cut_short_{false};
  std::chrono::steady_clock::time_point last_told_ = std::chrono::steady_clock::now();
};

}  // namespace

void clear_chart_cache(Database& db) {
  if (has_chart_cache_table(db.connection())) {
    db.connection().exec(std::string("DELETE FROM ") + CHART_CACHE_TABLE);
  }
}

void remove_cached_charts(Database& db, const std::vector<std::string>& paths) {
  if (paths.empty() || !has_chart_cache_table(db.connection())) return;
  std::vector<CacheChange> changes;
  for (const std::string& path : paths) changes.push_back({path, {}});
  apply_cache_changes(db.connection(), std::move(changes));
}

std::vector<std::string> cached_chart_paths(Database& db) {
  std::vector<std::string> paths;
  if (!has_chart_cache_table(db.connection())) return paths;
  CacheRowReader rows(db.connection());
  rows.want_all();
  while (rows.next()) {
    const std::string_view folder = rows.folder();
    for (const CacheRowEntry& entry : rows.entries()) {
      std::string path(folder);
      if (!folder.empty() && folder.back() != '/') path += '/';
      paths.push_back(path.append(entry.name));
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

CacheOutcome check_or_compute_charts(Database& db, const std::vector<std::string>& paths,
                                     const ChartWork& work, const ChartVisitor& visit) {
  CacheCheck check(db, work, visit);
  std::vector<SearchRow> rows = check.find([&paths](sqlite::Connection&) {
    std::vector<SearchRow> given(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) given[i].fullpath = paths[i];
    return given;
  });
  const CacheOutcome outcome = check.run(std::move(rows));
  if (work.progress && !outcome.cancelled) work.progress(paths.size(), paths.size());
  return outcome;
}

PoolCharts check_or_compute_pool(Database& db, const SearchFilters& filters, const ChartWork& work,
                                 const std::function<void(std::size_t found)>& found,
                                 const ChartVisitor& visit) {
  const SearchQuery query(filters);
  CacheCheck check(db, work, visit);
  std::vector<SearchRow> rows =
      check.find([&query](sqlite::Connection& connection) { return query.rows(connection); });
  if (found) found(rows.size());
  const CacheOutcome outcome = check.run(std::move(rows));
  PoolCharts pool;
  pool.rows = check.take_rows();
  pool.computed = outcome.computed;
  pool.cancelled = outcome.cancelled;
  if (work.progress && !outcome.cancelled) work.progress(pool.rows.size(), pool.rows.size());
  return pool;
}

FreshCharts fresh_charts(Database& db, const std::vector<std::string>& paths,
                         const ChartWork& work) {
  FreshCharts result;
  result.charts.resize(paths.size());
  const CacheOutcome outcome = check_or_compute_charts(
      db, paths, work, [&result](std::size_t i, const std::string&, FreshChart&& chart) {
        result.charts[i] = std::move(chart);
      });
  result.computed = outcome.computed;
  if (outcome.cancelled) {
    result.cancelled = true;
    result.charts.clear();
  }
  return result;
}

}  // namespace orvanel
