#include "rank/partner_ranking.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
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
// nakshatra and navamsa, and the half of its sign (for Vashya by half signs).
// All are scored before the workers start, so that they only read.
class ScoresByMoon {
 public:
  static constexpr std::size_t SLOTS = 27 * 12 * 9 * 2;

  ScoresByMoon(const MatchFactors& chosen, Side chosen_side, const MatchRules& rules)
      : scores_(SLOTS), poruthams_(SLOTS), groups_(SLOTS) {
    for (int nakshatra = 0; nakshatra < 27; ++nakshatra) {
      for (int sign = 1; sign <= 12; ++sign) {
        // The Poruthams take the sign and the star, not the navamsa.
        const bool boy_chosen = chosen_side == Side::BOY;
        const KootaTables tables = rules.koota_tables;
        const PoruthamResult porutham =
            boy_chosen ? compute_porutham(chosen.moon_sign, chosen.nakshatra_idx, sign, nakshatra,
                                          rules.porutham, tables)
                       : compute_porutham(sign, nakshatra, chosen.moon_sign, chosen.nakshatra_idx,
                                          rules.porutham, tables);
        const KootaRules koota_rules = rules.koota_rules();
        for (int navamsa = 1; navamsa <= 9; ++navamsa) {
          for (const bool late : {false, true}) {
            const MatchFactors candidate{sign, nakshatra, navamsa, MangalDosha::ABSENT, late};
            scores_[*slot(candidate)] = boy_chosen ? score_pair(chosen, candidate, koota_rules)
                                                   : score_pair(candidate, chosen, koota_rules);
            poruthams_[*slot(candidate)] = {porutham.agreed, !porutham.essential_agree};
          }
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
    return static_cast<std::size_t>(
        ((f.nakshatra_idx * 12 + f.moon_sign - 1) * 9 + f.moon_navamsa - 1) * 2 +
        (f.moon_late ? 1 : 0));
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

// What a candidate's entry takes from its chart, made where its chart is
// checked or computed: small, so that the entries are each written once, in
// their order, at the end.
struct Candidate {
  Outcome outcome = Outcome::NONE;
  std::uint16_t slot = 0;  // its Moon's, in ScoresByMoon
  MangalDosha mangal = MangalDosha::ABSENT;
  LocalDateTime born;
  std::string place;
  std::string country;
};

}  // namespace

PartnerRanking rank_partners(Database& db, const PersonChart& chosen, Side chosen_side,
                             const SearchFilters& pool_filters, const ChartWork& work,
                             const MatchRules& rules, std::size_t keep) {
  const std::optional<FileStamp> chosen_stamp = file_stamp(chosen.file);
  const MatchFactors chosen_factors = match_factors(chosen, rules.doshas.mangal);
  const ScoresByMoon scores(chosen_factors, chosen_side, rules);
  const MangalDosha chosen_mangal = chosen_factors.mangal;
  const bool chosen_is_boy = chosen_side == Side::BOY;

  std::vector<Candidate> candidates;
  std::mutex failures_mutex;
  std::vector<std::pair<std::size_t, std::string>> failures;  // the path's place, the error
  PoolCharts pool = check_or_compute_pool(
      db, pool_filters, work, [&](std::size_t found) { candidates.resize(found); },
      [&](std::size_t i, const std::string& path, FreshChart&& chart) {
        Candidate& candidate = candidates[i];
        const bool same_file =
            path == chosen.file || (chosen_stamp && chart.file && *chart.file == chosen_stamp->id);
        if (same_file) {
          candidate.outcome = Outcome::SAME_FILE;
          return;
        }
        std::optional<std::size_t> slot;
        MatchFactors factors;
        if (chart.chart) {
          factors = match_factors(chart.chart->longitudes, rules.doshas.mangal);
          slot = ScoresByMoon::slot(factors);
        }
        if (!slot) {
          // Unreadable, or (never from a file) a Moon out of range.
          std::string error = chart.chart ? path + ": the Moon of this chart is out of range"
                                          : std::move(chart.error);
          candidate.outcome = Outcome::FAILED;
          const std::lock_guard lock(failures_mutex);
          failures.emplace_back(i, std::move(error));
          return;
        }
        candidate = {
            Outcome::RANKED,    static_cast<std::uint16_t>(*slot), factors.mangal,
            chart.chart->local, std::move(chart.chart->place),     std::move(chart.chart->country)};
      });

  PartnerRanking ranking;
  ranking.computed = pool.computed;
  if (pool.cancelled) {
    ranking.cancelled = true;
    return ranking;
  }
  std::vector<SearchRow>& rows = pool.rows;
  std::sort(failures.begin(), failures.end(), [&](const auto& a, const auto& b) {
    return rows[a.first].fullpath < rows[b.first].fullpath ||
           (rows[a.first].fullpath == rows[b.first].fullpath && a.first < b.first);
  });
  for (auto& [i, error] : failures) {
    ranking.failed.push_back({std::move(rows[i].fullpath), std::move(error)});
  }

  // Highest score first, each score's candidates in path byte order: the
  // candidates put in their score's group, then each group sorted and its
  // entries written, the groups shared out, the largest first.
  const std::size_t groups = scores.group_count();
  std::vector<std::size_t> group_start(groups + 1, 0);
  for (const Candidate& candidate : candidates) {
    if (candidate.outcome != Outcome::SAME_FILE) ++ranking.pool;
    if (candidate.outcome == Outcome::RANKED) ++group_start[scores.group(candidate.slot) + 1];
  }
  for (std::size_t g = 0; g < groups; ++g) group_start[g + 1] += group_start[g];
  const std::size_t ranked_count = group_start[groups];
  std::vector<std::uint32_t> order(ranked_count);
  {
    std::vector<std::size_t> next(group_start.begin(), group_start.end() - 1);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (candidates[i].outcome != Outcome::RANKED) continue;
      order[next[scores.group(candidates[i].slot)]++] = static_cast<std::uint32_t>(i);
    }
  }
  // The groups that hold the best `keep`: only they are sorted.
  const std::size_t kept = std::min(keep, ranked_count);
  std::size_t kept_groups = 0;
  while (kept_groups < groups && group_start[kept_groups] < kept) ++kept_groups;
  std::vector<std::size_t> by_size(kept_groups);
  for (std::size_t g = 0; g < kept_groups; ++g) by_size[g] = g;
  std::sort(by_size.begin(), by_size.end(), [&](std::size_t a, std::size_t b) {
    return group_start[a + 1] - group_start[a] > group_start[b + 1] - group_start[b];
  });
  ranking.ranked_count = ranked_count;
  ranking.ranked.resize(kept);
  const auto write_entries = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < std::min(to, kept); ++k) {
      const std::size_t i = order[k];
      Candidate& candidate = candidates[i];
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
  // Stable by place: a path given twice keeps its order.
  const auto by_path = [&rows](std::uint32_t a, std::uint32_t b) {
    const int order = rows[a].fullpath.compare(rows[b].fullpath);
    return order != 0 ? order < 0 : a < b;
  };
  constexpr std::size_t AT_LEAST = 8192;  // entries for each thread
  const auto threads = static_cast<unsigned>(std::clamp<std::size_t>(
      kept / AT_LEAST, 1, std::max(std::thread::hardware_concurrency(), 1u)));
  share_out(kept_groups, threads, [&](std::size_t n) {
    const std::size_t g = by_size[n];
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(group_start[g]),
              order.begin() + static_cast<std::ptrdiff_t>(group_start[g + 1]), by_path);
    write_entries(group_start[g], group_start[g + 1]);
  });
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
