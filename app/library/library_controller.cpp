/*
 * Carries out what the search tab asks for: indexing and rebuilding, searching, showing notes,
 * opening a chart in another program, and making or importing charts. connect_tab ties the tab's
 * signals to methods and runs them through context_.guarded. A pass in the background is held in
 * index_run_, with the tab disabled, until index_ended takes its outcome. listed_ keeps the
 * filters of the search on show, so that list_again can repeat it once the index has changed;
 * clear_search_results empties it together with the table. Choices such as folders and the
 * program's path are kept as settings in the index database.
 */
#include "app/library/library_controller.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/common/qt_platform.h"
#include "app/library/import_dialog.h"
#include "app/library/index_actions.h"
#include "app/library/index_worker.h"
#include "app/library/new_chart_dialog.h"
#include "app/library/search_tab.h"
#include "app/matchmaking/matchmaking_tab.h"
#include "atlas/data_folders.h"
#include "base/error.h"
#include "base/numbers.h"
#include "base/system_path.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/added_charts.h"
#include "index/setting_keys.h"

namespace orvanel {

// Tells why a search with two valid years can find nothing. From 1990 to 1980 gives the sentence;
// 1980 to 1980 is a range of one year and gives an empty string, as does a field that is no whole
// number once trimmed.
QString empty_year_range(const SearchFilters& filters) {
  const std::optional<std::int64_t> from =
      parse_whole_number(trim_unicode_space(filters.year_from));
  const std::optional<std::int64_t> to = parse_whole_number(trim_unicode_space(filters.year_to));
  if (!from || !to || *from <= *to) return {};
  return QStringLiteral("Year From %1 is after Year To %2, so no year lies between them.")
      .arg(*from)
      .arg(*to);
}

// Returns nothing for a path that is accepted, otherwise a sentence naming the path. The file must
// be a regular one; .exe files are then judged by their first two bytes, others by the execute
// bits, or turned down on Windows.
std::optional<std::string> not_a_program(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    return path + " is not a program file.";
  }
  const std::string extension = std::filesystem::path(path).extension().string();
  // The extension includes its dot, so .exe has size 4. Setting bit 0x20 turns a capital into its
  // small letter, 'E' 0x45 into 0x65, so .EXE and .Exe match too.
  if (extension.size() == 4 && (extension[1] | 0x20) == 'e' && (extension[2] | 0x20) == 'x' &&
      (extension[3] | 0x20) == 'e') {
    // A Windows program begins with "MZ", here and under Wine alike.
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    // A file of fewer than two bytes fails the read and is turned down as well.
    if (!in.read(magic, 2) || magic[0] != 'M' || magic[1] != 'Z') {
      return path + " is not a Windows program: it does not begin as one.";
    }
    return std::nullopt;
  }
#ifdef _WIN32
  return path + " is not a program: Windows runs .exe files.";
#else
  const auto exec = std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                    std::filesystem::perms::others_exec;
  // One execute bit is enough, whether the owner's, the group's or the others'.
  if ((status.permissions() & exec) == std::filesystem::perms::none) {
    return path + " is not a program: it may not be run.";
  }
  return std::nullopt;
#endif
}

LibraryController::LibraryController(WindowContext& context, QWidget& window, SearchTab& tab,
                                     MatchmakingTab& couple)
    : context_(context), window_(window), tab_(tab), couple_(couple) {
  own_index_progress_ = std::make_unique<QtIndexProgress>(&window_);
  index_progress_ = own_index_progress_.get();
  connect_tab();
  show_default_folder();
}

// Defined where IndexRun and QtIndexProgress are complete, as a unique_ptr needs to delete them. A
// pass still running is stopped and joined here, and index_ended is not called for it.
LibraryController::~LibraryController() = default;

// Each connection has this as its context, so it ends with the controller. The methods may throw,
// as import_birth_details does without an atlas: the exception surfaces inside guarded, which has
// the action's title.
void LibraryController::connect_tab() {
  SearchTab* tab = &tab_;
  connect(tab, &SearchTab::index_clicked, this,
          [this] { context_.guarded("Index Charts", [this] { index_folder(false); }); });
  connect(tab, &SearchTab::new_chart_clicked, this,
          [this] { context_.guarded("New Chart", [this] { new_chart(std::nullopt); }); });
  connect(tab, &SearchTab::import_clicked, this,
          [this] { context_.guarded("Import Birth Details", [this] { import_birth_details(); }); });
  connect(tab, &SearchTab::use_default_folder_toggled, this, [this](bool use) {
    context_.guarded("Remember/Use Default Folder", [this, use] { set_use_default_folder(use); });
  });
  connect(tab, &SearchTab::rebuild_clicked, this,
          [this] { context_.guarded("Rebuild Index", [this] { rebuild_index(); }); });
  connect(tab, &SearchTab::jhora_path_clicked, this,
          [this] { context_.guarded("Set JHora EXE Path", [this] { set_jhora_path(); }); });
  connect(tab, &SearchTab::search_clicked, this,
          [this] { context_.guarded("Search Database", [this] { search(); }); });
  connect(tab, &SearchTab::selection_changed, this,
          [this] { context_.guarded("Attached Notes Preview", [this] { show_note(); }); });
  connect(tab, &SearchTab::open_chart_requested, this,
          [this] { context_.guarded("Open in JHora", [this] { open_chart(); }); });
  connect(tab, &SearchTab::set_as_boy_clicked, this,
          [this] { context_.guarded("Set as Boy", [this] { load_as_boy(); }); });
  connect(tab, &SearchTab::set_as_girl_clicked, this,
          [this] { context_.guarded("Set as Girl", [this] { load_as_girl(); }); });
}

void LibraryController::load_selected_as(Side side) {
  auto path = tab_.selected_path();
  if (!path) return;
  couple_.choose_chart_file(side, *path);
  context_.show_page(&couple_);
}

void LibraryController::load_as_boy() { load_selected_as(Side::BOY); }

void LibraryController::load_as_girl() { load_selected_as(Side::GIRL); }

bool LibraryController::use_default_folder_setting(Database& database) {
  const std::optional<std::string> kept = read_setting(database, USE_DEFAULT_FOLDER_KEY);
  if (kept) return *kept == "1";
  // Before the box's state was kept, it was ticked whenever a folder was stored.
  return read_setting(database, DEFAULT_FOLDER_KEY).has_value();
}

void LibraryController::set_use_default_folder(bool use) {
  write_setting(context_.database, USE_DEFAULT_FOLDER_KEY, use ? "1" : "0");
  show_default_folder();
}

void LibraryController::show_default_folder() {
  const std::optional<std::string> folder = read_setting(context_.database, DEFAULT_FOLDER_KEY);
  tab_.show_default_folder(folder,
                           tab_.use_default_folder() && default_folder_exists(context_.database));
}

void LibraryController::rebuild_index() {
  if (indexing()) return;
  // The question gets a folder only when the ticked default is there; otherwise it gets none, and
  // index_folder settles the folder after the answer.
  const std::optional<std::string> folder =
      tab_.use_default_folder() && default_folder_exists(context_.database)
          ? read_setting(context_.database, DEFAULT_FOLDER_KEY)
          : std::nullopt;
  if (confirm_rebuild(context_.dialogs, count_charts(context_.database), folder))
    index_folder(true);
}

void LibraryController::index_folder(bool rebuild) {
  if (indexing()) return;
  const std::optional<std::string> folder =
      choose_index_folder(context_.database, context_.dialogs, tab_.use_default_folder());
  show_default_folder();  // a folder chosen with the box ticked is the default now
  if (!folder) return;
  // Stored once the pass is over: another window may hold the index's lock.
  context_.dialogs.start_in(*folder);
  // The outcome comes through the event queue, so it can't arrive before index_run_ is set and the
  // tab is disabled. If the constructor throws, the tab has not been disabled yet and stays
  // usable.
  index_run_ = std::make_unique<IndexRun>(
      context_.database_path, *folder, rebuild, *index_progress_,
      [this, rebuild, folder = *folder](const IndexOutcome& outcome) {
        // index_ended gives up index_run_, but the run, and with it this lambda and its folder,
        // lives until the event loop deletes it, so folder can still be read afterwards.
        index_ended(outcome, rebuild);
        if (outcome.kind != IndexOutcome::DONE) return;
        context_.guarded("Index Charts", [&] { context_.remember_folder(folder, true); });
      });
  // Everything on the search tab reads or writes the index.
  tab_.setEnabled(false);
}

void LibraryController::index_ended(const IndexOutcome& outcome, bool rebuild) {
  // Called from the run itself: it goes once that call has returned.
  index_run_.release()->deleteLater();
  tab_.setEnabled(true);
  switch (outcome.kind) {
    // A rebuild empties listed_ on the way, so only a plain pass runs the search again. The report
    // comes last, with the table behind it already up to date.
    case IndexOutcome::DONE:
      // The old list and preview show charts of the index that is gone.
      if (rebuild) clear_search_results();
      // The search listed is run again, so that its rows and count are the index's now.
      if (listed_) list_again();
      if (index_changed) index_changed();
      show_index_report(context_.dialogs, outcome.counts);
      break;
    case IndexOutcome::CANCELLED:
      // Nothing of the pass is kept; a rebuild's clearing is taken back too.
      context_.dialogs.show_info(rebuild ? "Rebuild Index" : "Index Charts",
                                 rebuild
                                     ? "The rebuild was cancelled: the index was left as it was."
                                     : "Indexing was cancelled: the index was left as it was.");
      break;
    case IndexOutcome::IN_USE:
      context_.dialogs.show_error("Indexing", outcome.message);
      break;
    case IndexOutcome::FAILED:
      // As for any action that does not handle a failure itself.
      std::cerr << "orvanel: indexing failed: " << outcome.message << '\n';
      context_.dialogs.show_error(rebuild ? "Rebuild Index" : "Index Charts", outcome.message);
      break;
  }
}

// listed_ and the table are emptied together: a search left in listed_ would be run again after
// the next pass though nothing of it is shown. Listeners get no filters and a count of 0.
void LibraryController::clear_search_results() {
  tab_.clear_results();
  listed_.reset();
  if (results_listed) results_listed(std::nullopt, 0);
}

// The table is cleared first, so each way out of here without results leaves it empty and listed_
// unset.
void LibraryController::search() {
  clear_search_results();
  SearchFilters filters = tab_.filters();
  std::vector<ChartListing> charts;
  // Another window's pass shows in this one's index only once it ends.
  const bool updated_elsewhere = !indexing() && index_being_updated(context_.database);
  // Built before the query, so the time is that of the index file as it stood when the search
  // began, not after a pass that ended meanwhile.
  const QString as_of =
      QStringLiteral("Another Orvanel window is updating the index: results as of ") +
      QFileInfo(QString::fromStdString(context_.database_path))
          .lastModified()
          .toString(QStringLiteral("HH:mm")) +
      QLatin1Char('.');
  try {
    charts = list_charts(context_.database, filters);
  } catch (const SearchError& failure) {
    // An unusable filter leaves an empty table, and the status line says why.
    tab_.show_search_failure(failure);
    return;
  } catch (const Error&) {
    if (!updated_elsewhere) throw;
    tab_.add_status_note(
        QStringLiteral("Another Orvanel window is updating the index: search again when it has "
                       "finished."));
    return;
  }
  const QString why_none = empty_year_range(filters);
  const std::size_t found = charts.size();
  // Set only after the query has succeeded, so a failed search is not repeated by list_again.
  listed_ = filters;
  tab_.show_results(std::move(charts), why_none);
  if (updated_elsewhere) tab_.add_status_note(as_of);
  if (results_listed) results_listed(filters, found);
}

// Needs a value in listed_, which index_ended checks. It uses the filters of the search on show,
// whatever the fields hold by now.
void LibraryController::list_again() {
  // Taken out first, since clear_search_results resets listed_.
  SearchFilters filters = std::move(*listed_);
  clear_search_results();
  std::vector<ChartListing> charts;
  try {
    charts = list_charts(context_.database, filters);
  } catch (const SearchError& failure) {
    tab_.show_search_failure(failure);
    return;
  }
  const std::size_t found = charts.size();
  listed_ = filters;
  tab_.show_results(std::move(charts));
  if (results_listed) results_listed(filters, found);
}

void LibraryController::show_note() {
  auto path = tab_.selected_path();
  if (!path) return;
  // A chart without a note passes an empty optional on to the tab; whether the text was cut is
  // asked only when there is one.
  std::optional<std::string> note = lookup_note(context_.database, *path);
  if (note && note_cut_short(context_.database, *path)) {
    // First, where it is seen: the text goes on for a megabyte.
    note->insert(0, "Only the first 1 MiB of this note is indexed.\n\n");
  }
  tab_.show_note(note);
}

// The file is checked before anything is stored, so one that is turned down leaves the earlier
// path in force.
void LibraryController::set_jhora_path() {
  auto path = context_.dialogs.open_file("Select jhora.exe", {"Executables", "*.exe"});
  if (!path) return;
  if (const std::optional<std::string> problem = not_a_program(*path)) {
    context_.dialogs.show_error("Set JHora EXE Path", *problem + "\nThe path is not saved.");
    return;
  }
  context_.remember_folder(*path);
  write_setting(context_.database, JHORA_PATH_KEY, *path);
  context_.dialogs.show_info("Saved", "Jagannatha Hora path saved successfully.");
}

std::optional<std::string> LibraryController::get_jhora_path() {
  return read_setting(context_.database, JHORA_PATH_KEY);
}

// The checks go from the setting to the chart file to the program file, and each stops with its
// own message. The program was checked when it was set, but it may have been moved or replaced
// since.
void LibraryController::open_chart() {
  auto chart = tab_.selected_path();
  if (!chart) return;
  auto program = get_jhora_path();
  if (!program) {
    context_.dialogs.show_error("Configuration Error",
                                "Please set Jagannatha Hora EXE path first using the top button.");
    return;
  }
  // A chart file that can't be looked at counts as not found, with no exception.
  std::error_code ignored;
  if (std::filesystem::exists(filesystem_path(*chart), ignored)) {
    if (const std::optional<std::string> problem = not_a_program(*program)) {
      context_.dialogs.show_error("Open in JHora",
                                  *problem + "\nChoose the program again with Set JHora EXE Path.");
      return;
    }
    try {
      context_.system.start_program(*program, {*chart});
    } catch (const std::exception& e) {
      // The launch's own words: no program started, and nothing else would say so.
      context_.dialogs.show_error("Open in JHora", e.what());
    }
  } else {
    context_.dialogs.show_error("File Error",
                                "Chart file not found. It may have been moved or deleted.");
  }
}

// Runs the New Chart dialog, then indexes the file it wrote. With a side, the title names it and
// the new chart is also loaded there; from the search tab side is empty. A missing atlas does not
// stop it: the problem is handed to the dialog.
void LibraryController::new_chart(std::optional<Side> side) {
  const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
  context_.read_atlas_once();
  NewChartSources sources;
  sources.atlas = context_.atlas;
  sources.atlas_problem = context_.atlas_problem.value_or(std::string());
  sources.indexed = indexed_places(context_.database);
  sources.zoneinfo_folder = data.zoneinfo_folder;
  // The folder written to last, also before a restart; at first the library's.
  sources.folder = read_setting(context_.database, NEW_CHART_FOLDER_KEY)
                       .value_or(read_setting(context_.database, DEFAULT_FOLDER_KEY).value_or(""));

  NewChartDialog dialog(std::move(sources), context_.dialogs, &window_);
  if (side) {
    dialog.setWindowTitle(side == Side::BOY ? QStringLiteral("New Chart: Boy")
                                            : QStringLiteral("New Chart: Girl"));
  }
  const int result = run_new_chart_dialog ? run_new_chart_dialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted || dialog.written_path().empty()) return;
  const std::string& path = dialog.written_path();
  write_setting(context_.database, NEW_CHART_FOLDER_KEY, dialog.folder());

  // The same words decide further down between information and warning, so both places must be
  // changed together.
  std::string indexed = "It is in the index now.";
  // The chart is already written by now, so a failure to index it changes only the message; the
  // file is still loaded for the side.
  try {
    if (!add_chart_file(context_.database, path)) indexed = "The index could not read it.";
  } catch (const Error& error) {
    indexed = std::string("It could not be added to the index: ") + error.what();
  }
  if (index_changed) index_changed();  // one chart more in the library
  if (side) couple_.choose_chart_file(*side, path);
  const std::string text =
      "The chart was written to " + path + ".\n" + dialog.written_summary() + "\n" + indexed;
  if (indexed == "It is in the index now.") {
    context_.dialogs.show_info("New Chart", text);
  } else {
    context_.dialogs.show_warning("New Chart", text);
  }
}

// Unlike New Chart, this can't go on without an atlas and throws. The CSV's folder is remembered
// even then, as that step comes first.
void LibraryController::import_birth_details() {
  const std::optional<std::string> csv =
      context_.dialogs.open_file("Import Birth Details", {"CSV files", "*.csv"});
  if (!csv) return;
  context_.remember_folder(*csv);
  const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
  context_.read_atlas_once();
  if (!context_.atlas) {
    throw Error("The atlas of places can't be read: " + context_.atlas_problem.value_or(""));
  }

  ImportSources sources;
  sources.csv_path = *csv;
  sources.table = read_csv_file(*csv);
  sources.atlas = context_.atlas;
  sources.zoneinfo_folder = data.zoneinfo_folder;
  // As for New Chart: the folder written to last, also before a restart; at first the library's.
  sources.folder = read_setting(context_.database, NEW_CHART_FOLDER_KEY)
                       .value_or(read_setting(context_.database, DEFAULT_FOLDER_KEY).value_or(""));
  sources.database_path = context_.database_path;

  ImportDialog dialog(std::move(sources), context_.dialogs, &window_);
  run_import_dialog ? run_import_dialog(dialog) : dialog.exec();
  if (dialog.imported().empty()) return;
  write_setting(context_.database, NEW_CHART_FOLDER_KEY, dialog.folder());

  // The search lists what was imported; the ranking's pool is the index.
  clear_search_results();
  std::vector<ChartListing> charts;
  charts.reserve(dialog.imported().size());
  // Read from the chart files themselves, not from the index; one without a record is left out, so
  // there can be fewer rows than imports.
  for (const ImportedChart& chart : dialog.imported()) {
    if (std::optional<ChartIndexRecord> record = read_chart_file(chart.chart_path).record) {
      charts.push_back(std::move(*record));
    }
  }
  // listed_ stays unset, as these rows come from no search: a later pass that is not a rebuild
  // leaves them in the table.
  tab_.show_results(std::move(charts));
}

}  // namespace orvanel
