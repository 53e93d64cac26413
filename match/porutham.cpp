/*
 * Grades a couple on ten points from two Moon signs and two star indices, then words the outcome
 * for tables and sentences. compute_porutham checks the signs, reduces both positions to inclusive
 * counts from the girl's to the boy's, and fills ten fixed slots, partly through the graders in
 * the unnamed namespace and partly inline. The tally and the two pass flags are read back from
 * those slots, so they come last. verdict and porutham_rows work from a finished result and take
 * the rules again, because the result does not store the minimum it was judged by.
 */
#include "match/porutham.h"

#include <algorithm>
#include <initializer_list>

#include "base/error.h"
#include "base/floor_division.h"
#include "chart/birth_chart.h"
#include "chart/tables.h"
#include "match/ashtakoota.h"
#include "match/couple_reading.h"  // the grid's Stree Deergha thresholds
#include "match/indicators.h"

namespace orvanel {

namespace {

bool among(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The girl's sign -> the boy's signs that are vasya to it, 0 ending a list.
constexpr std::array<std::array<int, 3>, 13> VASYA_SIGNS = {{
    {0, 0, 0},
    {5, 8, 0},   // Aries: Leo, Scorpio
    {4, 7, 0},   // Taurus: Cancer, Libra
    {6, 0, 0},   // Gemini: Virgo
    {8, 9, 0},   // Cancer: Scorpio, Sagittarius
    {7, 0, 0},   // Leo: Libra
    {3, 12, 0},  // Virgo: Gemini, Pisces
    {10, 6, 0},  // Libra: Capricorn, Virgo
    {4, 0, 0},   // Scorpio: Cancer
    {12, 0, 0},  // Sagittarius: Pisces
    {11, 1, 0},  // Capricorn: Aquarius, Aries
    {1, 0, 0},   // Aquarius: Aries
    {10, 0, 0},  // Pisces: Capricorn
}};

// Direction matters: of_sign picks the row and sign is looked for in it. vasya_to(5, 1) is true
// because Aries lists Leo, while vasya_to(1, 5) is false because Leo lists just Libra. The 0
// padding is compared too and matches nothing, since signs start at 1.
bool vasya_to(int sign, int of_sign) {
  for (int s : VASYA_SIGNS[static_cast<std::size_t>(of_sign)]) {
    if (s == sign) return true;
  }
  return false;
}

// Stars in vedha: each pair, and Mrigashira, Chitra and Dhanishta with one another.
constexpr std::array<std::array<int, 2>, 15> VEDHA_PAIRS = {{
    {0, 17},
    {1, 16},
    {2, 15},
    {3, 14},
    {5, 21},
    {6, 20},
    {7, 19},
    {8, 18},
    {9, 26},
    {10, 25},
    {11, 24},
    {12, 23},
    {4, 22},
    {4, 13},
    {13, 22},
}};

// The last two pairs are the triad's, which the thirteen pairs leave out.
bool in_vedha(int a, int b, bool thirteen) {
  // The cut relies on table order: with thirteen set the scan ends at {4, 22}, so star 13 has no
  // partner. A new ordinary pair must go in before the last two entries.
  const std::size_t pairs = thirteen ? VEDHA_PAIRS.size() - 2 : VEDHA_PAIRS.size();
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto& pair = VEDHA_PAIRS[i];
    // Pairs are stored one way round, so both orders are tried and the result does not depend on
    // who is the boy.
    if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a)) return true;
  }
  return false;
}

// The sworn enemies among the yoni animals, by yoni index.
constexpr std::array<std::array<int, 2>, 7> SWORN_ENEMIES = {{
    {7, 9},   // cow, tiger
    {1, 13},  // elephant, lion
    {0, 8},   // horse, buffalo
    {4, 10},  // dog, deer
    {6, 5},   // rat, cat
    {2, 11},  // sheep, monkey
    {3, 12},  // serpent, mongoose
}};

// The seven pairs use each index from 0 to 13 once, so an animal has exactly one enemy; as in
// in_vedha, either order matches.
bool sworn_enemies(int a, int b) {
  for (const auto& pair : SWORN_ENEMIES) {
    if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a)) return true;
  }
  return false;
}

// Indexed by the gana value of a star row, so the order must follow DEVA, MANUSHYA, RAKSHASA.
constexpr std::array<std::string_view, 3> GANA_NAMES = {"Deva", "Manushya", "Rakshasa"};

// A string_view does not convert to std::string implicitly, so names pass through here before
// being joined with +.
std::string text(std::string_view s) { return std::string(s); }

std::string star_count(int n) { return ordinal(n) + " star from the girl's"; }

// n is the inclusive count, 1 to 27. star is the boy's index and is read only when n is 1, where
// it is the girl's star as well.
PoruthamItem dina(int n, bool same_sign, int star, const PoruthamRules& rules) {
  PoruthamGrade grade = PoruthamGrade::NONE;
  std::string detail = star_count(n);
  if (rules.dina == DinaRule::MOD_NINE) {
    // This rule replaces the whole star list, including the same-star and 27th cases. Count 17
    // leaves 8 and is Uttamam, 12 leaves 3 and gets nothing, and 27 leaves 0 and is Uttamam
    // whatever the signs. It never gives Madhyamam.
    if (among(n % 9, {2, 4, 6, 8, 0})) grade = PoruthamGrade::UTTAMAM;
  } else if (n == 1) {
    detail = "the same star";
    // A shared star found in neither list, such as 8, keeps the grade NONE.
    if (among(star, {3, 5, 7, 9, 12, 21})) {
      grade = PoruthamGrade::UTTAMAM;
    } else if (among(star, {0, 1, 2, 4, 6, 11, 13, 16})) {
      grade = PoruthamGrade::MADHYAMAM;
    }
  } else if (n == 27) {
    // The 27th star is the one just before the girl's, so the pair may still share a sign, and
    // that alone earns the grade here.
    if (same_sign) grade = PoruthamGrade::MADHYAMAM;
    detail += same_sign ? ", in the same sign" : ", in another sign";
  } else if (among(n, {2, 4, 6, 8, 9, 11, 13, 15, 18, 20, 24, 26})) {
    grade = PoruthamGrade::UTTAMAM;
  } else if (among(n, {12, 14, 16})) {
    // The counts left over, 3, 5, 7, 10, 17, 19, 21, 22, 23 and 25, fall through with NONE.
    grade = PoruthamGrade::MADHYAMAM;
  }
  return {Porutham::DINA, grade, detail};
}

// The grading is not symmetric. A Deva girl gets at least Madhyamam with a boy of another gana,
// but a Rakshasa girl gets NONE unless the boy is Rakshasa too. The rules flag lifts one pairing,
// Manushya girl with Rakshasa boy, and not its reverse.
PoruthamItem gana(int boy_gana, int girl_gana, const PoruthamRules& rules) {
  PoruthamGrade grade = PoruthamGrade::NONE;
  if (boy_gana == girl_gana) {
    grade = PoruthamGrade::UTTAMAM;
  } else if (girl_gana == DEVA || (girl_gana == MANUSHYA && boy_gana == DEVA)) {
    grade = PoruthamGrade::MADHYAMAM;
  } else if (girl_gana == MANUSHYA && boy_gana == RAKSHASA && rules.manushya_rakshasa_madhyamam) {
    grade = PoruthamGrade::MADHYAMAM;
  }
  return {Porutham::GANA, grade,
          text(GANA_NAMES[static_cast<std::size_t>(girl_gana)]) + " girl, " +
              text(GANA_NAMES[static_cast<std::size_t>(boy_gana)]) + " boy"};
}

// r is the inclusive sign count, 1 to 12. Counts 2, 6 and 8 match no branch and stay NONE, as does
// 12 when its flag is off.
PoruthamItem rasi(int r, int boy_sign, int girl_sign, const PoruthamRules& rules) {
  PoruthamGrade grade = PoruthamGrade::NONE;
  std::string detail = ordinal(r) + " sign from the girl's";
  if (r == 12 && rules.rasi_twelfth_madhyamam) {
    grade = PoruthamGrade::MADHYAMAM;
  } else if (r == 7) {
    // With r at 7 the signs are already opposite, so finding both in {4, 10} means one of each,
    // whichever partner holds which. These two axes are the exceptions to an otherwise Uttamam
    // 7th.
    const bool cancer_capricorn = among(boy_sign, {4, 10}) && among(girl_sign, {4, 10});
    const bool leo_aquarius = among(boy_sign, {5, 11}) && among(girl_sign, {5, 11});
    if (cancer_capricorn || leo_aquarius) {
      detail += cancer_capricorn ? " (Cancer and Capricorn)" : " (Leo and Aquarius)";
    } else {
      grade = PoruthamGrade::UTTAMAM;
    }
  } else if (among(r, {9, 10, 11})) {
    grade = PoruthamGrade::UTTAMAM;
  } else if (among(r, {1, 3, 4, 5})) {
    grade = PoruthamGrade::MADHYAMAM;
  }
  return {Porutham::RASI, grade, detail};
}

// Reuses the Graha Maitri score instead of a table of its own: exactly 5 is Uttamam, from 3 up to
// 5 Madhyamam, and less than 3, such as 0.5, nothing.
PoruthamItem rasi_adhipathi(int boy_sign, int girl_sign) {
  const ScoreValue score = graha_maitri_points(boy_sign, girl_sign);
  const double points = score.value;
  PoruthamGrade grade = PoruthamGrade::NONE;
  if (points == 5) {
    grade = PoruthamGrade::UTTAMAM;
  } else if (points >= 3) {
    grade = PoruthamGrade::MADHYAMAM;
  }
  const Body boy_lord = sign_lord(boy_sign);
  const Body girl_lord = sign_lord(girl_sign);
  const std::string lords = boy_lord == girl_lord ? "both " + text(body_name(boy_lord))
                                                  : "girl's " + text(body_name(girl_lord)) +
                                                        ", boy's " + text(body_name(boy_lord));
  return {Porutham::RASI_ADHIPATHI, grade,
          lords + ": " + format_score(score) + " of 5 in Graha Maitri"};
}

// The boy's direction is tested first, so it supplies the wording when both hold: a Cancer girl
// and a Scorpio boy list each other, and the detail reads "Scorpio is vasya to Cancer".
PoruthamItem vasya(int boy_sign, int girl_sign, const PoruthamRules& rules) {
  const bool boy_vasya = vasya_to(boy_sign, girl_sign);
  const bool girl_vasya = rules.vasya_either_way && vasya_to(girl_sign, boy_sign);
  const std::string boy = text(sign_name(boy_sign));
  const std::string girl = text(sign_name(girl_sign));
  if (boy_vasya) return {Porutham::VASYA, PoruthamGrade::UTTAMAM, boy + " is vasya to " + girl};
  if (girl_vasya) return {Porutham::VASYA, PoruthamGrade::UTTAMAM, girl + " is vasya to " + boy};
  return {Porutham::VASYA, PoruthamGrade::NONE, boy + " is not vasya to " + girl};
}

// Within each nine stars the first five ascend the body, Pada to Sira, and
// the last four descend.
bool ascending(int star) { return star % 9 < 5; }

// The groups come from the table set passed in, so the same two stars can be graded only together
// with the caller's choice of tables.
PoruthamItem rajju(int boy_star, int girl_star, const PoruthamRules& rules, KootaTables tables) {
  const int boy_group = rajju_group(boy_star, tables);
  const int girl_group = rajju_group(girl_star, tables);
  if (boy_group != girl_group) {
    return {Porutham::RAJJU, PoruthamGrade::UTTAMAM,
            "girl's " + text(rajju_name(girl_group)) + ", boy's " + text(rajju_name(boy_group))};
  }
  const std::string both = "both " + text(rajju_name(boy_group));
  // Stars 0 and 8 differ here, 0 being below 5 and 8 not, so the rule lifts them to Madhyamam.
  // Stars 0 and 9 both leave 0 and stay a fault. A lifted pair also counts as an essential
  // agreement later.
  if (rules.rajju_ascending_descending && ascending(boy_star) != ascending(girl_star)) {
    return {Porutham::RAJJU, PoruthamGrade::MADHYAMAM,
            both + ", one star ascending and one descending"};
  }
  return {Porutham::RAJJU, PoruthamGrade::NONE, both + ": a grave fault"};
}

// There is no middle grade: a pair in vedha gets NONE, which by itself makes the overall match
// fail.
PoruthamItem vedha(int boy_star, int girl_star, const PoruthamRules& rules) {
  if (in_vedha(boy_star, girl_star, rules.vedha_thirteen)) {
    return {Porutham::VEDHA, PoruthamGrade::NONE,
            "girl's " + text(nakshatra_row(girl_star).name) + " and boy's " +
                text(nakshatra_row(boy_star).name) + " are in vedha: a grave fault"};
  }
  return {Porutham::VEDHA, PoruthamGrade::UTTAMAM, "no vedha"};
}

}  // namespace

std::string_view porutham_grade_name(PoruthamGrade grade) {
  switch (grade) {
    case PoruthamGrade::UTTAMAM:
      return "uttamam";
    case PoruthamGrade::MADHYAMAM:
      return "madhyamam";
    case PoruthamGrade::NONE:
      break;
  }
  return "none";
}

std::string_view porutham_grade_label(PoruthamGrade grade) {
  switch (grade) {
    case PoruthamGrade::UTTAMAM:
      return "Uttamam";
    case PoruthamGrade::MADHYAMAM:
      return "Madhyamam";
    case PoruthamGrade::NONE:
      break;
  }
  return "None";
}

std::string_view porutham_name(Porutham porutham) {
  // Entries are looked up by enum value and must keep the order of Porutham. A name left out would
  // compile and yield an empty string at the end of the array.
  constexpr std::array<std::string_view, PORUTHAM_COUNT> NAMES = {
      "Dina", "Gana",           "Mahendra", "Stree Deergha", "Yoni",
      "Rasi", "Rasi Adhipathi", "Vasya",    "Rajju",         "Vedha"};
  return NAMES[static_cast<std::size_t>(porutham)];
}

// The last two digits are checked first because 11, 12 and 13 take "th" although they end in 1, 2
// and 3: 12 gives "12th", 22 gives "22nd", 112 gives "112th".
std::string ordinal(int n) {
  const int last_two = n % 100;
  const char* suffix = "th";
  if (last_two < 11 || last_two > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

PoruthamResult compute_porutham(int boy_sign, int boy_nakshatra, int girl_sign, int girl_nakshatra,
                                const PoruthamRules& rules, KootaTables tables) {
  // Signs must be checked before vasya uses them as table indices. Star indices are left to the
  // nakshatra_row lookups that follow.
  if (boy_sign < 1 || boy_sign > 12 || girl_sign < 1 || girl_sign > 12) {
    throw Error("Moon sign out of range (1 to 12)");
  }
  const NakshatraRow& boy_star = nakshatra_row(boy_nakshatra);
  const NakshatraRow& girl_star = nakshatra_row(girl_nakshatra);
  // The girl's star and sign count as 1.
  const int n = floor_mod(boy_nakshatra - girl_nakshatra, 27) + 1;
  // floor_mod keeps a negative difference in range, where plain % would not: boy 1 and girl 2 give
  // -1, then 11, then the 12th sign. The star count works the same way over 27.
  const int r = floor_mod(boy_sign - girl_sign, 12) + 1;

  PoruthamResult result;
  // Slot numbers must equal the Porutham values, since the code below reads Rajju and Vedha as
  // slots 8 and 9.
  result.items[0] = dina(n, boy_sign == girl_sign, boy_nakshatra, rules);
  result.items[1] = gana(boy_star.gana, girl_star.gana, rules);
  // The list takes every third count from 4 to 25. Count 1 would fit the step but is not in it.
  result.items[2] = {
      Porutham::MAHENDRA,
      among(n, {4, 7, 10, 13, 16, 19, 22, 25}) ? PoruthamGrade::UTTAMAM : PoruthamGrade::NONE,
      star_count(n)};
  // Both limits are exclusive and the higher is tested first: 14 is Uttamam, 13 and 8 Madhyamam, 7
  // nothing.
  result.items[3] = {Porutham::STREE_DEERGHA,
                     n > STREE_DEERGHA_SOUTH_UTTAMAM  ? PoruthamGrade::UTTAMAM
                     : n > STREE_DEERGHA_SOUTH_NEEDED ? PoruthamGrade::MADHYAMAM
                                                      : PoruthamGrade::NONE,
                     star_count(n)};
  const std::string boy_animal = text(YONI_ANIMALS[static_cast<std::size_t>(boy_star.yoni)]);
  const std::string girl_animal = text(YONI_ANIMALS[static_cast<std::size_t>(girl_star.yoni)]);
  if (boy_star.yoni == girl_star.yoni) {
    result.items[4] = {Porutham::YONI, PoruthamGrade::UTTAMAM, "both " + boy_animal};
  } else if (sworn_enemies(boy_star.yoni, girl_star.yoni)) {
    result.items[4] = {Porutham::YONI, PoruthamGrade::NONE,
                       "girl's " + girl_animal + ", boy's " + boy_animal + ": sworn enemies"};
  } else {
    result.items[4] = {Porutham::YONI, PoruthamGrade::MADHYAMAM,
                       "girl's " + girl_animal + ", boy's " + boy_animal};
  }
  result.items[5] = rasi(r, boy_sign, girl_sign, rules);
  result.items[6] = rasi_adhipathi(boy_sign, girl_sign);
  result.items[7] = vasya(boy_sign, girl_sign, rules);
  result.items[8] = rajju(boy_nakshatra, girl_nakshatra, rules, tables);
  result.items[9] = vedha(boy_nakshatra, girl_nakshatra, rules);

  for (const PoruthamItem& item : result.items) {
    // Madhyamam adds as much to the tally as Uttamam.
    if (item.grade != PoruthamGrade::NONE) ++result.agreed;
  }
  result.essential_agree =
      result.items[8].grade != PoruthamGrade::NONE && result.items[9].grade != PoruthamGrade::NONE;
  // A high tally cannot make up for a Rajju or Vedha fault: nine agreements with one of them
  // missing still fail.
  result.agrees = result.essential_agree && result.agreed >= rules.minimum;
  return result;
}

PoruthamResult compute_porutham(const PersonChart& boy, const PersonChart& girl,
                                const PoruthamRules& rules, KootaTables tables) {
  return compute_porutham(boy.moon_sign, boy.nakshatra_idx, girl.moon_sign, girl.nakshatra_idx,
                          rules, tables);
}

// rules supplies only the minimum quoted in the last sentence, so pass the rules the result was
// computed with. A Rajju or Vedha fault is reported ahead of a low tally, even when both apply.
std::string PoruthamResult::verdict(const PoruthamRules& rules) const {
  std::string counted = std::to_string(agreed) + " of 10 agree";
  if (agrees) return "Porutham agrees: " + counted + ", Rajju and Vedha among them";
  if (!essential_agree) {
    // At least one of the two is NONE in this branch, so when Rajju is not at fault the wording
    // can settle on Vedha.
    const bool rajju_fault = items[8].grade == PoruthamGrade::NONE;
    const bool vedha_fault = items[9].grade == PoruthamGrade::NONE;
    return "Porutham does not agree: " + counted + "; " +
           (rajju_fault && vedha_fault ? "Rajju and Vedha do"
            : rajju_fault              ? "Rajju does"
                                       : "Vedha does") +
           " not agree";
  }
  return "Porutham does not agree: " + counted + ", fewer than the " +
         std::to_string(rules.minimum) + " needed";
}

// BOTH gets the South Indian text, as only NORTH is singled out.
std::string stree_deergha_count_note(MatchingTradition tradition) {
  if (tradition == MatchingTradition::NORTH) {
    return "North Indian count: above " + std::to_string(STREE_DEERGHA_NORTH_NEEDED) +
           " needed, above " + std::to_string(STREE_DEERGHA_NORTH_EXCELLENT) + " excellent";
  }
  return "South Indian count: above " + std::to_string(STREE_DEERGHA_SOUTH_NEEDED) +
         " needed, above " + std::to_string(STREE_DEERGHA_SOUTH_UTTAMAM) + " Uttamam";
}

// Produces twelve rows: the category heading, the ten items in slot order, and the tally with the
// verdict.
std::vector<GridRow> porutham_rows(const PoruthamResult& result, const PoruthamRules& rules) {
  std::vector<GridRow> rows;
  rows.push_back({"PORUTHAM (SOUTH INDIAN)", "", "", ""});
  for (const PoruthamItem& item : result.items) {
    // Copied because the result is const and the Stree Deergha text grows; the copy is then moved
    // into its row.
    std::string detail = item.detail;
    // The grid beside it grades the same count by other thresholds.
    if (item.porutham == Porutham::STREE_DEERGHA)
      detail += "; " + stree_deergha_count_note(MatchingTradition::SOUTH);
    rows.push_back({"", text(porutham_name(item.porutham)), text(porutham_grade_label(item.grade)),
                    std::move(detail)});
  }
  rows.push_back(
      {"", "Poruthams Agreed", std::to_string(result.agreed) + " / 10", result.verdict(rules)});
  return rows;
}

std::string_view matching_tradition_name(MatchingTradition tradition) {
  switch (tradition) {
    case MatchingTradition::NORTH:
      return "north";
    case MatchingTradition::SOUTH:
      return "south";
    case MatchingTradition::BOTH:
      break;
  }
  return "both";
}

// Matching is exact and case-sensitive, the inverse of matching_tradition_name; other text gives
// an empty optional for the caller to handle.
std::optional<MatchingTradition> matching_tradition_named(std::string_view name) {
  if (name == "north") return MatchingTradition::NORTH;
  if (name == "south") return MatchingTradition::SOUTH;
  if (name == "both") return MatchingTradition::BOTH;
  return std::nullopt;
}

}  // namespace orvanel
