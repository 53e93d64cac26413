// The search tab as the user waits for it, in the real window (offscreen):
// from the Search button pressed to the results table drawn, for every chart
// of the index and for a search that lists a tenth of it (Year From 1930 to
// Year To 1938), then a sort by a column and a scroll through the table, each
// step timed. No chart files are needed: the rows go straight into the index.
//
//   orvanel_search_table_bench [--charts=300000]
//
// Goals: at a million charts the tenth (100,000) listed and drawn under
// 300 ms; each step of the scroll drawn within a frame (16 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/common/scripted_platform.h"
#include "app/orvanel_app.h"
#include "bench/bench_library.h"
#include "index/database.h"
#include "index/row_writer.h"
#include "index/sqlite.h"

namespace fs = std::filesystem;
using namespace orvanel;
using namespace orvanel::bench;

namespace {

int charts = 300000;
std::string temp_root;

// Names of several scripts and lengths, as a real library has them; the
// years run from 1930 to 2019, so that nine of them are a tenth.
void fill_index(const std::string& path) {
  Database db = fresh_database(path);
  const char* names[] = {"Arjun Rao",
                         "Meera Iyer",
                         "\u0905\u0930\u094D\u091C\u0941\u0928",
                         "\u0BAE\u0BC0\u0BB0\u0BBE",
                         "Zo\u00EB M\u00FCller",
                         "sharma"};
  const char* places[] = {"Chennai", "Pune", "Hyderabad", "K\u00F6ln", "Colombo"};
  RowWriter rows(db.connection());
  for (int i = 0; i < charts; ++i) {
    const std::string name = std::string(names[i % 6]) + " " + std::to_string(i);
    const std::string path =
        "/home/astro/charts/d" + std::to_string(i / 1000) + "/" + name + ".jhd";
    rows.add_chart({path, name + ".jhd", name, 1 + i % 28, 1 + i % 12, 1930 + i % 90, i % 24,
                    i % 60, places[i % 5], i % 3 == 0 ? "Sri Lanka" : "India"});
  }
  db.connection().commit();
}

enum Listing { ALL, TENTH };

// The window as the program makes it, on scripted dialogs, over the filled
// index, with the search tab in front.
struct Window {
  ScriptedDialogs dialogs;
  ScriptedSystemHandoff system;
  QMainWindow root;
  OrvanelApp app{root, dialogs, system};
  QTableView* table = nullptr;

  Window() {
    root.resize(1150, 850);  // its first size on a screen that holds it
    root.show();
    if (!QTest::qWaitForWindowExposed(&root)) qFatal("window not exposed");
    auto* notebook = root.findChild<QTabWidget*>(QStringLiteral("notebook"));
    notebook->setCurrentWidget(app.search_tab().parentWidget()->parentWidget());
    table = root.findChild<QTableView*>(QStringLiteral("results"));
    QApplication::processEvents();
    if (!table->isVisible()) qFatal("the results table is not on screen");
  }

  void type(const char* field, const char* text) {
    root.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QString::fromLatin1(text));
  }

  void choose(Listing listing) {
    type("year_from", listing == TENTH ? "1930" : "");
    type("year_to", listing == TENTH ? "1938" : "");
  }

  // The pending events done and the table drawn now, as the next frame would.
  void draw() {
    QApplication::processEvents();
    table->viewport()->repaint();
  }

  // Search pressed, to the table drawn.
  double search_until_drawn() {
    auto* search = root.findChild<QPushButton*>(QStringLiteral("search_btn"));
    return seconds_of([&] {
      search->click();
      draw();
    });
  }

  std::size_t rows() { return app.search_tab().results_model().size(); }
};

const char* listing_name(Listing listing) {
  return listing == TENTH ? "a tenth (Year From 1930, Year To 1938)" : "the whole index";
}

// Search pressed to the table drawn: the query, the rows, the sort by file
// name, the model's reset, what the ranking's tab is told, and the paint.
void BM_search_to_table_shown(benchmark::State& state) {
  const auto listing = static_cast<Listing>(state.range(0));
  Window w;
  w.choose(listing);
  std::vector<double> shown;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) shown.push_back(w.search_until_drawn());
  }
  if (!w.dialogs.messages.empty()) {
    state.SkipWithError(w.dialogs.messages.front().text.c_str());
    return;
  }
  state.counters["shown_ms"] = median(shown) * 1000;  // goal: under 300 for 100k of 1M
  state.counters["rows"] = static_cast<double>(w.rows());
  state.SetLabel(listing_name(listing));
}

// A click on a column header: the listed rows sorted anew and the table drawn.
void BM_sort_by_column(benchmark::State& state) {
  const int column = static_cast<int>(state.range(0));
  const auto listing = static_cast<Listing>(state.range(1));
  Window w;
  w.choose(listing);
  w.search_until_drawn();
  Qt::SortOrder order = Qt::AscendingOrder;
  std::vector<double> sorted;
  for (auto _ : state) {
    for (int round = 0; round < 4; ++round) {
      sorted.push_back(seconds_of([&] {
        w.table->horizontalHeader()->setSortIndicator(column, order);
        w.draw();
      }));
      order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
  }
  state.counters["sorted_ms"] = median(sorted) * 1000;
  state.counters["rows"] = static_cast<double>(w.rows());
  state.SetLabel(w.app.search_tab()
                     .results_model()
                     .headerData(column, Qt::Horizontal)
                     .toString()
                     .toStdString() +
                 ", " + listing_name(listing));
}

// The table scrolled from its top in leaps of 997 pages through to its end,
// then page by page, each step drawn and timed: whether scrolling is smooth
// (a frame is 16 ms) is decided by the slowest.
void BM_scroll(benchmark::State& state) {
  const auto listing = static_cast<Listing>(state.range(0));
  Window w;
  w.choose(listing);
  w.search_until_drawn();
  QScrollBar* bar = w.table->verticalScrollBar();
  if (bar->maximum() <= 0) {
    state.SkipWithError("the table does not scroll");
    return;
  }
  std::vector<double> steps;
  const auto step_to = [&](int value) {
    steps.push_back(seconds_of([&] {
      bar->setValue(value);
      w.draw();
    }));
  };
  for (auto _ : state) {
    bar->setValue(0);
    w.draw();
    for (int value = 0; value < bar->maximum(); value += bar->pageStep() * 997) step_to(value);
    for (int i = 0; i < 200; ++i) step_to(bar->value() + bar->pageStep());
  }
  state.counters["step_ms"] = median(steps) * 1000;
  state.counters["slowest_step_ms"] = *std::max_element(steps.begin(), steps.end()) * 1000;
  state.counters["rows_per_page"] = bar->pageStep();
  state.counters["rows"] = static_cast<double>(w.rows());
  state.SetLabel(listing_name(listing));
}

}  // namespace

BENCHMARK(BM_search_to_table_shown)
    ->Arg(ALL)
    ->Arg(TENTH)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_sort_by_column)
    ->Args({SearchResultsModel::CHART_NAME, TENTH})
    ->Args({SearchResultsModel::DATE, TENTH})
    ->Args({SearchResultsModel::FOLDER, TENTH})
    ->Args({SearchResultsModel::CHART_NAME, ALL})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_scroll)->Arg(ALL)->Arg(TENTH)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (const std::optional<std::string> given = take_option(argc, argv, "charts")) {
    charts = std::max(1, std::atoi(given->c_str()));
  }
  std::string pattern = (fs::temp_directory_path() / "orvanel-table-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  temp_root = pattern;
  // The window opens the index of its working folder.
  fs::current_path(temp_root);
  fill_index(DB_NAME);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  return run_benchmarks(argc, argv, temp_root);
}
