#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "index/chart_cache.h"
#include "index/database.h"
#include "index/search.h"
#include "match/comprehensive_match.h"
#include "match/match_rules.h"
#include "match/pair_score.h"
#include "match/porutham.h"

// One chart matched against every chart of a pool from the index, best
// partner first, with the scores Calculate gives for each pair.
namespace orvanel {

// The Poruthams of a pair: how many of the ten agree, and whether Rajju or
// Vedha (the grave faults) does not.
struct PoruthamCount {
  int agreed = 0;
  bool grave_fault = false;

  friend bool operator==(const PoruthamCount&, const PoruthamCount&) = default;
};

// A candidate of the pool and the numbers of their match with the chosen
// chart; texts are made only for what is shown.
struct RankedPartner {
  std::string fullpath;
  std::string filename;
  std::string place;
  std::string country;
  LocalDateTime born;
  ScoreValue ashtakoota_total;  // of 36
  double nakshatra_score = 0;   // of 100
  int navamsa_score = 0;        // of 100
  MangalDosha boy_mangal = MangalDosha::ABSENT;
  MangalDosha girl_mangal = MangalDosha::ABSENT;
  double final_score = 0;
  PoruthamCount porutham;
  std::string_view assessment;  // one of assessment_for's texts, which live for good
};

// A candidate whose chart can't be computed.
struct UnrankedChart {
  std::string fullpath;
  std::string error;

  friend bool operator==(const UnrankedChart&, const UnrankedChart&) = default;
};

struct PartnerRanking {
  std::size_t pool = 0;               // the candidates: ranked and failed
  std::vector<RankedPartner> ranked;  // highest final score first, then by path bytes
  std::size_t ranked_count = 0;       // all that were ranked, kept or not
  std::vector<UnrankedChart> failed;  // by path bytes
  std::size_t computed = 0;           // charts computed afresh rather than cached
  bool cancelled = false;             // nothing ranked then
};

// The chosen chart on its side and each chart of the pool on the other. The
// pool is what `pool_filters` find in the index (all of it when they are
// empty), less the chosen chart's own file, however its path is written.
// Charts not cached, or changed since, are computed on `work.threads` threads
// and cached (see check_or_compute_charts). Throws orvanel::Error when the
// search fails. Every pair is scored, its Poruthams counted and its Mangal
// dosha found under `rules`, as the couple's reading would. Only the best
// `keep` are kept in `ranked` (the order of the rest is never worked out).
PartnerRanking rank_partners(Database& db, const PersonChart& chosen, Side chosen_side,
                             const SearchFilters& pool_filters, const ChartWork& work = {},
                             const MatchRules& rules = {}, std::size_t keep = SIZE_MAX);

// "7 / 10", and "3 / 10 (grave fault)" when Rajju or Vedha does not agree.
std::string porutham_text(const PoruthamCount& count);
// For sorting by the Poruthams: a pair with a grave fault below every pair
// without, then by the count.
int porutham_order(const PoruthamCount& count);

// "18.5 / 36", as the result grid writes the total.
std::string ashtakoota_text(ScoreValue total);
// "1990-03-05".
std::string birth_date_text(const LocalDateTime& born);

}  // namespace orvanel
