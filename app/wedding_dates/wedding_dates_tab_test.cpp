// The Wedding Dates tab: the Matchmaking tab's couple at a typed place, the
// search in the background with its progress and Cancel, the table and the
// reasons pane as the library found them, the stored rules, the refusals,
// and Save as PDF.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>

#include "app/common/settings.h"
#include "app/common/test_support.h"
#include "atlas/atlas.h"
#include "atlas/data_folders.h"
#include "chart/dasha.h"
#include "muhurta/site.h"
#include "report/pdf/pdf_probe.h"

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Each chart path is used twice: as the answer to the window's file dialog, and directly by
// expected_dates.
const std::string BOY = std::string(ORVANEL_TESTDATA_DIR) + "/boy_hyderabad.jhd";
const std::string GIRL = std::string(ORVANEL_TESTDATA_DIR) + "/girl_chennai.jhd";

// Queues each file before the click that asks for it, so the boy's path has to go in ahead of the
// girl's.
void choose_couple(Window& w) {
  w.dialogs.file_answers.push_back(BOY);
  w.click("boy_browse");
  w.dialogs.file_answers.push_back(GIRL);
  w.click("girl_browse");
}

// Fills in the tab's own controls and presses Find. A refusal is already among the recorded
// messages when this returns, while an accepted search goes on in the worker thread, so callers
// then use wait_for_dates.
void search(Window& w, const QString& place, QDate from, QDate to) {
  w.find<QLineEdit>("wedding_place")->setText(place);
  w.find<QDateEdit>("wedding_from")->setDate(from);
  w.find<QDateEdit>("wedding_to")->setDate(to);
  w.click("wedding_find_btn");
}

// Keeps the event loop turning for up to 120000 ms, two minutes. A plain sleep would not do,
// because the worker's end arrives as a queued signal that is handled only when events are
// processed. The qFatal stops the whole run, as a QVERIFY here would only return from this helper
// and let the test go on.
void wait_for_dates(Window& w) {
  if (!QTest::qWaitFor([&w] { return !w.app->finding_wedding_dates(); }, 120000)) {
    qFatal("search never ended");
  }
}

// What the library finds for the couple at the atlas's Hyderabad.
muhurta::WeddingDates expected_dates(muhurta::MuhurtaRules rules) {
  // Follows the path of OrvanelApp::find_wedding_dates, from the data folder through the atlas to
  // the site, so that both sides reckon for the same place.
  const PlaceData data = place_data_for(QCoreApplication::applicationDirPath().toStdString());
  const muhurta::Site site =
      muhurta::site_at_place(read_atlas(data.atlas_file), data.zoneinfo_folder, "Hyderabad, India");
  // The range is fixed to the whole of 2027, so a test comparing with this result has to search
  // from 1 January to 31 December 2027.
  return muhurta::find_wedding_dates(compute_person_chart(BOY), compute_person_chart(GIRL),
                                     {site, 2027y / 1 / 1, 2027y / 12 / 31, rules});
}

}  // namespace

class WeddingDatesTabTest : public QObject {
  Q_OBJECT

 private slots:
  // expected_dates reckons on the test's own thread, and the ephemeris is set up per thread, so
  // the worker's own setup does not serve here.
  void initTestCase() { setup_ephemeris(); }

  void the_couple_is_needed_first() {
    WorkingDirectory cwd;
    Window w;
    search(w, QStringLiteral("Hyderabad, India"), QDate(2027, 1, 1), QDate(2027, 12, 31));
    // A failed QCOMPARE returns from the test, so the index 0 below is read only when there is
    // exactly one message.
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].title, std::string("Missing Data"));
    QVERIFY(!w.app->finding_wedding_dates());
  }

  // The table, the pane and the stored dates are the library's, day by day.
  void the_days_found_are_listed_with_their_windows_and_reasons() {
    // Declared before the window and so destroyed after it.
    WorkingDirectory cwd;
    Window w;
    choose_couple(w);
    search(w, QStringLiteral("Hyderabad, India"), QDate(2027, 1, 1), QDate(2027, 12, 31));
    // Checked before any wait: the end of the search is a queued signal, so the tab still shows
    // the running state here.
    QVERIFY(w.app->finding_wedding_dates());
    QVERIFY(w.find<QPushButton>("wedding_cancel_btn")->isEnabled());
    QVERIFY(!w.find<QPushButton>("wedding_find_btn")->isEnabled());
    wait_for_dates(w);
    QCOMPARE(w.dialogs.messages, std::vector<ShownMessage>{});
    QCOMPARE(w.find<QLabel>("wedding_couple")->text(),
             QStringLiteral("Boy: boy_hyderabad.jhd   \u00B7   Girl: girl_chennai.jhd"));

    // Default rules, because this test leaves the window's stored settings untouched.
    const muhurta::WeddingDates expected = expected_dates({});
    auto* table = w.find<QTableWidget>("wedding_table");
    QCOMPARE(table->rowCount(), static_cast<int>(expected.days.size()));
    // Without a row the loop below would check nothing, and days[0] further down would not exist.
    QVERIFY(table->rowCount() > 0);
    for (int row = 0; row < table->rowCount(); ++row) {
      const muhurta::WeddingDay& day = expected.days[static_cast<std::size_t>(row)];
      QCOMPARE(table->item(row, 0)->text(),
               QString::fromStdString(format_date(day.panchanga.date)));
      // Column 4 has one line per window, so three windows give two line breaks. A day without
      // windows would expect -1 and fail.
      QCOMPARE(table->item(row, 4)->text().count(QLatin1Char('\n')),
               static_cast<int>(day.windows.size()) - 1);
    }
    // 2027 has 365 days with both ends counted, so the total also proves that each day was either
    // accepted or rejected. The place is the atlas's full label, not the text typed.
    QCOMPARE(w.find<QLabel>("wedding_status")->text(),
             QStringLiteral("%1 of 365 days pass at Hyderabad, Telangana, India")
                 .arg(expected.days.size()));
    // The first day is selected, its reasons beside it; the box lists the rest.
    auto* reasons = w.find<QPlainTextEdit>("wedding_reasons");
    QVERIFY(reasons->toPlainText().startsWith(
        QString::fromStdString(format_date(expected.days[0].panchanga.date))));
    QVERIFY(reasons->toPlainText().contains(QStringLiteral("Boy Tarabala: ")));
    w.find<QCheckBox>("wedding_rejected_box")->setChecked(true);
    // Each rejected day's line ends in a line break, so the count equals the number of days, not
    // one less.
    QCOMPARE(reasons->toPlainText().count(QLatin1Char('\n')),
             static_cast<int>(expected.rejected.size()));
    QVERIFY(reasons->toPlainText().startsWith(QString::fromStdString(
        format_date(expected.rejected[0].date) + "  " + expected.rejected[0].reason)));

    // Save as PDF: the list with the couple, the place and the days.
    const std::string pdf = (fs::path(cwd.path()) / "dates.pdf").string();
    // The path already ends in .pdf, so the app adds no extension and the file is found under this
    // name.
    w.dialogs.file_answers.push_back(pdf);
    w.click("wedding_pdf_btn");
    QVERIFY(fs::exists(pdf));
    const PdfProbe probe = probe_pdf_file(pdf);
    QVERIFY(!probe.find("Wedding Dates").empty());
    QVERIFY(!probe.find("Hyderabad, Telangana, India").empty());
    QCOMPARE(w.dialogs.messages.back().title, std::string("Save as PDF"));
  }

  // The rules stored by the Settings dialog are the ones the search uses.
  void the_stored_rules_are_used() {
    WorkingDirectory cwd;
    Window w;
    // Stored after the window is open but before Find: the rules are read anew for each search.
    WindowSettings settings = read_window_settings(w.app->database());
    settings.muhurta.abhijit_fallback = false;
    write_window_settings(w.app->database(), settings);
    choose_couple(w);
    search(w, QStringLiteral("Hyderabad, India"), QDate(2027, 1, 1), QDate(2027, 12, 31));
    wait_for_dates(w);
    muhurta::MuhurtaRules rules;
    rules.abhijit_fallback = false;
    // Two sets of rules could happen to pass the same number of days, so the rules kept with the
    // shown search are compared as well.
    QCOMPARE(w.find<QTableWidget>("wedding_table")->rowCount(),
             static_cast<int>(expected_dates(rules).days.size()));
    QCOMPARE(w.app->shown_wedding_dates()->search.rules, rules);
    QCOMPARE(read_window_settings(w.app->database()).muhurta, rules);
  }

  void cancel_and_refusals() {
    WorkingDirectory cwd;
    Window w;
    choose_couple(w);
    // Three full years, 1096 days with the leap day of 2028, are accepted and leave the search
    // plenty to do when Cancel is clicked.
    search(w, QStringLiteral("Hyderabad, India"), QDate(2027, 1, 1), QDate(2029, 12, 31));
    QVERIFY(w.app->finding_wedding_dates());
    w.click("wedding_cancel_btn");
    wait_for_dates(w);
    QCOMPARE(w.find<QLabel>("wedding_status")->text(),
             QStringLiteral("Cancelled; the dates shown before are kept."));
    // No search has finished in this window, so cancelling leaves no dates to show and nothing to
    // save.
    QVERIFY(!w.app->shown_wedding_dates());
    QVERIFY(!w.find<QPushButton>("wedding_pdf_btn")->isEnabled());

    // More than three years, and a place the atlas lacks: each said in a box.
    search(w, QStringLiteral("Hyderabad, India"), QDate(2027, 1, 1), QDate(2031, 1, 1));
    // A refused range starts no worker, so its message can be read without waiting.
    QCOMPARE(w.dialogs.messages.back().title, std::string("Find Wedding Dates"));
    QVERIFY(w.dialogs.messages.back().text.find("longer than 3 years") != std::string::npos);
    // The range is a short one here, because the range is checked before the place is looked up.
    search(w, QStringLiteral("Atlantis, Nowhere"), QDate(2027, 1, 1), QDate(2027, 2, 1));
    QVERIFY(w.dialogs.messages.back().text.find("no place \"Atlantis, Nowhere\"") !=
            std::string::npos);
    QVERIFY(!w.app->finding_wedding_dates());
  }

  // Closing the window mid-search stops it and reports nothing.
  void a_window_closed_mid_search() {
    WorkingDirectory cwd;
    // Held by pointer so that the window can be destroyed at a chosen moment inside the test.
    auto w = std::make_unique<Window>();
    choose_couple(*w);
    search(*w, QStringLiteral("Hyderabad, India"), QDate(2027, 1, 1), QDate(2029, 12, 31));
    QVERIFY(w->app->finding_wedding_dates());
    // The worker's destructor cancels the search and joins its thread. The test passes when this
    // returns without a hang or a crash.
    w.reset();
  }
};

QTEST_MAIN(WeddingDatesTabTest)
#include "wedding_dates_tab_test.moc"
