// Chart files that no chart program wrote. Each case runs in a child process
// with a time limit, so a crash or a hang fails that case, and the child's
// peak memory shows whether a reader held a huge file in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

// Freed blocks held back by AddressSanitizer would count as memory the reader
// kept; a small quarantine keeps the peak close to what the reader really holds.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::decimal_text;
using testing::run_in_child;
using testing::seconds_text;
using testing::write_file;

constexpr std::size_t MB = std::size_t{1} << 20;
// The most a reader may add to the child's peak memory, whatever the file size.
constexpr long MEMORY_BOUND_KB = 16 * 1024;

const std::string FIELDS =
    "3\n5\n1990\n14.5\n-5.5\n-78.4867\n17.385\n0\n0\n1\n0\n105\n";  // lines 1 to 12

// A test folder that others may look into (the permission case runs as
// another user).
class Folder : public testing::TempDir {
 public:
  Folder() : TempDir("orvanel-hostile") {
    fs::permissions(path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
};

// `count` bytes of `byte`, written a megabyte at a time.
void append_run(const std::string& path, char byte, std::size_t count) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  const std::string block(MB, byte);
  for (std::size_t done = 0; done < count; done += MB) {
    const std::size_t n = std::min(MB, count - done);
    ASSERT_EQ(::write(fd, block.data(), n), static_cast<ssize_t>(n));
  }
  ::close(fd);
}

// Long fields are shown by size and a checksum, so that a failure stays readable.
std::string shown(const std::string& field) {
  if (field.size() <= 80) return field;
  std::size_t hash = 0;
  for (const char c : field) hash = hash * 131 + static_cast<unsigned char>(c);
  return "<" + decimal_text(field.size()) + " bytes, checksum " + decimal_text(hash) + ">";
}

std::string describe(const std::optional<ChartIndexRecord>& r) {
  if (!r) return "nothing";
  return r->filename + "|" + r->chartname + "|" + decimal_text(r->day) + "/" +
         decimal_text(r->month) + "/" + decimal_text(r->year) + " " + decimal_text(r->hour) + ":" +
         decimal_text(r->minute) + "|" + shown(r->place) + "|" + shown(r->country);
}

// The index record that reading the whole file and cutting it into lines gives.
std::optional<ChartIndexRecord> whole_file_record(const std::string& path,
                                                  const std::string& bytes) {
  const std::vector<std::string> lines = split_trimmed_lines(decode_utf8_lossy(bytes));
  if (lines.size() < 4) return std::nullopt;
  const auto month = parse_whole_number(lines[0]);
  const auto day = parse_whole_number(lines[1]);
  const auto year = parse_whole_number(lines[2]);
  const auto hours = parse_decimal_number(lines[3]);
  if (!month || !day || !year || !hours) return std::nullopt;
  const auto clock = split_clock_time(*hours);
  if (!clock) return std::nullopt;
  ChartIndexRecord r{path,
                     file_name_of(path),
                     chart_name_of(file_name_of(path)),
                     *day,
                     *month,
                     *year,
                     clock->hour,
                     clock->minute,
                     lines.size() >= 13 ? lines[12] : "",
                     lines.size() >= 14 ? lines[13] : ""};
  return r;
}

// Both readers on one path, in the child: the index record, then the birth
// data or the error text.
std::string read_both(const std::string& path) {
  std::string out = describe(process_file_indexing(path)) + "\n";
  try {
    const BirthData b = read_birth_data(path);
    out += "birth data of " + decimal_text(b.month) + "/" + decimal_text(b.day) + "/" +
           decimal_text(b.year);
  } catch (const Error& error) {
    out += std::string("error: ") + error.what();
  }
  return out;
}

struct HostileCase {
  std::string name;
  std::string file;                              // under the test folder
  std::function<void(const std::string&)> make;  // creates the file
  std::string index;       // the index record as described, or "" for the whole-file rule
  std::string birth;       // a text that the second line of the output contains
  std::string bytes = {};  // kept when the whole-file rule is checked
};

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST(HostileChartFiles, NeitherCrashNorHangNorHoldTheFileInMemory) {
  Folder dir;
  const std::string place_1mb(MB, 'x');
  std::vector<HostileCase> cases = {
      {"empty file", "empty.jhd", [](const std::string& p) { write_file(p, ""); }, "nothing",
       "has only 0 lines"},
      {"200 MB of NUL bytes (sparse)", "nul_200mb.jhd",
       [](const std::string& p) {
         write_file(p, "");
         ASSERT_EQ(::truncate(p.c_str(), 200 * MB), 0);
       },
       "nothing", "line 1 is longer than 1 MB"},
      {"a chart followed by 200 MB of NUL bytes", "chart_then_200mb.jhd",
       [](const std::string& p) {
         write_file(p, FIELDS + "Hyderabad\nIndia\n");
         ASSERT_EQ(::truncate(p.c_str(), 200 * MB), 0);
       },
       "chart_then_200mb.jhd|chart_then_200mb|5/3/1990 14:30|Hyderabad|India",
       "birth data of 3/5/1990"},
      // Only line breaks and blanks after line 4: the readers go through the
      // whole file looking for more lines, in less memory than the file's size
      // (it is not larger because blanks are slow to read under the sanitizers).
      {"four fields, then 20 MB of line breaks and blanks", "blank_20mb.jhd",
       [](const std::string& p) {
         write_file(p, "3\n5\n1990\n14.5\n");
         append_run(p, '\n', 1 * MB);
         append_run(p, ' ', 19 * MB);
         append_run(p, '\n', 1);
       },
       "blank_20mb.jhd|blank_20mb|5/3/1990 14:30||", "has only 4 lines"},
      {"random binary data", "random.jhd", nullptr, "", "error: "},
      {"NUL bytes inside the fields and after them", "nul_bytes.jhd", nullptr, "",
       "birth data of 3/5/1990"},
      {"NUL byte as the day", "nul_day.jhd",
       [](const std::string& p) {
         write_file(p, std::string("3\n\0\n1990\n14.5\n-5.5\n0\n0\n", 22));
       },
       "nothing", "line 2 (day) is not a whole number"},
      {"place line of exactly 1 MB", "place_1mb.jhd",
       [&](const std::string& p) { write_file(p, FIELDS + place_1mb + "\nIndia\n"); },
       "place_1mb.jhd|place_1mb|5/3/1990 14:30|" + shown(place_1mb) + "|India",
       "birth data of 3/5/1990"},
      // Refused by indexing; the chart reader needs only lines 1 to 7.
      {"place line of 2 MB", "place_2mb.jhd",
       [&](const std::string& p) { write_file(p, FIELDS + place_1mb + place_1mb + "\nIndia\n"); },
       "nothing", "birth data of 3/5/1990"},
      {"a 1 MB line after the ones read", "long_line_15.jhd",
       [&](const std::string& p) {
         write_file(p, FIELDS + "Pune\nIndia\n" + place_1mb + place_1mb + "\n");
       },
       "long_line_15.jhd|long_line_15|5/3/1990 14:30|Pune|India", "birth data of 3/5/1990"},
      {"a read that fails", "read_fails.jhd",
       // Reading offset 0 of a process's memory fails (EIO) even for root.
       [](const std::string& p) { ASSERT_EQ(::symlink("/proc/self/mem", p.c_str()), 0); },
       "nothing", "can't be read (Input/output error)"},
      {"a link that loops", "loop.jhd",
       [](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); }, "nothing",
       "can't be opened"},
  };
  cases[4].bytes = random_bytes(3 * MB, 7);
  cases[4].make = [&](const std::string& p) { write_file(p, cases[4].bytes); };
  cases[5].bytes = FIELDS + std::string("Hyder\0abad\n\0India\0\n\0\0\0\n", 23);
  cases[5].make = [&](const std::string& p) { write_file(p, cases[5].bytes); };

  for (HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.file;
    c.make(path);
    const ChildOutcome outcome = run_in_child([&] { return read_both(path); });
    ASSERT_TRUE(outcome.finished) << outcome.how << "\n" << outcome.output;
    const std::size_t newline = outcome.output.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string index = outcome.output.substr(0, newline);
    const std::string birth = outcome.output.substr(newline + 1);
    const std::string expected_index =
        c.index.empty() ? describe(whole_file_record(path, c.bytes)) : c.index;
    EXPECT_EQ(index, expected_index);
    EXPECT_NE(birth.find(c.birth), std::string::npos) << birth;
    EXPECT_LT(outcome.peak_growth_kb, MEMORY_BOUND_KB)
        << "peak memory grew by " << outcome.peak_growth_kb << " KB";
    std::fputs(("  " + c.name + ": " + seconds_text(outcome.seconds) + " s, peak memory +" +
                decimal_text(outcome.peak_growth_kb) + " KB\n")
                   .c_str(),
               stdout);
    std::error_code ignored;
    fs::remove(path, ignored);  // the large files go at once
  }
}

// Run as another user when we are root, since root reads any file whatever
// its permissions.
TEST(HostileChartFiles, ChartWithoutReadPermission) {
  Folder dir;
  const std::string path = dir / "locked.jhd";
  write_file(path, FIELDS + "Hyderabad\nIndia\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const ChildOutcome outcome = run_in_child([&]() -> std::string {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      return "skip: can't drop root";
    if (::access(path.c_str(), R_OK) == 0) return "skip: the file is readable all the same";
    return read_both(path);
  });
  ASSERT_TRUE(outcome.finished) << outcome.how << "\n" << outcome.output;
  if (outcome.output.rfind("skip", 0) == 0) GTEST_SKIP() << outcome.output;
  EXPECT_EQ(outcome.output,
            "nothing\nerror: " + path + ": the chart file can't be opened (Permission denied)");
}

}  // namespace
}  // namespace orvanel
