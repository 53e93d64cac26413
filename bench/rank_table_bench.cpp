// What the user of the Partner Ranking tab waits for, in the real window
// (offscreen): from pressing Rank to the table of 100,000 ranked charts
// drawn, cold (the first ranking after the first indexing pass, every chart
// computed) and warm (the next one, every chart cached), against that pass;
// the table alone, shown and drawn; and a scroll through it.
// Goals: warm under 250 ms, cold no longer than the pass, the table under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/common/scripted_platform.h"
#include "app/orvanel_app.h"
#include "bench/bench_library.h"
#include "chart/person_chart.h"
#include "index/database.h"
#include "index/indexing.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanel;
using namespace orvanel::bench;

std::string temp_root;
Library library;

// The window as the program makes it, on scripted dialogs.
struct Window {
  ScriptedDialogs dialogs;
  ScriptedSystemHandoff system;
  QMainWindow root;
  OrvanelApp app{root, dialogs, system};

  Window() {
    root.show();
    if (!QTest::qWaitForWindowExposed(&root)) qFatal("window not exposed");
    // The ranking's tab in front, as after pressing Rank on it; its page
    // sits in a scroll area, which is the notebook's page.
    auto* notebook = root.findChild<QTabWidget*>(QStringLiteral("notebook"));
    notebook->setCurrentWidget(app.partner_ranking_tab().parentWidget()->parentWidget());
    QApplication::processEvents();
    if (!table().isVisible()) qFatal("the ranking's table is not on screen");
  }

  QTableView& table() { return *root.findChild<QTableView*>(QStringLiteral("rank_table")); }

  // The tab and its table drawn now, as the next frame would draw them.
  void draw() {
    QApplication::processEvents();
    table().viewport()->repaint();
  }

  // Rank pressed, then the event loop runs until the table is drawn.
  double rank_until_drawn() {
    return seconds_of([&] {
      app.ranking_controller().rank_chosen(Side::BOY);
      while (app.ranking()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      draw();
    });
  }
};

// Each round: a fresh index in a fresh working folder, its first pass, then
// the window ranks the whole index twice. Medians over the rounds.
void BM_rank_to_table_drawn(benchmark::State& state) {
  std::vector<double> pass, cold, warm, cold_ratio;
  std::size_t rows = 0;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const std::string folder = temp_root + "/round" + std::to_string(round);
      fs::create_directories(folder);
      QDir::setCurrent(QString::fromStdString(folder));
      {
        Database db = fresh_database(DB_NAME);
        pass.push_back(seconds_of([&] { run_indexing_pass(db, library.root, false); }));
      }
      Window w;
      w.app.matchmaking_tab().choose_chart_file(Side::BOY, library.chart_paths.front());
      cold.push_back(w.rank_until_drawn());
      warm.push_back(w.rank_until_drawn());
      cold_ratio.push_back(cold.back() / pass.back());
      rows = static_cast<std::size_t>(w.table().model()->rowCount());
      if (!w.dialogs.messages.empty()) {
        state.SkipWithError(w.dialogs.messages.front().text.c_str());
        return;
      }
    }
  }
  state.counters["pass_ms"] = median(pass) * 1000;
  state.counters["cold_ms"] = median(cold) * 1000;
  state.counters["warm_ms"] = median(warm) * 1000;       // goal: under 250
  state.counters["cold_per_pass"] = median(cold_ratio);  // goal: at most 1
  state.counters["rows"] = static_cast<double>(rows);
}

// The table alone: a ranking of 100,000 handed to the tab, then drawn; and
// a scroll through it a page at a time, each page drawn.
void BM_table_shown_and_scrolled(benchmark::State& state) {
  const std::string folder = temp_root + "/table";
  fs::create_directories(folder);
  QDir::setCurrent(QString::fromStdString(folder));
  {
    Database db = fresh_database(DB_NAME);
    run_indexing_pass(db, library.root, false);
  }
  Window w;
  w.app.matchmaking_tab().choose_chart_file(Side::BOY, library.chart_paths.front());
  w.rank_until_drawn();
  const auto ranking = w.app.shown_ranking()->ranking;
  const std::size_t charts = w.app.shown_ranking()->charts;
  std::vector<double> shown, page;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      shown.push_back(seconds_of([&] {
        w.app.partner_ranking_tab().show_ranking(ranking, charts);
        w.draw();
      }));
      QScrollBar* bar = w.table().verticalScrollBar();
      bar->setValue(0);
      w.draw();
      constexpr int PAGES = 200;
      const int step = std::max(1, bar->maximum() / PAGES);
      const double all = seconds_of([&] {
        for (int i = 0; i < PAGES; ++i) {
          bar->setValue(bar->value() + step);
          w.draw();
        }
      });
      page.push_back(all / PAGES);
    }
  }
  state.counters["shown_ms"] = median(shown) * 1000;  // goal: under 50
  state.counters["page_ms"] = median(page) * 1000;    // a frame is 16
  state.counters["rows"] = static_cast<double>(w.table().model()->rowCount());
}

}  // namespace

BENCHMARK(BM_rank_to_table_drawn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_table_shown_and_scrolled)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  setup_ephemeris();
  std::string pattern = (fs::temp_directory_path() / "orvanel-rank-table-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  temp_root = pattern;
  library = generate_library(temp_root + "/large", LARGE, false);
  // A chart file changed in the last two seconds is not cached; a library on
  // disk is older than that.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));

  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  const int status = run_benchmarks(argc, argv, temp_root);
  return status;
}
