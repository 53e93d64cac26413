#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/matchmaking_tab.h"
#include "app/platform.h"
#include "app/search_tab.h"
#include "chart/person_chart.h"
#include "index/chart_index.h"
#include "match/comprehensive_match.h"

class QMainWindow;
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
// exception reaches the event loop.
class OrvanelApp : public QObject {
 public:
  OrvanelApp(QMainWindow& root, Dialogs& dialogs, SystemHandoff& system,
             ChartLoader load_chart = process_person_matchmaking);
  ~OrvanelApp() override;

  void setup_styles();
  void create_widgets();

  // Matchmaking tab.
  void select_file(Side side);
  void match();
  void export_pdf();
  void print_directly();
  void edit_letterhead();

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

  // Runs one action; whatever it does not handle itself is written to stderr
  // and ends that action only.
  void guarded(const char* action, const std::function<void()>& run) noexcept;

  MatchmakingTab& matchmaking_tab() { return *matchmaking_tab_; }
  SearchTab& search_tab() { return *search_tab_; }
  const std::optional<MatchResult>& current_result() const { return current_; }
  Database& database() { return *database_; }

 private:
  void connect_matchmaking_tab();
  void connect_search_tab();
  // Hands the selected search result to matchmaking as that side's chart.
  void load_selected_as(Side side);
  // Writes the current result's report with the stored letterhead.
  void write_report(const std::string& path);
  // Once per report: which characters it printed as "?".
  void tell_unprintable();

  QMainWindow* root_;
  Dialogs& dialogs_;
  SystemHandoff& system_;
  ChartLoader load_chart_;

  std::optional<MatchResult> current_;
  std::optional<Database> database_;
  std::vector<char32_t> unprintable_;  // of the report just written

  CreditLabel* attribution_label_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  MatchmakingTab* matchmaking_tab_ = nullptr;
  SearchTab* search_tab_ = nullptr;
};

}  // namespace orvanel
