#include "index/path_spellings.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/file_system.h"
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
  // The rows whose folder, as stored, is not its canonical spelling. One look
  // at the file system per folder, not per chart: the rows of a folder follow
  // one another.
  std::vector<std::pair<std::int64_t, std::string>> misspelt;
  {
    std::unordered_map<std::string, std::optional<std::string>> canonical_folders;
    std::string last_folder;
    const std::optional<std::string>* last = nullptr;
    sqlite::Statement all = sql.prepare("SELECT id, fullpath FROM charts");
    while (all.step()) {
      const std::string path = all.column_text(1);
      const std::size_t end = folder_end(path);
      if (end == std::string::npos) continue;
      const std::string_view folder = std::string_view(path).substr(0, end == 0 ? 1 : end);
      if (last == nullptr || folder != last_folder) {
        last_folder = folder;
        auto [known, is_new] = canonical_folders.try_emplace(last_folder);
        if (is_new && stat_path(last_folder).kind == PathKind::FOLDER) {
          known->second = canonical_path(last_folder);
        }
        last = &known->second;
      }
      // Gone, or spelt as it should be.
      if (!*last || **last == last_folder) continue;
      misspelt.emplace_back(all.column_int(0), path);
    }
  }
  if (misspelt.empty()) return;
  sqlite::Statement taken = sql.prepare("SELECT 1 FROM charts WHERE fullpath = ?");
  sqlite::Statement rename_chart = sql.prepare("UPDATE charts SET fullpath = ? WHERE id = ?");
  sqlite::Statement rename_notes =
      sql.prepare("UPDATE notes_fts SET fullpath = ? WHERE fullpath = ?");
  sqlite::Statement remove_chart = sql.prepare("DELETE FROM charts WHERE id = ?");
  sqlite::Statement remove_notes = sql.prepare("DELETE FROM notes_fts WHERE fullpath = ?");
  std::vector<std::string> uncached;
  for (const auto& [id, path] : misspelt) {
    const std::string canonical = canonical_chart_path(path);
    if (canonical == path) continue;
    taken.bind(1, canonical);
    const bool has_row = taken.step();
    taken.reset();
    if (!has_row) {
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
    // Cached under its old spelling: computed again under the new one.
    uncached.push_back(path);
  }
  remove_cached_charts(db, uncached);
}

}  // namespace orvanel
