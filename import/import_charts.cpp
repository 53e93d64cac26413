#include "import/import_charts.h"

#include <algorithm>

#include "atlas/atlas.h"
#include "base/error.h"
#include "base/file_system.h"
#include "index/added_charts.h"
#include "index/indexing.h"

namespace orvanel {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // The folder's own separator, so a Windows path stays in one style.
  const char separator = folder.find('\\') != std::string::npos ? '\\' : '/';
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + separator + name;
}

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
    taken_.insert(folded_file_name(file));
    taken_.insert(folded_file_name(stem + ".txt"));
    return path;
  }
}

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
  // Added to the index a batch at a time: a transaction per chart would wait
  // on the disk for each.
  constexpr std::size_t BATCH = 250;
  std::size_t indexed = 0;  // outcome.written[0, indexed) are in the index
  const auto add_to_index = [&] {
    std::vector<std::string> paths;
    for (std::size_t i = indexed; i < outcome.written.size(); ++i) {
      paths.push_back(outcome.written[i].chart_path);
    }
    if (paths.empty()) return;
    try {
      const std::vector<bool> added = add_chart_files(db, paths);
      for (std::size_t i = 0; i < added.size(); ++i) {
        if (!added[i]) outcome.written[indexed + i].index_problem = "the index could not read it.";
      }
    } catch (const IndexInUse&) {
      throw;
    } catch (const Error& error) {
      for (std::size_t i = indexed; i < outcome.written.size(); ++i) {
        outcome.written[i].index_problem =
            std::string("it could not be added to the index: ") + error.what();
      }
    }
    indexed = outcome.written.size();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (hooks.cancelled && hooks.cancelled()) {
      outcome.cancelled = true;
      break;
    }
    const BirthRow& row = *rows[i];
    ImportedChart imported;
    imported.row_number = row.row_number;
    imported.chart_path = namer.next(row.chart.name);
    try {
      write_new_chart_file(row.chart, imported.chart_path);
    } catch (const Error& error) {
      add_to_index();  // what was written before stays findable
      throw Error("Row " + std::to_string(row.row_number) + ": " + error.what());
    }
    if (!row.note.empty() &&
        create_new_file(note_path_of(imported.chart_path), row.note) == CreateResult::EXISTS) {
      imported.index_problem = "its note was not written: a file of its name appeared.";
    }
    outcome.written.push_back(std::move(imported));
    if (outcome.written.size() - indexed == BATCH) add_to_index();
    if (hooks.progress) hooks.progress(i + 1, rows.size());
  }
  add_to_index();
  return outcome;
}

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
    if (create_new_file(path, text) == CreateResult::CREATED) return path;
  }
}

}  // namespace orvanel
