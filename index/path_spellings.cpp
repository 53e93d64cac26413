/*
 * Finds stored chart paths whose folder part differs from the folder's canonical spelling, and
 * brings the chart rows, note rows and cached charts in line. check() must have seen the rows
 * first and only collects paths; merge() then does the writing from that list. Between calls
 * check() keeps the last folder and a map of folders met, so the disk is asked once per folder.
 */
#include "index/path_spellings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "index/chart_cache.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

// Where a stored path's folder ends: its last separator.
std::size_t folder_end(std::string_view path) {
#ifdef _WIN32
  return path.find_last_of("/\\");
#else
  return path.rfind('/');
#endif
}

}  // namespace

void PathSpellings::check(std::string_view path) {
  const std::size_t end = folder_end(path);
  if (end == std::string_view::npos) return;
  // A file right under the root, "/a.jhd", has its separator at 0; its folder is then "/" and not
  // an empty string.
  const std::string_view folder = path.substr(0, end == 0 ? 1 : end);
  if (last_ == nullptr || folder != last_folder_) {
    last_folder_ = folder;
    auto [known, is_new] = canonical_folders_.try_emplace(last_folder_);
    if (is_new && stat_path(last_folder_).kind == PathKind::FOLDER) {
      known->second = canonical_path(last_folder_);
    }
    // The pointer survives later insertions, since an unordered_map doesn't move its elements when
    // it grows.
    last_ = &known->second;
  }
  // Gone, or spelt as it should be.
  if (!*last_ || **last_ == last_folder_) return;
  misspelt_.emplace_back(path);
}

void PathSpellings::merge(Database& db) const {
  if (misspelt_.empty()) return;
  sqlite::Connection& sql = db.connection();
  sqlite::Statement taken = sql.prepare("SELECT 1 FROM charts WHERE fullpath = ?");
  sqlite::Statement rename_chart = sql.prepare("UPDATE charts SET fullpath = ? WHERE fullpath = ?");
  sqlite::Statement rename_notes =
      sql.prepare("UPDATE notes_fts SET fullpath = ? WHERE fullpath = ?");
  sqlite::Statement remove_chart = sql.prepare("DELETE FROM charts WHERE fullpath = ?");
  sqlite::Statement remove_notes = sql.prepare("DELETE FROM notes_fts WHERE fullpath = ?");
  std::vector<std::string> uncached;
  for (const std::string& path : misspelt_) {
    const std::string canonical = canonical_chart_path(path);
    if (canonical == path) continue;
    // Asked afresh for each path, since a rename earlier in this loop may have taken the spelling:
    // of two misspellings of one file, the first is then renamed and the second removed.
    taken.bind(1, canonical);
    const bool has_row = taken.step();
    taken.reset();
    if (!has_row) {
      rename_chart.bind(1, canonical).bind(2, path);
      rename_chart.step();
      rename_chart.reset();
      rename_notes.bind(1, canonical).bind(2, path);
      rename_notes.step();
      rename_notes.reset();
    } else {
      remove_chart.bind(1, path);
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
