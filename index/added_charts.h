#pragma once

#include <string>
#include <vector>

#include "index/database.h"

// Chart files added to the index one at a time, outside a pass, and the
// places the indexed charts were born in.
namespace orvanel {

// Adds one chart file, and the note beside it, as an indexing pass would, and
// commits. False when the index reader can't use the file (nothing is added);
// a chart already in the index is kept as it is. Throws IndexInUse when
// another copy holds the write lock.
bool add_chart_file(Database& db, const std::string& path);
// As add_chart_file for each path, in one transaction (a commit per chart
// would wait on the disk for each); per path, whether it was added.
std::vector<bool> add_chart_files(Database& db, const std::vector<std::string>& paths);

// A place that charts of the index were born in, with one of those charts,
// whose file gives its coordinates and zone.
struct IndexedPlace {
  std::string place;
  std::string country;
  std::string fullpath;

  friend bool operator==(const IndexedPlace&, const IndexedPlace&) = default;
};

// Each place and country of the indexed charts once, the most charts first.
std::vector<IndexedPlace> indexed_places(Database& db);

}  // namespace orvanel
