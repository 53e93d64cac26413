/*
 * Runs one wedding-date search on its own thread and keeps the result for the window's thread. The
 * constructor takes the charts and search by value, start launches run, and run fills outcome_
 * before emitting ended, so outcome_ is to be read only after that signal. Cancelling and
 * destruction work through two atomic flags that the search's callback looks at.
 */
#include "app/wedding_dates/wedding_dates_worker.h"

#include <chrono>
#include <exception>

namespace orvanel {

WeddingDatesWorker::WeddingDatesWorker(PersonChart boy, PersonChart girl,
                                       muhurta::WeddingSearch search, QObject* parent)
    : QObject(parent), boy_(std::move(boy)), girl_(std::move(girl)), search_(std::move(search)) {}

WeddingDatesWorker::~WeddingDatesWorker() {
  // Set before cancel_, or the thread could stop in between and still emit ended.
  quiet_ = true;
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

void WeddingDatesWorker::start() {
  thread_ = std::thread([this] { run(); });
}

void WeddingDatesWorker::run() {
  // The ephemeris keeps its files per thread.
  setup_ephemeris();
  // One second back, so the first report passes the 100 ms limit.
  auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  try {
    outcome_.dates = muhurta::find_wedding_dates(boy_, girl_, search_, [&](int done, int total) {
      const auto now = std::chrono::steady_clock::now();
      // A few reports a second are enough for the bar.
      if (!quiet_ && (now - last > std::chrono::milliseconds(100) || done == total)) {
        last = now;
        emit progressed(done, total);
      }
      // Returning false ends the search, which then marks its dates as cancelled.
      return !cancel_;
    });
    outcome_.kind =
        outcome_.dates.cancelled ? WeddingDatesOutcome::CANCELLED : WeddingDatesOutcome::DONE;
  } catch (const std::exception& error) {
    // An exception leaving a std::thread would terminate the program, so it becomes an outcome.
    outcome_.kind = WeddingDatesOutcome::FAILED;
    outcome_.message = error.what();
  }
  close_ephemeris();
  if (!quiet_) emit ended();
}

}  // namespace orvanel
