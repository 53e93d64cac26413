/*
 * Drives the search tab from the outside, mostly through a whole application window whose dialogs
 * and program starts are scripted. A typical test writes chart files into its own working
 * directory, indexes them, presses buttons by object name and reads the widgets back. A chart's
 * path is the thread through it: from the folder into the index, from a search into a table row,
 * and from the selected row to the note preview, the matchmaking tab or the started program.
 * Dialog answers have to be queued before the click that asks for them, and a pass must be waited
 * for before its results are read. Some tests leave the window aside and call the model, the text
 * functions or the real dialog and program-start classes directly.
 */
#include "app/library/search_tab.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <tuple>

#include "app/common/qt_platform.h"
#include "app/common/test_support.h"
#include "app/library/index_actions.h"
#include "base/error.h"
#include "index/database.h"
#include "index/setting_keys.h"

using namespace orvanel;
using namespace orvanel::testing;
namespace fs = std::filesystem;

namespace {

// The colour the widget's text is drawn in. Style sheet colours reach the palette only when the
// widget is polished, so that is forced before the palette is read.
QColor text_colour(QWidget* widget) {
  widget->ensurePolished();
  return widget->palette().color(widget->foregroundRole());
}

// Two charts named x.jhd in two folders, each with its own note, and one
// chart without a note.
fs::path make_library(const fs::path& root) {
  const fs::path library = root / "library";
  // The numbers are month, day and year, and the text after them is the hour as a decimal: 7, 21,
  // 1985, "22.5" is 21 July 1985 at 22:30.
  write_chart_file(library / "north" / "x.jhd", 3, 5, 1990, "3.0", "Hyderabad", "India");
  // The line ends in CR LF, while the preview gives it back as a single line feed; the test of the
  // two notes compares against that form.
  write_file(library / "north" / "x.txt", "North note\r\nsecond line");
  write_chart_file(library / "south" / "x.jhd", 7, 21, 1985, "22.5", "Chennai", "India");
  write_file(library / "south" / "x.txt", "South note");
  write_chart_file(library / "plain.jhd", 1, 1, 2000, "6.0", "Pune", "India");
  return library;
}

// A stand-in for the chart program: a file that begins as a Windows program does.
std::string fake_program(const fs::path& folder) {
  const fs::path program = folder / "jh" / "jhora.exe";
  // These bytes are enough for the window to accept the file as a program. A file named .exe that
  // begins with a script line is refused further down, so the content counts and not only the
  // name.
  write_file(program, "MZ\x90");
  return program.string();
}

// Runs one pass over the folder and returns when it is done. The answer is queued before the
// click, since the dialog is answered during it. Use this only where the folder dialog will be
// asked for: with a stored default folder in use the button asks nothing, and the answer would be
// left for a later dialog.
void index_library(Window& w, const fs::path& library) {
  w.dialogs.file_answers.push_back(library.string());
  w.click("index_btn");
  w.wait_for_indexing();
}

// Scrolls to the row before measuring it, because visualRect follows the scroll position: a row
// out of view would give a rectangle that a click can't hit.
QRect row_rect(QTableView* table, int row) {
  table->scrollTo(table->model()->index(row, 0));
  return table->visualRect(table->model()->index(row, 0));
}

// Clicks as a user does, so that the selection signal and the note lookup behind it run too. The
// click goes to the viewport, because that is what receives a table's mouse events and what
// visualRect measures in.
void select_row(QTableView* table, int row) {
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row_rect(table, row).center());
}

// Asks the model directly. The model sorts itself and no proxy stands between it and the view, so
// a row here is the row as shown.
QString cell(QTableView* table, int row, int column, int role = Qt::DisplayRole) {
  return table->model()->index(row, column).data(role).toString();
}

int rows(QTableView* table) { return table->model()->rowCount(); }

// The row that shows a path now. Paths come in the order shown, so the position in the list is the
// row number; it goes stale with the next search or sort and must be looked up again. A missing
// path ends the whole run through qFatal, as the QVERIFY macros return without a value and can't
// be used in a function that gives one.
int row_of(Window& w, const std::string& path) {
  const auto paths = w.app->search_tab().result_paths();
  auto found = std::find(paths.begin(), paths.end(), path);
  if (found == paths.end()) qFatal("%s not listed", path.c_str());
  return static_cast<int>(found - paths.begin());
}

QString note_preview(Window& w) { return w.find<QPlainTextEdit>("note_text")->toPlainText(); }

// A tooltip as the user reads it: Qt shows one that looks like markup as markup.
QString shown_tooltip(const QString& tip) {
  QTextDocument document;
  // The same guess decides how Qt shows a tooltip. A path such as "<u>Ravi<i>.jhd" handed over
  // unescaped would lose its tags here and no longer equal the path it is compared with.
  if (Qt::mightBeRichText(tip)) {
    document.setHtml(tip);
  } else {
    document.setPlainText(tip);
  }
  return document.toPlainText();
}

}  // namespace

// Qt Test runs each private slot as a test, in the order declared, and takes a slot ending in
// _data as the source of rows for the one it is named after. Tests share the process and its
// default locale, so each builds its own directory, window or model, and one that changes the
// locale puts it back at its end.
class SearchTabTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the first test, so what it sets holds for all that follow.
  void initTestCase() {
    setup_ephemeris();
    // Counts are grouped as the locale does; these tests read them in English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }

  // Compares the entries' widths with each other, not with fixed pixel counts, which would depend
  // on the font of the machine.
  void filter_form_has_its_entries_and_widths() {
    WorkingDirectory cwd;
    Window w;
    const std::pair<const char*, int> widths[] = {
        {"year_from", 10},   {"year_to", 10},   {"exact_date", 15}, {"month_search", 10},
        {"year_search", 10}, {"time_from", 15}, {"time_to", 15},    {"chartname", 20},
        {"place", 20},       {"country", 20},   {"notes", 45}};
    // The ten-digit entry is the baseline. The allowance for frame and margins is the same in each
    // entry, so it drops out of the differences below.
    const int ten = w.find<QLineEdit>("year_from")->width();
    for (const auto& [name, chars] : widths) {
      auto* entry = w.find<QLineEdit>(name);
      const int per_char = entry->fontMetrics().horizontalAdvance(QLatin1Char('0'));
      // At 8 pixels a digit, for example, the notes entry of 45 digits must be (45 - 10) * 8 = 280
      // pixels wider than the baseline.
      QVERIFY2(entry->width() - ten == (chars - 10) * per_char, name);
    }
    auto* list = w.find<QTableView>("results");
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(list->isSortingEnabled());
    QVERIFY(w.find<QPlainTextEdit>("note_text")->isReadOnly());
    QCOMPARE(w.find<QPushButton>("search_btn")->text(), QStringLiteral("  Search Database  "));
    // The tab sets no font on this button, only its style property, so bold text shows that the
    // style picked the property up.
    QVERIFY(w.find<QPushButton>("search_btn")->font().bold());
  }

  // Follows the box and the stored folder through three windows opened in turn on one working
  // directory. Each of the first two is closed by its block before the next opens, so what the
  // next one shows can only come from what was stored.
  void default_folder_box_follows_the_stored_setting() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    // A single ampersand in a button's text marks a shortcut letter and is not drawn. The doubled
    // one is how the caption holds a real ampersand, and text() returns it doubled.
    const QString index_caption = QStringLiteral("Select Folder && Index Charts");
    {
      Window w;
      auto* box = w.find<QCheckBox>("use_default_folder_var");
      auto* index_btn = w.find<QPushButton>("index_btn");
      auto* shown_default = w.find<QLabel>("default_folder");
      QVERIFY(!box->isChecked());
      QCOMPARE(index_btn->text(), index_caption);
      QCOMPARE(shown_default->text(), QStringLiteral("No default folder kept"));
      // At the window's least size it shows whole, not cut mid-word.
      const QSize before = w.root.size();
      w.root.resize(w.root.minimumSize());
      // Lets the event loop carry the new size through the layouts before the label is measured.
      QTest::qWait(50);
      // The label cuts its text only while painting and text() stays whole, so a cut shows only by
      // comparing the room it has with the width its text needs.
      QVERIFY2(shown_default->contentsRect().width() >=
                   shown_default->fontMetrics().horizontalAdvance(shown_default->text()),
               qPrintable(QString::number(shown_default->contentsRect().width())));
      w.root.resize(before);
      // Unticked: the dialog is always asked and the folder is not stored,
      // which the label still says.
      index_library(w, library);
      QCOMPARE(shown_default->text(), QStringLiteral("No default folder kept"));
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{1});
      QCOMPARE(w.dialogs.file_requests[0].kind, std::string("folder"));
      QCOMPARE(w.dialogs.messages.back(),
               (ShownMessage{"info", "Indexing Complete",
                             "Total .jhd files: 3\nIndexed: 3 new, 0 updated, 0 removed, 0 "
                             "unchanged; Failed: 0"}));
      // Reading the database itself shows that nothing was stored, whatever the label says.
      QVERIFY(!read_setting(w.app->database(), DEFAULT_FOLDER_KEY));

      // Ticked without a stored folder: asked once, then stored and used,
      // which the button and the label beside the box say.
      box->click();
      // Ticking the box changes the promise, from "kept" to "yet", but not the button: there is
      // still no folder it could index without asking.
      QCOMPARE(shown_default->text(), QStringLiteral("No default folder yet"));
      QCOMPARE(index_btn->text(), index_caption);
      index_library(w, library);
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{2});
      QCOMPARE(read_setting(w.app->database(), DEFAULT_FOLDER_KEY), library.string());
      const QString path = QString::fromStdString(library.string());
      // The caption leaves out the middle of a path wider than its 150 pixels, so only its start
      // and end can be counted on. The whole path is checked in the tooltip.
      QVERIFY2(index_btn->text().startsWith(QStringLiteral("Index ")),
               qPrintable(index_btn->text()));
      QVERIFY(index_btn->text().endsWith(QStringLiteral("library")));
      QCOMPARE(shown_tooltip(index_btn->toolTip()), QStringLiteral("Index ") + path);
      QVERIFY(shown_default->text().startsWith(QStringLiteral("Default: ")));
      QCOMPARE(shown_tooltip(shown_default->toolTip()), path);
      // Clicked directly, with no folder answer queued: the count of file requests must stay at
      // two, and the third message is the report of this third pass.
      w.click("index_btn");
      w.wait_for_indexing();
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{2});
      QCOMPARE(w.dialogs.messages.size(), std::size_t{3});
      QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));

      // Rebuild asks first; "no" does nothing, "yes" indexes the stored folder.
      w.click("rebuild_btn");
      // No answer is queued for the question, and it then counts as No. Only the question itself
      // is added, which makes four messages.
      QCOMPARE(w.dialogs.messages.back(),
               (ShownMessage{"question", "Rebuild Index", rebuild_question(3, library.string())}));
      QCOMPARE(w.dialogs.messages.size(), std::size_t{4});
      w.dialogs.yes_no_answers.push_back(true);
      w.click("rebuild_btn");
      w.wait_for_indexing();
      // Four before, plus the question again and the report of the pass. The folder dialogs stay
      // at two, because the stored folder is used.
      QCOMPARE(w.dialogs.messages.size(), std::size_t{6});
      QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));
      QCOMPARE(w.dialogs.file_requests.size(), std::size_t{2});

      // Unticked: the folder stays the default, and the button asks again.
      box->click();
      QCOMPARE(index_btn->text(), index_caption);
      QVERIFY(shown_default->text().startsWith(QStringLiteral("Default: ")));
    }
    {
      // The box is as it was left.
      Window again;
      auto* box = again.find<QCheckBox>("use_default_folder_var");
      QVERIFY(!box->isChecked());
      QCOMPARE(again.find<QPushButton>("index_btn")->text(), index_caption);
      // Ticks the box just before this window closes, so that the next one can show the change was
      // kept at once and not at some later point.
      box->click();
    }
    Window ticked;
    QVERIFY(ticked.find<QCheckBox>("use_default_folder_var")->isChecked());
    QVERIFY(ticked.find<QPushButton>("index_btn")->text().startsWith(QStringLiteral("Index ")));
    // A default folder gone from disk is asked for again: the button says so.
    fs::rename(library, cwd.path() / "moved");
    // The folder goes while the window is open, so the question is right only if the folder is
    // looked for at the click. The index itself is untouched until the question is answered, hence
    // still 3 charts.
    ticked.click("rebuild_btn");
    QCOMPARE(ticked.dialogs.messages.back().text, rebuild_question(3, std::nullopt));
  }

  // The rebuild question says what goes: every folder indexed before, with
  // the count of charts held now, counted as the user's locale writes counts.
  void the_rebuild_question_names_what_is_dropped() {
    // The comma in 336,917 comes from the English default locale set before the first test.
    QCOMPARE(rebuild_question(336917, std::string("/home/a/charts")),
             std::string("This will clear the current search database and rebuild it from one "
                         "folder.\n\nEvery folder indexed before is dropped from the index, "
                         "which holds 336,917 charts now; only the charts of /home/a/charts are "
                         "indexed again.\n\nAre you sure?"));
    // Covers the two other wordings together: the singular for one chart, and no folder known yet,
    // where the question speaks of the folder to be chosen next.
    QVERIFY(rebuild_question(1, std::nullopt)
                .find("holds 1 chart now; only the charts of the "
                      "folder you choose next are") != std::string::npos);
    // A QLocale made without arguments is a copy of the default at that moment. It is put back at
    // the end, since the other tests expect English grouping.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(rebuild_question(336917, std::nullopt).find("336.917 charts") != std::string::npos);
    QCOMPARE(charts_found_text(1234567), QStringLiteral("1.234.567 charts found"));
    QLocale::setDefault(before);
  }

  // The whole message list is compared, so a completion report beside the warning would fail the
  // test as well. With no answer queued, the second click's dialog counts as cancelled.
  void a_folder_without_charts_gives_the_indexing_warning() {
    WorkingDirectory cwd;
    fs::create_directories(cwd.path() / "empty");
    Window w;
    index_library(w, cwd.path() / "empty");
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
    auto* list = w.find<QTableView>("results");
    QCOMPARE(rows(list), 3);
    std::vector<std::string> paths = w.app->search_tab().result_paths();
    // Sorted here so that this check is about which charts were found and not about the table's
    // order, which has its own test.
    std::sort(paths.begin(), paths.end());
    QCOMPARE(paths, (std::vector<std::string>{(library / "north" / "x.jhd").string(),
                                              (library / "plain.jhd").string(),
                                              (library / "south" / "x.jhd").string()}));
    // The file name in each row must belong to the path at the same position; the actions on a
    // selected chart rely on this match.
    for (int i = 0; i < rows(list); ++i) {
      QCOMPARE(cell(list, i, SearchResultsModel::FILE_NAME).toStdString(),
               fs::path(w.app->search_tab().result_paths()[static_cast<std::size_t>(i)])
                   .filename()
                   .string());
    }

    // A narrower search replaces the list and empties the preview.
    select_row(list, row_of(w, (library / "north" / "x.jhd").string()));
    // The preview has to hold a note first, or finding it empty after the next search would prove
    // nothing.
    QVERIFY(!note_preview(w).isEmpty());
    // A part of the name in other letter case is enough: "chen" finds Chennai and leaves out
    // Hyderabad and Pune.
    QTest::keyClicks(w.find<QLineEdit>("place"), "chen");
    w.click("search_btn");
    QCOMPARE(rows(list), 1);
    QCOMPARE(w.app->search_tab().result_paths(),
             std::vector<std::string>{(library / "south" / "x.jhd").string()});
    QVERIFY(note_preview(w).isEmpty());

    // An unusable filter gives an empty list and no message.
    QTest::keyClicks(w.find<QLineEdit>("year_from"), "19x0");
    // Counted just before the click, so that a box opened by the failed search would show as one
    // more.
    const std::size_t shown = w.dialogs.messages.size();
    w.click("search_btn");
    QCOMPARE(rows(list), 0);
    QVERIFY(w.app->search_tab().result_paths().empty());
    QCOMPARE(w.dialogs.messages.size(), shown);
  }

  // The charts share a file name and differ only in their folder, so an action that went by the
  // name shown instead of the path would pick the wrong one.
  void two_charts_of_one_name_keep_their_own_notes_and_paths() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QTableView>("results");
    const std::string north = (library / "north" / "x.jhd").string();
    const std::string south = (library / "south" / "x.jhd").string();
    // Makes sure that the two rows really do look alike in the name column; without that the
    // checks below would be too easy.
    QCOMPARE(cell(list, row_of(w, north), 0), cell(list, row_of(w, south), 0));

    select_row(list, row_of(w, north));
    QCOMPARE(note_preview(w), QStringLiteral("North note\nsecond line"));
    select_row(list, row_of(w, south));
    QCOMPARE(note_preview(w), QStringLiteral("South note"));
    select_row(list, row_of(w, (library / "plain.jhd").string()));
    QCOMPARE(note_preview(w), QStringLiteral("No text notes attached to this file."));
    QVERIFY(w.find<QPlainTextEdit>("note_text")->isReadOnly());

    // Stores the program path straight in the settings, because opening a chart stops with an
    // error while none is set. Choosing it through the dialog is tested elsewhere.
    write_setting(w.app->database(), JHORA_PATH_KEY, fake_program(cwd.path()));
    select_row(list, row_of(w, north));
    w.click("boy_btn");
    select_row(list, row_of(w, south));
    w.click("girl_btn");
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::BOY), north);
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), south);
    // Opened in the opposite order to the picks above, so that each start must take its path from
    // the selection of the moment.
    select_row(list, row_of(w, south));
    w.click("open_btn");
    select_row(list, row_of(w, north));
    w.click("open_btn");
    QCOMPARE(w.system.started_programs.size(), std::size_t{2});
    QCOMPARE(w.system.started_programs[0].arguments, std::vector<std::string>{south});
    QCOMPARE(w.system.started_programs[1].arguments, std::vector<std::string>{north});
  }

  // A pass with failures offers their list; a note beyond what is indexed
  // says so in the preview.
  void failed_files_are_offered_and_a_cut_note_says_so() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    // One line that is not blank, which is why the failure listed below speaks of 1 line where 7
    // are needed.
    write_file(library / "broken.jhd", "not a chart");
    std::string long_note;
    while (long_note.size() <= NOTE_TEXT_LIMIT) long_note += "many more words ";  // 16 bytes
    // The loop stops at the first multiple of 16 bytes above the limit. One MiB is 1,048,576 bytes
    // or 65,536 repeats, so the note is one repeat too long, and the cut falls exactly between two
    // repeats. That is why the preview can be expected to end in whole words.
    write_file(library / "plain.txt", long_note);
    Window w;
    // Accepts the offer to show the failed files. It must be queued before the pass, whose report
    // makes the offer; the list then comes as the second message.
    w.dialogs.offer_answers.push_back(true);
    index_library(w, library);
    QCOMPARE(w.dialogs.messages.size(), std::size_t{2});
    QVERIFY2(w.dialogs.messages[0].text.ends_with("Failed: 1 [Show Failed Files]"),
             w.dialogs.messages[0].text.c_str());
    QCOMPARE(w.dialogs.messages[1], (ShownMessage{"text", "Failed Files",
                                                  (library / "broken.jhd").string() +
                                                      ": the chart file has only 1 lines "
                                                      "that are not blank; 7 are needed (month, "
                                                      "day, year, time of birth, time zone, "
                                                      "longitude, latitude)\n"}));

    w.click("search_btn");
    auto* list = w.find<QTableView>("results");
    select_row(list, row_of(w, (library / "plain.jhd").string()));
    const QString preview = note_preview(w);
    QVERIFY(preview.startsWith(
        QStringLiteral("Only the first 1 MiB of this note is indexed.\n\nmany more words")));
    QVERIFY(preview.endsWith(QStringLiteral("many more words ")));
    // A short note after the cut one must show without the heading, so nothing carries over
    // between selections.
    select_row(list, row_of(w, (library / "south" / "x.jhd").string()));
    QCOMPARE(note_preview(w), QStringLiteral("South note"));
  }

  void set_as_boy_switches_to_matchmaking_and_keeps_the_result() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    // No files of these two names are written: the window takes the charts from this map, under
    // the names that the dialogs answer below.
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    w.dialogs.file_answers.push_back("a.jhd");
    w.click("boy_browse");
    w.dialogs.file_answers.push_back("b.jhd");
    w.click("girl_browse");
    w.click("calculate_btn");
    // A copy, taken before a new boy is set, so that the comparison further down is with the old
    // grid and not with itself.
    const auto grid = w.app->current_result()->grid_data;
    const QString summary = w.find<QLabel>("summary_lbl")->text();

    auto* notebook = w.find<QTabWidget>("notebook");
    notebook->setCurrentIndex(1);
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QTableView>("results");

    // Nothing selected: the search tab stays in front.
    w.click("girl_btn");
    QCOMPARE(notebook->currentIndex(), 1);
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), std::string("b.jhd"));

    const std::string plain = (library / "plain.jhd").string();
    select_row(list, row_of(w, plain));
    w.click("boy_btn");
    QCOMPARE(notebook->currentIndex(), 0);
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::BOY), plain);
    QCOMPARE(w.find<QLabel>("lbl1")->text(), QStringLiteral("plain.jhd"));
    QCOMPARE(text_colour(w.find<QLabel>("lbl1")), QColor("#2F3640"));
    QCOMPARE(w.app->current_result()->grid_data, grid);
    // The table stays for reference, but a new boy makes the result out of
    // date: the summary says so and no report can be made of it.
    QVERIFY(summary.startsWith(QStringLiteral("Final Compatibility Score: ")));
    // Only the summary and the export button react to the new boy; the grid compared above is
    // still that of a.jhd and b.jhd.
    QVERIFY(w.find<QLabel>("summary_lbl")->text().startsWith(QStringLiteral("Out of date")));
    QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
    QCOMPARE(w.find<QTreeWidget>("tree")->topLevelItemCount(), 23);
  }

  // A library as an astrologer in India keeps it, through the scripted
  // dialogs: the names shown in their own script, the charts calculated,
  // and the report saved under the name the window suggests, into a folder
  // named in Tamil.
  void names_in_other_scripts_from_the_folder_to_the_report() {
    WorkingDirectory cwd;
    const fs::path library = cwd.path() / "Kundli ज्योतिष";
    const fs::path boy = library / "José" / "राम शर्मा.jhd";
    const fs::path girl = library / "José" / "Łódź.jhd";
    write_chart_file(boy, 3, 5, 1990, "3.0", "Hyderabad", "India");
    write_chart_file(girl, 8, 21, 1992, "14.5", "Chennai", "India");
    write_file(library / "José" / "राम शर्मा.txt", "विवाह 2024");
    Window w;
    w.find<QTabWidget>("notebook")->setCurrentIndex(1);
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QTableView>("results");
    QCOMPARE(rows(list), 2);
    const int boy_row = row_of(w, boy.string());
    QCOMPARE(cell(list, boy_row, 0), QStringLiteral("राम शर्मा.jhd"));
    // The folder is the model's last column, so its number is one less than the column count.
    QCOMPARE(cell(list, boy_row, list->model()->columnCount() - 1),
             QString::fromStdString((library / "José").string()));
    select_row(list, boy_row);
    QCOMPARE(note_preview(w), QStringLiteral("विवाह 2024"));
    w.click("boy_btn");
    // Setting the boy brought the matchmaking tab to the front, so the search tab has to be
    // brought back before its table is clicked again.
    w.find<QTabWidget>("notebook")->setCurrentIndex(1);
    select_row(list, row_of(w, girl.string()));
    w.click("girl_btn");
    w.click("calculate_btn");
    QVERIFY(w.app->current_result());
    QCOMPARE(w.find<QLabel>("lbl1")->text(), QStringLiteral("राम शर्मा.jhd"));

    const fs::path out = cwd.path() / "ஜாதகம்";
    fs::create_directory(out);
    // Drops the indexing report, so that the first message from here on is the one about the saved
    // report.
    w.dialogs.messages.clear();
    w.dialogs.file_answers.push_back((out / "राम शर्मा & Łódź - Match Report.pdf").string());
    w.click("export_btn");
    // The scripted dialog answers with its own full path whatever name is suggested, so the
    // suggestion needs a check of its own. It joins the two charts' file names without their
    // extensions.
    QCOMPARE(w.dialogs.file_requests.back().initial_name,
             std::string("राम शर्मा & Łódź - Match Report.pdf"));
    const fs::path saved = out / "राम शर्मा & Łódź - Match Report.pdf";
    QVERIFY(fs::is_regular_file(saved));
    QCOMPARE(
        w.dialogs.messages.at(0),
        (ShownMessage{"info", "Success", "Professional PDF Report saved:\n" + saved.string()}));
  }

  // Takes the open action through the things that can stop it, one after another: no selection, no
  // program path, a chart that is gone, a program that won't start, and a program that is gone.
  // Each step sets right what stopped the one before, so the message must come from the new cause.
  void open_chart_checks_the_program_path_before_the_file() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QTableView>("results");
    const std::size_t after_indexing = w.dialogs.messages.size();

    // Nothing selected: nothing happens.
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.size(), after_indexing);

    // No program path: a configuration error, even for a chart that is gone.
    const std::string plain = (library / "plain.jhd").string();
    // Now both the program path and the chart are missing, and the message shows which is looked
    // at first. The row stays in the table, because deleting a file does not touch the index.
    fs::remove(plain);
    select_row(list, row_of(w, plain));
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "Configuration Error",
                           "Please set Jagannatha Hora EXE path first using the top button."}));

    // The program path is chosen in its own dialog and stored, if it is a program.
    w.click("jhora_btn");  // cancelled: nothing stored
    QVERIFY(!w.app->get_jhora_path());
    const std::string program = fake_program(cwd.path());
    const std::string not_program = (cwd.path() / "jh" / "readme.txt").string();
    write_file(not_program, "notes");
    const std::string not_windows = (cwd.path() / "jh" / "fake.exe").string();
    write_file(not_windows, "#!/bin/sh\n");
    // Three ways to be wrong: another kind of file, a script under an .exe name, and a folder.
    // After each one there must still be no path stored.
    for (const std::string& refused : {not_program, not_windows, cwd.path().string()}) {
      w.dialogs.file_answers.push_back(refused);
      w.click("jhora_btn");
      QCOMPARE(w.dialogs.messages.back().title, std::string("Set JHora EXE Path"));
      QVERIFY2(w.dialogs.messages.back().text.starts_with(refused + " is not a"),
               w.dialogs.messages.back().text.c_str());
      QVERIFY(!w.app->get_jhora_path());
    }
    w.dialogs.file_answers.push_back(program);
    w.click("jhora_btn");
    // Refers to the recorded request itself, so it is read before another dialog is asked for.
    const FileDialogRequest& request = w.dialogs.file_requests.back();
    QCOMPARE(request.title, std::string("Select jhora.exe"));
    QCOMPARE(request.filter.label, std::string("Executables"));
    QCOMPARE(request.filter.pattern, std::string("*.exe"));
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"info", "Saved", "Jagannatha Hora path saved successfully."}));
    QCOMPARE(w.app->get_jhora_path(), program);

    // A chart that is gone: a file error, and nothing started.
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "File Error",
                           "Chart file not found. It may have been moved or deleted."}));
    QVERIFY(w.system.started_programs.empty());

    // A chart that exists, by double click: the program with the path only.
    const std::string north = (library / "north" / "x.jhd").string();
    // A real double click: press and release, then the double-click press.
    const QPoint centre = row_rect(list, row_of(w, north)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    // The press before the double click only selects the row, so one start in all is right; two
    // would mean that a single click opens charts too.
    QCOMPARE(w.system.started_programs.size(), std::size_t{1});
    QCOMPARE(w.system.started_programs[0].program, program);
    QCOMPARE(w.system.started_programs[0].arguments, std::vector<std::string>{north});

    // A program that can't be started ends the action in an error box
    // titled after it; the window goes on.
    const std::size_t shown = w.dialogs.messages.size();
    w.system.fail_to_start = true;
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.size(), shown + 1);
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "Open in JHora", "Could not start " + program + "."}));
    QVERIFY(w.root.isVisible());

    // A missing tool that runs the program is said in an error box.
    w.system.fail_to_start = false;
    w.system.tool_missing = "Wine is needed to run jhora.exe on this system.";
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.size(), shown + 2);
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "Open in JHora",
                           "Wine is needed to run jhora.exe on this system."}));

    // A program gone since it was chosen is not started.
    w.system.tool_missing.reset();
    fs::remove(program);
    w.click("open_btn");
    QCOMPARE(w.dialogs.messages.back().title, std::string("Open in JHora"));
    QVERIFY(w.dialogs.messages.back().text.starts_with(program + " is not a program file."));
    // Still the one start from the double click: none of the three failures counts as a started
    // program.
    QCOMPARE(w.system.started_programs.size(), std::size_t{1});
  }

  // The status line under the filters gives the count of every search and
  // says why a search failed, so that a failure never looks like no matches.
  void the_status_line_tells_the_count_or_why_the_search_failed() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    index_library(w, library);
    auto* status = w.find<QLabel>("search_status");
    // Indexing alone leaves the line empty, since nothing has been searched yet.
    QVERIFY(status->text().isEmpty());
    QCOMPARE(status->textFormat(), Qt::PlainText);
    // One search and what the status line must say of it. Filters are named by their object names
    // and those left out stay empty; "what" names the case when a check fails, and "failed" tells
    // an unusable filter from a search that merely found nothing.
    struct Case {
      const char* what;
      std::vector<std::pair<const char*, const char*>> fields;
      QString status;
      bool failed;
    };
    // A range that ends before it starts is no failure: it finds nothing and says why. Years too
    // large for 64 bits still count as numbers and act as bounds: from 99999999999999999999 no
    // chart is late enough, and from -99999999999999999999 all three are.
    const Case cases[] = {
        {"every chart", {}, QStringLiteral("3 charts found"), false},
        {"one chart", {{"place", "pune"}}, QStringLiteral("1 chart found"), false},
        {"no chart", {{"place", "nowhere"}}, QStringLiteral("No charts found."), false},
        {"a year range that ends before it starts",
         {{"year_from", "1995"}, {"year_to", "1990"}},
         QStringLiteral("No charts found: Year From 1995 is after Year To 1990, so no year lies "
                        "between them."),
         false},
        {"year from",
         {{"year_from", "19x0"}},
         QStringLiteral("Year From \"19x0\" is not a whole number."),
         true},
        {"year to",
         {{"year_to", " "}},
         QStringLiteral("Year To \" \" is not a whole number."),
         true},
        {"month",
         {{"month_search", "March"}, {"year_search", "1990"}},
         QStringLiteral("Month \"March\" is not a month: write a number from 1 to 12."),
         true},
        {"year",
         {{"month_search", "3"}, {"year_search", "y"}},
         QStringLiteral("Year \"y\" is not a whole number."),
         true},
        {"month without year",
         {{"month_search", "3"}},
         QStringLiteral("Month \"3\" needs Year as well: fill in both or neither."),
         true},
        {"a day that does not exist",
         {{"exact_date", "31/02/1962"}},
         QStringLiteral("Exact Date \"31/02/1962\" is not a date that exists: February 1962 has "
                        "28 days."),
         true},
        {"time from without time to",
         {{"time_from", "22:00"}},
         QStringLiteral("Time From \"22:00\" needs Time To as well: fill in both or neither."),
         true},
        {"a year beyond 64 bits is a whole number",
         {{"year_from", "99999999999999999999"}},
         QStringLiteral("No charts found."),
         false},
        {"and so is one below",
         {{"year_from", "-99999999999999999999"}},
         QStringLiteral("3 charts found"),
         false},
    };
    for (const Case& c : cases) {
      // The filters of the case before would otherwise narrow this one, as a search combines all
      // that is filled in.
      for (QLineEdit* field : w.root.findChildren<QLineEdit*>()) field->clear();
      for (const auto& [name, text] : c.fields) {
        QTest::keyClicks(w.find<QLineEdit>(name), QString::fromUtf8(text));
      }
      w.click("search_btn");
      // The inner brackets make a QString first; without them the line would try to add two plain
      // character pointers.
      QVERIFY2(status->text() == c.status, qPrintable(c.what + (": " + status->text())));
      QVERIFY2(status->property("failed").toBool() == c.failed, c.what);
      // The colour hangs on the "failed" property, and a style sheet does not look at a changed
      // property by itself. This holds because set_status unpolishes and polishes the label after
      // each change.
      QCOMPARE(text_colour(status), QColor(c.failed ? "#C0392B" : "#2F3640"));
      // A failed search must also empty the table, or the rows of the case before would stand
      // under an error.
      if (c.failed) QCOMPARE(rows(w.find<QTableView>("results")), 0);
    }
    for (QLineEdit* field : w.root.findChildren<QLineEdit*>()) field->clear();
    // The colon makes this text unusable as a full-text query, so the reason starts out in the
    // database.
    QTest::keyClicks(w.find<QLineEdit>("notes"), "met at 10:30");
    w.click("search_btn");
    const QString prefix = QStringLiteral("Search in Notes \"met at 10:30\" can't be searched: ");
    QVERIFY2(status->text().startsWith(prefix), qPrintable(status->text()));
    // There must be a reason after the prefix, yet without the database's own terms, which the
    // next two checks look for.
    QVERIFY(status->text().size() > prefix.size());
    QVERIFY(!status->text().contains(QStringLiteral("fts5")));
    QVERIFY(!status->text().contains(QStringLiteral("Index database")));
    QVERIFY(w.dialogs.messages.size() == 1);  // the indexing report only: no box
  }

  // The rows for the test below. The column names and types must match its QFETCH lines exactly,
  // as Qt Test looks them up by name and stops on another type.
  void counts_are_grouped_by_thousands_data() {
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<QString>("text");
    // None and one have wordings of their own; 999 and 1,384 lie on either side of the first
    // separator.
    QTest::newRow("none") << 0ULL << QStringLiteral("No charts found.");
    QTest::newRow("one") << 1ULL << QStringLiteral("1 chart found");
    QTest::newRow("two") << 2ULL << QStringLiteral("2 charts found");
    QTest::newRow("three digits") << 999ULL << QStringLiteral("999 charts found");
    QTest::newRow("four digits") << 1384ULL << QStringLiteral("1,384 charts found");
    QTest::newRow("sixty thousand") << 60000ULL << QStringLiteral("60,000 charts found");
    QTest::newRow("a million") << 1234567ULL << QStringLiteral("1,234,567 charts found");
  }

  void counts_are_grouped_by_thousands() {
    QFETCH(qulonglong, count);
    QFETCH(QString, text);
    QCOMPARE(charts_found_text(static_cast<std::size_t>(count)), text);
  }

  // Every column of the table, and each sorts it; the selected chart stays
  // selected, and a new search comes in the order last chosen.
  void the_results_table_shows_each_chart_and_sorts_by_any_column() {
    WorkingDirectory cwd;
    const fs::path library = cwd.path() / "lib";
    // chart 10 after chart 9 by number; names in any case; Devanagari too.
    write_chart_file(library / "b" / "chart 10.jhd", 7, 21, 1985, "22.5", "chennai", "India");
    write_chart_file(library / "a" / "Chart 9.jhd", 3, 5, 1990, "3.0", "Hyderabad", "India");
    // The hour 6.25 is a quarter past six, shown as 06:15. The escapes spell a Devanagari name,
    // which is built again below for the comparison.
    write_chart_file(library / "a" / "\u0905\u0930\u094D\u091C\u0941\u0928.jhd", 1, 1, 2000, "6.25",
                     "Pune", "Bharat");
    Window w;
    index_library(w, library);
    auto* table = w.find<QTableView>("results");
    // Checks the model's answers and signals through every search and sort below.
    QAbstractItemModelTester tester(table->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    w.click("search_btn");
    QCOMPARE(rows(table), 3);
    QCOMPARE(w.find<QLabel>("search_status")->text(), QStringLiteral("3 charts found"));
    QStringList headers;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
      headers << table->model()->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(headers, (QStringList{"File Name", "Chart Name", "Date", "Time", "Place", "Country",
                                   "Folder"}));
    // By file name at first: numbers by their value, letter case aside.
    const auto column_of = [&](int column) {
      QStringList shown;
      for (int row = 0; row < rows(table); ++row) shown << cell(table, row, column);
      return shown;
    };
    const QString arjun = QStringLiteral("\u0905\u0930\u094D\u091C\u0941\u0928");
    // With letter case aside, a comparison by characters alone would put 10 before 9, since "1"
    // comes before "9". Names in Devanagari follow the Latin ones.
    QCOMPARE(column_of(SearchResultsModel::FILE_NAME),
             (QStringList{"Chart 9.jhd", "chart 10.jhd", arjun + ".jhd"}));
    const int chart_10 = row_of(w, (library / "b" / "chart 10.jhd").string());
    QCOMPARE(cell(table, chart_10, SearchResultsModel::CHART_NAME), QStringLiteral("chart 10"));
    QCOMPARE(cell(table, chart_10, SearchResultsModel::DATE), QStringLiteral("21/07/1985"));
    QCOMPARE(cell(table, chart_10, SearchResultsModel::TIME), QStringLiteral("22:30"));
    QCOMPARE(cell(table, chart_10, SearchResultsModel::PLACE), QStringLiteral("chennai"));
    QCOMPARE(cell(table, chart_10, SearchResultsModel::COUNTRY), QStringLiteral("India"));
    QCOMPARE(cell(table, chart_10, SearchResultsModel::FOLDER),
             QString::fromStdString((library / "b").string()));

    // This row stays selected through all the sorts below, while its row number changes with them.
    select_row(table, chart_10);
    const QString note_before = note_preview(w);
    // A column, an order and the column's texts from top to bottom afterwards. The dates tell a
    // real date order from one by text: as text, 21/07/1985 would come last when ascending, yet it
    // is the oldest and must be first.
    const struct {
      int column;
      Qt::SortOrder order;
      QStringList expected;
    } sorts[] = {
        {SearchResultsModel::DATE, Qt::AscendingOrder, {"21/07/1985", "05/03/1990", "01/01/2000"}},
        {SearchResultsModel::DATE, Qt::DescendingOrder, {"01/01/2000", "05/03/1990", "21/07/1985"}},
        {SearchResultsModel::TIME, Qt::AscendingOrder, {"03:00", "06:15", "22:30"}},
        {SearchResultsModel::PLACE, Qt::AscendingOrder, {"chennai", "Hyderabad", "Pune"}},
        {SearchResultsModel::PLACE, Qt::DescendingOrder, {"Pune", "Hyderabad", "chennai"}},
        {SearchResultsModel::COUNTRY, Qt::DescendingOrder, {"India", "India", "Bharat"}},
    };
    for (const auto& sort : sorts) {
      // With sorting enabled, moving the header's indicator makes the view sort the model, so no
      // call to sort() is needed.
      table->horizontalHeader()->setSortIndicator(sort.column, sort.order);
      QCOMPARE(column_of(sort.column), sort.expected);
      // The view remembers a selection by model index, so it follows the chart only if the model
      // moves those indexes along with its rows. Without that, the selection would stay at the old
      // row number and name another chart.
      QCOMPARE(*w.app->search_tab().selected_path(), (library / "b" / "chart 10.jhd").string());
    }
    QCOMPARE(note_preview(w), note_before);
    // The header click sorts as well, and a new search keeps that order.
    table->horizontalHeader()->setSortIndicator(SearchResultsModel::TIME, Qt::AscendingOrder);
    // The indicator already stands on this column, so the click turns the order round to
    // descending, latest time first. It lands a few pixels into the section, clear of the border,
    // where a press would start a resize.
    QTest::mouseClick(
        table->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(table->horizontalHeader()->sectionViewportPosition(SearchResultsModel::TIME) + 5,
               5));
    QCOMPARE(column_of(SearchResultsModel::TIME), (QStringList{"22:30", "06:15", "03:00"}));
    w.click("search_btn");
    QCOMPARE(column_of(SearchResultsModel::TIME), (QStringList{"22:30", "06:15", "03:00"}));
    // A new search drops the selection, even though it finds the same charts again.
    QVERIFY(!w.app->search_tab().selected_path());
  }

  // After a pass the search listed is the index's as it is now: its rows and
  // its count line, not those of before.
  void an_indexing_pass_brings_the_listed_search_up_to_date() {
    WorkingDirectory cwd;
    const fs::path library = cwd.path() / "lib";
    write_chart_file(library / "a.jhd", 3, 5, 1990, "3.0", "Hyderabad", "India");
    Window w;
    index_library(w, library);
    QTest::keyClicks(w.find<QLineEdit>("place"), "Pune");
    w.click("search_btn");
    QCOMPARE(w.find<QLabel>("search_status")->text(), QStringLiteral("No charts found."));
    write_chart_file(library / "b.jhd", 1, 1, 2000, "6.25", "Pune", "India");
    write_chart_file(library / "c.jhd", 1, 2, 2000, "6.25", "Pune", "India");
    w.find<QLineEdit>("place")->clear();  // typed since: not the search listed
    index_library(w, library);
    // Two and not three: the pass repeats the search that was listed, with "Pune", and not the now
    // empty form, which would also bring in the chart from Hyderabad.
    QCOMPARE(w.find<QLabel>("search_status")->text(), QStringLiteral("2 charts found"));
    QCOMPARE(rows(w.find<QTableView>("results")), 2);
  }

  // Names sort as an alphabet does, letter case aside, also where the
  // system's locale is C, whose own order puts every capital first.
  void names_sort_letter_case_aside_in_any_locale() {
    // Kept to be put back after the loop, which changes the default locale twice.
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
      QLocale::setDefault(locale);
      // Built after the default locale is set, so that it meets this locale whenever it reads it.
      // No window or index is needed: the rows are handed to the model directly.
      SearchResultsModel model;
      std::vector<ChartListing> charts;
      for (const char* name : {"banana", "Cherry", "apple", "Apple 10", "apple 9"}) {
        ChartListing chart;
        chart.fullpath = std::string("/c/") + name + ".jhd";
        chart.filename = std::string(name) + ".jhd";
        chart.chartname = name;
        charts.push_back(chart);
      }
      model.set_charts(std::move(charts));
      // The charts come in the order of the file names at first, so the sort by chart name has to
      // be asked for.
      model.sort(SearchResultsModel::CHART_NAME, Qt::AscendingOrder);
      QStringList shown;
      for (int row = 0; row < model.rowCount(); ++row) {
        shown << model.index(row, SearchResultsModel::CHART_NAME).data().toString();
      }
      // An order by character codes would give Apple 10, Cherry, apple, apple 9, banana. Here
      // capitals don't count, the shorter name comes first, and 9 comes before 10 by value.
      QCOMPARE(shown, (QStringList{"apple", "apple 9", "Apple 10", "banana", "Cherry"}));
    }
    QLocale::setDefault(before);
  }

  // A new search shows its results from the top; each entry's path is its
  // tooltip; a rebuild clears the old list and preview.
  void results_start_at_the_top_with_their_paths_and_go_with_a_rebuild() {
    WorkingDirectory cwd;
    const fs::path library = cwd.path() / "many";
    // Enough rows that the table has to scroll. They are spread over four folders by tens: chart
    // 27 goes into c2.
    for (int i = 0; i < 40; ++i) {
      write_chart_file(
          library / ("c" + std::to_string(i / 10)) / ("chart " + std::to_string(i) + ".jhd"), 3, 5,
          1990, "3.0", "Hyderabad", "India");
    }
    // Folder and file names that look like markup, so that a tooltip passed on unescaped would
    // lose a part of the path.
    write_chart_file(library / "<i>odd" / "<u>Ravi<i>.jhd", 3, 5, 1990, "3.0", "Pune", "India");
    write_file(library / "<i>odd" / "<u>Ravi<i>.txt", "a note");
    Window w;
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QTableView>("results");
    QCOMPARE(rows(list), 41);
    for (int i = 0; i < rows(list); ++i) {
      for (int column = 0; column < SearchResultsModel::COLUMN_COUNT; ++column) {
        // The tooltip is the same full path in each column, so it can be read wherever the mouse
        // rests in the row.
        QCOMPARE(shown_tooltip(cell(list, i, column, Qt::ToolTipRole)),
                 QString::fromStdString(w.app->search_tab().result_paths()[std::size_t(i)]));
      }
    }
    // Cells show the name as it stands; only the tooltip has to guard against being read as
    // markup.
    QCOMPARE(cell(list, row_of(w, (library / "<i>odd" / "<u>Ravi<i>.jhd").string()), 0),
             QStringLiteral("<u>Ravi<i>.jhd"));

    list->scrollToBottom();
    settle();
    // The table must really have scrolled away from the top, or the zero expected after the search
    // would say nothing.
    QVERIFY(list->verticalScrollBar()->value() > 0);
    // All 41 charts are in India, so the list stays as long as it was and the return to the top
    // can't come from a list too short to scroll.
    QTest::keyClicks(w.find<QLineEdit>("country"), "ind");
    w.click("search_btn");
    settle();
    QCOMPARE(rows(list), 41);
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QVERIFY(list->viewport()->rect().contains(
        list->visualRect(list->model()->index(0, SearchResultsModel::FILE_NAME))));

    select_row(list, 0);
    QVERIFY(!note_preview(w).isEmpty());
    // Two answers, as no default folder is in use: yes to the question, then the folder to index.
    w.dialogs.yes_no_answers.push_back(true);
    w.dialogs.file_answers.push_back(library.string());
    w.click("rebuild_btn");
    w.wait_for_indexing();
    QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));
    // A rebuild leaves the tab empty and does not repeat the search, unlike a plain indexing pass,
    // which brings the listed search up to date.
    QCOMPARE(rows(list), 0);
    QVERIFY(w.app->search_tab().result_paths().empty());
    QVERIFY(note_preview(w).isEmpty());
    QVERIFY(w.find<QLabel>("search_status")->text().isEmpty());

    // "No" keeps them.
    w.click("search_btn");
    // No answer is queued, so the question counts as No and the list must stay as it was.
    w.click("rebuild_btn");
    QCOMPARE(rows(list), 41);
  }

  // The rebuild question answers No to Enter, so Enter can't clear the index.
  void the_rebuild_question_defaults_to_no() {
    WorkingDirectory cwd;
    Window w;
    w.click("rebuild_btn");
    // The scripted dialog records the default it was asked with, without showing a box. That Enter
    // really gives the default is checked on the real box below.
    QCOMPARE(w.dialogs.question_defaults, std::vector<DefaultAnswer>{DefaultAnswer::NO});

    // The real box: Enter gives the default answer.
    QMainWindow parent;
    QtDialogs dialogs(&parent);
    for (const DefaultAnswer answer : {DefaultAnswer::NO, DefaultAnswer::YES}) {
      // ask_yes_no does not return until the box is answered, so the key press must be set up
      // beforehand: the timer fires inside the box's own event loop, when the box is there to
      // receive it.
      QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Return);
      });
      QCOMPARE(dialogs.ask_yes_no("Rebuild Index", "Are you sure?", answer),
               answer == DefaultAnswer::YES);
    }
  }

  // Enter in any filter field runs the search; Enter or Return on a focused
  // button presses it.
  void enter_searches_from_every_field_and_presses_a_focused_button() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    w.find<QTabWidget>("notebook")->setCurrentIndex(1);
    index_library(w, library);
    // Keyboard focus goes only to widgets of the active window, so the test waits for the window
    // to become active before it sets any.
    QApplication::setActiveWindow(&w.root);
    QVERIFY(QTest::qWaitForWindowActive(&w.root));
    auto* status = w.find<QLabel>("search_status");
    for (QLineEdit* field : w.find<QWidget>("tab_search")->findChildren<QLineEdit*>()) {
      // Empties the status line first, or the count left by the field before would pass for this
      // one's. The fields are all empty, so each search finds the 3 charts.
      w.app->search_tab().clear_results();
      field->setFocus(Qt::TabFocusReason);
      QTest::keyClick(field, Qt::Key_Return);
      QVERIFY2(status->text() == QStringLiteral("3 charts found"), qPrintable(field->objectName()));
    }
    for (QPushButton* button : w.find<QWidget>("tab_search")->findChildren<QPushButton*>()) {
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Focus is set again for each key, since the action behind the first press may have moved
        // it. No row is selected after the last search, so the buttons that act on a selected
        // chart have nothing to pass on.
        button->setFocus(Qt::TabFocusReason);
        // Made new for each key, so the count is of this press alone.
        QSignalSpy pressed(button, &QPushButton::clicked);
        QTest::keyClick(button, key);
        QVERIFY2(pressed.count() == 1, qPrintable(button->objectName()));
      }
    }
  }

  // Failures that an action does not handle itself end in an error box
  // titled after the action: here a setting, a rebuild and a program path
  // that can't be written, as on a full disk or a read-only database.
  void failures_end_in_an_error_box_titled_after_the_action() {
    // Makes writes fail for a while and checks three things: what each action says, that nothing
    // was half stored, and that the same window works again afterwards.
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path());
    Window w;
    index_library(w, library);
    w.click("search_btn");
    auto* list = w.find<QTableView>("results");
    QCOMPARE(rows(list), 3);
    // Ticked while writing still works, so that the next pass has a default folder to store and
    // fails in doing so.
    w.find<QCheckBox>("use_default_folder_var")->click();
    const std::string program = fake_program(cwd.path());
    const std::size_t before = w.dialogs.messages.size();
    {
      // Holds until the end of this block: while it stands files can't grow, so the database can't
      // write, although reading goes on as usual.
      FileSizeLimit full_disk(0);
      index_library(w, library);                             // storing the default folder fails
      w.find<QCheckBox>("use_default_folder_var")->click();  // so does keeping the box's state
      w.dialogs.yes_no_answers.push_back(true);
      w.dialogs.file_answers.push_back(library.string());
      w.click("rebuild_btn");  // clearing the index fails
      w.wait_for_indexing();
      w.dialogs.file_answers.push_back(program);
      w.click("jhora_btn");
    }
    // Only the messages since the limit was set; the report of the first pass lies before them.
    const std::vector<ShownMessage> shown(w.dialogs.messages.begin() + std::ptrdiff_t(before),
                                          w.dialogs.messages.end());
    // In order: the pass, the box, the rebuild question, the failed rebuild and the program path.
    // The question is no error, so the table of errors below skips number 2.
    QCOMPARE(shown.size(), std::size_t{5});
    // A pass says that the index was left as it was.
    const std::tuple<std::size_t, const char*, const char*> errors[] = {
        {0, "Index Charts", "Index database: "},
        {1, "Remember/Use Default Folder", "Index database: "},
        {3, "Rebuild Index", "The index file could not be written (Index database: "},
        {4, "Set JHora EXE Path", "Index database: "}};
    for (const auto& [at, title, start] : errors) {
      QCOMPARE(shown[at].kind, std::string("error"));
      QCOMPARE(shown[at].title, std::string(title));
      QVERIFY2(shown[at].text.starts_with(start), shown[at].text.c_str());
    }
    QVERIFY(shown[3].text.ends_with("): the index was left as it was."));
    QCOMPARE(shown[2].kind, std::string("question"));
    // Error boxes alone don't prove that nothing was kept, so the settings are read back as well.
    QVERIFY(!read_setting(w.app->database(), DEFAULT_FOLDER_KEY));
    QVERIFY(!w.app->get_jhora_path());
    // A failed rebuild takes its clearing back: the list still shows the index.
    QCOMPARE(rows(list), 3);
    QVERIFY(w.root.isVisible());

    // The same window goes on once the disk has room again.
    index_library(w, library);
    QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));

    // The real hand-off says which program could not be started, and why
    // (a native one: a Windows one would be handed to Wine).
    try {
      // Uses the real class and not the scripted one. Failure is reported by an exception, so
      // coming back normally from this call is what fails the test.
      QtSystemHandoff().start_program("/nonexistent/jhora", {"chart.jhd"});
      QFAIL("a program that does not exist was started");
    } catch (const Error& e) {
      const std::string text = e.what();
      QVERIFY2(text.starts_with("Could not start /nonexistent/jhora:"), text.c_str());
    }
  }
};

// Supplies a main function that creates the application object and runs the slots. As the class
// with Q_OBJECT is declared in a .cpp file, its generated code has to be included after it, as the
// next line does.
QTEST_MAIN(SearchTabTest)
#include "search_tab_test.moc"
