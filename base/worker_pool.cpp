#include "base/worker_pool.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace orvanel {

struct WorkerPool::Batch::State {
  std::function<void(unsigned)> work;
  std::mutex mutex;
  std::condition_variable done;
  unsigned left = 0;
  std::vector<std::thread> own_threads;  // on Windows: the batch's own
};

struct WorkerPool::Worker {
  std::mutex mutex;
  std::condition_variable woken;
  std::shared_ptr<Batch::State> batch;  // the work, while it has some
  unsigned share = 0;
};

WorkerPool& WorkerPool::shared() {
#ifdef _WIN32
  static WorkerPool pool;
  return pool;
#else
  // A child made by fork has none of the parent's threads: it starts a pool
  // of its own.
  static std::mutex made_mutex;
  static WorkerPool* pool = nullptr;
  static pid_t made_in = 0;
  const std::lock_guard lock(made_mutex);
  if (pool == nullptr || made_in != ::getpid()) {
    pool = new WorkerPool;
    made_in = ::getpid();
  }
  return *pool;
#endif
}

WorkerPool::Batch& WorkerPool::Batch::operator=(Batch&& other) noexcept {
  if (this != &other) {
    wait();
    state_ = std::move(other.state_);
  }
  return *this;
}

WorkerPool::Batch::~Batch() { wait(); }

void WorkerPool::Batch::wait() {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->done.wait(lock, [this] { return state_->left == 0; });
  lock.unlock();
  for (std::thread& thread : state_->own_threads) thread.join();
  state_.reset();
}

void WorkerPool::Batch::leave() {
#ifdef _WIN32
  wait();
#else
  // The shares' workers hold the state as long as they need it.
  state_.reset();
#endif
}

WorkerPool::Batch WorkerPool::start(unsigned count, std::function<void(unsigned share)> work) {
  Batch batch;
  batch.state_ = std::make_shared<Batch::State>();
  batch.state_->work = std::move(work);
  batch.state_->left = count;
#ifdef _WIN32
  // A MinGW program whose threads still wait when it ends does not end: on
  // Windows each batch has threads of its own, joined when it is done. Shares
  // started wait for the rest, so a thread that can't be made ends the program
  // rather than leave them waiting for good.
  for (unsigned share = 0; share < count; ++share) {
    try {
      batch.state_->own_threads.emplace_back([state = batch.state_.get(), share] {
        state->work(share);
        const std::lock_guard lock(state->mutex);
        if (--state->left == 0) state->done.notify_all();
      });
    } catch (...) {
      std::terminate();
    }
  }
  return batch;
#else
  std::vector<Worker*> taken;
  {
    // Every thread is there before any share is handed out: a thread that
    // can't be made then leaves no share waiting for the others.
    const std::lock_guard lock(mutex_);
    while (free_.size() < count) add_worker();
    taken.assign(free_.end() - static_cast<std::ptrdiff_t>(count), free_.end());
    free_.resize(free_.size() - count);
  }
  for (unsigned share = 0; share < count; ++share) {
    Worker& worker = *taken[share];
    const std::lock_guard lock(worker.mutex);
    worker.batch = batch.state_;
    worker.share = share;
    worker.woken.notify_one();
  }
  return batch;
#endif
}

void WorkerPool::add_worker() {
  // Its record lives as long as its thread, that is, as long as the program.
  auto added = std::make_unique<Worker>();
  Worker* worker = added.get();
  std::thread([this, worker] {
    for (;;) {
      std::shared_ptr<Batch::State> batch;
      unsigned share = 0;
      {
        std::unique_lock lock(worker->mutex);
        worker->woken.wait(lock, [worker] { return worker->batch != nullptr; });
        batch = std::move(worker->batch);
        share = worker->share;
      }
      batch->work(share);
      // Free again before the batch is told, so that the next batch finds
      // this thread rather than making one.
      {
        const std::lock_guard lock(mutex_);
        free_.push_back(worker);
      }
      const std::lock_guard lock(batch->mutex);
      if (--batch->left == 0) batch->done.notify_all();
    }
  }).detach();
  free_.push_back(added.release());
}

}  // namespace orvanel
