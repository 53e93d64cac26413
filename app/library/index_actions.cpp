/*
 * Carries out the search tab's two commands, index and rebuild. Both settle on a folder, the
 * stored default or one the user picks, run a single pass over it and turn the pass's counts into
 * a message. A rebuild puts a question first and then takes the same path with the rebuild flag
 * set. Nothing in the index is touched before the pass starts, so cancelling at any earlier step
 * leaves it as it was.
 */
#include "app/library/index_actions.h"

#include <filesystem>
#include <system_error>

#include "app/common/locale_text.h"
#include "base/system_path.h"
#include "index/index_summary.h"
#include "index/setting_keys.h"

namespace orvanel {

namespace {

// Handed to index_summary as its number formatter, so counts in messages are grouped for the
// user's locale.
std::string grouped(long long count) { return count_text(count).toStdString(); }

}  // namespace

bool default_folder_exists(Database& db) {
  const std::optional<std::string> stored = read_setting(db, DEFAULT_FOLDER_KEY);
  std::error_code ignored;
  // With an error code, a path that can't be checked counts as missing instead of throwing, and
  // the user is asked.
  return stored && std::filesystem::exists(filesystem_path(*stored), ignored);
}

std::optional<std::string> choose_index_folder(Database& db, Dialogs& dialogs,
                                               bool use_default_folder) {
  if (use_default_folder && default_folder_exists(db)) return read_setting(db, DEFAULT_FOLDER_KEY);
  std::optional<std::string> chosen = dialogs.choose_folder("Select Folder with JHD Charts");
  // Stored before any pass runs, so the choice is kept even if the folder turns out to hold no
  // charts. A cancelled dialog leaves the old value alone.
  if (chosen && use_default_folder) write_setting(db, DEFAULT_FOLDER_KEY, *chosen);
  return chosen;
}

IndexReport index_report(const IndexCounts& counts) {
  if (counts.total == 0) {
    return {true, "Indexing", index_summary(counts, grouped)};
  }
  return {false, "Indexing Complete", index_summary(counts, grouped)};
}

std::string failures_text(const IndexCounts& counts) {
  std::string text;
  for (const IndexFailure& failure : counts.failures) {
    text += failure.path + ": " + failure.reason + "\n";
  }
  if (!counts.not_calculable_charts.empty()) {
    // The blank line only separates the two lists; with no failures the text starts at the
    // heading.
    if (!text.empty()) text += "\n";
    text += "Indexed but can't be calculated:\n";
    for (const IndexFailure& chart : counts.not_calculable_charts) {
      text += chart.path + ": " + chart.reason + "\n";
    }
  }
  return text;
}

void show_index_report(Dialogs& dialogs, const IndexCounts& counts) {
  const IndexReport report = index_report(counts);
  // Tested before the warning: a pass that found no chart may still have failures, such as a
  // folder that can't be opened, and those must stay reachable.
  if (!counts.failures.empty() || !counts.not_calculable_charts.empty()) {
    if (dialogs.show_info_offering(report.title, report.text, "Show Failed Files")) {
      dialogs.show_text("Failed Files", failures_text(counts));
    }
  } else if (report.warning) {
    dialogs.show_warning(report.title, report.text);
  } else {
    dialogs.show_info(report.title, report.text);
  }
}

bool index_folder(Database& db, Dialogs& dialogs, bool use_default_folder, bool rebuild) {
  const std::optional<std::string> folder = choose_index_folder(db, dialogs, use_default_folder);
  if (!folder) return false;
  show_index_report(dialogs, run_indexing_pass(db, *folder, rebuild));
  return true;
}

std::string rebuild_question(std::size_t charts_now, const std::optional<std::string>& folder) {
  const std::string held =
      charts_now == 1 ? "1 chart" : grouped(static_cast<long long>(charts_now)) + " charts";
  return "This will clear the current search database and rebuild it from one folder.\n\n"
         "Every folder indexed before is dropped from the index, which holds " +
         held + " now; only the charts of " +
         (folder ? *folder : std::string("the folder you choose next")) +
         " are indexed again.\n\nAre you sure?";
}

bool confirm_rebuild(Dialogs& dialogs, std::size_t charts_now,
                     const std::optional<std::string>& folder) {
  // No by default: Enter must not clear the index.
  return dialogs.ask_yes_no("Rebuild Index", rebuild_question(charts_now, folder),
                            DefaultAnswer::NO);
}

bool rebuild_index(Database& db, Dialogs& dialogs, bool use_default_folder) {
  // The same condition as in choose_index_folder, so the question names the folder that will be
  // used. Nothing here means a folder dialog follows the yes.
  const std::optional<std::string> folder = use_default_folder && default_folder_exists(db)
                                                ? read_setting(db, DEFAULT_FOLDER_KEY)
                                                : std::nullopt;
  if (!confirm_rebuild(dialogs, count_charts(db), folder)) return false;
  return index_folder(db, dialogs, use_default_folder, true);
}

}  // namespace orvanel
