#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"
#include "chart/person_chart.h"
#include "index/chart_index.h"
#include "match/comprehensive_match.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace orvanel {

class CreditLabel;

// Turns a chart file into a PersonChart; the window uses
// process_person_matchmaking.
using ChartLoader = std::function<PersonChart(const std::string& path)>;

// The application: the window and its widgets, the database connection and
// the state of both tabs, with one operation per user action. Every action is
// reached through guarded(), so no exception reaches the event loop.
class OrvanelApp : public QObject {
 public:
  OrvanelApp(QMainWindow& root, Dialogs& dialogs, SystemHandoff& system,
             ChartLoader load_chart = process_person_matchmaking);
  ~OrvanelApp() override;

  void setup_styles();
  void create_widgets();

  // Matchmaking tab.
  void build_matchmaking_tab();
  void select_file(const std::string& gender);  // "boy" or "girl"
  void match();
  void export_pdf();
  void print_directly();

  // Database & Search tab.
  void build_search_tab();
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

  const std::string& file1() const { return file1_; }
  const std::string& file2() const { return file2_; }
  const std::optional<MatchResult>& current_result() const { return current_; }
  const std::vector<std::string>& result_paths() const { return result_paths_; }
  Database& conn() { return *conn_; }

 private:
  void choose_side_file(const std::string& gender, const std::string& path);
  void load_selected_as(const std::string& gender);
  std::optional<std::string> selected_path() const;
  std::string remarks() const;
  SearchFilters filters() const;
  void set_note_preview(const QString& text);

  QMainWindow* root_;
  Dialogs& dialogs_;
  SystemHandoff& system_;
  ChartLoader load_chart_;

  std::string file1_;
  std::string file2_;
  std::optional<MatchResult> current_;
  std::vector<std::string> result_paths_;
  std::optional<Database> conn_;

  CreditLabel* attribution_label_ = nullptr;
  QTabWidget* notebook_ = nullptr;
  QWidget* tab_match_ = nullptr;
  QWidget* tab_search_ = nullptr;

  QLabel* lbl1_ = nullptr;
  QLabel* lbl2_ = nullptr;
  QPushButton* export_btn_ = nullptr;
  QPushButton* print_btn_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QLabel* summary_lbl_ = nullptr;
  QPlainTextEdit* notes_text_ = nullptr;

  QCheckBox* use_default_folder_var_ = nullptr;
  struct FilterEntries {
    QLineEdit* year_from = nullptr;
    QLineEdit* year_to = nullptr;
    QLineEdit* exact_date = nullptr;
    QLineEdit* month_search = nullptr;
    QLineEdit* year_search = nullptr;
    QLineEdit* time_from = nullptr;
    QLineEdit* time_to = nullptr;
    QLineEdit* chartname = nullptr;
    QLineEdit* place = nullptr;
    QLineEdit* country = nullptr;
    QLineEdit* notes = nullptr;
  } entries_;
  QListWidget* results_ = nullptr;
  QPlainTextEdit* note_text_ = nullptr;
};

}  // namespace orvanel
