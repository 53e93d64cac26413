#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "app/index_actions.h"
#include "app/orvanel_app.h"
#include "app/qt_platform.h"
#include "app/styles.h"
#include "base/error.h"
#include "index/chart_index.h"

namespace orvanel {

namespace {

// An entry `chars` characters wide, measured the way a character-cell entry is.
QLineEdit* entry(const char* name, int chars) {
  auto* field = new QLineEdit;
  field->setObjectName(QString::fromLatin1(name));
  const int text_width = field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars;
  field->setFixedWidth(text_width + 12);  // frame and the entry's inner margins
  return field;
}

QLabel* form_label(const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(5, 2, 5, 2);
  return label;
}

}  // namespace

void OrvanelApp::build_search_tab() {
  auto* page = new QVBoxLayout(tab_search_);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);

  // Command row.
  auto* commands = new QHBoxLayout;
  commands->setContentsMargins(0, 5, 0, 5);
  commands->setSpacing(0);
  auto* index_btn = new QPushButton(literal_caption("Select Folder & Index Charts"));
  index_btn->setObjectName(QStringLiteral("index_btn"));
  use_default_folder_var_ = new QCheckBox(QStringLiteral("Remember/Use Default Folder"));
  use_default_folder_var_->setObjectName(QStringLiteral("use_default_folder_var"));
  use_default_folder_var_->setChecked(read_setting(*conn_, DEFAULT_FOLDER_KEY).has_value());
  auto* rebuild_btn = new QPushButton(QStringLiteral("Rebuild Index"));
  rebuild_btn->setObjectName(QStringLiteral("rebuild_btn"));
  auto* jhora_btn = new QPushButton(QStringLiteral("Set JHora EXE Path"));
  jhora_btn->setObjectName(QStringLiteral("jhora_btn"));
  commands->addSpacing(5);
  commands->addWidget(index_btn);
  commands->addSpacing(10);
  commands->addWidget(use_default_folder_var_);
  commands->addSpacing(10);
  commands->addWidget(rebuild_btn);
  commands->addSpacing(25);
  commands->addWidget(jhora_btn);
  commands->addSpacing(20);
  commands->addStretch(1);
  page->addLayout(commands);

  // Filter form.
  auto* form_frame = new QGroupBox(QStringLiteral(" Advanced Search Filters "));
  form_frame->setObjectName(QStringLiteral("filter_frame"));
  auto* grid = new QGridLayout(form_frame);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  auto& e = entries_;
  e.year_from = entry("year_from", 10);
  e.year_to = entry("year_to", 10);
  e.exact_date = entry("exact_date", 15);
  e.month_search = entry("month_search", 10);
  e.year_search = entry("year_search", 10);
  e.time_from = entry("time_from", 15);
  e.time_to = entry("time_to", 15);
  e.chartname = entry("chartname", 20);
  e.place = entry("place", 20);
  e.country = entry("country", 20);
  e.notes = entry("notes", 45);
  const auto centred = Qt::AlignCenter;
  grid->addWidget(form_label("Year From"), 0, 0, centred);
  grid->addWidget(e.year_from, 0, 1, centred);
  grid->addWidget(form_label("Year To"), 0, 2, centred);
  grid->addWidget(e.year_to, 0, 3, centred);
  grid->addWidget(form_label("Exact Date (DD/MM/YYYY)"), 1, 0, centred);
  grid->addWidget(e.exact_date, 1, 1, centred);
  grid->addWidget(form_label("Month"), 1, 2, centred);
  grid->addWidget(e.month_search, 1, 3, centred);
  grid->addWidget(form_label("Year"), 1, 4, centred);
  grid->addWidget(e.year_search, 1, 5, centred);
  grid->addWidget(form_label("Time From (HH:MM)"), 2, 0, centred);
  grid->addWidget(e.time_from, 2, 1, centred);
  grid->addWidget(form_label("Time To (HH:MM)"), 2, 2, centred);
  grid->addWidget(e.time_to, 2, 3, centred);
  grid->addWidget(form_label("Chart Name"), 3, 0, centred);
  grid->addWidget(e.chartname, 3, 1, centred);
  grid->addWidget(form_label("Place"), 3, 2, centred);
  grid->addWidget(e.place, 3, 3, centred);
  grid->addWidget(form_label("Country"), 3, 4, centred);
  grid->addWidget(e.country, 3, 5, centred);
  QLabel* notes_label = form_label("Search in Notes");
  notes_label->setContentsMargins(5, 5, 5, 5);
  grid->addWidget(notes_label, 4, 0, centred);
  auto* notes_cell = new QWidget;
  auto* notes_box = new QHBoxLayout(notes_cell);
  notes_box->setContentsMargins(0, 5, 0, 5);
  notes_box->addWidget(e.notes);
  grid->addWidget(notes_cell, 4, 1, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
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
  page->addSpacing(10);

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
  results_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  results_->ensurePolished();
  const int rows = 10;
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
  note_text_ = new QPlainTextEdit;
  note_text_->setObjectName(QStringLiteral("note_text"));
  note_text_->setReadOnly(true);
  note_text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  note_text_->setWordWrapMode(QTextOption::WordWrap);
  note_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  note_text_->setMinimumHeight(note_text_->fontMetrics().lineSpacing() * 6 +
                               2 * note_text_->frameWidth() + 8);
  note_box->addWidget(note_text_);
  page->addSpacing(5);
  page->addWidget(note_frame, 1);
  page->addSpacing(5);

  connect(index_btn, &QPushButton::clicked, this,
          [this] { guarded("index_folder", [this] { index_folder(false); }); });
  connect(rebuild_btn, &QPushButton::clicked, this,
          [this] { guarded("rebuild_index", [this] { rebuild_index(); }); });
  connect(jhora_btn, &QPushButton::clicked, this,
          [this] { guarded("set_jhora_path", [this] { set_jhora_path(); }); });
  connect(search_btn, &QPushButton::clicked, this,
          [this] { guarded("search", [this] { search(); }); });
  connect(results_, &QListWidget::itemSelectionChanged, this,
          [this] { guarded("show_note", [this] { show_note(); }); });
  connect(results_, &QListWidget::itemDoubleClicked, this,
          [this] { guarded("open_chart", [this] { open_chart(); }); });
  connect(open_btn, &QPushButton::clicked, this,
          [this] { guarded("open_chart", [this] { open_chart(); }); });
  connect(boy_btn, &QPushButton::clicked, this,
          [this] { guarded("load_as_boy", [this] { load_as_boy(); }); });
  connect(girl_btn, &QPushButton::clicked, this,
          [this] { guarded("load_as_girl", [this] { load_as_girl(); }); });
}

std::optional<std::string> OrvanelApp::selected_path() const {
  const QList<QListWidgetItem*> selected = results_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const int row = results_->row(selected.constFirst());
  if (row < 0 || static_cast<std::size_t>(row) >= result_paths_.size()) return std::nullopt;
  return result_paths_[static_cast<std::size_t>(row)];
}

void OrvanelApp::load_selected_as(const std::string& gender) {
  auto path = selected_path();
  if (!path) return;
  choose_side_file(gender, *path);
  notebook_->setCurrentWidget(tab_match_);
}

void OrvanelApp::load_as_boy() { load_selected_as("boy"); }

void OrvanelApp::load_as_girl() { load_selected_as("girl"); }

void OrvanelApp::rebuild_index() {
  orvanel::rebuild_index(*conn_, dialogs_, use_default_folder_var_->isChecked());
}

void OrvanelApp::index_folder(bool rebuild) {
  orvanel::index_folder(*conn_, dialogs_, use_default_folder_var_->isChecked(), rebuild);
}

SearchFilters OrvanelApp::filters() const {
  auto text = [](const QLineEdit* field) { return field->text().toStdString(); };
  const auto& e = entries_;
  return {text(e.year_from),   text(e.year_to),   text(e.exact_date), text(e.month_search),
          text(e.year_search), text(e.time_from), text(e.time_to),    text(e.chartname),
          text(e.place),       text(e.country),   text(e.notes)};
}

void OrvanelApp::set_note_preview(const QString& text) { note_text_->setPlainText(text); }

void OrvanelApp::search() {
  // Clearing the list also clears the selection, which must not look up a
  // note for a path that is already gone.
  result_paths_.clear();
  {
    const QSignalBlocker quiet(results_);
    results_->clear();
  }
  set_note_preview(QString());

  std::vector<SearchRow> rows;
  try {
    rows = orvanel::search(*conn_, filters());
  } catch (const Error&) {
    return;  // an unusable filter leaves an empty list, without a message
  }
  for (SearchRow& row : rows) {
    results_->addItem(QString::fromStdString(row.filename));
    result_paths_.push_back(std::move(row.fullpath));
  }
}

void OrvanelApp::show_note() {
  auto path = selected_path();
  if (!path) return;
  auto note = lookup_note(*conn_, *path);
  if (!note || note->empty()) {
    set_note_preview(QStringLiteral("No text notes attached to this file."));
  } else {
    set_note_preview(QString::fromStdString(*note));
  }
}

void OrvanelApp::set_jhora_path() {
  auto path = dialogs_.open_file("Select jhora.exe", {"Executables", "*.exe"});
  if (!path) return;
  write_setting(*conn_, JHORA_PATH_KEY, *path);
  dialogs_.show_info("Saved", "Jagannatha Hora path saved successfully.");
}

std::optional<std::string> OrvanelApp::get_jhora_path() {
  return read_setting(*conn_, JHORA_PATH_KEY);
}

void OrvanelApp::open_chart() {
  auto chart = selected_path();
  if (!chart) return;
  auto program = get_jhora_path();
  if (!program) {
    dialogs_.show_error("Configuration Error",
                        "Please set Jagannatha Hora EXE path first using the top button.");
    return;
  }
  std::error_code ignored;
  if (std::filesystem::exists(*chart, ignored)) {
    system_.start_program(*program, {*chart});
  } else {
    dialogs_.show_error("File Error", "Chart file not found. It may have been moved or deleted.");
  }
}

}  // namespace orvanel
