/*
 * Drives the main window as a user would: clicks buttons by object name, answers the dialogs from
 * queues, then compares the widgets, the recorded messages, the files written and the
 * application's current result with what is expected. An answer has to be queued before the click
 * that opens its dialog; with none queued, the dialog counts as cancelled. Tests that open a
 * Window make their WorkingDirectory first, because the window creates its index database in the
 * current directory. The last test runs the built program in a process of its own instead.
 */
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <optional>

#include "app/qt_platform.h"
#include "app/test_support.h"
#include "index/chart_index.h"
#include "match/comprehensive_match.h"
#include "report/pdf_probe.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Style sheet colours reach the palette when a widget is polished, which may not have happened
// yet, so polishing is forced before the colour is read.
QColor text_colour(QWidget* widget) {
  widget->ensurePolished();
  return widget->palette().color(widget->foregroundRole());
}

// Chooses both files through the Browse buttons and presses Calculate.
void calculate(Window& w, const std::string& boy, const std::string& girl) {
  // The click opens the dialog and takes the queued answer at once, so each push comes right
  // before its own click.
  w.dialogs.file_answers.push_back(boy);
  w.click("boy_browse");
  w.dialogs.file_answers.push_back(girl);
  w.click("girl_browse");
  w.click("calculate_btn");
}

// Copies the texts of the three columns instead of keeping item pointers, so that a snapshot still
// holds after the table has been filled again.
std::vector<QStringList> table_rows(QTreeWidget* tree) {
  std::vector<QStringList> rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree->topLevelItem(i);
    rows.push_back({item->text(0), item->text(1), item->text(2)});
  }
  return rows;
}

// Counts the PDF files directly in the folder; entryList does not look into subfolders.
std::size_t pdf_count(const QString& folder) {
  return static_cast<std::size_t>(
      QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

bool is_pdf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Starts as five NUL bytes: a file that is missing or shorter than five bytes leaves some of
  // them in place, and the comparison then fails without a separate error check.
  std::string head(5, '\0');
  in.read(head.data(), 5);
  return head == "%PDF-";
}

}  // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A failed check returns
// from its slot at once, so later lines may rely on the earlier checks having held.
class MatchmakingTabTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls the slot of this name once, before the first test, so the ephemeris is set up
  // for every calculation below.
  void initTestCase() { setup_ephemeris(); }

  void window_title_size_tabs_and_styles() {
    WorkingDirectory cwd;
    Window w;
    QCOMPARE(w.root.windowTitle(), QStringLiteral("Orvanel"));
    QCOMPARE(w.root.size(), QSize(1150, 850));
    auto* notebook = w.find<QTabWidget>("notebook");
    QCOMPARE(notebook->count(), 2);
    QCOMPARE(notebook->tabText(0), QString::fromUtf8(" \u2665  Matchmaking Studio "));
    // "&&" is how Qt writes a literal "&" in a caption.
    QCOMPARE(notebook->tabText(1), QString::fromUtf8(" \U0001F50D  JHD Database && Search "));
    // Opening the window is enough to create the index file in the current directory; no button
    // has been pressed yet.
    QVERIFY(std::filesystem::exists(cwd.path() / "jhd_index.db"));

    auto* calculate = w.find<QPushButton>("calculate_btn");
    QCOMPARE(calculate->font().pointSize(), 10);
    QVERIFY(calculate->font().bold());
    QCOMPARE(w.find<QPushButton>("export_btn")->font().pointSize(), 9);
    QVERIFY(!w.find<QPushButton>("export_btn")->font().bold());
    // The grey marks a side without a file. Once a file is chosen the label turns to the darker
    // #2F3640, which the calculation test checks.
    QCOMPARE(text_colour(w.find<QLabel>("lbl1")), QColor("#7F8FA6"));
    QCOMPARE(w.find<QLabel>("lbl1")->text(), QStringLiteral("No file selected"));
    QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(!w.find<QPushButton>("print_btn")->isEnabled());
  }

  void credit_line_turns_dark_blue_and_opens_the_web_page() {
    WorkingDirectory cwd;
    Window w;
    auto* credit = w.find<QLabel>("attribution_label");
    QCOMPARE(credit->text(), QStringLiteral(ORVANEL_CREDIT_TEXT));
    QVERIFY(credit->font().underline());
    QCOMPARE(credit->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(text_colour(credit), QColor("blue"));
    // The three points are the local, window and global positions. The event is sent by hand
    // because no real pointer moves here, and sendEvent delivers it before returning, so the new
    // colour can be read on the next line.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(credit, &enter);
    QCOMPARE(text_colour(credit), QColor("darkblue"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(credit, &leave);
    QCOMPARE(text_colour(credit), QColor("blue"));
    QTest::mouseClick(credit, Qt::LeftButton);
    // The address is recorded instead of opened. Comparing the whole list also proves that one
    // click opened exactly one page.
    QCOMPARE(w.system.opened_urls, std::vector<std::string>{ORVANEL_CREDIT_URL});
  }

  void calculate_with_one_file_gives_the_missing_data_warning() {
    WorkingDirectory cwd;
    Window w;
    w.dialogs.file_answers.push_back(testdata("boy_hyderabad.jhd"));
    w.click("boy_browse");
    QCOMPARE(w.dialogs.file_requests.at(0).filter.label, std::string("JHD files"));
    QCOMPARE(w.dialogs.file_requests.at(0).filter.pattern, std::string("*.jhd"));
    w.click("calculate_btn");
    // Compares the whole list, so a second message would fail the test as well as a wrong text.
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{
                 {"warning", "Missing Data", "Please select JHD files for both individuals."}}));
    QCOMPARE(w.find<QTreeWidget>("tree")->topLevelItemCount(), 0);
    // The warning has to come before any calculation: no result is stored, the table and summary
    // stay empty, and the report button stays disabled.
    QVERIFY(!w.app->current_result());
    QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(w.find<QLabel>("summary_lbl")->text().isEmpty());
  }

  void cancelled_browse_changes_nothing() {
    WorkingDirectory cwd;
    Window w;
    w.click("girl_browse");  // no answer queued: the dialog is cancelled
    // The stored path and the label are checked separately, since a cancelled dialog could clear
    // one and leave the other.
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), std::string());
    QCOMPARE(w.find<QLabel>("lbl2")->text(), QStringLiteral("No file selected"));
  }

  void calculation_fills_the_table_with_styled_category_rows() {
    WorkingDirectory cwd;
    Window w;
    const std::string boy = testdata("boy_hyderabad.jhd");
    const std::string girl = testdata("girl_chennai.jhd");
    calculate(w, boy, girl);
    // The description may be evaluated even when the check holds, so the conditional keeps front()
    // from being called on an empty list.
    QVERIFY2(w.dialogs.messages.empty(),
             w.dialogs.messages.empty() ? "" : w.dialogs.messages.front().text.c_str());
    QCOMPARE(w.find<QLabel>("lbl1")->text(), QStringLiteral("boy_hyderabad.jhd"));
    QCOMPARE(text_colour(w.find<QLabel>("lbl1")), QColor("#2F3640"));

    // The expected rows come from running the same calculation directly on the same two files. The
    // test therefore checks how the result is shown, not whether the match itself is right.
    const ComprehensiveMatch expected = compute_comprehensive_match(
        process_person_matchmaking(boy), process_person_matchmaking(girl));
    auto* tree = w.find<QTreeWidget>("tree");
    QCOMPARE(tree->topLevelItemCount(), 23);
    QVERIFY(!tree->rootIsDecorated());
    QCOMPARE(tree->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(tree->headerItem()->text(2), QStringLiteral("Details & Interpretation"));
    int categories = 0;
    for (int i = 0; i < 23; ++i) {
      // Row i of the table has to be entry i of grid_data: category headings and parameter rows
      // share one flat list in the same order.
      const GridRow& row = expected.grid_data[static_cast<std::size_t>(i)];
      QTreeWidgetItem* item = tree->topLevelItem(i);
      QCOMPARE(tree->visualItemRect(item).height(), 25);
      if (row.is_category()) {
        ++categories;
        QCOMPARE(item->text(0),
                 QStringLiteral("==== %1 ====").arg(QString::fromStdString(row.category)));
        QCOMPARE(item->text(1), QString());
        // Category rows carry a tag in the user role of column 0. Parameter rows carry none, which
        // reads back as an invalid QVariant, so the two kinds can be told apart without parsing
        // the text.
        QCOMPARE(item->data(0, Qt::UserRole).toString(), QStringLiteral("category"));
        QCOMPARE(item->background(0).color(), QColor("#DCDDE1"));
        QCOMPARE(item->foreground(0).color(), QColor("#2C3E50"));
        QCOMPARE(item->font(0).family(), QStringLiteral("Helvetica"));
        QCOMPARE(item->font(0).pointSize(), 10);
        QVERIFY(item->font(0).bold());
      } else {
        QCOMPARE(item->text(0), QString::fromStdString(row.parameter));
        QCOMPARE(item->text(1), QString::fromStdString(row.value));
        QCOMPARE(item->text(2), QString::fromStdString(row.interpretation));
        QVERIFY(!item->data(0, Qt::UserRole).isValid());
        // The cast gives both sides the same type, which QCOMPARE needs; textAlignment returns a
        // plain int.
        QCOMPARE(item->textAlignment(1), int(Qt::AlignCenter));
      }
    }
    // Of the 23 rows, 4 are headings, which leaves 19 parameter rows.
    QCOMPARE(categories, 4);
    QCOMPARE(w.find<QLabel>("summary_lbl")->text(),
             QString::fromStdString(summary_line(expected.final_score, expected.assessment)));
    QVERIFY(w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(w.find<QPushButton>("print_btn")->isEnabled());
    QCOMPARE(w.app->current_result()->boy.file, boy);
  }

  // Qt Test calls the slot with the _data suffix first and then runs the test of the same name
  // once for each row. Both rows print 70.0, but their colours differ, because the colour is
  // chosen from the score before rounding: a score such as 69.96 prints as 70.0 and still lies
  // below 70.
  void summary_colour_follows_the_unrounded_score_data() {
    QTest::addColumn<double>("boy_moon");
    QTest::addColumn<double>("girl_moon");
    QTest::addColumn<QString>("first_line");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("exactly 70") << 61.0 << 77.67
                                << QStringLiteral("Final Compatibility Score: 70.0 / 100")
                                << QColor("#27AE60");
    QTest::newRow("just below 70")
        << 31.0 << 191.0 << QStringLiteral("Final Compatibility Score: 70.0 / 100")
        << QColor("#E67E22");
  }

  void summary_colour_follows_the_unrounded_score() {
    // QFETCH finds a column by the variable's name, so name and type have to match the addColumn
    // calls.
    QFETCH(double, boy_moon);
    QFETCH(double, girl_moon);
    QFETCH(QString, first_line);
    QFETCH(QColor, colour);
    WorkingDirectory cwd;
    Window w;
    // Charts entered here are found under the path given to the dialog, so no file of that name
    // has to exist on disk.
    w.charts["boy.jhd"] = chart_with_moon("boy.jhd", boy_moon);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", girl_moon);
    calculate(w, "boy.jhd", "girl.jhd");
    auto* summary = w.find<QLabel>("summary_lbl");
    const QStringList lines = summary->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], first_line);
    QCOMPARE(text_colour(summary), colour);
    QCOMPARE(summary->font().pointSize(), 12);
    QVERIFY(summary->font().bold());
  }

  void failed_second_calculation_keeps_the_first_result() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    auto* tree = w.find<QTreeWidget>("tree");
    // Rows, summary and result are copied now, because the comparisons further down need the
    // values from before the second click.
    const auto rows_before = table_rows(tree);
    const QString summary_before = w.find<QLabel>("summary_lbl")->text();
    const MatchResult result_before = *w.app->current_result();

    // Nothing is ever written at this path, so reading the girl's chart fails. The boy's file
    // stays chosen from the first calculation.
    const std::string missing = (cwd.path() / "gone.jhd").string();
    w.dialogs.file_answers.push_back(missing);
    w.click("girl_browse");
    w.click("calculate_btn");
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].kind, std::string("error"));
    QCOMPARE(w.dialogs.messages[0].title, std::string("Processing Error"));
    const std::string prefix = "An error occurred while calculating:\n";
    // The rest of the message depends on the error raised, so the test asks for the fixed prefix
    // and for some text after it.
    QVERIFY(w.dialogs.messages[0].text.starts_with(prefix));
    QVERIFY(w.dialogs.messages[0].text.size() > prefix.size());

    QCOMPARE(table_rows(tree), rows_before);
    QCOMPARE(w.find<QLabel>("summary_lbl")->text(), summary_before);
    QCOMPARE(w.app->current_result()->girl.file, result_before.girl.file);
    QCOMPARE(w.app->current_result()->grid_data, result_before.grid_data);
    QVERIFY(w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(w.find<QPushButton>("print_btn")->isEnabled());
    // The choice of file is not rolled back: the label names the missing file while the table
    // still shows the earlier couple.
    QCOMPARE(w.find<QLabel>("lbl2")->text(), QStringLiteral("gone.jhd"));
  }

  void second_calculation_replaces_every_row() {
    WorkingDirectory cwd;
    Window w;
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 1.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 14.33);
    w.charts["c.jhd"] = chart_with_moon("c.jhd", 81.0);
    w.charts["d.jhd"] = chart_with_moon("d.jhd", 54.33);
    calculate(w, "a.jhd", "b.jhd");
    calculate(w, "c.jhd", "d.jhd");
    const ComprehensiveMatch second =
        compute_comprehensive_match(w.charts["c.jhd"], w.charts["d.jhd"]);
    auto* tree = w.find<QTreeWidget>("tree");
    // Rows that were appended instead of replaced would give 46 here.
    QCOMPARE(tree->topLevelItemCount(), 23);
    QCOMPARE(tree->topLevelItem(1)->text(1), QString::fromStdString(second.grid_data[1].value));
    QCOMPARE(w.app->current_result()->final_score, second.final_score);
  }

  void saving_without_extension_adds_pdf_and_shows_the_absolute_path() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    w.find<QPlainTextEdit>("notes_text")->setPlainText(QStringLiteral("  Gem: pearl  \n"));
    // A relative name without an extension: "couple report" has to become "couple report.pdf" in
    // the current directory.
    w.dialogs.file_answers.push_back("couple report");
    w.click("export_btn");

    // The two Browse clicks asked for files first, so the save request is the last of three.
    const FileDialogRequest& request = w.dialogs.file_requests.back();
    QCOMPARE(request.kind, std::string("save"));
    QCOMPARE(request.title, std::string("Save Professional Report"));
    QCOMPARE(request.filter.label, std::string("PDF files"));
    QCOMPARE(request.filter.pattern, std::string("*.pdf"));
    QCOMPARE(request.default_suffix, std::string(".pdf"));
    QCOMPARE(request.initial_name, std::string("Professional_Match_Report.pdf"));

    const std::filesystem::path written = cwd.path() / "couple report.pdf";
    QVERIFY(is_pdf(written));
    QVERIFY(!std::filesystem::exists(cwd.path() / "couple report"));
    // Resolved against the current directory, which is still the test's own, so this is the path
    // the application should report.
    const std::string absolute = std::filesystem::absolute("couple report.pdf").string();
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"info", "Success", "Professional PDF Report saved:\n" + absolute}));
    QCOMPARE(w.system.viewed_files, std::vector<std::string>{absolute});
  }

  void saving_into_a_folder_that_cannot_be_written_shows_export_error() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    std::filesystem::path target;
    if (geteuid() == 0) {
      // Permissions don't stop root: a folder that is a plain file does.
      write_text_file(cwd.path() / "locked", "not a folder");
      // A path that goes through a plain file cannot be created by any user, root included.
      target = cwd.path() / "locked" / "report.pdf";
    } else {
      std::filesystem::create_directory(cwd.path() / "locked");
      // Read and execute without write: the folder can be entered and listed, but no file can be
      // created in it.
      std::filesystem::permissions(cwd.path() / "locked", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
      target = cwd.path() / "locked" / "report.pdf";
    }
    w.dialogs.file_answers.push_back(target.string());
    w.click("export_btn");
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].kind, std::string("error"));
    QCOMPARE(w.dialogs.messages[0].title, std::string("Export Error"));
    const std::string prefix = "PDF generation failed:\n";
    QVERIFY(w.dialogs.messages[0].text.starts_with(prefix));
    QVERIFY(w.dialogs.messages[0].text.size() > prefix.size());
    // A failed export opens no viewer, and the result stays, so the user can save again somewhere
    // else.
    QVERIFY(w.system.viewed_files.empty());
    QVERIFY(w.app->current_result());
    std::filesystem::permissions(cwd.path() / "locked", std::filesystem::perms::owner_all);
  }

  void cancelled_save_writes_nothing() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    w.click("export_btn");
    QVERIFY(w.dialogs.messages.empty());
    // The suggested name must not be used as a fallback when the dialog is cancelled.
    QVERIFY(!std::filesystem::exists(cwd.path() / "Professional_Match_Report.pdf"));
  }

  // The real printer hand-off, with stand-ins for `lp`: one that fails after
  // recording its arguments, and one that does not exist.
  void printing_leaves_a_temporary_pdf_even_when_the_print_tool_fails() {
    WorkingDirectory cwd;
    // The space, semicolon and quotes would break the path apart if it went through a shell
    // unquoted, so this name tests that it arrives whole.
    const std::filesystem::path tmp = cwd.path() / "tmp dir; 'quoted'";
    std::filesystem::create_directories(tmp);
    const QByteArray old_tmpdir = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix, so the PDF made for printing lands where
    // the test can count it.
    qputenv("TMPDIR", QByteArray::fromStdString(tmp.string()));
    const std::filesystem::path tool = cwd.path() / "fake-lp";
    const std::filesystem::path record = cwd.path() / "lp-arguments.txt";
    // The script writes the number of arguments on the first line and each argument on a line of
    // its own, then exits with 3. The record lies outside the quoted folder because its path
    // stands in single quotes inside the script.
    write_text_file(
        tool, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() + "'\nexit 3\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

    for (const QString& print_tool :
         {QString::fromStdString(tool.string()), QStringLiteral("/nonexistent/lp")}) {
      // Declared before the window that holds a pointer to it, so it is destroyed after the
      // window.
      QtSystemHandoff handoff(print_tool);
      Window w(&handoff);
      w.charts["boy.jhd"] = chart_with_moon("boy.jhd", 61.0);
      w.charts["girl.jhd"] = chart_with_moon("girl.jhd", 77.67);
      calculate(w, "boy.jhd", "girl.jhd");
      // Counted afresh in each round, because the PDF of the first round is left in the folder.
      const std::size_t before = pdf_count(QString::fromStdString(tmp.string()));
      w.click("print_btn");
      // The same message is expected for both tools: neither a failing exit code nor a missing
      // program changes what the user is told.
      QCOMPARE(w.dialogs.messages,
               (std::vector<ShownMessage>{{"info", "Print Job Sent",
                                           "The report has been sent to your default printer."}}));
      QCOMPARE(pdf_count(QString::fromStdString(tmp.string())), before + 1);
    }
    qputenv("TMPDIR", old_tmpdir);

    // The failing tool got exactly one argument: the temporary PDF.
    std::ifstream in(record);
    std::string count, printed;
    std::getline(in, count);
    std::getline(in, printed);
    QCOMPARE(count, std::string("1"));
    QVERIFY(printed.starts_with(tmp.string() + "/"));
    QVERIFY(printed.ends_with(".pdf"));
    QVERIFY(is_pdf(printed));
  }

  void letterhead_is_edited_stored_and_printed_above_the_title() {
    WorkingDirectory cwd;
    Window w;
    // Cancelled: nothing stored.
    w.click("letterhead_btn");
    QCOMPARE(w.dialogs.text_requests.size(), std::size_t{1});
    QCOMPARE(w.dialogs.text_requests[0].title, std::string("Report Letterhead"));
    QCOMPARE(w.dialogs.text_requests[0].text, std::string());
    QVERIFY(!read_setting(w.app->database(), REPORT_LETTERHEAD_KEY));

    const std::string letterhead =
        "\u092A\u0902\u0921\u093F\u0924 \u0930\u092E\u0947\u0936 Sharma\n12 MG Road, "
        "Bengaluru\nReg. No. JY-118";
    w.dialogs.text_answers.push_back(letterhead);
    w.click("letterhead_btn");
    // Comparing with an optional fails both when nothing is stored and when the stored text
    // differs, line breaks included.
    QCOMPARE(read_setting(w.app->database(), REPORT_LETTERHEAD_KEY), std::optional(letterhead));
    w.click("letterhead_btn");  // opens on what is stored; cancelled again
    QCOMPARE(w.dialogs.text_requests.back().text, letterhead);
    QCOMPARE(read_setting(w.app->database(), REPORT_LETTERHEAD_KEY), std::optional(letterhead));

    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    // Queues the name, exports and reads the PDF back. The names passed in already end in .pdf, so
    // the file probed is the one written.
    const auto save = [&](const std::string& name) {
      w.dialogs.file_answers.push_back((cwd.path() / name).string());
      w.click("export_btn");
      return orvanel::testing::probe_pdf_file((cwd.path() / name).string());
    };
    const auto headed = save("headed.pdf");
    // The probe joins the lines with spaces, so the three letterhead lines and the title read as
    // one run of text.
    QVERIFY2(headed.raw_text.starts_with(
                 "\u092A\u0902\u0921\u093F\u0924 \u0930\u092E\u0947\u0936 Sharma 12 MG Road, "
                 "Bengaluru Reg. No. JY-118 Professional Vedic Matchmaking Analysis"),
             headed.raw_text.c_str());
    // Positions grow down the page, so the smaller value is the higher one: the letterhead has to
    // end before the title begins.
    QVERIFY(headed.find("Sharma")[0]->bottom < headed.find("Professional Vedic")[0]->top);

    w.dialogs.text_answers.push_back("  \n ");  // blank: no letterhead
    w.click("letterhead_btn");
    QVERIFY(save("plain.pdf").raw_text.starts_with("Professional Vedic Matchmaking Analysis"));
  }

  void characters_no_font_has_are_named_once_after_saving_and_printing() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    // U+0378 and U+0379 are unassigned: no font has them.
    w.find<QPlainTextEdit>("notes_text")
        ->setPlainText(QString::fromUtf8("\u0378 \u0936\u0941\u092D \u0378\u0379 ok"));
    // U+0378 stands twice in the remarks and is listed once. The Devanagari word is not listed,
    // because a font has its characters.
    const std::string notice =
        "No installed font has these characters, so the report shows \"?\" in their place:\n"
        "\u201C\u0378\u201D (U+0378)\n\u201C\u0379\u201D (U+0379)";
    w.dialogs.file_answers.push_back((cwd.path() / "r.pdf").string());
    w.click("export_btn");
    QCOMPARE(w.dialogs.messages.size(), std::size_t{2});
    QCOMPARE(w.dialogs.messages[0].title, std::string("Success"));
    QCOMPARE(w.dialogs.messages[1], (ShownMessage{"warning", "Characters Not Printed", notice}));

    w.dialogs.messages.clear();
    // Printing gives the notice again: it belongs to each report made, not to the first one in a
    // session.
    w.click("print_btn");
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{
                 {"info", "Print Job Sent", "The report has been sent to your default printer."},
                 {"warning", "Characters Not Printed", notice}}));

    // Every character printed: no notice.
    w.dialogs.messages.clear();
    w.find<QPlainTextEdit>("notes_text")->setPlainText(QString::fromUtf8("\u0936\u0941\u092D ok"));
    w.dialogs.file_answers.push_back((cwd.path() / "r2.pdf").string());
    w.click("export_btn");
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].title, std::string("Success"));
  }

  void a_start_up_failure_ends_the_program_with_the_error() {
    WorkingDirectory cwd;
    std::filesystem::create_directory(cwd.path() / "jhd_index.db");  // can't be opened
    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(cwd.path().string()));
    program.start(QStringLiteral(ORVANEL_PROGRAM), QStringList());
    QVERIFY(program.waitForFinished(60000));
    // A crash would also end the program, so a normal exit is required first and then a nonzero
    // code with some text on standard error.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(program.exitCode() != 0);
    QVERIFY(!program.readAllStandardError().isEmpty());
  }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc file has to be included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MatchmakingTabTest)
#include "matchmaking_tab_test.moc"
