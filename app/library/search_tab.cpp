#include "app/library/search_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/common/locale_text.h"
#include "app/common/qt_platform.h"
#include "app/common/styles.h"
#include "index/search_fields.h"

namespace orvanel {

namespace {

// Where each filter's entry sits in the form, in the order of SEARCH_FIELDS;
// its label stands in the column before it.
struct FormCell {
  int row;
  int column;
  int chars;     // the entry's width in digits of its font
  int span = 1;  // columns; a wider entry gets the form's last, roomier row
};
constexpr std::array<FormCell, 11> FORM_CELLS = {{
    {0, 1, 10},
    {0, 3, 10},
    {1, 1, 15},
    {1, 3, 10},
    {1, 5, 10},
    {2, 1, 15},
    {2, 3, 15},
    {3, 1, 20},
    {3, 3, 20},
    {3, 5, 20},
    {4, 1, 45, 3},
}};
static_assert(FORM_CELLS.size() == SEARCH_FIELDS.size());

// An entry as wide as `chars` digits of its font, plus its frame and margins.
QLineEdit* entry(const char* name, int chars) {
  auto* field = new QLineEdit;
  field->setObjectName(QString::fromLatin1(name));
  const int text_width = field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars;
  field->setFixedWidth(text_width + 12);  // frame and the entry's inner margins
  return field;
}

// At most `width` pixels of the path, its middle left out.
QString elided_path(const QWidget* widget, const std::string& path, int width) {
  return widget->fontMetrics().elidedText(path_from_std(path), Qt::ElideMiddle, width);
}

constexpr int INDEX_CAPTION_WIDTH = 150;

// A one-line label that gives up width when the row is short of it, leaving
// out the middle of its text: a long folder path must not widen the window.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // Room for either "No default folder" text or a short path whole; a
  // longer one loses its middle.
  QSize minimumSizeHint() const override {
    const int whole = QLabel::sizeHint().width();
    const QFontMetrics metrics = fontMetrics();
    const int least =
        std::max(metrics.horizontalAdvance(QStringLiteral("No default folder yet")),
                 metrics.horizontalAdvance(QStringLiteral("No default folder kept"))) +
        4;
    return {std::min(whole, least), QLabel::minimumSizeHint().height()};
  }
  // A long path leaves room for the buttons after it.
  QSize sizeHint() const override {
    const QSize full = QLabel::sizeHint();
    return {std::min(full.width(), 320), full.height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
  }
};

// A wrapped label of a fixed height: its height must not follow its width,
// or the scrolled page would be laid out at its preferred height, not its
// least one.
class StatusLabel : public QLabel {
 public:
  using QLabel::QLabel;
  bool hasHeightForWidth() const override { return false; }
};

QLabel* form_label(const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(5, 2, 5, 2);
  return label;
}

QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// A form cell that holds `widget` 5 pixels clear above and below.
QWidget* padded(QWidget* widget) {
  auto* cell = new QWidget;
  auto* box = new QHBoxLayout(cell);
  box->setContentsMargins(0, 5, 0, 5);
  box->addWidget(widget);
  return cell;
}

}  // namespace

SearchTab::SearchTab(bool use_default_folder, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tab_search"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);
  page->addLayout(command_row(use_default_folder));
  page->addSpacing(10);
  page->addWidget(filter_form());
  page->addWidget(status_line());
  page->addSpacing(4);
  page->addLayout(result_bar());
  page->addSpacing(5);
  // The results take the height the page can spare, and scroll.
  page->addWidget(results_table(), 3);
  page->addSpacing(10);
  page->addWidget(note_frame(), 1);
  page->addSpacing(5);
  order_tabs();
  show_default_folder(std::nullopt, false);
}

QLayout* SearchTab::command_row(bool use_default_folder) {
  auto* commands = new QHBoxLayout;
  commands->setContentsMargins(0, 5, 0, 5);
  commands->setSpacing(0);
  index_btn_ = button("index_btn", literal_caption("Select Folder & Index Charts"));
  use_default_folder_ = new QCheckBox(QStringLiteral("Remember/Use Default Folder"));
  use_default_folder_->setObjectName(QStringLiteral("use_default_folder_var"));
  use_default_folder_->setChecked(use_default_folder);
  default_folder_ = new ElidedLabel;
  default_folder_->setProperty("elidesText", true);
  default_folder_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  default_folder_->setObjectName(QStringLiteral("default_folder"));
  default_folder_->setTextFormat(Qt::PlainText);
  QPushButton* rebuild = button("rebuild_btn", QStringLiteral("Rebuild Index"));
  QPushButton* jhora = button("jhora_btn", QStringLiteral("Set JHora EXE Path"));
  QPushButton* new_chart = button("new_chart_btn", QStringLiteral("New Chart..."));
  QPushButton* import = button("import_btn", QStringLiteral("Import Birth Details..."));
  commands->addSpacing(5);
  commands->addWidget(index_btn_);
  commands->addSpacing(10);
  commands->addWidget(use_default_folder_);
  commands->addSpacing(4);
  commands->addWidget(default_folder_);
  commands->addSpacing(10);
  commands->addWidget(rebuild);
  commands->addSpacing(25);
  commands->addWidget(jhora);
  commands->addSpacing(10);
  commands->addWidget(new_chart);
  commands->addSpacing(10);
  commands->addWidget(import);
  commands->addSpacing(20);
  commands->addStretch(1);
  connect(index_btn_, &QPushButton::clicked, this, &SearchTab::index_clicked);
  connect(use_default_folder_, &QCheckBox::toggled, this, &SearchTab::use_default_folder_toggled);
  connect(rebuild, &QPushButton::clicked, this, &SearchTab::rebuild_clicked);
  connect(jhora, &QPushButton::clicked, this, &SearchTab::jhora_path_clicked);
  connect(new_chart, &QPushButton::clicked, this, &SearchTab::new_chart_clicked);
  connect(import, &QPushButton::clicked, this, &SearchTab::import_clicked);
  return commands;
}

QWidget* SearchTab::filter_form() {
  auto* frame = new QGroupBox(QStringLiteral(" Advanced Search Filters "));
  frame->setObjectName(QStringLiteral("filter_frame"));
  auto* grid = new QGridLayout(frame);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  for (std::size_t i = 0; i < SEARCH_FIELDS.size(); ++i) {
    entries_[i] = entry(SEARCH_FIELDS[i].name, FORM_CELLS[i].chars);
    if (*SEARCH_FIELDS[i].hint != '\0') {
      entries_[i]->setToolTip(plain_tooltip(QString::fromUtf8(SEARCH_FIELDS[i].hint)));
    }
    connect(entries_[i], &QLineEdit::returnPressed, this, &SearchTab::search_clicked);
  }
  const auto centred = Qt::AlignCenter;
  for (std::size_t i = 0; i < SEARCH_FIELDS.size(); ++i) {
    const FormCell& cell = FORM_CELLS[i];
    QLabel* label = form_label(SEARCH_FIELDS[i].label);
    if (cell.span == 1) {
      grid->addWidget(label, cell.row, cell.column - 1, centred);
      grid->addWidget(entries_[i], cell.row, cell.column, centred);
      continue;
    }
    // The last row stands 5 pixels clear above and below; its entry is left-aligned.
    label->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(label, cell.row, cell.column - 1, centred);
    grid->addWidget(padded(entries_[i]), cell.row, cell.column, 1, cell.span,
                    Qt::AlignLeft | Qt::AlignVCenter);
  }
  search_btn_ = button("search_btn", QStringLiteral("  Search Database  "));
  search_btn_->setProperty(STYLE_PROPERTY, "Action");
  grid->addWidget(padded(search_btn_), 4, 4, 1, 2, centred);
  // Columns keep their natural widths; the spare width goes to an empty column.
  grid->setColumnStretch(6, 1);
  connect(search_btn_, &QPushButton::clicked, this, &SearchTab::search_clicked);
  return frame;
}

// The count of a search, or why it failed.
QWidget* SearchTab::status_line() {
  status_ = new StatusLabel;
  status_->setObjectName(QStringLiteral("search_status"));
  status_->setTextFormat(Qt::PlainText);
  // A long reason (a refused notes text) wraps onto a second line, which is
  // there from the start so that nothing below moves.
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  status_->setProperty("failed", false);
  status_->setContentsMargins(5, 0, 5, 0);
  status_->ensurePolished();
  status_->setFixedHeight(2 * status_->fontMetrics().lineSpacing() + 6);
  return status_;
}

QLayout* SearchTab::result_bar() {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 2, 0, 2);
  bar->setSpacing(0);
  auto* caption = new QLabel(QStringLiteral("Search Results:"));
  caption->setObjectName(QStringLiteral("results_caption"));
  boy_btn_ = button("boy_btn", QStringLiteral("Set as Boy (Matchmaking)"));
  girl_btn_ = button("girl_btn", QStringLiteral("Set as Girl (Matchmaking)"));
  open_btn_ = button("open_btn", QStringLiteral("Open in JHora"));
  bar->addWidget(caption);
  bar->addStretch(1);
  bar->addSpacing(5);
  bar->addWidget(boy_btn_);
  bar->addSpacing(10);
  bar->addWidget(girl_btn_);
  bar->addSpacing(10);
  bar->addWidget(open_btn_);
  bar->addSpacing(5);
  connect(boy_btn_, &QPushButton::clicked, this, &SearchTab::set_as_boy_clicked);
  connect(girl_btn_, &QPushButton::clicked, this, &SearchTab::set_as_girl_clicked);
  connect(open_btn_, &QPushButton::clicked, this, &SearchTab::open_chart_requested);
  return bar;
}

QWidget* SearchTab::results_table() {
  model_ = new SearchResultsModel(this);
  results_ = new QTableView;
  results_->setObjectName(QStringLiteral("results"));
  results_->setModel(model_);
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results_->setAlternatingRowColors(true);
  results_->setWordWrap(false);
  results_->setCornerButtonEnabled(false);
  results_->ensurePolished();
  // Rows of one height are what lets a table of the whole index scroll smoothly.
  QHeaderView* rows_header = results_->verticalHeader();
  rows_header->hide();
  rows_header->setSectionResizeMode(QHeaderView::Fixed);
  const int row_height = results_->fontMetrics().height() + 6;
  rows_header->setDefaultSectionSize(row_height);
  QHeaderView* columns = results_->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setStretchLastSection(true);
  columns->setHighlightSections(false);
  const int digit = results_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // The folder, last, takes what is left.
  constexpr std::array<int, SearchResultsModel::COLUMN_COUNT> COLUMN_CHARS = {22, 18, 11, 6,
                                                                              16, 12, 10};
  for (int column = 0; column < SearchResultsModel::COLUMN_COUNT; ++column) {
    results_->setColumnWidth(column, COLUMN_CHARS[static_cast<std::size_t>(column)] * digit + 12);
  }
  results_->setSortingEnabled(true);
  columns->setSortIndicator(SearchResultsModel::FILE_NAME, Qt::AscendingOrder);
  results_->setMinimumHeight(columns->sizeHint().height() + 4 * row_height +
                             2 * results_->frameWidth());
  connect(results_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SearchTab::selection_changed);
  connect(results_, &QTableView::doubleClicked, this, &SearchTab::open_chart_requested);
  return results_;
}

QWidget* SearchTab::note_frame() {
  auto* frame = new QGroupBox(QStringLiteral(" Attached Notes Preview "));
  frame->setObjectName(QStringLiteral("note_frame"));
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(5, 5, 0, 5);
  note_preview_ = new QPlainTextEdit;
  note_preview_->setObjectName(QStringLiteral("note_text"));
  note_preview_->setReadOnly(true);
  note_preview_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  note_preview_->setWordWrapMode(QTextOption::WordWrap);
  note_preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  note_preview_->setMinimumHeight(note_preview_->fontMetrics().lineSpacing() * 3 +
                                  2 * note_preview_->frameWidth() + 8);
  box->addWidget(note_preview_);
  return frame;
}

// Tab goes through the form, then the results, then what acts on them.
void SearchTab::order_tabs() {
  QWidget* const order[] = {entries_.back(), search_btn_, results_,     boy_btn_,
                            girl_btn_,       open_btn_,   note_preview_};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void SearchTab::show_default_folder(const std::optional<std::string>& folder, bool used) {
  if (folder) {
    default_folder_->setText(QStringLiteral("Default: ") + path_from_std(*folder));
    default_folder_->setToolTip(plain_tooltip(path_from_std(*folder)));
  } else {
    // Unticked, a folder indexed is not kept: "yet" would promise that it is.
    default_folder_->setText(use_default_folder() ? QStringLiteral("No default folder yet")
                                                  : QStringLiteral("No default folder kept"));
    default_folder_->setToolTip(
        QStringLiteral("The next folder indexed with the box ticked becomes the default."));
  }
  if (used && folder) {
    // The button indexes that folder without asking: it says so.
    QString caption =
        QStringLiteral("Index ") + elided_path(index_btn_, *folder, INDEX_CAPTION_WIDTH);
    index_btn_->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    index_btn_->setToolTip(plain_tooltip(QStringLiteral("Index ") + path_from_std(*folder)));
  } else {
    index_btn_->setText(literal_caption("Select Folder & Index Charts"));
    index_btn_->setToolTip(QString());
  }
  // A page not shown yet keeps its layout's old reckoning of a wider caption,
  // and the window's least size is taken from it.
  for (QLayout* box : findChildren<QLayout*>()) box->invalidate();
  layout()->invalidate();
}

bool SearchTab::use_default_folder() const { return use_default_folder_->isChecked(); }

SearchFilters SearchTab::filters() const {
  SearchFilters filters;
  for (std::size_t i = 0; i < SEARCH_FIELDS.size(); ++i) {
    filters.*SEARCH_FIELDS[i].member = entries_[i]->text().toStdString();
  }
  return filters;
}

void SearchTab::clear_results() {
  // Emptying the table also clears the selection, which must not look up a
  // note for a path that is already gone.
  {
    const QSignalBlocker quiet(results_->selectionModel());
    model_->clear();
  }
  set_note_preview(QString());
  set_status(QString(), false);
}

void SearchTab::show_results(std::vector<ChartListing> charts, const QString& why_none) {
  clear_results();
  {
    const QSignalBlocker quiet(results_->selectionModel());
    model_->set_charts(std::move(charts));
  }
  results_->scrollToTop();
  if (model_->size() == 0 && !why_none.isEmpty()) {
    set_status(QStringLiteral("No charts found: ") + why_none, false);
    return;
  }
  set_status(charts_found_text(model_->size()), false);
}

void SearchTab::add_status_note(const QString& note) {
  set_status(status_->text() + QLatin1Char('\n') + note, status_->property("failed").toBool());
}

void SearchTab::show_search_failure(const SearchError& failure) {
  clear_results();
  set_status(search_failure_text(failure), true);
  for (std::size_t i = 0; i < SEARCH_FIELDS.size(); ++i) {
    if (SEARCH_FIELDS[i].member == failure.field()) {
      entries_[i]->setFocus(Qt::OtherFocusReason);
      entries_[i]->selectAll();
    }
  }
}

void SearchTab::set_status(const QString& text, bool failed) {
  status_->setText(text);
  status_->setProperty("failed", failed);
  status_->style()->unpolish(status_);
  status_->style()->polish(status_);
}

std::optional<std::string> SearchTab::selected_path() const {
  const QModelIndexList selected = results_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  const int row = selected.constFirst().row();
  if (row < 0 || row >= model_->rowCount()) return std::nullopt;
  return model_->chart_at(row).fullpath;
}

std::vector<std::string> SearchTab::result_paths() const {
  std::vector<std::string> paths;
  paths.reserve(model_->size());
  for (int row = 0; row < model_->rowCount(); ++row)
    paths.push_back(model_->chart_at(row).fullpath);
  return paths;
}

void SearchTab::show_note(const std::optional<std::string>& note) {
  if (!note || note->empty()) {
    set_note_preview(QStringLiteral("No text notes attached to this file."));
  } else {
    set_note_preview(QString::fromStdString(*note));
  }
}

void SearchTab::set_note_preview(const QString& text) { note_preview_->setPlainText(text); }

QString charts_found_text(std::size_t count) {
  if (count == 0) return QStringLiteral("No charts found.");
  if (count == 1) return QStringLiteral("1 chart found");
  return count_text(static_cast<long long>(count)) + QStringLiteral(" charts found");
}

QString search_failure_text(const SearchError& failure) {
  return QString::fromStdString(search_failure_text(failure, FilterNaming::LABEL));
}

}  // namespace orvanel
