#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/birth_rows.h"
#include "import/csv_file.h"
#include "import/import_charts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace orvanel {

class Dialogs;
class ImportWorker;

// What Import Birth Details reads and where it writes.
struct ImportSources {
  std::string csv_path;
  CsvTable table;
  std::shared_ptr<const Atlas> atlas;
  std::string zoneinfo_folder;
  std::string folder;         // where the charts go unless another is chosen
  std::string database_path;  // the import's own connection to the index
};

// Import Birth Details: a spreadsheet's rows in a table, with the column each
// field is read from (changeable), the place each row resolves to and its
// zone, and the held rows marked with their reason. A held row is mended in
// place: its name, date, time or place typed again, one of its candidate
// places picked, a zone chosen for a skipped or repeated time. Import writes
// the rows that are not held on a worker thread, with progress and Cancel;
// the held ones go to a file beside the spreadsheet.
class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  ImportDialog(ImportSources sources, Dialogs& dialogs, QWidget* parent = nullptr);
  ~ImportDialog() override;

  // The rows as read now, with the mends made.
  const std::vector<BirthRow>& rows() const { return rows_; }
  // Reads the field from that column (nothing: from none), as its box does.
  void choose_column(BirthField field, std::optional<std::size_t> column);
  const std::string& folder() const { return sources_.folder; }

  // Import: starts writing; `finished` when it ends.
  void start_import();
  void cancel_import();
  bool importing() const { return worker_ != nullptr; }
  // Once done: the charts written, and the held rows' file (empty when none).
  const std::vector<ImportedChart>& imported() const { return imported_; }
  const std::string& held_file() const { return held_file_; }

  // While importing, closing the dialog (Escape, its close button) cancels
  // the import instead, so that what was written is still reported.
  void reject() override;

 signals:
  void import_ended();

 private:
  QWidget* make_column_boxes();
  QWidget* make_rules();
  QWidget* make_folder_row();
  QWidget* make_import_row();
  ImportRules rules() const;
  void read_all_rows();
  void read_row(std::size_t i);
  void show_row(std::size_t i);
  void show_summary();
  void cell_edited(QTableWidgetItem* item);
  void import_finished(const QString& failure);

  ImportSources sources_;
  Dialogs& dialogs_;
  std::unique_ptr<BirthRowReader> reader_;
  ColumnChoice columns_;
  std::vector<std::vector<std::string>> cells_;  // the rows' cells, as mended
  std::vector<RowMend> mends_;
  std::vector<BirthRow> rows_;
  bool filling_ = false;  // the table is being filled: its edits are ours

  std::array<QComboBox*, BIRTH_FIELD_COUNT> column_boxes_{};
  QComboBox* date_order_ = nullptr;
  QComboBox* century_ = nullptr;
  QCheckBox* default_time_box_ = nullptr;
  QLineEdit* default_time_ = nullptr;
  QLabel* folder_label_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* reason_ = nullptr;  // the selected row's whole reason
  QLabel* summary_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* import_btn_ = nullptr;
  QPushButton* cancel_btn_ = nullptr;

  std::unique_ptr<ImportWorker> worker_;
  std::vector<ImportedChart> imported_;
  std::string held_file_;
};

}  // namespace orvanel
