#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/database.h"

namespace orvanel {

// Rows that name one chart file by several spellings ("tree/a.jhd",
// "./tree/a.jhd", "/home/a/tree/a.jhd"; on Windows "C:/…\a.jhd" beside
// "C:\…\a.jhd"), as earlier versions stored a folder as it was typed, become
// one row under the canonical spelling (canonical_chart_path: the folder's
// canonical_path and the name). The rows are shown to check() one by one, in
// the order the table gives them, by whoever reads them anyway; merge() then
// renames a row with another spelling when that spelling has no row yet, and
// removes it with its note and cached chart when it has. Rows whose folder is
// gone stay as they are, for the pass over their folder to remove. Nothing is
// committed here.
class PathSpellings {
 public:
  // Notes the row when its folder, as stored, is not the canonical spelling
  // of a folder that is there. One look at the file system per folder, not
  // per chart: the rows of a folder follow one another.
  void check(std::string_view path);
  // Whether check() noted any row, so that merge() has something to do.
  bool found() const { return !misspelt_.empty(); }
  void merge(Database& db) const;

 private:
  std::unordered_map<std::string, std::optional<std::string>> canonical_folders_;
  std::string last_folder_;
  const std::optional<std::string>* last_ = nullptr;  // the canonical spelling of last_folder_
  std::vector<std::string> misspelt_;
};

}  // namespace orvanel
