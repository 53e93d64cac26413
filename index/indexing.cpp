#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/file_system.h"
#include "base/folder_walk.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/chart_index.h"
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

// Opened without blocking and checked to be a regular file, so that a named
// pipe or a device in the note's place fails instead of hanging the pass.
// Opening first spares a separate existence test for the common cases, and
// opening relative to the folder being listed spares walking the whole path.
NoteFile read_note(const FolderWalk& walk, const std::string& name, const std::string& path) {
  InputFile file = walk.open_in_folder(name);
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

  void walk(const std::string& top) {
    FolderWalk walk(top);
    while (walk.next()) {
      if (!is_chart_file_name(walk.name())) continue;
      if (hooks_.stop.stop_requested()) {
        counts_.cancelled = true;
        break;
      }
      index_chart(walk);
      if (hooks_.progress) hooks_.progress(counts_.total, walk.folder());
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
  void index_chart(const FolderWalk& walk) {
    ++counts_.total;
    // The reader yields nothing for anything but a regular file, so a named
    // pipe or a device never blocks the pass.
    const std::optional<ChartIndexRecord> record = process_file_indexing(walk.path());
    if (!record) {
      ++counts_.failed;
      return;
    }
    try {
      rows_.add_chart(*record);
      const std::string note_name = chart_name_of(walk.name()) + ".txt";
      const NoteFile note = read_note(walk, note_name, join_path(walk.folder(), note_name));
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
    }
    pass.emplace(sql, hooks);
  } catch (...) {
    sql.rollback();
    throw;
  }
  pass->walk(folder);
  IndexCounts counts = pass->counts();
  if (hooks.stop.stop_requested()) counts.cancelled = true;
  pass->finish(!counts.cancelled);
  return counts;
}

}  // namespace orvanel
