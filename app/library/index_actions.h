#pragma once

#include <optional>
#include <string>

#include "app/common/platform.h"
#include "index/database.h"
#include "index/indexing.h"

// The indexing commands of the search tab: which folder to index, the
// rebuild question, and the message after a pass, asked and shown through the
// window's dialogs.
namespace orvanel {

// The stored default folder when `use_default_folder` is set and the folder
// still exists; otherwise the folder the user chooses, which is then stored as
// the default when `use_default_folder` is set. Nothing when the user cancels.
std::optional<std::string> choose_index_folder(Database& db, Dialogs& dialogs,
                                               bool use_default_folder);

// The message after a pass: a warning when no chart file was found.
struct IndexReport {
  bool warning = false;
  std::string title;
  std::string text;
};
IndexReport index_report(const IndexCounts& counts);
// After a pass with failures or charts that can't be calculated, the message
// offers "Show Failed Files", which lists each with its reason.
void show_index_report(Dialogs& dialogs, const IndexCounts& counts);
// One line for each file or folder that failed: "path: reason"; then, under
// "Indexed but can't be calculated:", one for each such chart.
std::string failures_text(const IndexCounts& counts);

// Whether the stored default folder is there to be indexed without asking.
bool default_folder_exists(Database& db);

// The rebuild question, naming what is dropped (every folder indexed before,
// `charts_now` charts) and the folder indexed after, when it is known; No is
// the answer Enter gives; true on yes.
std::string rebuild_question(std::size_t charts_now, const std::optional<std::string>& folder);
bool confirm_rebuild(Dialogs& dialogs, std::size_t charts_now,
                     const std::optional<std::string>& folder);

// Chooses the folder, runs one pass over it and reports the outcome. True
// when a pass ran, false when the user cancelled.
bool index_folder(Database& db, Dialogs& dialogs, bool use_default_folder, bool rebuild = false);
// Asks first, with No as the answer Enter gives; on yes, index_folder with
// the rebuild flag. True when the index was rebuilt. For the tests' own passes.
bool rebuild_index(Database& db, Dialogs& dialogs, bool use_default_folder);

}  // namespace orvanel
