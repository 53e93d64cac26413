#pragma once

// Runs a piece of a test in a forked child process with a time limit, so that
// a crash or a hang shows as a failed case instead of ending the test run, and
// measures how much the child's peak memory grew while it ran.
#include <array>
#include <charconv>
#include <concepts>
#include <functional>
#include <string>
#include <vector>

namespace orvanel::testing {

struct ChildOutcome {
  bool finished = false;    // exited normally with status 0
  std::string how;          // "exit 3", "signal 14 (the time limit)", ...
  std::string output;       // what the body returned
  long peak_growth_kb = 0;  // peak resident memory above the size at fork
  double seconds = 0;
};

// The body's exception ends the child with status 3 and its text as output.
ChildOutcome run_in_child(const std::function<std::string()>& body, unsigned time_limit_s = 60);

// What a program gave: its exit status (128 + the signal when one ended
// it, -1 when it could not be run), its standard output and its errors.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program with the arguments and waits for it: standard input from
// /dev/null, the output and errors caught in files of a temporary folder,
// and its working folder `folder` when one is given.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder = {});

// "-12": the integer in decimal, without the locale.
template <std::integral Integer>
std::string decimal_text(Integer value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

// "1.25": seconds with two decimals, without the locale.
std::string seconds_text(double seconds);

}  // namespace orvanel::testing
