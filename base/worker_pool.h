#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Threads kept for work shared out on every core: starting a thread costs
// more than a small share of such work, and work shared out again and again
// (settling thousands of charts, then ordering them) would pay it each time.
namespace orvanel {

// Checks `ready` for a little while before a thread goes to sleep waiting
// for it: work shared out in steps follows itself closely, and a sleeping
// thread takes far longer to wake than the wait it saved. True once ready.
template <typename Ready>
bool spin_briefly_until(const Ready& ready) {
  constexpr std::chrono::microseconds SPIN{200};
  const auto until = std::chrono::steady_clock::now() + SPIN;
  for (int checks = 0;; ++checks) {
    if (ready()) return true;
    // The clock only now and then: it costs more than a check.
    if (checks % 64 == 63 && std::chrono::steady_clock::now() >= until) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

class WorkerPool {
 public:
  // The program's pool. Its threads are made as needed and live as long as
  // the program does (on Windows, as long as their batch).
  static WorkerPool& shared();

  // Work started on as many threads: wait() returns once every share is done.
  class Batch {
   public:
    Batch() = default;
    Batch(Batch&&) noexcept = default;
    Batch& operator=(Batch&&) noexcept;
    ~Batch();
    void wait();

   private:
    friend class WorkerPool;
    struct State;
    std::shared_ptr<State> state_;
  };

  // Runs work(0), ..., work(count - 1) each on a thread of its own, all at
  // the same time (a thread is added when none is free), so that the shares
  // may wait for one another. The work must not throw.
  Batch start(unsigned count, std::function<void(unsigned share)> work);

  // Runs the work on a thread of the pool, nobody waiting for it: for
  // letting go of much memory off the caller's way. On Windows, at once.
  // The work must not throw.
  void run_apart(std::function<void()> work);

  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

 private:
  struct Worker;
  // A thread more, waiting for work.
  void add_worker();

  std::mutex mutex_;
  std::vector<Worker*> free_;  // waiting for a job
};

}  // namespace orvanel
