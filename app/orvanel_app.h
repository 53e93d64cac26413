#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/birth_charts/birth_charts_tab.h"
#include "app/common/platform.h"
#include "app/library/search_tab.h"
#include "app/matchmaking/matchmaking_tab.h"
#include "app/ranking/partner_ranking_tab.h"
#include "app/wedding_dates/wedding_dates_tab.h"
#include "atlas/atlas.h"
#include "chart/person_chart.h"
#include "index/chart_index.h"
#include "match/comprehensive_match.h"
#include "muhurta/wedding_dates.h"
#include "rank/partner_ranking.h"
#include "report/sections/birth_chart_section.h"

class QLockFile;
class QMainWindow;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace orvanel {

class CreditLabel;
class NewChartDialog;
class ImportDialog;
struct PlaceData;
struct NewChartSources;
class IndexProgress;
class IndexRun;
class RankWorker;
class WeddingDatesWorker;
struct IndexOutcome;

// Turns a chart file into a PersonChart; the window uses
// compute_person_chart.
using ChartLoader = std::function<PersonChart(const std::string& path)>;

// "the default folder, the Jagannatha Hora path, ... and the remarks typed
// for a report": every setting the index database holds, as a new index
// loses them.
std::string lost_settings_text();

// Why a search of these filters finds nothing whatever the index holds:
// "Year From 1995 is after Year To 1990, ..."; empty when it may find charts.
QString empty_year_range(const SearchFilters& filters);

// Why `path` can't be the chart program: no regular file, a .exe that is no
// Windows program, or (outside Windows) a file that may not be run; nothing
// when it can be.
std::optional<std::string> not_a_program(const std::string& path);

// Quit's keys: the platform's own for Quit, and Ctrl+Q (Windows has none),
// each once.
QList<QKeySequence> quit_shortcuts(QList<QKeySequence> platform_keys);

// The least window size asked for never exceeds what a 1280 by 720 screen
// (1920 by 1080 at 150%) holds inside the window's frame.
inline constexpr QSize SMALLEST_SCREEN_ROOM(1260, 680);
// The window's first size: 1150 by 850 where the screen's free room
// (`room`) holds it with the window's frame, less where it doesn't, never
// below `least`.
QSize first_window_size(const QSize& room, const QSize& least);

// "Arjun Rao & Meera Iyer - Match Report.pdf": the save dialog's suggestion
// for the couple of the chart files.
std::string report_file_name(const std::string& boy_file, const std::string& girl_file);

// The application: the window with its tabs, the database connection and the
// current result, with one operation per user action.
//
// Each tab is a page class of its own (MatchmakingTab, SearchTab): it builds
// and owns its widgets and its state, shows what it is given and reports its
// controls as signals. connect_<tab>() wires those signals to the operations
// here, which are the only code that reaches the libraries or passes anything
// from one tab to another. Every action is reached through guarded(), so no
// exception reaches the event loop and no failure goes unseen.
class OrvanelApp : public QObject {
 public:
  // Throws when the index database can't be opened or set up.
  OrvanelApp(QMainWindow& root, Dialogs& dialogs, SystemHandoff& system,
             ChartLoader load_chart = compute_person_chart);
  ~OrvanelApp() override;

  // The program's start: the application, or nothing when it can't start.
  // A failure is shown in an error box first. A damaged database file is
  // offered to be set aside (kept under a name that says so) for a new,
  // empty index, since the index is built again from the chart files.
  static std::unique_ptr<OrvanelApp> start(QMainWindow& root, Dialogs& dialogs,
                                           SystemHandoff& system,
                                           ChartLoader load_chart = compute_person_chart);

  void setup_styles();
  void create_widgets();

  // Help > About: the version, the licence and the ephemeris' notice.
  void show_about();

  // Matchmaking tab.
  void select_file(Side side);
  void match();
  void export_pdf();
  // The save dialog, asked again while the name chosen is a file the user
  // may not write (said in a warning); with the suffix added when it has none.
  std::optional<std::string> choose_save_file(const std::string& title, const FileFilter& filter,
                                              const std::string& suffix,
                                              const std::string& initial_name);
  // Writes the report and hands it to the printer; the print tool runs
  // without blocking the window, one at a time, and its end is reported.
  void print_directly();
  bool printing() const { return matchmaking_tab_->printing(); }
  // Saves the "Include birth charts" box as a setting.
  void set_include_birth_charts(bool include);

  // Birth Charts tab: the current result's charts.
  void set_chart_style(drawing::ChartStyle style);
  // The charts of the current result for the report, when the box is on.
  std::optional<BirthChartsSection> report_charts() const;
  void edit_letterhead();
  void edit_settings();
  // The result on show, with its dosha exceptions and, by the settings, its
  // Poruthams.
  void show_current_result();

  // New Chart (beside each file choice, and on the search tab): the chart
  // written is added to the index at once and, for a side, chosen for it.
  void new_chart(std::optional<Side> side);
  // Runs the New Chart dialog; tests replace it to fill the dialog in.
  std::function<int(NewChartDialog&)> run_new_chart_dialog;
  // Import Birth Details (the search tab): a spreadsheet's CSV file of
  // clients into charts, each added to the index; the search tab then lists
  // those imported.
  void import_birth_details();
  // Runs the import dialog; tests replace it to work the dialog.
  std::function<int(ImportDialog&)> run_import_dialog;

  // Database & Search tab.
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
  // until then); it must outlive the application.
  void use_index_progress(IndexProgress& progress) { index_progress_ = &progress; }
  void search();
  void show_note();
  void set_jhora_path();
  std::optional<std::string> get_jhora_path();
  void open_chart();

  // Partner Ranking tab. A ranking runs in the background, one at a time,
  // with the chosen chart on its side and on the other each chart of the
  // pool the tab names: the charts the last search listed, or the whole
  // index. Cancel holds until the ranking is shown.
  void rank_partners();           // the chart the tab's choice names
  void rank_chosen(Side side);    // the Matchmaking tab's chart of that side
  void rank_selected(Side side);  // the selected search result
  void cancel_ranking();
  bool ranking() const { return rank_worker_ != nullptr; }
  // The selected entry and the chosen chart on the Matchmaking tab, calculated.
  void match_ranked();
  void save_ranking_csv();
  // The ranking on show, with the chosen chart's file and side.
  struct ShownRanking {
    std::string chosen_file;
    Side side = Side::BOY;
    std::optional<SearchFilters> pool_filters;  // nothing: the whole index
    std::shared_ptr<const PartnerRanking> ranking;
    std::size_t charts = 0;  // of the pool, the chosen chart's own file included
  };
  const std::optional<ShownRanking>& shown_ranking() const { return ranked_; }

  // Wedding Dates tab: the Matchmaking tab's couple at the typed place,
  // searched in the background with progress and Cancel, one at a time.
  void find_wedding_dates();
  void cancel_wedding_dates();
  bool finding_wedding_dates() const { return wedding_worker_ != nullptr; }
  void save_wedding_dates_pdf();
  // The couple, place and rules of the dates on show.
  struct ShownWeddingDates {
    PersonChart boy;
    PersonChart girl;
    muhurta::WeddingSearch search;
    std::shared_ptr<const muhurta::WeddingDates> dates;
  };
  const std::optional<ShownWeddingDates>& shown_wedding_dates() const { return wedding_shown_; }

  // Runs one action; whatever it does not handle itself ends that action
  // only, in an error box titled after the action with the failure's text.
  void guarded(const char* title, const std::function<void()>& run) noexcept;

  MatchmakingTab& matchmaking_tab() { return *matchmaking_tab_; }
  SearchTab& search_tab() { return *search_tab_; }
  BirthChartsTab& birth_charts_tab() { return *birth_charts_tab_; }
  PartnerRankingTab& partner_ranking_tab() { return *ranking_tab_; }
  WeddingDatesTab& wedding_dates_tab() { return *wedding_tab_; }
  const std::optional<MatchResult>& current_result() const { return current_; }
  Database& database() { return *database_; }

 private:
  // File, Edit and Help, with the standard shortcuts; File > New Chart is
  // the search tab's New Chart, Edit > Settings the Matchmaking tab's button.
  void create_menus();
  void connect_matchmaking_tab();
  void connect_search_tab();
  void connect_birth_charts_tab();
  void connect_partner_ranking_tab();
  void connect_wedding_dates_tab();
  void wedding_dates_ended();
  // The atlas, read once; throws with the reason it can't be read.
  const Atlas& loaded_atlas();
  void start_ranking(const std::string& chosen_file, Side side);
  void ranking_ended();
  // The pools the next ranking can take, with their sizes, and the charts
  // it can rank.
  void show_pool();
  void show_rank_candidates();
  // The search results are gone: the pool is the whole index again.
  void clear_search_results();
  drawing::ChartStyle saved_chart_style();
  bool use_default_folder_setting();
  // The stored default folder beside the box, and on the index button when used.
  void show_default_folder();
  // The current result's birth charts on their tab.
  void show_birth_charts();
  // The current result's dashas on the Birth Charts tab, as of today, with
  // the dasha settings.
  void show_dashas();
  // Each page scrolls when the window is forced below the size it needs.
  void add_page(QWidget* page, const QString& caption);
  void show_page(QWidget* page);
  // The least window size that shows every page whole.
  void set_minimum_window_size();
  // Hands the selected search result to matchmaking as that side's chart.
  void load_selected_as(Side side);
  void index_ended(const IndexOutcome& outcome, bool rebuild);
  // The search listed, run again on the index as it is now.
  void list_again();
  // Writes the current result's report with the stored letterhead.
  void write_report(const std::string& path);
  void print_ended(const std::string& path, const PrintOutcome& outcome);
  // Once per report: which characters it printed as "?".
  void tell_unprintable();
  // The next file dialogs start where `path` is (a file's folder, or the
  // folder itself), from now on and after a restart.
  void remember_folder(const std::string& path, bool is_folder = false);
  // The remarks as typed, kept for the couple they were typed for.
  void save_remarks_draft();
  // The remarks box shows the chosen couple's remarks. Those typed before
  // both charts were chosen go with the couple then made, unless it has its own.
  void show_couple_remarks();

  QMainWindow* root_;
  Dialogs& dialogs_;
  SystemHandoff& system_;
  ChartLoader load_chart_;

  std::optional<MatchResult> current_;
  std::optional<BirthChart> boy_chart_;  // of current_, with the node of the setting
  std::optional<BirthChart> girl_chart_;
  std::string database_path_;               // absolute: a pass opens its own connection to it
  std::unique_ptr<QLockFile> window_lock_;  // this window's claim on the index
  bool another_window_ = false;             // had it first
  std::optional<Database> database_;
  std::vector<char32_t> unprintable_;  // of the report just written
  // The atlas, read at the first New Chart or import.
  void read_atlas_once(const PlaceData& data);
  // Read at the first New Chart; the problem is kept when it can't be read.
  std::shared_ptr<const Atlas> atlas_;
  std::optional<std::string> atlas_problem_;
  QTimer* remarks_timer_ = nullptr;         // a pause in typing saves the draft
  std::string remarks_boy_, remarks_girl_;  // the chart files of the remarks shown

  CreditLabel* attribution_label_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  MatchmakingTab* matchmaking_tab_ = nullptr;
  SearchTab* search_tab_ = nullptr;
  BirthChartsTab* birth_charts_tab_ = nullptr;
  PartnerRankingTab* ranking_tab_ = nullptr;
  std::optional<ShownRanking> ranked_;
  WeddingDatesTab* wedding_tab_ = nullptr;
  std::optional<ShownWeddingDates> wedding_shown_;
  // The search whose results are listed, and how many it found: the pool.
  struct ListedSearch {
    SearchFilters filters;
    std::size_t charts = 0;
  };
  std::optional<ListedSearch> listed_search_;

  std::unique_ptr<IndexProgress> own_index_progress_;
  IndexProgress* index_progress_ = nullptr;
  // Last: destroyed first, it stops a running pass before the rest goes.
  std::unique_ptr<IndexRun> index_run_;
  std::unique_ptr<RankWorker> rank_worker_;             // likewise a running ranking
  std::unique_ptr<WeddingDatesWorker> wedding_worker_;  // and a wedding-date search
  std::unique_ptr<PrintJob> print_job_;                 // and a print tool still running
};

}  // namespace orvanel
