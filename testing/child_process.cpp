/*
 * Runs test code in a forked child, or another program through exec, and reports how it ended. A
 * forked body sends its result back through a pipe as one message, the memory growth on the first
 * line and the returned text after it; a program's output goes to temporary files that are read
 * once it has ended.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>

#include "testing/temp_dir.h"

namespace orvanel::testing {

namespace {

// A high-water mark that never falls, in kilobytes on Linux, so the difference of two readings is
// growth of the peak, not of current use.
long peak_resident_kb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

std::string seconds_text(double seconds) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                                    std::chars_format::fixed, 2);
  return std::string(buffer.data(), result.ptr);
}

ChildOutcome run_in_child(const std::function<std::string()>& body, unsigned time_limit_s) {
  ChildOutcome outcome;
  int fds[2];
  if (::pipe(fds) != 0) {
    outcome.how = "no pipe";
    return outcome;
  }
  // Output still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    outcome.how = "no fork";
    ::close(fds[0]);
    ::close(fds[1]);
    return outcome;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(time_limit_s);
    const long before = peak_resident_kb();
    std::string text;
    int status = 0;
    try {
      text = body();
    } catch (const std::exception& error) {
      text = std::string("exception: ") + error.what();
      status = 3;
    }
    // Measured after the body has returned or thrown, so a caught exception still reports its
    // memory.
    const std::string message = decimal_text(peak_resident_kb() - before) + "\n" + text;
    // A pipe may take only part of a long message at a time.
    for (std::size_t done = 0; done < message.size();) {
      const ssize_t n = ::write(fds[1], message.data() + done, message.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(status);
  }
  ::close(fds[1]);
  std::string message;
  char buffer[65536];
  // Reads to the end before waiting: a child with more output than the pipe holds would block in
  // write while the parent waited for it to exit. The end is seen only because the parent has
  // closed its own write end.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    message.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) {
    outcome.finished = WEXITSTATUS(status) == 0;
    outcome.how = "exit " + decimal_text(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    outcome.how = "signal " + decimal_text(WTERMSIG(status)) +
                  (WTERMSIG(status) == SIGALRM ? " (the time limit)" : "");
  }
  // A child killed before it wrote leaves no newline, and the growth and output keep their
  // defaults. Later newlines belong to the body's text.
  const std::size_t newline = message.find('\n');
  if (newline != std::string::npos) {
    std::from_chars(message.data(), message.data() + newline, outcome.peak_growth_kb);
    outcome.output = message.substr(newline + 1);
  }
  return outcome;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder) {
  const TempDir dir;
  const std::string out_path = dir / "stdout";
  const std::string err_path = dir / "stderr";
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  // Points into `words`, which must not change from here until the exec.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Failures in the child show as exit statuses: 126 for the streams, 125 for the folder, 127
    // when execv returns.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
      ::_exit(126);
    }
    // Comes before the exec, so a relative program path is looked up from the new folder.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(125);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
  // A program ended by signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

}  // namespace orvanel::testing
