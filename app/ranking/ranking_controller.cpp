/*
 * Carries a partner ranking from a button on the tab to the table it ends in. rank_partners picks
 * the chart, and start_ranking builds a worker, renews ranked_ and starts the thread. The worker's
 * signals come back queued, and ranking_ended moves the outcome into ranked_, which match_ranked
 * and save_csv then read. While a ranking runs, ranked_ exists but its inner pointer is null, so
 * both test the two. set_listed_search supplies the filters that can narrow the pool.
 */
#include "app/ranking/ranking_controller.h"

#include <filesystem>
#include <utility>

#include "app/common/locale_text.h"
#include "app/library/search_tab.h"
#include "app/matchmaking/matchmaking_tab.h"
#include "app/ranking/partner_ranking_tab.h"
#include "app/ranking/rank_worker.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "base/system_path.h"
#include "chart/chart_file.h"
#include "index/search_fields.h"
#include "rank/ranking_csv.h"

namespace orvanel {

namespace {

QString count_of(std::size_t count) { return count_text(static_cast<long long>(count)); }

QString charts_text(std::size_t count) {
  return count_of(count) + (count == 1 ? QStringLiteral(" chart") : QStringLiteral(" charts"));
}

// The filled filters as the form names them: Place “Pune”, Year From “1990”.
QString filled_filters(const SearchFilters& filters) {
  QString filled;
  for (const SearchField& field : SEARCH_FIELDS) {
    // Each table entry holds a pointer to a member of SearchFilters, so a field added to
    // SEARCH_FIELDS shows up here without further code.
    const std::string& value = filters.*field.member;
    if (value.empty()) continue;
    if (!filled.isEmpty()) filled += QStringLiteral(", ");
    filled += QString::fromUtf8(field.label) + QStringLiteral(" \u201C") +
              QString::fromStdString(value) + QStringLiteral("\u201D");
  }
  return filled;
}

}  // namespace

RankingController::RankingController(WindowContext& context, PartnerRankingTab& tab,
                                     const MatchmakingTab& couple, const SearchTab& search)
    : context_(context), tab_(tab), couple_(couple), search_(search) {
  connect_tab();
  show_pool();
}

// Defined here because deleting the worker held by worker_ needs the complete RankWorker type.
RankingController::~RankingController() = default;

void RankingController::connect_tab() {
  PartnerRankingTab* tab = &tab_;
  connect(tab, &PartnerRankingTab::rank_clicked, this,
          [this] { context_.guarded("Rank Partners", [this] { rank_partners(); }); });
  // The choices name the charts they stand for as those change.
  connect(&couple_, &MatchmakingTab::couple_changed, this,
          [this] { context_.guarded("Partner Ranking", [this] { show_rank_candidates(); }); });
  connect(&search_, &SearchTab::selection_changed, this,
          [this] { context_.guarded("Partner Ranking", [this] { show_rank_candidates(); }); });
  connect(tab, &PartnerRankingTab::cancel_clicked, this,
          [this] { context_.guarded("Cancel", [this] { cancel(); }); });
  connect(tab, &PartnerRankingTab::match_requested, this,
          [this] { context_.guarded("Match These Two", [this] { match_ranked(); }); });
  connect(tab, &PartnerRankingTab::save_csv_clicked, this,
          [this] { context_.guarded("Save as CSV", [this] { save_csv(); }); });
}

void RankingController::show_pool() {
  // Stays empty until a search is listed. With 12 charts and Place set to Pune it reads: 12 charts
  // the last search listed: Place “Pune”.
  std::optional<QString> listed;
  if (listed_search_) {
    const QString filled = filled_filters(listed_search_->filters);
    listed =
        charts_text(listed_search_->charts) + QStringLiteral(" the last search listed") +
        (filled.isEmpty() ? QStringLiteral(", with no filters") : QStringLiteral(": ") + filled);
  }
  tab_.show_pools(listed, count_charts(context_.database));
  show_rank_candidates();
}

void RankingController::show_rank_candidates() {
  // With no result selected, the third argument is an empty string.
  tab_.show_candidates(couple_.chart_file(Side::BOY), couple_.chart_file(Side::GIRL),
                       search_.selected_path().value_or(std::string()));
}

void RankingController::rank_partners() {
  const PartnerRankingTab::Choice choice = tab_.choice();
  switch (choice.whose) {
    case PartnerRankingTab::Whose::MATCHMAKING_BOY:
      rank_chosen(Side::BOY);
      break;
    case PartnerRankingTab::Whose::MATCHMAKING_GIRL:
      rank_chosen(Side::GIRL);
      break;
    case PartnerRankingTab::Whose::SELECTED_RESULT:
      rank_selected(choice.selected_side);
      break;
  }
}

// A ranking already running is not affected, since its worker was given its own copy of the
// filters.
void RankingController::set_listed_search(std::optional<ListedSearch> listed) {
  listed_search_ = std::move(listed);
  show_pool();
}

void RankingController::rank_chosen(Side side) {
  const std::string& file = couple_.chart_file(side);
  if (file.empty()) {
    context_.dialogs.show_warning("Missing Data", std::string("Please choose the ") +
                                                      (side == Side::BOY ? "boy's" : "girl's") +
                                                      " JHD file on the Matchmaking tab first.");
    return;
  }
  start_ranking(file, side);
}

void RankingController::rank_selected(Side side) {
  const std::optional<std::string> path = search_.selected_path();
  if (!path) {
    context_.dialogs.show_warning(
        "No Chart Selected",
        "Please select a chart in the search results of the Database & Search "
        "tab first.");
    return;
  }
  start_ranking(*path, side);
}

void RankingController::start_ranking(const std::string& chosen_file, Side side) {
  // Replacing worker_ below would destroy a worker still at work and block here until its thread
  // ended.
  if (ranking()) return;
  // Loading the chart and opening the worker's database come before ranked_ is touched, so if
  // either throws, the earlier ranking can still be matched and saved.
  PersonChart chosen = context_.load_chart(chosen_file);
  std::optional<SearchFilters> pool;
  // The pool stays unset when no search is listed or the whole library is chosen; the worker then
  // gets default filters.
  if (listed_search_ && !tab_.choice().whole_library) pool = listed_search_->filters;
  worker_ = std::make_unique<RankWorker>(context_.database_path, std::move(chosen), side,
                                         pool.value_or(SearchFilters{}));
  // The old ranking is taken out of ranked_ but kept alive, so that release can free it on another
  // thread.
  std::shared_ptr<const PartnerRanking> shown = ranked_ ? std::move(ranked_->ranking) : nullptr;
  ranked_.reset();
  ranked_.emplace();
  ranked_->chosen_file = chosen_file;
  ranked_->side = side;
  // Moved only now, because value_or above copied the filters for the worker.
  ranked_->pool_filters = std::move(pool);
  RankWorker* worker = worker_.get();
  // The worker is the connections' context: pending reports go with it.
  connect(
      worker, &RankWorker::progressed, worker,
      [this](qulonglong done, qulonglong total) {
        tab_.show_progress(static_cast<std::size_t>(done), static_cast<std::size_t>(total));
      },
      Qt::QueuedConnection);
  connect(
      worker, &RankWorker::ended, worker,
      [this] { context_.guarded("Partner Ranking", [this] { ranking_ended(); }); },
      Qt::QueuedConnection);
  tab_.ranking_started(chosen_file, side);
  release(std::move(shown));
  show_pool();
  // Started last, when the signals are connected and the tab has been told, so no report can
  // arrive ahead of them.
  worker->start();
}

void RankingController::release(std::shared_ptr<const PartnerRanking> ranking) {
  // A million entries take a tenth of a second and more to free: beside the
  // next ranking, not before it, and the window is not held up meanwhile.
  if (!ranking) return;
  // At most one old ranking is being freed at a time. The future has to be kept: one from
  // std::async waits for its task when destroyed, so dropping it would hold up the caller.
  if (released_.valid()) released_.wait();
  released_ =
      std::async(std::launch::async, [ranking = std::move(ranking)]() mutable { ranking.reset(); });
}

void RankingController::cancel() {
  // Only raises the worker's flag; the tab and ranked_ change later, in ranking_ended.
  if (worker_) worker_->cancel();
}

void RankingController::ranking_ended() {
  // Called from the worker's own signal: it goes once that call has returned.
  RankWorker* worker = worker_.release();
  // The deletion waits for the event loop, so the outcome reference taken next stays valid to the
  // end of this function.
  worker->deleteLater();
  RankOutcome& outcome = worker->outcome();
  // A Cancel pressed while the ranking was sorted still counts: until the
  // table shows, the user can take it back.
  if (worker->cancel_requested() && outcome.kind == RankOutcome::DONE) {
    outcome.kind = RankOutcome::CANCELLED;
  }
  switch (outcome.kind) {
    case RankOutcome::DONE:
      // Moved, not copied, into a shared constant object, so the tab and ranked_ refer to the same
      // entries.
      ranked_->ranking = std::make_shared<const PartnerRanking>(std::move(outcome.ranking));
      ranked_->charts = outcome.charts;
      tab_.show_ranking(ranked_->ranking, ranked_->charts, outcome.rule_warnings);
      break;
    case RankOutcome::CANCELLED:
      ranked_.reset();
      tab_.ranking_stopped(QStringLiteral("Ranking cancelled."));
      break;
    case RankOutcome::SEARCH_FAILED:
      ranked_.reset();
      tab_.ranking_stopped(QStringLiteral("No ranking: the pool's search failed. ") +
                           QString::fromStdString(outcome.message));
      break;
    case RankOutcome::FAILED:
      ranked_.reset();
      tab_.ranking_stopped(QStringLiteral("The ranking failed."));
      // Thrown after ranked_ is cleared and the tab is told, so both are settled before the error
      // leaves for guarded.
      throw Error(outcome.message);
  }
  show_pool();
}

void RankingController::match_ranked() {
  if (!ranked_ || !ranked_->ranking || ranking()) return;
  const std::optional<std::size_t> entry = tab_.selected_entry();
  // The index must fall inside the current ranking: with 5 entries, 4 is the last one accepted.
  if (!entry || *entry >= ranked_->ranking->ranked.size()) return;
  if (match_pair) {
    match_pair(ranked_->chosen_file, ranked_->side, ranked_->ranking->ranked[*entry].fullpath);
  }
}

void RankingController::save_csv() {
  if (!ranked_ || !ranked_->ranking || ranking()) return;
  // The suggested name drops the folder and the last extension: charts/a.b.jhd gives “Partners of
  // a.b.csv”.
  const std::string stem = utf8_path(filesystem_path(ranked_->chosen_file).stem());
  const std::optional<std::string> path = context_.choose_save_file(
      "Save Ranking as CSV", {"CSV files", "*.csv"}, ".csv", "Partners of " + stem + ".csv");
  if (!path) return;
  // The whole text is built before the target file is touched, so a failure while building it
  // leaves an existing file as it was.
  const std::string text = ranking_csv(ranked_->ranking->ranked);
  replace_file(*path, text);
  context_.remember_folder(*path);
  context_.dialogs.show_info("Save as CSV", "The ranking was saved as:\n" + absolute_path(*path));
}

}  // namespace orvanel
