#pragma once

#include <QObject>
#include <atomic>
#include <string>
#include <thread>

#include "chart/person_chart.h"
#include "muhurta/wedding_dates.h"

// A wedding-date search off the user-interface thread: its own thread (with
// its own ephemeris state), progress back to the window as queued signals,
// Cancel a flag looked at between days.
namespace orvanel {

struct WeddingDatesOutcome {
  enum Kind { DONE, CANCELLED, FAILED } kind = DONE;
  muhurta::WeddingDates dates;  // for DONE
  std::string message;          // the failure's text for FAILED
};

class WeddingDatesWorker : public QObject {
  Q_OBJECT

 public:
  WeddingDatesWorker(PersonChart boy, PersonChart girl, muhurta::WeddingSearch search,
                     QObject* parent = nullptr);
  // Stops the search after the day it is on and waits for it; nothing is
  // reported then.
  ~WeddingDatesWorker() override;

  void start();
  void cancel() { cancel_ = true; }
  // Valid once `ended` has been received.
  WeddingDatesOutcome& outcome() { return outcome_; }
  const muhurta::WeddingSearch& search() const { return search_; }
  const PersonChart& boy() const { return boy_; }
  const PersonChart& girl() const { return girl_; }

 signals:
  void progressed(int done, int total);
  void ended();

 private:
  void run();

  PersonChart boy_;
  PersonChart girl_;
  muhurta::WeddingSearch search_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> quiet_{false};
  WeddingDatesOutcome outcome_;
  std::thread thread_;
};

}  // namespace orvanel
