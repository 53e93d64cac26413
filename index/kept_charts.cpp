#include "index/kept_charts.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/error.h"
#include "base/worker_pool.h"
#include "chart/chart_file.h"
#include "index/search_each.h"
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

// Paths handed to the workers to look at in one go: the files of a folder
// or two.
constexpr std::size_t PATHS_A_CHUNK = 256;

// Paths a worker compares with their kept entries in one go.
constexpr std::size_t COMPARE_CHUNK = 512;

// The progress is told at most this often.
constexpr std::chrono::milliseconds PROGRESS_EVERY{50};

// --- The charts column -------------------------------------------------
//
// One row for each folder: a ranking reads every kept chart, and SQLite's
// cost goes with the rows read far more than with their bytes. The column
// begins with FORMAT_TAG and then holds the folder's charts by file name (in
// byte order), each as its name and its body (each a length of 4 bytes and
// the bytes). A body is
//   file       size, modification time, change time, inode (8 bytes each)
//   kind       1 byte: 0 a chart, 1 the error of a broken one
//   a chart    the longitudes of the Moon, Mars and the Ascendant (8 bytes
//              each, as doubles), year, month, day, hour, minute, second
//              (4 bytes each), place and country (length and bytes)
//   an error   its text (length and bytes)
// all numbers little-endian. A column without the tag was written by a build
// that kept other things, and counts as none.
constexpr std::string_view FORMAT_TAG = "KC2\n";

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
  bool bad() const { return bad_; }
  bool done() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

std::string entry_body(const FileStamp& stamp, const FreshChart& fresh) {
  std::string bytes;
  bytes.reserve(120);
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
  for (const double longitude :
       {chart.longitudes.moon, chart.longitudes.mars, chart.longitudes.ascendant}) {
    put_number(bytes, std::bit_cast<std::uint64_t>(longitude), 8);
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

FileStamp read_stamp(BlobReader& in) {
  FileStamp stamp;
  stamp.size = in.whole();
  stamp.mtime_ns = in.whole();
  stamp.ctime_ns = in.whole();
  stamp.inode = in.whole();
  return stamp;
}

// Nothing when the body is damaged, or its longitudes are none the ephemeris
// gives.
std::optional<KeptEntry> read_body(std::string_view body) {
  BlobReader in(body);
  KeptEntry entry;
  entry.stamp = read_stamp(in);
  const std::uint64_t kind = in.number(1);
  if (kind == 1) {
    entry.chart.error = std::string(in.text());
  } else if (kind == 0) {
    ComputedChart chart;
    chart.longitudes.moon = in.real();
    chart.longitudes.mars = in.real();
    chart.longitudes.ascendant = in.real();
    chart.local.year = in.date_part();
    chart.local.month = in.date_part();
    chart.local.day = in.date_part();
    chart.local.hour = in.date_part();
    chart.local.minute = in.date_part();
    chart.local.second = in.date_part();
    chart.place = std::string(in.text());
    chart.country = std::string(in.text());
    for (const double longitude :
         {chart.longitudes.moon, chart.longitudes.mars, chart.longitudes.ascendant}) {
      if (!(longitude >= 0 && longitude < 360)) return std::nullopt;
    }
    entry.chart.chart = std::move(chart);
  } else {
    return std::nullopt;
  }
  if (in.bad() || !in.done()) return std::nullopt;
  return entry;
}

// A body's file stamp alone, for comparing before the whole body is read.
std::optional<FileStamp> stamp_in_body(std::string_view body) {
  BlobReader in(body);
  const FileStamp stamp = read_stamp(in);
  if (in.bad()) return std::nullopt;
  return stamp;
}

using Entry = std::pair<std::string_view, std::string_view>;  // name, body
using Entries = std::vector<Entry>;

// The entries of a charts column, by name, added to `entries`; false (and
// nothing added) when the column is damaged anywhere, is not in name order
// (so was not written here) or lacks the tag.
bool add_entries(std::string_view blob, Entries& entries) {
  const std::size_t start = entries.size();
  const auto refuse = [&] {
    entries.resize(start);
    return false;
  };
  if (!blob.starts_with(FORMAT_TAG)) return refuse();
  BlobReader in(blob.substr(FORMAT_TAG.size()));
  while (!in.done()) {
    const std::string_view name = in.text();
    const std::string_view body = in.text();
    if (in.bad()) return refuse();
    if (entries.size() > start && !(entries.back().first < name)) return refuse();
    entries.emplace_back(name, body);
  }
  return true;
}

std::optional<Entries> entries_of(std::string_view blob) {
  Entries entries;
  if (!add_entries(blob, entries)) return std::nullopt;
  return entries;
}

// Kept rows as read: each folder's entries by the folder's name. The bytes
// of the rows read together are held in one buffer, so that reading and
// letting go of thousands of rows costs a few allocations, not thousands.
class KeptRows {
 public:
  // The rows, or those of the rowids in [first, last], added.
  void read(sqlite::Connection& connection,
            std::optional<std::pair<std::int64_t, std::int64_t>> rowids = {}) {
    auto store = std::make_unique<Store>();
    struct Row {
      std::size_t folder_at, folder_size, blob_at, blob_size;
    };
    std::vector<Row> rows;
    {
      Statement scan =
          connection.prepare(std::string("SELECT folder, charts FROM ") + KEPT_CHARTS_TABLE +
                             (rowids ? " WHERE rowid BETWEEN ? AND ?" : ""));
      if (rowids) scan.bind(1, rowids->first).bind(2, rowids->second);
      while (scan.step()) {
        const std::string_view folder = scan.column_text_view(0);
        const std::string_view blob = scan.column_view(1);
        rows.push_back(
            {store->bytes.size(), folder.size(), store->bytes.size() + folder.size(), blob.size()});
        store->bytes.append(folder).append(blob);
      }
    }
    // The buffer is whole now: views into it stay good.
    const std::string_view bytes = store->bytes;
    std::vector<std::pair<std::string_view, std::pair<std::size_t, std::size_t>>> found;
    for (const Row& row : rows) {
      const std::size_t start = store->entries.size();
      if (!add_entries(bytes.substr(row.blob_at, row.blob_size), store->entries)) continue;
      found.push_back(
          {bytes.substr(row.folder_at, row.folder_size), {start, store->entries.size() - start}});
    }
    for (const auto& [folder, range] : found) {
      folders_.try_emplace(
          folder, std::span<const Entry>(store->entries).subspan(range.first, range.second));
    }
    stores_.push_back(std::move(store));
  }

  // Another's rows added; a folder both have keeps this one's.
  void merge(KeptRows&& other) {
    folders_.merge(other.folders_);
    for (auto& store : other.stores_) stores_.push_back(std::move(store));
    other = {};
  }

  // Nothing for a folder without a sensible row.
  std::optional<std::span<const Entry>> find(std::string_view folder) const {
    const auto at = folders_.find(folder);
    if (at == folders_.end()) return std::nullopt;
    return at->second;
  }
  bool empty() const { return folders_.empty(); }
  const std::unordered_map<std::string_view, std::span<const Entry>>& folders() const {
    return folders_;
  }

 private:
  struct Store {
    std::string bytes;
    Entries entries;  // into bytes
  };
  std::vector<std::unique_ptr<Store>> stores_;
  std::unordered_map<std::string_view, std::span<const Entry>> folders_;  // into the stores
};

// [low, high] cut into `count` spans of nearly equal length, in order. In
// unsigned arithmetic, whose wrap-around makes the span exact whatever the
// signs.
std::vector<std::pair<std::int64_t, std::int64_t>> cut_span(std::int64_t low, std::int64_t high,
                                                            std::size_t count) {
  const auto from = static_cast<unsigned long long>(low);
  const unsigned long long length = static_cast<unsigned long long>(high) - from;
  const auto at = [&](std::size_t k) {
    return from + length / count * k + length % count * k / count;
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (std::size_t k = 0; k < count; ++k) {
    spans.emplace_back(static_cast<std::int64_t>(k == 0 ? from : at(k) + 1),
                       static_cast<std::int64_t>(
                           k + 1 == count ? static_cast<unsigned long long>(high) : at(k + 1)));
  }
  return spans;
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

// Paths are looked for in one of two ways: given, or found by a search of
// the index. A search of a large index is read span by span of ids on many
// connections, and each span's files are looked at as soon as it is read.
struct PathSource {
  const std::vector<std::string>* paths = nullptr;  // given, or ...
  const SearchQuery* query = nullptr;               // ... found in the index
};

enum class Keeping : unsigned char { NOTHING, STORE, FORGET };

// A folder with charts to compute.
struct PoolFolder {
  std::string_view folder;
  std::vector<std::size_t> files;  // its paths to compute, by their places
  std::size_t unsettled = 0;       // of those, the ones not done yet
  bool changed = false;            // an entry to store or forget
};

// The steps, in order; a step that is not needed is passed over.
enum class Phase : unsigned char { SPANS, LOOK, COMPARE, COMPUTE, DONE };

// Charts of the index whose ids lie in [first_id, last_id], as read, and
// their files as looked at.
struct IdSpan {
  std::int64_t first_id = 0;
  std::int64_t last_id = 0;
  std::vector<SearchRow> rows;
  std::vector<Look> looks;  // as many as its rows, from when they are read
  std::size_t offset = 0;   // the place of its first row among all
};

// A share of the kept rows by rowid.
struct KeptShare {
  std::pair<std::int64_t, std::int64_t> rowids;
  KeptRows rows;
};

// Ids of an index: enough that reading them on many connections pays.
constexpr std::int64_t IDS_TO_SHARE = 4096;
// Ids of one span: few, so that a reader held up holds up little.
constexpr std::int64_t IDS_A_SPAN = 1024;

// The charts of one call. First the paths are found: span by span on every
// thread, each span's files looked at once it is read, or else by the
// calling thread, the workers then looking at the files. Then the workers
// compare each file with its kept entry, visiting the unchanged ones; then
// they compute the others, while the calling thread stores each folder once
// its files are done, and tells the progress.
class ChartJobs {
 public:
  ChartJobs(const ChartWork& work, const ChartVisitor& visit, unsigned workers)
      : workers_(workers), work_(work), visit_(visit) {}

  // Before the workers start: whether the search is read in spans. Not when
  // the index is small, in memory or a temporary file, or when its journal
  // lets a writer commit while it is read; then the index's own connection
  // holds its read lock, so that every reader sees the same state of it.
  void plan(Database& db, const PathSource& source) {
    source_ = source;
    has_table_ = has_kept_table(db);
    if (source.query == nullptr || workers_ < 2 || db.connection().in_transaction()) return;
    file_ = db.connection().file_name();
    if (file_.empty() || write_ahead_log(db)) return;
    try {
      db.connection().exec("BEGIN");
      plan_spans(db);
    } catch (const Error&) {
      // The index's own search then finds, or tells what fails.
      spans_.clear();
    }
    if (spans_.empty()) end_reading(db);
  }

  // A worker thread's whole life; `number` counts the workers from 0.
  void work(unsigned number) {
    if (!spans_.empty()) read_spans(number, nullptr);
    Phase next = arrive_and_wait(parted_, Phase::SPANS);
    if (next == Phase::LOOK) {
      look_at_files();
      next = arrive_and_wait(looked_, Phase::LOOK);
    }
    if (next == Phase::COMPARE) {
      compare_kept(number);
      next = arrive_and_wait(compared_, Phase::COMPARE);
    }
    if (next == Phase::COMPUTE) {
      setup_ephemeris();
      compute_the_rest();
      close_ephemeris();
    }
    std::lock_guard lock(mutex_);
    ++finished_;
    changed_.notify_all();
  }

  // The calling thread's part, with the workers running.
  void run(Database& db, const std::function<void(std::size_t)>& found) {
    try {
      bool in_spans = !spans_.empty();
      if (in_spans) {
        read_spans(workers_, &db.connection(), &found);
        end_reading(db);
        in_spans = comparing_.load();
        if (in_spans) {
          wait_for_spans_compared();
        } else {
          wait_for(parted_);
        }
      } else {
        wait_for(parted_);
      }
      if (!in_spans) {
        // One search on the index's own connection, which also tells why a
        // search fails.
        spans_.clear();
        find_all(db);
        if (found) found(count_);
        if (work_.progress) work_.progress(0, count_);
        // The workers look at the files while the kept rows are read; then
        // this thread helps them.
        enter(Phase::LOOK);
        if (has_table_) kept_.read(db.connection());
        look_at_files();
        wait_for(looked_);
      }
      if (!in_spans) {
        enter(Phase::COMPARE);
        compare_kept(workers_);
        wait_for(compared_);
      }
      if (!list_the_rest()) {
        enter(Phase::DONE);
        return;
      }
      enter(Phase::COMPUTE);
      keep_while_computing(db);
    } catch (...) {
      abandon();
      end_reading(db);
      throw;
    }
  }

  // Sends the workers home: no further chart is begun.
  void abandon() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    phase_ = Phase::DONE;
    next_phase_.notify_all();
  }

  ChartsSettled result() const { return {computed_.load(), cut_short_.load()}; }

  // The paths found, in their order; only once the work is done.
  std::vector<SearchRow> take_rows() { return std::move(rows_); }

 private:
  const std::string& path(std::size_t i) const { return rows_[i].fullpath; }

  static bool write_ahead_log(Database& db) {
    // As a query, which opens no transaction as the pragma would.
    Statement mode = db.connection().prepare("SELECT * FROM pragma_journal_mode");
    return mode.step() && mode.column_text_view(0) == "wal";
  }

  // Within the read transaction of the index's own connection.
  void plan_spans(Database& db) {
    const auto ids = sqlite::rowid_span(db.connection(), "charts");
    if (!ids) return;
    const auto [low, high] = *ids;
    const auto length =
        static_cast<unsigned long long>(high) - static_cast<unsigned long long>(low);
    if (length + 1 < static_cast<unsigned long long>(IDS_TO_SHARE)) return;
    // The workers and this thread. The notes are searched anew for each
    // span: one span for each reader then.
    const std::size_t readers = std::size_t{workers_} + 1;
    const std::size_t spans =
        source_.query->searches_notes()
            ? readers
            : static_cast<std::size_t>(std::max<unsigned long long>(
                  length / static_cast<unsigned long long>(IDS_A_SPAN) + 1, readers));
    for (const auto& [first, last] : cut_span(low, high, spans)) {
      IdSpan span;
      span.first_id = first;
      span.last_id = last;
      spans_.push_back(std::move(span));
    }
    span_taken_ = std::make_unique<std::atomic<bool>[]>(spans);
    span_read_ = std::make_unique<std::atomic<bool>[]>(spans);
    span_looked_ = std::make_unique<std::atomic<std::size_t>[]>(spans);
    span_looked_done_ = std::make_unique<std::atomic<std::size_t>[]>(spans);
    read_by_.resize(readers);
    if (!has_table_) return;
    if (const auto rowids = sqlite::rowid_span(db.connection(), KEPT_CHARTS_TABLE)) {
      for (const auto& share : cut_span(rowids->first, rowids->second, readers)) {
        kept_shares_.push_back({share, {}});
      }
    }
  }

  // Ends the read transaction plan opened, if it did.
  static void end_reading(Database& db) {
    try {
      if (db.connection().in_transaction()) db.connection().rollback();
    } catch (const Error&) {
    }
  }

  // Step 1 by spans, on the workers (on connections of their own) and the
  // calling thread: the kept rows a share at a time and the spans one at a
  // time, claimed in turn and read; then the files of the spans, each
  // reader's own first, while they are still in its cache. A reader that
  // can't read at once (a writer about to commit holds the lock) fails them
  // all: the index's own search decides then. The calling thread (`found`
  // given) tells how many were found as soon as all are read, so that room
  // for them is made while the files are looked at, and gathers the kept
  // rows meanwhile.
  void read_spans(unsigned reader, sqlite::Connection* connection,
                  const std::function<void(std::size_t)>* found = nullptr) {
    const std::size_t items = kept_shares_.size() + spans_.size();
    try {
      std::optional<sqlite::Connection> own;
      // A reader that wakes once every item is claimed has nothing to read,
      // and no connection to open.
      if (connection == nullptr && next_item_.load() < items) {
        own.emplace(file_, 0, sqlite::Connection::Access::READ_ONLY);
        own->exec("BEGIN");
        connection = &*own;
      }
      std::optional<SearchQuery::InSpans> search;
      for (;;) {
        if (spans_failed_.load(std::memory_order_relaxed)) return;
        // The shares first: larger, they would be the last to end.
        const std::size_t k = next_item_.fetch_add(1);
        if (k >= items) break;
        if (k < kept_shares_.size()) {
          KeptShare& share = kept_shares_[k];
          share.rows.read(*connection, share.rowids);
        } else {
          if (!search) search.emplace(*source_.query, *connection);
          const std::size_t span = k - kept_shares_.size();
          read_span(*search, spans_[span]);
          read_by_[reader].push_back(span);
          span_read_[span].store(true, std::memory_order_release);
        }
        if (items_read_.fetch_add(1) + 1 == items) {
          const std::lock_guard lock(mutex_);
          changed_.notify_all();
        }
      }
      search.reset();
      if (own) {
        // All it read is there: ending the read can't undo that, and closing
        // the connection ends it anyway.
        try {
          own->rollback();
        } catch (const Error&) {
        }
      }
    } catch (const std::exception&) {
      spans_failed_ = true;
      const std::lock_guard lock(mutex_);
      changed_.notify_all();
      next_phase_.notify_all();
      return;
    }
    if (found != nullptr) {
      const auto read = [&] { return items_read_.load() == items || spans_failed_.load(); };
      if (!spin_briefly_until(read)) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, read);
      }
      if (spans_failed_.load()) return;
      gather_spans();
      if (*found) (*found)(count_);
      if (work_.progress) work_.progress(0, count_);
      for (KeptShare& share : kept_shares_) kept_.merge(std::move(share.rows));
      // Each span is compared as soon as its files are looked at.
      by_spans_ = true;
      const std::lock_guard lock(mutex_);
      comparing_ = true;
      next_phase_.notify_all();
    }
    // A chunk of a span's paths at a time, so that a reader held up in a
    // span leaves the rest of it to the others.
    const auto look_at_chunks = [&](std::size_t k) {
      IdSpan& span = spans_[k];
      for (;;) {
        const std::size_t first = span_looked_[k].fetch_add(PATHS_A_CHUNK);
        // Its looks' count, not its rows': those are moved out once compared.
        const std::size_t paths = span.looks.size();
        if (first >= paths || spans_failed_.load(std::memory_order_relaxed)) return;
        const std::size_t size = std::min(PATHS_A_CHUNK, paths - first);
        look_at(std::span<const SearchRow>(span.rows).subspan(first, size),
                std::span<Look>(span.looks).subspan(first, size));
        span_looked_done_[k].fetch_add(size, std::memory_order_release);
      }
    };
    for (const std::size_t k : read_by_[reader]) look_at_chunks(k);
    // Then what is left of the others', from a place of this reader's own.
    const std::size_t spans = spans_.size();
    for (std::size_t n = 0; n < spans; ++n) {
      const std::size_t k = (reader * spans / (workers_ + 1) + n) % spans;
      const auto ready = [&] {
        return span_read_[k].load(std::memory_order_acquire) || spans_failed_.load();
      };
      while (!spin_briefly_until(ready)) std::this_thread::yield();
      if (spans_failed_.load()) return;
      look_at_chunks(k);
    }
    // Then on to comparing, once the calling thread has made room for what
    // was found.
    const auto can_compare = [&] {
      return comparing_.load() || spans_failed_.load() || stop_.load();
    };
    if (!spin_briefly_until(can_compare)) {
      std::unique_lock lock(mutex_);
      next_phase_.wait(lock, can_compare);
    }
    if (comparing_.load() && !stop_.load()) compare_kept(reader);
  }

  // Read in spans, on the calling thread: until every span is compared.
  void wait_for_spans_compared() {
    const auto all = [&] { return spans_compared_.load() == spans_.size(); };
    if (spin_briefly_until(all)) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, all);
  }

  void read_span(SearchQuery::InSpans& search, IdSpan& span) {
    span.rows.reserve(static_cast<std::size_t>(
        std::min<unsigned long long>(static_cast<unsigned long long>(span.last_id) -
                                         static_cast<unsigned long long>(span.first_id) + 1,
                                     IDS_A_SPAN)));
    search.each(span.first_id, span.last_id,
                [&span](std::string_view filename, std::string_view fullpath) {
                  span.rows.push_back({std::string(filename), std::string(fullpath)});
                });
    span.looks.resize(span.rows.size());
  }

  // Between steps 1 and 2, on the calling thread: where each span's rows go.
  void gather_spans() {
    std::size_t offset = 0;
    for (IdSpan& span : spans_) {
      span.offset = offset;
      offset += span.rows.size();
    }
    make_room(offset);
  }

  // A worker's arrival at the end of `step`; the step that follows it (DONE
  // when the work was abandoned).
  Phase arrive_and_wait(std::atomic<unsigned>& arrived, Phase step) {
    {
      std::lock_guard lock(mutex_);
      ++arrived;
      changed_.notify_all();
    }
    const auto entered = [&] { return phase_.load() > step; };
    if (!spin_briefly_until(entered)) {
      std::unique_lock lock(mutex_);
      next_phase_.wait(lock, entered);
    }
    return stop_ ? Phase::DONE : phase_.load();
  }

  void wait_for(const std::atomic<unsigned>& arrived) {
    const auto all = [&] { return arrived.load() >= workers_; };
    if (spin_briefly_until(all)) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, all);
  }

  void enter(Phase phase) {
    std::lock_guard lock(mutex_);
    phase_ = phase;
    next_phase_.notify_all();
  }

  void make_room(std::size_t count) {
    count_ = count;
    rows_.clear();
    rows_.resize(count);
    // Read in spans, the looks stay in their spans.
    if (spans_.empty()) looks_.assign(count, {});
    settled_.assign(count, 0);
    in_kept_.assign(count, 0);
    keeping_.assign(count, Keeping::NOTHING);
  }

  // Step 1 otherwise, on the calling thread.
  void find_all(Database& db) {
    if (source_.paths != nullptr) {
      make_room(source_.paths->size());
      for (std::size_t i = 0; i < count_; ++i) rows_[i].fullpath = (*source_.paths)[i];
      return;
    }
    std::vector<SearchRow> rows = source_.query->rows(db.connection());
    make_room(rows.size());
    rows_ = std::move(rows);
  }

  // The files of the rows, their looks in the same places.
  static void look_at(std::span<const SearchRow> rows, std::span<Look> looks) {
    FolderLooks opened;
    // Taken before any is looked at: a file is then, if anything, thought
    // to have changed more lately than it did.
    const std::int64_t at_ns = now_ns();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      struct stat info {};
      if (opened.stat(rows[i].fullpath, info) != 0) continue;
      looks[i] = {true, stamp_of(info), id_of(info), at_ns};
    }
  }

  // Step 1 otherwise, on the workers and then the calling thread: the files,
  // a chunk of paths at a time.
  void look_at_files() {
    for (;;) {
      const std::size_t first = next_look_.fetch_add(PATHS_A_CHUNK);
      if (first >= count_) return;
      const std::size_t size = std::min(PATHS_A_CHUNK, count_ - first);
      look_at(std::span<const SearchRow>(rows_).subspan(first, size),
              std::span<Look>(looks_).subspan(first, size));
    }
  }

  // The look at the file of the path at place i.
  const Look& look(std::size_t i) const {
    if (!by_spans_) return looks_[i];
    const auto after =
        std::upper_bound(spans_.begin(), spans_.end(), i,
                         [](std::size_t at, const IdSpan& span) { return at < span.offset; });
    const IdSpan& span = *std::prev(after);
    return span.looks[i - span.offset];
  }

  // Paths to compare: [first, last), and the looks at their files.
  struct ToCompare {
    std::size_t first = 0;
    std::size_t last = 0;
    const Look* looks = nullptr;  // the first path's
  };

  // The next paths to compare; nothing when all are taken. Read in spans, a
  // reader takes the spans it read first, while they are still in its cache;
  // a span's rows are moved to their places.
  std::optional<ToCompare> next_to_compare(unsigned reader, std::size_t& own) {
    if (!by_spans_) {
      const std::size_t first = next_compare_.fetch_add(COMPARE_CHUNK);
      if (first >= count_) return std::nullopt;
      return ToCompare{first, std::min(first + COMPARE_CHUNK, count_), looks_.data() + first};
    }
    const std::vector<std::size_t>& read = read_by_[reader];
    while (own < read.size()) {
      const std::size_t k = read[own++];
      if (!span_taken_[k].exchange(true)) return take_span(k);
    }
    for (;;) {
      const std::size_t k = next_compare_.fetch_add(1);
      if (k >= spans_.size()) return std::nullopt;
      if (!span_taken_[k].exchange(true)) return take_span(k);
    }
  }

  ToCompare take_span(std::size_t k) {
    IdSpan& span = spans_[k];
    // Its last paths may still be being looked at by another reader.
    const auto looked = [&] {
      return span_looked_done_[k].load(std::memory_order_acquire) == span.looks.size();
    };
    while (!spin_briefly_until(looked)) std::this_thread::yield();
    std::move(span.rows.begin(), span.rows.end(),
              rows_.begin() + static_cast<std::ptrdiff_t>(span.offset));
    const ToCompare range{span.offset, span.offset + span.rows.size(), span.looks.data()};
    span.rows = {};
    return range;
  }

  // Step 2, on the workers and the calling thread (`reader`): each path
  // against its folder's kept entry.
  void compare_kept(unsigned reader) {
    constexpr std::size_t AHEAD = 8;
    std::string_view last_folder;
    std::optional<std::span<const Entry>> folder;
    bool looked_up = false;
    std::size_t visited = 0;
    std::size_t own = 0;
    while (const auto range = next_to_compare(reader, own)) {
      for (std::size_t i = range->first; i < range->last && !kept_.empty(); ++i) {
        // The paths' bytes were written by other threads: asked for ahead.
        if (i + AHEAD < range->last) __builtin_prefetch(path(i + AHEAD).data());
        const std::string& full = path(i);
        const auto [folder_name, name] = split_path(full);
        if (!looked_up || folder_name != last_folder) {
          folder = kept_.find(folder_name);
          last_folder = folder_name;
          looked_up = true;
        }
        if (!folder) continue;
        const auto at = std::lower_bound(
            folder->begin(), folder->end(), name,
            [](const Entry& entry, std::string_view wanted) { return entry.first < wanted; });
        if (at == folder->end() || at->first != name) continue;
        in_kept_[i] = 1;
        const Look& file = range->looks[i - range->first];
        if (!file.found || stamp_in_body(at->second) != file.stamp) continue;
        std::optional<KeptEntry> entry = read_body(at->second);
        if (!entry) continue;
        entry->chart.file = file.file;
        settled_[i] = 1;
        visit_(i, full, std::move(entry->chart));
        ++visited;
      }
      if (by_spans_ && spans_compared_.fetch_add(1) + 1 == spans_.size()) {
        const std::lock_guard lock(mutex_);
        changed_.notify_all();
      }
    }
    done_.fetch_add(visited, std::memory_order_relaxed);
  }

  // Between steps 2 and 3, on the calling thread: the paths still to
  // compute, folder by folder. False when there are none.
  bool list_the_rest() {
    std::unordered_map<std::string_view, std::size_t> index_of;
    for (std::size_t i = 0; i < count_; ++i) {
      if (settled_[i] != 0) continue;
      const std::string_view folder = split_path(path(i)).first;
      const auto [at, added] = index_of.try_emplace(folder, folders_.size());
      if (added) folders_.push_back({folder, {}});
      folders_[at->second].files.push_back(i);
    }
    if (folders_.empty()) return false;
    folder_of_.assign(count_, 0);
    bodies_.resize(count_);
    for (std::size_t f = 0; f < folders_.size(); ++f) {
      for (const std::size_t i : folders_[f].files) {
        to_compute_.push_back(i);
        folder_of_[i] = f;
      }
      folders_[f].unsettled = folders_[f].files.size();
    }
    return true;
  }

  // Step 3, on the workers: every chart not settled yet, computed.
  void compute_the_rest() {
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
    const Look& file = look(i);
    // For a file that can't be found, reading it gives the reason in the
    // words every chart error uses.
    FreshChart fresh = compute_chart(path(i));
    computed_.fetch_add(1, std::memory_order_relaxed);
    if (file.found && file.stamp.mtime_ns < file.at_ns - SETTLED_NS) {
      keeping_[i] = Keeping::STORE;
      bodies_[i] = entry_body(file.stamp, fresh);
    } else if (in_kept_[i] != 0) {
      keeping_[i] = Keeping::FORGET;
    }
    if (file.found) fresh.file = file.file;
    visit_(i, path(i), std::move(fresh));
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
          work_.progress(done_.load(std::memory_order_relaxed), count_);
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
    // A damaged row, or one not in name order, is as good as none.
    const Entries entries = entries_of(old_blob).value_or(Entries{});
    std::vector<std::pair<std::string_view, std::string_view>> changes;  // an empty body forgets
    for (const std::size_t i : folder.files) {
      if (keeping_[i] == Keeping::NOTHING) continue;
      changes.emplace_back(name_of(i), keeping_[i] == Keeping::STORE ? std::string_view(bodies_[i])
                                                                     : std::string_view());
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string blob(FORMAT_TAG);
    std::size_t e = 0;
    std::size_t c = 0;
    const auto put = [&blob](std::string_view name, std::string_view body) {
      if (body.empty()) return;
      put_text(blob, name);
      put_text(blob, body);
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
    if (blob.size() == FORMAT_TAG.size()) blob.clear();
    return blob;
  }

  std::string_view name_of(std::size_t i) const { return split_path(path(i)).second; }

  const unsigned workers_;
  const ChartWork& work_;
  const ChartVisitor& visit_;
  PathSource source_;
  bool has_table_ = false;  // the kept charts' table
  std::string file_;        // the index's file, for the readers' connections

  // Step 1 by spans: the spans, then the kept rows' shares, claimed in turn.
  std::vector<IdSpan> spans_;
  std::vector<KeptShare> kept_shares_;
  std::atomic<std::size_t> next_item_{0};
  std::atomic<bool> spans_failed_{false};
  bool by_spans_ = false;                                    // read so, and compared span by span
  std::vector<std::vector<std::size_t>> read_by_;            // each reader's spans
  std::unique_ptr<std::atomic<bool>[]> span_taken_;          // for comparing
  std::unique_ptr<std::atomic<bool>[]> span_read_;           // its rows are there
  std::unique_ptr<std::atomic<std::size_t>[]> span_looked_;  // paths taken for looking
  std::unique_ptr<std::atomic<std::size_t>[]> span_looked_done_;  // paths looked at
  std::atomic<bool> comparing_{false};  // read in spans: each compared once looked at
  std::atomic<std::size_t> spans_compared_{0};
  std::atomic<std::size_t> items_read_{0};

  // The workers wait for the next step; the calling thread for their
  // arrivals, computed charts and their end.
  std::mutex mutex_;
  std::condition_variable next_phase_;
  std::condition_variable changed_;
  std::atomic<Phase> phase_{Phase::SPANS};
  std::atomic<unsigned> parted_{0};
  std::atomic<unsigned> looked_{0};
  std::atomic<unsigned> compared_{0};
  unsigned finished_ = 0;

  // Steps 1 and 2, by the paths' places.
  std::size_t count_ = 0;
  std::vector<SearchRow> rows_;
  std::vector<Look> looks_;
  std::atomic<std::size_t> next_look_{0};
  KeptRows kept_;
  std::vector<unsigned char> settled_;  // visited from a kept entry
  std::vector<unsigned char> in_kept_;  // has an entry in its folder's row
  std::atomic<std::size_t> next_compare_{0};

  // Step 3.
  std::vector<PoolFolder> folders_;
  std::vector<std::size_t> folder_of_;
  std::vector<std::size_t> to_compute_;
  std::vector<Keeping> keeping_;
  std::vector<std::string> bodies_;  // the entry bodies to store
  std::atomic<std::size_t> next_chunk_{0};
  std::deque<std::pair<std::size_t, std::size_t>> computed_chunks_;  // of to_compute_

  std::atomic<std::size_t> computed_{0};
  std::atomic<std::size_t> done_{0};
  std::atomic<bool> cut_short_{false};
  std::atomic<bool> stop_{false};
};

// One core is left to the calling thread, which finds, reads and stores
// while the workers look and compute.
unsigned worker_count(const ChartWork& work, std::optional<std::size_t> paths) {
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned workers =
      std::max(work.threads != 0 ? work.threads : (cores > 2 ? cores - 1 : 1), 1u);
  if (!paths) return workers;
  return static_cast<unsigned>(std::clamp<std::size_t>((*paths + CHUNK - 1) / CHUNK, 1, workers));
}

// Makes the table when missing; a table of other columns, kept by another
// build, is made anew.
void prepare_kept_table(Database& db) {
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
}

// The work of settle_charts and settle_pool.
ChartsSettled settle(Database& db, const ChartWork& work, const ChartVisitor& visit,
                     unsigned workers, const PathSource& source,
                     const std::function<void(std::size_t)>& found, std::vector<SearchRow>* rows) {
  prepare_kept_table(db);
  auto jobs = std::make_shared<ChartJobs>(work, visit, workers);
  jobs->plan(db, source);
  {
    WorkerPool::Batch batch =
        WorkerPool::shared().start(workers, [jobs](unsigned number) { jobs->work(number); });
    jobs->run(db, found);
    // Every chart is visited: the workers end on their own, nobody waiting
    // for those asleep to wake. Had run failed, the batch would wait.
    batch.leave();
  }
  const ChartsSettled settled = jobs->result();
  if (rows != nullptr) *rows = jobs->take_rows();
  // Tens of megabytes of kept rows and looks, let go of on the side.
  WorkerPool::shared().run_apart([jobs = std::move(jobs)] {});
  return settled;
}

}  // namespace

void create_kept_charts_table(Database& db) {
  db.connection().exec(std::string("CREATE TABLE IF NOT EXISTS ") + KEPT_CHARTS_TABLE +
                       " (folder TEXT PRIMARY KEY, charts BLOB NOT NULL)");
}

void clear_kept_charts(Database& db) {
  if (has_kept_table(db)) db.connection().exec(std::string("DELETE FROM ") + KEPT_CHARTS_TABLE);
}

void forget_kept_charts_of_folders(Database& db, const std::vector<std::string>& paths) {
  if (paths.empty() || !has_kept_table(db)) return;
  Statement forget = db.connection().prepare(std::string("DELETE FROM ") + KEPT_CHARTS_TABLE +
                                             " WHERE folder = ?");
  for (const std::string& path : paths) {
    forget.reset();
    forget.bind(1, split_path(path).first);
    forget.step();
  }
}

std::vector<std::string> kept_chart_paths(Database& db) {
  std::vector<std::string> paths;
  if (!has_kept_table(db)) return paths;
  KeptRows kept;
  kept.read(db.connection());
  for (const auto& [folder, entries] : kept.folders()) {
    for (const auto& [name, body] : entries) {
      paths.push_back(folder.empty()         ? std::string(name)
                      : folder.back() == '/' ? std::string(folder) + std::string(name)
                                             : std::string(folder) + "/" + std::string(name));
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

ChartsSettled settle_charts(Database& db, const std::vector<std::string>& paths,
                            const ChartWork& work, const ChartVisitor& visit) {
  const ChartsSettled settled =
      settle(db, work, visit, worker_count(work, paths.size()), {&paths, nullptr}, {}, nullptr);
  if (work.progress && !settled.cancelled) work.progress(paths.size(), paths.size());
  return settled;
}

SettledPool settle_pool(Database& db, const SearchFilters& filters, const ChartWork& work,
                        const std::function<void(std::size_t found)>& found,
                        const ChartVisitor& visit) {
  SettledPool pool;
  const SearchQuery query(filters);
  const ChartsSettled settled = settle(db, work, visit, worker_count(work, std::nullopt),
                                       {nullptr, &query}, found, &pool.rows);
  pool.computed = settled.computed;
  pool.cancelled = settled.cancelled;
  if (work.progress && !settled.cancelled) work.progress(pool.rows.size(), pool.rows.size());
  return pool;
}

FreshCharts fresh_charts(Database& db, const std::vector<std::string>& paths,
                         const ChartWork& work) {
  FreshCharts result;
  result.charts.resize(paths.size());
  const ChartsSettled settled = settle_charts(
      db, paths, work, [&result](std::size_t i, const std::string&, FreshChart&& chart) {
        result.charts[i] = std::move(chart);
      });
  result.computed = settled.computed;
  if (settled.cancelled) {
    result.cancelled = true;
    result.charts.clear();
  }
  return result;
}

}  // namespace orvanel
