/*
 * Tests the charts tab through a whole application window. File answers are queued and buttons
 * clicked to run a calculation, then widgets are looked up by object name and their contents
 * checked. Expected cell texts are computed with the same chart functions instead of being written
 * out. Each test creates its WorkingDirectory before a Window, so the directory outlives the
 * window that works in it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "app/test_support.h"
#include "chart/birth_chart.h"
#include "drawing/birth_chart_view.h"
#include "report/pdf_probe.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Each answer is queued just before the click that uses it, so the boy's file must come first.
void calculate(Window& w, const std::string& boy, const std::string& girl) {
  w.dialogs.file_answers.push_back(boy);
  w.click("boy_browse");
  w.dialogs.file_answers.push_back(girl);
  w.click("girl_browse");
  w.click("calculate_btn");
}

// Exports a report to `file` and returns its page count, which tells whether the charts were
// included: 1 page without them, 2 with them.
int report_pages(Window& w, const std::filesystem::path& file) {
  w.dialogs.file_answers.push_back(file.string());
  w.click("export_btn");
  return probe_pdf_file(file.string()).pages;
}

}  // namespace

class BirthChartsTabTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { setup_ephemeris(); }

  void appears_after_a_calculation_with_both_tables() {
    WorkingDirectory cwd;
    Window w;
    auto* tabs = w.find<QTabWidget>("notebook");
    // The count before the calculation is also the index the new tab gets when it is added at the
    // end.
    const int before = tabs->count();
    QVERIFY(w.app->birth_charts_tab() == nullptr);
    w.click("calculate_btn");  // nothing chosen: a warning, no charts
    QVERIFY(w.app->birth_charts_tab() == nullptr);

    const std::string boy = testdata("boy_hyderabad.jhd");
    const std::string girl = testdata("girl_chennai.jhd");
    calculate(w, boy, girl);
    QCOMPARE(tabs->count(), before + 1);
    QCOMPARE(tabs->tabText(before), QStringLiteral(" Birth Charts "));
    QCOMPARE(tabs->currentIndex(), 0);  // the result stays in view
    // Each table is checked against its own file, so swapped sides would show up.
    for (const auto& [name, file] : {std::pair{"boy_positions", boy}, {"girl_positions", girl}}) {
      // No node setting has been written in this test, so the mean node is expected as the
      // default.
      const BirthChart chart =
          birth_chart_of(process_person_matchmaking(file), NodeType::MEAN_NODE);
      const auto rows = drawing::position_rows(chart);
      auto* table = w.find<QTableWidget>(name);
      QCOMPARE(table->rowCount(), static_cast<int>(rows.size()));
      for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
          QCOMPARE(table->item(r, c)->text().toStdString(),
                   rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
      }
    }
    // A second calculation reuses the tab.
    calculate(w, girl, boy);
    // The files were given the other way round, so the boy's table must now hold the chart from
    // the girl's file. Row 0, column 2 is the ascendant's degree.
    QCOMPARE(tabs->count(), before + 1);
    QCOMPARE(w.find<QTableWidget>("boy_positions")->item(0, 2)->text().toStdString(),
             format_degree_in_sign(process_person_matchmaking(girl).positions[Body::ASCENDANT]));
  }

  void node_type_setting_chooses_rahu() {
    WorkingDirectory cwd;
    const std::string boy = testdata("boy_hyderabad.jhd");
    const PersonChart person = process_person_matchmaking(boy);
    for (const char* type : {"mean", "true"}) {
      Window w;
      // Written after the window was built, so the test passes only if a calculation picks up a
      // setting changed since start-up.
      write_setting(w.app->database(), NODE_TYPE_KEY, type);
      calculate(w, boy, testdata("girl_chennai.jhd"));
      const BirthChart expected = birth_chart_of(person, node_type_named(type));
      // Row 8, column 2 holds Rahu's degree, which is taken from the chart built with the node
      // type under test.
      QCOMPARE(w.find<QTableWidget>("boy_positions")->item(8, 2)->text().toStdString(),
               format_degree_in_sign(expected[ChartBody::RAHU].longitude));
    }
  }

  void style_and_report_box_are_saved_settings() {
    WorkingDirectory cwd;
    {
      // The block closes the first window before the second opens, so the second can know the
      // choices only from what was stored.
      Window w;
      QVERIFY(!w.find<QCheckBox>("include_charts")->isChecked());  // off by default
      calculate(w, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
      auto* style = w.find<QComboBox>("chart_style");
      QCOMPARE(style->currentText(), QStringLiteral("South Indian"));
      QCOMPARE(w.app->birth_charts_tab()->chart_style(), drawing::ChartStyle::SOUTH_INDIAN);

      QCOMPARE(report_pages(w, cwd.path() / "plain.pdf"), 1);
      w.click("include_charts");
      QCOMPARE(report_pages(w, cwd.path() / "charts.pdf"), 2);
      // One change in the box has to reach the tab, the report's chart options and the stored
      // setting; the checks below take them in turn.
      style->setCurrentIndex(1);
      QCOMPARE(w.app->birth_charts_tab()->chart_style(), drawing::ChartStyle::NORTH_INDIAN);
      QCOMPARE(w.app->report_charts()->style, drawing::ChartStyle::NORTH_INDIAN);
      QCOMPARE(read_setting(w.app->database(), CHART_STYLE_KEY),
               std::optional<std::string>("north"));
      QCOMPARE(read_setting(w.app->database(), REPORT_CHARTS_KEY), std::optional<std::string>("1"));
    }
    Window again;
    QVERIFY(again.find<QCheckBox>("include_charts")->isChecked());
    // The tab appears only after a calculation, so the style box cannot be looked up earlier.
    calculate(again, testdata("boy_hyderabad.jhd"), testdata("girl_chennai.jhd"));
    QCOMPARE(again.find<QComboBox>("chart_style")->currentText(), QStringLiteral("North Indian"));
    // The box starts ticked here, so this click clears it: the report gets no charts and "0" is
    // stored.
    again.click("include_charts");
    QVERIFY(!again.app->report_charts());
    QCOMPARE(read_setting(again.app->database(), REPORT_CHARTS_KEY),
             std::optional<std::string>("0"));
  }
};

QTEST_MAIN(BirthChartsTabTest)
#include "birth_charts_tab_test.moc"
