/*
 * Ranks partners for one chosen chart on a thread of its own and gathers the result in outcome_.
 * start() launches run(), which writes outcome_ without a lock and emits ended as its last act, so
 * the receiver must wait for that signal before reading. The atomic cancel_ is what the two
 * threads share while the ranking runs.
 */
#include "app/ranking/rank_worker.h"

#include <exception>
#include <utility>

#include "app/common/settings.h"
#include "app/library/search_tab.h"
#include "match/match_rules.h"

namespace orvanel {

RankWorker::RankWorker(const std::string& database_path, PersonChart chosen, Side side,
                       SearchFilters pool, QObject* parent)
    : QObject(parent),
      database_(open_index_database(database_path)),
      chosen_(std::move(chosen)),
      side_(side),
      pool_(std::move(pool)) {}

RankWorker::~RankWorker() {
  cancel_ = true;
  // Destroying a std::thread that is still joinable terminates the program; a worker that was
  // never started has nothing to join.
  if (thread_.joinable()) thread_.join();
}

void RankWorker::start() {
  thread_ = std::thread([this] { run(); });
}

void RankWorker::cancel() { cancel_ = true; }

void RankWorker::run() {
  // This thread computes charts too, with the ephemeris of its own.
  setup_ephemeris();
  ChartWork work;
  work.cancel = &cancel_;
  // The progress is told every 50 ms at most.
  work.progress = [this](std::size_t done, std::size_t total) {
    outcome_.charts = total;  // the last report has the whole pool
    emit progressed(done, total);
  };
  // An exception that left the thread's function would terminate the program, so failures become
  // an outcome here and ended still follows.
  try {
    const WindowSettings settings = read_window_settings(database_);
    for (const RuleSetting& unknown : settings.unknown_rules) {
      outcome_.rule_warnings.push_back(unknown_rule_text(unknown));
    }
    outcome_.ranking = rank_partners(database_, chosen_, side_, pool_, work, settings.rules);
    outcome_.kind = outcome_.ranking.cancelled ? RankOutcome::CANCELLED : RankOutcome::DONE;
  } catch (const SearchError& failure) {
    outcome_.kind = RankOutcome::SEARCH_FAILED;
    outcome_.message = search_failure_text(failure).toStdString();
  } catch (const std::exception& e) {
    outcome_.kind = RankOutcome::FAILED;
    outcome_.message = e.what();
  }
  close_ephemeris();
  emit ended();
}

}  // namespace orvanel
