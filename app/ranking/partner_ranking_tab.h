#pragma once

#include <QFrame>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/comprehensive_match.h"
#include "rank/partner_ranking.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace orvanel {

class RankingModel;

// The "Partner Ranking" tab: whose partners are ranked and from which pool,
// the progress of a ranking with its Cancel button, the ranked candidates in
// a sortable table and, apart, those whose charts could not be computed. It
// shows what it is given and reports its controls as signals; the
// application runs the ranking behind them.
class PartnerRankingTab : public QFrame {
  Q_OBJECT

 public:
  explicit PartnerRankingTab(QWidget* parent = nullptr);

  // The two choices before a ranking: whose partners (the Matchmaking tab's
  // boy or girl, or the search result selected, on the side chosen here) and
  // among whom (the charts the last search listed, or the whole library).
  enum class Whose { MATCHMAKING_BOY, MATCHMAKING_GIRL, SELECTED_RESULT };
  struct Choice {
    Whose whose = Whose::MATCHMAKING_BOY;
    Side selected_side = Side::BOY;  // of the search result selected
    bool whole_library = true;
  };
  Choice choice() const;

  // The charts each choice stands for; an empty path: none chosen or selected.
  void show_candidates(const std::string& boy_file, const std::string& girl_file,
                       const std::string& selected_file);
  // `listed`: the last search's charts and filters ("the 12 charts the last
  // search listed: Country “India”"), nothing when none are listed; a search
  // newly listed becomes the choice.
  void show_pools(const std::optional<QString>& listed, std::size_t library_charts);

  // A ranking has begun: `chosen_file` on `side`, every candidate on the
  // other. The buttons that start one are disabled until it ends; the
  // progress shows from now on.
  void ranking_started(const std::string& chosen_file, Side side);
  // `done` of the pool's `total` charts read or computed; once all are, the
  // ranking is sorted and the bar says so.
  void show_progress(std::size_t done, std::size_t total);
  // Fills the table (in rank order) and the list of charts not ranked;
  // `charts` is the pool's count, the chosen chart's own file included.
  // `rule_warnings` name stored rules that fell back to their defaults.
  void show_ranking(std::shared_ptr<const PartnerRanking> ranking, std::size_t charts,
                    const std::vector<std::string>& rule_warnings = {});
  // Ended without a ranking: the earlier one, if any, is gone too.
  void ranking_stopped(const QString& status);

  // The entry selected in the table, as its place in the ranking; nothing
  // when none is selected.
  std::optional<std::size_t> selected_entry() const;
  // The ranking's places of the entries, from the top of the table down.
  std::vector<std::size_t> shown_order() const;

 signals:
  void rank_clicked();  // Rank Partners, by choice()
  void cancel_clicked();
  void match_requested();  // "Match these two" or a double click on an entry
  void save_csv_clicked();

 private:
  void set_running(bool running);
  void set_status(const QString& text);
  // The line that names the chart Rank Partners ranks, and whether it can.
  void show_choice();
  QGroupBox* whose_box();
  QGroupBox* among_box();

  bool running_ = false;
  std::string boy_file_, girl_file_, selected_file_;
  bool listed_ = false;
  QRadioButton* whose_boy_ = nullptr;
  QRadioButton* whose_girl_ = nullptr;
  QRadioButton* whose_selected_ = nullptr;
  QComboBox* selected_side_ = nullptr;
  QRadioButton* among_listed_ = nullptr;
  QRadioButton* among_library_ = nullptr;
  QPushButton* rank_button_ = nullptr;
  QLabel* chosen_label_ = nullptr;
  QGroupBox* results_frame_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QLabel* status_ = nullptr;
  QTableView* table_ = nullptr;
  RankingModel* model_ = nullptr;
  QPushButton* match_button_ = nullptr;
  QPushButton* csv_button_ = nullptr;
  QGroupBox* failed_frame_ = nullptr;
  QPlainTextEdit* failed_list_ = nullptr;
};

// "17 ranked of 19 charts in the pool; 1 could not be computed; the chosen
// chart itself is left out." `charts` counts the chosen chart's own file
// when the pool holds it.
QString ranking_status_text(const PartnerRanking& ranking, std::size_t charts);

}  // namespace orvanel
