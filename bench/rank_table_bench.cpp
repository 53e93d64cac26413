// What the user of the Partner Ranking tab waits for, in the real window
// (offscreen): from pressing Rank to the table of every ranked chart drawn,
// cold (the first ranking after the first indexing pass, every chart
// computed) and warm (the next one, every chart cached), against that pass;
// the table alone, shown and drawn; and a scroll through it, each page timed.
//
//   orvanel_rank_table_bench [--charts=100000] [--library=DIR] [--rounds=3]
//
// --charts is the size of the library generated (20 charts a folder);
// --library names an existing library folder to index instead (one of a
// million charts, say), which is only read.
// Goals: at 100,000 charts warm under 250 ms, at a million under 1.5 s; cold
// no longer than the pass; the table under 50 ms; each page of the scroll
// drawn within a frame (16 ms).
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
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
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
std::string library_root;
std::string chosen_chart;  // the boy's chart, ranked against the whole library
int rounds = 3;

// The window as the program makes it, on scripted dialogs.
struct Window {
  ScriptedDialogs dialogs;
  ScriptedSystemHandoff system;
  QMainWindow root;
  OrvanelApp app{root, dialogs, system};

  Window() {
    root.resize(1150, 850);  // its first size on a screen that holds it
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
// the window ranks the whole index three times: cold, then warm twice (the
// second lets go of a ranking that was cached, not computed, as every later
// one does).
// Medians over the rounds.
void BM_rank_to_table_drawn(benchmark::State& state) {
  std::vector<double> pass, cold, warm, warm_again, cold_ratio;
  std::size_t rows = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      const std::string folder = temp_root + "/round" + std::to_string(round);
      fs::create_directories(folder);
      QDir::setCurrent(QString::fromStdString(folder));
      {
        Database db = fresh_database(DB_NAME);
        pass.push_back(seconds_of([&] { run_indexing_pass(db, library_root, false); }));
      }
      Window w;
      w.app.matchmaking_tab().choose_chart_file(Side::BOY, chosen_chart);
      cold.push_back(w.rank_until_drawn());
      warm.push_back(w.rank_until_drawn());
      warm_again.push_back(w.rank_until_drawn());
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
  state.counters["warm_ms"] = median(warm) * 1000;  // goal: under 250 (100k), 1500 (1M)
  state.counters["warm_again_ms"] = median(warm_again) * 1000;
  state.counters["cold_per_pass"] = median(cold_ratio);  // goal: at most 1
  state.counters["rows"] = static_cast<double>(rows);
}

// The table alone: the ranking handed to the tab again, then drawn; and a
// scroll through it in 200 steps from the top to the end, each step drawn
// and timed.
void BM_table_shown_and_scrolled(benchmark::State& state) {
  const std::string folder = temp_root + "/table";
  fs::create_directories(folder);
  QDir::setCurrent(QString::fromStdString(folder));
  {
    Database db = fresh_database(DB_NAME);
    run_indexing_pass(db, library_root, false);
  }
  Window w;
  w.app.matchmaking_tab().choose_chart_file(Side::BOY, chosen_chart);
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
      for (int i = 0; i < PAGES; ++i) {
        page.push_back(seconds_of([&] {
          bar->setValue(bar->value() + step);
          w.draw();
        }));
      }
    }
  }
  state.counters["shown_ms"] = median(shown) * 1000;  // goal: under 50
  state.counters["page_ms"] = median(page) * 1000;
  state.counters["slowest_page_ms"] = *std::max_element(page.begin(), page.end()) * 1000;  // 16
  state.counters["rows"] = static_cast<double>(w.table().model()->rowCount());
}

// The first chart file under the folder that can be calculated, in the
// order the folders list them.
std::string first_chart(const std::string& root) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".jhd") continue;
    try {
      compute_person_chart(entry.path().string());
      return entry.path().string();
    } catch (const std::exception&) {
    }
  }
  return {};
}

}  // namespace

BENCHMARK(BM_rank_to_table_drawn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_table_shown_and_scrolled)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  const std::optional<std::string> charts = take_option(argc, argv, "charts");
  const std::optional<std::string> existing = take_option(argc, argv, "library");
  if (const std::optional<std::string> given = take_option(argc, argv, "rounds")) {
    rounds = std::max(1, std::atoi(given->c_str()));
  }
  setup_ephemeris();
  std::string pattern = (fs::temp_directory_path() / "orvanel-rank-table-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  temp_root = pattern;
  if (existing) {
    library_root = *existing;
    chosen_chart = first_chart(library_root);
    if (chosen_chart.empty()) {
      std::cerr << "no chart that can be calculated under " << library_root << '\n';
      return 2;
    }
  } else {
    const int size = charts ? std::atoi(charts->c_str()) : LARGE;
    const Library library = generate_library(temp_root + "/large", size, false);
    library_root = library.root;
    chosen_chart = library.chart_paths.front();
    // A chart file changed in the last two seconds is not cached; a library
    // on disk is older than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  }

  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  return run_benchmarks(argc, argv, temp_root);
}
