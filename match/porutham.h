#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "match/ashtakoota.h"
#include "match/grid_row.h"

// The ten Poruthams of South Indian matching, counted from the girl's star
// and sign to the boy's. Sources differ on several rules; PoruthamRules holds
// the variants, the defaults being the commonest reading.
namespace orvanel {

enum class PoruthamGrade { UTTAMAM, MADHYAMAM, NONE };

// "uttamam", "madhyamam", "none".
std::string_view porutham_grade_name(PoruthamGrade grade);
// "Uttamam", "Madhyamam", "None", as the table shows them.
std::string_view porutham_grade_label(PoruthamGrade grade);

enum class Porutham {
  DINA,
  GANA,
  MAHENDRA,
  STREE_DEERGHA,
  YONI,
  RASI,
  RASI_ADHIPATHI,
  VASYA,
  RAJJU,
  VEDHA
};
inline constexpr std::size_t PORUTHAM_COUNT = 10;

// "Dina", "Gana", "Mahendra", "Stree Deergha", "Yoni", "Rasi",
// "Rasi Adhipathi", "Vasya", "Rajju", "Vedha".
std::string_view porutham_name(Porutham porutham);

enum class DinaRule {
  STAR_LIST,  // the listed counts, with the rules for the same star and the 27th
  MOD_NINE    // the count modulo 9 is 2, 4, 6, 8 or 0
};

struct PoruthamRules {
  DinaRule dina = DinaRule::STAR_LIST;
  // A Manushya girl with a Rakshasa boy: none, or Madhyamam.
  bool manushya_rakshasa_madhyamam = false;
  // The boy's sign 12th from the girl's: none, or Madhyamam.
  bool rasi_twelfth_madhyamam = false;
  // Vasya also when the girl's sign is in the boy's list.
  bool vasya_either_way = false;
  // The same Rajju is no fault when one star ascends and the other descends.
  bool rajju_ascending_descending = false;
  int minimum = 6;  // poruthams that must agree, 5 to 7
  // Mrigashira and Dhanishta alone in vedha, in place of the triad with Chitra.
  bool vedha_thirteen = false;

  friend bool operator==(const PoruthamRules&, const PoruthamRules&) = default;
};

struct PoruthamItem {
  Porutham porutham = Porutham::DINA;
  PoruthamGrade grade = PoruthamGrade::NONE;
  std::string detail;  // why, e.g. "13th star from the girl's"
};

struct PoruthamResult {
  std::array<PoruthamItem, PORUTHAM_COUNT> items;  // in Porutham order
  int agreed = 0;                                  // items with a grade
  bool essential_agree = false;                    // Rajju and Vedha both have one
  bool agrees = false;                             // both, and at least the minimum

  // "Porutham agrees: 8 of 10, Rajju and Vedha agree" and the like.
  std::string verdict(const PoruthamRules& rules = {}) const;
};

// The boy's Moon sign 1..12 and nakshatra 0..26 first; throws orvanel::Error
// for a value out of range. Rajju reads the tables that the kootas use.
PoruthamResult compute_porutham(int boy_sign, int boy_nakshatra, int girl_sign, int girl_nakshatra,
                                const PoruthamRules& rules = {},
                                KootaTables tables = KootaTables::CLASSICAL);

// The South Indian thresholds of the Stree Deergha count (from the girl's
// star to the boy's): Uttamam above 13, Madhyamam above 7.
inline constexpr int STREE_DEERGHA_SOUTH_UTTAMAM = 13;
inline constexpr int STREE_DEERGHA_SOUTH_NEEDED = 7;

// The Porutham rows of a result table: the category "PORUTHAM (SOUTH
// INDIAN)", one row per porutham (name, grade, detail; Stree Deergha's
// with its count note), then the count and the verdict.
std::vector<GridRow> porutham_rows(const PoruthamResult& result, const PoruthamRules& rules);

// The same from the couple's charts, the boy's first.
PoruthamResult compute_porutham(const PersonChart& boy, const PersonChart& girl,
                                const PoruthamRules& rules = {},
                                KootaTables tables = KootaTables::CLASSICAL);

// Which tables the window and the report show: the Ashtakoota (north), the
// Poruthams (south, under the Ashtakoota on screen and after the grid in the
// report, the Ashtakoota staying), or both.
enum class MatchingTradition { NORTH, SOUTH, BOTH };

// What each tradition's Stree Deergha line adds to say which count it
// grades by, where the grid and the Poruthams are shown together:
// "North Indian count: above 9 needed, above 15 excellent" and "South
// Indian count: above 7 needed, above 13 Uttamam".
std::string stree_deergha_count_note(MatchingTradition tradition);

// "north", "south", "both".
std::string_view matching_tradition_name(MatchingTradition tradition);
std::optional<MatchingTradition> matching_tradition_named(std::string_view name);

// "1st", "2nd", "13th", "22nd".
std::string ordinal(int n);

}  // namespace orvanel
