#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/file_system.h"
#include "base/folder_walk.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/chart_index.h"
#include "index/kept_charts.h"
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

// A note beside a chart: missing, present and read whole, or present but
// unreadable.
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
      return {true, file.read_rest()};
    case OpenResult::FOLDER:
    case OpenResult::NOT_A_FILE:
    case OpenResult::UNREADABLE:
      break;
  }
  return {true, std::nullopt};
}

// Opened relative to the folder being listed, which spares walking the whole path.
NoteFile read_note(const FolderWalk& walk, const std::string& name, const std::string& path) {
  return note_of(walk.open_in_folder(name), path);
}

// By the note's whole path, for the threads that read ahead of the walk (the
// walk's open folder has moved on by then).
NoteFile read_note_at(const std::string& path) { return note_of(InputFile(path), path); }

// One chart file of the walk with what was read of it and of its note.
struct ReadChart {
  std::string path;
  std::string folder;
  std::optional<ChartIndexRecord> record;
  NoteFile note;  // read only when the chart was
};

// Reads the charts of a walk ahead of the one thread that writes them: one
// thread walks the tree and queues the chart files in the walk's order,
// several read them (chart and note) in any order, and next() hands them
// out again in the walk's order. At most WINDOW charts are queued or read
// and not yet written, so memory stays flat whatever the library's size.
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

 private:
  static constexpr std::uint64_t WINDOW = 512;
  static constexpr std::uint64_t BATCH = 8;  // charts a reader takes at once

  struct Slot {
    ReadChart chart;
    bool read = false;
  };

  void walk_files(const std::string& top) {
    FolderWalk walk(top);
    while (walk.next()) {
      if (!is_chart_file_name(walk.name())) continue;
      std::unique_lock lock(mutex_);
      room_.wait(lock, [&] { return stopping_ || walked_ - written_ < WINDOW; });
      if (stopping_) return;
      Slot& slot = slots_[walked_ % WINDOW];
      slot.chart.path = walk.path();
      slot.chart.folder = walk.folder();
      slot.read = false;
      ++walked_;
      if (walked_ - claimed_ == 1) queued_.notify_one();
    }
    std::lock_guard lock(mutex_);
    walk_over_ = true;
    queued_.notify_all();
    ready_.notify_one();
  }

  void read_files() {
    for (;;) {
      std::uint64_t first = 0;
      std::uint64_t end = 0;
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return stopping_ || claimed_ < walked_ || walk_over_; });
        if (stopping_ || claimed_ == walked_) return;  // only once the walk is over
        first = claimed_;
        end = std::min(walked_, claimed_ + BATCH);
        claimed_ = end;
        if (claimed_ < walked_) queued_.notify_one();
      }
      // The slots from first to end are this thread's until marked read.
      for (std::uint64_t i = first; i < end; ++i) read_chart(slots_[i % WINDOW].chart);
      std::lock_guard lock(mutex_);
      for (std::uint64_t i = first; i < end; ++i) slots_[i % WINDOW].read = true;
      if (first <= written_ && written_ < end) ready_.notify_one();
    }
  }

  static void read_chart(ReadChart& chart) {
    // The reader yields nothing for anything but a regular file, so a named
    // pipe or a device never blocks the pass.
    chart.record = process_file_indexing(chart.path);
    chart.note = {};
    if (!chart.record) return;
    chart.note =
        read_note_at(join_path(chart.folder, chart_name_of(file_name_of(chart.path)) + ".txt"));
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
    for (std::thread& thread : threads_) thread.join();
  }

  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable room_;    // the walker waits for a free slot
  std::condition_variable queued_;  // readers wait for charts to read
  std::condition_variable ready_;   // the writer waits for the next chart in order
  std::uint64_t walked_ = 0;        // charts queued by the walk
  std::uint64_t claimed_ = 0;       // charts taken by a reader
  std::uint64_t written_ = 0;       // charts the writer is done with, as the others see it
  // The writer's own: the next chart to hand out, the end of those found read.
  std::uint64_t next_out_ = 0;
  std::uint64_t read_end_ = 0;
  bool handed_out_ = false;
  bool walk_over_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

// Threads that read ahead when the pass is left to choose: enough to keep the
// inserts busy; more only add contention.
unsigned default_readers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 2 ? cores - 2 : 1u, 1u, 3u);
}

// One pass over a folder tree: statements prepared once, one transaction.
class IndexPass {
 public:
  IndexPass(sqlite::Connection& db, const IndexingHooks& hooks)
      : db_(with_note_paths_loaded(db)),
        rows_(db_),
        has_note_(db_.prepare("SELECT 1 FROM temp.pass_note_paths WHERE fullpath = ?")),
        hooks_(hooks) {}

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
  void walk_serially(const std::string& top) {
    FolderWalk walk(top);
    while (walk.next()) {
      if (!is_chart_file_name(walk.name())) continue;
      if (hooks_.stop.stop_requested()) {
        counts_.cancelled = true;
        break;
      }
      const std::optional<ChartIndexRecord> record = process_file_indexing(walk.path());
      index_chart(record, [&] {
        const std::string note_name = chart_name_of(walk.name()) + ".txt";
        return read_note(walk, note_name, join_path(walk.folder(), note_name));
      });
      if (hooks_.progress) hooks_.progress(counts_.total, walk.folder());
    }
  }

  // The same, with the charts read ahead on `readers` threads.
  void walk_reading_ahead(const std::string& top, unsigned readers) {
    ReadAhead charts(top, readers);
    while (ReadChart* chart = charts.next()) {
      if (hooks_.stop.stop_requested()) {
        counts_.cancelled = true;
        break;
      }
      index_chart(chart->record, [&] { return std::move(chart->note); });
      if (hooks_.progress) hooks_.progress(counts_.total, chart->folder);
    }
  }

  // Saves the walk's rows with one commit, or takes them all back; the lookup
  // table goes either way.
  void finish(bool keep) {
    finished_ = true;
    if (!keep) db_.rollback();
    try {
      db_.exec("DROP TABLE IF EXISTS temp.pass_note_paths");
    } catch (const Error&) {
    }
    db_.commit();
  }

  const IndexCounts& counts() const { return counts_; }

 private:
  // `record` is what the index reader made of the chart file (nothing when it
  // can't be used: the reader never blocks on a pipe or a device); `note`
  // gives its note once its row is in.
  template <class NoteSource>
  void index_chart(const std::optional<ChartIndexRecord>& record, const NoteSource& note_of) {
    ++counts_.total;
    if (!record) {
      ++counts_.failed;
      return;
    }
    try {
      rows_.add_chart(*record);
      const NoteFile note = note_of();
      if (note.exists) {
        if (!note.bytes) {
          ++counts_.failed;
          return;
        }
        // Paths are unique within one walk, so the lookup table needs no new row.
        if (!note_row_exists(record->fullpath)) {
          rows_.add_note(record->fullpath, normalize_line_ends(decode_utf8_lossy(*note.bytes)));
        }
      }
      ++counts_.indexed;
    } catch (const Error&) {
      ++counts_.failed;
    }
  }

  bool note_row_exists(const std::string& fullpath) {
    has_note_.reset();
    has_note_.bind(1, fullpath);
    const bool found = has_note_.step();
    has_note_.reset();
    return found;
  }

  // Copies once the paths that already have a note row: the full-text table
  // has no index on them. Lives in the connection's temporary schema, never in
  // the database file, and stays small in memory whatever the library's size.
  static sqlite::Connection& with_note_paths_loaded(sqlite::Connection& db) {
    db.exec("DROP TABLE IF EXISTS temp.pass_note_paths");
    db.exec("CREATE TEMP TABLE pass_note_paths (fullpath TEXT PRIMARY KEY) WITHOUT ROWID");
    db.exec(
        "INSERT OR IGNORE INTO temp.pass_note_paths (fullpath) "
        "SELECT fullpath FROM main.notes_fts WHERE fullpath IS NOT NULL");
    return db;
  }

  sqlite::Connection& db_;
  RowWriter rows_;
  sqlite::Statement has_note_;
  const IndexingHooks& hooks_;
  IndexCounts counts_;
  bool finished_ = false;
};

}  // namespace

IndexCounts run_indexing_pass(Database& db, const std::string& folder, bool rebuild,
                              const IndexingHooks& hooks) {
  if (hooks.stop.stop_requested()) return IndexCounts{.cancelled = true};
  sqlite::Connection& sql = db.connection();
  // Once for the whole pass: a lock held by another copy would otherwise make
  // every chart wait out the busy timeout and fail.
  if (!sql.begin_write()) throw IndexInUse();
  std::optional<IndexPass> pass;
  try {
    if (rebuild) {
      sql.exec("DELETE FROM charts");
      sql.exec("DELETE FROM notes_fts");
      clear_kept_charts(db);
    }
    pass.emplace(sql, hooks);
  } catch (...) {
    sql.rollback();
    throw;
  }
  const unsigned readers = hooks.readers > 0 ? hooks.readers : default_readers();
  if (readers == 1) {
    pass->walk_serially(folder);
  } else {
    pass->walk_reading_ahead(folder, readers);
  }
  IndexCounts counts = pass->counts();
  if (hooks.stop.stop_requested()) counts.cancelled = true;
  pass->finish(!counts.cancelled);
  return counts;
}

}  // namespace orvanel
