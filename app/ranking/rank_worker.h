#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "chart/person_chart.h"
#include "index/database.h"
#include "index/search.h"
#include "rank/partner_ranking.h"

// A partner ranking run off the user-interface thread, as a pass of the index
// is: its own connection to the index file, its own thread, and what it
// reports comes back to the window as queued signals.
namespace orvanel {

// How a ranking in the background ended.
struct RankOutcome {
  enum Kind { DONE, CANCELLED, SEARCH_FAILED, FAILED } kind = DONE;
  PartnerRanking ranking;  // for DONE
  std::size_t charts = 0;  // the pool's charts, the chosen chart's own file included
  std::string message;     // the failure's text otherwise
  // Stored rule values this version does not know, each named; their defaults were used.
  std::vector<std::string> rule_warnings;
};

// One ranking on a worker thread. The connection is opened here, before the
// thread starts, so a file that can't be opened fails at once. Destroying the
// worker stops the ranking between two charts and waits for it; nothing is
// reported then.
class RankWorker : public QObject {
  Q_OBJECT

 public:
  RankWorker(const std::string& database_path, PersonChart chosen, Side side, SearchFilters pool,
             QObject* parent = nullptr);
  ~RankWorker() override;

  void start();
  // Asks the ranking to begin no further chart; `ended` follows.
  void cancel();
  bool cancel_requested() const { return cancel_; }
  // Valid once `ended` has been received.
  RankOutcome& outcome() { return outcome_; }

 signals:
  // A few times a second at most, from the worker thread.
  void progressed(qulonglong done, qulonglong total);
  void ended();

 private:
  void run();

  Database database_;
  PersonChart chosen_;
  Side side_;
  SearchFilters pool_;
  std::atomic<bool> cancel_{false};
  RankOutcome outcome_;
  std::thread thread_;
};

}  // namespace orvanel
