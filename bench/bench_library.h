#pragma once

// What the benchmarks share: the generated library of charts, fresh index
// databases, timing, and the peak memory of a fresh process.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_file.h"
#include "index/database.h"

namespace orvanel::bench {

inline constexpr int LARGE = 100000;
inline constexpr int SMALL = 10000;

struct Library {
  std::string root;
  std::vector<std::string> chart_paths;   // every chart file, broken ones too
  std::vector<std::string> note_paths;    // every note file
  std::vector<ChartIndexRecord> records;  // what the pass stores for the readable charts
  std::vector<std::pair<std::string, std::string>> notes;  // fullpath, stored text
};

// The number in decimal, zero-padded to `width` digits.
std::string number(long long value, int width = 0);
// The file made or emptied and the bytes written; ends the program when it can't.
void write_bytes(const std::string& path, const std::string& bytes);

// Nested folders (root/dNN/eN/fN), 20 charts a folder, 60% with a note, one
// chart in a hundred broken. With `keep_rows` the records and notes a pass
// stores are listed too.
Library generate_library(const std::string& root, int charts, bool keep_rows);

// The file removed (with its journal), then made anew with the index's tables.
Database fresh_database(const std::string& path);

// Wall-clock seconds of one run of the work.
double seconds_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values);

// Runs this program anew with the arguments and reads the whole number it
// prints (its peak memory in kB, say): a fresh process reports its own
// high-water mark, unlike the rusage figure, which keeps this process's size
// across the exec. Nothing when it fails.
std::optional<long> run_self(const std::vector<std::string>& args);

// One run of a program to its end, its output (a file's name, say) kept out
// of the benchmark's table; false when it could not start or failed.
bool run_program(const std::vector<std::string>& args);

// The peak resident memory of this process so far, in kB (VmHWM).
long high_water_kb();

// The value of `--name=VALUE` on the command line, taken out of it so that
// the benchmark library does not refuse it; nothing when it is not there.
std::optional<std::string> take_option(int& argc, char** argv, std::string_view name);

// Runs the benchmarks named on the command line, then removes the generated
// files under `temp_root` unless ORVANEL_BENCH_KEEP is set; main's status.
int run_benchmarks(int argc, char** argv, const std::string& temp_root);

}  // namespace orvanel::bench
