/*
 * Builds the page's widgets once, then changes their texts, ranges and enabled states as the
 * application calls in. The radio buttons hold the two choices, and show_choice turns them, with
 * the stored file paths and the running flag, into one sentence and the state of the rank button.
 * A run goes from ranking_started through show_progress to either show_ranking or ranking_stopped,
 * and the running flag blocks a second start in between. Clicks leave as signals. Sorting moves
 * the table's rows, so a row is translated through the model into a place in the ranking before it
 * is reported.
 */
#include "app/ranking/partner_ranking_tab.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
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

// The button has no parent yet; the layout it is added to hands it to the page, which then owns
// it. The object name is how a widget is looked up from outside, so renaming one breaks those
// lookups.
QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Plain text format, since these lines show file names and error texts, and Qt would otherwise
// take something like "<b>" in them for markup.
QLabel* line_label(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  // A long path must not widen the window; the tooltip has it whole.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Keeps the height of one text line while the label is still empty, so the rows below do not
  // jump when the first text arrives.
  label->setMinimumHeight(label->fontMetrics().height() + 4);
  return label;
}

// Capitalised; sentences that use it in the middle lower it themselves.
QString side_caption(Side side) {
  return side == Side::BOY ? QStringLiteral("Boy") : QStringLiteral("Girl");
}

}  // namespace

// Fills the whose_ fields and selected_side_, so it has to run before anything calls choice(). The
// three radio buttons end up with this box as their parent, also the one in the nested row, and Qt
// makes buttons of one parent exclusive; the buttons of among_box are therefore a separate group.
// The captions stay empty until show_candidates.
QGroupBox* PartnerRankingTab::whose_box() {
  auto* box = new QGroupBox(QStringLiteral(" Whose Partners "));
  box->setObjectName(QStringLiteral("rank_whose_frame"));
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(10, 6, 10, 6);
  rows->setSpacing(4);
  whose_boy_ = new QRadioButton;
  whose_boy_->setObjectName(QStringLiteral("rank_whose_boy"));
  whose_girl_ = new QRadioButton;
  whose_girl_->setObjectName(QStringLiteral("rank_whose_girl"));
  whose_selected_ = new QRadioButton;
  whose_selected_->setObjectName(QStringLiteral("rank_whose_selected"));
  selected_side_ = new QComboBox;
  selected_side_->setObjectName(QStringLiteral("rank_selected_side"));
  selected_side_->addItem(QStringLiteral("as the boy"));
  selected_side_->addItem(QStringLiteral("as the girl"));
  auto* selected_row = new QHBoxLayout;
  selected_row->setSpacing(6);
  selected_row->addWidget(whose_selected_, 1);
  selected_row->addWidget(selected_side_);
  rows->addWidget(whose_boy_);
  rows->addWidget(whose_girl_);
  rows->addLayout(selected_row);
  // Checked before the signals are connected: show_choice writes to chosen_label_ and
  // rank_button_, which the constructor has not created yet at this point.
  whose_boy_->setChecked(true);
  for (QRadioButton* b : {whose_boy_, whose_girl_, whose_selected_}) {
    // A long file name must not widen the window; the tooltip has it whole.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setMinimumHeight(b->sizeHint().height());
    // A change of choice fires this twice, for the button switched off and the one switched on.
    // That does no harm, as show_choice works everything out anew from the current state.
    connect(b, &QRadioButton::toggled, this, [this] { show_choice(); });
  }
  // Picking a side also picks the search result as the choice. show_choice is called as well
  // because setChecked emits nothing when the button is checked already. Connected after the items
  // are added, since adding the first one changes the index from -1 to 0 and would move the choice
  // away from the boy.
  connect(selected_side_, &QComboBox::currentIndexChanged, this, [this] {
    whose_selected_->setChecked(true);
    show_choice();
  });
  return box;
}

QGroupBox* PartnerRankingTab::among_box() {
  auto* box = new QGroupBox(QStringLiteral(" Among "));
  box->setObjectName(QStringLiteral("rank_among_frame"));
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(10, 6, 10, 6);
  rows->setSpacing(4);
  among_listed_ = new QRadioButton;
  among_listed_->setObjectName(QStringLiteral("rank_among_listed"));
  among_library_ = new QRadioButton;
  among_library_->setObjectName(QStringLiteral("rank_among_library"));
  // Matches listed_, which starts out false: without a search there is nothing but the library to
  // rank among. As in whose_box, this comes before the connections.
  among_library_->setChecked(true);
  for (QRadioButton* b : {among_listed_, among_library_}) {
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setMinimumHeight(b->sizeHint().height());
    rows->addWidget(b);
    connect(b, &QRadioButton::toggled, this, [this] { show_choice(); });
  }
  // This box has two rows beside the other's three; the stretch takes the spare height and keeps
  // the buttons at the top.
  rows->addStretch(1);
  return box;
}

// Creates everything from the top of the page down. The fields are null until their part is built,
// so no call that reaches show_choice may come before the end.
PartnerRankingTab::PartnerRankingTab(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tab_rank"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);

  // Whose partners, and among which charts: two choices, then one button.
  auto* choices = new QHBoxLayout;
  choices->setSpacing(10);
  choices->addWidget(whose_box(), 1);
  choices->addWidget(among_box(), 1);
  page->addLayout(choices);
  page->addSpacing(6);
  auto* start_row = new QHBoxLayout;
  start_row->setSpacing(10);
  rank_button_ = button("rank_btn", QStringLiteral("Rank Partners"));
  rank_button_->setProperty(STYLE_PROPERTY, "Action");
  chosen_label_ = line_label("rank_chosen");
  start_row->addWidget(rank_button_);
  start_row->addWidget(chosen_label_, 1);
  page->addLayout(start_row);
  page->addSpacing(8);

  // Progress.
  auto* progress_row = new QHBoxLayout;
  progress_row->setSpacing(10);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("rank_progress"));
  // A range of 0 to 0 would be Qt's busy bar, so the idle one spans 0 to 1.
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
  results_frame_ = new QGroupBox(QStringLiteral(" Ranked Partners, Best First "));
  results_frame_->setObjectName(QStringLiteral("rank_results_frame"));
  auto* results_box = new QVBoxLayout(results_frame_);
  results_box->setContentsMargins(5, 5, 5, 5);
  results_box->setSpacing(5);
  // Owned by the tab, as a view does not take ownership of its model.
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
  // Switching sorting on sorts at once by whatever column the header marks, so the rank column is
  // set after it.
  table_->setSortingEnabled(true);
  table_->sortByColumn(RankingModel::RANK, Qt::AscendingOrder);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const int widths[RankingModel::COLUMNS] = {55, 180, 80, 150, 80, 70, 65, 160, 120, 85};
  // Never narrower than the caption (bold, 4 px padding on each side in the
  // sheet): the window's face is wider on some systems (Windows' Segoe UI)
  // than the one these widths were chosen for.
  table_->ensurePolished();
  // The style sheet's font reaches the table when it is polished, which would otherwise wait until
  // it is first shown. Measured earlier, the captions could come out too narrow.
  QFont caption_font = table_->font();
  caption_font.setBold(true);
  const QFontMetrics caption(caption_font);
  for (int c = 0; c < RankingModel::COLUMNS; ++c) {
    const QString text = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The 12 px are the padding of both sides and 4 to spare: a caption 80 px wide over a chosen
    // width of 70 gets 92.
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
  page->addWidget(results_frame_, 1);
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
  // Two lines of text, the frame at top and bottom, and 8 px more: with a line spacing of 16 and a
  // frame of 1 that is 42 px. Longer lists scroll.
  failed_list_->setFixedHeight(failed_list_->fontMetrics().lineSpacing() * 2 +
                               2 * failed_list_->frameWidth() + 8);
  failed_box->addWidget(failed_list_);
  page->addWidget(failed_frame_);

  connect(rank_button_, &QPushButton::clicked, this, &PartnerRankingTab::rank_clicked);
  connect(cancel_button_, &QPushButton::clicked, this, &PartnerRankingTab::cancel_clicked);
  connect(match_button_, &QPushButton::clicked, this, &PartnerRankingTab::match_requested);
  connect(csv_button_, &QPushButton::clicked, this, &PartnerRankingTab::save_csv_clicked);
  // The clicked index is dropped here; whoever handles the signal asks selected_entry(), as for
  // the button.
  connect(table_, &QTableView::doubleClicked, this, &PartnerRankingTab::match_requested);
  // setModel creates the selection model, so this has to follow it, and setting another model
  // would lose the connection. A model reset clears the selection without this signal;
  // ranking_started and ranking_stopped disable the button themselves.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { match_button_->setEnabled(selected_entry().has_value()); });
  // The results come before the buttons that act on them.
  setTabOrder(cancel_button_, table_);
  setTabOrder(table_, match_button_);
  setTabOrder(match_button_, csv_button_);

  // Comes last because it runs show_choice, which needs the widgets above. With no file known yet
  // it shows the prompt and disables the rank button.
  set_running(false);
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
}

// Starts from the defaults of Choice, the boy, and overrides them by the button checked.
// selected_side is filled in even when another chart is chosen, and counts only for
// SELECTED_RESULT.
PartnerRankingTab::Choice PartnerRankingTab::choice() const {
  Choice chosen;
  if (whose_girl_->isChecked()) chosen.whose = Whose::MATCHMAKING_GIRL;
  if (whose_selected_->isChecked()) chosen.whose = Whose::SELECTED_RESULT;
  chosen.selected_side = selected_side_->currentIndex() == 1 ? Side::GIRL : Side::BOY;
  // Without a listed search the answer is the library whatever the buttons say. show_pools relies
  // on this, since it clears listed_ before it moves the check mark.
  chosen.whole_library = !listed_ || !among_listed_->isChecked();
  return chosen;
}

// Keeps the full paths for show_choice and shows just the file names: "/lib/f0/c4.jhd" is
// captioned "c4.jhd", with the path in the tooltip. The last call is needed because a new file
// behind the button already checked toggles nothing.
void PartnerRankingTab::show_candidates(const std::string& boy_file, const std::string& girl_file,
                                        const std::string& selected_file) {
  boy_file_ = boy_file;
  girl_file_ = girl_file;
  selected_file_ = selected_file;
  const auto name = [](const std::string& path, const char* none) {
    return path.empty() ? QString::fromLatin1(none) : path_from_std(file_name_of(path));
  };
  whose_boy_->setText(QStringLiteral("The Matchmaking tab's boy: ") +
                      name(boy_file, "none chosen yet"));
  whose_girl_->setText(QStringLiteral("The Matchmaking tab's girl: ") +
                       name(girl_file, "none chosen yet"));
  whose_selected_->setText(QStringLiteral("The search result selected: ") +
                           name(selected_file, "none selected"));
  whose_boy_->setToolTip(plain_tooltip(path_from_std(boy_file)));
  whose_girl_->setToolTip(plain_tooltip(path_from_std(girl_file)));
  whose_selected_->setToolTip(plain_tooltip(path_from_std(selected_file)));
  show_choice();
}

void PartnerRankingTab::show_pools(const std::optional<QString>& listed,
                                   std::size_t library_charts) {
  // Has to be read before listed_ is overwritten. It is true just on the step from no list to a
  // list; when one was there already, the user's choice of pool stays.
  const bool newly_listed = listed && !listed_;
  listed_ = listed.has_value();
  // The text follows "The ", so "4 charts the last search listed" is what fits here.
  among_listed_->setText(listed ? QStringLiteral("The ") + *listed
                                : QStringLiteral("The charts a search lists: none listed"));
  among_listed_->setToolTip(plain_tooltip(among_listed_->text()));
  among_listed_->setEnabled(listed_);
  among_library_->setText(
      QStringLiteral("The whole library (") + count_text(library_charts) +
      (library_charts == 1 ? QStringLiteral(" chart)") : QStringLiteral(" charts)")));
  if (newly_listed) among_listed_->setChecked(true);
  // A disabled option must not stay chosen. An exclusive button is unchecked by checking its
  // neighbour.
  if (!listed_) among_library_->setChecked(true);
  show_choice();
}

// Derives the line and the button's state from scratch, so it can be called at any time once the
// page is built. With c5.jhd as the girl and the library as pool it reads "Ranks c5.jhd as the
// girl; every chart of the whole library is matched as the boy."
void PartnerRankingTab::show_choice() {
  const Choice chosen = choice();
  std::string file;
  Side side = Side::BOY;
  switch (chosen.whose) {
    case Whose::MATCHMAKING_BOY:
      file = boy_file_;
      break;
    case Whose::MATCHMAKING_GIRL:
      file = girl_file_;
      side = Side::GIRL;
      break;
    case Whose::SELECTED_RESULT:
      file = selected_file_;
      side = chosen.selected_side;
      break;
  }
  const QString among = chosen.whole_library ? QStringLiteral("every chart of the whole library")
                                             : QStringLiteral("every chart the last search listed");
  if (file.empty()) {
    chosen_label_->setText(QStringLiteral("Choose a chart whose partners to rank."));
    chosen_label_->setToolTip(QString());
  } else {
    const Side other = side == Side::BOY ? Side::GIRL : Side::BOY;
    chosen_label_->setText(QStringLiteral("Ranks ") + path_from_std(file_name_of(file)) +
                           QStringLiteral(" as the ") + side_caption(side).toLower() +
                           QStringLiteral("; ") + among + QStringLiteral(" is matched as the ") +
                           side_caption(other).toLower() + QLatin1Char('.'));
    chosen_label_->setToolTip(plain_tooltip(path_from_std(file)));
  }
  // Both conditions are needed: the choices stay open during a run, and changing one must not
  // enable a second start.
  rank_button_->setEnabled(!running_ && !file.empty());
}

// Empties what the last run left before the new one reports anything, so old results never stand
// under the new title. set_running comes last and swaps the rank button for Cancel.
void PartnerRankingTab::ranking_started(const std::string& chosen_file, Side side) {
  // Whose ranking the table holds, since the choices above may change.
  results_frame_->setTitle(QStringLiteral(" Partners of ") +
                           path_from_std(file_name_of(chosen_file)) + QStringLiteral(" as the ") +
                           side_caption(side).toLower() + QStringLiteral(", Best First "));
  model_->show(nullptr);
  failed_list_->clear();
  failed_frame_->setTitle(QStringLiteral(" Not Ranked "));
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
  // Busy until the first count: the pool may wait for another window's lock,
  // and "0 of 1 charts" would be no count at all.
  progress_->setRange(0, 0);
  progress_->setValue(0);
  progress_->show();
  set_status(QStringLiteral("Reading and computing the pool's charts..."));
  set_running(true);
}

// Leaves the busy state on the first real count, as the range is set on each call: 40 of 100 gives
// a range of 0 to 100 at 40, while 100 of 100 turns busy again for the sorting. The test for total
// > 0 keeps an empty pool out of that sorting phase.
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
  // Set after the range, because the bar can ignore a value outside it. Its numbers are int, so
  // the counts have to fit one.
  progress_->setValue(static_cast<int>(done));
  // Qt's own %v and %m are not grouped: "85012 of 440000".
  progress_->setFormat(count_text(done) + QStringLiteral(" of ") + count_text(total) +
                       (total == 1 ? QStringLiteral(" chart") : QStringLiteral(" charts")));
}

void PartnerRankingTab::show_ranking(std::shared_ptr<const PartnerRanking> shown,
                                     std::size_t charts,
                                     const std::vector<std::string>& rule_warnings) {
  set_running(false);
  progress_->hide();
  // The reference stays valid for the whole method because `shown` holds the ranking; moving
  // `shown` into the model would end that.
  const PartnerRanking& ranking = *shown;
  model_->show(shown);

  QString failed;
  for (const UnrankedChart& f : ranking.failed) {
    // A reading error begins with the path already.
    const std::string line =
        f.error.starts_with(f.fullpath) ? f.error : f.fullpath + ": " + f.error;
    if (!failed.isEmpty()) failed += QLatin1Char('\n');
    // Converted as a path, not as UTF-8 text, since the line contains the path's bytes.
    failed += path_from_std(line);
  }
  failed_list_->setPlainText(failed);
  failed_frame_->setTitle(QStringLiteral(" Not Ranked (") + count_text(ranking.failed.size()) +
                          QStringLiteral(") "));
  // The match button is left alone: it waits for a selection.
  csv_button_->setEnabled(!ranking.ranked.empty());
  // The rules that fell back are named first, as on the Matchmaking tab.
  QString status;
  // Each warning gets a line of its own, so the count is always the last line of the status.
  for (const std::string& warning : rule_warnings) status += QString::fromStdString(warning) + '\n';
  set_status(status + ranking_status_text(ranking, charts));
}

// The list of charts not ranked needs no clearing here, as ranking_started has emptied it.
void PartnerRankingTab::ranking_stopped(const QString& status) {
  set_running(false);
  model_->show(nullptr);
  progress_->hide();
  csv_button_->setEnabled(false);
  match_button_->setEnabled(false);
  set_status(status);
}

// The row is where the entry stands under the present sorting; entry_at turns it into the index in
// the ranking's `ranked`. With the ranks sorted downwards, row 0 of 11 is entry 10. Single
// selection means the first row is the only one.
std::optional<std::size_t> PartnerRankingTab::selected_entry() const {
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  return model_->entry_at(selected.constFirst().row());
}

// Three entries sorted by rank downwards give 2, 1, 0; an empty table gives an empty list.
std::vector<std::size_t> PartnerRankingTab::shown_order() const {
  std::vector<std::size_t> order;
  order.reserve(static_cast<std::size_t>(model_->rowCount()));
  for (int row = 0; row < model_->rowCount(); ++row) order.push_back(model_->entry_at(row));
  return order;
}

// running_ has to be set before show_choice, which reads it to decide on the rank button.
void PartnerRankingTab::set_running(bool running) {
  running_ = running;
  cancel_button_->setEnabled(running);
  show_choice();
}

// The label may cut a long text off, so the tooltip repeats it in full.
void PartnerRankingTab::set_status(const QString& text) {
  status_->setText(text);
  status_->setToolTip(plain_tooltip(text));
}

// With 30 charts, a pool of 29, 28 ranked and 1 failed: "28 ranked of 30 charts in the pool; 1
// could not be computed; the chosen chart itself is left out."
QString ranking_status_text(const PartnerRanking& ranking, std::size_t charts) {
  QString text =
      count_text(ranking.ranked.size()) + QStringLiteral(" ranked of ") + count_text(charts) +
      (charts == 1 ? QStringLiteral(" chart in the pool") : QStringLiteral(" charts in the pool"));
  if (!ranking.failed.empty()) {
    text += QStringLiteral("; ") + count_text(ranking.failed.size()) +
            QStringLiteral(" could not be computed");
  }
  // ranking.pool does not count the chosen chart while `charts` does, so 4 against 3 means it was
  // among them. Equal numbers mean it was not in the pool, and the clause is dropped.
  if (charts > ranking.pool) text += QStringLiteral("; the chosen chart itself is left out");
  return text + QLatin1Char('.');
}

}  // namespace orvanel
