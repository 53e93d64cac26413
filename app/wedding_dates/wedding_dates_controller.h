#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "app/common/window_context.h"
#include "chart/person_chart.h"
#include "muhurta/wedding_dates.h"

namespace orvanel {

class MatchmakingTab;
class WeddingDatesTab;
class WeddingDatesWorker;

// The Wedding Dates job: the Matchmaking tab's couple at the typed place,
// searched in the background with progress and Cancel, one search at a time,
// and the dates found printed.
class WeddingDatesController : public QObject {
 public:
  WeddingDatesController(WindowContext& context, WeddingDatesTab& tab,
                         const MatchmakingTab& couple);
  ~WeddingDatesController() override;

  void find_wedding_dates();
  void cancel();
  bool finding() const { return worker_ != nullptr; }
  void save_pdf();
  // The couple's chart files on the tab, as the Matchmaking tab has them now.
  void show_couple();

  // The couple, place and rules of the dates on show.
  struct ShownWeddingDates {
    PersonChart boy;
    PersonChart girl;
    muhurta::WeddingSearch search;
    std::shared_ptr<const muhurta::WeddingDates> dates;
  };
  const std::optional<ShownWeddingDates>& shown() const { return shown_; }

 private:
  void connect_tab();
  void ended();

  WindowContext& context_;
  WeddingDatesTab& tab_;
  const MatchmakingTab& couple_;
  std::optional<ShownWeddingDates> shown_;
  // Last: destroyed first, it stops a running search before the rest goes.
  std::unique_ptr<WeddingDatesWorker> worker_;
};

}  // namespace orvanel
