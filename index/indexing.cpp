#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/chart_index.h"
#include "index/kept_charts.h"

namespace orvanel {

namespace {

// The folder's path as given, joined like the platform does it: no separator
// is doubled, nothing is normalised.
std::string join_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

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

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Opened without blocking and checked to be a regular file, so that a named
// pipe or a device in the note's place fails instead of hanging the pass.
// Opening first spares a separate existence test for the common cases, and
// opening relative to the folder being listed spares walking the whole path.
NoteFile read_note(int folder_fd, const std::string& name, const std::string& path) {
  const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return {path_exists(path), std::nullopt};
  }
  NoteFile note{true, std::nullopt};
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::string data(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
      if (size == data.size()) data.resize(data.size() * 2);
      const ssize_t got = ::read(fd, data.data() + size, data.size() - size);
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      size += static_cast<std::size_t>(got);
      // A regular file reads short only at its end.
      if (got == 0 || size < data.size()) {
        data.resize(size);
        note.bytes = std::move(data);
        break;
      }
    }
  }
  ::close(fd);
  return note;
}

// One pass over a folder tree: statements prepared once, one transaction.
class IndexPass {
 public:
  explicit IndexPass(Database& db)
      : db_(with_note_paths_loaded(db)),
        insert_chart_(db_.prepare(
            "INSERT OR IGNORE INTO main.charts (fullpath, filename, chartname, day, month, year, "
            "hour, minute, place, country) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
        has_note_(db_.prepare("SELECT 1 FROM temp.pass_note_paths WHERE fullpath = ?")),
        insert_note_(
            db_.prepare("INSERT INTO main.notes_fts (fullpath, note_content) VALUES (?, ?)")) {}

  ~IndexPass() {
    // The lookup table lives only as long as the pass.
    try {
      db_.exec("DROP TABLE IF EXISTS temp.pass_note_paths");
    } catch (const Error&) {
    }
  }

  IndexPass(const IndexPass&) = delete;
  IndexPass& operator=(const IndexPass&) = delete;

  void walk(const std::string& top) {
    struct Frame {
      std::string path;
      std::vector<std::string> subfolders;
      std::size_t next = 0;
    };
    std::vector<Frame> stack;
    Frame root{top, {}, 0};
    if (!visit_folder(root.path, root.subfolders)) return;
    stack.push_back(std::move(root));
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.subfolders.size()) {
        stack.pop_back();
        continue;
      }
      Frame child{join_path(frame.path, frame.subfolders[frame.next++]), {}, 0};
      if (visit_folder(child.path, child.subfolders)) stack.push_back(std::move(child));
    }
  }

  const IndexCounts& counts() const { return counts_; }

 private:
  // Indexes the folder's chart files in listing order and collects its
  // subfolders; false when the folder can't be listed.
  bool visit_folder(const std::string& folder, std::vector<std::string>& subfolders) {
    // An empty path names no folder (opendir would fail anyway; be explicit).
    if (folder.empty()) return false;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN || type == DT_LNK) {
        // Links to folders are neither followed nor files; other links are files.
        struct stat info {};
        const std::string path = join_path(folder, name);
        if (type == DT_UNKNOWN) {
          if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            type = DT_DIR;
          } else if (S_ISLNK(info.st_mode)) {
            type = DT_LNK;
          }
        }
        if (type == DT_LNK && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
      }
      if (type == DT_DIR) {
        subfolders.emplace_back(name);
      } else if (is_chart_file_name(name)) {
        index_chart(::dirfd(dir), folder, name);
      }
    }
    ::closedir(dir);
    return true;
  }

  void index_chart(int folder_fd, const std::string& folder, std::string_view name) {
    ++counts_.total;
    // The reader yields nothing for anything but a regular file, so a named
    // pipe or a device never blocks the pass.
    const std::optional<ChartIndexRecord> record = process_file_indexing(join_path(folder, name));
    if (!record) {
      ++counts_.failed;
      return;
    }
    try {
      store_chart(*record);
      const std::string note_name = chart_name_of(name) + ".txt";
      const NoteFile note = read_note(folder_fd, note_name, join_path(folder, note_name));
      if (note.exists) {
        if (!note.bytes) {
          ++counts_.failed;
          return;
        }
        if (!note_row_exists(record->fullpath)) {
          store_note(record->fullpath, normalize_line_ends(decode_utf8_lossy(*note.bytes)));
        }
      }
      ++counts_.indexed;
    } catch (const Error&) {
      ++counts_.failed;
    }
  }

  void store_chart(const ChartIndexRecord& r) {
    insert_chart_.reset();
    insert_chart_.bind(1, r.fullpath)
        .bind(2, r.filename)
        .bind(3, r.chartname)
        .bind(4, r.day)
        .bind(5, r.month)
        .bind(6, r.year)
        .bind(7, r.hour)
        .bind(8, r.minute)
        .bind(9, r.place)
        .bind(10, r.country);
    insert_chart_.step();
  }

  bool note_row_exists(const std::string& fullpath) {
    has_note_.reset();
    has_note_.bind(1, fullpath);
    const bool found = has_note_.step();
    has_note_.reset();
    return found;
  }

  void store_note(const std::string& fullpath, const std::string& text) {
    insert_note_.reset();
    insert_note_.bind(1, fullpath).bind(2, text);
    insert_note_.step();
    // Paths are unique within one walk, so the lookup table needs no new row.
  }

  // Copies once the paths that already have a note row: the full-text table
  // has no index on them. Lives in the connection's temporary schema, never in
  // the database file, and stays small in memory whatever the library's size.
  static Database& with_note_paths_loaded(Database& db) {
    db.exec("DROP TABLE IF EXISTS temp.pass_note_paths");
    db.exec("CREATE TEMP TABLE pass_note_paths (fullpath TEXT PRIMARY KEY) WITHOUT ROWID");
    db.exec(
        "INSERT OR IGNORE INTO temp.pass_note_paths (fullpath) "
        "SELECT fullpath FROM main.notes_fts WHERE fullpath IS NOT NULL");
    // Ends the read of the index file (the table above is temporary), so the
    // pass's first insert waits for another copy's write lock like any other
    // statement: a transaction that already read the file gets no wait.
    db.commit();
    return db;
  }

  Database& db_;
  Statement insert_chart_;
  Statement has_note_;
  Statement insert_note_;
  IndexCounts counts_;
};

}  // namespace

IndexCounts run_indexing_pass(Database& db, const std::string& folder, bool rebuild) {
  if (rebuild) {
    db.exec("DELETE FROM charts");
    db.exec("DELETE FROM notes_fts");
    clear_kept_charts(db);
    db.commit();
  }
  IndexCounts counts;
  {
    IndexPass pass(db);
    pass.walk(folder);
    counts = pass.counts();
  }
  db.commit();
  return counts;
}

IndexReport index_report(const IndexCounts& counts) {
  if (counts.total == 0) {
    return {true, "Indexing", "No .jhd files found in the selected folder."};
  }
  return {false, "Indexing Complete",
          "Total .jhd files: " + format_integer(counts.total) + "\nSuccessfully indexed: " +
              format_integer(counts.indexed) + "\nFailed: " + format_integer(counts.failed)};
}

void index_folder(Database& db, IndexingUi& ui, bool use_default_folder, bool rebuild) {
  std::optional<std::string> folder;
  if (use_default_folder) {
    std::optional<std::string> stored = read_setting(db, DEFAULT_FOLDER_KEY);
    if (stored && path_exists(*stored)) folder = std::move(stored);
  }
  if (!folder) {
    folder = ui.choose_folder();
    if (!folder) return;
    if (use_default_folder) write_setting(db, DEFAULT_FOLDER_KEY, *folder);
  }
  const IndexReport report = index_report(run_indexing_pass(db, *folder, rebuild));
  if (report.warning) {
    ui.show_warning(report.title, report.text);
  } else {
    ui.show_info(report.title, report.text);
  }
}

void rebuild_index(Database& db, IndexingUi& ui, bool use_default_folder) {
  if (ui.ask_yes_no("Rebuild Index",
                    "This will clear the current search database and rebuild it. Are you sure?")) {
    index_folder(db, ui, use_default_folder, true);
  }
}

}  // namespace orvanel
