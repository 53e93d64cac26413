#include "index/kept_charts.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/error.h"
#include "chart/chart_file.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

using sqlite::Statement;

// A file changed less than this long before it was looked at may change
// again within the same tick of its timestamp (two seconds on FAT), unseen;
// its chart is used but not kept.
constexpr std::int64_t SETTLED_NS = 2'000'000'000;

// Charts a worker computes in one go: few enough to share out a small pool,
// enough to keep the claiming cheap.
constexpr std::size_t CHUNK = 32;

// Files a worker looks at in one go: the charts of a folder or two.
constexpr std::size_t LOOK_CHUNK = 128;

// The progress is told at most this often.
constexpr std::chrono::milliseconds PROGRESS_EVERY{50};

// --- The charts column -------------------------------------------------
//
// One row for each folder: a ranking reads every kept chart, and SQLite's
// cost goes with the rows read far more than with their bytes. The column
// holds the folder's charts by file name (in byte order), each as
//   name       length (4 bytes) and bytes
//   file       size, modification time, change time, inode (8 bytes each)
//   kind       1 byte: 0 a chart, 1 the error of a broken one
//   a chart    the eight longitudes, latitude, east longitude, zone (8 bytes
//              each, as doubles), year, month, day, hour, minute, second
//              (4 bytes each), place and country (length and bytes)
//   an error   its text (length and bytes)
// all numbers little-endian. An entry without its name is an entry body.

void put_number(std::string& out, std::uint64_t value, int count) {
  for (int b = 0; b < count; ++b) out += static_cast<char>((value >> (8 * b)) & 0xFF);
}

void put_text(std::string& out, std::string_view text) {
  put_number(out, text.size(), 4);
  out += text;
}

// Reads front to back; a read past the end makes it bad.
class BlobReader {
 public:
  explicit BlobReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint64_t number(std::size_t count) {
    if (bytes_.size() - at_ < count) {
      bad_ = true;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t b = 0; b < count; ++b) {
      value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + b])} << (8 * b);
    }
    at_ += count;
    return value;
  }
  void skip(std::size_t count) {
    if (bytes_.size() - at_ < count) {
      bad_ = true;
      return;
    }
    at_ += count;
  }
  std::int64_t whole() { return static_cast<std::int64_t>(number(8)); }
  double real() { return std::bit_cast<double>(number(8)); }
  int date_part() { return int{static_cast<std::int32_t>(static_cast<std::uint32_t>(number(4)))}; }
  std::string_view text() {
    const std::uint64_t size = number(4);
    if (bad_ || bytes_.size() - at_ < size) {
      bad_ = true;
      return {};
    }
    const std::string_view value = bytes_.substr(at_, size);
    at_ += size;
    return value;
  }
  // The bytes from `from` up to here.
  std::string_view since(std::size_t from) const { return bytes_.substr(from, at_ - from); }
  std::size_t at() const { return at_; }
  bool bad() const { return bad_; }
  bool done() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

std::string entry_body(const FileStamp& stamp, const FreshChart& fresh) {
  std::string bytes;
  bytes.reserve(200);
  for (const std::int64_t part : {stamp.size, stamp.mtime_ns, stamp.ctime_ns, stamp.inode}) {
    put_number(bytes, static_cast<std::uint64_t>(part), 8);
  }
  if (!fresh.chart) {
    bytes += '\1';
    put_text(bytes, fresh.error);
    return bytes;
  }
  bytes += '\0';
  const ComputedChart& chart = *fresh.chart;
  for (const Body body : BODIES) {
    put_number(bytes, std::bit_cast<std::uint64_t>(chart.positions[body]), 8);
  }
  for (const double value : {chart.raw.lat, chart.raw.lon, chart.raw.tz_west}) {
    put_number(bytes, std::bit_cast<std::uint64_t>(value), 8);
  }
  for (const int part : {chart.local.year, chart.local.month, chart.local.day, chart.local.hour,
                         chart.local.minute, chart.local.second}) {
    put_number(bytes, static_cast<std::uint32_t>(part), 4);
  }
  put_text(bytes, chart.place);
  put_text(bytes, chart.country);
  return bytes;
}

struct KeptEntry {
  FileStamp stamp;
  FreshChart chart;  // the chart or the error; no file identity
};

// Nothing when the body is damaged, or its longitudes are none the ephemeris
// gives.
std::optional<KeptEntry> read_body(std::string_view body) {
  BlobReader in(body);
  KeptEntry entry;
  entry.stamp.size = in.whole();
  entry.stamp.mtime_ns = in.whole();
  entry.stamp.ctime_ns = in.whole();
  entry.stamp.inode = in.whole();
  const std::uint64_t kind = in.number(1);
  if (kind == 1) {
    entry.chart.error = std::string(in.text());
  } else if (kind == 0) {
    ComputedChart chart;
    for (const Body body : BODIES) chart.positions[body] = in.real();
    chart.raw.lat = in.real();
    chart.raw.lon = in.real();
    chart.raw.tz_west = in.real();
    chart.local.year = in.date_part();
    chart.local.month = in.date_part();
    chart.local.day = in.date_part();
    chart.local.hour = in.date_part();
    chart.local.minute = in.date_part();
    chart.local.second = in.date_part();
    chart.place = std::string(in.text());
    chart.country = std::string(in.text());
    for (const double longitude : chart.positions.degrees) {
      if (!(longitude >= 0 && longitude < 360)) return std::nullopt;
    }
    entry.chart.chart = std::move(chart);
  } else {
    return std::nullopt;
  }
  if (in.bad() || !in.done()) return std::nullopt;
  return entry;
}

// Steps through a charts column: name and body of each entry. A damaged
// column ends early; `damaged()` tells.
class EntryReader {
 public:
  explicit EntryReader(std::string_view blob) : in_(blob) {}

  bool next(std::string_view& name, std::string_view& body) {
    if (in_.done() || in_.bad()) return false;
    name = in_.text();
    const std::size_t start = in_.at();
    in_.skip(8 * 4);
    const std::uint64_t kind = in_.number(1);
    if (kind == 1) {
      in_.text();
    } else {
      in_.skip((BODY_COUNT + 3) * 8 + 6 * 4);
      in_.text();
      in_.text();
    }
    if (in_.bad()) return false;
    body = in_.since(start);
    return true;
  }
  bool damaged() const { return in_.bad(); }

 private:
  BlobReader in_;
};

// Each name after the one before, none twice.
bool in_name_order(const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
  return std::adjacent_find(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
           return !(a.first < b.first);
         }) == entries.end();
}

// --- Files --------------------------------------------------------------

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t now_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

// A path as its folder (the part before the last slash, "/" for the root,
// "" for a bare name) and its name in the folder.
std::pair<std::string_view, std::string_view> split_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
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

// No folder to keep open: each path as given.
class FolderLooks {
 public:
  int stat(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info); }
};
#else
FileStamp stamp_of(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
          nanoseconds(info.st_ctim), static_cast<std::int64_t>(info.st_ino)};
}

std::optional<FileId> id_of(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The folder of the last file looked at, kept open, so that the files of a
// folder are looked at without walking the whole path for each.
class FolderLooks {
 public:
  FolderLooks() = default;
  ~FolderLooks() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLooks(const FolderLooks&) = delete;
  FolderLooks& operator=(const FolderLooks&) = delete;

  int stat(const std::string& path, struct stat& info) {
    const auto [folder, name] = split_path(path);
    // A bare name or a path ending in a slash: as given.
    if (folder.empty() || name.empty()) return ::stat(path.c_str(), &info);
    if (!open_ || folder != folder_) {
      if (fd_ >= 0) ::close(fd_);
      folder_ = folder;
      fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      open_ = true;
    }
    if (fd_ < 0) return ::stat(path.c_str(), &info);
    // The name runs to the end of the path, so it ends in the path's zero.
    return ::fstatat(fd_, name.data(), &info, 0);
  }

 private:
  std::string folder_;
  bool open_ = false;
  int fd_ = -1;
};
#endif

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

// --- Settling -----------------------------------------------------------

struct Look {
  bool found = false;
  FileStamp stamp;
  std::optional<FileId> file;  // nothing on Windows
  std::int64_t at_ns = 0;
};

enum class Keeping : unsigned char { NOTHING, STORE, FORGET };

// Rows of the table as read, for a worker: its folder in the pool and its
// charts column. The buffers stay allocated from batch to batch.
struct RowBatch {
  std::vector<std::pair<std::size_t, std::string>> rows;
  std::size_t used = 0;
};

// Rows handed to a worker at a time.
constexpr std::size_t ROWS_A_BATCH = 16;

struct PoolFolder {
  std::string_view folder;
  std::span<const std::size_t> files;  // indices of the paths, in the order given
  std::size_t unsettled = 0;           // of its files to compute, those not done yet
  bool changed = false;                // an entry to store or forget
};

// The charts of one call, in three steps. The workers look at every file
// (its stamp) while the calling thread groups the paths by folder and reads
// the kept rows of those folders; then the workers compare each kept entry
// with its file, visiting the unchanged ones; then they compute the others,
// while the calling thread stores each folder once its files are done, and
// tells the progress.
class ChartJobs {
 public:
  ChartJobs(Database& db, const std::vector<std::string>& paths, const ChartWork& work,
            const ChartVisitor& visit, unsigned workers)
      : workers_(workers),
        paths_(paths),
        work_(work),
        visit_(visit),
        looks_(paths.size()),
        settled_(paths.size(), 0),
        kept_(paths.size(), 0),
        keeping_(paths.size(), Keeping::NOTHING),
        has_table_(has_kept_table(db)) {}

  // A worker thread's whole life.
  void work() {
    setup_ephemeris();
    look_at_files();
    arrive_and_wait(looked_);
    compare_kept();
    arrive_and_wait(compared_);
    compute_the_rest();
    close_ephemeris();
    std::lock_guard lock(mutex_);
    ++finished_;
    changed_.notify_all();
  }

  // The calling thread's part, with the workers running.
  void run(Database& db) {
    try {
      group_by_folder();
      read_kept(db);
      {
        std::lock_guard lock(mutex_);
        rows_done_ = true;
        changed_.notify_all();
        row_ready_.notify_all();
      }
      keep_while_computing(db);
    } catch (...) {
      abandon();
      throw;
    }
  }

  // Sends the workers home: no further chart is begun.
  void abandon() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    rows_done_ = true;
    looked_ = compared_ = workers_;
    changed_.notify_all();
    row_ready_.notify_all();
  }

  ChartsSettled result() const { return {computed_.load(), cut_short_.load()}; }

 private:
  void group_by_folder() {
    std::unordered_map<std::string_view, std::size_t> index_of;
    folder_of_.resize(paths_.size());
    names_.resize(paths_.size());
    std::vector<std::size_t> counts;
    std::size_t last = 0;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      const auto [folder, name] = split_path(paths_[i]);
      names_[i] = name;
      // Paths of a folder mostly come together: no lookup then.
      std::size_t f = last;
      if (i == 0 || folder != folders_[last].folder) {
        const auto [at, added] = index_of.try_emplace(folder, folders_.size());
        if (added) {
          folders_.push_back({folder, {}});
          counts.push_back(0);
        }
        f = at->second;
      }
      ++counts[f];
      folder_of_[i] = f;
      last = f;
    }
    // One array of all the files, each folder's together.
    std::vector<std::size_t> start(folders_.size() + 1, 0);
    for (std::size_t f = 0; f < folders_.size(); ++f) start[f + 1] = start[f] + counts[f];
    files_.resize(paths_.size());
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < paths_.size(); ++i) files_[fill[folder_of_[i]]++] = i;
    for (std::size_t f = 0; f < folders_.size(); ++f) {
      folders_[f].files = std::span<const std::size_t>(files_.data() + start[f], counts[f]);
    }
  }

  // Waits until every worker has come this far (or the work is abandoned).
  void arrive_and_wait(unsigned& arrived) {
    std::unique_lock lock(mutex_);
    ++arrived;
    changed_.notify_all();
    changed_.wait(lock, [&] { return arrived >= workers_; });
  }

  // Step 1, on the workers: a chunk of paths at a time. The paths of a folder
  // mostly come together, so its folder is opened once for most of them.
  void look_at_files() {
    for (;;) {
      const std::size_t first = next_look_.fetch_add(LOOK_CHUNK);
      if (first >= paths_.size()) return;
      const std::size_t last = std::min(first + LOOK_CHUNK, paths_.size());
      FolderLooks opened;
      for (std::size_t i = first; i < last; ++i) {
        struct stat info {};
        if (opened.stat(paths_[i], info) != 0) continue;
        looks_[i] = {true, stamp_of(info), id_of(info), now_ns()};
      }
    }
  }

  // Step 1 still, on the calling thread: the rows of the pool's folders, in
  // batches for the workers to compare once they have looked at the files. A
  // few folders are looked up one by one; many, in one pass over the table
  // (SQLite reads the rows on one connection far faster than on many side by
  // side). The copies go into buffers the workers hand back once they are
  // comparing.
  void read_kept(Database& db) {
    if (!has_table_ || folders_.empty()) return;
    std::int64_t rows = 0;
    {
      Statement count =
          db.connection().prepare(std::string("SELECT count(*) FROM ") + KEPT_CHARTS_TABLE);
      if (count.step()) rows = count.column_int(0);
    }
    if (rows == 0) return;
    // Rows go in batches: handing over each alone would wake a worker for
    // each.
    RowBatch batch;
    const auto send = [&] {
      if (batch.used == 0) return;
      const std::lock_guard lock(mutex_);
      batches_.push_back(std::move(batch));
      row_ready_.notify_one();
      batch = {};
      if (!spare_.empty()) {
        batch = std::move(spare_.back());
        spare_.pop_back();
      }
    };
    const auto hand_over = [&](std::size_t folder, std::string_view blob) {
      if (batch.rows.size() == batch.used) batch.rows.emplace_back();
      batch.rows[batch.used].first = folder;
      batch.rows[batch.used].second.assign(blob);
      if (++batch.used == ROWS_A_BATCH) send();
    };
    if (static_cast<std::int64_t>(folders_.size()) * 8 < rows) {
      Statement lookup = db.connection().prepare(std::string("SELECT charts FROM ") +
                                                 KEPT_CHARTS_TABLE + " WHERE folder = ?");
      for (std::size_t f = 0; f < folders_.size(); ++f) {
        lookup.reset();
        lookup.bind(1, folders_[f].folder);
        if (lookup.step()) hand_over(f, lookup.column_view(0));
      }
      send();
      return;
    }
    std::unordered_map<std::string_view, std::size_t> index_of;
    index_of.reserve(folders_.size());
    for (std::size_t f = 0; f < folders_.size(); ++f) index_of.emplace(folders_[f].folder, f);
    Statement scan =
        db.connection().prepare(std::string("SELECT folder, charts FROM ") + KEPT_CHARTS_TABLE);
    while (scan.step()) {
      const auto at = index_of.find(scan.column_view(0));
      if (at != index_of.end()) hand_over(at->second, scan.column_view(1));
    }
    send();
  }

  // Step 2, on the workers: each row against its folder's files.
  void compare_kept() {
    for (;;) {
      RowBatch batch;
      {
        std::unique_lock lock(mutex_);
        row_ready_.wait(lock, [this] { return !batches_.empty() || rows_done_; });
        if (batches_.empty()) return;
        batch = std::move(batches_.front());
        batches_.pop_front();
      }
      for (std::size_t r = 0; r < batch.used; ++r) {
        compare_folder(folders_[batch.rows[r].first], batch.rows[r].second);
      }
      batch.used = 0;
      const std::lock_guard lock(mutex_);
      spare_.push_back(std::move(batch));
    }
  }

  void compare_folder(const PoolFolder& folder, std::string_view blob) {
    // A row damaged anywhere is as good as none.
    std::vector<std::pair<std::string_view, std::string_view>> entries;  // name, body
    {
      EntryReader reader(blob);
      std::string_view name;
      std::string_view body;
      while (reader.next(name, body)) entries.emplace_back(name, body);
      if (reader.damaged()) return;
    }
    // Entries by name, as stored; else the row was not written here.
    if (!in_name_order(entries)) return;
    std::size_t visited = 0;
    for (const std::size_t i : folder.files) {
      const auto at = std::lower_bound(
          entries.begin(), entries.end(), names_[i],
          [](const auto& entry, std::string_view name) { return entry.first < name; });
      if (at == entries.end() || at->first != names_[i]) continue;
      kept_[i] = 1;
      const Look& look = looks_[i];
      if (!look.found) continue;
      std::optional<KeptEntry> entry = read_body(at->second);
      if (!entry || entry->stamp != look.stamp) continue;
      entry->chart.file = look.file;
      settled_[i] = 1;
      visit_(i, std::move(entry->chart));
      ++visited;
    }
    done_.fetch_add(visited, std::memory_order_relaxed);
  }

  // Step 3, on the workers: every chart not settled yet, computed.
  void compute_the_rest() {
    {
      // The first worker here lists them, folder by folder.
      std::lock_guard lock(mutex_);
      if (!listed_) {
        for (PoolFolder& folder : folders_) {
          for (const std::size_t i : folder.files) {
            if (settled_[i] != 0) continue;
            to_compute_.push_back(i);
            ++folder.unsettled;
          }
        }
        if (!to_compute_.empty()) bodies_.resize(paths_.size());
        listed_ = true;
        changed_.notify_all();
      }
    }
    for (;;) {
      const std::size_t first = next_chunk_.fetch_add(CHUNK);
      if (first >= to_compute_.size()) return;
      const std::size_t last = std::min(first + CHUNK, to_compute_.size());
      std::size_t k = first;
      for (; k < last; ++k) {
        if (stop_.load() || (work_.cancel != nullptr && work_.cancel->load())) {
          cut_short_ = true;
          break;
        }
        compute(to_compute_[k]);
      }
      {
        std::lock_guard lock(mutex_);
        computed_chunks_.emplace_back(first, k);
        changed_.notify_all();
      }
      if (k < last) return;
    }
  }

  void compute(std::size_t i) {
    const Look& look = looks_[i];
    // For a file that can't be found, reading it gives the reason in the
    // words every chart error uses.
    FreshChart fresh = compute_chart(paths_[i]);
    computed_.fetch_add(1, std::memory_order_relaxed);
    if (look.found && look.stamp.mtime_ns < look.at_ns - SETTLED_NS) {
      keeping_[i] = Keeping::STORE;
      bodies_[i] = entry_body(look.stamp, fresh);
    } else if (kept_[i] != 0) {
      keeping_[i] = Keeping::FORGET;
    }
    if (look.found) fresh.file = look.file;
    visit_(i, std::move(fresh));
    done_.fetch_add(1, std::memory_order_relaxed);
  }

  // Step 3, on the calling thread: each folder stored once its computed
  // files are done, in one transaction. Keeping is a saving only: when the
  // database refuses, the charts are simply computed again next time.
  void keep_while_computing(Database& db) {
    bool keeping = true;
    std::optional<Statement> read_row;
    std::optional<Statement> write_row;
    std::optional<Statement> delete_row;
    const auto store = [&](PoolFolder& folder) {
      if (!keeping || !folder.changed) return;
      try {
        if (!read_row) {
          read_row = db.connection().prepare(std::string("SELECT charts FROM ") +
                                             KEPT_CHARTS_TABLE + " WHERE folder = ?");
          write_row =
              db.connection().prepare(std::string("INSERT OR REPLACE INTO ") + KEPT_CHARTS_TABLE +
                                      " (folder, charts) VALUES (?, ?)");
          delete_row = db.connection().prepare(std::string("DELETE FROM ") + KEPT_CHARTS_TABLE +
                                               " WHERE folder = ?");
        }
        // Read within the transaction, so that no other copy writes between.
        if (!db.connection().in_transaction()) db.connection().exec("BEGIN");
        read_row->reset();
        read_row->bind(1, folder.folder);
        std::string old_blob;
        if (read_row->step()) old_blob = std::string(read_row->column_view(0));
        read_row->reset();
        const std::string blob = merged_folder(folder, old_blob);
        if (blob.empty()) {
          delete_row->reset();
          delete_row->bind(1, folder.folder);
          delete_row->step();
        } else {
          write_row->reset();
          write_row->bind(1, folder.folder);
          write_row->bind_blob(2, blob);
          write_row->step();
        }
      } catch (const Error&) {
        keeping = false;
      }
    };
    // Whatever happens, the transaction ends here.
    const auto finish = [&] {
      read_row.reset();
      write_row.reset();
      delete_row.reset();
      try {
        if (keeping) {
          db.connection().commit();
        } else if (db.connection().in_transaction()) {
          db.connection().rollback();
        }
      } catch (const Error&) {
        try {
          db.connection().rollback();
        } catch (const Error&) {
        }
      }
    };
    try {
      auto last_told = std::chrono::steady_clock::now();
      std::unique_lock lock(mutex_);
      for (;;) {
        changed_.wait_for(lock, PROGRESS_EVERY,
                          [&] { return !computed_chunks_.empty() || finished_ == workers_; });
        const bool all_finished = finished_ == workers_;
        std::deque<std::pair<std::size_t, std::size_t>> chunks;
        chunks.swap(computed_chunks_);
        lock.unlock();
        for (const auto& [first, last] : chunks) {
          for (std::size_t k = first; k < last; ++k) {
            const std::size_t i = to_compute_[k];
            PoolFolder& folder = folders_[folder_of_[i]];
            folder.changed = folder.changed || keeping_[i] != Keeping::NOTHING;
            if (--folder.unsettled == 0) store(folder);
          }
        }
        const auto now = std::chrono::steady_clock::now();
        if (work_.progress && !all_finished && now - last_told >= PROGRESS_EVERY) {
          work_.progress(done_.load(std::memory_order_relaxed), paths_.size());
          last_told = now;
        }
        lock.lock();
        if (all_finished && computed_chunks_.empty()) break;
      }
      lock.unlock();
      // After a cancel: what was computed of the folders left half done.
      for (PoolFolder& folder : folders_) {
        if (folder.unsettled > 0) store(folder);
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }

  // The folder's column with the entries of its computed files replaced,
  // added or dropped; the entries of files outside the pool stay. Empty when
  // nothing is left.
  std::string merged_folder(const PoolFolder& folder, std::string_view old_blob) const {
    std::vector<std::pair<std::string_view, std::string_view>> entries;  // name, body
    {
      EntryReader reader(old_blob);
      std::string_view name;
      std::string_view body;
      while (reader.next(name, body)) entries.emplace_back(name, body);
      // A damaged row, or one not in name order, is as good as none.
      if (reader.damaged() || !in_name_order(entries)) entries.clear();
    }
    std::vector<std::pair<std::string_view, std::string_view>> changes;  // an empty body forgets
    for (const std::size_t i : folder.files) {
      if (keeping_[i] == Keeping::NOTHING) continue;
      changes.emplace_back(names_[i], keeping_[i] == Keeping::STORE ? std::string_view(bodies_[i])
                                                                    : std::string_view());
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string blob;
    std::size_t e = 0;
    std::size_t c = 0;
    const auto put = [&blob](std::string_view name, std::string_view body) {
      if (body.empty()) return;
      put_text(blob, name);
      blob += body;
    };
    while (e < entries.size() || c < changes.size()) {
      if (c == changes.size() || (e < entries.size() && entries[e].first < changes[c].first)) {
        put(entries[e].first, entries[e].second);
        ++e;
        continue;
      }
      // A name given more than once: its last change counts.
      std::size_t last = c;
      while (last + 1 < changes.size() && changes[last + 1].first == changes[c].first) ++last;
      put(changes[last].first, changes[last].second);
      if (e < entries.size() && entries[e].first == changes[c].first) ++e;
      c = last + 1;
    }
    return blob;
  }

  const unsigned workers_;
  const std::vector<std::string>& paths_;
  const ChartWork& work_;
  const ChartVisitor& visit_;

  std::vector<PoolFolder> folders_;
  std::vector<std::size_t> files_;  // what the folders' spans cover
  std::vector<std::size_t> folder_of_;
  std::vector<std::string_view> names_;  // each path's name in its folder
  std::vector<Look> looks_;
  std::vector<unsigned char> settled_;  // visited from a kept entry
  std::vector<unsigned char> kept_;     // has an entry in its folder's row
  std::vector<Keeping> keeping_;
  std::vector<std::string> bodies_;  // the entry bodies to store
  std::vector<std::size_t> to_compute_;
  const bool has_table_;

  std::atomic<std::size_t> next_look_{0};
  std::atomic<std::size_t> next_chunk_{0};
  std::atomic<std::size_t> computed_{0};
  std::atomic<std::size_t> done_{0};
  std::atomic<bool> cut_short_{false};
  std::atomic<bool> stop_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned looked_ = 0;
  unsigned compared_ = 0;
  bool rows_done_ = false;
  bool listed_ = false;
  std::deque<RowBatch> batches_;  // rows read, for the workers
  std::vector<RowBatch> spare_;   // batches done with, their buffers to copy rows into
  std::condition_variable row_ready_;
  std::deque<std::pair<std::size_t, std::size_t>> computed_chunks_;  // of to_compute_
  unsigned finished_ = 0;
};

}  // namespace

void create_kept_charts_table(Database& db) {
  db.connection().exec(std::string("CREATE TABLE IF NOT EXISTS ") + KEPT_CHARTS_TABLE +
                       " (folder TEXT PRIMARY KEY, charts BLOB NOT NULL)");
}

void clear_kept_charts(Database& db) {
  if (has_kept_table(db)) db.connection().exec(std::string("DELETE FROM ") + KEPT_CHARTS_TABLE);
}

std::vector<std::string> kept_chart_paths(Database& db) {
  std::vector<std::string> paths;
  if (!has_kept_table(db)) return paths;
  Statement scan =
      db.connection().prepare(std::string("SELECT folder, charts FROM ") + KEPT_CHARTS_TABLE);
  while (scan.step()) {
    const std::string folder(scan.column_view(0));
    EntryReader entries(scan.column_view(1));
    std::string_view name;
    std::string_view body;
    while (entries.next(name, body)) {
      paths.push_back(folder.empty()         ? std::string(name)
                      : folder.back() == '/' ? folder + std::string(name)
                                             : folder + "/" + std::string(name));
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::optional<FileId> file_id_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return id_of(info);
}

PersonChart ComputedChart::person_chart(std::string file) const {
  return person_chart_of(std::move(file), positions, raw, local);
}

ChartsSettled settle_charts(Database& db, const std::vector<std::string>& paths,
                            const ChartWork& work, const ChartVisitor& visit) {
  if (work.progress) work.progress(0, paths.size());
  try {
    create_kept_charts_table(db);
    try {
      db.connection().prepare(std::string("SELECT folder, charts FROM ") + KEPT_CHARTS_TABLE);
    } catch (const Error&) {
      // Kept by a build that kept other columns: only a saving is lost.
      db.connection().exec(std::string("DROP TABLE ") + KEPT_CHARTS_TABLE);
      create_kept_charts_table(db);
    }
    db.connection().commit();
  } catch (const Error&) {
    // Read-only: the charts are computed, just not kept.
  }
  // One core is left to the calling thread, which groups, reads and stores
  // while the workers look and compute.
  const unsigned cores = std::thread::hardware_concurrency();
  unsigned workers = work.threads != 0 ? work.threads : (cores > 2 ? cores - 1 : 1);
  workers = static_cast<unsigned>(
      std::clamp<std::size_t>((paths.size() + CHUNK - 1) / CHUNK, 1, std::max(workers, 1u)));
  ChartJobs jobs(db, paths, work, visit, workers);
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    try {
      for (unsigned t = 0; t < workers; ++t) threads.emplace_back([&jobs] { jobs.work(); });
    } catch (...) {
      // Those started wait for the rest: they must not wait in vain.
      jobs.abandon();
      throw;
    }
    jobs.run(db);
  }
  const ChartsSettled settled = jobs.result();
  if (work.progress && !settled.cancelled) work.progress(paths.size(), paths.size());
  return settled;
}

FreshCharts fresh_charts(Database& db, const std::vector<std::string>& paths,
                         const ChartWork& work) {
  FreshCharts result;
  result.charts.resize(paths.size());
  const ChartsSettled settled = settle_charts(
      db, paths, work,
      [&result](std::size_t i, FreshChart&& chart) { result.charts[i] = std::move(chart); });
  result.computed = settled.computed;
  if (settled.cancelled) {
    result.cancelled = true;
    result.charts.clear();
  }
  return result;
}

}  // namespace orvanel
