#pragma once

#include <QFrame>
#include <QStringList>
#include <string>
#include <vector>

#include "match/comprehensive_match.h"
#include "match/dosha_exceptions.h"

class QCheckBox;
class QLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace orvanel {

// The "Matchmaking Studio" tab: the two chosen chart files, the result table,
// the summary and the remarks. It shows what it is given and reports its
// buttons as signals; the application runs the actions behind them.
class MatchmakingTab : public QFrame {
  Q_OBJECT

 public:
  explicit MatchmakingTab(QWidget* parent = nullptr);

  // Empty until a file is chosen for that side.
  const std::string& chart_file(Side side) const;

  // Makes `path` the side's chart file, shown by its file name. A result on
  // show is then out of date: the table stays for reference, named by the
  // couple above it, but the report buttons are disabled and the summary
  // says so until the next calculation.
  void choose_chart_file(Side side, const std::string& path);

  // Fills the table (the grid, then `more_rows` such as the Poruthams), the
  // couple above it, the dosha exceptions below it and the summary from a
  // calculation and enables the report buttons.
  void show_result(const MatchResult& result, const std::vector<DoshaFinding>& doshas,
                   const std::vector<GridRow>& more_rows = {});

  // Said above the table with the rules line: stored rule values read as
  // their defaults because this version does not know them.
  void set_rule_warnings(const std::vector<std::string>& warnings);

  // True while the result on show is that of the chosen charts: only then
  // may a report be made of it.
  bool result_is_current() const { return result_is_current_; }

  // While a print runs its button is busy and disabled.
  void set_printing(bool printing);
  bool printing() const { return printing_; }

  // The remarks box without leading and trailing white space.
  std::string remarks() const;
  // The remarks box as it stands, for the draft kept across a restart.
  std::string remarks_as_typed() const;
  void set_remarks(const std::string& text);

  // The "Include birth charts" box, for the report.
  bool include_birth_charts() const;
  void set_include_birth_charts(bool include);

 signals:
  void browse_clicked(orvanel::Side side);
  void new_chart_clicked(orvanel::Side side);
  void calculate_clicked();
  void save_pdf_clicked();
  void print_clicked();
  void include_birth_charts_toggled(bool include);
  void letterhead_clicked();
  void settings_clicked();
  void remarks_changed();
  // Another chart file was chosen for a side: the remarks shown are another couple's.
  void couple_changed();
  void result_withdrawn();  // a chart chosen since: the result on show is out of date
  // Whether a report can be made or printed now has changed.
  void report_state_changed();

 private:
  // The page's parts, top to bottom; each wires its own controls.
  QLayout* file_row();
  QLayout* button_row();
  QWidget* result_frame();
  QWidget* summary_label();
  QLayout* notes_row();

  std::string boy_file_;
  std::string girl_file_;
  bool result_is_current_ = false;
  bool printing_ = false;

  QLabel* boy_file_label_ = nullptr;
  QLabel* girl_file_label_ = nullptr;
  QPushButton* save_pdf_button_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QCheckBox* include_charts_box_ = nullptr;
  QPushButton* letterhead_button_ = nullptr;
  QTreeWidget* result_table_ = nullptr;
  QLabel* result_couple_ = nullptr;
  QLabel* tables_notice_ = nullptr;
  QLabel* rules_notice_ = nullptr;
  QStringList rule_warnings_;
  QPlainTextEdit* dosha_exceptions_ = nullptr;
  QLabel* summary_label_ = nullptr;
  QPlainTextEdit* remarks_box_ = nullptr;
};

}  // namespace orvanel
