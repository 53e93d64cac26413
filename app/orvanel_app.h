#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/matchmaking_tab.h"
#include "app/platform.h"
#include "app/search_tab.h"
#include "chart/person_chart.h"
#include "index/chart_index.h"
#include "match/comprehensive_match.h"

class QMainWindow;
class QScrollArea;
class QTabWidget;

namespace orvanel {

class CreditLabel;

// Turns a chart file into a PersonChart; the window uses
// process_person_matchmaking.
using ChartLoader = std::function<PersonChart(const std::string& path)>;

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
             ChartLoader load_chart = process_person_matchmaking);
  ~OrvanelApp() override;

  // The program's start: the application, or nothing when it can't start.
  // A failure is shown in an error box first. A damaged database file is
  // offered to be set aside (kept under a name that says so) for a new,
  // empty index, since the index is built again from the chart files.
  static std::unique_ptr<OrvanelApp> start(QMainWindow& root, Dialogs& dialogs,
                                           SystemHandoff& system,
                                           ChartLoader load_chart = process_person_matchmaking);

  void setup_styles();
  void create_widgets();

  // Matchmaking tab.
  void select_file(Side side);
  void match();
  void export_pdf();
  void print_directly();

  // Database & Search tab.
  void load_as_boy();
  void load_as_girl();
  void rebuild_index();
  void index_folder(bool rebuild = false);
  void search();
  void show_note();
  void set_jhora_path();
  std::optional<std::string> get_jhora_path();
  void open_chart();

  // Runs one action; whatever it does not handle itself ends that action
  // only, in an error box titled after the action with the failure's text.
  void guarded(const char* title, const std::function<void()>& run) noexcept;

  MatchmakingTab& matchmaking_tab() { return *matchmaking_tab_; }
  SearchTab& search_tab() { return *search_tab_; }
  const std::optional<MatchResult>& current_result() const { return current_; }
  Database& database() { return *database_; }

 private:
  void connect_matchmaking_tab();
  void connect_search_tab();
  // Each page scrolls when the window is forced below the size it needs.
  void add_page(QWidget* page, const QString& caption);
  void show_page(QWidget* page);
  // The least window size that shows every page whole.
  void set_minimum_window_size();
  // Hands the selected search result to matchmaking as that side's chart.
  void load_selected_as(Side side);

  QMainWindow* root_;
  Dialogs& dialogs_;
  SystemHandoff& system_;
  ChartLoader load_chart_;

  std::optional<MatchResult> current_;
  std::optional<Database> database_;

  CreditLabel* attribution_label_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  MatchmakingTab* matchmaking_tab_ = nullptr;
  SearchTab* search_tab_ = nullptr;
};

}  // namespace orvanel
