/*
 * Drives the application window through its widgets, found by object name, from indexing a folder
 * of charts through searching and selecting to opening a chart or passing it to the Matchmaking
 * tab. Window answers dialogs from queues and records the messages shown and the programs started,
 * so an answer has to be queued before the click that needs it; a dialog without a queued answer
 * counts as cancelled, or as "no". Tests that need charts write a small library into their
 * WorkingDirectory, index it, search, and then reach a row by its path. Message counts add up
 * within a test, so inserting a step shifts the counts expected after it.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "app/test_support.h"
#include "index/chart_index.h"

using namespace orvanel;
using namespace orvanel::testing;
namespace fs = std::filesystem;

namespace {

// Polishing comes first because a style sheet's colours reach a widget's palette when it is
// polished; read earlier, the palette could still hold the default colour.
QColor text_colour(QWidget* widget) {
  widget->ensurePolished();
  return widget->palette().color(widget->foregroundRole());
}

// Two charts named x.jhd in two folders, each with its own note, and one
// chart without a note.
fs::path make_library(const fs::path& root) {
  // Writes the files without indexing them; a test that wants search results calls index_library()
  // with the returned folder.
  const fs::path library = root / "library";
  write_chart_file(library / "north" / "x.jhd", 3, 5, 1990, "3.0", "Hyderabad", "India");
  // The Windows line ending is deliberate: the preview test expects this note back with a plain
  // "\n" between its two lines.
  write_text_file(library / "north" / "x.txt", "North note\r\nsecond line");
  write_chart_file(library / "south" / "x.jhd", 7, 21, 1985, "22.5", "Chennai", "India");
  write_text_file(library / "south" / "x.txt", "South note");
  write_chart_file(library / "plain.jhd", 1, 1, 2000, "6.0", "Pune", "India");
  return library;
}

// Queues the folder first, since the click asks for it, then waits for the indexing to end so that
// the caller can search at once. Meant for runs in which the folder dialog opens; a run from the
// stored folder clicks the button directly and leaves the queue alone.
void index_library(Window& w, const fs::path& library) {
  w.dialogs.file_answers.push_back(library.string());
  w.click("index_btn");
  w.wait_for_indexing();
}

// Sends a mouse click to the viewport, the widget in which an item view receives its mouse events,
// and visualItemRect() gives its rectangle in that widget's coordinates. The selection thus
// changes as it would for a user, signals included. The row must exist and be scrolled into view,
// or the click misses it.
void select_row(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Turns a path into a list row, relying on result_paths() and the list sharing their positions.
// Tests look rows up this way because two entries can have the same text and the order of results
// is not assumed. A path that is not listed aborts the whole test program, as there is no row to
// go on with.
int row_of(Window& w, const std::string& path) {
  const auto& paths = w.app->search_tab().result_paths();
  auto found = std::find(paths.begin(), paths.end(), path);
  if (found == paths.end()) qFatal("%s not listed", path.c_str());
  return static_cast<int>(found - paths.begin());
}

// Reads the text back from the widget, so that line breaks come out as "\n" whatever the note file
// uses.
QString note_preview(Window& w) { return w.find<QPlainTextEdit>("note_text")->toPlainText(); }

}  // namespace

class SearchTabTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this slot once before the test functions, so the ephemeris is ready before any
  // chart is indexed or calculated.
  void initTestCase() { setup_ephemeris(); }

  // Pins the form's object names, relative widths and a few widget properties. The names matter
  // beyond this test, since the others find their widgets by them.
  void filter_form_has_its_entries_and_widths() {
    WorkingDirectory cwd;
    Window w;
    const std::pair<const char*, int> widths[] = {
        {"year_from", 10},   {"year_to", 10},   {"exact_date", 15}, {"month_search", 10},
        {"year_search", 10}, {"time_from", 15}, {"time_to", 15},    {"chartname", 20},
        {"place", 20},       {"country", 20},   {"notes", 45}};
    // The ten-character entry is the yardstick: frame and margins are the same in each entry, so
    // they cancel out in the difference of two widths and no pixel value has to be written here.
    const int ten = w.find<QLineEdit>("year_from")->width();
    for (const auto& [name, chars] : widths) {
      auto* entry = w.find<QLineEdit>(name);
      const int per_char = entry->fontMetrics().horizontalAdvance(QLatin1Char('0'));
      // With a "0" 8 pixels wide, the 15-character exact_date must be (15 - 10) * 8 = 40 pixels
      // wider than year_from, and the 45-character notes entry 280 wider. The name is passed as
      // the message so that a failure tells which entry is off.
      QVERIFY2(entry->width() - ten == (chars - 10) * per_char, name);
    }
    auto* list = w.find<QListWidget>("results");
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(w.find<QPlainTextEdit>("note_text")->isReadOnly());
    QCOMPARE(w.find<QPushButton>("search_btn")->text(), QStringLiteral("  Search Database  "));
    QVERIFY(w.find<QPushButton>("search_btn")->font().bold());
  }

  // Follows the box through unticked, ticked without a stored folder, and ticked with one. The
  // inner scope closes the first window before the second opens, so the second can know of the
  // folder just from what was stored.
  void default_folder_box_follows_the_stored_setting() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    {
      Window w;
      auto* box = w.find<QCheckBox>("use_default_folder_var");
      QVERIFY(!box->isChecked());
      // Unticked: the dialog is always asked and the folder is not stored.
      index_library(w, library);
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{1});
      QCOMPARE(w.dialogs.file_requests[0].kind, std::string("folder"));
      QCOMPARE(w.dialogs.messages.back(),
               (ShownMessage{"info", "Indexing Complete",
                             "Total .jhd files: 3\nSuccessfully indexed: 3\nFailed: 0"}));
      // The box was unticked, so indexing worked with the chosen folder but left the setting
      // unset.
      QVERIFY(!read_setting(w.app->database(), DEFAULT_FOLDER_KEY));

      // Ticked without a stored folder: asked once, then stored and used.
      box->click();
      index_library(w, library);
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{2});
      QCOMPARE(read_setting(w.app->database(), DEFAULT_FOLDER_KEY), library.string());
      // Clicked directly, with no answer queued, because no dialog is expected: the count of
      // folder requests stays at two while the messages grow to three.
      w.click("index_btn");
      w.wait_for_indexing();
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{2});
      QCOMPARE(w.dialogs.messages.size(), std::size_t{3});
      QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));

      // Rebuild asks first; "no" does nothing, "yes" indexes the stored folder.
      w.click("rebuild_btn");
      // No yes/no answer was queued, so the question was answered "no". It is the last and fourth
      // message, which shows that no indexing followed.
      QCOMPARE(w.dialogs.messages.back(),
               (ShownMessage{"question", "Rebuild Index",
                             "This will clear the current search database and rebuild it. Are "
                             "you sure?"}));
      QCOMPARE(w.dialogs.messages.size(), std::size_t{4});
      w.dialogs.yes_no_answers.push_back(true);
      w.click("rebuild_btn");
      w.wait_for_indexing();
      // Four messages were there before; the second question and the completion notice make six.
      // The folder requests still number two, so the rebuild took the stored folder.
      QCOMPARE(w.dialogs.messages.size(), std::size_t{6});
      QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{2});

      box->click();  // unticking stores nothing
    }
    Window again;
    QVERIFY(again.find<QCheckBox>("use_default_folder_var")->isChecked());
  }

  void a_folder_without_charts_gives_the_indexing_warning() {
    WorkingDirectory cwd;
    fs::create_directories(cwd.path() / "empty");
    Window w;
    index_library(w, cwd.path() / "empty");
    // Comparing the whole vector also proves that no "Indexing Complete" box came along with the
    // warning.
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{
                 {"warning", "Indexing", "No .jhd files found in the selected folder."}}));
    w.click("index_btn");  // cancelled dialog: nothing more is shown
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
  }

  void search_fills_the_list_and_the_paths() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QListWidget>("results");
    QCOMPARE(list->count(), 3);
    // Sorted in a copy, so the check does not depend on the order of the results; the expected
    // paths are in sorted order too, north before plain before south.
    std::vector<std::string> paths = w.app->search_tab().result_paths();
    std::sort(paths.begin(), paths.end());
    QCOMPARE(paths, (std::vector<std::string>{(library / "north" / "x.jhd").string(),
                                              (library / "plain.jhd").string(),
                                              (library / "south" / "x.jhd").string()}));
    // Checks each row against the path at the same index, the pairing on which row_of() and the
    // actions on a selected entry depend.
    for (int i = 0; i < list->count(); ++i) {
      QCOMPARE(list->item(i)->text().toStdString(),
               fs::path(w.app->search_tab().result_paths()[static_cast<std::size_t>(i)])
                   .filename()
                   .string());
    }

    // A narrower search replaces the list and empties the preview.
    select_row(list, row_of(w, (library / "north" / "x.jhd").string()));
    // Makes sure there is a note on show first; otherwise the check for an empty preview after the
    // next search would prove nothing.
    QVERIFY(!note_preview(w).isEmpty());
    // Four lower-case letters have to find "Chennai", so the place filter must match part of a
    // name and ignore case.
    QTest::keyClicks(w.find<QLineEdit>("place"), "chen");
    w.click("search_btn");
    QCOMPARE(list->count(), 1);
    QCOMPARE(w.app->search_tab().result_paths(),
             std::vector<std::string>{(library / "south" / "x.jhd").string()});
    QVERIFY(note_preview(w).isEmpty());

    // An unusable filter gives an empty list and no message.
    QTest::keyClicks(w.find<QLineEdit>("year_from"), "19x0");
    // Counted just before the click, so the comparison below covers this search alone. The list
    // still holds the Chennai row at this point, and its count of 0 afterwards shows that the old
    // result was removed.
    const std::size_t shown = w.dialogs.messages.size();
    w.click("search_btn");
    QCOMPARE(list->count(), 0);
    QVERIFY(w.app->search_tab().result_paths().empty());
    QCOMPARE(w.dialogs.messages.size(), shown);
  }

  // With equal entry texts, the path is what tells the two charts apart. The test runs every
  // action on a selected entry against both of them, so a lookup by file name would be caught.
  void two_charts_of_one_name_keep_their_own_notes_and_paths() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QListWidget>("results");
    const std::string north = (library / "north" / "x.jhd").string();
    const std::string south = (library / "south" / "x.jhd").string();
    QCOMPARE(list->item(row_of(w, north))->text(), list->item(row_of(w, south))->text());

    select_row(list, row_of(w, north));
    QCOMPARE(note_preview(w), QStringLiteral("North note\nsecond line"));
    select_row(list, row_of(w, south));
    QCOMPARE(note_preview(w), QStringLiteral("South note"));
    select_row(list, row_of(w, (library / "plain.jhd").string()));
    QCOMPARE(note_preview(w), QStringLiteral("No text notes attached to this file."));
    QVERIFY(w.find<QPlainTextEdit>("note_text")->isReadOnly());

    // Opening a chart needs a stored program path; without one, the clicks on open_btn below would
    // end in the configuration error and start nothing.
    write_setting(w.app->database(), JHORA_PATH_KEY, "/opt/jhora/jhora.exe");
    select_row(list, row_of(w, north));
    w.click("boy_btn");
    select_row(list, row_of(w, south));
    w.click("girl_btn");
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::BOY), north);
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), south);
    // Opens south before north, the reverse of the boy and girl steps, so that a program started
    // with a fixed or leftover chart would show up as a wrong argument.
    select_row(list, row_of(w, south));
    w.click("open_btn");
    select_row(list, row_of(w, north));
    w.click("open_btn");
    QCOMPARE(w.system.started_programs.size(), std::size_t{2});
    QCOMPARE(w.system.started_programs[0].arguments, std::vector<std::string>{south});
    QCOMPARE(w.system.started_programs[1].arguments, std::vector<std::string>{north});
  }

  // Choosing a new boy from the search tab must change the chosen file and its label but leave the
  // calculated result on show, until the user calculates again.
  void set_as_boy_switches_to_matchmaking_and_keeps_the_result() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    // These two charts are supplied by name and need no file on disk; they give the window a
    // finished result before the search tab comes into play.
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    w.dialogs.file_answers.push_back("a.jhd");
    w.click("boy_browse");
    w.dialogs.file_answers.push_back("b.jhd");
    w.click("girl_browse");
    w.click("calculate_btn");
    // Grid and summary are taken before the chart changes, for comparison at the end.
    const auto grid = w.app->current_result()->grid_data;
    const QString summary = w.find<QLabel>("summary_lbl")->text();

    auto* notebook = w.find<QTabWidget>("notebook");
    // Page 1 is the search tab and page 0 the Matchmaking tab. Starting from page 1 lets the
    // checks below see whether a button switched the page.
    notebook->setCurrentIndex(1);
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QListWidget>("results");

    // Nothing selected: the search tab stays in front.
    w.click("girl_btn");
    QCOMPARE(notebook->currentIndex(), 1);
    // Without a selection the button must also leave the girl's file as it was, not clear it.
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), std::string("b.jhd"));

    const std::string plain = (library / "plain.jhd").string();
    select_row(list, row_of(w, plain));
    w.click("boy_btn");
    QCOMPARE(notebook->currentIndex(), 0);
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::BOY), plain);
    QCOMPARE(w.find<QLabel>("lbl1")->text(), QStringLiteral("plain.jhd"));
    QCOMPARE(text_colour(w.find<QLabel>("lbl1")), QColor("#2F3640"));
    // The result still belongs to a.jhd and b.jhd although the boy is now plain.jhd: neither the
    // grid, the summary nor the rows of the tree may be recalculated or emptied by the choice.
    QCOMPARE(w.app->current_result()->grid_data, grid);
    QCOMPARE(w.find<QLabel>("summary_lbl")->text(), summary);
    QCOMPARE(w.find<QTreeWidget>("tree")->topLevelItemCount(), 23);
  }

  // Walks one selected entry through the possible failures in the order in which they are checked:
  // no selection, no program path, no chart file, and last a program that does not start.
  void open_chart_checks_the_program_path_before_the_file() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QListWidget>("results");
    // Indexing has already shown its own message, so later counts are measured from here.
    const std::size_t after_indexing = w.dialogs.messages.size();

    // Nothing selected: nothing happens.
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.size(), after_indexing);

    // No program path: a configuration error, even for a chart that is gone.
    const std::string plain = (library / "plain.jhd").string();
    // Removed after the search, so the entry is still listed while its file is gone. Both faults
    // hold at once, and the message shown tells which one is checked first.
    fs::remove(plain);
    select_row(list, row_of(w, plain));
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "Configuration Error",
                           "Please set Jagannatha Hora EXE path first using the top button."}));

    // The program path is chosen in its own dialog and stored.
    w.click("jhora_btn");  // cancelled: nothing stored
    QVERIFY(!w.app->get_jhora_path());
    w.dialogs.file_answers.push_back("/opt/jh/jhora.exe");
    w.click("jhora_btn");
    // The latest request is the second, answered one; it must ask for an executable with its own
    // title and filter, unlike the folder dialog used for indexing.
    const FileDialogRequest& request = w.dialogs.file_requests.back();
    QCOMPARE(request.title, std::string("Select jhora.exe"));
    QCOMPARE(request.filter.label, std::string("Executables"));
    QCOMPARE(request.filter.pattern, std::string("*.exe"));
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"info", "Saved", "Jagannatha Hora path saved successfully."}));
    QCOMPARE(w.app->get_jhora_path(), std::string("/opt/jh/jhora.exe"));

    // A chart that is gone: a file error, and nothing started.
    w.click("open_btn");
    // The entry for plain.jhd is still selected, and now that a program path is stored the same
    // click gets as far as the missing file.
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "File Error",
                           "Chart file not found. It may have been moved or deleted."}));
    QVERIFY(w.system.started_programs.empty());

    // A chart that exists, by double click: the program with the path only.
    const std::string north = (library / "north" / "x.jhd").string();
    QListWidgetItem* item = list->item(row_of(w, north));
    // A real double click: press and release, then the double-click press.
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    // Exactly one start: the single click that comes first must not open the chart, and the double
    // click must not open it twice.
    QCOMPARE(w.system.started_programs.size(), std::size_t{1});
    QCOMPARE(w.system.started_programs[0].program, std::string("/opt/jh/jhora.exe"));
    QCOMPARE(w.system.started_programs[0].arguments, std::vector<std::string>{north});

    // A program that can't be started ends the action quietly; the window goes on.
    const std::size_t shown = w.dialogs.messages.size();
    // The chart for north is still selected and its file exists, so the click reaches the start of
    // the program and fails there.
    w.system.fail_to_start = true;
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.size(), shown);
    QVERIFY(w.root.isVisible());

    // A missing tool that runs the program is said in an error box.
    w.system.tool_missing = "Wine is needed to run jhora.exe on this system.";
    w.click("open_btn");
    // fail_to_start is still set, so the one new message comes from the missing tool and not from
    // the failed start, which was just shown to be silent.
    QCOMPARE(w.dialogs.messages.size(), shown + 1);
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "Open in JHora",
                           "Wine is needed to run jhora.exe on this system."}));
  }
};

// Creates the Qt application and runs the private slots above as tests. The class is declared in a
// .cpp file, so the output of moc has to be included here for its Q_OBJECT to link.
QTEST_MAIN(SearchTabTest)
#include "search_tab_test.moc"
