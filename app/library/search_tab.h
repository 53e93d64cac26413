#pragma once

#include <QFrame>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/library/search_results_model.h"
#include "index/search.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvanel {

// The "JHD Database & Search" tab: the indexing commands, the filter form,
// the results table of the found charts, and the note preview. It shows
// what it is given and reports its controls as signals; the application runs
// the actions behind them.
class SearchTab : public QFrame {
  Q_OBJECT

 public:
  explicit SearchTab(bool use_default_folder, QWidget* parent = nullptr);

  bool use_default_folder() const;
  // The stored default folder beside the box, and whether indexing would use
  // it without asking (the box ticked and the folder there): the index
  // button then names it.
  void show_default_folder(const std::optional<std::string>& folder, bool used);
  // The eleven entry texts exactly as typed.
  SearchFilters filters() const;

  // Empties the table, the note preview and the status line.
  void clear_results();
  // Shows the charts from the top, in the order of the column last sorted
  // by; the status line above gives the count.
  // `why_none`, when given, follows "No charts found" for a search that found none.
  void show_results(std::vector<ChartListing> charts, const QString& why_none = {});
  // Says in the status line why the search failed, so that it never looks
  // like a search without matches, and puts the cursor in the filter at fault.
  void show_search_failure(const SearchError& failure);
  // A second line under the count, such as why the results may be old.
  void add_status_note(const QString& note);
  // The path of the selected row; nothing when no row is selected.
  std::optional<std::string> selected_path() const;
  // For every row, in the order shown, the path of the chart it shows.
  std::vector<std::string> result_paths() const;
  SearchResultsModel& results_model() { return *model_; }

  // Shows the selected chart's note, or says that it has none.
  void show_note(const std::optional<std::string>& note);

 signals:
  void index_clicked();
  void new_chart_clicked();
  void import_clicked();
  void use_default_folder_toggled(bool use);
  void rebuild_clicked();
  void jhora_path_clicked();
  void search_clicked();
  void selection_changed();
  void open_chart_requested();  // "Open in JHora" or a double click on an entry
  void set_as_boy_clicked();
  void set_as_girl_clicked();

 private:
  void set_note_preview(const QString& text);
  void set_status(const QString& text, bool failed);

  QPushButton* index_btn_ = nullptr;
  QCheckBox* use_default_folder_ = nullptr;
  QLabel* default_folder_ = nullptr;
  std::array<QLineEdit*, 11> entries_{};  // in the order of SEARCH_FIELDS
  QLabel* status_ = nullptr;
  SearchResultsModel* model_ = nullptr;
  QTableView* results_ = nullptr;
  QPlainTextEdit* note_preview_ = nullptr;
};

// "No charts found.", "1 chart found", "1,384 charts found" (grouped as the
// locale groups digits: "1.384" in German).
QString charts_found_text(std::size_t count);
// The failure naming the filter by its label.
QString search_failure_text(const SearchError& failure);

}  // namespace orvanel
