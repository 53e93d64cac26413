#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/birth_charts/birth_charts_tab.h"
#include "app/common/platform.h"
#include "app/common/window_context.h"
#include "app/library/library_controller.h"
#include "app/library/search_tab.h"
#include "app/matchmaking/matchmaking_tab.h"
#include "app/ranking/partner_ranking_tab.h"
#include "app/ranking/ranking_controller.h"
#include "app/wedding_dates/wedding_dates_controller.h"
#include "app/wedding_dates/wedding_dates_tab.h"
#include "atlas/atlas.h"
#include "chart/person_chart.h"
#include "index/chart_index.h"
#include "match/comprehensive_match.h"
#include "muhurta/wedding_dates.h"
#include "rank/partner_ranking.h"
#include "report/sections/birth_chart_section.h"

class QMainWindow;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace orvanel {

class CreditLabel;
class NewChartDialog;
class ImportDialog;
struct NewChartSources;

// "the default folder, the Jagannatha Hora path, ... and the remarks typed
// for a report": every setting the index database holds, as a new index
// loses them.
std::string lost_settings_text();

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

  // Database & Search tab, New Chart and Import Birth Details.
  LibraryController& library() { return *library_; }
  // Run the New Chart and import dialogs; tests replace them to work the dialogs.
  std::function<int(NewChartDialog&)> run_new_chart_dialog;
  std::function<int(ImportDialog&)> run_import_dialog;
  bool indexing() const { return library_->indexing(); }
  // Where passes show their progress from now on (the window's own dialog
  // until then); it must outlive the application.
  void use_index_progress(IndexProgress& progress) { library_->use_index_progress(progress); }
  std::optional<std::string> get_jhora_path() { return library_->get_jhora_path(); }

  // Partner Ranking tab.
  RankingController& ranking_controller() { return *ranking_; }
  bool ranking() const { return ranking_->ranking(); }
  void cancel_ranking() { ranking_->cancel(); }
  const std::optional<RankingController::ShownRanking>& shown_ranking() const {
    return ranking_->shown();
  }

  // Wedding Dates tab.
  bool finding_wedding_dates() const { return wedding_dates_->finding(); }
  const std::optional<WeddingDatesController::ShownWeddingDates>& shown_wedding_dates() const {
    return wedding_dates_->shown();
  }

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
  void connect_birth_charts_tab();
  // The search results are gone: the pool is the whole index again.
  void clear_search_results();
  drawing::ChartStyle saved_chart_style();
  bool use_default_folder_setting();
  // The current result's birth charts on their tab.
  void show_birth_charts();
  // The current result's dashas on the Birth Charts tab, as of today.
  void show_dashas();
  // The current result's dashas, read again when the day has changed since.
  const CoupleDasha& dashas_as_of_today();
  // Each page scrolls when the window is forced below the size it needs.
  void add_page(QWidget* page, const QString& caption);
  void show_page(QWidget* page);
  // The least window size that shows every page whole.
  void set_minimum_window_size();
  // Writes the current result's report with the stored letterhead.
  void write_report(const std::string& path);
  void print_ended(const std::string& path, const PrintOutcome& outcome);
  // Once per report: which characters it printed as "?".
  void tell_unprintable();
  void remember_folder(const std::string& path, bool is_folder = false) {
    context_->remember_folder(path, is_folder);
  }
  // The remarks as typed, kept for the couple they were typed for.
  void save_remarks_draft();
  // The remarks box shows the chosen couple's remarks. Those typed before
  // both charts were chosen go with the couple then made, unless it has its own.
  void show_couple_remarks();

  QMainWindow* root_;
  Dialogs& dialogs_;
  SystemHandoff& system_;
  ChartLoader load_chart_;
  // Before the controllers, which use it until they go.
  std::optional<WindowContext> context_;

  std::optional<MatchResult> current_;
  std::optional<BirthChart> boy_chart_;  // of current_, with the node of the setting
  std::optional<BirthChart> girl_chart_;
  std::string database_path_;  // absolute: a pass opens its own connection to it
  std::optional<Database> database_;
  std::vector<char32_t> unprintable_;       // of the report just written
  QTimer* remarks_timer_ = nullptr;         // a pause in typing saves the draft
  std::string remarks_boy_, remarks_girl_;  // the chart files of the remarks shown

  CreditLabel* attribution_label_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  MatchmakingTab* matchmaking_tab_ = nullptr;
  SearchTab* search_tab_ = nullptr;
  BirthChartsTab* birth_charts_tab_ = nullptr;
  PartnerRankingTab* ranking_tab_ = nullptr;
  WeddingDatesTab* wedding_tab_ = nullptr;

  // Last: destroyed first, each stops its running work before the rest goes.
  std::unique_ptr<LibraryController> library_;             // a running pass
  std::unique_ptr<RankingController> ranking_;             // likewise a running ranking
  std::unique_ptr<WeddingDatesController> wedding_dates_;  // and a wedding-date search
  std::unique_ptr<PrintJob> print_job_;                    // and a print tool still running
};

}  // namespace orvanel
