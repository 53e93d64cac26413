#include "index/path_spellings.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "base/folder_walk.h"
#include "index/chart_cache.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

// Where a stored path's folder ends: its last separator.
std::size_t folder_end(const std::string& path) {
#ifdef _WIN32
  return path.find_last_of("/\\");
#else
  return path.rfind('/');
#endif
}

}  // namespace

void merge_path_spellings(Database& db) {
  sqlite::Connection& sql = db.connection();
  std::vector<std::pair<std::int64_t, std::string>> rows;
  std::unordered_set<std::string> stored;
  {
    sqlite::Statement all = sql.prepare("SELECT id, fullpath FROM charts");
    while (all.step()) {
      rows.emplace_back(all.column_int(0), all.column_text(1));
      stored.insert(rows.back().second);
    }
  }
  // One look at the file system per folder, not per chart: its canonical
  // spelling, or nothing when it is gone.
  std::unordered_map<std::string, std::optional<std::string>> canonical_folders;
  sqlite::Statement rename_chart = sql.prepare("UPDATE charts SET fullpath = ? WHERE id = ?");
  sqlite::Statement rename_notes =
      sql.prepare("UPDATE notes_fts SET fullpath = ? WHERE fullpath = ?");
  sqlite::Statement remove_chart = sql.prepare("DELETE FROM charts WHERE id = ?");
  sqlite::Statement remove_notes = sql.prepare("DELETE FROM notes_fts WHERE fullpath = ?");
  std::vector<std::string> uncached;
  for (const auto& [id, path] : rows) {
    const std::size_t end = folder_end(path);
    if (end == std::string::npos) continue;
    const std::string folder = end == 0 ? path.substr(0, 1) : path.substr(0, end);
    auto [known, is_new] = canonical_folders.try_emplace(folder);
    if (is_new && stat_path(folder).kind == PathKind::FOLDER) {
      known->second = canonical_path(folder);
    }
    if (!known->second) continue;
    const std::string canonical = join_path(*known->second, path.substr(end + 1));
    if (canonical == path) continue;
    if (stored.insert(canonical).second) {
      rename_chart.bind(1, canonical).bind(2, id);
      rename_chart.step();
      rename_chart.reset();
      rename_notes.bind(1, canonical).bind(2, path);
      rename_notes.step();
      rename_notes.reset();
    } else {
      remove_chart.bind(1, id);
      remove_chart.step();
      remove_chart.reset();
      remove_notes.bind(1, path);
      remove_notes.step();
      remove_notes.reset();
    }
    stored.erase(path);
    // Cached under its old spelling: computed again under the new one.
    uncached.push_back(path);
  }
  remove_cached_charts(db, uncached);
}

}  // namespace orvanel
