// The search tab as the user waits for it: from the Search button to the
// results table drawn, for every chart of an index of 300,000, then a sort by
// a column and scrolling the table through. No chart files are needed: the
// rows go straight into the index.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/library/search_tab.h"
#include "bench/bench_library.h"
#include "index/database.h"
#include "index/row_writer.h"
#include "index/search.h"
#include "index/sqlite.h"

namespace fs = std::filesystem;
using namespace orvanel;

namespace {

constexpr int CHARTS = 300000;
std::string temp_root;

// Names of several scripts and lengths, as a real library has them.
Database filled_database() {
  Database db = bench::fresh_database(temp_root + "/table.db");
  const char* names[] = {"Arjun Rao",
                         "Meera Iyer",
                         "\u0905\u0930\u094D\u091C\u0941\u0928",
                         "\u0BAE\u0BC0\u0BB0\u0BBE",
                         "Zo\u00EB M\u00FCller",
                         "sharma"};
  const char* places[] = {"Chennai", "Pune", "Hyderabad", "K\u00F6ln", "Colombo"};
  RowWriter rows(db.connection());
  for (int i = 0; i < CHARTS; ++i) {
    const std::string name = std::string(names[i % 6]) + " " + std::to_string(i);
    const std::string path =
        "/home/astro/charts/d" + std::to_string(i / 1000) + "/" + name + ".jhd";
    rows.add_chart({path, name + ".jhd", name, 1 + i % 28, 1 + i % 12, 1930 + i % 90, i % 24,
                    i % 60, places[i % 5], i % 3 == 0 ? "Sri Lanka" : "India"});
  }
  db.connection().commit();
  return db;
}

struct ShownTab {
  SearchTab tab{false};
  QTableView* table = nullptr;
  ShownTab() {
    tab.resize(1150, 800);
    tab.show();
    table = tab.findChild<QTableView*>(QStringLiteral("results"));
    QApplication::processEvents();
  }
  // Drawn: the pending paint events done.
  void draw() {
    table->viewport()->repaint();
    QApplication::processEvents();
  }
};

// Search button to the table drawn: the query, the rows, the sort by file
// name, the model's reset and the first paint.
void BM_search_to_table_shown(benchmark::State& state) {
  Database db = filled_database();
  ShownTab shown;
  std::size_t found = 0;
  for (auto _ : state) {
    shown.tab.show_results(list_charts(db, SearchFilters{}));
    shown.draw();
    found = shown.tab.results_model().size();
  }
  state.counters["rows"] = static_cast<double>(found);
}

// A click on a column header: the rows sorted anew and the table drawn.
void BM_sort_by_column(benchmark::State& state) {
  Database db = filled_database();
  ShownTab shown;
  shown.tab.show_results(list_charts(db, SearchFilters{}));
  const int column = static_cast<int>(state.range(0));
  Qt::SortOrder order = Qt::AscendingOrder;
  for (auto _ : state) {
    shown.table->horizontalHeader()->setSortIndicator(column, order);
    shown.draw();
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  }
  state.SetLabel(
      shown.tab.results_model().headerData(column, Qt::Horizontal).toString().toStdString());
}

// One page of scrolling drawn, from the top of the table to its end: what
// decides whether scrolling is smooth (a frame is 16 ms).
void BM_scroll_one_page(benchmark::State& state) {
  Database db = filled_database();
  ShownTab shown;
  shown.tab.show_results(list_charts(db, SearchFilters{}));
  shown.draw();
  QScrollBar* bar = shown.table->verticalScrollBar();
  if (bar->maximum() <= 0) {
    state.SkipWithError("the table does not scroll");
    return;
  }
  const int step = bar->pageStep() * 997;  // leaps through the whole table
  for (auto _ : state) {
    const int next = bar->value() + step;
    bar->setValue(next > bar->maximum() ? next % bar->maximum() : next);
    shown.draw();
  }
  state.counters["rows_per_page"] = bar->pageStep();
}

}  // namespace

BENCHMARK(BM_search_to_table_shown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_sort_by_column)
    ->Arg(SearchResultsModel::CHART_NAME)
    ->Arg(SearchResultsModel::DATE)
    ->Arg(SearchResultsModel::FOLDER)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_scroll_one_page)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "orvanel-table-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  temp_root = pattern;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  return bench::run_benchmarks(argc, argv, temp_root);
}
