/*
 * Drives the main window as a user would, by button clicks, typed keys and shortcuts, and checks
 * the widgets, stored settings, message log and PDF files that result. Answers to file, settings
 * and text dialogs are queued before the click that asks for them, and a question with no answer
 * queued counts as cancelled. A case usually makes a temporary working directory first and the
 * window second, because the index database is created in the current directory and the window
 * must close before that folder goes. Charts come either from test files on disk or from the
 * window's chart map, keyed by the path the file dialog returns. Cases share no fields, so each
 * can run alone.
 */
#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <iterator>
#include <optional>

#include "app/common/qt_platform.h"
#include "app/common/test_support.h"
#include "app/library/new_chart_dialog.h"
#include "app/matchmaking/settings_dialog.h"
#include "index/database.h"
#include "index/search.h"
#include "index/setting_keys.h"
#include "match/comprehensive_match.h"
#include "match/match_rules.h"
#include "report/pdf/pdf_probe.h"
#include "report/sections/match_report.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Polishing applies the style sheet to the widget's palette, which may not have happened yet for a
// widget that was never painted; without it the default colour could be read. The widget's own
// foreground role is used, so the helper works for different kinds of widget.
QColor text_colour(QWidget* widget) {
  widget->ensurePolished();
  return widget->palette().color(widget->foregroundRole());
}

// Chooses both files through the Browse buttons and presses Calculate.
void calculate(Window& w, const std::string& boy, const std::string& girl) {
  // Each answer goes into the queue before its click, since the click opens the scripted dialog
  // and takes the answer at once. The boy's side comes first, so for a moment the window holds the
  // new boy with the previous girl; the remarks cases depend on that passing couple leaving no
  // trace.
  w.dialogs.file_answers.push_back(boy);
  w.click("boy_browse");
  w.dialogs.file_answers.push_back(girl);
  w.click("girl_browse");
  w.click("calculate_btn");
}

// Copies the three columns of the top-level rows into plain strings. The copy stays valid when the
// tree is cleared and filled again, which holding item pointers would not, so a table can be
// compared before and after an action.
std::vector<QStringList> table_rows(QTreeWidget* tree) {
  std::vector<QStringList> rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree->topLevelItem(i);
    rows.push_back({item->text(0), item->text(1), item->text(2)});
  }
  return rows;
}

// Counts regular files directly in the folder and does not descend into subfolders. The cast gives
// the result the type of the std::size_t values it is compared with.
std::size_t pdf_count(const QString& folder) {
  return static_cast<std::size_t>(
      QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

// A tooltip as the user reads it: Qt shows one that looks like markup as markup.
QString shown_tooltip(const QString& tip) {
  // A path holding tags, such as one with "<b>folder" in it, would lose them if it were set as a
  // tooltip unescaped, because Qt would take it for markup. Going through the same guess as Qt and
  // reading back the plain text shows whether the user sees the path whole.
  QTextDocument document;
  if (Qt::mightBeRichText(tip)) {
    document.setHtml(tip);
  } else {
    document.setPlainText(tip);
  }
  return document.toPlainText();
}

// Compared as a whole, both lines and the line break between them, so a change to the wording in
// the tab must be made here as well.
const QString OUT_OF_DATE = QStringLiteral(
    "Out of date: the table shows the couple named above it.\n"
    "Calculate to match the charts now chosen.");

// Looks at the five-byte signature and nothing after it. The buffer starts as five zero bytes, so
// a missing file, or one holding just "%PD", leaves zeros behind and compares unequal instead of
// needing a check of its own.
bool is_pdf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  return head == "%PDF-";
}

}  // namespace

// Qt Test runs the private slots one after another as separate cases. A slot whose name ends in
// _data is not a case itself: it supplies the rows for the slot of the same name without the
// ending, which then runs once for every row. A failed QVERIFY or QCOMPARE returns from its
// function at once, so later lines may rely on earlier checks.
class MatchmakingTabTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls the slot of this name once before the others, and runs none of them if it fails,
  // so what is set up here holds for the whole run.
  void initTestCase() { setup_ephemeris(); }

  // Checks the window as it stands before any file is chosen: five tabs, the placeholder file
  // names and the report buttons disabled.
  void window_title_size_tabs_and_styles() {
    WorkingDirectory cwd;
    Window w;
    QCOMPARE(w.root.windowTitle(), QStringLiteral("Orvanel"));
    // The expected size is worked out from the screen the test happens to run on, so no fixed size
    // is assumed here. The sizing rule itself is checked with fixed numbers in
    // the_first_size_fits_the_screen.
    QCOMPARE(w.root.size(),
             first_window_size(w.root.screen()->availableGeometry().size(), w.root.minimumSize()));
    auto* notebook = w.find<QTabWidget>("notebook");
    QCOMPARE(notebook->count(), 5);
    QCOMPARE(notebook->tabText(0), QString::fromUtf8(" \u2665  Matchmaking Studio "));
    // "&&" is how Qt writes a literal "&" in a caption.
    QCOMPARE(notebook->tabText(1), QString::fromUtf8(" \U0001F50D  JHD Database && Search "));
    QCOMPARE(notebook->tabText(2), QStringLiteral(" Partner Ranking "));
    QCOMPARE(notebook->tabText(3), QStringLiteral(" Birth Charts "));
    QCOMPARE(notebook->tabText(4), QStringLiteral(" Wedding Dates "));
    // Starting the window is enough to create the index, and it lands in the current directory.
    // That is why the working directory object has to exist before the window does.
    QVERIFY(std::filesystem::exists(cwd.path() / "jhd_index.db"));

    auto* calculate = w.find<QPushButton>("calculate_btn");
    QCOMPARE(calculate->font().pointSize(), 10);
    QVERIFY(calculate->font().bold());
    QCOMPARE(w.find<QPushButton>("export_btn")->font().pointSize(), 9);
    QVERIFY(!w.find<QPushButton>("export_btn")->font().bold());
    // This lighter grey marks the placeholder. Once a file is chosen the same label turns to
    // #2F3640, which the calculation case checks.
    QCOMPARE(text_colour(w.find<QLabel>("lbl1")), QColor("#7F8FA6"));
    QCOMPARE(w.find<QLabel>("lbl1")->text(), QStringLiteral("No file selected"));
    QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(!w.find<QPushButton>("print_btn")->isEnabled());
  }

  // The pointer's coming and going is sent as events straight to the label, so the result does not
  // depend on where the real pointer is. sendEvent delivers before it returns, and the colour can
  // be read on the next line. The click is recorded by the scripted hand-off, where its address
  // can be compared.
  void credit_line_turns_dark_blue_and_opens_the_web_page() {
    WorkingDirectory cwd;
    Window w;
    auto* credit = w.find<QLabel>("attribution_label");
    QCOMPARE(credit->text(), QStringLiteral(ORVANEL_CREDIT_TEXT));
    QVERIFY(credit->font().underline());
    QCOMPARE(credit->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(text_colour(credit), QColor("blue"));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(credit, &enter);
    QCOMPARE(text_colour(credit), QColor("darkblue"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(credit, &leave);
    QCOMPARE(text_colour(credit), QColor("blue"));
    QTest::mouseClick(credit, Qt::LeftButton);
    QCOMPARE(w.system.opened_urls, std::vector<std::string>{ORVANEL_CREDIT_URL});
  }

  // One side chosen and the other empty must stop at a warning, before anything is computed: no
  // rows, no result, no summary and no report button.
  void calculate_with_one_file_gives_the_missing_data_warning() {
    WorkingDirectory cwd;
    Window w;
    w.dialogs.file_answers.push_back(testdata("boy_hyderabad.jhd"));
    w.click("boy_browse");
    QCOMPARE(w.dialogs.file_requests.at(0).filter.label, std::string("JHD files"));
    QCOMPARE(w.dialogs.file_requests.at(0).filter.pattern, std::string("*.jhd"));
    w.click("calculate_btn");
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{
                 {"warning", "Missing Data", "Please select JHD files for both individuals."}}));
    QCOMPARE(w.find<QTreeWidget>("tree")->topLevelItemCount(), 0);
    // The result tests as false until a calculation has succeeded, so code using it has to check
    // before dereferencing.
    QVERIFY(!w.app->current_result());
    QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(w.find<QLabel>("summary_lbl")->text().isEmpty());
  }

  // Cancelling must be told apart from choosing an empty path: the stored file name stays as it
  // was, here empty, and the label keeps its placeholder.
  void cancelled_browse_changes_nothing() {
    WorkingDirectory cwd;
    Window w;
    w.click("girl_browse");  // no answer queued: the dialog is cancelled
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), std::string());
    QCOMPARE(w.find<QLabel>("lbl2")->text(), QStringLiteral("No file selected"));
  }

  void calculation_fills_the_table_with_styled_category_rows() {
    WorkingDirectory cwd;
    Window w;
    const std::string boy = testdata("boy_hyderabad.jhd");
    const std::string girl = testdata("girl_chennai.jhd");
    calculate(w, boy, girl);
    // The failure text may be evaluated even when the check passes, and front() on an empty vector
    // is undefined, hence the test for emptiness inside the message.
    QVERIFY2(w.dialogs.messages.empty(),
             w.dialogs.messages.empty() ? "" : w.dialogs.messages.front().text.c_str());
    QCOMPARE(w.find<QLabel>("lbl1")->text(), QStringLiteral("boy_hyderabad.jhd"));
    QCOMPARE(text_colour(w.find<QLabel>("lbl1")), QColor("#2F3640"));

    // Computed straight from the matching code, so this case checks how the table presents the
    // numbers and not whether the numbers are right. A change to the scoring does not break it
    // unless the number of rows changes.
    const ComprehensiveMatch expected =
        compute_comprehensive_match(compute_person_chart(boy), compute_person_chart(girl));
    auto* tree = w.find<QTreeWidget>("tree");
    // The 23 rows are 4 category headings, counted in the loop below, and 19 parameter rows.
    QCOMPARE(tree->topLevelItemCount(), 23);
    QVERIFY(!tree->rootIsDecorated());
    QCOMPARE(tree->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(tree->headerItem()->text(2), QStringLiteral("Details & Interpretation"));
    int categories = 0;
    // Row i of the tree must be entry i of the grid, so the order is checked together with the
    // contents.
    for (int i = 0; i < 23; ++i) {
      const GridRow& row = expected.grid_data[static_cast<std::size_t>(i)];
      QTreeWidgetItem* item = tree->topLevelItem(i);
      QCOMPARE(tree->visualItemRect(item).height(), 25);
      if (row.is_category()) {
        ++categories;
        QCOMPARE(item->text(0),
                 QStringLiteral("==== %1 ====").arg(QString::fromStdString(row.category)));
        QCOMPARE(item->text(1), QString());
        // Category rows carry this tag in the user role and ordinary rows must carry nothing
        // there, as the other branch checks. The tag separates the two kinds without reading the
        // "====" in the caption.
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
        QCOMPARE(item->textAlignment(1), int(Qt::AlignCenter));
      }
    }
    QCOMPARE(categories, 4);
    QCOMPARE(w.find<QLabel>("summary_lbl")->text(),
             QString::fromStdString(summary_line(expected.final_score, expected.assessment)));
    QVERIFY(w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(w.find<QPushButton>("print_btn")->isEnabled());
    // The result keeps the whole path as it was chosen, while the label checked above shows just
    // the file name.
    QCOMPARE(w.app->current_result()->boy.file, boy);
  }

  // Both rows print the same first line, "70.0", yet differ in colour. The first score reaches 70
  // and is green; the second lies a little below and rounds up to 70.0 in print, but must stay
  // orange. A colour chosen from the rounded number would fail the second row.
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
    QFETCH(double, boy_moon);
    QFETCH(double, girl_moon);
    QFETCH(QString, first_line);
    QFETCH(QColor, colour);
    WorkingDirectory cwd;
    Window w;
    // Couples worked with the older Nadi and Rajju tables.
    write_setting(w.app->database(), KOOTA_TABLES_KEY, "document");
    // Entries in this map stand in for chart files: a chosen path found here needs no file on
    // disk. The key must be the very string the file dialog returns.
    w.charts["boy.jhd"] = chart_with_moon("boy.jhd", boy_moon);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", girl_moon);
    calculate(w, "boy.jhd", "girl.jhd");
    auto* summary = w.find<QLabel>("summary_lbl");
    // The summary is one label holding two lines, the score and the assessment, and so a single
    // colour covers both.
    const QStringList lines = summary->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], first_line);
    QCOMPARE(text_colour(summary), colour);
    QCOMPARE(summary->font().pointSize(), 12);
    QVERIFY(summary->font().bold());
  }

  // A calculation that fails must not leave a half-replaced state. The old table and result stay
  // for reference, but since the chosen charts are no longer theirs, no report may be made of
  // them.
  void failed_second_calculation_keeps_the_first_result() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    auto* tree = w.find<QTreeWidget>("tree");
    const auto rows_before = table_rows(tree);
    const QString summary_before = w.find<QLabel>("summary_lbl")->text();
    // Taken as a copy. A reference into the application would be compared with itself below and
    // would match whatever had changed.
    const MatchResult result_before = *w.app->current_result();

    const std::string missing = (cwd.path() / "gone.jhd").string();
    w.dialogs.file_answers.push_back(missing);
    w.click("girl_browse");
    w.click("calculate_btn");
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].kind, std::string("error"));
    QCOMPARE(w.dialogs.messages[0].title, std::string("Processing Error"));
    const std::string prefix = "An error occurred while calculating:\n";
    QVERIFY(w.dialogs.messages[0].text.starts_with(prefix));
    // Past the fixed prefix there must be some reason. Its wording is left open, as it comes from
    // the failed read.
    QVERIFY(w.dialogs.messages[0].text.size() > prefix.size());

    QCOMPARE(table_rows(tree), rows_before);
    QCOMPARE(w.app->current_result()->girl.file, result_before.girl.file);
    QCOMPARE(w.app->current_result()->grid_data, result_before.grid_data);
    // The choice itself stands even though the file can't be read: failing to calculate does not
    // put the former girl's chart back.
    QCOMPARE(w.find<QLabel>("lbl2")->text(), QStringLiteral("gone.jhd"));
    // The table stays, named by its couple, but it is no longer the chosen
    // couple's: the summary says so, and Save and Print stay withdrawn.
    QVERIFY(summary_before.startsWith(QStringLiteral("Final Compatibility Score: ")));
    QCOMPARE(w.find<QLabel>("summary_lbl")->text(), OUT_OF_DATE);
    QCOMPARE(w.find<QLabel>("result_couple")->text(),
             QStringLiteral("Boy: boy_hyderabad.jhd     Girl: girl_chennai.jhd"));
    QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(!w.find<QPushButton>("print_btn")->isEnabled());
  }

  // Two calculations in a row must leave 23 rows and not 46, so the table has to be emptied before
  // it is filled. The value in row 1 is then compared with the second couple's, which rows left
  // over from the first would not match.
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
    QCOMPARE(tree->topLevelItemCount(), 23);
    QCOMPARE(tree->topLevelItem(1)->text(1), QString::fromStdString(second.grid_data[1].value));
    QCOMPARE(w.app->current_result()->final_score, second.final_score);
  }

  void saving_without_extension_adds_pdf_and_shows_the_absolute_path() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    // The spaces and the line end round the remark make it differ from its trimmed form, so saving
    // has to cope with untrimmed text.
    w.find<QPlainTextEdit>("notes_text")->setPlainText(QStringLiteral("  Gem: pearl  \n"));
    // A relative name without an extension. It should be written as "couple report.pdf" in the
    // working directory and be named to the user by its absolute path.
    w.dialogs.file_answers.push_back("couple report");
    w.click("export_btn");

    const FileDialogRequest& request = w.dialogs.file_requests.back();
    QCOMPARE(request.kind, std::string("save"));
    QCOMPARE(request.title, std::string("Save Professional Report"));
    QCOMPARE(request.filter.label, std::string("PDF files"));
    QCOMPARE(request.filter.pattern, std::string("*.pdf"));
    QCOMPARE(request.default_suffix, std::string(".pdf"));
    // Named after the couple, in the folder the charts were chosen from.
    QCOMPARE(request.initial_name, std::string("boy_hyderabad & girl_chennai - Match Report.pdf"));
    QCOMPARE(request.folder, std::filesystem::absolute(testdata("")).parent_path().string());

    const std::filesystem::path written = cwd.path() / "couple report.pdf";
    QVERIFY(is_pdf(written));
    // The suffix has to be settled before anything is written; adding it afterwards could leave a
    // file under the bare name as well.
    QVERIFY(!std::filesystem::exists(cwd.path() / "couple report"));
    const std::string absolute = std::filesystem::absolute("couple report.pdf").string();
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"info", "Success", "Professional PDF Report saved:\n" + absolute}));
    // The viewer is given the same absolute path the message shows, so it does not depend on the
    // viewer's own current directory.
    QCOMPARE(w.system.viewed_files, std::vector<std::string>{absolute});

    // No viewer: the report is there all the same, and only that is said.
    w.system.viewer_failure = "The system could not open it in a PDF viewer.";
    // Cleared so that the comparison below covers the second save alone. It shows that the warning
    // takes the place of the success message and does not follow it.
    w.dialogs.messages.clear();
    w.dialogs.file_answers.push_back("second");
    w.click("export_btn");
    const std::string second = std::filesystem::absolute("second.pdf").string();
    QVERIFY(is_pdf(second));
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{
                 {"warning", "No PDF Viewer",
                  "No PDF viewer could be opened for the report. It is saved as:\n" + second}}));
  }

  // Each file dialog starts in the folder of the last choice, also after a
  // restart; the remarks typed are there again for their charts after a restart.
  void dialogs_start_where_the_user_last_was_and_remarks_survive_a_restart() {
    WorkingDirectory cwd;
    const std::filesystem::path charts = cwd.path() / "charts of 2024";
    std::filesystem::create_directories(charts);
    {
      Window w;
      w.charts[(charts / "a.jhd").string()] = chart_with_moon("a.jhd", 61.0);
      w.dialogs.file_answers.push_back((charts / "a.jhd").string());
      w.click("boy_browse");
      // Nothing has been chosen yet, so no folder is passed. After the boy's file is picked, the
      // girl's dialog starts in his folder: the last folder is shared by both sides.
      QCOMPARE(w.dialogs.file_requests.back().folder, std::string());
      w.click("girl_browse");  // cancelled: nothing changes
      QCOMPARE(w.dialogs.file_requests.back().folder, charts.string());
      QTest::keyClicks(w.find<QPlainTextEdit>("notes_text"), "Rahu in the 7th: see again");
    }
    Window w;
    // The draft is not shown at once, since it belongs to the charts it was typed for and none are
    // chosen yet. Choosing the same boy again, with the girl still empty, brings it back.
    QCOMPARE(w.find<QPlainTextEdit>("notes_text")->toPlainText(), QString());
    w.click("girl_browse");
    QCOMPARE(w.dialogs.file_requests.back().folder, charts.string());
    const std::string boy = (charts / "a.jhd").string();
    w.dialogs.file_answers.push_back(boy);
    w.click("boy_browse");
    QCOMPARE(w.find<QPlainTextEdit>("notes_text")->toPlainText(),
             QStringLiteral("Rahu in the 7th: see again"));
    // A pause in typing saves the draft too, before any close.
    w.find<QPlainTextEdit>("notes_text")->setPlainText(QStringLiteral("changed"));
    // The draft's key is the setting's name, the length of the boy's path in bytes and the path
    // itself, joined by colons. A path of 30 bytes gives the name, then ":30:", then the path. The
    // length tells where the boy's path ends, and with no girl chosen nothing follows it.
    const std::string key =
        std::string(REMARKS_DRAFT_KEY) + ":" + std::to_string(boy.size()) + ":" + boy;
    // The draft is written after a pause, not on every key. qWaitFor keeps the event loop running
    // so that the delay can elapse, and gives up after five seconds.
    QVERIFY(
        QTest::qWaitFor([&] { return read_setting(w.app->database(), key) == "changed"; }, 5000));
  }

  // Remarks belong to the couple they were typed for: another couple's
  // result and report never show them, and they are there again for their
  // couple, also after a restart.
  void remarks_stay_with_their_couple() {
    WorkingDirectory cwd;
    // Selecting everything first makes the typed keys replace the old remarks. Real key presses
    // are used so that the box reports the change as it does for a user.
    const auto type = [](Window& w, const char* text) {
      auto* box = w.find<QPlainTextEdit>("notes_text");
      box->selectAll();
      QTest::keyClicks(box, QString::fromUtf8(text));
    };
    const auto shown = [](Window& w) {
      return w.find<QPlainTextEdit>("notes_text")->toPlainText().toStdString();
    };
    // Saves through the button and returns the text read back out of the PDF, so the checks see
    // what a reader of the report would see and not what the box holds.
    const auto report_text = [&](Window& w, const char* name) {
      w.dialogs.file_answers.push_back((cwd.path() / name).string());
      w.click("export_btn");
      return orvanel::testing::probe_pdf_file((cwd.path() / name).string()).raw_text;
    };
    {
      Window w;
      for (const char* file : {"a.jhd", "b.jhd", "c.jhd"}) {
        w.charts[file] = chart_with_moon(file, 61.0);
      }
      // Typed with no chart chosen. The text has to survive both choices that follow, first the
      // boy and then the girl, and end up with that first couple.
      type(w, "Typed before any chart");
      calculate(w, "a.jhd", "b.jhd");
      // Typed before the couple was chosen: the couple's now.
      QCOMPARE(shown(w), std::string("Typed before any chart"));
      type(w, "Pearl for A and B");
      // Only the boy differs from the couple before, b.jhd being the girl both times. One changed
      // side is enough to make another couple with empty remarks.
      calculate(w, "c.jhd", "b.jhd");
      QCOMPARE(shown(w), std::string());
      QVERIFY(report_text(w, "cb.pdf").find("Pearl") == std::string::npos);
      type(w, "Coral for C and B");
      // As a double click in Partner Ranking chooses both sides.
      calculate(w, "a.jhd", "b.jhd");
      QCOMPARE(shown(w), std::string("Pearl for A and B"));
      const std::string ab = report_text(w, "ab.pdf");
      QVERIFY(ab.find("Pearl for A and B") != std::string::npos);
      QVERIFY(ab.find("Coral") == std::string::npos);
      // Called on the tab directly, without a dialog or a calculation: swapping the remarks
      // depends on the choice of chart, not on pressing Calculate.
      w.app->matchmaking_tab().choose_chart_file(Side::GIRL, "c.jhd");
      QCOMPARE(shown(w), std::string());
      type(w, "Not yet sent");  // kept by the close, before any pause
    }
    // A fresh window on the same database. It has to offer its own charts again, because the map
    // belongs to the window and is not stored.
    Window w;
    for (const char* file : {"a.jhd", "b.jhd", "c.jhd"})
      w.charts[file] = chart_with_moon(file, 61.0);
    // No couple is chosen: the remarks typed before the first one went with it.
    QCOMPARE(shown(w), std::string());
    calculate(w, "c.jhd", "b.jhd");
    QCOMPARE(shown(w), std::string("Coral for C and B"));
    // Coming from c and b, choosing the boy first makes the couple a and b for a moment, whose
    // remarks are about the pearl. Choosing the girl then has to replace them with those of a and
    // c, without saving one couple's text under the other.
    calculate(w, "a.jhd", "c.jhd");
    QCOMPARE(shown(w), std::string("Not yet sent"));
  }

  void saving_into_a_folder_that_cannot_be_written_shows_export_error() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    std::filesystem::path target;
    // Both branches make the save fail at the same path. Taking away the write permission stops an
    // ordinary user from creating a file in the folder, while root would pass that check and so
    // needs a path that can't exist at all.
    if (geteuid() == 0) {
      // Permissions don't stop root: a folder that is a plain file does.
      write_file(cwd.path() / "locked", "not a folder");
      target = cwd.path() / "locked" / "report.pdf";
    } else {
      std::filesystem::create_directory(cwd.path() / "locked");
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
    // No report was written, so nothing may be handed to the viewer. The result stays, and the
    // user can save again elsewhere without calculating anew.
    QVERIFY(w.system.viewed_files.empty());
    QVERIFY(w.app->current_result());
    std::filesystem::permissions(cwd.path() / "locked", std::filesystem::perms::owner_all);
  }

  // With no answer queued the save dialog is cancelled. That is not an error: no message may
  // appear and no file may be made under a default name.
  void cancelled_save_writes_nothing() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    w.click("export_btn");
    QVERIFY(w.dialogs.messages.empty());
    QVERIFY(!std::filesystem::exists(cwd.path() / "Professional_Match_Report.pdf"));
  }

  // The real printer hand-off, with stand-ins for `lp`: one that takes the
  // file (copying it, as the spooler does), ones that fail with and without
  // words of their own, and one that does not exist.
  void printing_data() {
    // Each row gives the body of a small shell script used in place of the print tool and the
    // message box expected from it. "TOOL" in the texts is replaced by the tool's real path in
    // printing(), since that path lies in a temporary folder and is not known here.
    QTest::addColumn<QString>("script");  // the tool's body; empty: no such tool
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The script copies its argument because the temporary report is gone by the time the checks
    // run. $RECORD is set in the lines printing() puts before this body.
    QTest::newRow("the tool takes the file")
        << QStringLiteral("cp \"$1\" \"$RECORD.pdf\"\nexit 0") << "info"
        << "Print Job Sent"
        << "The report has been sent to your default printer.";
    QTest::newRow("the tool fails with its own words")
        << QStringLiteral("echo 'lp: The printer or class does not exist.' >&2\nexit 1") << "error"
        << "Print Error"
        << "Failed to print the document:\nlp: The printer or class does not exist.";
    // With nothing on stderr to quote, the message falls back on the exit status, here 3.
    QTest::newRow("the tool fails without a word")
        << QStringLiteral("exit 3") << "error"
        << "Print Error"
        << "Failed to print the document:\nThe print tool TOOL ended with exit status 3.";
    // The expected text stops at an opening bracket because the system's own reason follows it and
    // can vary. printing() therefore compares the beginning and asks that something come after.
    QTest::newRow("the tool is missing")
        << QString() << "error"
        << "Print Error"
        << "Failed to print the document:\nNo printing tool was found: Orvanel hands reports to "
           "the printer with \"TOOL\", which is not installed. Install the CUPS client programs "
           "(the package cups-client on Debian and Ubuntu) and try again. (";
    // The sleep is ten times the limit of three seconds that printing() gives the hand-off, so the
    // tool is certainly still running when the limit is reached.
    QTest::newRow("the tool hangs")
        << QStringLiteral("sleep 30") << "error"
        << "Print Error"
        << "Failed to print the document:\nThe print tool TOOL had not finished after 3 seconds "
           "and was stopped; the report may not have been printed.";
  }

  void printing() {
    QFETCH(QString, script);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    WorkingDirectory cwd;
    // The space, semicolon and quotes all mean something to a shell. The report's path gets
    // through intact only if it is passed as an argument of its own and not pasted into a command
    // line.
    const std::filesystem::path tmp = cwd.path() / "tmp dir; 'quoted'";
    std::filesystem::create_directories(tmp);
    const QByteArray old_tmpdir = qgetenv("TMPDIR");
    // Sends the temporary report into a folder made for this case, so that a leftover can be
    // counted there. The old value comes back directly after the click, which means the path of
    // the temporary file must be settled by the time the click returns.
    qputenv("TMPDIR", QByteArray::fromStdString(tmp.string()));
    const std::filesystem::path record = cwd.path() / "lp-arguments";
    std::filesystem::path tool = cwd.path() / "no-such-lp";
    if (!script.isEmpty()) {
      tool = cwd.path() / "fake-lp";
      // The script first writes the number of its arguments and then each argument on a line of
      // its own, such as "1" followed by the report's path. The checks at the end read those lines
      // back. The row's own body comes after that, so the record exists even when the body fails.
      write_file(tool, "#!/bin/sh\nRECORD='" + record.string() +
                           "'\nprintf '%s\\n' \"$#\" \"$@\" > \"$RECORD\"\n" +
                           script.toStdString() + "\n");
      // A file written normally is not executable; without this the tool could not be started and
      // every row would look like a missing tool.
      std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    }

    // Declared before the window, which is given its address, so that the window is destroyed
    // first and never holds a dangling pointer.
    QtSystemHandoff handoff(QString::fromStdString(tool.string()), std::chrono::seconds(3));
    Window w(&handoff);
    w.charts["boy.jhd"] = chart_with_moon("boy.jhd", 61.0);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", 77.67);
    calculate(w, "boy.jhd", "girl.jhd");
    w.click("print_btn");
    qputenv("TMPDIR", old_tmpdir);
    // The window answers while the tool runs; the button says it is busy.
    QVERIFY(w.app->printing());
    QVERIFY(w.dialogs.messages.empty());
    auto* print = w.find<QPushButton>("print_btn");
    QVERIFY(!print->isEnabled());
    QCOMPARE(print->text(), QStringLiteral("Printing..."));
    w.wait_for_printing();
    QVERIFY(print->isEnabled());
    QCOMPARE(print->text(), QStringLiteral("Print Directly"));

    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    const ShownMessage& shown = w.dialogs.messages[0];
    QCOMPARE(QString::fromStdString(shown.kind), kind);
    QCOMPARE(QString::fromStdString(shown.title), title);
    const QString expected =
        QString(text).replace(QStringLiteral("TOOL"), QString::fromStdString(tool.string()));
    // Compares the beginning instead of the whole text, to leave room for the system's reason
    // after a missing tool.
    QVERIFY2(QString::fromStdString(shown.text).startsWith(expected), shown.text.c_str());
    // The missing tool's case ends with the system's reason.
    QVERIFY(QString::fromStdString(shown.text).size() > expected.size() || !expected.endsWith('('));
    // Whatever the outcome, no report is left behind in the temporary folder.
    QCOMPARE(pdf_count(QString::fromStdString(tmp.string())), std::size_t{0});
    QVERIFY(w.app->current_result());

    // The remaining checks read the record, which exists only if a tool was really run.
    if (script.isEmpty()) return;
    // The tool got exactly one argument: the temporary report, complete.
    std::ifstream in(record);
    std::string count, printed;
    std::getline(in, count);
    std::getline(in, printed);
    QCOMPARE(count, std::string("1"));
    QVERIFY(printed.starts_with(tmp.string() + "/"));
    QVERIFY(printed.ends_with(".pdf"));
    // Among the rows with a script, the successful one alone copies the report, so only there can
    // a finished PDF be looked for.
    if (kind == QStringLiteral("info")) QVERIFY(is_pdf(record.string() + ".pdf"));
  }

  // A hand-off that reads the file later (the Windows shell) keeps it; a
  // failing one removes it, since nothing will read it.
  void printing_keeps_the_file_only_for_a_system_that_reads_it_later() {
    // The two halves give the same click different hand-offs and look at the temporary file
    // afterwards. Deleting it too early would give a late reader an empty job; keeping it after a
    // failure would leave a couple's report lying about.
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    w.system.print_handoff = PrintHandoff::READ_LATER;
    w.click("print_btn");
    w.wait_for_printing();
    QCOMPARE(w.system.printed_files.size(), std::size_t{1});
    QVERIFY(is_pdf(w.system.printed_files[0]));
    // In this mode the application leaves the file behind, so the case has to delete it itself.
    std::filesystem::remove(w.system.printed_files[0]);

    w.system.print_handoff = PrintHandoff::TAKEN;
    w.system.print_failure = "The system could not print it.";
    w.click("print_btn");
    w.wait_for_printing();
    QCOMPARE(w.dialogs.messages.back(),
             (ShownMessage{"error", "Print Error",
                           "Failed to print the document:\nThe system could not print it."}));
    QCOMPARE(w.system.printed_files.size(), std::size_t{2});
    QVERIFY(!std::filesystem::exists(w.system.printed_files[1]));
  }

  // A database that can't be opened is shown in an error box before the
  // program ends; no window is shown.
  void a_start_up_failure_is_shown_before_the_program_ends() {
    WorkingDirectory cwd;
    // A folder under the database's name can't be opened as a database file, whoever runs the
    // test, so no permissions are needed to provoke the failure.
    std::filesystem::create_directory(cwd.path() / "jhd_index.db");  // can't be opened
    ScriptedDialogs dialogs;
    ScriptedSystemHandoff system;
    QMainWindow root;
    // On failure start returns an empty pointer. The caller is left with a hidden window and has
    // to end the program itself.
    QVERIFY(!OrvanelApp::start(root, dialogs, system));
    QCOMPARE(dialogs.messages.size(), std::size_t{1});
    QCOMPARE(dialogs.messages[0].kind, std::string("error"));
    QCOMPARE(dialogs.messages[0].title, std::string("Orvanel"));
    const std::string prefix = "Orvanel could not start:\nThe index database ";
    QVERIFY2(dialogs.messages[0].text.starts_with(prefix), dialogs.messages[0].text.c_str());
    QVERIFY(!root.isVisible());
  }

  // The program itself: it says why on stderr and waits in the error box
  // rather than ending unseen.
  void the_program_waits_in_the_error_box_of_a_start_up_failure() {
    // Runs the built program as a process of its own, because the main function and its exit can't
    // be observed from inside the test. The folder standing in for the database is the same trick
    // as in the case before.
    WorkingDirectory cwd;
    std::filesystem::create_directory(cwd.path() / "jhd_index.db");
    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(cwd.path().string()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the error box open where there is no display. The rest of the
    // environment is passed on, so that libraries are still found.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORVANEL_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());
    QByteArray said;
    // waitForReadyRead watches the current read channel, which is standard output by default.
    // Without this line the loop would wait for a channel the message does not come on.
    program.setReadChannel(QProcess::StandardError);
    const QByteArray reason = "jhd_index.db is not a file but a folder: nothing was changed.";
    // Output may arrive in pieces, so it is gathered until the sentence is complete. The wait
    // returns false after a minute of silence or when the process ends, and the check below then
    // reports whatever was said.
    while (!said.contains(reason) && program.waitForReadyRead(60000)) {
      said += program.readAllStandardError();
    }
    QVERIFY2(said.contains(reason), said.constData());
    QVERIFY(!program.waitForFinished(500));  // the box is up
    QCOMPARE(program.state(), QProcess::Running);
    // The box would wait for a click that never comes. Waiting after the kill lets the process end
    // properly before its QProcess object is destroyed.
    program.kill();
    program.waitForFinished();
  }

  // A damaged file is no dead end: the index is built from the chart files,
  // so the user may move it aside and start a new one, losing the settings.
  void a_damaged_database_can_be_set_aside_for_a_new_index() {
    // Goes through both answers to the question on the same file. "No" must end the start-up and
    // leave every byte as it was, so that the second start meets the same damage and can be
    // answered with "yes".
    WorkingDirectory cwd;
    const std::filesystem::path db = cwd.path() / "jhd_index.db";
    const std::string junk = "This is not a database.\n";
    write_file(db, junk);
    const auto read = [](const std::filesystem::path& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
      ScriptedDialogs dialogs;
      ScriptedSystemHandoff system;
      QMainWindow root;
      dialogs.yes_no_answers = {false};
      // Answering no gives no application, and the question is the only message: the user has just
      // decided, so no error box follows.
      QVERIFY(!OrvanelApp::start(root, dialogs, system));
      QCOMPARE(dialogs.messages.size(), std::size_t{1});
      QCOMPARE(dialogs.messages[0].kind, std::string("question"));
      QCOMPARE(dialogs.messages[0].title, std::string("Damaged Index Database"));
      const std::string& text = dialogs.messages[0].text;
      QVERIFY2(text.starts_with("The index database jhd_index.db is damaged or is not a "
                                "database:\nIndex database: "),
               text.c_str());
      QVERIFY(text.find("file is not a database") != std::string::npos);
      // Every setting lost is named.
      for (const char* lost :
           {"Every setting stored in it is lost", "the default folder", "the Jagannatha Hora path",
            "the report letterhead", "the chart style", "the remarks typed for a report"}) {
        QVERIFY2(text.find(lost) != std::string::npos, lost);
      }
      // Yes is the default answer. The test holds that choice down because pressing Enter then
      // sets the damaged file aside.
      QCOMPARE(dialogs.question_defaults, std::vector<DefaultAnswer>{DefaultAnswer::YES});
      QCOMPARE(read(db), junk);  // "no" leaves it alone
    }
    ScriptedDialogs dialogs;
    ScriptedSystemHandoff system;
    QMainWindow root;
    dialogs.yes_no_answers = {true};
    auto app = OrvanelApp::start(root, dialogs, system);
    QVERIFY(app);
    // The second message is the notice that the old file was kept; the first is the question
    // again.
    QCOMPARE(dialogs.messages.size(), std::size_t{2});
    QCOMPARE(dialogs.messages[1].kind, std::string("info"));
    const std::string kept_prefix = "The damaged index database was kept as:\n";
    const std::string& text = dialogs.messages[1].text;
    QVERIFY2(text.starts_with(kept_prefix), text.c_str());
    // Cuts the path out of the message: it starts after the 40 characters of the prefix and runs
    // to the next line end. With that line end at position 90, the path is 50 characters long.
    const std::string kept =
        text.substr(kept_prefix.size(), text.find('\n', kept_prefix.size()) - kept_prefix.size());
    QVERIFY2(kept.starts_with((cwd.path() / "jhd_index.damaged-").string()), kept.c_str());
    QCOMPARE(read(kept), junk);
    // These are the opening bytes of an SQLite file, so a new database already stands where the
    // damaged one was. The empty search shows that it can be queried and holds no charts yet.
    QVERIFY(read(db).starts_with("SQLite format 3"));
    QVERIFY(search(app->database(), {}).empty());
  }

  // Choosing another chart withdraws the result from Save and Print until
  // the next successful calculation, so no report goes out for the wrong
  // couple; the table stays, named by its couple.
  void choosing_a_new_chart_withdraws_the_result_until_the_next_calculation() {
    WorkingDirectory cwd;
    Window w;
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    w.charts["c.jhd"] = chart_with_moon("c.jhd", 81.0);
    calculate(w, "a.jhd", "b.jhd");
    auto* couple = w.find<QLabel>("result_couple");
    QCOMPARE(couple->text(), QStringLiteral("Boy: a.jhd     Girl: b.jhd"));
    QVERIFY(w.app->matchmaking_tab().result_is_current());

    // The girl is changed first and then the boy, so either side alone has to keep the result
    // withdrawn. Afterwards c.jhd is chosen on both sides while the table still shows a.jhd and
    // b.jhd.
    for (const Side side : {Side::GIRL, Side::BOY}) {
      w.dialogs.file_answers.push_back("c.jhd");
      w.click(side == Side::BOY ? "boy_browse" : "girl_browse");
      QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
      QVERIFY(!w.find<QPushButton>("print_btn")->isEnabled());
      QCOMPARE(w.find<QLabel>("summary_lbl")->text(), OUT_OF_DATE);
      QCOMPARE(text_colour(w.find<QLabel>("summary_lbl")), QColor("#7F8FA6"));
      QCOMPARE(couple->text(), QStringLiteral("Boy: a.jhd     Girl: b.jhd"));
      QCOMPARE(w.find<QTreeWidget>("tree")->topLevelItemCount(), 23);
    }
    // Reached some other way, the report actions refuse as well.
    const std::size_t requests = w.dialogs.file_requests.size();
    w.app->export_pdf();
    w.app->print_directly();
    QCOMPARE(w.dialogs.file_requests.size(), requests);
    QVERIFY(w.system.printed_files.empty());
    QVERIFY(w.dialogs.messages.empty());

    // A broken chart: the calculation fails and the result stays withdrawn.
    w.dialogs.file_answers.push_back((cwd.path() / "broken.jhd").string());
    w.click("girl_browse");
    w.click("calculate_btn");
    QCOMPARE(w.dialogs.messages.back().title, std::string("Processing Error"));
    QVERIFY(!w.find<QPushButton>("export_btn")->isEnabled());
    QCOMPARE(w.find<QLabel>("summary_lbl")->text(), OUT_OF_DATE);

    // Only the girl is chosen again. The boy is still c.jhd from the loop above, hence the couple
    // c.jhd and b.jhd in the caption below.
    w.dialogs.file_answers.push_back("b.jhd");
    w.click("girl_browse");
    w.click("calculate_btn");
    QVERIFY(w.find<QPushButton>("export_btn")->isEnabled());
    QVERIFY(w.find<QPushButton>("print_btn")->isEnabled());
    QCOMPARE(couple->text(), QStringLiteral("Boy: c.jhd     Girl: b.jhd"));
    QVERIFY(w.find<QLabel>("summary_lbl")->text().startsWith("Final Compatibility Score: "));
    QCOMPARE(w.app->current_result()->boy.file, std::string("c.jhd"));
  }

  // Names are shown as they stand, never read as markup.
  void file_names_are_plain_text() {
    WorkingDirectory cwd;
    Window w;
    const std::string odd = "<u>Ravi<i>.jhd";
    // The folder's name has a tag in it as well, so the tooltip with its whole path is put to the
    // test by more than the file name.
    const std::string boy = (cwd.path() / "<b>folder" / odd).string();
    w.charts[boy] = chart_with_moon(boy, 61.0);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", 77.67);
    calculate(w, boy, "girl.jhd");
    auto* label = w.find<QLabel>("lbl1");
    QCOMPARE(label->text(), QString::fromStdString(odd));
    for (const char* name : {"lbl1", "lbl2", "result_couple", "summary_lbl"}) {
      QVERIFY2(w.find<QLabel>(name)->textFormat() == Qt::PlainText, name);
    }
    QCOMPARE(w.find<QLabel>("result_couple")->text(),
             QStringLiteral("Boy: <u>Ravi<i>.jhd     Girl: girl.jhd"));
    // The tooltip holds the whole path; shown the way Qt shows tooltips, it
    // reads exactly as the path.
    QCOMPARE(shown_tooltip(label->toolTip()), QString::fromStdString(boy));
  }

  // The real message boxes show their text as plain text.
  void message_boxes_show_plain_text() {
    QMainWindow parent;
    QtDialogs dialogs(&parent);
    QString format_seen;
    QString text_seen;
    int width = 0;
    int title_width = 0;
    // The box runs its own event loop and blocks the call that opens it. A timer set beforehand
    // fires inside that loop, reads the box while it is open and accepts it; without the accept
    // the call would never return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      format_seen =
          box->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QStringLiteral("other");
      text_seen = box->text();
      width = box->width();
      title_width = box->fontMetrics().horizontalAdvance(box->windowTitle());
      box->accept();
    });
    dialogs.show_error("Processing Error", "Cannot read <u>Ravi<i>.jhd");
    QCOMPARE(format_seen, QStringLiteral("plain"));
    QCOMPARE(text_seen, QStringLiteral("Cannot read <u>Ravi<i>.jhd"));

    // A title longer than the text still fits the box's title bar.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      width = box->width();
      title_width = box->fontMetrics().horizontalAdvance(box->windowTitle());
      box->accept();
    });
    dialogs.show_info("Indexing Complete of a Long Title", "Failed: 0");
    QVERIFY2(width > title_width + 100,
             qPrintable(QStringLiteral("%1 %2").arg(width).arg(title_width)));
  }

  // A disabled accent button does not look pressable.
  void a_disabled_accent_button_is_grey() {
    WorkingDirectory cwd;
    Window w;
    auto* calculate = w.find<QPushButton>("calculate_btn");
    // Samples one pixel near the left edge at half height, where the caption, drawn in the middle,
    // does not reach, so the button's background is measured.
    const auto middle = [calculate] {
      const QImage image = calculate->grab().toImage();
      return image.pixelColor(4, image.height() / 2);
    };
    const QColor enabled = middle();
    calculate->setEnabled(false);
    // Lets the changed style be applied and painted before the second sample is taken.
    settle();
    const QColor disabled = middle();
    // Compares channels with each other and not with a fixed colour: green leads red by more than
    // 60 when enabled and stays within 30 of it when disabled. Small changes of shade pass, while
    // an accent that stays green does not.
    QVERIFY(enabled.green() > enabled.red() + 60);  // the accent green
    QVERIFY2(std::abs(disabled.green() - disabled.red()) < 30, qPrintable(disabled.name()));
  }

  // The menu bar's actions and their standard keys; Save and Print only
  // while a report can be made.
  void the_menu_bar_and_its_shortcuts() {
    WorkingDirectory cwd;
    Window w;
    // Shortcuts are matched in the active window only, so the key presses below would do nothing
    // without it.
    QApplication::setActiveWindow(&w.root);
    QVERIFY(QTest::qWaitForWindowActive(&w.root));
    auto* save = w.root.findChild<QAction*>(QStringLiteral("action_save_pdf"));
    auto* print = w.root.findChild<QAction*>(QStringLiteral("action_print"));
    auto* quit = w.root.findChild<QAction*>(QStringLiteral("action_quit"));
    QVERIFY(save && print && quit);
    QVERIFY(w.root.findChild<QAction*>(QStringLiteral("action_index_folder")));
    auto* new_chart = w.root.findChild<QAction*>(QStringLiteral("action_new_chart"));
    QVERIFY(new_chart);
    QCOMPARE(new_chart->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // The New Chart dialog, as the search tab's button opens it.
    QString new_chart_title;
    // Takes the place of running the dialog, which would otherwise block in its own event loop.
    // The hook sees the real dialog, and so its title can be read.
    w.app->run_new_chart_dialog = [&](NewChartDialog& dialog) {
      new_chart_title = dialog.windowTitle();
      return int(QDialog::Rejected);
    };
    new_chart->trigger();
    QVERIFY(!new_chart_title.isEmpty());
    // Opened from the menu, the dialog makes a chart for neither side, so its title must not name
    // one.
    QVERIFY(!new_chart_title.contains(QStringLiteral("Boy")));
    QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Asks whether the key is among the shortcuts and not whether it is the only one, because the
    // platform may add its own Quit key.
    QVERIFY(quit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    QVERIFY(!save->isEnabled());
    QVERIFY(!print->isEnabled());

    // Edit > Settings is the Settings button's dialog.
    w.root.findChild<QAction*>(QStringLiteral("action_settings"))->trigger();
    QCOMPARE(w.dialogs.settings_requests.size(), std::size_t{1});

    // F1 opens the About box. The checks on it look for the program's version and for the licence
    // and the Swiss Ephemeris credit.
    QTest::keyClick(&w.root, Qt::Key_F1);
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].title, std::string("About Orvanel"));
    for (const char* part :
         {"Orvanel " ORVANEL_VERSION, "AGPL-3.0-or-later", "Swiss Ephemeris", "Astrodienst AG"}) {
      QVERIFY2(w.dialogs.messages[0].text.find(part) != std::string::npos, part);
    }
    w.dialogs.messages.clear();

    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    calculate(w, "a.jhd", "b.jhd");
    QVERIFY(save->isEnabled());
    // No answer is queued, so the save dialog is cancelled. The recorded request is enough to show
    // that the key reached the action.
    QTest::keyClick(&w.root, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.dialogs.file_requests.back().title, std::string("Save Professional Report"));
    QTest::keyClick(&w.root, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!print->isEnabled());  // busy
    w.wait_for_printing();
    QVERIFY(print->isEnabled());
    QCOMPARE(w.system.printed_files.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages.back().title, std::string("Print Job Sent"));

    // Another chart chosen: no report of the old couple from the menu either.
    w.dialogs.file_answers.push_back("a.jhd");
    w.click("girl_browse");
    QVERIFY(!save->isEnabled());
    QVERIFY(!print->isEnabled());

    QTest::keyClick(&w.root, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.root.isVisible());
  }

  // Quit has Ctrl+Q once whatever the platform's own Quit key is (X11 and
  // the desktops give Ctrl+Q, Windows none, macOS Cmd+Q).
  void quit_has_each_key_once() {
    const QKeySequence ctrl_q(Qt::CTRL | Qt::Key_Q);
    const QKeySequence ctrl_w(Qt::CTRL | Qt::Key_W);
    // The platform's keys come first and in their order, and Ctrl+Q is added at the end only if it
    // is missing: Ctrl+W alone becomes Ctrl+W and Ctrl+Q, while a list that already has Ctrl+Q
    // comes back unchanged.
    QCOMPARE(quit_shortcuts({}), QList<QKeySequence>{ctrl_q});
    QCOMPARE(quit_shortcuts({ctrl_q}), QList<QKeySequence>{ctrl_q});
    QCOMPARE(quit_shortcuts({ctrl_w, ctrl_q}), (QList<QKeySequence>{ctrl_w, ctrl_q}));
    QCOMPARE(quit_shortcuts({ctrl_w}), (QList<QKeySequence>{ctrl_w, ctrl_q}));
  }

  // Each key of the menu bar runs its one action: two actions (or one action
  // twice) on a key make Qt take it as ambiguous and run neither.
  void every_menu_shortcut_runs_its_one_action() {
    WorkingDirectory cwd;
    Window w;
    QApplication::setActiveWindow(&w.root);
    QVERIFY(QTest::qWaitForWindowActive(&w.root));
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    calculate(w, "a.jhd", "b.jhd");
    // One of the keys opens the New Chart dialog, which would block the loop below if it really
    // ran. The actions that ask through the scripted dialogs are simply cancelled.
    w.app->run_new_chart_dialog = [](NewChartDialog&) { return int(QDialog::Rejected); };

    std::vector<std::pair<QKeySequence, QAction*>> keys;
    // The search goes through submenus too, since findChildren is recursive. An action with two
    // keys gives two entries, so both are pressed.
    for (QAction* action : w.root.menuBar()->findChildren<QAction*>()) {
      for (const QKeySequence& key : action->shortcuts()) keys.emplace_back(key, action);
    }
    QVERIFY(keys.size() >= 5);
    // Compares every pair once. A key appearing twice is caught whether it belongs to two actions
    // or is listed twice by one.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      for (std::size_t j = i + 1; j < keys.size(); ++j) {
        QVERIFY2(keys[i].first != keys[j].first, qPrintable(keys[i].first.toString()));
      }
    }
    // Quit last: it closes the window.
    std::stable_partition(keys.begin(), keys.end(), [](const auto& key) {
      return key.second->objectName() != QStringLiteral("action_quit");
    });
    for (const auto& [key, action] : keys) {
      // The spy counts the action's own signal, so it is the key that is tested and not the
      // effect. Zero means an ambiguous or disabled shortcut.
      QSignalSpy ran(action, &QAction::triggered);
      QTest::keySequence(&w.root, key);
      QVERIFY2(ran.count() == 1, qPrintable(key.toString() + " " + action->objectName()));
      // Printing disables its action until the job is over, so it is allowed to finish before the
      // next key.
      if (action->objectName() == QStringLiteral("action_print")) w.wait_for_printing();
    }
    QVERIFY(!w.root.isVisible());
  }

  // Porutham's least count is chosen from a list, so no number outside 5 to 7
  // can be typed and taken for another.
  void the_least_porutham_count_is_one_of_five_six_seven() {
    WindowSettings current;
    current.rules.porutham.minimum = 5;
    SettingsDialog dialog(current);
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("porutham_minimum_box"));
    QVERIFY(box);
    QVERIFY(!box->isEditable());
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentText(), QStringLiteral("5 of 10"));
    QCOMPARE(dialog.chosen().rules.porutham.minimum, 5);
    // The entries stand for 5, 6 and 7 in that order, so index 2 is 7. The dialog must give back
    // the number and not the index.
    box->setCurrentIndex(2);
    QCOMPARE(dialog.chosen().rules.porutham.minimum, 7);
  }

  // Every drop-down list draws its current and hovered entries readably:
  // the entry's text stands out from the entry's background.
  void drop_down_entries_show_their_text() {
    WorkingDirectory cwd;
    Window w;  // the window's style sheet
    // Built from default settings, since only the drawing of the lists matters here and not which
    // entries are chosen.
    SettingsDialog dialog(WindowSettings{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Pixels far from the entry's commonest colour, inside any border lines.
    const auto text_pixels = [](QAbstractItemView* view, int row) {
      const QRect rect = view->visualRect(view->model()->index(row, 0));
      const QImage shot = view->viewport()->grab(rect).toImage();
      std::map<QRgb, int> counts;
      for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
      }
      const QColor background(
          std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
          })->first);
      int differing = 0;
      for (int y = 3; y < shot.height() - 3; ++y) {
        for (int x = 3; x < shot.width() - 3; ++x) {
          if (std::abs(shot.pixelColor(x, y).lightness() - background.lightness()) > 90) {
            ++differing;
          }
        }
      }
      return differing;
    };
    for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
      box->showPopup();
      QAbstractItemView* view = box->view();
      QVERIFY(QTest::qWaitForWindowExposed(view->window()));
      const int current = box->currentIndex();
      QVERIFY2(text_pixels(view, current) > 20, qPrintable(box->objectName()));
      // Needs an entry other than the current one: the second if the first is current, otherwise
      // the first.
      const int other = current == 0 ? 1 : 0;
      QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(other, 0)).center());
      // Makes the entry current in the view directly, so the check does not hang on the simulated
      // mouse movement arriving. The box's own choice is not made by this.
      view->setCurrentIndex(view->model()->index(other, 0));  // as the pointer makes it
      QApplication::processEvents();
      QVERIFY2(text_pixels(view, other) > 20, qPrintable(box->objectName()));
      box->hidePopup();
    }
  }

  // Enter and Return press a focused button; Tab leaves the remarks box.
  void keyboard_presses_buttons_and_tab_leaves_the_remarks() {
    WorkingDirectory cwd;
    Window w;
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    calculate(w, "a.jhd", "b.jhd");
    QApplication::setActiveWindow(&w.root);
    QVERIFY(QTest::qWaitForWindowActive(&w.root));
    // Save and Print come after Calculate and stay enabled because the Browse clicks before them
    // have no answer queued: a cancelled choice does not withdraw the result.
    for (const char* name :
         {"boy_browse", "girl_browse", "calculate_btn", "export_btn", "print_btn"}) {
      // Return is the main key and Enter the one on the number pad. Qt reports them as different
      // keys, so both have to be handled.
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* button = w.find<QPushButton>(name);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY2(button->hasFocus(), name);
        QSignalSpy pressed(button, &QPushButton::clicked);
        QTest::keyClick(button, key);
        QVERIFY2(pressed.count() == 1, name);
        // Print is pressed twice, once for each key, and the second press would meet a disabled
        // button without the wait. For the other buttons nothing is running.
        w.wait_for_printing();  // the print button is busy until then
      }
    }
    auto* remarks = w.find<QPlainTextEdit>("notes_text");
    remarks->setPlainText(QStringLiteral("Gem: pearl"));
    remarks->setFocus(Qt::TabFocusReason);
    QVERIFY(remarks->hasFocus());
    QTest::keyClick(remarks, Qt::Key_Tab);
    QVERIFY(!remarks->hasFocus());
    // The unchanged text shows that Tab moved the focus without also putting a tab character into
    // the remarks.
    QCOMPARE(remarks->toPlainText(), QStringLiteral("Gem: pearl"));
  }

  // Every control that Tab reaches looks different with the keyboard focus
  // on it, and Tab reaches nothing that does not show.
  void every_tab_stop_shows_a_focus_ring() {
    WorkingDirectory cwd;
    Window w;
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    // With a result on show the report buttons are enabled; disabled ones would be skipped by Tab
    // and never be looked at.
    calculate(w, "a.jhd", "b.jhd");
    QApplication::setActiveWindow(&w.root);
    QVERIFY(QTest::qWaitForWindowActive(&w.root));
    auto* notebook = w.find<QTabWidget>("notebook");
    for (int tab = 0; tab < notebook->count(); ++tab) {
      notebook->setCurrentIndex(tab);
      settle();
      // Each tab holds a scroll area and the controls sit on the widget inside it, so that widget
      // is the one whose descendants count as part of the page.
      QWidget* page = static_cast<QScrollArea*>(notebook->widget(tab))->widget();
      notebook->tabBar()->setFocus(Qt::TabFocusReason);
      std::vector<QWidget*> stops;
      // Walks forward from the tab bar until the focus comes back there or reaches a control
      // already seen, which ends the walk even if the chain closes without passing the tab bar.
      // Sixty steps are the upper bound.
      for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == notebook->tabBar() || std::find(stops.begin(), stops.end(), now) != stops.end())
          break;
        // A stop outside the page or not visible means the focus has gone somewhere the user can't
        // see.
        QVERIFY2(page->isAncestorOf(now) && now->isVisible(),
                 qPrintable(QString::fromLatin1(now->metaObject()->className()) + QLatin1Char(' ') +
                            now->objectName()));
        stops.push_back(now);
      }
      QVERIFY(!stops.empty());
      for (QWidget* control : stops) {
        // Puts the focus back on the tab bar first, so that every control has a picture without
        // it. The same control is then focused and drawn again, and the two pictures must differ
        // in at least one pixel.
        notebook->tabBar()->setFocus(Qt::TabFocusReason);
        settle();
        const QImage without = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        settle();
        QVERIFY2(control->hasFocus(), qPrintable(control->objectName()));
        const QImage with = control->grab().toImage();
        QVERIFY2(with != without, qPrintable(control->objectName()));
      }
    }
  }

  // The window can't be made smaller than the size at which both tabs show
  // every widget whole; a window forced smaller anyway (a window manager that
  // ignores the least size, a small screen) scrolls instead of squeezing
  // widgets over one another.
  void the_least_window_size_shows_both_tabs_whole() {
    WorkingDirectory cwd;
    Window w;
    auto* notebook = w.find<QTabWidget>("notebook");
    const QSize least = w.root.minimumSize();
    QVERIFY(!least.isEmpty());
    // Asking for far too small a size makes Qt hold the window at its minimum, which is then the
    // size the pages are checked at.
    w.root.resize(1, 1);
    settle();
    QCOMPARE(w.root.size(), least);
    for (int tab = 0; tab < notebook->count(); ++tab) {
      notebook->setCurrentIndex(tab);
      settle();
      auto* area = qobject_cast<QAbstractScrollArea*>(notebook->widget(tab));
      QVERIFY(area);
      QWidget* page = static_cast<QScrollArea*>(area)->widget();
      const QStringList faults = layout_faults(page);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
      // A scroll bar here would mean the page needs more room than the least size gives it, even
      // if no widgets overlap.
      QVERIFY(!area->verticalScrollBar()->isVisible());
      QVERIFY(!area->horizontalScrollBar()->isVisible());
    }

    // Takes the limit away, which stands for a window manager that ignores it; otherwise the
    // resize to 800 by 600 could be held back. Scroll bars are allowed now, but the page inside
    // must still have no layout faults.
    w.root.setMinimumSize(0, 0);
    w.root.resize(800, 600);
    settle();
    QCOMPARE(w.root.size(), QSize(800, 600));
    for (int tab = 0; tab < notebook->count(); ++tab) {
      notebook->setCurrentIndex(tab);
      settle();
      QWidget* page = notebook->widget(tab);
      if (auto* area = qobject_cast<QScrollArea*>(page)) page = area->widget();
      const QStringList faults = layout_faults(page);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
  }

  // The window opens at 1150 by 850 where the screen has room for it, and
  // never larger than the screen, frame included.
  void the_first_size_fits_the_screen() {
    const QSize least(900, 600);
    // The height allowed is the room less 40 for the frame, at most 850. A room of 690 gives 650
    // and one of 738 gives 698, while 1040 leaves 1000 and so the full 850. In the last case 560
    // would leave 520, below the least height of 600, and 800 is below the least width of 900, so
    // the least size wins.
    const struct {
      QSize room, size;
    } cases[] = {
        {{1920, 1040}, {1150, 850}},  // 1920 by 1080 less a panel
        {{1280, 690}, {1150, 650}},   // the same screen at 150%
        {{1366, 738}, {1150, 698}},   // a laptop
        {{800, 560}, least},          // smaller than the window can be: its least size
    };
    for (const auto& c : cases) QCOMPARE(first_window_size(c.room, least), c.size);
  }

  // The window fits a 1280 by 720 screen (1920 by 1080 at 150%, a 1366 by
  // 768 laptop), its frame included; there every page is whole and the
  // result table, not the Dosha Exceptions box, takes the height left.
  void every_tab_fits_a_1280_by_720_screen() {
    WorkingDirectory cwd;
    Window w;
    auto* notebook = w.find<QTabWidget>("notebook");
    const QSize least = w.root.minimumSize();
    // A title bar and borders take some 40 pixels.
    QVERIFY2(least.width() <= 1260 && least.height() <= 680,
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    w.charts["a.jhd"] = chart_with_moon("a.jhd", 61.0);
    w.charts["b.jhd"] = chart_with_moon("b.jhd", 77.67);
    calculate(w, "a.jhd", "b.jhd");
    w.root.resize(1260, 680);
    settle();
    // Every page whole there, the Birth Charts with the couple's charts too.
    for (int tab = 0; tab < notebook->count(); ++tab) {
      notebook->setCurrentIndex(tab);
      settle();
      auto* area = static_cast<QScrollArea*>(notebook->widget(tab));
      QVERIFY2(!area->verticalScrollBar()->isVisible(), qPrintable(area->objectName()));
      const QStringList faults = layout_faults(area->widget());
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
    // Back to the first tab before measuring, because a page is laid out for the new size when it
    // is shown.
    notebook->setCurrentIndex(0);
    settle();
    auto* table = w.find<QTreeWidget>("tree");
    auto* doshas = w.find<QPlainTextEdit>("dosha_exceptions");
    const int row = table->visualItemRect(table->topLevelItem(0)).height();
    // Eight rows are the least that should be visible without scrolling. The row height is
    // measured, so the check holds if the rows are made taller.
    QVERIFY2(table->viewport()->height() >= 8 * row, qPrintable(QString::number(table->height())));
    // Beside the remarks, as high as they are.
    QCOMPARE(doshas->height(), w.find<QPlainTextEdit>("notes_text")->height());
    const int table_at_least = table->height();
    w.root.resize(1600, 1060);
    settle();
    // The window has grown by 380 in height, from 680 to 1060. At least 300 of that must go to the
    // table, which leaves little for the other parts of the page.
    QVERIFY(table->height() >= table_at_least + 300);
  }

  // A report that can't be written leaves the file it was to replace.
  void a_failed_save_keeps_the_old_report() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    const std::filesystem::path old_report = cwd.path() / "couple.pdf";
    write_file(old_report, "%PDF- the earlier report");
    w.dialogs.file_answers.push_back(old_report.string());
    {
      // The limit makes writing stop after 512 bytes, far less than a report needs, as a full disk
      // would. It lives in a block of its own, so it is gone before the checks below read any
      // files.
      FileSizeLimit full_disk(512);
      w.click("export_btn");
    }
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].title, std::string("Export Error"));
    QVERIFY(w.dialogs.messages[0].text.starts_with("PDF generation failed:\nCan't write the file " +
                                                   old_report.string()));
    std::ifstream in(old_report, std::ios::binary);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}),
             std::string("%PDF- the earlier report"));
    // One PDF in the folder means no temporary report was left under a second name; the count of
    // all entries after it covers names without that ending as well.
    QCOMPARE(pdf_count(QString::fromStdString(cwd.path().string())), std::size_t{1});
    QCOMPARE(std::distance(std::filesystem::directory_iterator(cwd.path()),
                           std::filesystem::directory_iterator()),
             std::ptrdiff_t{2});  // the report and the index database, nothing half-written
  }

  // A file the user may not write is refused in the save dialog's turn, and
  // the dialog comes back for another name.
  void a_read_only_file_is_refused_and_the_user_chooses_again() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    const std::filesystem::path locked = cwd.path() / "r.pdf";
    write_file(locked, "kept");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    const std::filesystem::path other = cwd.path() / "other";  // the suffix is added
    // Two answers for a single click: the first is refused and the second is used when the dialog
    // comes back. With only one queued, the second dialog would count as cancelled.
    w.dialogs.file_answers.push_back(locked.string());
    w.dialogs.file_answers.push_back(other.string());
    const std::size_t asked = w.dialogs.file_requests.size();
    w.click("export_btn");
    // Exactly two more dialogs, so the refusal comes before anything is rendered or written and
    // the accepted name is not asked for again.
    QCOMPARE(w.dialogs.file_requests.size(), asked + 2);
    QVERIFY(w.dialogs.messages.size() >= 2);
    QCOMPARE(w.dialogs.messages[0],
             (ShownMessage{"warning", "Save Professional Report",
                           "r.pdf is read-only: nothing was written. Choose another name or "
                           "folder."}));
    // The messages come in order, the refusal and then the success, and more may follow the
    // second.
    QCOMPARE(w.dialogs.messages[1].title, std::string("Success"));
    std::ifstream in(locked, std::ios::binary);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), std::string("kept"));
    QVERIFY(std::filesystem::exists(cwd.path() / "other.pdf"));
  }

  // The remarks are trimmed by the same rule as the report's lines and the
  // chart readers: the information separators count as white space too.
  void remarks_are_trimmed_of_unicode_white_space() {
    WorkingDirectory cwd;
    Window w;
    auto* remarks = w.find<QPlainTextEdit>("notes_text");
    // Has U+001F, U+3000 and a space in front, and U+2003 and U+001C behind. All of them go, while
    // the blank line in the middle stays, since only the ends are trimmed.
    remarks->setPlainText(
        QString::fromUtf8("\u001f\u3000 Gem: pearl\n\nFast on Monday\u2003\u001c"));
    QCOMPARE(w.app->matchmaking_tab().remarks(), std::string("Gem: pearl\n\nFast on Monday"));
    // Nothing but white space, including a no-break space, trims to an empty string, so such
    // remarks count as none.
    remarks->setPlainText(QString::fromUtf8("\u001e\u00a0\n\u3000"));
    QCOMPARE(w.app->matchmaking_tab().remarks(), std::string());
  }

  void dosha_exceptions_are_listed_under_the_table() {
    WorkingDirectory cwd;
    Window w;
    auto* box = w.find<QPlainTextEdit>("dosha_exceptions");
    QVERIFY(box->toPlainText().isEmpty());
    // Ashwini and Ardra, both Adi: the Nadi dosha stands; both have Mars in
    // the 4th from an Aries Lagna.
    w.charts["boy.jhd"] = chart_with_moon("boy.jhd", 5);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", 70);
    calculate(w, "boy.jhd", "girl.jhd");
    QCOMPARE(box->toPlainText(), QStringLiteral("Nadi: stands\n"
                                                "Mangal (boy): exceptions apply\n"
                                                "    K1: Both partners have Mangal dosha.\n"
                                                "Mangal (girl): exceptions apply\n"
                                                "    K1: Both partners have Mangal dosha."));
  }

  void the_south_indian_tradition_adds_the_poruthams_under_the_grid() {
    WorkingDirectory cwd;
    Window w;
    w.charts["boy.jhd"] = chart_with_moon("boy.jhd", 5);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", 70);
    calculate(w, "boy.jhd", "girl.jhd");
    auto* tree = w.find<QTreeWidget>("tree");
    const int grid_rows = tree->topLevelItemCount();
    QCOMPARE(grid_rows, 23);

    WindowSettings south;
    south.rules.tradition = MatchingTradition::SOUTH;
    south.rules.porutham.minimum = 5;
    w.dialogs.settings_answers.push_back(south);
    // Accepting the dialog stores the rules and works out the result on show again. Calculate is
    // not pressed here, yet the rows below must already be there.
    w.click("settings_btn");
    QCOMPARE(read_setting(w.app->database(), MATCHING_TRADITION_KEY),
             std::optional<std::string>("south"));
    QCOMPARE(read_setting(w.app->database(), PORUTHAM_MINIMUM_KEY),
             std::optional<std::string>("5"));
    const PersonChart& boy = w.charts["boy.jhd"];
    const PersonChart& girl = w.charts["girl.jhd"];
    // Worked out from the same moon signs and stars with the same rules, so the check is that the
    // rows are passed on whole and in order, following the grid.
    const std::vector<GridRow> rows =
        porutham_rows(compute_porutham(boy.moon_sign, boy.nakshatra_idx, girl.moon_sign,
                                       girl.nakshatra_idx, south.rules.porutham),
                      south.rules.porutham);
    QCOMPARE(tree->topLevelItemCount(), grid_rows + static_cast<int>(rows.size()));
    QCOMPARE(tree->topLevelItem(grid_rows)->text(0),
             QStringLiteral("==== PORUTHAM (SOUTH INDIAN) ===="));
    // Starts at 1 because row 0 is the section heading, whose caption is built differently and is
    // checked just above.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const QTreeWidgetItem* item = tree->topLevelItem(grid_rows + static_cast<int>(i));
      QCOMPARE(item->text(0).toStdString(), rows[i].parameter);
      QCOMPARE(item->text(1).toStdString(), rows[i].value);
      QCOMPARE(item->text(2).toStdString(), rows[i].interpretation);
    }
    // Both Stree Deergha lines say which count they grade by.
    int north = 0;
    int south_count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      const QString interpretation = tree->topLevelItem(i)->text(2);
      // A bool adds 0 or 1, so both lines are counted in one pass. Each count must be found once,
      // which rules out a row shown twice.
      north += interpretation.contains(QStringLiteral("North Indian count: above 9 needed"));
      south_count += interpretation.contains(QStringLiteral("South Indian count: above 7 needed"));
    }
    QCOMPARE(north, 1);
    QCOMPARE(south_count, 1);
  }

  void settings_choose_the_tables_and_rescore_the_result_on_show() {
    WorkingDirectory cwd;
    Window w;
    // Shatabhisha boy, Hasta girl: both Adi and both Kantha in the classical
    // tables; not so in the older ones.
    w.charts["boy.jhd"] = chart_with_moon("boy.jhd", 311.67);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", 165);
    calculate(w, "boy.jhd", "girl.jhd");
    auto* notice = w.find<QLabel>("tables_notice");
    // isHidden asks whether the label itself was hidden, which does not depend on its tab or
    // window being on show, as isVisible would.
    QVERIFY(notice->isHidden());
    QCOMPARE(w.app->current_result()->final_score,
             match_charts(w.charts["boy.jhd"], w.charts["girl.jhd"]).final_score);

    w.click("settings_btn");  // cancelled: nothing stored
    QCOMPARE(w.dialogs.settings_requests.size(), std::size_t{1});
    QCOMPARE(w.dialogs.settings_requests[0].rules.koota_tables, KootaTables::CLASSICAL);
    // Reading gives an empty optional, not a default value: a cancelled dialog must not write the
    // defaults into the database.
    QVERIFY(!read_setting(w.app->database(), KOOTA_TABLES_KEY));

    WindowSettings older_tables;
    older_tables.rules.koota_tables = KootaTables::ORVANEL_0_1;
    w.dialogs.settings_answers.push_back(older_tables);
    w.click("settings_btn");
    // The stored word differs from the name in the code. Existing databases hold "document", so
    // renaming it would make those settings unknown.
    QCOMPARE(read_setting(w.app->database(), KOOTA_TABLES_KEY),
             std::optional<std::string>("document"));
    const MatchResult older =
        match_charts(w.charts["boy.jhd"], w.charts["girl.jhd"], KootaTables::ORVANEL_0_1);
    QCOMPARE(w.app->current_result()->final_score, older.final_score);
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), QStringLiteral("Nadi and Rajju: tables of Orvanel 0.1"));
    QCOMPARE(w.find<QLabel>("summary_lbl")->text().split(QLatin1Char('\n'))[0],
             QStringLiteral("Final Compatibility Score: 66.7 / 100"));

    w.click("settings_btn");  // opens on what is stored
    QCOMPARE(w.dialogs.settings_requests.back().rules.koota_tables, KootaTables::ORVANEL_0_1);
    // Accepting the default settings must undo the former choice completely. The score goes from
    // 66.7 back to 42.6 and the notice disappears, again without pressing Calculate.
    w.dialogs.settings_answers.push_back(WindowSettings{});
    w.click("settings_btn");
    QVERIFY(notice->isHidden());
    QCOMPARE(w.find<QLabel>("summary_lbl")->text().split(QLatin1Char('\n'))[0],
             QStringLiteral("Final Compatibility Score: 42.6 / 100"));
  }

  void settings_dialog_holds_every_counting_rule() {
    WindowSettings current;
    // Pairs each rule's stored name with one of its values other than the default. A new counting
    // rule needs an entry here, and its box in the dialog must be named after the rule with "_box"
    // added.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"tara_count", "from_girl"},
                                                          {"vashya_signs", "half"},
                                                          {"gana_table", "boy_row"},
                                                          {"mangal_houses", "1,2,4,7,8,12"},
                                                          {"mangal_from", "lagna_moon_venus"},
                                                          {"dosha_points", "restored"},
                                                          {"gana_exception_after", "14"},
                                                          {"vedha_pairs", "thirteen"}}) {
      // The rules pile up in this one object over the loop, to be checked together at the end,
      // while each pass also tries its rule alone in a dialog of its own. A false return would
      // mean the name or the value is unknown.
      QVERIFY(set_rule(current.rules, name, value));
      SettingsDialog defaults(WindowSettings{});
      auto* box = defaults.findChild<QComboBox*>(QString::fromLatin1(name) + "_box");
      QVERIFY2(box != nullptr, name);
      QCOMPARE(box->currentIndex(), 0);  // the default first
      // The box is searched by the stored value kept with each entry and not by its caption. A
      // value missing from the list gives index -1, and the rules compared below would not match.
      box->setCurrentIndex(box->findData(QString::fromLatin1(value)));
      MatchRules one;
      set_rule(one, name, value);
      // Compares the whole set of rules, so a box that also changed some other rule would be
      // noticed.
      QCOMPARE(defaults.chosen().rules, one);
    }
    // Opened on what is stored, it gives it back.
    SettingsDialog dialog(current);
    QCOMPARE(dialog.chosen().rules, current.rules);
  }

  void counting_rules_rescore_and_are_named_above_the_table() {
    WorkingDirectory cwd;
    Window w;
    // Rohini pada 1 boy, Rohini pada 3 girl: a Nadi dosha that N3 lifts.
    w.charts["boy.jhd"] = chart_with_moon("boy.jhd", 41.5);
    w.charts["girl.jhd"] = chart_with_moon("girl.jhd", 48);
    calculate(w, "boy.jhd", "girl.jhd");
    auto* rules = w.find<QLabel>("rules_notice");
    QVERIFY(rules->isHidden());

    WindowSettings chosen;
    chosen.rules.tara_count = TaraCount::FROM_GIRL;
    chosen.rules.dosha_points = DoshaPoints::RESTORED;
    w.dialogs.settings_answers.push_back(chosen);
    w.click("settings_btn");
    QCOMPARE(read_setting(w.app->database(), TARA_COUNT_KEY),
             std::optional<std::string>("from_girl"));
    QCOMPARE(read_setting(w.app->database(), DOSHA_POINTS_KEY),
             std::optional<std::string>("restored"));
    QCOMPARE(w.app->current_result()->final_score,
             match_charts(w.charts["boy.jhd"], w.charts["girl.jhd"], chosen.rules).final_score);
    QVERIFY(!rules->isHidden());
    // Only the rules that differ from their defaults are named, which is why the label was hidden
    // before either was changed.
    QCOMPARE(rules->text(), QStringLiteral("Rules: Tara counted from the girl's star; Nadi and "
                                           "Bhakoota points restored by an exception"));
    auto* tree = w.find<QTreeWidget>("tree");
    bool restored = false;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = tree->topLevelItem(i);
      // The row is found by its caption and not by its place. If it were missing, the flag would
      // stay false and the check after the loop would fail.
      if (item->text(0) != QStringLiteral("Nadi (8)")) continue;
      QCOMPARE(item->text(1), QStringLiteral("8 / 8"));
      restored = item->text(2).startsWith(QStringLiteral("Restored by exception N3."));
    }
    QVERIFY(restored);

    // A stored value this version does not know is said and not used.
    write_setting(w.app->database(), VASHYA_SIGNS_KEY, "halves");
    calculate(w, "boy.jhd", "girl.jhd");
    QVERIFY(rules->text().contains(
        QStringLiteral("The index holds vashya_signs = \"halves\", which this version does not "
                       "know (vashya_signs is whole or half); the default is used.")));
    // The unknown value falls back to the default, and the calculation goes on with a warning
    // where it might have stopped.
    QCOMPARE(w.app->current_result()->rules().vashya_signs, VashyaSigns::WHOLE);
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

    // Has three lines and two scripts, so storing it must keep the line breaks and the UTF-8 text
    // byte for byte.
    const std::string letterhead =
        "\u092A\u0902\u0921\u093F\u0924 \u0930\u092E\u0947\u0936 Sharma\n12 MG Road, "
        "Bengaluru\nReg. No. JY-118";
    w.dialogs.text_answers.push_back(letterhead);
    w.click("letterhead_btn");
    QCOMPARE(read_setting(w.app->database(), REPORT_LETTERHEAD_KEY), std::optional(letterhead));
    w.click("letterhead_btn");  // opens on what is stored; cancelled again
    QCOMPARE(w.dialogs.text_requests.back().text, letterhead);
    QCOMPARE(read_setting(w.app->database(), REPORT_LETTERHEAD_KEY), std::optional(letterhead));

    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    // Saves under a name of its own each time and reads the file back, so later reports do not
    // overwrite the earlier ones.
    const auto save = [&](const std::string& name) {
      w.dialogs.file_answers.push_back((cwd.path() / name).string());
      w.click("export_btn");
      return orvanel::testing::probe_pdf_file((cwd.path() / name).string());
    };
    const auto headed = save("headed.pdf");
    // The text read out of the PDF joins lines with spaces, so the letterhead's three lines run on
    // into the title. Starting with it shows that nothing stands above it.
    QVERIFY2(headed.raw_text.starts_with(
                 "\u092A\u0902\u0921\u093F\u0924 \u0930\u092E\u0947\u0936 Sharma 12 MG Road, "
                 "Bengaluru Reg. No. JY-118 Professional Vedic Matchmaking Analysis"),
             headed.raw_text.c_str());
    // Heights are measured from the top of the page, so a smaller number is further up: the
    // letterhead has to end before the title begins.
    QVERIFY(headed.find("Sharma")[0]->bottom < headed.find("Professional Vedic")[0]->top);
    QVERIFY(headed.raw_text.find("Signature Date Place") != std::string::npos);

    // The Settings dialog turns the signature line off, and it stays off.
    WindowSettings unsigned_report;
    unsigned_report.report_signature_line = false;
    w.dialogs.settings_answers.push_back(unsigned_report);
    w.click("settings_btn");
    // The recorded request holds the settings the dialog opened with, before the queued answer
    // took effect. It therefore still shows the signature line switched on.
    QVERIFY(w.dialogs.settings_requests.back().report_signature_line);  // on by default
    QCOMPARE(read_setting(w.app->database(), REPORT_SIGNATURE_LINE_KEY),
             std::optional<std::string>("0"));
    QCOMPARE(save("unsigned.pdf").raw_text.find("Signature"), std::string::npos);
    w.click("settings_btn");  // cancelled
    QVERIFY(!w.dialogs.settings_requests.back().report_signature_line);

    // White space alone is not a letterhead. Printed as it stands, it would push the title down
    // under an empty heading.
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
    const std::string notice =
        "No installed font has these characters, so the report shows \"?\" in their place:\n"
        "\u201C\u0378\u201D (U+0378)\n\u201C\u0379\u201D (U+0379)";
    w.dialogs.file_answers.push_back((cwd.path() / "r.pdf").string());
    w.click("export_btn");
    // The success message comes first and the notice second: the report was saved, and the notice
    // just says what it lacks.
    QCOMPARE(w.dialogs.messages.size(), std::size_t{2});
    QCOMPARE(w.dialogs.messages[0].title, std::string("Success"));
    QCOMPARE(w.dialogs.messages[1], (ShownMessage{"warning", "Characters Not Printed", notice}));

    w.dialogs.messages.clear();
    w.click("print_btn");
    w.wait_for_printing();
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{
                 {"info", "Print Job Sent", "The report has been sent to your default printer."},
                 {"warning", "Characters Not Printed", notice}}));

    // Every character printed: no notice.
    w.dialogs.messages.clear();
    // The same Devanagari word without the two unassigned characters, so that any notice now would
    // be about text that can be printed.
    w.find<QPlainTextEdit>("notes_text")->setPlainText(QString::fromUtf8("\u0936\u0941\u092D ok"));
    w.dialogs.file_answers.push_back((cwd.path() / "r2.pdf").string());
    w.click("export_btn");
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].title, std::string("Success"));
  }
};

// Supplies the main function, with a QApplication because the cases need widgets. The class is
// declared in a source file and uses Q_OBJECT, so moc's output for it has to be included after its
// definition.
QTEST_MAIN(MatchmakingTabTest)
#include "matchmaking_tab_test.moc"
