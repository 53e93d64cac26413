#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/common/window_context.h"
#include "index/database.h"
#include "index/search.h"
#include "match/comprehensive_match.h"

class QWidget;

namespace orvanel {

class ImportDialog;
class IndexProgress;
class IndexRun;
class MatchmakingTab;
class NewChartDialog;
class SearchTab;
struct IndexOutcome;

// Why a search of these filters finds nothing whatever the index holds:
// "Year From 1995 is after Year To 1990, ..."; empty when it may find charts.
QString empty_year_range(const SearchFilters& filters);

// Why `path` can't be the chart program: no regular file, a .exe that is no
// Windows program, or (outside Windows) a file that may not be run; nothing
// when it can be.
std::optional<std::string> not_a_program(const std::string& path);

// The chart library's job: indexing in the background, the search and its
// notes, the chart program, New Chart and Import Birth Details, and charts
// handed to matchmaking.
class LibraryController : public QObject {
 public:
  // `window` is the parent of the dialogs it opens.
  LibraryController(WindowContext& context, QWidget& window, SearchTab& tab,
                    MatchmakingTab& couple);
  ~LibraryController() override;

  // Whether the search tab starts with the "Remember/Use Default Folder" box ticked.
  static bool use_default_folder_setting(Database& database);

  void load_as_boy();
  void load_as_girl();
  // Both run the pass in the background with a progress display, the search
  // tab disabled meanwhile; one pass at a time.
  void rebuild_index();
  void index_folder(bool rebuild = false);
  // Keeps the "Remember/Use Default Folder" box's state as a setting.
  void set_use_default_folder(bool use);
  bool indexing() const { return index_run_ != nullptr; }
  // Where passes show their progress from now on (the window's own dialog
  // until then); it must outlive the controller.
  void use_index_progress(IndexProgress& progress) { index_progress_ = &progress; }
  void search();
  void show_note();
  void set_jhora_path();
  std::optional<std::string> get_jhora_path();
  void open_chart();
  // The stored default folder beside the box, and on the index button when used.
  void show_default_folder();

  // New Chart (beside each file choice, and on the search tab): the chart
  // written is added to the index at once and, for a side, chosen for it.
  void new_chart(std::optional<Side> side);
  // Import Birth Details (the search tab): a spreadsheet's CSV file of
  // clients into charts, each added to the index; the search tab then lists
  // those imported.
  void import_birth_details();

  // How the dialogs are run (exec() when not set); tests work them instead.
  std::function<int(NewChartDialog&)> run_new_chart_dialog;
  std::function<int(ImportDialog&)> run_import_dialog;
  // The search whose results are now listed and how many it found, or
  // nothing when none are (the ranking's pool). Set by whoever wires the window.
  std::function<void(const std::optional<SearchFilters>& filters, std::size_t charts)>
      results_listed;
  // The index holds other charts now (a pass ended, a chart was written).
  std::function<void()> index_changed;

 private:
  void connect_tab();
  // Hands the selected search result to matchmaking as that side's chart.
  void load_selected_as(Side side);
  void index_ended(const IndexOutcome& outcome, bool rebuild);
  // The search results are gone: the pool is the whole index again.
  void clear_search_results();
  // The search listed, run again on the index as it is now.
  void list_again();

  WindowContext& context_;
  QWidget& window_;
  SearchTab& tab_;
  MatchmakingTab& couple_;
  std::optional<SearchFilters> listed_;  // of the results listed
  std::unique_ptr<IndexProgress> own_index_progress_;
  IndexProgress* index_progress_ = nullptr;
  // Last: destroyed first, it stops a running pass before the rest goes.
  std::unique_ptr<IndexRun> index_run_;
};

}  // namespace orvanel
