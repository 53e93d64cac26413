/*
 * Drives the import dialog the way a user would, through child widgets found by object name, and
 * checks what ends up in the table, on disk and in the index. sources() prepares what each dialog
 * needs: a spreadsheet in a temporary folder, a small atlas and an index database with its tables.
 * A test then changes boxes and cells, starts the import and runs the event loop until the worker
 * is gone. The last test goes through the whole window instead, to see the search tab pick up the
 * result.
 */
#include "app/library/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "app/common/test_support.h"
#include "chart/chart_file.h"
#include "index/database.h"
#include "testing/temp_dir.h"

using namespace orvanel;
using namespace orvanel::testing;
namespace fs = std::filesystem;

namespace {

// Two places are called Hyderabad, in different zones, so a bare "Hyderabad" stays ambiguous and
// the place picked shows in the row's offset: +05:00 for Karachi, +05:30 for Kolkata.
const char* const SMALL_ATLAS =
    "Hyderabad\tSindh\tPakistan\tPK\t25.39242\t68.37366\t1386330\tAsia/Karachi\n"
    "Hyderabad\tTelangana\tIndia\tIN\t17.38405\t78.45636\t3597816\tAsia/Kolkata\n"
    "Chennai\tTamil Nadu\tIndia\tIN\t13.08784\t80.27847\t4681087\tAsia/Kolkata\n"
    "New York\tNew York\tUnited States of America\tUS\t40.71427\t-74.00597\t8804190\t"
    "America/New_York\n";

// Rows 2 and 3 are ready; 4 could be either Hyderabad, 5 has a skipped time,
// 6 a date that doesn't exist, 7 no time.
const char* const CLIENTS =
    "Name,DOB,TOB,City,Phone\r\n"
    "Ravi Kumar,05/03/1990,14:30,Chennai,98450\r\n"
    "Ravi Kumar,06/04/1991,2:30 PM,\"Hyderabad, India\",\r\n"
    "Two Places,06/04/1991,10:00,Hyderabad,\r\n"
    "Skipped,14/03/2021,02:30,New York,\r\n"
    "Bad Date,31/02/1991,10:00,Chennai,123\r\n"
    "No Time,01/01/1985,,Chennai,\r\n";

// Stops the whole run when the name or type doesn't match, so callers use the result without
// checking for null.
template <class T>
T* part(QWidget& dialog, const char* name) {
  T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
  if (!widget) qFatal("no widget named %s", name);
  return widget;
}

// Reads the item's text, not a widget laid over the cell; the item must exist.
QString cell(QTableWidget* table, int row, int column) { return table->item(row, column)->text(); }

// The table's columns from left to right; the order must follow the dialog's own, since the tests
// index cells with it.
enum { ROW, NAME, DATE, TIME, PLACE, ZONE, STATUS };

}  // namespace

class ImportDialogTest : public QObject {
  Q_OBJECT

  ScriptedDialogs dialogs_;
  // Replaced before each test, which deletes the previous folder and everything in it.
  std::unique_ptr<QTemporaryDir> dir_;

  // Not created by sources(): writing the charts has to make it.
  std::string folder() const { return dir_->path().toStdString() + "/charts"; }
  std::string csv_path() const { return dir_->path().toStdString() + "/clients.csv"; }

  // The file is written before it is read back, so the rows go through the real CSV reader. The
  // tables are created here because the import opens its own connection to the same database path.
  ImportSources sources(const char* csv = CLIENTS) {
    write_file(csv_path(), csv);
    ImportSources s;
    s.csv_path = csv_path();
    s.table = read_csv_file(s.csv_path);
    s.atlas = std::make_shared<const Atlas>(parse_atlas(SMALL_ATLAS, "test"));
    // The tests need the system's time zone files in this folder.
    s.zoneinfo_folder = "/usr/share/zoneinfo";
    s.folder = folder();
    s.database_path = dir_->path().toStdString() + "/index.db";
    Database db = open_index_database(s.database_path);
    create_db_tables(db);
    return s;
  }

  // Waits by running the event loop, not by sleeping: the worker's signals are queued to this
  // thread, and the dialog can't learn of the end until they are delivered. Gives up after 60
  // seconds.
  static void wait_for_import(ImportDialog& dialog) {
    if (!QTest::qWaitFor([&] { return !dialog.importing(); }, 60000)) qFatal("import never ended");
  }

 private slots:
  // Qt Test calls this before each test function, so messages and files start from nothing.
  void init() {
    dialogs_ = ScriptedDialogs();
    dir_ = std::make_unique<QTemporaryDir>();
  }

  void the_rows_show_their_places_zones_and_reasons() {
    ImportDialog dialog(sources(), dialogs_);
    auto* table = part<QTableWidget>(dialog, "rows_table");
    QCOMPARE(table->rowCount(), 6);
    // Row numbers are the spreadsheet's, with the header as row 1, so table row 0 shows 2.
    QCOMPARE(cell(table, 0, ROW), QStringLiteral("2"));
    QCOMPARE(cell(table, 0, PLACE), QStringLiteral("Chennai, Tamil Nadu, India"));
    QCOMPARE(cell(table, 0, ZONE), QStringLiteral("UTC+05:30 IST (Asia/Kolkata)"));
    QCOMPARE(cell(table, 0, STATUS), QStringLiteral("Ready"));
    QVERIFY(cell(table, 2, STATUS).startsWith("The place \"Hyderabad\" could be any of"));
    QVERIFY(cell(table, 3, STATUS).contains("did not exist in America/New_York"));
    QVERIFY(cell(table, 4, STATUS).startsWith("The date \"31/02/1991\" does not exist"));
    QVERIFY(cell(table, 5, STATUS).startsWith("There is no time of birth"));
    // Making a cell current selects its row for the reason label; table row 4 is spreadsheet row
    // 6.
    table->setCurrentCell(4, NAME);
    QCOMPARE(part<QLabel>(dialog, "reason_label")->text(),
             QStringLiteral("Row 6: The date \"31/02/1991\" does not exist: February 1991 has 28 "
                            "days."));
    QCOMPARE(part<QLabel>(dialog, "summary_label")->text(),
             QStringLiteral("6 rows: 2 to import, 4 held."));
    QCOMPARE(part<QPushButton>(dialog, "import_btn")->text(), QStringLiteral("Import 2 Charts"));
    QCOMPARE(part<QComboBox>(dialog, "column_place")->currentText(), QStringLiteral("City"));

    // Another column for a field: the names come from the phone numbers now,
    // and the column no longer goes into the note.
    part<QComboBox>(dialog, "column_name")->setCurrentIndex(5);  // "(none)", then the headers
    QCOMPARE(cell(table, 0, NAME), QStringLiteral("98450"));
    // A column that no field reads goes into the note: Name has just been released, while Phone is
    // now taken.
    QCOMPARE(dialog.rows()[0].note, std::string("Name: Ravi Kumar\r\n"));
    // This row's phone cell is empty, so a row that was ready becomes held.
    QCOMPARE(cell(table, 1, STATUS), QStringLiteral("The name is empty."));
    part<QComboBox>(dialog, "column_name")->setCurrentIndex(1);
    QCOMPARE(cell(table, 1, STATUS), QStringLiteral("Ready"));
    // A default time takes in the row without one, marked as not known.
    part<QCheckBox>(dialog, "default_time_box")->setChecked(true);
    QCOMPARE(cell(table, 5, TIME), QStringLiteral("12:00 (not known)"));
    QVERIFY(!dialog.rows()[5].held());
  }

  void held_rows_are_mended_in_place_then_imported_with_the_rest() {
    ImportDialog dialog(sources(), dialogs_);
    auto* table = part<QTableWidget>(dialog, "rows_table");
    // One of the candidate places, in its cell.
    auto* places = qobject_cast<QComboBox*>(table->cellWidget(2, PLACE));
    QVERIFY(places);
    // Three entries for two candidates, so the places don't start at index 0.
    QCOMPARE(places->count(), 3);
    QCOMPARE(places->itemText(2), QStringLiteral("Hyderabad, Sindh, Pakistan"));
    places->setCurrentIndex(2);
    QCOMPARE(cell(table, 2, STATUS), QStringLiteral("Ready"));
    QCOMPARE(cell(table, 2, ZONE), QStringLiteral("UTC+05:00 PKT (Asia/Karachi)"));
    // A zone for the skipped time.
    auto* zones = qobject_cast<QComboBox*>(table->cellWidget(3, ZONE));
    QVERIFY(zones);
    QCOMPARE(zones->itemText(1), QStringLiteral("Before the change: UTC-05:00 EST"));
    // Index 1 is the offset before the clocks changed, UTC-05:00; index 2 is the one after it,
    // UTC-04:00, which the chart's 4.0 below confirms.
    zones->setCurrentIndex(2);
    QCOMPARE(cell(table, 3, STATUS), QStringLiteral("Ready"));
    // A date typed again.
    table->item(4, DATE)->setText(QStringLiteral("28/02/1991"));
    QCOMPARE(cell(table, 4, STATUS), QStringLiteral("Ready"));
    // Two rows were ready and three have been mended; the one without a time stays held.
    QCOMPARE(part<QPushButton>(dialog, "import_btn")->text(), QStringLiteral("Import 5 Charts"));

    dialog.start_import();
    // Holds even if the worker is already done, because its end is handled only once the event
    // loop runs.
    QVERIFY(dialog.importing());
    QVERIFY(part<QProgressBar>(dialog, "import_progress")->isVisible() || !dialog.isVisible());
    wait_for_import(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.imported().size(), std::size_t{5});
    // Both ready rows are named Ravi Kumar; the second gets a numbered file instead of overwriting
    // the first.
    QCOMPARE(dialog.imported()[1].chart_path, folder() + "/Ravi Kumar (2).jhd");
    // tz_west counts hours west of Greenwich as positive, so UTC-04:00 reads 4.0 and Karachi's
    // UTC+05:00 reads -5.0.
    QCOMPARE(read_birth_data(folder() + "/Skipped.jhd").tz_west, 4.0);
    QCOMPARE(read_birth_data(folder() + "/Two Places.jhd").tz_west, -5.0);
    // The note, made from the unused Phone column, is a text file beside the chart with the same
    // base name.
    QCOMPARE(read_file(folder() + "/Bad Date.txt"), std::string("Phone: 123\r\n"));
    for (const ImportedChart& chart : dialog.imported()) {
      QVERIFY(chart.indexed);
      QCOMPARE(chart.problem, std::string());
    }
    Database db = open_index_database(dir_->path().toStdString() + "/index.db");
    QCOMPARE(count_charts(db), std::size_t{5});

    // The one row left held, in the spreadsheet's columns.
    QCOMPARE(dialog.held_file(), dir_->path().toStdString() + "/clients.held.csv");
    // The held file opens with a UTF-8 byte order mark and keeps the header and the row's cells as
    // they were, so it can be completed and imported again.
    QCOMPARE(
        read_file(dialog.held_file()),
        std::string("\xEF\xBB\xBFName,DOB,TOB,City,Phone\r\nNo Time,01/01/1985,,Chennai,\r\n"));
    QCOMPARE(dialogs_.messages.size(), std::size_t{1});
    QVERIFY(dialogs_.messages[0].text.starts_with("Imported 5 charts into " + folder() + "."));
  }

  void cancel_keeps_what_was_written_indexed() {
    std::string many = "Name,DOB,TOB,City\n";
    // Enough rows that the cancel has a fair chance of arriving midway.
    for (int i = 0; i < 600; ++i) many += "P" + std::to_string(i) + ",1/1/1990,10:00,Chennai\n";
    ImportDialog dialog(sources(many.c_str()), dialogs_);
    dialog.start_import();
    // Cancel, as Escape or the window's close button would: the import stops,
    // and the dialog reports what was written.
    QTest::mouseClick(part<QPushButton>(dialog, "cancel_btn"), Qt::LeftButton);
    wait_for_import(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // How many rows get written depends on timing, and the worker may even finish first, so the
    // checks compare the report, the index and the files with each other.
    QVERIFY(dialog.imported().size() <= 600);
    Database db = open_index_database(dir_->path().toStdString() + "/index.db");
    QCOMPARE(count_charts(db), dialog.imported().size());
    for (const ImportedChart& chart : dialog.imported()) QVERIFY(fs::exists(chart.chart_path));
  }

  void the_search_tab_lists_what_was_imported() {
    WorkingDirectory here;
    Window w;
    write_file(fs::current_path() / "clients.csv", CLIENTS);
    // Answers are used in order: first the spreadsheet to open, then the folder asked for by the
    // dialog's own button.
    w.dialogs.file_answers.push_back((fs::current_path() / "clients.csv").string());
    w.dialogs.file_answers.push_back((fs::current_path() / "charts").string());
    // Stands in for showing the dialog and waiting on the user; it is called while the click below
    // is being handled.
    w.app->run_import_dialog = [](ImportDialog& dialog) {
      QTest::mouseClick(part<QPushButton>(dialog, "choose_folder_btn"), Qt::LeftButton);
      dialog.start_import();
      wait_for_import(dialog);
      return dialog.result();
    };
    w.click("import_btn");
    // Listed in the table's order, by file name.
    QCOMPARE(w.app->search_tab().result_paths(),
             (std::vector<std::string>{(fs::current_path() / "charts/Ravi Kumar (2).jhd").string(),
                                       (fs::current_path() / "charts/Ravi Kumar.jhd").string()}));
  }
};

// Supplies main() with the application object that widgets need.
QTEST_MAIN(ImportDialogTest)
#include "import_dialog_test.moc"
