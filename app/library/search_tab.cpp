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

  // Room for "No default folder yet" or a short path whole; a longer one
  // loses its middle.
  QSize minimumSizeHint() const override {
    const int whole = QLabel::sizeHint().width();
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("No default folder yet")) + 4;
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

}  // namespace

SearchTab::SearchTab(bool use_default_folder, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tab_search"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);

  // Command row.
  auto* commands = new QHBoxLayout;
  commands->setContentsMargins(0, 5, 0, 5);
  commands->setSpacing(0);
  index_btn_ = new QPushButton(literal_caption("Select Folder & Index Charts"));
  index_btn_->setObjectName(QStringLiteral("index_btn"));
  use_default_folder_ = new QCheckBox(QStringLiteral("Remember/Use Default Folder"));
  use_default_folder_->setObjectName(QStringLiteral("use_default_folder_var"));
  use_default_folder_->setChecked(use_default_folder);
  default_folder_ = new ElidedLabel;
  default_folder_->setProperty("elidesText", true);
  default_folder_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  default_folder_->setObjectName(QStringLiteral("default_folder"));
  default_folder_->setTextFormat(Qt::PlainText);
  auto* rebuild_btn = new QPushButton(QStringLiteral("Rebuild Index"));
  rebuild_btn->setObjectName(QStringLiteral("rebuild_btn"));
  auto* jhora_btn = new QPushButton(QStringLiteral("Set JHora EXE Path"));
  jhora_btn->setObjectName(QStringLiteral("jhora_btn"));
  commands->addSpacing(5);
  commands->addWidget(index_btn_);
  commands->addSpacing(10);
  commands->addWidget(use_default_folder_);
  commands->addSpacing(4);
  commands->addWidget(default_folder_);
  commands->addSpacing(10);
  commands->addWidget(rebuild_btn);
  commands->addSpacing(25);
  commands->addWidget(jhora_btn);
  auto* new_chart_btn = new QPushButton(QStringLiteral("New Chart..."));
  new_chart_btn->setObjectName(QStringLiteral("new_chart_btn"));
  commands->addSpacing(10);
  commands->addWidget(new_chart_btn);
  connect(new_chart_btn, &QPushButton::clicked, this, &SearchTab::new_chart_clicked);
  auto* import_btn = new QPushButton(QStringLiteral("Import Birth Details..."));
  import_btn->setObjectName(QStringLiteral("import_btn"));
  commands->addSpacing(10);
  commands->addWidget(import_btn);
  connect(import_btn, &QPushButton::clicked, this, &SearchTab::import_clicked);
  commands->addSpacing(20);
  commands->addStretch(1);
  page->addLayout(commands);

  // Filter form.
  auto* form_frame = new QGroupBox(QStringLiteral(" Advanced Search Filters "));
  form_frame->setObjectName(QStringLiteral("filter_frame"));
  auto* grid = new QGridLayout(form_frame);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  for (std::size_t i = 0; i < SEARCH_FIELDS.size(); ++i) {
    entries_[i] = entry(SEARCH_FIELDS[i].name, FORM_CELLS[i].chars);
    if (*SEARCH_FIELDS[i].hint != '\0') {
      entries_[i]->setToolTip(plain_tooltip(QString::fromUtf8(SEARCH_FIELDS[i].hint)));
    }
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
    auto* wide_cell = new QWidget;
    auto* wide_box = new QHBoxLayout(wide_cell);
    wide_box->setContentsMargins(0, 5, 0, 5);
    wide_box->addWidget(entries_[i]);
    grid->addWidget(wide_cell, cell.row, cell.column, 1, cell.span,
                    Qt::AlignLeft | Qt::AlignVCenter);
  }
  auto* search_btn = new QPushButton(QStringLiteral("  Search Database  "));
  search_btn->setObjectName(QStringLiteral("search_btn"));
  search_btn->setProperty(STYLE_PROPERTY, "Action");
  auto* search_cell = new QWidget;
  auto* search_box = new QHBoxLayout(search_cell);
  search_box->setContentsMargins(0, 5, 0, 5);
  search_box->addWidget(search_btn);
  grid->addWidget(search_cell, 4, 4, 1, 2, centred);
  // Columns keep their natural widths; the spare width goes to an empty column.
  grid->setColumnStretch(6, 1);
  page->addSpacing(10);
  page->addWidget(form_frame);

  // Status line: the count of a search, or why it failed.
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
  page->addWidget(status_);
  page->addSpacing(4);

  // Result bar.
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 2, 0, 2);
  bar->setSpacing(0);
  auto* caption = new QLabel(QStringLiteral("Search Results:"));
  caption->setObjectName(QStringLiteral("results_caption"));
  auto* boy_btn = new QPushButton(QStringLiteral("Set as Boy (Matchmaking)"));
  boy_btn->setObjectName(QStringLiteral("boy_btn"));
  auto* girl_btn = new QPushButton(QStringLiteral("Set as Girl (Matchmaking)"));
  girl_btn->setObjectName(QStringLiteral("girl_btn"));
  auto* open_btn = new QPushButton(QStringLiteral("Open in JHora"));
  open_btn->setObjectName(QStringLiteral("open_btn"));
  bar->addWidget(caption);
  bar->addStretch(1);
  bar->addSpacing(5);
  bar->addWidget(boy_btn);
  bar->addSpacing(10);
  bar->addWidget(girl_btn);
  bar->addSpacing(10);
  bar->addWidget(open_btn);
  bar->addSpacing(5);
  page->addLayout(bar);

  // Results table: it takes the height the page can spare and scrolls.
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
  page->addSpacing(5);
  page->addWidget(results_, 3);
  page->addSpacing(5);

  // Note preview.
  auto* note_frame = new QGroupBox(QStringLiteral(" Attached Notes Preview "));
  note_frame->setObjectName(QStringLiteral("note_frame"));
  auto* note_box = new QVBoxLayout(note_frame);
  note_box->setContentsMargins(5, 5, 0, 5);
  note_preview_ = new QPlainTextEdit;
  note_preview_->setObjectName(QStringLiteral("note_text"));
  note_preview_->setReadOnly(true);
  note_preview_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  note_preview_->setWordWrapMode(QTextOption::WordWrap);
  note_preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  note_preview_->setMinimumHeight(note_preview_->fontMetrics().lineSpacing() * 3 +
                                  2 * note_preview_->frameWidth() + 8);
  note_box->addWidget(note_preview_);
  page->addSpacing(5);
  page->addWidget(note_frame, 1);
  page->addSpacing(5);

  connect(index_btn_, &QPushButton::clicked, this, &SearchTab::index_clicked);
  connect(use_default_folder_, &QCheckBox::toggled, this, &SearchTab::use_default_folder_toggled);
  connect(rebuild_btn, &QPushButton::clicked, this, &SearchTab::rebuild_clicked);
  connect(jhora_btn, &QPushButton::clicked, this, &SearchTab::jhora_path_clicked);
  connect(search_btn, &QPushButton::clicked, this, &SearchTab::search_clicked);
  for (QLineEdit* field : entries_) {
    connect(field, &QLineEdit::returnPressed, this, &SearchTab::search_clicked);
  }
  connect(results_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SearchTab::selection_changed);
  connect(results_, &QTableView::doubleClicked, this, &SearchTab::open_chart_requested);
  connect(open_btn, &QPushButton::clicked, this, &SearchTab::open_chart_requested);
  connect(boy_btn, &QPushButton::clicked, this, &SearchTab::set_as_boy_clicked);
  connect(girl_btn, &QPushButton::clicked, this, &SearchTab::set_as_girl_clicked);

  // Tab goes through the form, then the results, then what acts on them.
  QWidget::setTabOrder(entries_.back(), search_btn);
  QWidget::setTabOrder(search_btn, results_);
  QWidget::setTabOrder(results_, boy_btn);
  QWidget::setTabOrder(boy_btn, girl_btn);
  QWidget::setTabOrder(girl_btn, open_btn);
  QWidget::setTabOrder(open_btn, note_preview_);
  show_default_folder(std::nullopt, false);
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
