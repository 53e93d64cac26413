// The Partner Ranking tab: the scores of Calculate for each pair, the order,
// the chosen chart left out, a vanished chart listed apart, the pool of the
// search form, Cancel, a window closed mid-ranking, a double click that
// calculates the pair on the Matchmaking tab, and the CSV file.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "app/common/locale_text.h"
#include "app/common/styles.h"
#include "app/common/test_support.h"
#include "base/numbers.h"
#include "chart/chart_file.h"
#include "index/database.h"
#include "match/comprehensive_match.h"
#include "match/indicators.h"
#include "match/match_rules.h"
#include "rank/ranking_csv.h"

using namespace orvanel;
using namespace orvanel::testing;
namespace fs = std::filesystem;

namespace {

// Charts born on different days, so that their Moons (and scores) differ;
// every third one in Pune, the rest in Chennai.
fs::path make_library(const fs::path& root, int charts) {
  const fs::path library = root / "lib";
  for (int i = 0; i < charts; ++i) {
    write_chart_file(library / ("f" + std::to_string(i / 100)) / ("c" + std::to_string(i) + ".jhd"),
                     1 + i % 12, 1 + (i * 7) % 28, 1960 + i % 40, std::to_string(i % 24) + ".5",
                     i % 3 == 0 ? "Pune" : "Chennai", "India");
  }
  return library;
}

void index_library(Window& w, const fs::path& library) {
  w.dialogs.file_answers.push_back(library.string());
  w.click("index_btn");
  w.wait_for_indexing();
  w.dialogs.messages.clear();
}

void wait_for_ranking(Window& w) {
  if (!QTest::qWaitFor([&w] { return !w.app->ranking(); }, 120000)) qFatal("ranking never ended");
}

QString text_of(Window& w, const char* label) { return w.find<QLabel>(label)->text(); }

// Rank Partners for the chart `whose` names, among `among` when given.
void rank_with(Window& w, const char* whose, const char* among = nullptr) {
  w.find<QRadioButton>(whose)->setChecked(true);
  if (among) w.find<QRadioButton>(among)->setChecked(true);
  w.click("rank_btn");
}

QVariant cell(QTableView* table, int row, int column, int role = Qt::DisplayRole) {
  return table->model()->index(row, column).data(role);
}

}  // namespace

class PartnerRankingTabTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setup_ephemeris(); }

  // Each pair's score is Calculate's to the last bit, for either side.
  void the_ranking_has_the_scores_of_calculate_best_first() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path(), 30);
    const std::string chosen = (library / "f0" / "c4.jhd").string();
    const std::string vanished = (library / "f0" / "c9.jhd").string();
    Window w;
    index_library(w, library);
    fs::remove(vanished);
    const PersonChart chosen_chart = compute_person_chart(chosen);
    // Nothing is counted before a ranking starts.
    auto* progress = w.find<QProgressBar>("rank_progress");
    QVERIFY(!progress->isVisibleTo(&w.app->partner_ranking_tab()));
    QCOMPARE(text_of(w, "rank_status"), QString());

    std::weak_ptr<const PartnerRanking> previous;
    for (const Side side : {Side::BOY, Side::GIRL}) {
      const bool as_boy = side == Side::BOY;
      w.dialogs.file_answers.push_back(chosen);
      w.click(as_boy ? "boy_browse" : "girl_browse");
      rank_with(w, as_boy ? "rank_whose_boy" : "rank_whose_girl");
      QVERIFY(w.app->ranking());
      QVERIFY(!w.find<QPushButton>("rank_btn")->isEnabled());
      QVERIFY(w.find<QPushButton>("rank_cancel_btn")->isEnabled());
      QVERIFY(progress->isVisibleTo(&w.app->partner_ranking_tab()));
      wait_for_ranking(w);
      // Done: the status line alone has the count.
      QVERIFY(!progress->isVisibleTo(&w.app->partner_ranking_tab()));
      QCOMPARE(w.dialogs.messages, std::vector<ShownMessage>{});
      QVERIFY(!w.find<QPushButton>("rank_cancel_btn")->isEnabled());

      const auto& shown = w.app->shown_ranking();
      QVERIFY(shown.has_value());
      QCOMPARE(shown->chosen_file, chosen);
      // The ranking shown before is let go of (on a thread of its own), not
      // kept beside this one.
      QTRY_VERIFY(previous.expired());
      previous = shown->ranking;
      const PartnerRanking& ranking = *shown->ranking;
      QCOMPARE(shown->charts, std::size_t{30});
      // The chosen chart is left out; the vanished one is counted, apart.
      QCOMPARE(ranking.pool, std::size_t{29});
      QCOMPARE(ranking.ranked.size(), std::size_t{28});
      QCOMPARE(ranking.failed.size(), std::size_t{1});
      QCOMPARE(ranking.failed[0].fullpath, vanished);
      QVERIFY(!ranking.failed[0].error.empty());
      for (std::size_t i = 0; i < ranking.ranked.size(); ++i) {
        const RankedPartner& p = ranking.ranked[i];
        QVERIFY(p.fullpath != chosen);
        const PersonChart other = compute_person_chart(p.fullpath);
        const ComprehensiveMatch expected = as_boy
                                                ? compute_comprehensive_match(chosen_chart, other)
                                                : compute_comprehensive_match(other, chosen_chart);
        QCOMPARE(std::bit_cast<std::uint64_t>(p.final_score),
                 std::bit_cast<std::uint64_t>(expected.final_score));
        QCOMPARE(std::string(p.assessment), expected.assessment);
        if (i > 0) {
          const RankedPartner& before = ranking.ranked[i - 1];
          QVERIFY(before.final_score > p.final_score ||
                  (before.final_score == p.final_score && before.fullpath < p.fullpath));
        }
      }

      // The table lists them in rank order with the texts of the grid, the
      // Ashtakoota total always with one decimal.
      auto* table = w.find<QTableView>("rank_table");
      QCOMPARE(table->model()->rowCount(), 28);
      for (int row = 0; row < table->model()->rowCount(); ++row) {
        const RankedPartner& p = ranking.ranked[static_cast<std::size_t>(row)];
        const auto text = [&](int column) { return cell(table, row, column).toString(); };
        QCOMPARE(text(0), QString::number(row + 1));
        QCOMPARE(text(1).toStdString(), file_name_of(p.fullpath));
        QCOMPARE(text(9).toStdString(), p.place);
        QCOMPARE(text(10).toStdString(), birth_date_text(p.born));
        QCOMPARE(text(7).toStdString(), porutham_text(p.porutham));
        QCOMPARE(text(4).toStdString(), format_one_decimal(p.ashtakoota_total.value) + " / 36");
        QCOMPARE(text(5).toStdString(), format_one_decimal(p.nakshatra_score));
        QCOMPARE(text(6), QString::number(p.navamsa_score));
        QCOMPARE(text(8).toStdString(), std::string(mangal_dosha_text(p.boy_mangal)) + " / " +
                                            std::string(mangal_dosha_text(p.girl_mangal)));
        QCOMPARE(text(2).toStdString(), format_one_decimal(p.final_score));
        QVERIFY(!text(3).isEmpty());
        QVERIFY(p.assessment.starts_with(text(3).toStdString()));
        QVERIFY(cell(table, row, 3, Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(std::string(p.assessment))));
        QCOMPARE(cell(table, row, 3, Qt::ForegroundRole).value<QColor>(),
                 band_colour(score_band(p.final_score)));
      }
      QVERIFY(w.find<QPlainTextEdit>("rank_failed")
                  ->toPlainText()
                  .contains(QString::fromStdString(vanished)));
      QCOMPARE(text_of(w, "rank_status"),
               QStringLiteral("28 ranked of 30 charts in the pool; 1 could not be computed; "
                              "the chosen chart itself is left out."));
      QCOMPARE(text_of(w, "rank_chosen"),
               as_boy ? QStringLiteral("Ranks c4.jhd as the boy; every chart of the whole "
                                       "library is matched as the girl.")
                      : QStringLiteral("Ranks c4.jhd as the girl; every chart of the whole "
                                       "library is matched as the boy."));
      QCOMPARE(w.find<QGroupBox>("rank_results_frame")->title(),
               as_boy ? QStringLiteral(" Partners of c4.jhd as the boy, Best First ")
                      : QStringLiteral(" Partners of c4.jhd as the girl, Best First "));
      QCOMPARE(w.find<QRadioButton>("rank_among_library")->text(),
               QStringLiteral("The whole library (30 charts)"));
    }
  }

  // A stored rule value this version does not know is named above the
  // table, as the Matchmaking tab names it, and its default ranks.
  void an_unknown_stored_rule_is_named_when_it_ranks() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path(), 4);
    const std::string chosen = (library / "f0" / "c1.jhd").string();
    Window w;
    index_library(w, library);
    write_setting(w.app->database(), VASHYA_SIGNS_KEY, "halves");
    w.dialogs.file_answers.push_back(chosen);
    w.click("boy_browse");
    rank_with(w, "rank_whose_boy");
    wait_for_ranking(w);
    const QString status = text_of(w, "rank_status");
    QVERIFY2(status.startsWith(QStringLiteral(
                 "The index holds vashya_signs = \"halves\", which this version does not know "
                 "(vashya_signs is whole or half); the default is used.\n")),
             qPrintable(status));
    QVERIFY(status.endsWith(
        QStringLiteral(" charts in the pool; the chosen chart itself is left out.")));
    const PersonChart boy = compute_person_chart(chosen);
    for (const RankedPartner& p : w.app->shown_ranking()->ranking->ranked) {
      QCOMPARE(p.final_score,
               compute_comprehensive_match(boy, compute_person_chart(p.fullpath)).final_score);
    }

    // Mended, the notice goes.
    write_setting(w.app->database(), VASHYA_SIGNS_KEY, "whole");
    rank_with(w, "rank_whose_boy");
    wait_for_ranking(w);
    QVERIFY(!text_of(w, "rank_status").contains(QStringLiteral("vashya_signs")));
  }

  // Sorting by a column reorders the rows, and the rank column brings the
  // ranking's order back; a double click matches the pair it shows.
  void sorting_and_a_double_click_calculates_the_pair() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path(), 12);
    const std::string chosen = (library / "f0" / "c0.jhd").string();
    Window w;
    index_library(w, library);
    auto* table = w.find<QTableView>("rank_table");
    // Checks the model's answers and signals through the ranking and every sort below.
    QAbstractItemModelTester tester(table->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    w.dialogs.file_answers.push_back(chosen);
    w.click("girl_browse");
    rank_with(w, "rank_whose_girl");
    wait_for_ranking(w);
    const PartnerRanking& ranking = *w.app->shown_ranking()->ranking;
    QCOMPARE(ranking.ranked.size(), std::size_t{11});

    const auto order = [&] { return w.app->partner_ranking_tab().shown_order(); };
    std::vector<std::size_t> ranked_order(11);
    for (std::size_t i = 0; i < ranked_order.size(); ++i) ranked_order[i] = i;
    QCOMPARE(order(), ranked_order);
    table->sortByColumn(2, Qt::AscendingOrder);  // final score, lowest first
    for (std::size_t i = 1; i < order().size(); ++i) {
      QVERIFY(ranking.ranked[order()[i - 1]].final_score <= ranking.ranked[order()[i]].final_score);
    }
    table->sortByColumn(7, Qt::DescendingOrder);  // Poruthams, grave faults last
    for (std::size_t i = 1; i < order().size(); ++i) {
      QVERIFY(porutham_order(ranking.ranked[order()[i - 1]].porutham) >=
              porutham_order(ranking.ranked[order()[i]].porutham));
    }
    table->sortByColumn(1, Qt::AscendingOrder);  // file name, letter case aside
    const QCollator names = name_collator();
    for (std::size_t i = 1; i < order().size(); ++i) {
      QVERIFY(names.compare(
                  QString::fromStdString(file_name_of(ranking.ranked[order()[i - 1]].fullpath)),
                  QString::fromStdString(file_name_of(ranking.ranked[order()[i]].fullpath))) <= 0);
    }
    table->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(order(), ranked_order);
    table->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(order(), std::vector<std::size_t>(ranked_order.rbegin(), ranked_order.rend()));

    // The selection follows its entry through a sort.
    table->selectRow(0);
    const std::size_t selected = *w.app->partner_ranking_tab().selected_entry();
    table->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(*w.app->partner_ranking_tab().selected_entry(), selected);

    // The third entry shown after sorting by score, double-clicked.
    table->sortByColumn(2, Qt::AscendingOrder);
    const RankedPartner& picked = ranking.ranked[order()[2]];
    const QRect place = table->visualRect(table->model()->index(2, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(w.dialogs.messages, std::vector<ShownMessage>{});
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), chosen);
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::BOY), picked.fullpath);
    QVERIFY(w.app->current_result().has_value());
    QCOMPARE(w.app->current_result()->final_score, picked.final_score);
    QVERIFY(w.app->matchmaking_tab().result_is_current());
    auto* notebook = w.find<QTabWidget>("notebook");
    QCOMPARE(notebook->currentIndex(), 0);

    // "Match These Two" does the same for the selected entry.
    notebook->setCurrentIndex(2);
    table->selectRow(0);
    const RankedPartner& first = ranking.ranked[order()[0]];
    w.click("rank_match_btn");
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::BOY), first.fullpath);
    QCOMPARE(w.app->current_result()->final_score, first.final_score);
  }

  // The two choices are apart: whose partners (named by the chart they
  // stand for) and among whom (the search listed, not what the form holds
  // since, or the whole library, with their counts). A search result is
  // ranked among the search's charts or the library's, not as its own pool.
  void whose_partners_and_among_whom_are_chosen_apart() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path(), 12);
    Window w;
    index_library(w, library);
    auto* notebook = w.find<QTabWidget>("notebook");
    auto* listed = w.find<QRadioButton>("rank_among_listed");
    auto* whole = w.find<QRadioButton>("rank_among_library");
    QCOMPARE(whole->text(), QStringLiteral("The whole library (12 charts)"));
    QVERIFY(whole->isChecked());
    QVERIFY(!listed->isEnabled());
    QCOMPARE(w.find<QRadioButton>("rank_whose_selected")->text(),
             QStringLiteral("The search result selected: none selected"));
    QCOMPARE(text_of(w, "rank_chosen"), QStringLiteral("Choose a chart whose partners to rank."));
    QVERIFY(!w.find<QPushButton>("rank_btn")->isEnabled());

    notebook->setCurrentIndex(1);
    QTest::keyClicks(w.find<QLineEdit>("place"), "Pune");
    w.click("search_btn");
    QCOMPARE(w.app->search_tab().result_paths().size(), std::size_t{4});
    auto* results = w.find<QTableView>("results");
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualRect(results->model()->index(1, 0)).center());
    const std::string chosen = *w.app->search_tab().selected_path();
    const QString chosen_name = QString::fromStdString(fs::path(chosen).filename().string());
    // Typed but not searched: not the pool.
    QTest::keyClicks(w.find<QLineEdit>("year_from"), "19x");

    notebook->setCurrentIndex(2);
    QCOMPARE(listed->text(),
             QStringLiteral("The 4 charts the last search listed: Place \u201CPune\u201D"));
    QVERIFY(listed->isChecked());  // the search just listed
    QCOMPARE(w.find<QRadioButton>("rank_whose_selected")->text(),
             QStringLiteral("The search result selected: ") + chosen_name);
    w.find<QRadioButton>("rank_whose_selected")->setChecked(true);
    w.find<QComboBox>("rank_selected_side")->setCurrentIndex(1);
    QCOMPARE(text_of(w, "rank_chosen"),
             QStringLiteral("Ranks ") + chosen_name +
                 QStringLiteral(" as the girl; every chart the last search listed is matched as "
                                "the boy."));
    w.click("rank_btn");
    wait_for_ranking(w);
    auto shown = w.app->shown_ranking();
    QCOMPARE(shown->chosen_file, chosen);
    QCOMPARE(shown->side, Side::GIRL);
    QCOMPARE(shown->ranking->pool, std::size_t{3});
    QCOMPARE(shown->charts, std::size_t{4});
    for (const RankedPartner& p : shown->ranking->ranked) QCOMPARE(p.place, std::string("Pune"));
    QCOMPARE(
        text_of(w, "rank_status"),
        QStringLiteral("3 ranked of 4 charts in the pool; the chosen chart itself is left out."));

    // The same chart among the whole library, the search still listed.
    rank_with(w, "rank_whose_selected", "rank_among_library");
    wait_for_ranking(w);
    QCOMPARE(w.app->shown_ranking()->chosen_file, chosen);
    QCOMPARE(w.app->shown_ranking()->ranking->pool, std::size_t{11});

    // The Matchmaking tab's girl, named by her file, is another choice.
    w.dialogs.file_answers.push_back((library / "f0" / "c5.jhd").string());
    w.click("girl_browse");
    QCOMPARE(w.find<QRadioButton>("rank_whose_girl")->text(),
             QStringLiteral("The Matchmaking tab's girl: c5.jhd"));
    rank_with(w, "rank_whose_girl", "rank_among_listed");
    wait_for_ranking(w);
    QCOMPARE(w.app->shown_ranking()->chosen_file, (library / "f0" / "c5.jhd").string());
    QCOMPARE(w.app->shown_ranking()->ranking->pool, std::size_t{4});

    // The search that fails lists nothing: the whole library is the pool again.
    notebook->setCurrentIndex(1);
    w.click("search_btn");
    QVERIFY(w.app->search_tab().result_paths().empty());
    QVERIFY(!listed->isEnabled());
    QVERIFY(whole->isChecked());
    QCOMPARE(w.find<QRadioButton>("rank_whose_selected")->text(),
             QStringLiteral("The search result selected: none selected"));
    rank_with(w, "rank_whose_girl");
    wait_for_ranking(w);
    QCOMPARE(w.app->shown_ranking()->ranking->pool, std::size_t{11});

    // A chart not there any more: the user is told.
    rank_with(w, "rank_whose_selected");
    QVERIFY(!w.find<QPushButton>("rank_btn")->isEnabled());
    w.app->rank_selected(Side::BOY);
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].title, std::string("No Chart Selected"));
    QVERIFY(!w.app->ranking());
  }

  // Cancel ends the ranking with nothing shown; a window closed during a
  // ranking stops it and drops the result.
  void cancel_and_a_window_closed_mid_ranking() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path(), 4000);
    const std::string chosen = (library / "f0" / "c1.jhd").string();
    {
      Window w;
      index_library(w, library);
      w.dialogs.file_answers.push_back(chosen);
      w.click("boy_browse");
      rank_with(w, "rank_whose_boy");
      QVERIFY(w.app->ranking());
      w.click("rank_cancel_btn");
      wait_for_ranking(w);
      QCOMPARE(w.dialogs.messages, std::vector<ShownMessage>{});
      QVERIFY(!w.app->shown_ranking().has_value());
      QCOMPARE(text_of(w, "rank_status"), QStringLiteral("Ranking cancelled."));
      QCOMPARE(w.find<QTableView>("rank_table")->model()->rowCount(), 0);
      QVERIFY(w.find<QPushButton>("rank_btn")->isEnabled());

      // The window answers while a ranking runs, and it can run again.
      w.click("rank_btn");
      QVERIFY(w.app->ranking());
      w.find<QTabWidget>("notebook")->setCurrentIndex(0);
      QVERIFY(QTest::qWaitFor(
          [&] { return w.find<QProgressBar>("rank_progress")->value() > 0 || !w.app->ranking(); },
          120000));
      wait_for_ranking(w);
      QCOMPARE(w.app->shown_ranking()->ranking->ranked.size(), std::size_t{3999});

      // Cancel after every chart is read and the ranking sorted, before the
      // table shows: still cancelled. The event loop does not run meanwhile,
      // so the ranking's end waits to be shown.
      w.click("rank_btn");
      std::this_thread::sleep_for(std::chrono::seconds(5));
      w.app->cancel_ranking();
      wait_for_ranking(w);
      QVERIFY(!w.app->shown_ranking().has_value());
      QCOMPARE(text_of(w, "rank_status"), QStringLiteral("Ranking cancelled."));
      QCOMPARE(w.find<QTableView>("rank_table")->model()->rowCount(), 0);
    }
    // Nothing cached: every chart is computed again.
    fs::remove(cwd.path() / DB_NAME);
    {
      Window w;
      index_library(w, library);
      w.dialogs.file_answers.push_back(chosen);
      w.click("boy_browse");
      rank_with(w, "rank_whose_boy");
      QVERIFY(w.app->ranking());
      w.app.reset();  // joins the worker; its report goes with it
      QApplication::processEvents();
      QCOMPARE(w.dialogs.messages, std::vector<ShownMessage>{});
    }
  }

  // Once every chart is read the bar turns busy and says the ranking is being sorted.
  void the_last_phase_is_shown_too() {
    PartnerRankingTab tab;
    tab.ranking_started("/charts/a.jhd", Side::BOY);
    auto* bar = tab.findChild<QProgressBar*>(QStringLiteral("rank_progress"));
    auto* status = tab.findChild<QLabel*>(QStringLiteral("rank_status"));
    tab.show_progress(40, 100);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 40);
    // Grouped as every count of the window.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    tab.show_progress(85012, 440000);
    QCOMPARE(bar->text(), QStringLiteral("85,012 of 440,000 charts"));
    QLocale::setDefault(before);
    tab.show_progress(100, 100);
    QCOMPARE(bar->maximum(), 0);  // busy
    QCOMPARE(status->text(), QStringLiteral("Sorting the ranking of 100 charts..."));
  }

  // "Save as CSV" writes the phase's CSV text, adding the extension.
  // Every caption shows whole in a face wider than the one the widths were
  // chosen for, as Windows' own is.
  void the_columns_are_as_wide_as_their_captions_in_a_wider_face() {
    const QStringList before = QFont::substitutes(QStringLiteral("Helvetica"));
    QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans"));
    const auto restore = qScopeGuard([&] {
      QFont::removeSubstitutions(QStringLiteral("Helvetica"));
      QFont::insertSubstitutions(QStringLiteral("Helvetica"), before);
    });
    WorkingDirectory cwd;
    Window w;
    auto* table = w.find<QTableView>("rank_table");
    QFont bold = table->font();
    bold.setBold(true);
    for (int c = 0; c < table->model()->columnCount(); ++c) {
      const QString caption = table->model()->headerData(c, Qt::Horizontal).toString();
      QVERIFY2(table->columnWidth(c) > QFontMetrics(bold).horizontalAdvance(caption),
               qPrintable(caption));
    }
  }

  void the_ranking_is_saved_as_csv() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path(), 8);
    const std::string chosen = (library / "f0" / "c2.jhd").string();
    Window w;
    index_library(w, library);
    QVERIFY(!w.find<QPushButton>("rank_csv_btn")->isEnabled());
    w.dialogs.file_answers.push_back(chosen);
    w.click("boy_browse");
    rank_with(w, "rank_whose_boy");
    wait_for_ranking(w);
    w.dialogs.file_answers.push_back((cwd.path() / "partners").string());
    w.click("rank_csv_btn");
    // The user is told where the file went.
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{
                 {"info", "Save as CSV",
                  "The ranking was saved as:\n" + (cwd.path() / "partners.csv").string()}}));
    w.dialogs.messages.clear();
    const FileDialogRequest& request = w.dialogs.file_requests.back();
    QCOMPARE(request.kind, std::string("save"));
    QCOMPARE(request.filter.pattern, std::string("*.csv"));
    QCOMPARE(request.initial_name, std::string("Partners of c2.csv"));
    const std::string text = read_file(cwd.path() / "partners.csv");
    QCOMPARE(text, ranking_csv(w.app->shown_ranking()->ranking->ranked));
    QVERIFY(text.starts_with("\xEF\xBB\xBFRank,File,"));

    // A file that can't be written is said so.
    w.dialogs.file_answers.push_back((cwd.path() / "no such folder" / "x.csv").string());
    w.click("rank_csv_btn");
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].kind, std::string("error"));
    QCOMPARE(w.dialogs.messages[0].title, std::string("Save as CSV"));
  }
};

QTEST_MAIN(PartnerRankingTabTest)
#include "partner_ranking_tab_test.moc"
