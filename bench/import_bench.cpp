// orvanel-cli import of a spreadsheet of 10,000 clients as a whole run, as the
// user waits for it: start, the atlas read once, every row read, 10,000
// chart files and their notes written and added to the index. It should take
// under 10 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_library.h"

namespace {

namespace fs = std::filesystem;

constexpr int ROWS = 10000;

// Places of the atlas under their usual spellings, some with the country.
const char* const PLACES[] = {
    "Chennai", "Mumbai",     "Bengaluru", "Kolkata", "Pune",   "Hyderabad;India",       "Delhi",
    "Madurai", "Coimbatore", "Jaipur",    "Lucknow", "Nagpur", "London;United Kingdom", "Singapore",
    "Dubai",   "Toronto"};
const char* const NAMES[] = {"Ravi Kumar",   "Lakshmi Iyer", "Anil Sharma", "Priya Nair",
                             "Suresh Reddy", "Meena Pillai", "Arjun Rao",   "Kavya Menon"};

// The rows in the forms people type, names repeated as they are in life; a
// row in fifty is held (a date that doesn't exist).
std::string clients_csv() {
  std::string text = "\xEF\xBB\xBFName;DOB;TOB;City;Country;Phone;Remarks\r\n";
  for (int i = 0; i < ROWS; ++i) {
    const int day = 1 + i % 28;
    const int month = 1 + i / 28 % 12;
    const int year = 1960 + i % 45;
    std::string place = PLACES[static_cast<std::size_t>(i) % std::size(PLACES)];
    if (place.find(';') == std::string::npos) place += ";";
    const std::string date =
        i % 50 == 7 ? "31/02/1990"
        : i % 3 == 0
            ? std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
                  (day < 10 ? "0" : "") + std::to_string(day)
            : std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
    const std::string time = i % 2 == 0 ? std::to_string(i % 24) + ":" + (i % 60 < 10 ? "0" : "") +
                                              std::to_string(i % 60)
                                        : std::to_string(1 + i % 12) + ":15 PM";
    text += std::string(NAMES[static_cast<std::size_t>(i) % std::size(NAMES)]) + " " +
            std::to_string(i / 8) + ";" + date + ";" + time + ";" + place + ";98450 " +
            std::to_string(10000 + i) +
            ";\"referred by a client;\r\nprefers a morning muhurta\"\r\n";
  }
  return text;
}

void BM_import_command(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / "orvanel_import_bench";
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path csv = root / "clients.csv";
  std::ofstream(csv, std::ios::binary) << clients_csv();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root / "charts");
    fs::remove(root / "index.db");
    fs::remove(root / "clients.held.csv");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!orvanel::bench::run_program({ORVANEL_CLI, "import", csv.string(), "--into",
                                      (root / "charts").string(), "--db",
                                      (root / "index.db").string()})) {
      state.SkipWithError("orvanel-cli import failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["rows"] = ROWS;
  fs::remove_all(root);
}
BENCHMARK(BM_import_command)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
