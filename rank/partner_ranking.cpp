#include "rank/partner_ranking.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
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

  ScoresByMoon(const MatchFactors& chosen, Side chosen_side, KootaTables tables,
               const PoruthamRules& porutham_rules)
      : scores_(SLOTS), poruthams_(SLOTS), groups_(SLOTS) {
    for (int nakshatra = 0; nakshatra < 27; ++nakshatra) {
      for (int sign = 1; sign <= 12; ++sign) {
        for (int navamsa = 1; navamsa <= 9; ++navamsa) {
          const MatchFactors candidate{sign, nakshatra, navamsa, MangalDosha::ABSENT};
          scores_[*slot(candidate)] = chosen_side == Side::BOY
                                          ? score_pair(chosen, candidate, tables)
                                          : score_pair(candidate, chosen, tables);
          const MatchFactors& boy = chosen_side == Side::BOY ? chosen : candidate;
          const MatchFactors& girl = chosen_side == Side::BOY ? candidate : chosen;
          const PoruthamResult porutham = compute_porutham(
              boy.moon_sign, boy.nakshatra_idx, girl.moon_sign, girl.nakshatra_idx, porutham_rules);
          poruthams_[*slot(candidate)] = {porutham.agreed, !porutham.essential_agree};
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
  const PoruthamCount& porutham(std::size_t slot) const { return poruthams_[slot]; }
  // Slots of one group share the final score; group 0 has the highest.
  std::size_t group(std::size_t slot) const { return groups_[slot]; }
  std::size_t group_count() const { return group_count_; }

 private:
  std::vector<PairScore> scores_;
  std::vector<PoruthamCount> poruthams_;
  std::vector<std::size_t> groups_;
  std::size_t group_count_ = 0;
};

enum class Outcome : unsigned char { NONE, RANKED, FAILED, SAME_FILE };

// What a ranked candidate's entry takes from its chart, made where the chart
// is settled, on the workers: small, so that the result's entries are each
// written once, in their order, at the end.
struct Candidate {
  std::string place;
  std::string country;
  LocalDateTime born;
  std::uint16_t slot = 0;  // its Moon's, in ScoresByMoon
  MangalDosha mangal = MangalDosha::ABSENT;
};

// Room for a candidate at each place of the pool, first touched on the
// workers, and destroyed when the ranking is done with them or fails.
class CandidateSlots {
 public:
  CandidateSlots(std::size_t count, const std::vector<Outcome>& outcomes)
      : slots_(std::allocator<Candidate>().allocate(count)), count_(count), outcomes_(outcomes) {}
  ~CandidateSlots() {
    for (std::size_t i = 0; i < count_; ++i) {
      if (outcomes_[i] == Outcome::RANKED) std::destroy_at(slots_ + i);
    }
    std::allocator<Candidate>().deallocate(slots_, count_);
  }
  CandidateSlots(const CandidateSlots&) = delete;
  CandidateSlots& operator=(const CandidateSlots&) = delete;

  Candidate* at(std::size_t i) { return slots_ + i; }

 private:
  Candidate* slots_;
  std::size_t count_;
  const std::vector<Outcome>& outcomes_;
};

// Threads for `count` items, each with at least `at_least`, at most one for
// each core.
std::size_t threads_for(std::size_t count, std::size_t at_least) {
  return std::clamp<std::size_t>(count / at_least, 1,
                                 std::max<std::size_t>(std::thread::hardware_concurrency(), 1));
}

// Runs work(first, last, range) over [0, count) in as many ranges, of at
// least `at_least` each, as there are threads for them; `range` counts them
// from 0.
template <typename Work>
void in_parallel(std::size_t count, std::size_t at_least, const Work& work) {
  const std::size_t ranges = threads_for(count, at_least);
  share_out(ranges, static_cast<unsigned>(ranges), [&work, ranges, count](std::size_t range) {
    work(count * range / ranges, count * (range + 1) / ranges, range);
  });
}

// Sixteen bytes of a path as one number, for ordering at one comparison.
__extension__ typedef unsigned __int128 Bytes16;

// A candidate's place in the ranking within its score: its path's bytes from
// where all paths begin to differ, the first sixteen.
struct PathKey {
  Bytes16 bytes;
  std::uint32_t index;  // its place in the pool
};

// The first sixteen bytes, the missing ones as zeros.
Bytes16 big_endian(std::string_view bytes) {
  Bytes16 value = 0;
  for (std::size_t b = 0; b < 16; ++b) {
    value = value << 8 | (b < bytes.size() ? static_cast<unsigned char>(bytes[b]) : 0u);
  }
  return value;
}

// What ordering a ranked candidate takes from its path, made where its chart
// is settled, while the path is at hand: how far it agrees with the first
// path ranked (the reference) and its sixteen bytes from there. Any place up
// to that agreement gives its key from these and the reference alone.
struct PathBits {
  Bytes16 bytes_from_agreement;
  std::uint32_t agreement;
  std::uint32_t group;  // its score's, in ScoresByMoon
};

std::size_t agreement_of(std::string_view a, std::string_view b) {
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at < most && a[at] == b[at]) ++at;
  return at;
}

// The path's sixteen bytes from `from`, at most its agreement with the
// reference, whose sixteen bytes from there are `reference_bytes`.
Bytes16 key_from(const PathBits& bits, std::size_t from, Bytes16 reference_bytes) {
  const std::size_t shared_more = bits.agreement - from;  // bytes the reference gives
  if (shared_more >= 16) return reference_bytes;
  if (shared_more == 0) return bits.bytes_from_agreement;
  const unsigned shift = static_cast<unsigned>(8 * shared_more);
  const Bytes16 top = ~static_cast<Bytes16>(0) << (128 - shift);
  return (reference_bytes & top) | (bits.bytes_from_agreement >> shift);
}

}  // namespace

PartnerRanking rank_partners(Database& db, const PersonChart& chosen, Side chosen_side,
                             const SearchFilters& pool_filters, const ChartWork& work,
                             KootaTables tables, const PoruthamRules& porutham_rules) {
  const std::optional<FileId> chosen_file = file_id_of(chosen.file);
  const MatchFactors chosen_factors = match_factors(chosen);
  const ScoresByMoon scores(chosen_factors, chosen_side, tables, porutham_rules);
  const MangalDosha chosen_mangal = chosen_factors.mangal;
  const bool chosen_is_boy = chosen_side == Side::BOY;

  PartnerRanking ranking;
  // What the ranking works with, let go of on the side once it is done.
  struct Working {
    std::vector<Outcome> outcomes;
    std::optional<CandidateSlots> candidates;
    std::vector<SearchRow> rows;
    std::unique_ptr<PathBits[]> path_bits;  // by place in the pool
  };
  auto working = std::make_shared<Working>();
  std::vector<Outcome>& outcomes = working->outcomes;
  std::optional<CandidateSlots>& candidates = working->candidates;
  std::unique_ptr<PathBits[]>& path_bits = working->path_bits;
  // The first path ranked, and how far every ranked path agrees with it.
  std::once_flag reference_taken;
  std::string reference;
  std::atomic<std::size_t> agreement{std::numeric_limits<std::size_t>::max()};
  std::mutex failures_mutex;
  std::vector<std::pair<std::size_t, std::string>> failures;  // the path's place, the error
  // The result's room, made while the charts are settled: fresh pages cost
  // more than anything else the result needs. For the whole index it is made
  // from the start, as near its size as the index tells at once.
  constexpr std::size_t EARLY_ROOM_AT_MOST = 1'000'000;  // entries
  const std::size_t early_room = pool_filters == SearchFilters{} ? charts_at_most(db) : 0;
  std::size_t room_for = 0;
  WorkerPool::Batch making_room;
  const auto make_room = [&](std::size_t count) {
    // Before the next is started: both would resize the same result.
    making_room.wait();
    room_for = count;
    making_room = WorkerPool::shared().start(
        1, [&ranking, count](unsigned) { ranking.ranked.resize(count); });
  };
  if (early_room > 0 && early_room <= EARLY_ROOM_AT_MOST) make_room(early_room);
  SettledPool pool = settle_pool(
      db, pool_filters, work,
      [&](std::size_t found) {
        candidates.reset();
        outcomes.assign(found, Outcome::NONE);
        candidates.emplace(found, outcomes);
        // Each is written by the visit of its place, so none is made first.
        path_bits = std::make_unique_for_overwrite<PathBits[]>(found);
        if (found > room_for) make_room(found);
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
        std::call_once(reference_taken, [&] { reference = path; });
        const std::size_t agrees = agreement_of(path, reference);
        for (std::size_t least = agreement.load(std::memory_order_relaxed); agrees < least;) {
          if (agreement.compare_exchange_weak(least, agrees, std::memory_order_relaxed)) break;
        }
        path_bits[i] = {big_endian(std::string_view(path).substr(agrees)),
                        static_cast<std::uint32_t>(agrees),
                        static_cast<std::uint32_t>(scores.group(*slot))};
        ComputedChart& chart = *candidate.chart;
        std::construct_at(candidates->at(i),
                          Candidate{std::move(chart.place), std::move(chart.country), chart.local,
                                    static_cast<std::uint16_t>(*slot), factors.mangal});
        outcomes[i] = Outcome::RANKED;
      });

  ranking.computed = pool.computed;
  if (pool.cancelled) {
    making_room.wait();
    ranking.ranked = {};
    ranking.cancelled = true;
    return ranking;
  }
  working->rows = std::move(pool.rows);
  std::vector<SearchRow>& rows = working->rows;
  std::sort(failures.begin(), failures.end(), [&](const auto& a, const auto& b) {
    return rows[a.first].fullpath < rows[b.first].fullpath ||
           (rows[a.first].fullpath == rows[b.first].fullpath && a.first < b.first);
  });
  for (auto& [i, error] : failures) {
    ranking.failed.push_back({std::move(rows[i].fullpath), std::move(error)});
  }

  // Highest score first, each score's candidates in path byte order. Each
  // range of the pool on a thread of its own: its candidates counted by
  // score; then each given a sort key at its score's place, from where all
  // ranked paths begin to differ; then each score sorted and its entries
  // written, the scores shared out, the largest first.
  const std::size_t groups = scores.group_count();
  const std::size_t ranges = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
  constexpr std::size_t AT_LEAST = 8192;                // candidates of a range
  std::vector<std::size_t> counts(ranges * groups, 0);  // range by range, score by score
  std::vector<std::size_t> in_pool(ranges, 0);
  in_parallel(rows.size(), AT_LEAST, [&](std::size_t from, std::size_t to, std::size_t range) {
    // Counted apart: the ranges' counts of the pool lie side by side.
    std::size_t candidates_here = 0;
    for (std::size_t i = from; i < to; ++i) {
      if (outcomes[i] != Outcome::SAME_FILE) ++candidates_here;
      if (outcomes[i] == Outcome::RANKED) ++counts[range * groups + path_bits[i].group];
    }
    in_pool[range] = candidates_here;
  });
  for (const std::size_t n : in_pool) ranking.pool += n;
  const std::size_t shared = std::min(agreement.load(), reference.size());
  const Bytes16 reference_bytes = big_endian(std::string_view(reference).substr(shared));
  std::vector<std::size_t> group_start(groups + 1, 0);
  {
    std::size_t at = 0;
    for (std::size_t g = 0; g < groups; ++g) {
      group_start[g] = at;
      for (std::size_t r = 0; r < ranges; ++r) {
        const std::size_t here = counts[r * groups + g];
        counts[r * groups + g] = at;
        at += here;
      }
    }
    group_start[groups] = at;
  }
  const std::size_t ranked_count = group_start[groups];
  // Each key is written by the pass that follows, so none is made first.
  const auto order = std::make_unique_for_overwrite<PathKey[]>(ranked_count);
  in_parallel(rows.size(), AT_LEAST, [&](std::size_t from, std::size_t to, std::size_t range) {
    for (std::size_t i = from; i < to; ++i) {
      if (outcomes[i] != Outcome::RANKED) continue;
      const PathBits& bits = path_bits[i];
      const std::size_t place = counts[range * groups + bits.group]++;
      order[place] = {key_from(bits, shared, reference_bytes), static_cast<std::uint32_t>(i)};
    }
  });
  // Stable: a path given twice keeps its order.
  const auto by_path = [&rows, shared](const PathKey& a, const PathKey& b) {
    if (a.bytes != b.bytes) return a.bytes < b.bytes;
    const std::string_view pa = rows[a.index].fullpath;
    const std::string_view pb = rows[b.index].fullpath;
    const int beyond = pa.substr(std::min(pa.size(), shared + 16))
                           .compare(pb.substr(std::min(pb.size(), shared + 16)));
    if (beyond != 0) return beyond < 0;
    return a.index < b.index;
  };
  std::vector<std::size_t> by_size(groups);
  for (std::size_t g = 0; g < groups; ++g) by_size[g] = g;
  std::sort(by_size.begin(), by_size.end(), [&](std::size_t a, std::size_t b) {
    return group_start[a + 1] - group_start[a] > group_start[b + 1] - group_start[b];
  });
  making_room.wait();
  ranking.ranked.resize(ranked_count);
  // Room made for an index whose ids left gaps: not kept for good.
  if (ranking.ranked.capacity() > 2 * ranked_count + 1024) ranking.ranked.shrink_to_fit();
  const auto write_entries = [&](std::size_t from, std::size_t to) {
    constexpr std::size_t AHEAD = 8;
    for (std::size_t k = from; k < to; ++k) {
      if (k + AHEAD < to) {
        const std::size_t later = order[k + AHEAD].index;
        __builtin_prefetch(candidates->at(later));
        __builtin_prefetch(&rows[later]);
      }
      const std::size_t i = order[k].index;
      Candidate& candidate = *candidates->at(i);
      const PairScore& score = scores.score(candidate.slot);
      RankedPartner& entry = ranking.ranked[k];
      entry.fullpath = std::move(rows[i].fullpath);
      entry.filename = std::move(rows[i].filename);
      entry.place = std::move(candidate.place);
      entry.country = std::move(candidate.country);
      entry.born = candidate.born;
      entry.ashtakoota_total = score.ashtakoota_total;
      entry.nakshatra_score = score.nakshatra_score;
      entry.navamsa_score = score.navamsa_score;
      entry.boy_mangal = chosen_is_boy ? chosen_mangal : candidate.mangal;
      entry.girl_mangal = chosen_is_boy ? candidate.mangal : chosen_mangal;
      entry.final_score = score.final_score;
      entry.porutham = scores.porutham(candidate.slot);
      entry.assessment = assessment_for(score.final_score);
    }
  };
  share_out(groups, static_cast<unsigned>(threads_for(ranked_count, AT_LEAST)), [&](std::size_t n) {
    const std::size_t g = by_size[n];
    std::sort(order.get() + group_start[g], order.get() + group_start[g + 1], by_path);
    write_entries(group_start[g], group_start[g + 1]);
  });
  WorkerPool::shared().run_apart([working = std::move(working)] {});
  return ranking;
}

std::string ashtakoota_text(ScoreValue total) { return format_score(total) + " / 36"; }

std::string porutham_text(const PoruthamCount& count) {
  return format_integer(count.agreed) + " / 10" + (count.grave_fault ? " (grave fault)" : "");
}

int porutham_order(const PoruthamCount& count) {
  return count.grave_fault ? count.agreed - 11 : count.agreed;
}

std::string birth_date_text(const LocalDateTime& born) {
  return format_integer(born.year, 4) + "-" + format_integer(born.month, 2) + "-" +
         format_integer(born.day, 2);
}

}  // namespace orvanel
