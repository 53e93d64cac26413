#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/common/window_context.h"
#include "index/search.h"
#include "match/comprehensive_match.h"
#include "rank/partner_ranking.h"

namespace orvanel {

class MatchmakingTab;
class PartnerRankingTab;
class RankWorker;
class SearchTab;

// The Partner Ranking job. A ranking runs in the background, one at a time,
// with the chosen chart on its side and on the other each chart of the pool
// the tab names: the charts the last search listed, or the whole index.
// Cancel holds until the ranking is shown.
class RankingController : public QObject {
 public:
  RankingController(WindowContext& context, PartnerRankingTab& tab, const MatchmakingTab& couple,
                    const SearchTab& search);
  ~RankingController() override;

  void rank_partners();           // the chart the tab's choice names
  void rank_chosen(Side side);    // the Matchmaking tab's chart of that side
  void rank_selected(Side side);  // the selected search result
  void cancel();
  bool ranking() const { return worker_ != nullptr; }
  // The selected entry and the chosen chart, handed to `match_pair`.
  void match_ranked();
  void save_csv();

  // The search whose results are listed, and how many it found: the pool.
  struct ListedSearch {
    SearchFilters filters;
    std::size_t charts = 0;
  };
  // The library's search listed new results, or none (the whole index).
  void set_listed_search(std::optional<ListedSearch> listed);

  // The ranking on show, with the chosen chart's file and side.
  struct ShownRanking {
    std::string chosen_file;
    Side side = Side::BOY;
    std::optional<SearchFilters> pool_filters;  // nothing: the whole index
    std::shared_ptr<const PartnerRanking> ranking;
    std::size_t charts = 0;  // of the pool, the chosen chart's own file included
  };
  const std::optional<ShownRanking>& shown() const { return ranked_; }

  // A ranked pair to match: the chosen chart on its side, the partner on
  // the other. Set by whoever wires the window.
  std::function<void(const std::string& chosen, Side side, const std::string& partner)> match_pair;

  // The pools the next ranking can take, with their sizes, and the charts
  // it can rank.
  void show_pool();

 private:
  void connect_tab();
  void start_ranking(const std::string& chosen_file, Side side);
  void ranking_ended();
  void show_rank_candidates();
  // Lets go of a ranking no longer shown on a thread of its own.
  void release(std::shared_ptr<const PartnerRanking> ranking);

  WindowContext& context_;
  PartnerRankingTab& tab_;
  const MatchmakingTab& couple_;
  const SearchTab& search_;
  std::optional<ListedSearch> listed_search_;
  std::optional<ShownRanking> ranked_;
  std::future<void> released_;  // the last ranking let go of
  // Last: destroyed first, it stops a running ranking before the rest goes.
  std::unique_ptr<RankWorker> worker_;
};

}  // namespace orvanel
