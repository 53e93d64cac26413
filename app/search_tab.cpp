/*
 * Builds the search page and shows what a search brings back; the searching itself is done
 * elsewhere. The constructor lays out the widgets and connects them to members such as
 * search_clicked and selection_changed. filters() hands out what was typed, and an answer comes in
 * through show_results() or show_search_failure(), both of which clear the former results first.
 * The list shows file names only, so result_paths_ keeps the full path of each row at the same
 * index, and selected_path() relies on the two staying in step. A note for the selected chart
 * arrives separately through show_note().
 */
#include "app/search_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <string>

#include "app/styles.h"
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
// Entries use columns 1, 3 and 5, which leaves 0, 2 and 4 for their labels. The last one spans
// columns 1 to 3, so the search button fits in columns 4 and 5 of its row.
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
// The two tables are paired by index alone. A field added without a cell stops the build here, but
// a changed order does not: the cells must then be moved by hand.
static_assert(FORM_CELLS.size() == SEARCH_FIELDS.size());

// An entry as wide as `chars` digits of its font, plus its frame and margins.
QLineEdit* entry(const char* name, int chars) {
  // Made without a parent; the form takes ownership when the entry is added to its layout.
  auto* field = new QLineEdit;
  field->setObjectName(QString::fromLatin1(name));
  // With digits 8 pixels wide, 10 chars give 80 + 12 = 92 pixels. This bounds the width only:
  // longer text can be typed and scrolls inside the entry.
  const int text_width = field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars;
  field->setFixedWidth(text_width + 12);  // frame and the entry's inner margins
  return field;
}

QLabel* form_label(const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setAlignment(Qt::AlignCenter);
  // The grid's own spacing is 0, so these margins are what keeps a label off its neighbours.
  label->setContentsMargins(5, 2, 5, 2);
  return label;
}

}  // namespace

SearchTab::SearchTab(bool default_folder_stored, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tab_search"));
  // Passing `this` makes it the frame's layout. Widgets and inner layouts added to it end up owned
  // by the frame, so the plain `new`s here need no delete.
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);

  // Command row.
  auto* commands = new QHBoxLayout;
  commands->setContentsMargins(0, 5, 0, 5);
  commands->setSpacing(0);
  // A button takes a single "&" in its text as the mark of a shortcut letter, and this caption has
  // one that is meant to be read.
  auto* index_btn = new QPushButton(literal_caption("Select Folder & Index Charts"));
  index_btn->setObjectName(QStringLiteral("index_btn"));
  use_default_folder_ = new QCheckBox(QStringLiteral("Remember/Use Default Folder"));
  use_default_folder_->setObjectName(QStringLiteral("use_default_folder_var"));
  // Gives the starting state only. Nothing is connected to the box; its state is read through
  // use_default_folder() when wanted.
  use_default_folder_->setChecked(default_folder_stored);
  auto* rebuild_btn = new QPushButton(QStringLiteral("Rebuild Index"));
  rebuild_btn->setObjectName(QStringLiteral("rebuild_btn"));
  auto* jhora_btn = new QPushButton(QStringLiteral("Set JHora EXE Path"));
  jhora_btn->setObjectName(QStringLiteral("jhora_btn"));
  commands->addSpacing(5);
  commands->addWidget(index_btn);
  commands->addSpacing(10);
  commands->addWidget(use_default_folder_);
  commands->addSpacing(10);
  commands->addWidget(rebuild_btn);
  commands->addSpacing(25);
  commands->addWidget(jhora_btn);
  auto* new_chart_btn = new QPushButton(QStringLiteral("New Chart..."));
  new_chart_btn->setObjectName(QStringLiteral("new_chart_btn"));
  commands->addSpacing(10);
  commands->addWidget(new_chart_btn);
  connect(new_chart_btn, &QPushButton::clicked, this, &SearchTab::new_chart_clicked);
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
    // entries_[i] belongs to SEARCH_FIELDS[i]; filters() reads the entries back by the same index.
    entries_[i] = entry(SEARCH_FIELDS[i].name, FORM_CELLS[i].chars);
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
    // A grid cell has no margins of its own, so the entry sits in a plain widget whose box adds 5
    // pixels above and below. The search button is wrapped the same way and so lines up with it.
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
  // Row 4, columns 4 and 5, just right of the wide entry. The position is written out here, so it
  // has to follow if the last row of FORM_CELLS moves; column 6 must stay empty for the stretch
  // below.
  grid->addWidget(search_cell, 4, 4, 1, 2, centred);
  // Columns keep their natural widths; the spare width goes to an empty column.
  grid->setColumnStretch(6, 1);
  page->addSpacing(10);
  page->addWidget(form_frame);

  // Status line: the count of a search, or why it failed.
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("search_status"));
  // Keeps a "<" in a message literal; by default a label may take such text for markup.
  status_->setTextFormat(Qt::PlainText);
  // Ignoring the text's width lets a long failure message be cut off instead of forcing the window
  // wider.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  status_->setProperty("failed", false);
  status_->setContentsMargins(5, 0, 5, 0);
  // Holds the line's height while the text is empty, so the results below do not jump when a
  // message comes or goes.
  status_->setMinimumHeight(status_->fontMetrics().height() + 6);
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

  // Result list: ten rows, no scroll bar.
  results_ = new QListWidget;
  results_->setObjectName(QStringLiteral("results"));
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Hides the bar without stopping scrolling: rows past the tenth are still reached by wheel or
  // keyboard.
  results_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Applies the style, and with it the final font, now; otherwise the height below could be
  // measured with another font.
  results_->ensurePolished();
  const int rows = 10;
  // A font 16 pixels high and a frame of 1 give 10 * 18 + 2 = 182 pixels.
  results_->setFixedHeight(rows * (results_->fontMetrics().height() + 2) +
                           2 * results_->frameWidth());
  page->addSpacing(5);
  page->addWidget(results_);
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
  // Room for six lines of text: a line spacing of 17 and a frame of 1 give 102 + 2 + 8 = 112
  // pixels.
  note_preview_->setMinimumHeight(note_preview_->fontMetrics().lineSpacing() * 6 +
                                  2 * note_preview_->frameWidth() + 8);
  note_box->addWidget(note_preview_);
  page->addSpacing(5);
  // The only stretching item of the page, so spare height goes to the notes while the result list
  // keeps its ten rows.
  page->addWidget(note_frame, 1);
  page->addSpacing(5);

  connect(index_btn, &QPushButton::clicked, this, &SearchTab::index_clicked);
  connect(rebuild_btn, &QPushButton::clicked, this, &SearchTab::rebuild_clicked);
  connect(jhora_btn, &QPushButton::clicked, this, &SearchTab::jhora_path_clicked);
  connect(search_btn, &QPushButton::clicked, this, &SearchTab::search_clicked);
  for (QLineEdit* field : entries_) {
    // Enter in a filter entry starts the same search as the button.
    connect(field, &QLineEdit::returnPressed, this, &SearchTab::search_clicked);
  }
  // This also fires when the selection becomes empty, so whoever handles it must expect
  // selected_path() to give nothing.
  connect(results_, &QListWidget::itemSelectionChanged, this, &SearchTab::selection_changed);
  connect(results_, &QListWidget::itemDoubleClicked, this, &SearchTab::open_chart_requested);
  connect(open_btn, &QPushButton::clicked, this, &SearchTab::open_chart_requested);
  connect(boy_btn, &QPushButton::clicked, this, &SearchTab::set_as_boy_clicked);
  connect(girl_btn, &QPushButton::clicked, this, &SearchTab::set_as_girl_clicked);
}

bool SearchTab::use_default_folder() const { return use_default_folder_->isChecked(); }

SearchFilters SearchTab::filters() const {
  SearchFilters filters;
  for (std::size_t i = 0; i < SEARCH_FIELDS.size(); ++i) {
    // Each field names the SearchFilters member it fills through a member pointer. The text goes
    // over as typed, in UTF-8, neither trimmed nor checked; an empty entry gives an empty string.
    filters.*SEARCH_FIELDS[i].member = entries_[i]->text().toStdString();
  }
  return filters;
}

void SearchTab::clear_results() {
  // Clearing the list also clears the selection, which must not look up a
  // note for a path that is already gone.
  result_paths_.clear();
  {
    const QSignalBlocker quiet(results_);
    results_->clear();
  }
  // The blocked signals announced no change of selection, so the former chart's note has to be
  // emptied here.
  set_note_preview(QString());
  set_status(QString(), false);
}

void SearchTab::show_results(std::vector<SearchRow> rows) {
  clear_results();
  for (SearchRow& row : rows) {
    auto* item = new QListWidgetItem(QString::fromStdString(row.filename));
    // Entries of the same file name look alike; the path tells them apart.
    item->setToolTip(plain_tooltip(QString::fromStdString(row.fullpath)));
    results_->addItem(item);
    // Moves the path out of the row, so it must come after the tooltip has read it. List row and
    // path index grow together; sorting the list by itself would break the pairing.
    result_paths_.push_back(std::move(row.fullpath));
  }
  results_->scrollToTop();
  // An empty result is not a failure: it ends here too, with "No charts found." and the failed
  // mark off.
  set_status(charts_found_text(result_paths_.size()), false);
}

void SearchTab::show_search_failure(const SearchError& failure) {
  // Removes the former results, so that a failed search does not stand above charts it did not
  // find.
  clear_results();
  set_status(search_failure_text(failure), true);
}

void SearchTab::set_status(const QString& text, bool failed) {
  status_->setText(text);
  status_->setProperty("failed", failed);
  // Qt does not restyle a widget when a dynamic property changes; taking the style off and
  // applying it again makes rules that depend on "failed" count.
  status_->style()->unpolish(status_);
  status_->style()->polish(status_);
}

std::optional<std::string> SearchTab::selected_path() const {
  const QList<QListWidgetItem*> selected = results_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const int row = results_->row(selected.constFirst());
  // row() gives -1 for an item not in the list. The upper bound matters as well: show_results()
  // adds an item before its path, so the list can briefly be one row longer than result_paths_.
  if (row < 0 || static_cast<std::size_t>(row) >= result_paths_.size()) return std::nullopt;
  return result_paths_[static_cast<std::size_t>(row)];
}

void SearchTab::show_note(const std::optional<std::string>& note) {
  // A missing note and an empty one read the same. The blank preview left by clear_results() is a
  // different state: no chart's note has been shown yet.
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
  // Grouped by thousands with commas, whatever the locale: the window is in English.
  std::string digits = std::to_string(count);
  // Works from the right, so an inserted comma never shifts a position still to come: 1234567
  // becomes 1234,567 and then 1,234,567. Stopping at 3 keeps a comma from the front of 999 or
  // 123,456.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return QString::fromStdString(digits) + QStringLiteral(" charts found");
}

QString search_failure_text(const SearchError& failure) {
  return QString::fromStdString(search_failure_text(failure, FilterNaming::LABEL));
}

}  // namespace orvanel
