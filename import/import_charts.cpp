/*
 * Writes rows as chart files, each with a text note beside it if the row has one, adds them to the
 * index, and saves held rows to a CSV of their own. write_imported_charts works in batches:
 * ChartNamer gives each row a free name, the files of the batch are created together, and the
 * charts that were made are then indexed. A cancel or a failure ends the import, but files already
 * made stay and are listed in the outcome along with any problem.
 */
#include "import/import_charts.h"

#include <algorithm>

#include "atlas/atlas.h"
#include "base/error.h"
#include "base/file_system.h"
#include "index/added_charts.h"
#include "index/indexing.h"

namespace orvanel {

namespace {

// The empty folder has to be dealt with first, since back() needs at least one character.
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // The folder's own separator, so a Windows path stays in one style.
  const char separator = folder.find('\\') != std::string::npos ? '\\' : '/';
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + separator + name;
}

// Folds ASCII letters only, so that "Ravi.JHD" and "ravi.jhd" count as one name, as they do on
// file systems that ignore case.
std::string folded_file_name(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return name;
}

std::string without_extension(const std::string& file_name) {
  return file_name.substr(0, file_name.size() - 4);  // ".jhd"
}

}  // namespace

ChartNamer::ChartNamer(std::string folder) : folder_(std::move(folder)) {
  FolderListing listing(folder_);
  while (const std::optional<FolderEntry> entry = listing.next()) {
    taken_.insert(folded_file_name(std::string(entry->name)));
  }
}

// With a base of "Ravi" this tries Ravi.jhd, Ravi (2).jhd, Ravi (3).jhd and so on. A stem is free
// only when neither its .jhd nor its .txt is in use, because a chart and its note share it.
std::string ChartNamer::next(const std::string& person_name) {
  const std::string base = without_extension(chart_file_name(person_name));
  for (int n = 1;; ++n) {
    const std::string stem = n == 1 ? base : base + " (" + std::to_string(n) + ")";
    const std::string file = stem + ".jhd";
    const std::string path = joined(folder_, file);
    if (taken_.contains(folded_file_name(file)) ||
        taken_.contains(folded_file_name(stem + ".txt")) || path_exists(path) ||
        path_exists(joined(folder_, stem + ".txt"))) {
      continue;
    }
    // The files of a batch are not on the disk while names are still being given out, so without
    // this two people of one name would get the same path.
    taken_.insert(folded_file_name(file));
    taken_.insert(folded_file_name(stem + ".txt"));
    return path;
  }
}

// Needs a path ending in a four-character extension, as ChartNamer::next returns.
std::string note_path_of(const std::string& chart_path) {
  return chart_path.substr(0, chart_path.size() - 4) + ".txt";
}

ImportOutcome write_imported_charts(const std::vector<const BirthRow*>& rows,
                                    const std::string& folder, Database& db,
                                    const ImportHooks& hooks) {
  ImportOutcome outcome;
  if (!rows.empty() && !path_exists(folder) && !create_folders(folder)) {
    throw Error("Can't make the folder " + folder + ".");
  }
  ChartNamer namer(folder);
  // A batch of rows at a time: their files synced to the disk together and
  // added to the index in one transaction, since waiting on the disk for
  // each chart would take minutes for a few thousand.
  constexpr std::size_t BATCH = 250;
  std::size_t next = 0;
  while (next < rows.size() && !outcome.cancelled && outcome.failure.empty()) {
    std::vector<NewFile> files;
    std::vector<ImportedChart> batch;
    std::vector<std::size_t> note_of;  // per chart of the batch, its note in `files`, or npos
    for (; next < rows.size() && batch.size() < BATCH; ++next) {
      if (hooks.cancelled && hooks.cancelled()) {
        // The break leaves only the inner loop: charts gathered so far are still written and
        // indexed before the outer loop stops.
        outcome.cancelled = true;
        break;
      }
      const BirthRow& row = *rows[next];
      try {
        check_new_chart(row.chart);
      } catch (const Error& error) {
        outcome.failure = "Row " + std::to_string(row.row_number) + ": " + error.what();
        break;
      }
      ImportedChart chart;
      chart.row_number = row.row_number;
      chart.chart_path = namer.next(row.chart.name);
      files.push_back({chart.chart_path, chart_file_text(row.chart)});
      // Has to come before the note is added, when files.size() is the index the note will get.
      // For three charts with notes on the first and third, files holds chart, note, chart, chart,
      // note, and note_of is 1, npos, 4.
      note_of.push_back(row.note.empty() ? std::string::npos : files.size());
      if (!row.note.empty()) files.push_back({note_path_of(chart.chart_path), row.note});
      batch.push_back(std::move(chart));
    }
    std::vector<CreateResult> created;
    try {
      created = create_new_files(files);
    } catch (const Error& error) {
      outcome.failure = error.what();
      break;
    }
    std::vector<std::string> paths;
    std::vector<ImportedChart> written;
    std::size_t at = 0;  // the chart's place in `files`
    for (std::size_t i = 0; i < batch.size(); ++i) {
      ImportedChart& chart = batch[i];
      const bool chart_made = created[at] == CreateResult::CREATED;
      const bool note_made =
          note_of[i] == std::string::npos || created[note_of[i]] == CreateResult::CREATED;
      // In that example the steps are 2, 1 and 2, which finds the charts at 0, 2 and 3. It must
      // come before the continue below, or the next chart would be looked up in the wrong place.
      at += note_of[i] == std::string::npos ? 1u : 2u;
      if (!chart_made) {
        // Made by someone else since the folder was listed: theirs, not ours.
        if (outcome.failure.empty()) {
          outcome.failure = "Row " + std::to_string(chart.row_number) + ": " + chart.chart_path +
                            " appeared while the import ran and was left as it is.";
        }
        continue;
      }
      if (!note_made) chart.problem = "its note was not written: a file of its name appeared.";
      // paths and written grow together, so that added[i] below belongs to written[i].
      paths.push_back(chart.chart_path);
      written.push_back(std::move(chart));
    }
    try {
      const std::vector<bool> added = add_chart_files(db, paths);
      for (std::size_t i = 0; i < added.size(); ++i) {
        written[i].indexed = added[i];
        if (!added[i]) written[i].problem = "the index could not read it.";
      }
    } catch (const Error& error) {  // IndexInUse too: the files stay, unindexed
      for (ImportedChart& chart : written) {
        chart.problem = std::string("it could not be added to the index: ") + error.what();
      }
    }
    for (ImportedChart& chart : written) outcome.written.push_back(std::move(chart));
    if (hooks.progress && !written.empty()) hooks.progress(next, rows.size());
  }
  return outcome;
}

// The cells go out as they were read, under the table's own header and delimiter, but in UTF-8
// with a byte-order mark whatever encoding the source had.
std::string write_held_file(const std::string& csv_path, const CsvTable& table,
                            const std::vector<const BirthRow*>& held) {
  std::vector<std::vector<std::string>> cells;
  for (const BirthRow* row : held) cells.push_back(row->cells);
  const std::string text = csv_text(table.header, cells, table.delimiter);
  std::string stem = csv_path;
  if (stem.size() > 4 && folded_file_name(stem.substr(stem.size() - 4)) == ".csv") {
    stem.resize(stem.size() - 4);
  }
  for (int n = 1;; ++n) {
    const std::string path =
        stem + ".held" + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".csv";
    // Any other result moves on to the next number: clients.csv gives clients.held.csv, then
    // clients.held (2).csv.
    if (create_new_file(path, text) == CreateResult::CREATED) return path;
  }
}

}  // namespace orvanel
