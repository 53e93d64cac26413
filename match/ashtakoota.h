#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "chart/person_chart.h"

// The eight-fold (Ashtakoota) score between a boy's and a girl's Moon, out of
// 36. Every rule takes the boy's value first and the girl's second.
namespace orvanel {

// A koota score with the kind that decides how it is written: a whole score
// as an integer ("7"), a fractional one with one decimal ("3.0").
struct ScoreValue {
  double value = 0;
  bool fractional = false;

  static ScoreValue whole(double v) { return {v, false}; }
  static ScoreValue fraction(double v) { return {v, true}; }

  // A sum is fractional as soon as one term is.
  friend ScoreValue operator+(ScoreValue a, ScoreValue b) {
    return {a.value + b.value, a.fractional || b.fractional};
  }
  friend bool operator==(const ScoreValue&, const ScoreValue&) = default;
};

// "7" for a whole score, "3.0" / "33.0" / "0.5" for a fractional one.
std::string format_score(ScoreValue score);

// The eight kootas in their fixed order; koota n (from 1) is worth n points.
enum class Koota { VARNA, VASHYA, TARA, YONI, GRAHA_MAITRI, GANA, BHAKOOTA, NADI };

inline constexpr std::size_t KOOTA_COUNT = 8;
inline constexpr std::array<Koota, KOOTA_COUNT> KOOTAS = {
    Koota::VARNA,        Koota::VASHYA, Koota::TARA,     Koota::YONI,
    Koota::GRAHA_MAITRI, Koota::GANA,   Koota::BHAKOOTA, Koota::NADI};

// The most points a koota gives: 1 for Varna up to 8 for Nadi.
constexpr int koota_max(Koota koota) { return static_cast<int>(koota) + 1; }

// The label of the result grid, e.g. "Graha Maitri (5)".
std::string_view koota_label(Koota koota);

struct KootaResult {
  Koota koota = Koota::VARNA;
  ScoreValue score;
  int max = 0;
  std::string interpretation;
};

// Which Nadi, Rajju and Tara tables the rules read. The classical ones are
// the default; ORVANEL_0_1 gives the numbers that Orvanel 0.1 gave (its Nadi
// repeated the first nine stars' pattern for Magha to Jyeshtha, its Rajju
// cycle was ten long, and its Tara took only even remainders as good), for
// anyone who must reproduce them.
enum class KootaTables { CLASSICAL, ORVANEL_0_1 };

// Where traditions count a koota differently. Each default is what Orvanel
// gave before the choice existed.
enum class TaraCount { BOTH, FROM_GIRL };     // both directions, or the girl's star to the boy's
enum class VashyaSigns { WHOLE, HALF };       // Sagittarius and Capricorn split at 15 degrees
enum class GanaTable { SYMMETRIC, BOY_ROW };  // the boy's gana the row of an uneven table
// Whether an exception that lifts a Nadi or Bhakoota dosha gives its points back.
enum class DoshaPoints { KEPT, RESTORED };

// Every rule the kootas read. Made from the tables alone, it holds the
// default counts.
struct KootaRules {
  KootaTables tables = KootaTables::CLASSICAL;
  TaraCount tara_count = TaraCount::BOTH;
  VashyaSigns vashya_signs = VashyaSigns::WHOLE;
  GanaTable gana_table = GanaTable::SYMMETRIC;
  // Read where the exceptions are (score_pair, read_couple): koota_points
  // gives each koota's own points.
  DoshaPoints dosha_points = DoshaPoints::KEPT;

  KootaRules() = default;
  KootaRules(KootaTables tables) : tables(tables) {}  // NOLINT: the tables alone are common

  friend bool operator==(const KootaRules&, const KootaRules&) = default;
};

ScoreValue varna_points(int boy_sign, int girl_sign);
// The Vashya groups of whole signs; `boy_late` and `girl_late` say that a
// Moon stands in its sign's second 15 degrees, which counts by half signs.
ScoreValue vashya_points(int boy_sign, int girl_sign, VashyaSigns signs = VashyaSigns::WHOLE,
                         bool boy_late = false, bool girl_late = false);
// The Vashya group 0..4 of a Moon (0 Chatushpada, 1 Manava, 2 Jalachara,
// 3 Vanachara, 4 Keeta): by half signs Sagittarius is Manava then
// Chatushpada, Capricorn Chatushpada then Jalachara.
int vashya_group(int sign, VashyaSigns signs = VashyaSigns::WHOLE, bool late = false);
ScoreValue tara_points(int boy_nakshatra, int girl_nakshatra,
                       KootaTables tables = KootaTables::CLASSICAL,
                       TaraCount count = TaraCount::BOTH);
// Whether the tara of a count 1..27 is good: classically all but the 3rd,
// 5th and 7th (Vipat, Pratyak, Vadha); by Orvanel 0.1's tables only the even
// remainders of nine.
bool favourable_tara(int count, KootaTables tables = KootaTables::CLASSICAL);
ScoreValue yoni_points(int boy_yoni, int girl_yoni);
ScoreValue graha_maitri_points(int boy_sign, int girl_sign);
ScoreValue gana_points(int boy_gana, int girl_gana, GanaTable table = GanaTable::SYMMETRIC);
ScoreValue bhakoota_points(int boy_sign, int girl_sign);
ScoreValue nadi_points(int boy_nadi, int girl_nadi);

// "classical" or "document", the words of the setting and the command line.
std::string_view koota_tables_name(KootaTables tables);
// The tables of a setting's word; nullopt for any other text.
std::optional<KootaTables> koota_tables_named(std::string_view name);
// Whether a longitude lies in the second half (15 to 30 degrees) of its sign.
bool late_in_sign(double longitude);
// The line that says the older tables are in use: "Nadi and Rajju: tables of
// Orvanel 0.1"; empty for the classical tables.
std::string_view koota_tables_notice(KootaTables tables);

// Nadi 0..2 of a nakshatra index 0..26; throws orvanel::Error otherwise.
int nadi_of(int nakshatra_idx, KootaTables tables = KootaTables::CLASSICAL);

// A Moon as the koota rules see it: its sign 1..12 and nakshatra 0..26, and
// whether it stands in the sign's second 15 degrees (for Vashya by half signs).
struct MoonStar {
  int sign = 1;
  int nakshatra = 0;
  bool late = false;
};
MoonStar moon_star(const PersonChart& chart);

// The points of one koota for a couple.
ScoreValue koota_points(Koota koota, MoonStar boy, MoonStar girl, const KootaRules& rules = {});
ScoreValue koota_points(Koota koota, const PersonChart& boy, const PersonChart& girl,
                        const KootaRules& rules = {});

// The eight kootas' points added in koota order, as compute_ashtakoota adds them.
ScoreValue ashtakoota_total(MoonStar boy, MoonStar girl, const KootaRules& rules = {});

// The text beside a koota's score. A Bhakoota without points names its dosha
// when both Moon signs are given.
std::string koota_interpretation(Koota koota, double score,
                                 std::optional<int> boy_sign = std::nullopt,
                                 std::optional<int> girl_sign = std::nullopt);

struct AshtakootaResult {
  std::array<KootaResult, KOOTA_COUNT> kootas;  // in koota order
  ScoreValue total;
};

AshtakootaResult compute_ashtakoota(const PersonChart& boy, const PersonChart& girl,
                                    const KootaRules& rules = {});

}  // namespace orvanel
