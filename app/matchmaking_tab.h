#pragma once

#include <QFrame>
#include <string>

#include "match/comprehensive_match.h"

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

  // Makes `path` the side's chart file, shown by its file name. The table and
  // the summary stay as they are until the next calculation.
  void choose_chart_file(Side side, const std::string& path);

  // Fills the table and the summary from a calculation and enables the
  // report buttons, which stay enabled from then on.
  void show_result(const MatchResult& result);

  // The remarks box without leading and trailing white space.
  std::string remarks() const;

 signals:
  void browse_clicked(orvanel::Side side);
  void calculate_clicked();
  void save_pdf_clicked();
  void print_clicked();
  void letterhead_clicked();

 private:
  std::string boy_file_;
  std::string girl_file_;

  QLabel* boy_file_label_ = nullptr;
  QLabel* girl_file_label_ = nullptr;
  QPushButton* save_pdf_button_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QPushButton* letterhead_button_ = nullptr;
  QTreeWidget* result_table_ = nullptr;
  QLabel* summary_label_ = nullptr;
  QPlainTextEdit* remarks_box_ = nullptr;
};

}  // namespace orvanel
