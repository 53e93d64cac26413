#include "index/indexing.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "base/folder_walk.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "chart/person_chart.h"
#include "index/chart_cache.h"
#include "index/database.h"
#include "index/path_spellings.h"
#include "index/row_writer.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

bool is_chart_file_name(std::string_view name) {
  constexpr std::string_view EXT = ".jhd";
  if (name.size() < EXT.size()) return false;
  const std::string_view tail = name.substr(name.size() - EXT.size());
  for (std::size_t i = 0; i < EXT.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != EXT[i]) return false;
  }
  return true;
}

// A note beside a chart: missing, present and read (its first
// NOTE_TEXT_LIMIT bytes), or present but unreadable.
struct NoteFile {
  bool exists = false;
  std::optional<std::string> bytes;
};

// What an opened note file gives. It is opened without blocking and checked to
// be a regular file, so that a named pipe or a device in the note's place
// fails instead of hanging the pass; opening first spares a separate existence
// test for the common cases.
NoteFile note_of(InputFile file, const std::string& path) {
  switch (file.result()) {
    case OpenResult::MISSING:
      return {};
    case OpenResult::FAILED:
      return {path_exists(path), std::nullopt};
    case OpenResult::OPENED:
      return {true, file.read_rest(NOTE_TEXT_LIMIT)};
    case OpenResult::FOLDER:
    case OpenResult::NOT_A_FILE:
    case OpenResult::UNREADABLE:
      break;
  }
  return {true, std::nullopt};
}

// What the index holds of the charts under the walk's top when the pass
// begins, held compactly (a million rows take some 70 MB): 40 bytes a row,
// its path after the top in blocks of text, found through an
// open-addressing table of row numbers. Read by the reading threads; what the
// writer alone needs (the seen marks) is kept apart.
class StoredCharts {
 public:
  struct Chart {
    FileStat chart;  // a size of -1: none stored
    FileStat note;
    std::uint32_t path_at = 0;  // its block << BLOCK_BITS | where it begins there
    std::uint32_t path_size = 0;
  };

  // Reads the rows, merging first those that spell one file several ways:
  // the one scan of the table both need, and a second only after a merge.
  void load(Database& database, const std::string& top) {
    top_ = top;
    PathSpellings spellings;
    read_rows(database.connection(), &spellings);
    if (spellings.found()) {
      spellings.merge(database);
      read_rows(database.connection(), nullptr);
    }
    std::size_t slots = 16;
    while (slots < 2 * charts_.size()) slots *= 2;
    slots_.assign(slots, 0);
    for (std::size_t i = 0; i < charts_.size(); ++i) {
      std::size_t at = hash(path_of(charts_[i])) & (slots - 1);
      while (slots_[at] != 0) at = (at + 1) & (slots - 1);
      slots_[at] = to_u32(i + 1);
    }
  }

  // The row of a path the walk wrote (from the top on); null when there is none.
  const Chart* find(std::string_view path) const {
    if (path.substr(0, top_.size()) != top_) return nullptr;
    path.remove_prefix(top_.size());
    for (std::size_t at = hash(path) & (slots_.size() - 1); slots_[at] != 0;
         at = (at + 1) & (slots_.size() - 1)) {
      const Chart& chart = charts_[slots_[at] - 1];
      if (path_of(chart) == path) return &chart;
    }
    return nullptr;
  }

  // For the writer only.
  bool calculable(const Chart& chart) const { return (flag(chart) & CALCULABLE) != 0; }
  void mark_seen(const Chart& chart) { flags_[row_of(chart)] |= SEEN; }

  // Each row the walk did not meet, by its whole path.
  template <class Visit>
  void for_each_unseen(const Visit& visit) const {
    for (const Chart& chart : charts_) {
      if ((flag(chart) & SEEN) == 0) visit(top_ + std::string(path_of(chart)));
    }
  }

  static bool same(const FileStat& stored, const std::optional<FileStat>& now) {
    return now ? stored == *now : stored.size < 0;
  }

 private:
  static constexpr unsigned BLOCK_BITS = 20;
  static constexpr std::size_t BLOCK = std::size_t{1} << BLOCK_BITS;
  static constexpr std::uint8_t CALCULABLE = 1;
  static constexpr std::uint8_t SEEN = 2;

  static std::uint32_t to_u32(std::size_t n) {
    if (n > UINT32_MAX) throw Error("The index holds too many charts to compare.");
    return static_cast<std::uint32_t>(n);
  }
  // Those of the rows under the top, each row shown to `spellings` too.
  void read_rows(sqlite::Connection& db, PathSpellings* spellings) {
    blocks_.clear();
    charts_.clear();
    flags_.clear();
    sqlite::Statement count = db.prepare("SELECT count(*) FROM main.charts");
    if (count.step()) charts_.reserve(static_cast<std::size_t>(count.column_int(0)));
    sqlite::Statement rows = db.prepare(
        "SELECT fullpath, file_size, file_mtime_ns, note_size, note_mtime_ns, can_calculate "
        "FROM main.charts");
    while (rows.step()) {
      std::string_view path = rows.column_text_view(0);
      if (spellings != nullptr) spellings->check(path);
      if (path.substr(0, top_.size()) != top_) continue;
      path.remove_prefix(top_.size());
      charts_.push_back(
          {stat_columns(rows, 1), stat_columns(rows, 3), store_path(path), to_u32(path.size())});
      flags_.push_back(rows.column_int(5) != 0 ? CALCULABLE : 0);
    }
    charts_.shrink_to_fit();
  }
  static FileStat stat_columns(const sqlite::Statement& row, int first) {
    if (row.column_is_null(first) || row.column_is_null(first + 1)) return {-1, 0};
    return {row.column_int(first), row.column_int(first + 1)};
  }
  static std::size_t hash(std::string_view path) { return std::hash<std::string_view>{}(path); }

  // Blocks of a fixed size, never moved once filled: no copy of them all as
  // they grow. No path any system allows is longer than a block.
  std::uint32_t store_path(std::string_view path) {
    if (path.size() > BLOCK) throw Error("A chart's path in the index is too long to compare.");
    if (blocks_.empty() || BLOCK - blocks_.back().size() < path.size()) {
      blocks_.emplace_back().reserve(BLOCK);
    }
    std::string& block = blocks_.back();
    const std::size_t at = (blocks_.size() - 1) << BLOCK_BITS | block.size();
    block.append(path);
    return to_u32(at);
  }
  std::string_view path_of(const Chart& chart) const {
    return std::string_view(blocks_[chart.path_at >> BLOCK_BITS])
        .substr(chart.path_at & (BLOCK - 1), chart.path_size);
  }
  std::size_t row_of(const Chart& chart) const {
    return static_cast<std::size_t>(&chart - charts_.data());
  }
  std::uint8_t flag(const Chart& chart) const { return flags_[row_of(chart)]; }

  std::string top_;
  std::vector<std::string> blocks_;
  std::vector<Chart> charts_;
  std::vector<std::uint8_t> flags_;   // CALCULABLE, SEEN
  std::vector<std::uint32_t> slots_;  // row number + 1; 0 when free
};

// A reader's words, without the path they begin with.
std::string without_path(const std::string& path, const std::string& text) {
  const std::string prefix = path + ": ";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

// Why no chart can be computed from a chart file the index reader can use;
// empty when one can.
std::string refusal_of(const std::string& path, const ChartFileReading& reading) {
  if (!reading.birth) {
    return reading.birth_error.empty() ? "its birth data can't be read"
                                       : without_path(path, reading.birth_error);
  }
  const std::optional<std::string> refusal = calculation_refusal(path, *reading.birth);
  return refusal ? without_path(path, *refusal) : std::string();
}

// What a stat of a chart and of its note found.
struct Stamps {
  std::optional<FileStat> chart;
  std::optional<FileStat> note;
  bool note_there = false;  // something is there by the note's name
};

std::optional<FileStat> file_stat_of(const PathStat& stat) {
  if (stat.kind != PathKind::FILE) return std::nullopt;
  return FileStat{stat.size, stat.mtime_ns};
}

std::string note_name_of(std::string_view chart_name) {
  return chart_name_of(std::string(chart_name)) + ".txt";
}

// Both by their names in the folder held open, never by the whole path.
Stamps stamps_of(const FolderListing::Files& files, const std::string& name) {
  const PathStat note = files.stat(note_name_of(name));
  return {file_stat_of(files.stat(name)), file_stat_of(note), note.kind != PathKind::MISSING};
}

// One chart file of the walk with what was read of it and of its note.
struct ReadChart {
  std::string path;
  std::string folder;
  std::string name;                             // its name in the folder
  FolderListing::Files files;                   // the folder's, held open while the chart is read
  std::optional<Stamps> early;                  // taken while the index's rows were read
  const StoredCharts::Chart* stored = nullptr;  // its row when the pass began
  std::optional<FileStat> stat;                 // of the chart file, taken before reading it
  std::optional<FileStat> note_stat;            // of its note
  bool unchanged = false;                       // both as the index has them: nothing read
  std::optional<ChartIndexRecord> record;
  std::string error;  // why there is no record, when the reader says
  bool calculable = false;
  std::string refusal;  // why no chart can be computed from it, when it can't
  NoteFile note;        // read only when the chart was
};

// Stats the chart and its note (unless that was done while the rows were
// read), and reads them only when either differs from what the index has
// (or the index has no row for the chart).
void read_chart(ReadChart& chart, const StoredCharts& stored) {
  chart.path = join_path(chart.folder, chart.name);
  chart.record.reset();
  chart.error.clear();
  chart.refusal.clear();
  chart.note = {};
  chart.calculable = false;
  chart.unchanged = false;
  chart.stored = stored.find(chart.path);
  if (chart.stored != nullptr) {
    const Stamps now = chart.early ? *chart.early : stamps_of(chart.files, chart.name);
    chart.stat = now.chart;
    chart.note_stat = now.note;
    // A note that is there but no regular file has no stat: that is a change too.
    chart.unchanged = chart.stat && StoredCharts::same(chart.stored->chart, chart.stat) &&
                      StoredCharts::same(chart.stored->note, chart.note_stat) &&
                      (chart.note_stat || !now.note_there);
    if (chart.unchanged) return;
  }
  // The reader yields nothing for anything but a regular file, so a named
  // pipe or a device never blocks the pass. The stamps are those of the
  // files as opened, before they are read.
  const std::string note_name = note_name_of(chart.name);
  InputFile chart_file = chart.files.open(chart.name);
  chart.stat = chart_file.stat();
  ChartFileReading reading = read_chart_file(std::move(chart_file), chart.path);
  chart.record = std::move(reading.record);
  if (!chart.record) {
    chart.error = without_path(chart.path, reading.birth_error);
    return;
  }
  chart.refusal = refusal_of(chart.path, reading);
  chart.calculable = reading.birth && chart.refusal.empty();
  InputFile note_file = chart.files.open(note_name);
  chart.note_stat = note_file.stat();
  chart.note = note_of(std::move(note_file), join_path(chart.folder, note_name));
}

// The folder part of a path as the walk writes it, without a trailing
// separator.
std::string_view folder_of(std::string_view path) {
#ifdef _WIN32
  constexpr std::string_view SEPARATORS = "\\/";
#else
  constexpr std::string_view SEPARATORS = "/";
#endif
  const std::size_t at = path.find_last_of(SEPARATORS);
  if (at == std::string_view::npos) return {};
  return path.substr(0, at);
}

std::string_view without_trailing_separator(std::string_view folder) {
  while (folder.size() > 1 && (folder.back() == '/'
#ifdef _WIN32
                               || folder.back() == '\\'
#endif
                               )) {
    folder.remove_suffix(1);
  }
  return folder;
}

// Reads the charts of a walk ahead of the one thread that writes them: one
// thread walks the tree and queues the chart files in the walk's order,
// several read them (chart and note) in any order, and next() hands them
// out again in the walk's order. At most WINDOW charts are queued or read
// and not yet written, so memory stays flat whatever the library's size.
// The threads meet under one lock a batch of charts at a time, not a chart.
//
// The walk begins before the index's rows are read. Until they are, the
// charts it finds are listed apart, compactly (up to EARLY of them), and
// the readers stat them; once the rows are there the walker hands them on
// in order, with their stamps, and walks on.
class ReadAhead {
 public:
  ReadAhead(const std::string& top, unsigned readers) : slots_(WINDOW) {
    try {
      threads_.emplace_back([this, top] { guard([&] { walk_files(top); }); });
      for (unsigned i = 0; i < readers; ++i) {
        threads_.emplace_back([this] { guard([&] { read_files(); }); });
      }
    } catch (...) {
      stop();
      throw;
    }
  }
  ~ReadAhead() { stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The rows the charts are compared with, kept until the walk is over.
  void compare_with(const StoredCharts& stored) {
    {
      std::lock_guard lock(mutex_);
      stored_ = &stored;
    }
    early_done_.notify_all();
  }

  // The next chart in the walk's order once it is read; null when the walk is
  // over. Valid until the next call. A failure of a walking or reading thread
  // is thrown here.
  ReadChart* next() {
    if (handed_out_) {
      handed_out_ = false;
      ++next_out_;
    }
    // The charts already found read are handed out without taking the lock,
    // which the readers and the walker need far more often.
    if (next_out_ < read_end_) {
      handed_out_ = true;
      return &slots_[next_out_ % WINDOW].chart;
    }
    std::unique_lock lock(mutex_);
    written_ = next_out_;
    room_.notify_one();
    ready_.wait(lock, [&] {
      return failure_ || (written_ < walked_ && slots_[written_ % WINDOW].read) ||
             (walk_over_ && written_ == walked_);
    });
    if (failure_) std::rethrow_exception(failure_);
    if (written_ == walked_) return nullptr;
    read_end_ = written_;
    while (read_end_ < walked_ && slots_[read_end_ % WINDOW].read) ++read_end_;
    handed_out_ = true;
    return &slots_[next_out_ % WINDOW].chart;
  }

  // Once next() has returned null: the folders the walk listed, and those it
  // could not.
  const std::vector<std::string>& listed_folders() const { return listed_; }
  const std::vector<std::string>& unlisted_folders() const { return unlisted_; }

 private:
  static constexpr std::uint64_t WINDOW = 2048;
  static constexpr std::uint64_t BATCH = 64;  // charts a reader takes at once
  static constexpr std::size_t EARLY = 32768;
  // Well below the 1024 descriptors a process often may have open.
  static constexpr std::size_t EARLY_FOLDERS = 256;
  static constexpr std::size_t OPEN_FOLDERS = 64;

  struct Slot {
    ReadChart chart;
    bool read = false;
  };

  struct Folder {
    std::string path;
    FolderListing::Files files;
  };
  // A chart found before the rows were read.
  struct EarlyChart {
    const Folder* folder;  // in early_folders_
    std::string name;
    std::optional<Stamps> stamps;
  };

  // Fills free slots without the lock, which no other thread reads until
  // they are queued, and queues them a batch at a time. Waits, too, while
  // the charts in flight hold OPEN_FOLDERS folders open: a tree of one chart
  // a folder would otherwise run out of the descriptors a process may have.
  class SlotFiller {
   public:
    explicit SlotFiller(ReadAhead& charts) : charts_(charts) {}
    // False when the pass is stopping.
    bool fill(const std::string& folder, const FolderListing::Files& files, std::string_view name,
              const std::optional<Stamps>& early) {
      if (folder != last_folder_) {
        last_folder_ = folder;
        folder_starts_.push_back(filled_);
        drop_written_folders();
      }
      if (filled_ == free_end_ || filled_ - queued_ == BATCH ||
          folder_starts_.size() > OPEN_FOLDERS) {
        std::unique_lock lock(charts_.mutex_);
        queue(lock);
        charts_.room_.wait(lock, [&] {
          return charts_.stopping_ ||
                 (filled_ - charts_.written_ < WINDOW &&
                  (folder_starts_.size() <= OPEN_FOLDERS || folder_starts_[1] <= charts_.written_));
        });
        if (charts_.stopping_) return false;
        written_ = charts_.written_;
        free_end_ = written_ + WINDOW;
        drop_written_folders();
      }
      Slot& slot = charts_.slots_[filled_ % WINDOW];
      slot.chart.folder = folder;
      slot.chart.name = name;
      slot.chart.files = files;
      slot.chart.early = early;
      slot.read = false;
      ++filled_;
      return true;
    }
    // With the lock held: the slots filled are the readers'.
    void queue(const std::unique_lock<std::mutex>&) {
      if (filled_ == charts_.walked_) return;
      const bool idle = charts_.claimed_ == charts_.walked_;
      charts_.walked_ = queued_ = filled_;
      if (idle) charts_.queued_.notify_one();
    }

   private:
    // The folders whose charts have all been written.
    void drop_written_folders() {
      while (folder_starts_.size() > 1 && folder_starts_[1] <= written_) {
        folder_starts_.pop_front();
      }
    }

    ReadAhead& charts_;
    std::uint64_t filled_ = 0;    // slots filled, queued or not
    std::uint64_t queued_ = 0;    // the walker's copy of walked_
    std::uint64_t written_ = 0;   // and of written_
    std::uint64_t free_end_ = 0;  // the slots before it may be filled
    std::string last_folder_;
    std::deque<std::uint64_t> folder_starts_;  // the first chart of each folder in flight
  };

  void walk_files(const std::string& top) {
    FolderWalk walk(top);
    SlotFiller slots(*this);
    if (!walk_early(walk)) return;
    for (EarlyChart& chart : early_) {
      if (!slots.fill(chart.folder->path, chart.folder->files, chart.name, chart.stamps)) return;
    }
    early_ = {};
    early_folders_ = {};
    while (walk.next()) {
      if (!is_chart_file_name(walk.name())) continue;
      if (!slots.fill(walk.folder(), walk.folder_files(), walk.name(), std::nullopt)) return;
    }
    std::unique_lock lock(mutex_);
    slots.queue(lock);
    listed_ = walk.listed_folders();
    unlisted_ = walk.unlisted_folders();
    walk_over_ = true;
    queued_.notify_all();
    ready_.notify_one();
  }

  // Lists charts apart until the rows are read, or EARLY of them are, or
  // they hold EARLY_FOLDERS folders open; then waits for the rows and for
  // the readers to be done with them. False when the pass is stopping.
  bool walk_early(FolderWalk& walk) {
    early_.reserve(EARLY);
    bool rows_read = false;
    while (!rows_read && early_.size() < EARLY && early_folders_.size() < EARLY_FOLDERS &&
           walk.next()) {
      if (!is_chart_file_name(walk.name())) continue;
      if (early_folders_.empty() || early_folders_.back().path != walk.folder()) {
        early_folders_.push_back({walk.folder(), walk.folder_files()});
      }
      early_.push_back({&early_folders_.back(), std::string(walk.name()), std::nullopt});
      if (early_.size() % BATCH == 0) {
        std::lock_guard lock(mutex_);
        rows_read = stored_ != nullptr;
        list_early(early_.size());
      }
    }
    std::unique_lock lock(mutex_);
    list_early(early_.size());
    early_done_.wait(lock, [&] { return stopping_ || (stored_ != nullptr && early_busy_ == 0); });
    return !stopping_;
  }

  // With the lock held.
  void list_early(std::size_t end) {
    if (end == early_listed_) return;
    const bool idle = early_claimed_ == early_listed_;
    early_listed_ = end;
    if (idle) queued_.notify_one();
  }

  // Each notify comes after the lock is let go, so that the thread woken
  // does not wait for it at once.
  void read_files() {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    for (;;) {
      const StoredCharts* stored = nullptr;
      bool more = false;
      std::size_t early_first = 0;
      std::size_t early_end = 0;
      {
        std::unique_lock lock(mutex_);
        for (std::uint64_t i = first; i < end; ++i) slots_[i % WINDOW].read = true;
        if (first <= written_ && written_ < end) {
          lock.unlock();
          ready_.notify_one();
          lock.lock();
        }
        first = end = 0;
        const auto early_work = [&] {
          return stored_ == nullptr && early_claimed_ < early_listed_;
        };
        queued_.wait(lock,
                     [&] { return stopping_ || claimed_ < walked_ || early_work() || walk_over_; });
        if (stopping_) return;
        if (claimed_ < walked_) {
          first = claimed_;
          end = std::min(walked_, claimed_ + BATCH);
          claimed_ = end;
          more = claimed_ < walked_;
          stored = stored_;
        } else if (early_work()) {
          early_first = early_claimed_;
          early_end = std::min(early_listed_, early_claimed_ + BATCH);
          early_claimed_ = early_end;
          ++early_busy_;
          more = early_claimed_ < early_listed_;
        } else {
          return;  // the walk is over
        }
      }
      if (more) queued_.notify_one();
      if (early_first < early_end) {
        for (std::size_t i = early_first; i < early_end; ++i) {
          EarlyChart& chart = early_[i];
          chart.stamps = stamps_of(chart.folder->files, chart.name);
        }
        bool last = false;
        {
          std::lock_guard lock(mutex_);
          last = --early_busy_ == 0 && stored_ != nullptr;
        }
        if (last) early_done_.notify_all();
        continue;
      }
      // The slots from first to end are this thread's until marked read.
      for (std::uint64_t i = first; i < end; ++i) {
        ReadChart& chart = slots_[i % WINDOW].chart;
        read_chart(chart, *stored);
        // Its folder closes once no chart in flight has it open.
        chart.files = {};
      }
    }
  }

  template <class Work>
  void guard(const Work& work) noexcept {
    try {
      work();
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      ready_.notify_one();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    queued_.notify_all();
    early_done_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  std::vector<Slot> slots_;
  // Reserved once, so that readers may stat the charts listed while more are added.
  std::vector<EarlyChart> early_;
  std::deque<Folder> early_folders_;  // the walker's; never moved as it grows
  const StoredCharts* stored_ = nullptr;
  std::vector<std::string> listed_;
  std::vector<std::string> unlisted_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable room_;        // the walker waits for a free slot
  std::condition_variable queued_;      // readers wait for charts to read or stat
  std::condition_variable ready_;       // the writer waits for the next chart in order
  std::condition_variable early_done_;  // the walker waits for the rows, and the stats
  std::uint64_t walked_ = 0;            // charts queued by the walk
  std::uint64_t claimed_ = 0;           // charts taken by a reader
  std::uint64_t written_ = 0;           // charts the writer is done with, as the others see it
  std::size_t early_listed_ = 0;        // charts listed apart that readers may stat
  std::size_t early_claimed_ = 0;
  int early_busy_ = 0;  // readers stat'ing some of them
  // The writer's own: the next chart to hand out, the end of those found read.
  std::uint64_t next_out_ = 0;
  std::uint64_t read_end_ = 0;
  bool handed_out_ = false;
  bool walk_over_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

// Threads that read ahead when the pass is left to choose: three keep the
// inserts busy; where the index holds rows under the folder already, most of
// its charts are likely unchanged, and six keep up with their stats. More
// only add contention.
unsigned default_readers(sqlite::Connection& db, const std::string& top) {
  sqlite::Statement first =
      db.prepare("SELECT fullpath FROM main.charts WHERE fullpath >= ? ORDER BY fullpath LIMIT 1");
  first.bind(1, top);
  const bool indexed = first.step() && first.column_text_view(0).starts_with(top);
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 2 ? cores - 2 : 1u, 1u, indexed ? 6u : 3u);
}

// One pass over a folder tree: statements prepared once, one transaction.
class IndexPass {
 public:
  IndexPass(Database& db, const std::string& top, const IndexingHooks& hooks)
      : database_(db),
        db_(db.connection()),
        top_(top),
        rows_(db_),
        insert_chart_(db_.prepare(
            "INSERT INTO main.charts (fullpath, filename, chartname, day, month, year, hour, "
            "minute, place, country, file_size, file_mtime_ns, note_size, note_mtime_ns, "
            "can_calculate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
            "?15)")),
        update_chart_(db_.prepare(
            "UPDATE main.charts SET filename = ?2, chartname = ?3, day = ?4, "
            "month = ?5, year = ?6, hour = ?7, minute = ?8, place = ?9, country = ?10, "
            "file_size = ?11, file_mtime_ns = ?12, note_size = ?13, note_mtime_ns = ?14, "
            "can_calculate = ?15 WHERE fullpath = ?1")),
        delete_chart_(db_.prepare("DELETE FROM main.charts WHERE fullpath = ?")),
        hooks_(hooks) {
    sqlite::Statement size = db_.prepare("PRAGMA cache_size");
    if (size.step()) cache_size_ = size.column_int(0);
  }

  ~IndexPass() {
    if (finished_) return;
    // Ended by an exception: nothing of the walk is kept.
    try {
      finish(false);
    } catch (const Error&) {
    }
  }

  IndexPass(const IndexPass&) = delete;
  IndexPass& operator=(const IndexPass&) = delete;

  // Reads each chart on this thread as the walk reaches it.
  void walk_serially() {
    read_stored();
    FolderWalk walk(top_);
    ReadChart chart;
    while (walk.next()) {
      if (!is_chart_file_name(walk.name())) continue;
      if (hooks_.stop.stop_requested()) {
        counts_.cancelled = true;
        break;
      }
      chart.folder = walk.folder();
      chart.name = walk.name();
      chart.files = walk.folder_files();
      read_chart(chart, stored_);
      index_chart(chart);
      if (hooks_.progress) hooks_.progress(counts_.total, walk.folder());
    }
    if (!counts_.cancelled) walk_listed(walk.listed_folders(), walk.unlisted_folders());
  }

  // The same, with the charts read ahead on `readers` threads.
  void walk_reading_ahead(unsigned readers) {
    ReadAhead charts(top_, readers);
    read_stored();
    charts.compare_with(stored_);
    while (ReadChart* chart = charts.next()) {
      if (hooks_.stop.stop_requested()) {
        counts_.cancelled = true;
        return;
      }
      index_chart(*chart);
      if (hooks_.progress) hooks_.progress(counts_.total, chart->folder);
    }
    walk_listed(charts.listed_folders(), charts.unlisted_folders());
  }

  // Saves the walk's changes with one commit, or takes them all back; the
  // lookup table goes either way.
  void finish(bool keep) {
    finished_ = true;
    try {
      if (keep) remove_vanished();
      db_.exec("PRAGMA cache_size = " + std::to_string(cache_size_));
      if (!keep) db_.rollback();
      db_.exec("DROP TABLE IF EXISTS temp.pass_note_rows");
      db_.commit();
    } catch (...) {
      // A commit that fails (a full disk) may leave the transaction open.
      try {
        db_.rollback();
      } catch (const Error&) {
      }
      throw;
    }
  }

  const IndexCounts& counts() const { return counts_; }

 private:
  // The index's rows under the top, the spellings of a file merged first.
  void read_stored() {
    stored_.load(database_, top_);
    had_notes_ = db_.prepare("SELECT 1 FROM main.notes_fts LIMIT 1").step();
    // Writing many rows with SQLite's default 2 MB of pages spills them to
    // the file and reads them back; the pass keeps more, set once the stored
    // rows are read so that reading them fills none of it.
    db_.exec("PRAGMA cache_size = -" + std::to_string(PASS_CACHE_KB));
  }

  void index_chart(const ReadChart& chart) {
    ++counts_.total;
    const StoredCharts::Chart* old = chart.stored;
    if (old != nullptr) stored_.mark_seen(*old);
    if (chart.unchanged) {
      ++counts_.unchanged;
      ++counts_.indexed;
      // Not read again for its reason: only these few are.
      if (!stored_.calculable(*old)) {
        not_calculable(chart.path, refusal_of(chart.path, read_chart_file(chart.path)));
      }
      return;
    }
    if (!chart.record) {
      // Changed and no longer readable: what the row says is no longer true.
      if (old != nullptr) drop_row(chart.path);
      fail(chart.path, chart.error.empty() ? "not a chart file that can be read" : chart.error);
      return;
    }
    // A database failure from here on is no failed chart: it ends the pass.
    const bool note_failed = chart.note.exists && !chart.note.bytes;
    const std::optional<FileStat> note_stamp =
        chart.note.exists && !note_failed ? chart.note_stat : std::nullopt;
    sqlite::Statement& write = old != nullptr ? update_chart_ : insert_chart_;
    write.reset();
    const ChartIndexRecord& r = *chart.record;
    bind_chart_record(write, r);
    write.bind(15, std::int64_t{chart.calculable ? 1 : 0});
    bind_stat(write, 11, chart.stat);
    bind_stat(write, 13, note_stamp);
    write.step();
    // Earlier versions may have left a note without its chart's row; an
    // index that began the pass without notes (a new one) has none to drop.
    if (old != nullptr || had_notes_) delete_notes(r.fullpath);
    if (chart.note.bytes) {
      rows_.add_note(r.fullpath, note_text(*chart.note.bytes));
    }
    if (note_failed) {
      fail(join_path(chart.folder, chart_name_of(r.filename) + ".txt"),
           "the note beside the chart can't be read");
      return;
    }
    ++(old != nullptr ? counts_.updated : counts_.added);
    ++counts_.indexed;
    if (!chart.calculable) not_calculable(chart.path, chart.refusal);
  }

  void not_calculable(const std::string& path, const std::string& reason) {
    ++counts_.not_calculable;
    counts_.not_calculable_charts.push_back(
        {path, reason.empty() ? "no chart can be computed from it" : reason});
  }

  void drop_row(const std::string& path) {
    delete_chart_.reset();
    delete_chart_.bind(1, path);
    delete_chart_.step();
    delete_notes(path);
    remove_cached_charts(database_, {path});
  }

  static void bind_stat(sqlite::Statement& statement, int first,
                        const std::optional<FileStat>& stat) {
    if (stat) {
      statement.bind(first, stat->size).bind(first + 1, stat->mtime_ns);
    } else {
      statement.bind_null(first).bind_null(first + 1);
    }
  }

  void fail(const std::string& path, const std::string& reason) {
    ++counts_.failed;
    counts_.failures.push_back({path, reason});
  }

  void delete_notes(const std::string& fullpath) {
    if (!delete_notes_) {
      load_note_rows();
      delete_notes_ = db_.prepare(
          "DELETE FROM main.notes_fts WHERE rowid IN "
          "(SELECT note_rowid FROM temp.pass_note_rows WHERE fullpath = ?)");
    }
    delete_notes_->reset();
    delete_notes_->bind(1, fullpath);
    delete_notes_->step();
  }

  void walk_listed(const std::vector<std::string>& listed,
                   const std::vector<std::string>& unlisted) {
    for (const std::string& folder : listed) {
      listed_.emplace(without_trailing_separator(folder));
    }
    for (const std::string& folder : unlisted) {
      counts_.failures.push_back({folder, "the folder can't be opened"});
    }
    walk_complete_ = true;
  }

  // Whether the walk would have met the chart file at `path` had it been
  // there: its folder was listed, or is gone from a folder that was.
  bool walk_covers(std::string_view path) {
    const std::string_view top = without_trailing_separator(top_);
    std::string_view folder = folder_of(path);
    while (!folder.empty()) {
      if (listed_.count(std::string(without_trailing_separator(folder))) > 0) return true;
      if (folder.size() <= top.size() || path_exists(std::string(folder))) return false;
      folder = folder_of(folder);
    }
    return false;
  }

  // The rows of files the walk would have found and did not, with their
  // notes and cached charts.
  void remove_vanished() {
    if (!walk_complete_) return;
    std::vector<std::string> removed;
    stored_.for_each_unseen([&](const std::string& path) {
      if (!walk_covers(path)) return;
      delete_chart_.reset();
      delete_chart_.bind(1, path);
      delete_chart_.step();
      delete_notes(path);
      removed.push_back(path);
    });
    remove_cached_charts(database_, removed);
    counts_.removed = static_cast<long long>(removed.size());
  }

  // Lists the rows of the notes by path, once a pass first replaces or
  // removes one: the full-text table has no index on them. Lives in the
  // connection's temporary schema, never in the database file.
  void load_note_rows() {
    db_.exec("DROP TABLE IF EXISTS temp.pass_note_rows");
    db_.exec(
        "CREATE TEMP TABLE pass_note_rows (fullpath TEXT NOT NULL, note_rowid INTEGER NOT NULL, "
        "PRIMARY KEY (fullpath, note_rowid)) WITHOUT ROWID");
    db_.exec(
        "INSERT OR IGNORE INTO temp.pass_note_rows (fullpath, note_rowid) "
        "SELECT fullpath, rowid FROM main.notes_fts WHERE fullpath IS NOT NULL");
  }

  Database& database_;
  sqlite::Connection& db_;
  std::string top_;
  StoredCharts stored_;
  std::unordered_set<std::string> listed_;
  bool walk_complete_ = false;
  RowWriter rows_;
  sqlite::Statement insert_chart_;
  sqlite::Statement update_chart_;
  sqlite::Statement delete_chart_;
  std::optional<sqlite::Statement> delete_notes_;  // prepared once first needed
  bool had_notes_ = false;
  static constexpr int PASS_CACHE_KB = 32 * 1024;
  std::int64_t cache_size_ = -2000;  // the connection's own, put back at the end
  const IndexingHooks& hooks_;
  IndexCounts counts_;
  bool finished_ = false;
};

// The reason a database failure of a pass gives the user.
std::string not_saved_text(const sqlite::Failure& failure, const std::string& file) {
  const std::string name = file.empty() ? std::string("the index file") : file;
  switch (failure.cause()) {
    case sqlite::Failure::Cause::FULL:
      return "The disk is full: the index was left as it was.";
    case sqlite::Failure::Cause::READ_ONLY:
      return "The index file is read-only: the index was left as it was. Make " + name +
             " and its folder writable, then index again.";
    case sqlite::Failure::Cause::IO:
      return "The index file could not be written (" + std::string(failure.what()) +
             "): the index was left as it was.";
    case sqlite::Failure::Cause::BUSY:
      // Another window reading the index kept the pass from saving.
      return "The index is in use by another Orvanel window, which kept it from being saved: "
             "the index was left as it was. Try again when it has finished.";
    case sqlite::Failure::Cause::JOURNAL_LEFT:
      return failure.what();
    case sqlite::Failure::Cause::OTHER:
      break;
  }
  return "The index could not be saved (" + std::string(failure.what()) +
         "): the index was left as it was.";
}

IndexCounts run_pass(Database& db, const std::string& folder, bool rebuild,
                     const IndexingHooks& hooks) {
  sqlite::Connection& sql = db.connection();
  // Once for the whole pass: a lock held by another copy would otherwise make
  // every chart wait out the busy timeout and fail.
  bool waited = false;
  const auto waiting = [&] {
    waited = true;
    if (hooks.lock_wait) hooks.lock_wait(true);
  };
  if (!sql.begin_write(waiting)) throw IndexInUse();
  if (waited && hooks.lock_wait) hooks.lock_wait(false);
  std::optional<IndexPass> pass;
  std::string top;
  try {
    if (rebuild) {
      sql.exec("DELETE FROM charts");
      sql.exec("DELETE FROM notes_fts");
      clear_chart_cache(db);
    }
    // One spelling of the folder however it was typed (and of each stored
    // file, merged as the pass reads the rows).
    top = canonical_path(folder);
    pass.emplace(db, top, hooks);
  } catch (...) {
    sql.rollback();
    throw;
  }
  const unsigned readers = hooks.readers > 0 ? hooks.readers : default_readers(sql, top);
  if (readers == 1) {
    pass->walk_serially();
  } else {
    pass->walk_reading_ahead(readers);
  }
  if (hooks.stop.stop_requested()) {
    IndexCounts counts = pass->counts();
    counts.cancelled = true;
    pass->finish(false);
    return counts;
  }
  pass->finish(!pass->counts().cancelled);
  return pass->counts();
}

}  // namespace

IndexCounts run_indexing_pass(Database& db, const std::string& folder, bool rebuild,
                              const IndexingHooks& hooks) {
  if (hooks.stop.stop_requested()) {
    IndexCounts counts;
    counts.cancelled = true;
    return counts;
  }
  try {
    return run_pass(db, folder, rebuild, hooks);
  } catch (const sqlite::Failure& failure) {
    // A lock is IndexInUse (thrown before this) or a busy commit: both are
    // the other copy's doing, and the text says so.
    throw IndexNotSaved(not_saved_text(failure, db.connection().file_name()));
  }
}

}  // namespace orvanel
