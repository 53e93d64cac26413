#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orvanel {
namespace {

// How long a test waits for what a sound pool does at once: a fault then
// fails the test instead of hanging it.
constexpr std::chrono::seconds BOUND{10};

// Every share waits for all the others: met only if all run at once. A
// mutex and a condition, not std::latch: MinGW's libstdc++ waits for atomics
// through a table of its own that now and then misses a wake-up under Wine.
void run_meeting(unsigned count) {
  std::mutex mutex;
  std::condition_variable arrived;
  unsigned waiting = count;
  std::vector<std::atomic<int>> met(count);
  WorkerPool::shared()
      .start(count,
             [&](unsigned share) {
               std::unique_lock lock(mutex);
               if (--waiting == 0) arrived.notify_all();
               if (arrived.wait_for(lock, BOUND, [&] { return waiting == 0; })) ++met[share];
             })
      .wait();
  for (unsigned share = 0; share < count; ++share) EXPECT_EQ(met[share], 1) << share;
}

TEST(WorkerPool, SharesRunAllAtOnceAndEachOnce) {
  // Twice the core count makes more shares than can run on cores at one time.
  // hardware_concurrency() may return 0, hence the max.
  for (const unsigned count : {1u, 2u, 5u, 2 * std::max(1u, std::thread::hardware_concurrency())}) {
    SCOPED_TRACE(count);
    run_meeting(count);
    run_meeting(count);  // the same threads again
  }
}

TEST(WorkerPool, AShareMayStartABatchOfItsOwn) {
  std::atomic<int> inner{0};
  // The three outer shares keep their threads while they wait for four inner ones each, 3 * 4 = 12
  // runs. A pool of fixed size could lock up here.
  WorkerPool::shared()
      .start(3, [&](unsigned) { WorkerPool::shared().start(4, [&](unsigned) { ++inner; }).wait(); })
      .wait();
  EXPECT_EQ(inner, 12);
}

TEST(WorkerPool, ABatchLeftAloneWaitsForItsShares) {
  std::atomic<int> done{0};
  {
    // The sleep keeps the shares busy when the scope ends, so a destructor that didn't wait would
    // leave the count below 4.
    WorkerPool::Batch batch = WorkerPool::shared().start(4, [&](unsigned) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++done;
    });
  }
  EXPECT_EQ(done, 4);
}

TEST(WorkerPool, SharingOutRunsEachItemOnceWhateverTheThreads) {
  for (const auto& [items, threads] : std::vector<std::pair<std::size_t, unsigned>>{
           {0, 4}, {1, 1}, {1, 8}, {7, 3}, {1000, 1}, {1000, 16}}) {
    SCOPED_TRACE(std::to_string(items) + " items on " + std::to_string(threads));
    std::vector<std::atomic<int>> runs(items);
    std::mutex mutex;
    std::set<std::thread::id> ran_on;
    share_out(items, threads, [&](std::size_t item) {
      ++runs[item];
      const std::lock_guard lock(mutex);
      ran_on.insert(std::this_thread::get_id());
    });
    for (std::size_t item = 0; item < items; ++item) EXPECT_EQ(runs[item], 1) << item;
    EXPECT_LE(ran_on.size(), threads);
  }
}

#ifndef _WIN32
TEST(WorkerPool, ABatchLeftIsNotWaitedFor) {
  std::mutex mutex;
  std::condition_variable changed;
  bool left = false;
  bool ended = false;
  bool released = false;  // by the test, not by the bound
  WorkerPool::shared()
      .start(1,
             [&](unsigned) {
               std::unique_lock lock(mutex);
               released = changed.wait_for(lock, BOUND, [&] { return left; });
               ended = true;
               changed.notify_all();
             })
      .leave();
  std::unique_lock lock(mutex);
  left = true;  // only now may the share end
  changed.notify_all();
  ASSERT_TRUE(changed.wait_for(lock, BOUND, [&] { return ended; }));
  EXPECT_TRUE(released) << "leave() waited for the share";
}

TEST(WorkerPool, AForkedChildHasAPoolOfItsOwn) {
  run_meeting(4);  // the parent's threads exist now
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::atomic<int> runs{0};
    // The child inherits the parent's list of free workers but none of their threads. Shares
    // handed to those would never run, and this wait() would not return.
    WorkerPool::shared().start(4, [&](unsigned) { ++runs; }).wait();
    ::_exit(runs == 4 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status means something only if the child ended normally, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace orvanel
