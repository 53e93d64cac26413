/*
 * Tests the birth charts tab through the whole application window, with file and settings dialogs
 * answered from queues filled beforehand. Each test opens its own working directory and window,
 * loads two chart files with calculate, and reads the widgets by object name. Expected values are
 * mostly computed again from the same files through the chart and dasha functions, then compared
 * with the text shown. Stored settings are checked in the window's database, and exported reports
 * by probing the PDF.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "app/common/settings.h"
#include "app/common/test_support.h"
#include "chart/birth_chart.h"
#include "chart/dasha.h"
#include "drawing/birth_chart_view.h"
#include "index/setting_keys.h"
#include "match/match_rules.h"
#include "report/pdf/pdf_probe.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Loads both charts and presses Calculate. An answer is queued just before the click that opens
// its dialog, so the boy's file cannot end up on the girl's side.
void calculate(Window& w, const std::string& boy, const std::string& girl) {
  w.dialogs.file_answers.push_back(boy);
  w.click("boy_browse");
  w.dialogs.file_answers.push_back(girl);
  w.click("girl_browse");
  w.click("calculate_btn");
}

// Exports the report to `file` and counts the pages of what was really written. A calculation must
// have come before, or there is no couple to report on.
int report_pages(Window& w, const std::filesystem::path& file) {
  w.dialogs.file_answers.push_back(file.string());
  w.click("export_btn");
  return probe_pdf_file(file.string()).pages;
}

}  // namespace

// Qt Test runs the private slots below as separate tests, with init before each of them.
class BirthChartsTabTest : public QObject {
  Q_OBJECT

 private slots:
  // The tests compute charts themselves as well as through the window, so the ephemeris must be
  // ready first.
  void init() { setup_ephemeris(); }

  // There from the start with a line saying what to do; filled by a
  // calculation, marked out of date when another chart is chosen.
  void is_there_from_the_start_and_filled_by_a_calculation() {
    // Declared before the window, so the directory outlives it.
    WorkingDirectory cwd;
    Window w;
    auto* tabs = w.find<QTabWidget>("notebook");
    // Remembered to show that the tab is part of the window from the start and that calculations
    // add no further one.
    const int count = tabs->count();
    QCOMPARE(tabs->tabText(3), QStringLiteral(" Birth Charts "));
    QVERIFY(w.app->birth_charts_tab().hint().startsWith(
        QStringLiteral("Choose the boy's and the girl's charts on the Matchmaking tab")));
    w.click("calculate_btn");  // nothing chosen: a warning, no charts
    QVERIFY(w.app->birth_charts_tab().hint().startsWith(QStringLiteral("Choose")));

    const std::string boy = testdata("boy_hyderabad.jhd");
    const std::string girl = testdata("girl_chennai.jhd");
    calculate(w, boy, girl);
    QCOMPARE(tabs->count(), count);
    QCOMPARE(tabs->currentIndex(), 0);  // the result stays in view
    QCOMPARE(w.app->birth_charts_tab().hint(),
             QStringLiteral("The charts of boy_hyderabad and girl_chennai."));
    for (const auto& [name, file] : {std::pair{"boy_positions", boy}, {"girl_positions", girl}}) {
      // With no node setting written, the window is expected to use the mean node, so the
      // comparison chart asks for it by name.
      const BirthChart chart = birth_chart_of(compute_person_chart(file), NodeType::MEAN_NODE);
      const auto rows = drawing::position_rows(chart);
      auto* table = w.find<QTableWidget>(name);
      // Checked before the cells, since the loops below run over the table's own size and would
      // miss absent rows.
      QCOMPARE(table->rowCount(), static_cast<int>(rows.size()));
      for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
          QCOMPARE(table->item(r, c)->text().toStdString(),
                   rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
      }
    }
    // Another chart chosen: out of date until the next calculation.
    w.dialogs.file_answers.push_back(girl);
    // Only the boy's file changes and Calculate is not pressed; choosing alone must mark the
    // charts, and the line still names the old couple.
    w.click("boy_browse");
    QCOMPARE(w.app->birth_charts_tab().hint(),
             QStringLiteral("Out of date: these are the charts of boy_hyderabad and "
                            "girl_chennai. Calculate to see the charts now chosen."));
    // The same two files with the sides swapped, so charts left over from the first calculation
    // would show up as wrong.
    calculate(w, girl, boy);
    QCOMPARE(tabs->count(), count);
    QCOMPARE(w.app->birth_charts_tab().hint(),
             QStringLiteral("The charts of girl_chennai and boy_hyderabad."));
    // Row 0 is the ascendant and column 2 its degree within the sign. The boy's table must now
    // hold the value from the girl's file.
    QCOMPARE(w.find<QTableWidget>("boy_positions")->item(0, 2)->text().toStdString(),
             format_degree_in_sign(compute_person_chart(girl).positions[Body::ASCENDANT]));
  }

  void node_type_setting_chooses_rahu() {
    WorkingDirectory cwd;
    const std::string boy = testdata("boy_hyderabad.jhd");
    const PersonChart person = compute_person_chart(boy);
    // Both values are tried, so a window that ignored the setting would fail for one of them if
    // the two node positions differ in the shown degree.
    for (const char* type : {"mean", "true"}) {
      Window w;
      // Written after the window is open and before Calculate, so the test passes only if the
      // setting is taken up by then.
      write_setting(w.app->database(), NODE_TYPE_KEY, type);
      calculate(w, boy, testdata("girl_chennai.jhd"));
      const BirthChart expected = birth_chart_of(person, node_type_named(type));
      // Row 8 is Rahu, column 2 the degree within its sign.
      QCOMPARE(w.find<QTableWidget>("boy_positions")->item(8, 2)->text().toStdString(),
               format_degree_in_sign(expected[ChartBody::RAHU].longitude));
    }
  }

  void style_and_report_box_are_saved_settings() {
    WorkingDirectory cwd;
    {
      // The inner block closes this window before the next one opens in the same directory, so
      // what the second shows must come from stored settings.
      Window w;
      QVERIFY(!w.find<QCheckBox>("include_charts")->isChecked());  // off by default
      calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
      auto* style = w.find<QComboBox>("chart_style");
      QCOMPARE(style->currentText(), QStringLiteral("South Indian"));
      QCOMPARE(w.app->birth_charts_tab().chart_style(), drawing::ChartStyle::SOUTH_INDIAN);

      // The charts add a page of their own to the report.
      const int plain = report_pages(w, cwd.path() / "plain.pdf");
      QVERIFY(plain >= 1);
      w.click("include_charts");
      QCOMPARE(report_pages(w, cwd.path() / "charts.pdf"), plain + 1);
      // Index 1 is North Indian. Setting it from code emits the same signal as a user's choice,
      // which must reach the tab, the report's options and the database.
      style->setCurrentIndex(1);
      QCOMPARE(w.app->birth_charts_tab().chart_style(), drawing::ChartStyle::NORTH_INDIAN);
      QCOMPARE(w.app->report_charts()->style, drawing::ChartStyle::NORTH_INDIAN);
      QCOMPARE(read_setting(w.app->database(), CHART_STYLE_KEY),
               std::optional<std::string>("north"));
      QCOMPARE(read_setting(w.app->database(), REPORT_CHARTS_KEY), std::optional<std::string>("1"));
    }
    // Same directory, new window: the ticked box and the style must come back without being set
    // again.
    Window again;
    QVERIFY(again.find<QCheckBox>("include_charts")->isChecked());
    calculate(again, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    QCOMPARE(again.find<QComboBox>("chart_style")->currentText(), QStringLiteral("North Indian"));
    again.click("include_charts");
    // With the box cleared there are no chart options for the report at all, not merely a
    // different style.
    QVERIFY(!again.app->report_charts());
    QCOMPARE(read_setting(again.app->database(), REPORT_CHARTS_KEY),
             std::optional<std::string>("0"));
  }

  // Each person's nine mahadashas, each with its nine antardashas and
  // their pratyantardashas, the running ones bold and opened; today's
  // periods and the couple's coinciding changes in words.
  void dasha_tree_and_coinciding_changes() {
    WorkingDirectory cwd;
    Window w;
    const std::string boy = testdata("boy_hyderabad.jhd");
    const std::string girl = testdata("girl_chennai.jhd");
    calculate(w, boy, girl);
    // The expected running periods are worked out for this day, as the tab does for the day of the
    // calculation.
    const auto day = today();
    for (const auto& [name, file] : {std::pair{"boy", boy}, {"girl", girl}}) {
      const VimshottariDasha dasha = vimshottari_dasha(compute_person_chart(file));
      auto* tree = w.find<QTreeWidget>((std::string(name) + "_dasha").c_str());
      QCOMPARE(tree->topLevelItemCount(), 9);
      const std::optional<CurrentDasha> now = dasha_on(dasha, day);
      // A failed check leaves the test here, before `now` is dereferenced below.
      QVERIFY(now);
      for (int i = 0; i < 9; ++i) {
        const DashaPeriod& maha = dasha.mahadashas[static_cast<std::size_t>(i)];
        QTreeWidgetItem* item = tree->topLevelItem(i);
        QCOMPARE(item->text(0).toStdString(), std::string(dasha_lord_name(maha.lord)));
        QCOMPARE(item->text(1).toStdString(), format_date(dasha_date(dasha, maha.start)));
        QCOMPARE(item->text(2).toStdString(), format_date(dasha_date(dasha, maha.end)));
        QCOMPARE(item->childCount(), 9);
        // The third level is sampled at the last antardasha of each mahadasha; nine rows on each
        // level would make 9 + 81 + 729 = 819 in the full tree.
        QCOMPARE(item->child(8)->childCount(), 9);
        QCOMPARE(item->child(0)->text(0), item->text(0));  // its own antardasha first
        // Compared as a whole period and not by lord alone, since antardashas carry the same
        // lords.
        const bool runs = maha == now->mahadasha;
        QCOMPARE(item->font(0).bold(), runs);
        // The other mahadashas must stay closed, so bold and opened go together on this level.
        QCOMPARE(item->isExpanded(), runs);
      }
      const auto label = w.find<QLabel>((std::string(name) + "_dasha_now").c_str())->text();
      QVERIFY2(label.contains(QString::fromStdString(
                   "mahadasha " + std::string(dasha_lord_name(now->mahadasha.lord)) +
                   ", antardasha " + std::string(dasha_lord_name(now->antardasha.lord)))),
               qPrintable(label));
    }
    const QString sandhi = w.find<QLabel>("dasha_sandhi")->text();
    // The explanation is written whether or not changes coincide, so this holds for any day the
    // test runs on. The 12 months are the default window.
    QVERIFY2(sandhi.contains(QStringLiteral("within 12 months of each other")), qPrintable(sandhi));
    QVERIFY(sandhi.contains(QStringLiteral("is a setting")));
  }

  // The Settings dialog's dasha year and window redo the tab and are stored;
  // the report's section can be left out.
  void dasha_settings_redo_the_tab_and_the_report() {
    WorkingDirectory cwd;
    Window w;
    calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    // The tree is refilled and not replaced, so this pointer stays good after the settings change;
    // its items do not and are fetched anew.
    auto* tree = w.find<QTreeWidget>("boy_dasha");
    // With the default year of 365.2425 days, 3.0839 years come to about 1126.4 days, some 16 days
    // more than the 360-day year gives further down.
    QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("1993-04-04"));

    WindowSettings chosen;
    chosen.rules.dasha_year_days = 360;
    chosen.rules.dasha_sandhi_months = 1;
    chosen.report_dasha = false;
    w.dialogs.settings_answers.push_back(chosen);
    // Calculate is not pressed again: accepting the dialog must redo the tab by itself.
    w.click("settings_btn");
    // The request holds what the dialog was opened with, so the old values are expected here and
    // not the chosen ones.
    QCOMPARE(w.dialogs.settings_requests.back().rules.dasha_year_days, 365.2425);
    QCOMPARE(w.dialogs.settings_requests.back().rules.dasha_sandhi_months, 12);
    QVERIFY(w.dialogs.settings_requests.back().report_dasha);
    // 3.0839 years of Mars left at birth: 1110.2 days of 360-day years.
    QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("1993-03-19"));
    QVERIFY(w.find<QLabel>("dasha_sandhi")->text().contains(QStringLiteral("within 1 month of")));
    QCOMPARE(read_setting(w.app->database(), DASHA_YEAR_DAYS_KEY),
             std::optional<std::string>("360"));
    QCOMPARE(read_setting(w.app->database(), DASHA_SANDHI_MONTHS_KEY),
             std::optional<std::string>("1"));
    // Reads the settings back as one value, which also covers fields that this test left at their
    // defaults.
    QCOMPARE(read_window_settings(w.app->database()), chosen);

    // Exports under the given name and looks for the opening words of the dasha section. Separate
    // names keep the second check from reading the first report.
    const auto report_has_dasha = [&](const char* name) {
      const auto file = cwd.path() / name;
      w.dialogs.file_answers.push_back(file.string());
      w.click("export_btn");
      return !probe_pdf_file(file.string()).find("Balance at birth:").empty();
    };
    QVERIFY(!report_has_dasha("without.pdf"));
    // Only this switch changes between the two exports, so the section's appearance can be put
    // down to it.
    chosen.report_dasha = true;
    w.dialogs.settings_answers.push_back(chosen);
    w.click("settings_btn");
    QVERIFY(report_has_dasha("with.pdf"));
  }
};

QTEST_MAIN(BirthChartsTabTest)
#include "birth_charts_tab_test.moc"
