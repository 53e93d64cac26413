#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "import/birth_rows.h"
#include "import/csv_file.h"
#include "index/database.h"

// Writing the rows that are not held as chart files with their notes, each
// added to the index at once, and the held rows as a CSV file to mend.
namespace orvanel {

// Chooses each new chart's file name in a folder: "Ravi Kumar.jhd", then
// "Ravi Kumar (2).jhd" and on, never one that exists there (as a chart or a
// note) or that an earlier row was given, letter case aside as Windows
// compares names. The folder is listed once.
class ChartNamer {
 public:
  explicit ChartNamer(std::string folder);
  // The path of the next chart for the person.
  std::string next(const std::string& person_name);

 private:
  std::string folder_;
  std::set<std::string> taken_;  // folded file names
};

// The note beside a chart file: its path with ".txt" for ".jhd".
std::string note_path_of(const std::string& chart_path);

struct ImportedChart {
  std::size_t row_number = 0;
  std::string chart_path;
  bool indexed = false;
  std::string problem;  // what went wrong beside it: its note, or the index; empty when nothing
};

struct ImportHooks {
  // After each batch of rows written.
  std::function<void(std::size_t done, std::size_t total)> progress;
  std::function<bool()> cancelled;  // asked before each row
};

struct ImportOutcome {
  std::vector<ImportedChart> written;
  bool cancelled = false;
  std::string failure;  // why it stopped at a row whose chart could not be written
};

// Writes each row (none held) into `folder`, made first when missing: the
// chart, then its note when it has one; both are added to `db` a batch of
// rows at a time. A row whose file can't be written ends the import with
// `failure` naming it; cancelled or failed, the rows written so far stay
// written and indexed. A chart the index could not take (another Orvanel
// holding it, say) says so in its `problem`. Throws orvanel::Error
// only when the folder can't be made.
ImportOutcome write_imported_charts(const std::vector<const BirthRow*>& rows,
                                    const std::string& folder, Database& db,
                                    const ImportHooks& hooks = {});

// "clients.held.csv" beside "clients.csv" ("clients.held (2).csv" when that
// exists: a mended file is never overwritten), holding the held rows in the
// file's own columns and delimiter; returns its path.
std::string write_held_file(const std::string& csv_path, const CsvTable& table,
                            const std::vector<const BirthRow*>& held);

}  // namespace orvanel
