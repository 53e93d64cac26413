#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Threads that live on for work shared out on every core: starting a thread
// costs more than a small share of such work, and work shared out again and
// again (checking thousands of cached charts, then ordering them) would pay
// it each time.
namespace orvanel {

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
    // Nobody waits for the shares to end: for shares that no longer need
    // anything of the caller's. On Windows, whose batches' threads are
    // joined, it waits.
    void leave();

   private:
    friend class WorkerPool;
    struct State;
    std::shared_ptr<State> state_;
  };

  // Runs work(0), ..., work(count - 1) each on a thread of its own, all at
  // the same time (a thread is added when none is free), so that the shares
  // may wait for one another. The work must not throw.
  Batch start(unsigned count, std::function<void(unsigned share)> work);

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

// Runs work(item) for each item of [0, items), claimed in turn by `threads`
// threads, the calling one among them, and returns once every item is done.
// A thread of the pool that wakes late finds none left and ends on its own:
// nobody waits for it to wake. The work must not throw.
template <typename Work>
void share_out(std::size_t items, unsigned threads, const Work& work) {
  if (items == 0) return;
  struct Claims {
    explicit Claims(std::size_t count) : items(count) {}
    const std::size_t items;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::size_t done = 0;  // under the mutex
    std::condition_variable all_done;
  };
  const auto claims = std::make_shared<Claims>(items);
  // `run` is the caller's, used only for an item claimed, so only while it waits.
  const auto claim_all = [](Claims& c, const Work* run) {
    for (std::size_t item = c.next++; item < c.items; item = c.next++) {
      (*run)(item);
      const std::lock_guard lock(c.mutex);
      if (++c.done == c.items) c.all_done.notify_all();
    }
  };
  WorkerPool::Batch helpers;
  if (threads > 1) {
    helpers = WorkerPool::shared().start(
        threads - 1, [claims, run = &work, claim_all](unsigned) { claim_all(*claims, run); });
  }
  claim_all(*claims, &work);
  {
    // A mutex and a condition rather than std::latch: MinGW's libstdc++ waits
    // for atomics through a table of its own that now and then misses a
    // wake-up under Wine.
    std::unique_lock lock(claims->mutex);
    claims->all_done.wait(lock, [&] { return claims->done == items; });
  }
  helpers.leave();
}

}  // namespace orvanel
