#pragma once

#include <QFrame>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "index/chart_index.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace orvanel {

// The "JHD Database & Search" tab: the indexing commands, the filter form,
// the result list with the path of each entry, and the note preview. It shows
// what it is given and reports its controls as signals; the application runs
// the actions behind them.
class SearchTab : public QFrame {
  Q_OBJECT

 public:
  // The default-folder box starts ticked when a default folder is stored.
  explicit SearchTab(bool default_folder_stored, QWidget* parent = nullptr);

  bool use_default_folder() const;
  // The eleven entry texts exactly as typed.
  SearchFilters filters() const;

  // Empties the list, the entries' paths, the note preview and the status line.
  void clear_results();
  // Lists each row by its file name, from the top, with its path as its
  // tooltip and kept at the same position; the status line gives the count.
  void show_results(std::vector<SearchRow> rows);
  // Says in the status line why the search failed, so that it never looks
  // like a search without matches.
  void show_search_failure(const SearchError& failure);
  // The path of the selected entry; nothing when no entry is selected.
  std::optional<std::string> selected_path() const;
  // For every entry, in order, the path of the chart it shows.
  const std::vector<std::string>& result_paths() const { return result_paths_; }

  // Shows the selected chart's note, or says that it has none.
  void show_note(const std::optional<std::string>& note);

 signals:
  void index_clicked();
  void new_chart_clicked();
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

  std::vector<std::string> result_paths_;

  QCheckBox* use_default_folder_ = nullptr;
  std::array<QLineEdit*, 11> entries_{};  // in the order of SEARCH_FIELDS
  QLabel* status_ = nullptr;
  QListWidget* results_ = nullptr;
  QPlainTextEdit* note_preview_ = nullptr;
};

// "No charts found.", "1 chart found", "1,384 charts found".
QString charts_found_text(std::size_t count);
// "Year From is not a whole number.", "The notes words are not a valid search: ...".
QString search_failure_text(const SearchError& failure);

}  // namespace orvanel
