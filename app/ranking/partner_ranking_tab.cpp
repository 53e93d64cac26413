#include "app/ranking/partner_ranking_tab.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/qt_platform.h"
#include "app/common/styles.h"
#include "app/ranking/ranking_model.h"
#include "base/numbers.h"
#include "chart/chart_file.h"

namespace orvanel {

namespace {

// Grouped as the locale groups digits, as every count in the window.
QString count_text(std::size_t count) { return QLocale().toString(static_cast<qlonglong>(count)); }

QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLabel* line_label(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  // A long path must not widen the window; the tooltip has it whole.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  label->setMinimumHeight(label->fontMetrics().height() + 4);
  return label;
}

QString side_caption(Side side) {
  return side == Side::BOY ? QStringLiteral("Boy") : QStringLiteral("Girl");
}

}  // namespace

PartnerRankingTab::PartnerRankingTab(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tab_rank"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);

  // Whose partners, and from which charts.
  auto* chosen_frame = new QGroupBox(QStringLiteral(" Rank Partners from the Index "));
  chosen_frame->setObjectName(QStringLiteral("rank_chosen_frame"));
  auto* chosen_box = new QVBoxLayout(chosen_frame);
  chosen_box->setContentsMargins(10, 8, 10, 8);
  chosen_box->setSpacing(4);
  auto* starts = new QHBoxLayout;
  starts->setSpacing(10);
  rank_buttons_[0] = button("rank_boy_btn", QStringLiteral("Rank Partners for the Boy"));
  rank_buttons_[1] = button("rank_girl_btn", QStringLiteral("Rank Partners for the Girl"));
  rank_buttons_[2] =
      button("rank_selected_boy_btn", QStringLiteral("Selected Search Result as Boy"));
  rank_buttons_[3] =
      button("rank_selected_girl_btn", QStringLiteral("Selected Search Result as Girl"));
  rank_buttons_[0]->setProperty(STYLE_PROPERTY, "Action");
  rank_buttons_[1]->setProperty(STYLE_PROPERTY, "Action");
  rank_buttons_[0]->setToolTip(QStringLiteral("The boy chosen on the Matchmaking tab"));
  rank_buttons_[1]->setToolTip(QStringLiteral("The girl chosen on the Matchmaking tab"));
  rank_buttons_[2]->setToolTip(
      QStringLiteral("The chart selected on the Database & Search tab, as the boy"));
  rank_buttons_[3]->setToolTip(
      QStringLiteral("The chart selected on the Database & Search tab, as the girl"));
  starts->addWidget(rank_buttons_[0]);
  starts->addWidget(rank_buttons_[1]);
  starts->addSpacing(15);
  starts->addWidget(rank_buttons_[2]);
  starts->addWidget(rank_buttons_[3]);
  starts->addStretch(1);
  chosen_box->addLayout(starts);
  chosen_label_ = line_label("rank_chosen");
  chosen_label_->setText(QStringLiteral("Chosen chart: none yet"));
  chosen_box->addWidget(chosen_label_);
  pool_label_ = line_label("rank_pool");
  chosen_box->addWidget(pool_label_);
  page->addWidget(chosen_frame);
  page->addSpacing(8);

  // Progress.
  auto* progress_row = new QHBoxLayout;
  progress_row->setSpacing(10);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("rank_progress"));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  // Nothing to show until a ranking starts; its place stays, so nothing moves then.
  QSizePolicy keep_place = progress_->sizePolicy();
  keep_place.setRetainSizeWhenHidden(true);
  progress_->setSizePolicy(keep_place);
  progress_->hide();
  cancel_button_ = button("rank_cancel_btn", QStringLiteral("Cancel"));
  progress_row->addWidget(progress_, 1);
  progress_row->addWidget(cancel_button_);
  page->addLayout(progress_row);
  status_ = line_label("rank_status");
  page->addWidget(status_);
  page->addSpacing(4);

  // Results.
  auto* results_frame = new QGroupBox(QStringLiteral(" Ranked Partners, Best First "));
  results_frame->setObjectName(QStringLiteral("rank_results_frame"));
  auto* results_box = new QVBoxLayout(results_frame);
  results_box->setContentsMargins(5, 5, 5, 5);
  results_box->setSpacing(5);
  model_ = new RankingModel(this);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("rank_table"));
  table_->setModel(model_);
  table_->verticalHeader()->hide();
  // Fixed rows: the view never measures the rows it does not show.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setSortingEnabled(true);
  table_->sortByColumn(RankingModel::RANK, Qt::AscendingOrder);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const int widths[RankingModel::COLUMNS] = {55, 180, 80, 150, 80, 70, 65, 160, 120, 85};
  // Never narrower than the caption (bold, 4 px padding on each side in the
  // sheet): the window's face is wider on some systems (Windows' Segoe UI)
  // than the one these widths were chosen for.
  table_->ensurePolished();
  QFont caption_font = table_->font();
  caption_font.setBold(true);
  const QFontMetrics caption(caption_font);
  for (int c = 0; c < RankingModel::COLUMNS; ++c) {
    const QString text = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    table_->setColumnWidth(c, std::max(widths[c], caption.horizontalAdvance(text) + 12));
  }
  results_box->addWidget(table_, 1);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  match_button_ = button("rank_match_btn", QStringLiteral("Match These Two"));
  match_button_->setToolTip(
      QStringLiteral("Calculate the selected partner with the chosen chart on the Matchmaking "
                     "tab"));
  csv_button_ = button("rank_csv_btn", QStringLiteral("Save as CSV"));
  actions->addWidget(match_button_);
  actions->addWidget(csv_button_);
  actions->addStretch(1);
  results_box->addLayout(actions);
  page->addWidget(results_frame, 1);
  page->addSpacing(5);

  // Candidates whose charts could not be computed.
  failed_frame_ = new QGroupBox(QStringLiteral(" Not Ranked "));
  failed_frame_->setObjectName(QStringLiteral("rank_failed_frame"));
  auto* failed_box = new QVBoxLayout(failed_frame_);
  failed_box->setContentsMargins(5, 5, 5, 5);
  failed_list_ = new QPlainTextEdit;
  failed_list_->setObjectName(QStringLiteral("rank_failed"));
  failed_list_->setReadOnly(true);
  failed_list_->setLineWrapMode(QPlainTextEdit::NoWrap);
  failed_list_->setFixedHeight(failed_list_->fontMetrics().lineSpacing() * 2 +
                               2 * failed_list_->frameWidth() + 8);
  failed_box->addWidget(failed_list_);
  page->addWidget(failed_frame_);

  connect(rank_buttons_[0], &QPushButton::clicked, this,
          [this] { emit rank_chosen_clicked(Side::BOY); });
  connect(rank_buttons_[1], &QPushButton::clicked, this,
          [this] { emit rank_chosen_clicked(Side::GIRL); });
  connect(rank_buttons_[2], &QPushButton::clicked, this,
          [this] { emit rank_selected_clicked(Side::BOY); });
  connect(rank_buttons_[3], &QPushButton::clicked, this,
          [this] { emit rank_selected_clicked(Side::GIRL); });
  connect(cancel_button_, &QPushButton::clicked, this, &PartnerRankingTab::cancel_clicked);
  connect(match_button_, &QPushButton::clicked, this, &PartnerRankingTab::match_requested);
  connect(csv_button_, &QPushButton::clicked, this, &PartnerRankingTab::save_csv_clicked);
  connect(table_, &QTableView::doubleClicked, this, &PartnerRankingTab::match_requested);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { match_button_->setEnabled(selected_entry().has_value()); });
  // The results come before the buttons that act on them.
  setTabOrder(cancel_button_, table_);
  setTabOrder(table_, match_button_);
  setTabOrder(match_button_, csv_button_);

  set_running(false);
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
}

void PartnerRankingTab::show_pool(const QString& description) {
  pool_label_->setText(QStringLiteral("Pool: ") + description);
  pool_label_->setToolTip(plain_tooltip(pool_label_->text()));
}

void PartnerRankingTab::ranking_started(const std::string& chosen_file, Side side) {
  const Side other = side == Side::BOY ? Side::GIRL : Side::BOY;
  chosen_label_->setText(QStringLiteral("Chosen chart: ") +
                         path_from_std(file_name_of(chosen_file)) + QStringLiteral(" as the ") +
                         side_caption(side) +
                         QStringLiteral("; every candidate is matched as the ") +
                         side_caption(other) + QStringLiteral("."));
  chosen_label_->setToolTip(plain_tooltip(path_from_std(chosen_file)));
  model_->show(nullptr);
  failed_list_->clear();
  failed_frame_->setTitle(QStringLiteral(" Not Ranked "));
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
  // Busy until the first count: the pool may wait for another window's lock,
  // and "0 of 1 charts" would be no count at all.
  progress_->setRange(0, 0);
  progress_->setValue(0);
  progress_->setFormat(QStringLiteral("%v of %m charts"));
  progress_->show();
  set_status(QStringLiteral("Reading and computing the pool's charts..."));
  set_running(true);
}

void PartnerRankingTab::show_progress(std::size_t done, std::size_t total) {
  if (total > 0 && done >= total) {
    // Every chart is read: what is left takes no count, so the bar is busy.
    progress_->setRange(0, 0);
    set_status(QStringLiteral("Sorting the ranking of ") + count_text(total) +
               (total == 1 ? QStringLiteral(" chart...") : QStringLiteral(" charts...")));
    return;
  }
  // A pool of none still shows a finished bar, not a busy one.
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(total, 1)));
  progress_->setValue(static_cast<int>(done));
}

void PartnerRankingTab::show_ranking(std::shared_ptr<const PartnerRanking> shown,
                                     std::size_t charts) {
  set_running(false);
  progress_->hide();
  const PartnerRanking& ranking = *shown;
  model_->show(shown);

  QString failed;
  for (const UnrankedChart& f : ranking.failed) {
    // A reading error begins with the path already.
    const std::string line =
        f.error.starts_with(f.fullpath) ? f.error : f.fullpath + ": " + f.error;
    if (!failed.isEmpty()) failed += QLatin1Char('\n');
    failed += path_from_std(line);
  }
  failed_list_->setPlainText(failed);
  failed_frame_->setTitle(QStringLiteral(" Not Ranked (") + count_text(ranking.failed.size()) +
                          QStringLiteral(") "));
  csv_button_->setEnabled(!ranking.ranked.empty());
  set_status(ranking_status_text(ranking, charts));
}

void PartnerRankingTab::ranking_stopped(const QString& status) {
  set_running(false);
  model_->show(nullptr);
  progress_->hide();
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
  set_status(status);
}

std::optional<std::size_t> PartnerRankingTab::selected_entry() const {
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  return model_->entry_at(selected.constFirst().row());
}

std::vector<std::size_t> PartnerRankingTab::shown_order() const {
  std::vector<std::size_t> order;
  order.reserve(static_cast<std::size_t>(model_->rowCount()));
  for (int row = 0; row < model_->rowCount(); ++row) order.push_back(model_->entry_at(row));
  return order;
}

void PartnerRankingTab::set_running(bool running) {
  for (QPushButton* b : rank_buttons_) b->setEnabled(!running);
  cancel_button_->setEnabled(running);
}

void PartnerRankingTab::set_status(const QString& text) {
  status_->setText(text);
  status_->setToolTip(plain_tooltip(text));
}

QString ranking_status_text(const PartnerRanking& ranking, std::size_t charts) {
  QString text =
      count_text(ranking.ranked.size()) + QStringLiteral(" ranked of ") + count_text(charts) +
      (charts == 1 ? QStringLiteral(" chart in the pool") : QStringLiteral(" charts in the pool"));
  if (!ranking.failed.empty()) {
    text += QStringLiteral("; ") + count_text(ranking.failed.size()) +
            QStringLiteral(" could not be computed");
  }
  if (charts > ranking.pool) text += QStringLiteral("; the chosen chart itself is left out");
  return text + QLatin1Char('.');
}

}  // namespace orvanel
