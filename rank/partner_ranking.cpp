#include "rank/partner_ranking.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/numbers.h"
#include "base/worker_pool.h"

namespace orvanel {

namespace {

// The score of a pair depends on the candidate's Moon only: its sign,
// nakshatra and navamsa. All are scored before the workers start, so that
// they only read.
class ScoresByMoon {
 public:
  static constexpr std::size_t SLOTS = 27 * 12 * 9;

  ScoresByMoon(const MatchFactors& chosen, Side chosen_side) : scores_(SLOTS), groups_(SLOTS) {
    for (int nakshatra = 0; nakshatra < 27; ++nakshatra) {
      for (int sign = 1; sign <= 12; ++sign) {
        for (int navamsa = 1; navamsa <= 9; ++navamsa) {
          const MatchFactors candidate{sign, nakshatra, navamsa, MangalDosha::ABSENT};
          scores_[*slot(candidate)] = chosen_side == Side::BOY ? score_pair(chosen, candidate)
                                                               : score_pair(candidate, chosen);
        }
      }
    }
    // The distinct final scores, highest first: a slot's group is its score's place.
    std::vector<double> finals;
    for (const PairScore& score : scores_) finals.push_back(score.final_score);
    std::sort(finals.begin(), finals.end(), std::greater<>());
    finals.erase(std::unique(finals.begin(), finals.end()), finals.end());
    for (std::size_t k = 0; k < SLOTS; ++k) {
      groups_[k] = static_cast<std::size_t>(
          std::lower_bound(finals.begin(), finals.end(), scores_[k].final_score, std::greater<>()) -
          finals.begin());
    }
    group_count_ = finals.size();
  }

  // Nothing for a Moon no chart has.
  static std::optional<std::size_t> slot(const MatchFactors& f) {
    const bool known = f.nakshatra_idx >= 0 && f.nakshatra_idx < 27 && f.moon_sign >= 1 &&
                       f.moon_sign <= 12 && f.moon_navamsa >= 1 && f.moon_navamsa <= 9;
    if (!known) return std::nullopt;
    return static_cast<std::size_t>((f.nakshatra_idx * 12 + f.moon_sign - 1) * 9 + f.moon_navamsa -
                                    1);
  }
  const PairScore& score(std::size_t slot) const { return scores_[slot]; }
  // Slots of one group share the final score; group 0 has the highest.
  std::size_t group(std::size_t slot) const { return groups_[slot]; }
  std::size_t group_count() const { return group_count_; }

 private:
  std::vector<PairScore> scores_;
  std::vector<std::size_t> groups_;
  std::size_t group_count_ = 0;
};

enum class Outcome : unsigned char { NONE, RANKED, FAILED, SAME_FILE, MOVED };

// Room for an entry at each place of the pool, made by the workers as they
// settle the charts (so that the memory is first touched on many threads),
// and destroyed when the ranking is done with them or fails.
class EntrySlots {
 public:
  EntrySlots(std::size_t count, const std::vector<Outcome>& outcomes)
      : slots_(std::allocator<RankedPartner>().allocate(count)),
        count_(count),
        outcomes_(outcomes) {}
  ~EntrySlots() {
    for (std::size_t i = 0; i < count_; ++i) {
      if (outcomes_[i] == Outcome::RANKED) std::destroy_at(slots_ + i);
    }
    std::allocator<RankedPartner>().deallocate(slots_, count_);
  }
  EntrySlots(const EntrySlots&) = delete;
  EntrySlots& operator=(const EntrySlots&) = delete;

  RankedPartner* at(std::size_t i) { return slots_ + i; }

 private:
  RankedPartner* slots_;
  std::size_t count_;
  const std::vector<Outcome>& outcomes_;
};

// Runs work(first, last) over [0, count) in ranges of at least `at_least` on
// as many threads as there are cores.
template <typename Work>
void in_parallel(std::size_t count, std::size_t at_least, const Work& work) {
  const std::size_t threads = std::clamp<std::size_t>(
      count / at_least, 1, std::max<std::size_t>(std::thread::hardware_concurrency(), 1));
  WorkerPool::Batch others = WorkerPool::shared().start(
      static_cast<unsigned>(threads - 1), [&work, threads, count](unsigned share) {
        const std::size_t t = share + 1;
        work(count * t / threads, count * (t + 1) / threads);
      });
  work(0, count / threads);
}

}  // namespace

PartnerRanking rank_partners(Database& db, const PersonChart& chosen, Side chosen_side,
                             const SearchFilters& pool_filters, const ChartWork& work) {
  const std::optional<FileId> chosen_file = file_id_of(chosen.file);
  const ScoresByMoon scores(match_factors(chosen), chosen_side);
  const MangalDosha chosen_mangal = match_factors(chosen).mangal;
  const bool chosen_is_boy = chosen_side == Side::BOY;

  // Each candidate's entry is made where its chart is settled, on the workers;
  // its path and file name are moved in once they are done with.
  PartnerRanking ranking;
  std::vector<Outcome> outcomes;
  std::vector<std::uint16_t> slots;
  std::optional<EntrySlots> entries;
  std::mutex failures_mutex;
  std::vector<std::pair<std::size_t, std::string>> failures;  // the path's place, the error
  // The result's room, made while the charts are settled.
  WorkerPool::Batch making_room;
  SettledPool pool = settle_pool(
      db, pool_filters, work,
      [&](std::size_t found) {
        entries.reset();
        outcomes.assign(found, Outcome::NONE);
        slots.assign(found, 0);
        entries.emplace(found, outcomes);
        making_room.wait();
        making_room = WorkerPool::shared().start(
            1, [&ranking, found](unsigned) { ranking.ranked.resize(found); });
      },
      [&](std::size_t i, const std::string& path, FreshChart&& candidate) {
        const bool same_file = path == chosen.file ||
                               (chosen_file && candidate.file && *candidate.file == *chosen_file);
        if (same_file) {
          outcomes[i] = Outcome::SAME_FILE;
          return;
        }
        std::optional<std::size_t> slot;
        MatchFactors factors;
        if (candidate.chart) {
          factors = match_factors(candidate.chart->longitudes);
          slot = ScoresByMoon::slot(factors);
        }
        if (!slot) {
          // Unreadable, or (never from a file) a Moon out of range.
          std::string error = candidate.chart ? path + ": the Moon of this chart is out of range"
                                              : std::move(candidate.error);
          outcomes[i] = Outcome::FAILED;
          const std::lock_guard lock(failures_mutex);
          failures.emplace_back(i, std::move(error));
          return;
        }
        const PairScore& score = scores.score(*slot);
        ComputedChart& chart = *candidate.chart;
        std::construct_at(entries->at(i),
                          RankedPartner{{},
                                        {},
                                        std::move(chart.place),
                                        std::move(chart.country),
                                        chart.local,
                                        score.ashtakoota_total,
                                        score.nakshatra_score,
                                        score.navamsa_score,
                                        chosen_is_boy ? chosen_mangal : factors.mangal,
                                        chosen_is_boy ? factors.mangal : chosen_mangal,
                                        score.final_score,
                                        assessment_for(score.final_score)});
        slots[i] = static_cast<std::uint16_t>(*slot);
        outcomes[i] = Outcome::RANKED;
      });

  making_room.wait();
  ranking.computed = pool.computed;
  if (pool.cancelled) {
    ranking.ranked.clear();
    ranking.cancelled = true;
    return ranking;
  }
  std::vector<SearchRow>& rows = pool.rows;
  // Highest score first: the candidates counted out by score, in their
  // order; then each score's in path byte order, the scores shared out.
  std::vector<std::size_t> group_start(scores.group_count() + 1, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (outcomes[i] != Outcome::SAME_FILE) ++ranking.pool;
    if (outcomes[i] == Outcome::RANKED) ++group_start[scores.group(slots[i]) + 1];
  }
  for (std::size_t g = 0; g < scores.group_count(); ++g) group_start[g + 1] += group_start[g];
  const std::size_t ranked_count = group_start.back();
  std::vector<std::size_t> order(ranked_count);
  {
    std::vector<std::size_t> next(group_start.begin(), group_start.end() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (outcomes[i] == Outcome::RANKED) order[next[scores.group(slots[i])]++] = i;
    }
  }
  const auto by_path = [&rows](std::size_t a, std::size_t b) {
    return rows[a].fullpath < rows[b].fullpath;
  };
  std::atomic<std::size_t> next_group{0};
  in_parallel(ranked_count, 8192, [&](std::size_t, std::size_t) {
    for (std::size_t g = next_group++; g < scores.group_count(); g = next_group++) {
      // Stable: a path given twice keeps its order.
      std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(group_start[g]),
                       order.begin() + static_cast<std::ptrdiff_t>(group_start[g + 1]), by_path);
    }
  });
  std::sort(failures.begin(), failures.end(),
            [&](const auto& a, const auto& b) { return by_path(a.first, b.first); });
  for (auto& [i, error] : failures) {
    ranking.failed.push_back({std::move(rows[i].fullpath), std::move(error)});
  }

  ranking.ranked.resize(ranked_count);
  in_parallel(ranked_count, 8192, [&](std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) {
      const std::size_t i = order[k];
      RankedPartner& entry = ranking.ranked[k];
      entry = std::move(*entries->at(i));
      entry.fullpath = std::move(rows[i].fullpath);
      entry.filename = std::move(rows[i].filename);
      std::destroy_at(entries->at(i));
      outcomes[i] = Outcome::MOVED;
    }
  });
  return ranking;
}

std::string ashtakoota_text(ScoreValue total) { return format_score(total) + " / 36"; }

std::string birth_date_text(const LocalDateTime& born) {
  return format_integer(born.year, 4) + "-" + format_integer(born.month, 2) + "-" +
         format_integer(born.day, 2);
}

}  // namespace orvanel
