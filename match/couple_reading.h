#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/dasha.h"
#include "chart/person_chart.h"
#include "match/ashtakoota.h"
#include "match/dosha_exceptions.h"
#include "match/indicators.h"
#include "match/koota_details.h"
#include "match/match_rules.h"
#include "match/porutham.h"

// Everything Orvanel says about a couple, as numbers and names, computed once
// under one set of rules. The result grid, the window, the report and the
// command line are views of it, so that none can contradict another.
namespace orvanel {

// One koota: its points and what each side brings to it (Koota Details).
struct KootaReading {
  Koota koota = Koota::VARNA;
  ScoreValue points;
  int max = 0;
  KootaSides sides;
  // The exception ("N1") by which a Nadi or Bhakoota dosha's points were
  // given back, when the rules restore them; empty otherwise.
  std::string_view restored_by;
};

// The grid's grade of the Stree Deergha count, by the older North Indian
// thresholds: above 15, above 9, or less.
enum class StreeDeerghaGrade { EXCELLENT, AVERAGE, POOR };
inline constexpr int STREE_DEERGHA_NORTH_EXCELLENT = 15;  // counts above it are excellent
inline constexpr int STREE_DEERGHA_NORTH_NEEDED = 9;      // counts above it are acceptable

// What the reading takes from one person's chart.
struct PersonReading {
  int moon_sign = 1;     // 1..12
  int nakshatra = 0;     // 0..26
  int pada = 1;          // 1..4
  int rajju = 0;         // group 0..4 under the tables in use (rajju_name)
  int moon_navamsa = 1;  // the Moon's ninth part of its sign, 1..9
  int navamsa_sign = 1;  // the sign 1..12 of that navamsa
  MarsHouses mars;       // Mars's houses from the Lagna, the Moon and Venus
  MangalDosha mangal = MangalDosha::ABSENT;
  JaiminiKarakas karakas{};
};

// The couple's dashas and their coinciding mahadasha changes as of a day.
struct CoupleDasha {
  std::chrono::year_month_day as_of;
  VimshottariDasha boy;
  VimshottariDasha girl;
  std::vector<DashaSandhi> sandhi;
};

struct CoupleReading {
  MatchRules rules;  // the rules it was read under
  PersonReading boy;
  PersonReading girl;

  std::array<KootaReading, KOOTA_COUNT> kootas;  // in koota order
  ScoreValue ashtakoota_total;                   // of 36
  double ashtakoota_percentage = 0;              // of 100

  int stree_deergha = 1;  // counted from the girl's star to the boy's, 1..27
  StreeDeerghaGrade stree_deergha_grade = StreeDeerghaGrade::POOR;
  bool rajju_differs = false;
  double nakshatra_score = 0;  // of 100: Yoni, Gana, Nadi and Rajju weighted
  double soul_points = 0;      // natural friendship of the two Atmakarakas, 0..5
  int navamsa_score = 0;       // 40, 60, 80 or 100
  double final_score = 0;      // the master score, 0..100
  std::string_view assessment;

  PoruthamResult porutham;
  std::vector<DoshaFinding> doshas;
  std::optional<CoupleDasha> dasha;  // when read as of a day
};

// The one reading of a couple, the boy's chart first; the dashas and their
// coinciding changes only when `as_of` is given. Throws orvanel::Error as the
// koota rules do.
CoupleReading read_couple(const PersonChart& boy, const PersonChart& girl,
                          const MatchRules& rules = {},
                          std::optional<std::chrono::year_month_day> as_of = std::nullopt);

// The reading's dashas alone, as of another day: a window left open past
// midnight reads them again without the rest. Throws orvanel::Error as
// vimshottari_dasha does.
CoupleDasha read_couple_dasha(const PersonChart& boy, const PersonChart& girl,
                              const MatchRules& rules, std::chrono::year_month_day as_of);

}  // namespace orvanel
