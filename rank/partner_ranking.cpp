#include "rank/partner_ranking.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/error.h"
#include "base/numbers.h"

namespace orvanel {

namespace {

bool ranks_before(const RankedPartner& a, const RankedPartner& b) {
  if (a.final_score != b.final_score) return a.final_score > b.final_score;
  return a.fullpath < b.fullpath;  // std::string compares bytes as unsigned, as memcmp
}

}  // namespace

PartnerRanking rank_partners(Database& db, const PersonChart& chosen, Side chosen_side,
                             const SearchFilters& pool_filters, const ChartWork& work) {
  std::vector<SearchRow> rows = search(db, pool_filters);
  const std::optional<FileId> chosen_file = file_id_of(chosen.file);

  std::vector<std::string> paths;
  paths.reserve(rows.size());
  for (SearchRow& row : rows) paths.push_back(std::move(row.fullpath));
  FreshCharts fresh = fresh_charts(db, paths, work);

  PartnerRanking ranking;
  ranking.computed = fresh.computed;
  if (fresh.cancelled) {
    ranking.cancelled = true;
    return ranking;
  }
  const MatchFactors chosen_factors = match_factors(chosen);
  ranking.ranked.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    FreshChart& candidate = fresh.charts[i];
    const bool same_file = paths[i] == chosen.file ||
                           (chosen_file && candidate.file && *candidate.file == *chosen_file);
    if (same_file) continue;
    ++ranking.pool;
    if (!candidate.chart) {
      ranking.failed.push_back({std::move(paths[i]), std::move(candidate.error)});
      continue;
    }
    ComputedChart& chart = *candidate.chart;
    try {
      const MatchFactors factors = match_factors(chart.person_chart({}));
      const bool chosen_is_boy = chosen_side == Side::BOY;
      const MatchFactors& boy = chosen_is_boy ? chosen_factors : factors;
      const MatchFactors& girl = chosen_is_boy ? factors : chosen_factors;
      const PairScore score = score_pair(boy, girl);
      ranking.ranked.push_back({std::move(paths[i]), std::move(rows[i].filename),
                                std::move(chart.place), std::move(chart.country), chart.local,
                                score.ashtakoota_total, score.nakshatra_score, score.navamsa_score,
                                boy.mangal, girl.mangal, score.final_score,
                                assessment_for(score.final_score)});
    } catch (const Error& error) {
      // Only a kept row that was tampered with gets here.
      ranking.failed.push_back({std::move(paths[i]), error.what()});
    }
  }
  std::sort(ranking.ranked.begin(), ranking.ranked.end(), ranks_before);
  std::sort(ranking.failed.begin(), ranking.failed.end(),
            [](const UnrankedChart& a, const UnrankedChart& b) { return a.fullpath < b.fullpath; });
  return ranking;
}

std::string ashtakoota_text(ScoreValue total) { return format_score(total) + " / 36"; }

std::string birth_date_text(const LocalDateTime& born) {
  return format_integer(born.year, 4) + "-" + format_integer(born.month, 2) + "-" +
         format_integer(born.day, 2);
}

}  // namespace orvanel
