/*
 * Shows the rows of a CSV file as birth details, lets the user mend them, and has a worker write
 * the rows that are fit as charts. Cell texts, mends and read rows lie in three vectors that share
 * one index with the table's rows. A change of column or rule reads them all again; a change in
 * one row reads that row, shows it and renews the summary. During an import the dialog stays open
 * until the worker's ended signal, after which the held rows are written to a file and the dialog
 * closes.
 */
#include "app/library/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/common/locale_text.h"
#include "app/common/platform.h"
#include "app/library/import_worker.h"
#include "atlas/time_zone.h"
#include "base/error.h"
#include "base/numbers.h"

namespace orvanel {

namespace {

constexpr const char* TITLE = "Import Birth Details";

QString q(const std::string& text) { return QString::fromStdString(text); }

// The table's columns, and the field a typed cell goes to.
enum Column { ROW, NAME, DATE, TIME, PLACE, ZONE, STATUS, COLUMN_COUNT };
// Row, Zone and Held Because have no field, so cell_edited drops a change in those columns.
std::optional<BirthField> field_of(int column) {
  switch (column) {
    case NAME:
      return BirthField::NAME;
    case DATE:
      return BirthField::DATE;
    case TIME:
      return BirthField::TIME;
    case PLACE:
      return BirthField::PLACE;
    default:
      return std::nullopt;
  }
}

const QColor HELD_BACKGROUND(0xFD, 0xEC, 0xEA);

}  // namespace

// The order matters: the column boxes show columns_, so the columns are found before the boxes are
// made, and read_all_rows comes after the last widget because it reads the rule boxes and fills
// the table, the summary and the Import button.
ImportDialog::ImportDialog(ImportSources sources, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)), dialogs_(dialogs) {
  setWindowTitle(QString::fromLatin1(TITLE));
  setObjectName(QStringLiteral("import_dialog"));
  columns_ = find_columns(sources_.table.header);
  // A working copy that takes the user's edits. The table in sources_ keeps the cells as they were
  // read, and import_finished hands that one on for the file of held rows.
  cells_ = sources_.table.rows;
  // One mend for each row, at the same index as its cells: the place or the offset the user chose.
  mends_.assign(cells_.size(), RowMend{});

  auto* page = new QVBoxLayout(this);
  const CsvTable& table = sources_.table;
  auto* read = new QLabel(q(sources_.csv_path + ": read as " + encoding_name(table.encoding) +
                            (table.byte_order_mark ? " with a byte-order mark" : "") + ", " +
                            (table.delimiter == ';' ? "semicolon" : "comma") + "-separated."));
  read->setObjectName(QStringLiteral("read_label"));
  // The path may contain characters that QLabel would otherwise take for markup.
  read->setTextFormat(Qt::PlainText);
  read->setWordWrap(true);
  page->addWidget(read);
  page->addWidget(make_column_boxes());
  page->addWidget(make_rules());
  page->addWidget(make_folder_row());

  table_ = new QTableWidget(0, COLUMN_COUNT);
  table_->setObjectName(QStringLiteral("rows_table"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Row"), QStringLiteral("Name"),
                                     QStringLiteral("Date of Birth"),
                                     QStringLiteral("Time of Birth"), QStringLiteral("Place"),
                                     QStringLiteral("Zone"), QStringLiteral("Held Because")});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setWordWrap(false);
  // itemChanged also fires when the program fills a cell; filling_ tells the two apart in
  // cell_edited.
  connect(table_, &QTableWidget::itemChanged, this, &ImportDialog::cell_edited);
  page->addWidget(table_, 1);
  reason_ = new QLabel;
  reason_->setObjectName(QStringLiteral("reason_label"));
  reason_->setTextFormat(Qt::PlainText);
  reason_->setWordWrap(true);
  reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  page->addWidget(reason_);
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
    // The row is -1 when no cell is current, so it is tested before it is used as an index.
    const bool held = row >= 0 && static_cast<std::size_t>(row) < rows_.size() &&
                      rows_[static_cast<std::size_t>(row)].held();
    reason_->setText(held
                         ? QStringLiteral("Row ") +
                               QString::number(rows_[static_cast<std::size_t>(row)].row_number) +
                               QStringLiteral(": ") + q(rows_[static_cast<std::size_t>(row)].reason)
                         : QString());
  });
  page->addWidget(make_import_row());

  read_all_rows();
  table_->resizeColumnsToContents();
  resize(1000, 640);
}

ImportDialog::~ImportDialog() = default;

QWidget* ImportDialog::make_column_boxes() {
  auto* box = new QGroupBox(QStringLiteral("Columns"));
  auto* grid = new QGridLayout(box);
  for (std::size_t f = 0; f < BIRTH_FIELD_COUNT; ++f) {
    // The boxes are placed by position in BIRTH_FIELDS, while choose_column and show_row index by
    // the enumerator's value. The array must therefore list the fields in the order of the
    // enumerators.
    const BirthField field = BIRTH_FIELDS[f];
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("column_") + QString::fromLatin1(field_key(field)));
    choice->addItem(QStringLiteral("(none)"));
    for (const std::string& header : sources_.table.header) {
      choice->addItem(header.empty() ? QStringLiteral("(no header)") : q(header));
    }
    // Entry 0 is "(none)", so column c of the file stands at entry c + 1: the third column, index
    // 2, is entry 3.
    choice->setCurrentIndex(columns_[f] ? static_cast<int>(*columns_[f]) + 1 : 0);
    // Connected after the first index is set. Otherwise that call would reach read_all_rows before
    // the rule boxes and the table exist.
    connect(choice, &QComboBox::currentIndexChanged, this, [this, field](int index) {
      choose_column(field,
                    index <= 0 ? std::nullopt : std::optional(static_cast<std::size_t>(index - 1)));
    });
    column_boxes_[f] = choice;
    const int at = static_cast<int>(f);
    grid->addWidget(new QLabel(QString::fromLatin1(field_label(field)) + QStringLiteral(":")),
                    at / 3, at % 3 * 2);
    grid->addWidget(choice, at / 3, at % 3 * 2 + 1);
  }
  return box;
}

QWidget* ImportDialog::make_rules() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  date_order_ = new QComboBox;
  date_order_->setObjectName(QStringLiteral("date_order"));
  // rules() casts the index of the entry to DateOrder, so the entries must keep the order of that
  // enumeration.
  date_order_->addItems({QStringLiteral("Day first (31/12/1990)"),
                         QStringLiteral("Month first (12/31/1990)"),
                         QStringLiteral("Year first (1990/12/31)")});
  century_ = new QComboBox;
  century_->setObjectName(QStringLiteral("century"));
  century_->addItems({QStringLiteral("Two-digit years refused"),
                      QStringLiteral("Two-digit years are 19xx"),
                      QStringLiteral("Two-digit years are 20xx")});
  default_time_box_ = new QCheckBox(QStringLiteral("Rows without a time at"));
  default_time_box_->setObjectName(QStringLiteral("default_time_box"));
  default_time_ = new QLineEdit(QStringLiteral("12:00"));
  default_time_->setObjectName(QStringLiteral("default_time"));
  default_time_->setMaximumWidth(70);
  default_time_->setEnabled(false);
  layout->addWidget(new QLabel(QStringLiteral("Dates:")));
  layout->addWidget(date_order_);
  layout->addWidget(century_);
  layout->addSpacing(12);
  layout->addWidget(default_time_box_);
  layout->addWidget(default_time_);
  layout->addWidget(new QLabel(QStringLiteral("(the note says the time was not known)")));
  layout->addStretch(1);
  // Connected once the entries are in, because adding the first entry to an empty box already
  // changes its index and would start a read with no table to fill.
  connect(date_order_, &QComboBox::currentIndexChanged, this, [this] { read_all_rows(); });
  connect(century_, &QComboBox::currentIndexChanged, this, [this] { read_all_rows(); });
  connect(default_time_box_, &QCheckBox::toggled, this, [this](bool on) {
    default_time_->setEnabled(on);
    read_all_rows();
  });
  // Waits for Enter or the loss of focus, so a half-typed time does not make the rows be read
  // again at each key.
  connect(default_time_, &QLineEdit::editingFinished, this, [this] { read_all_rows(); });
  return row;
}

QWidget* ImportDialog::make_folder_row() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  folder_label_ = new QLabel;
  folder_label_->setObjectName(QStringLiteral("folder_label"));
  folder_label_->setTextFormat(Qt::PlainText);
  auto* choose = new QPushButton(QStringLiteral("Choose Folder..."));
  choose->setObjectName(QStringLiteral("choose_folder_btn"));
  connect(choose, &QPushButton::clicked, this, [this] {
    if (const std::optional<std::string> folder =
            dialogs_.choose_folder("Folder for the Imported Charts")) {
      sources_.folder = *folder;
      // The folder has no part in how a row is read, so the rows stay; the summary shows it and
      // decides whether Import is enabled.
      show_summary();
    }
  });
  layout->addWidget(new QLabel(QStringLiteral("Into:")));
  layout->addWidget(folder_label_, 1);
  layout->addWidget(choose);
  return row;
}

QWidget* ImportDialog::make_import_row() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  summary_ = new QLabel;
  summary_->setObjectName(QStringLiteral("summary_label"));
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("import_progress"));
  progress_->hide();
  import_btn_ = new QPushButton(QStringLiteral("Import"));
  import_btn_->setObjectName(QStringLiteral("import_btn"));
  import_btn_->setDefault(true);
  cancel_btn_ = new QPushButton(QStringLiteral("Cancel"));
  cancel_btn_->setObjectName(QStringLiteral("cancel_btn"));
  connect(import_btn_, &QPushButton::clicked, this, &ImportDialog::start_import);
  connect(cancel_btn_, &QPushButton::clicked, this, &ImportDialog::reject);
  layout->addWidget(summary_, 1);
  layout->addWidget(progress_, 1);
  layout->addWidget(import_btn_);
  layout->addWidget(cancel_btn_);
  return row;
}

ImportRules ImportDialog::rules() const {
  ImportRules rules;
  rules.date_order = static_cast<DateOrder>(date_order_->currentIndex());
  // Entry 0 leaves the century unset, entry 1 gives 1900 and entry 2 gives 2000.
  if (century_->currentIndex() > 0) rules.century = century_->currentIndex() == 1 ? 1900 : 2000;
  if (default_time_box_->isChecked()) {
    rules.default_time = read_clock_time(default_time_->text().toStdString());
  }
  return rules;
}

void ImportDialog::choose_column(BirthField field, std::optional<std::size_t> column) {
  const auto f = static_cast<std::size_t>(field);
  // A column serves one field: the one it served before lets go of it.
  for (std::size_t other = 0; other < BIRTH_FIELD_COUNT; ++other) {
    // Several fields may stand at "(none)" together, hence the test that a column was chosen at
    // all. If Name holds column 2 and Place takes it, Name goes back to "(none)".
    if (other != f && column && columns_[other] == column) {
      columns_[other].reset();
      // Without the blocker the reset would call choose_column again for the other field, and the
      // rows would be read with the choice half made.
      const QSignalBlocker quiet(column_boxes_[other]);
      column_boxes_[other]->setCurrentIndex(0);
    }
  }
  columns_[f] = column;
  {
    const QSignalBlocker quiet(column_boxes_[f]);
    column_boxes_[f]->setCurrentIndex(column ? static_cast<int>(*column) + 1 : 0);
  }
  read_all_rows();
}

void ImportDialog::read_all_rows() {
  // The rules are handed over when the reader is made, so a changed rule needs a new reader.
  // cells_ and mends_ are not touched here: what the user typed or chose outlasts a change of
  // column or rule.
  reader_ = std::make_unique<BirthRowReader>(sources_.atlas, sources_.zoneinfo_folder, rules());
  rows_.assign(cells_.size(), BirthRow{});
  // The former value is put back rather than false, because show_row does the same inside this
  // loop. Clearing the flag there would let the next row's fill pass for the user's edits.
  const bool was = filling_;
  filling_ = true;
  table_->setUpdatesEnabled(false);
  table_->setRowCount(static_cast<int>(cells_.size()));
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    read_row(i);
    show_row(i);
  }
  table_->setUpdatesEnabled(true);
  filling_ = was;
  show_summary();
}

// Renews the entry in rows_ and touches no widget; a caller has to follow it with show_row, and
// with show_summary once its rows are done.
void ImportDialog::read_row(std::size_t i) {
  rows_[i] = reader_->read(sources_.table.header, cells_[i], sources_.table.row_numbers[i],
                           columns_, mends_[i]);
}

void ImportDialog::show_row(std::size_t i) {
  const BirthRow& row = rows_[i];
  // The table's row number is also the index into cells_, rows_ and mends_. Sorting the table
  // would break that, and an edit would land in another person's row.
  const int r = static_cast<int>(i);
  const bool was = filling_;
  filling_ = true;
  const auto typed = [&](BirthField field) {
    const std::optional<std::size_t> column = columns_[static_cast<std::size_t>(field)];
    // A row of the file may have fewer cells than the header; a cell it lacks is shown empty.
    return column && *column < cells_[i].size() ? q(cells_[i][*column]).trimmed() : QString();
  };
  const auto put = [&](int column, const QString& text, bool editable) {
    QTableWidgetItem* item = table_->item(r, column);
    if (item == nullptr) {
      item = new QTableWidgetItem;
      table_->setItem(r, column, item);
    }
    item->setText(text);
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable
                            : item->flags() & ~Qt::ItemIsEditable);
    // The empty brush takes the held colour away again once the row has been mended.
    item->setBackground(row.held() ? QBrush(HELD_BACKGROUND) : QBrush());
  };
  const auto mapped = [&](BirthField field) {
    // A field without a column can't be edited, as there is no cell of the file to keep the text
    // in.
    return columns_[static_cast<std::size_t>(field)].has_value();
  };
  put(ROW, QString::number(row.row_number), false);
  put(NAME, typed(BirthField::NAME), mapped(BirthField::NAME));
  put(DATE, typed(BirthField::DATE), mapped(BirthField::DATE));
  put(TIME,
      row.time_unknown ? default_time_->text() + QStringLiteral(" (not known)")
                       : typed(BirthField::TIME),
      mapped(BirthField::TIME));
  put(PLACE, row.place_shown.empty() ? typed(BirthField::PLACE) : q(row.place_shown),
      mapped(BirthField::PLACE));
  put(ZONE, q(row.zone_shown), false);
  put(STATUS, row.held() ? q(row.reason) : QStringLiteral("Ready"), false);
  table_->item(r, STATUS)->setToolTip(row.held() ? q(row.reason) : QString());

  // A choice of places, or of the two offsets of a clock change, in its cell.
  const auto choice_in = [&](int column, const QString& prompt, const QStringList& options,
                             int chosen, auto on_choose) {
    auto* box = qobject_cast<QComboBox*>(table_->cellWidget(r, column));
    if (box == nullptr || box->count() != options.size() + 1) {
      box = new QComboBox;
      box->setObjectName(column == PLACE ? QStringLiteral("place_choice")
                                         : QStringLiteral("zone_choice"));
      box->addItem(prompt);
      box->addItems(options);
      connect(box, &QComboBox::currentIndexChanged, this, on_choose);
      table_->setCellWidget(r, column, box);
    }
    // Showing the stored choice must not count as a new one, which would read the row once more.
    const QSignalBlocker quiet(box);
    // The prompt is entry 0, so -1, nothing chosen, shows the prompt, and the first option is
    // entry 1.
    box->setCurrentIndex(chosen + 1);
  };
  // A single candidate, or none, leaves nothing to choose, so the cell shows its text instead of a
  // box.
  if (row.candidates.size() > 1) {
    QStringList labels;
    for (const Place& place : row.candidates) labels << q(place_label(place));
    choice_in(PLACE, QStringLiteral("Choose the place..."), labels,
              mends_[i].place ? static_cast<int>(*mends_[i].place) : -1, [this, i](int index) {
                mends_[i].place =
                    index > 0 ? std::optional(static_cast<std::size_t>(index - 1)) : std::nullopt;
                read_row(i);
                show_row(i);
                show_summary();
              });
  } else if (table_->cellWidget(r, PLACE) != nullptr) {
    // A box left over from an earlier reading would cover the cell's text.
    table_->removeCellWidget(r, PLACE);
  }
  if (row.doubt) {
    // Copied because the handler below runs long after this call, when read_row may have replaced
    // the row and its doubt.
    const std::array<std::int64_t, 2> offsets = row.doubt->offsets;
    int chosen = -1;
    if (mends_[i].utc_offset) chosen = *mends_[i].utc_offset == offsets[0] ? 0 : 1;
    choice_in(ZONE, QStringLiteral("Choose the zone..."),
              {q(row.doubt->choices[0]), q(row.doubt->choices[1])}, chosen,
              [this, i, offsets](int index) {
                // The mend keeps the offset itself and not the entry's number, unlike the place,
                // which is kept as an index into the candidates.
                mends_[i].utc_offset =
                    index > 0 ? std::optional(offsets[static_cast<std::size_t>(index - 1)])
                              : std::nullopt;
                read_row(i);
                show_row(i);
                show_summary();
              });
  } else if (table_->cellWidget(r, ZONE) != nullptr) {
    table_->removeCellWidget(r, ZONE);
  }
  filling_ = was;
}

void ImportDialog::cell_edited(QTableWidgetItem* item) {
  // Lets through what the user typed: not the program's own filling of cells, and nothing while
  // the worker is running.
  if (filling_ || importing()) return;
  const std::optional<BirthField> field = field_of(item->column());
  const auto i = static_cast<std::size_t>(item->row());
  if (!field || i >= cells_.size()) return;
  const std::optional<std::size_t> column = columns_[static_cast<std::size_t>(*field)];
  if (!column) return;
  std::vector<std::string>& cells = cells_[i];
  // A short row grows up to the edited column: for column 6 a row of 4 cells becomes 7 long, with
  // those between left empty.
  if (cells.size() <= *column) cells.resize(*column + 1);
  cells[*column] = item->text().toStdString();
  // A new place text makes the candidates of the old one meaningless.
  if (*field == BirthField::PLACE) mends_[i].place.reset();
  read_row(i);
  show_row(i);
  show_summary();
}

void ImportDialog::show_summary() {
  std::size_t held = 0;
  // With 10 rows of which 3 are held, the text reads "10 rows: 7 to import, 3 held." and the
  // button "Import 7 Charts".
  for (const BirthRow& row : rows_) held += row.held() ? 1u : 0u;
  const std::size_t fit = rows_.size() - held;
  folder_label_->setText(sources_.folder.empty() ? QStringLiteral("(choose a folder)")
                                                 : q(sources_.folder));
  const auto count = [](std::size_t n) { return count_text(static_cast<long long>(n)); };
  QString text = count(rows_.size()) +
                 (rows_.size() == 1 ? QStringLiteral(" row: ") : QStringLiteral(" rows: ")) +
                 count(fit) + QStringLiteral(" to import, ") + count(held) +
                 QStringLiteral(" held");
  try {
    // An unfit choice of columns is reported by a throw; it is caught here so that its text joins
    // the summary instead of ending the action.
    check_columns(columns_, rules());
  } catch (const Error& error) {
    text += QStringLiteral(". ") + q(error.what());
  }
  summary_->setText(text + QStringLiteral("."));
  import_btn_->setText(fit == 1
                           ? QStringLiteral("Import 1 Chart")
                           : QStringLiteral("Import ") + count(fit) + QStringLiteral(" Charts"));
  // start_import tests the same three conditions itself, so it does not depend on the button's
  // state.
  import_btn_->setEnabled(fit > 0 && !sources_.folder.empty() && !importing());
}

void ImportDialog::start_import() {
  if (importing()) return;
  // Copies, which the worker takes over. rows_ stays whole because import_finished still looks for
  // the held rows in it.
  std::vector<BirthRow> fit;
  for (const BirthRow& row : rows_) {
    if (!row.held()) fit.push_back(row);
  }
  if (fit.empty() || sources_.folder.empty()) return;
  // Taken before the rows are moved into the worker, after which fit no longer tells their number.
  const auto total = fit.size();
  try {
    // Made before a widget is locked: if this fails, the dialog is still usable as it was and the
    // user can try again.
    worker_ =
        std::make_unique<ImportWorker>(sources_.database_path, std::move(fit), sources_.folder);
  } catch (const Error& error) {
    dialogs_.show_warning(TITLE, error.what());
    return;
  }
  connect(worker_.get(), &ImportWorker::progressed, this, [this](qulonglong done, qulonglong all) {
    progress_->setMaximum(static_cast<int>(all));
    progress_->setValue(static_cast<int>(done));
  });
  connect(worker_.get(), &ImportWorker::ended, this, &ImportDialog::import_finished);
  progress_->setRange(0, static_cast<int>(total));
  progress_->setValue(0);
  summary_->hide();
  progress_->show();
  // Column choices and cell edits are locked because they would change rows_, which
  // import_finished reads at the end. Cancel stays enabled, as it is the way to stop the worker.
  for (QComboBox* box : column_boxes_) box->setEnabled(false);
  date_order_->setEnabled(false);
  century_->setEnabled(false);
  default_time_box_->setEnabled(false);
  table_->setEnabled(false);
  import_btn_->setEnabled(false);
  // Started last, with its signals connected and the progress bar in place.
  worker_->start();
}

// Cancel, Escape and the window's close button all come here. During an import the worker is only
// asked to stop, and the dialog remains until import_finished closes it, so that charts already
// written are still reported.
void ImportDialog::reject() {
  if (importing()) {
    cancel_import();
    return;
  }
  QDialog::reject();
}

void ImportDialog::cancel_import() {
  if (worker_) worker_->cancel();
}

void ImportDialog::import_finished(const QString& failure) {
  // Copied out first, since the next line destroys the worker that holds it.
  const ImportOutcome outcome = worker_->outcome();
  worker_.reset();
  imported_ = outcome.written;
  // These point into rows_ and are used before a message box opens, while nothing can change that
  // vector.
  std::vector<const BirthRow*> held;
  for (const BirthRow& row : rows_) {
    if (row.held()) held.push_back(&row);
  }
  std::string text = "Imported " + std::to_string(imported_.size()) +
                     (imported_.size() == 1 ? " chart" : " charts") + " into " + sources_.folder +
                     ".";
  if (outcome.cancelled) text += " Cancelled: the rows after those were not imported.";
  if (!held.empty()) {
    // A failure to write the held rows becomes a line of the report; the charts already imported
    // are still told of.
    try {
      held_file_ = write_held_file(sources_.csv_path, sources_.table, held);
      text += "\n" + std::to_string(held.size()) +
              (held.size() == 1 ? " held row is" : " held rows are") + " in " + held_file_ +
              ", in the spreadsheet's own columns, to be mended and imported.";
    } catch (const Error& error) {
      text += "\nThe held rows could not be written: " + std::string(error.what());
    }
  }
  std::size_t troubled = 0;
  std::string problem;
  for (const ImportedChart& chart : imported_) {
    if (chart.problem.empty()) continue;
    // Only the first problem is quoted, after the number of charts that have one.
    if (troubled++ == 0) problem = chart.problem;
  }
  if (troubled > 0) {
    text += "\n" + std::to_string(troubled) + " of them: " + problem;
  }
  if (!failure.isEmpty()) {
    // A pass that failed partway still says how many charts it wrote, with the failure's text
    // below.
    dialogs_.show_warning(TITLE, text + "\n" + failure.toStdString());
  } else {
    dialogs_.show_info(TITLE, text);
  }
  // By now imported_ and held_file_ are set and the worker is gone, so a receiver can ask the
  // dialog for its results.
  emit import_ended();
  // The dialog also closes this way after a cancelled or failed import; the caller goes by
  // imported().
  accept();
}

}  // namespace orvanel
