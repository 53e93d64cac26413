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
#include "app/common/window_context.h"
#include "app/library/library_controller.h"
#include "app/library/search_tab.h"
#include "app/matchmaking/match_controller.h"
#include "app/matchmaking/matchmaking_tab.h"
#include "app/ranking/partner_ranking_tab.h"
#include "app/ranking/ranking_controller.h"
#include "app/wedding_dates/wedding_dates_controller.h"
#include "app/wedding_dates/wedding_dates_tab.h"
#include "atlas/atlas.h"
#include "chart/person_chart.h"
#include "index/database.h"
#include "index/search.h"
#include "match/comprehensive_match.h"
#include "muhurta/wedding_dates.h"
#include "rank/partner_ranking.h"
#include "report/sections/birth_chart_section.h"

class QLockFile;
class QMainWindow;
class QScrollArea;
class QTabWidget;

namespace orvanel {

class CreditLabel;
class NewChartDialog;
class ImportDialog;

// "the default folder, the Jagannatha Hora path, ... and the remarks typed
// for a report": every setting the index database holds, as a new index
// loses them.
std::string lost_settings_text();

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

// The application: the window with its tabs and menu bar and the one
// database connection, and a controller per job that it wires together:
// matchmaking (MatchController), the chart library (LibraryController),
// partner ranking (RankingController) and wedding dates
// (WeddingDatesController).
//
// Each tab is a page class of its own (MatchmakingTab, SearchTab): it builds
// and owns its widgets and its state, shows what it is given and reports its
// controls as signals. Its controller connects those signals to one
// operation per action, owns the job's worker and is the only code that
// reaches the libraries for it; what passes from one job to another goes
// through the hooks set here. Every action is reached through guarded(), so
// no exception reaches the event loop and no failure goes unseen.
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

  // Matchmaking and Birth Charts tabs.
  MatchController& matchmaking() { return *match_; }
  void export_pdf() { match_->export_pdf(); }
  void print_directly() { match_->print_directly(); }
  bool printing() const { return matchmaking_tab_->printing(); }
  std::optional<BirthChartsSection> report_charts() const { return match_->report_charts(); }
  const std::optional<MatchResult>& current_result() const { return match_->current_result(); }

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
  void rank_selected(Side side) { ranking_->rank_selected(side); }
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
  Database& database() { return *database_; }

 private:
  // File, Edit and Help, with the standard shortcuts; File > New Chart is
  // the search tab's New Chart, Edit > Settings the Matchmaking tab's button.
  void create_menus();
  // The controllers, and the hooks by which one job hands work to another.
  void create_controllers();
  // Each page scrolls when the window is forced below the size it needs.
  void add_page(QWidget* page, const QString& caption);
  void show_page(QWidget* page);
  // The least window size that shows every page whole.
  void set_minimum_window_size();

  QMainWindow* root_;
  Dialogs& dialogs_;
  SystemHandoff& system_;
  ChartLoader load_chart_;
  std::string database_path_;               // absolute: a pass opens its own connection to it
  std::unique_ptr<QLockFile> window_lock_;  // this window's claim on the index
  bool another_window_ = false;             // had it first
  std::optional<Database> database_;
  // Before the controllers, which use it until they go.
  std::optional<WindowContext> context_;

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
  // First of all: the remarks typed since the last pause are saved, and a
  // print tool still running is let go of.
  std::unique_ptr<MatchController> match_;
};

}  // namespace orvanel
