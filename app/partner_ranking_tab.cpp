/*
 * Lays out a tab of widgets and then lets calls from outside drive it through a run:
 * ranking_started clears the old results and locks the start buttons, show_progress moves the bar,
 * and show_ranking or ranking_stopped ends the run and unlocks them. Clicks go out as signals, and
 * no score is computed here. A table row carries hidden values beside its text: a sort key per
 * column and, in the rank column, the entry's index in the ranking. Since the user can reorder the
 * rows, selected_entry and shown_order read that index instead of trusting the row number.
 */
#include "app/partner_ranking_tab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt_platform.h"
#include "app/styles.h"
#include "base/numbers.h"
#include "chart/chart_file.h"
#include "match/indicators.h"

namespace orvanel {

namespace {

// The length is passed along because a string_view need not end in a null byte. The text is
// decoded into a new QString, so the result does not depend on the view's storage.
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString count_text(std::size_t count) {
  return q(format_integer(static_cast<std::int64_t>(count)));
}

// The score and its verdict next to the name: what is weighed first stays in
// sight in a narrow window.
enum Column {
  // The values double as Qt column numbers from 0, which makes the last one, COLUMNS, the count of
  // 10. The width list in the constructor is positional and has to be reordered together with this
  // enum.
  RANK,
  FILE,
  FINAL,
  ASSESSMENT,
  ASHTAKOOTA,
  NAKSHATRA,
  NAVAMSA,
  MANGAL,
  PLACE,
  BORN,
  COLUMNS
};

constexpr int ENTRY_ROLE = Qt::UserRole;     // the entry's place in the ranking
// A column left without this key would compare as empty text in all rows and so fall back to the
// rank order.
constexpr int SORT_ROLE = Qt::UserRole + 1;  // what the column sorts by

// Numbers sort as numbers, texts as texts; equal keys keep the rank order.
class RankedItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;

  // The tree calls this for pairs of rows while sorting. It compares the hidden keys and not the
  // cell texts, so a score of 9.5 comes before 10.0, which as text it would not.
  bool operator<(const QTreeWidgetItem& other) const override {
    // An item that is in no tree has no sort column to ask for, so it compares by rank.
    const int column = treeWidget() ? treeWidget()->sortColumn() : RANK;
    const QVariant mine = data(column, SORT_ROLE);
    const QVariant theirs = other.data(column, SORT_ROLE);
    // The type of this row's key decides for both, so a column must hold one type throughout.
    // Number keys have to be doubles: an int key would take the text branch and put 10 before 9.
    const int order = mine.typeId() == QMetaType::Double
                          ? (mine.toDouble() < theirs.toDouble()   ? -1
                             : theirs.toDouble() < mine.toDouble() ? 1
                                                                   : 0)
                          : mine.toString().localeAwareCompare(theirs.toString());
    if (order != 0) return order < 0;
    // The rank index is unique, so no two rows compare as equal. Rows with the same key at indexes
    // 3 and 7 come out as 3, then 7, in an ascending sort.
    return data(RANK, SORT_ROLE).toDouble() < other.data(RANK, SORT_ROLE).toDouble();
  }
};

// Made without a parent: the layout that takes the button gives it one, and with it an owner. The
// object name is how the button is found from outside.
QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLabel* line_label(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  // Shown as it stands, so a file name with angle brackets or an ampersand is not read as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  // A long path must not widen the window; the tooltip has it whole.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Keeps room for a line of text even while the label is empty, so the rows below do not move
  // when text arrives.
  label->setMinimumHeight(label->fontMetrics().height() + 4);
  return label;
}

QString side_caption(Side side) {
  return side == Side::BOY ? QStringLiteral("Boy") : QStringLiteral("Girl");
}

}  // namespace

// Stacks the page from top to bottom, connects the signals and last sets the idle state. The
// results frame is the one widget the page adds with a stretch factor, so spare height goes to the
// table. The widgets get their parents from the layouts, and the tab deletes them with itself.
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
  // Places 0 and 1 take the chart chosen for a side, 2 and 3 the selected search result. The
  // connections below count on this order; set_running treats the four alike.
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
  // Qt fills in %v with the value and %m with the maximum, so 12 done of 29 reads "12 of 29
  // charts".
  progress_->setFormat(QStringLiteral("%v of %m charts"));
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
  table_ = new QTreeWidget;
  table_->setObjectName(QStringLiteral("rank_table"));
  table_->setColumnCount(COLUMNS);
  QStringList headers;
  // Sized first and then filled by column name, so the labels stay right when the enum is
  // reordered.
  headers.resize(COLUMNS);
  headers[RANK] = QStringLiteral("#");
  headers[FILE] = QStringLiteral("File");
  headers[FINAL] = QStringLiteral("Final Score");
  headers[ASSESSMENT] = QStringLiteral("Assessment");
  headers[ASHTAKOOTA] = QStringLiteral("Ashtakoota");
  headers[NAKSHATRA] = QStringLiteral("Nakshatra");
  headers[NAVAMSA] = QStringLiteral("Navamsa");
  headers[MANGAL] = QStringLiteral("Mangal Dosha (Boy / Girl)");
  headers[PLACE] = QStringLiteral("Place");
  headers[BORN] = QStringLiteral("Birth Date");
  table_->setHeaderLabels(headers);
  table_->setRootIsDecorated(false);
  table_->setItemsExpandable(false);
  table_->setIndentation(0);
  // Lets the view measure one row and use its height for the rest, which matters with thousands of
  // candidates. It holds as long as the cells keep to one line of the same font.
  table_->setUniformRowHeights(true);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Turning sorting on sorts at once by whatever the header indicates, so the rank order is set
  // explicitly right after it.
  table_->setSortingEnabled(true);
  table_->sortByColumn(RANK, Qt::AscendingOrder);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Listed in enum order: the third width, 80, belongs to FINAL and the fourth, 150, to
  // ASSESSMENT.
  const int widths[COLUMNS] = {40, 180, 80, 150, 80, 70, 65, 160, 120, 85};
  for (int c = 0; c < COLUMNS; ++c) table_->setColumnWidth(c, widths[c]);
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
  // Room for two lines of text, both frame edges and 8 pixels more; a longer list scrolls.
  failed_list_->setFixedHeight(failed_list_->fontMetrics().lineSpacing() * 2 +
                               2 * failed_list_->frameWidth() + 8);
  failed_box->addWidget(failed_list_);
  page->addWidget(failed_frame_);

  // The clicked signal carries no side, so a lambda supplies it for these four. The plain signals
  // further down take no arguments and are connected directly.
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
  // The item and column of the double click are dropped here. Whoever handles match_requested has
  // to ask selected_entry which partner is meant.
  connect(table_, &QTreeWidget::itemDoubleClicked, this, &PartnerRankingTab::match_requested);
  // The button follows the selection, so it can be pressed when selected_entry has an answer.
  connect(table_, &QTreeWidget::itemSelectionChanged, this,
          [this] { match_button_->setEnabled(selected_entry().has_value()); });

  // Comes last because it reaches into the start buttons and the Cancel button, which must exist
  // by now.
  set_running(false);
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
}

// Touches nothing but the pool line, so it can be called during a run or with a ranking on show.
void PartnerRankingTab::show_pool(const QString& description) {
  pool_label_->setText(QStringLiteral("Pool: ") + description);
  pool_label_->setToolTip(plain_tooltip(pool_label_->text()));
}

// With c4.jhd on the boy's side the line reads "Chosen chart: c4.jhd as the Boy; every candidate
// is matched as the Girl." The label has the bare file name and the tooltip the whole path. What
// the last ranking left behind is cleared here, before any progress of the new one arrives.
void PartnerRankingTab::ranking_started(const std::string& chosen_file, Side side) {
  const Side other = side == Side::BOY ? Side::GIRL : Side::BOY;
  chosen_label_->setText(QStringLiteral("Chosen chart: ") +
                         path_from_std(file_name_of(chosen_file)) + QStringLiteral(" as the ") +
                         side_caption(side) +
                         QStringLiteral("; every candidate is matched as the ") +
                         side_caption(other) + QStringLiteral("."));
  chosen_label_->setToolTip(plain_tooltip(path_from_std(chosen_file)));
  table_->clear();
  failed_list_->clear();
  failed_frame_->setTitle(QStringLiteral(" Not Ranked "));
  // Both buttons act on entries of the table, which has just been emptied.
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  set_status(QStringLiteral("Ranking..."));
  set_running(true);
}

void PartnerRankingTab::show_progress(std::size_t done, std::size_t total) {
  // A pool of none still shows a finished bar, not a busy one.
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(total, 1)));
  // The range has to be set first: Qt ignores a value outside the current range, so 40 of 500
  // would be lost while the range is still 0 to 1.
  progress_->setValue(static_cast<int>(done));
}

void PartnerRankingTab::show_ranking(const PartnerRanking& ranking) {
  set_running(false);
  // Fills the bar whatever the last progress report said. For an empty pool the maximum is 1, so
  // that bar ends up full too.
  progress_->setValue(progress_->maximum());
  // Sorting stays off while the rows go in, so they are sorted once at the end.
  table_->setSortingEnabled(false);
  table_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(ranking.ranked.size()));
  for (std::size_t i = 0; i < ranking.ranked.size(); ++i) {
    const RankedPartner& p = ranking.ranked[i];
    auto* item = new RankedItem;
    // Text and key are set together but may differ. Final scores of 24.51 and 24.54 look the same
    // with one decimal, yet still sort apart by their full values.
    const auto set = [item](int column, const QString& text, const QVariant& key) {
      item->setText(column, text);
      item->setData(column, SORT_ROLE, key);
    };
    const QString file = path_from_std(file_name_of(p.fullpath));
    const QString mangal = q(mangal_dosha_text(p.boy_mangal)) + QStringLiteral(" / ") +
                           q(mangal_dosha_text(p.girl_mangal));
    const QString born = q(birth_date_text(p.born));
    set(RANK, count_text(i + 1), static_cast<double>(i));
    set(FILE, file, file);
    set(PLACE, q(p.place), q(p.place));
    set(BORN, born, born);
    set(ASHTAKOOTA, q(ashtakoota_text(p.ashtakoota_total)), p.ashtakoota_total.value);
    set(NAKSHATRA, q(format_one_decimal(p.nakshatra_score)), p.nakshatra_score);
    set(NAVAMSA, count_text(static_cast<std::size_t>(p.navamsa_score)),
        static_cast<double>(p.navamsa_score));
    set(MANGAL, mangal, mangal);
    set(FINAL, q(format_one_decimal(p.final_score)), p.final_score);
    // The verdict alone, as the command line's table shows it; the tooltip has it whole.
    const std::string_view verdict = p.assessment.substr(0, p.assessment.find(" - "));
    set(ASSESSMENT, q(verdict), q(verdict));
    // Counts from 0, unlike the number shown: the row marked 1 holds entry 0. This is the value
    // handed out by selected_entry and shown_order.
    item->setData(RANK, ENTRY_ROLE, static_cast<qulonglong>(i));
    for (const int c : {RANK, ASHTAKOOTA, NAKSHATRA, NAVAMSA, FINAL}) {
      item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    const QColor band = band_colour(score_band(p.final_score));
    item->setForeground(FINAL, band);
    item->setForeground(ASSESSMENT, band);
    // Charts in different folders can share a file name, and the full path tells them apart.
    item->setToolTip(FILE, plain_tooltip(path_from_std(p.fullpath)));
    item->setToolTip(ASSESSMENT, plain_tooltip(q(p.assessment)));
    // Without a country the tooltip would end in a stray comma, so the place then stands alone.
    if (!p.country.empty()) item->setToolTip(PLACE, plain_tooltip(q(p.place + ", " + p.country)));
    items.push_back(item);
  }
  // The tree takes ownership of the rows here; until this call they are plain pointers in the
  // list.
  table_->addTopLevelItems(items);
  table_->setSortingEnabled(true);
  // A new ranking opens in rank order, even if the user had sorted the one before by another
  // column.
  table_->sortByColumn(RANK, Qt::AscendingOrder);

  QString failed;
  // For the path /a/x.jhd and the error "no date" the line is "/a/x.jhd: no date"; an error that
  // already starts with that path is used unchanged.
  for (const UnrankedChart& f : ranking.failed) {
    // A reading error begins with the path already.
    const std::string line =
        f.error.starts_with(f.fullpath) ? f.error : f.fullpath + ": " + f.error;
    // The break goes between lines and not after the last, so the small box does not end in an
    // empty line.
    if (!failed.isEmpty()) failed += QLatin1Char('\n');
    failed += path_from_std(line);
  }
  failed_list_->setPlainText(failed);
  failed_frame_->setTitle(QStringLiteral(" Not Ranked (") + count_text(ranking.failed.size()) +
                          QStringLiteral(") "));
  // An empty ranking has nothing to save. The match button is left to the selection handler, which
  // enables it once a row is selected.
  csv_button_->setEnabled(!ranking.ranked.empty());
  set_status(ranking_status_text(ranking));
}

// The list of failures is not touched: ranking_started has emptied it, and show_ranking is the one
// place that fills it.
void PartnerRankingTab::ranking_stopped(const QString& status) {
  set_running(false);
  table_->clear();
  progress_->setRange(0, 1);
  progress_->setValue(0);
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
  set_status(status);
}

// The table allows a single selection, so the first selected item is the one meant.
std::optional<std::size_t> PartnerRankingTab::selected_entry() const {
  const QList<QTreeWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(selected.constFirst()->data(RANK, ENTRY_ROLE).toULongLong());
}

// With three entries ranked 0, 1, 2 by falling score, sorting by score from the lowest gives 2, 1,
// 0.
std::vector<std::size_t> PartnerRankingTab::shown_order() const {
  std::vector<std::size_t> order;
  for (int i = 0; i < table_->topLevelItemCount(); ++i) {
    order.push_back(
        static_cast<std::size_t>(table_->topLevelItem(i)->data(RANK, ENTRY_ROLE).toULongLong()));
  }
  return order;
}

// Starting and cancelling exclude each other. The match and CSV buttons are left out, as they
// depend on the results and not on whether a run is on.
void PartnerRankingTab::set_running(bool running) {
  for (QPushButton* b : rank_buttons_) b->setEnabled(!running);
  cancel_button_->setEnabled(running);
}

void PartnerRankingTab::set_status(const QString& text) {
  status_->setText(text);
  status_->setToolTip(plain_tooltip(text));
}

// The pool size is taken as the ranking reports it, not added up from ranked and failed. With 12
// of 12 ranked the text is "12 ranked of a pool of 12." and the part about failures is dropped.
QString ranking_status_text(const PartnerRanking& ranking) {
  QString text = count_text(ranking.ranked.size()) + QStringLiteral(" ranked of a pool of ") +
                 count_text(ranking.pool);
  if (ranking.failed.empty()) return text + QLatin1Char('.');
  return text + QStringLiteral("; ") + count_text(ranking.failed.size()) +
         QStringLiteral(" could not be computed.");
}

}  // namespace orvanel
