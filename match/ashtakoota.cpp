/*
 * Scores a couple on eight kootas from the sign and nakshatra of each Moon, and words each score.
 * compute_ashtakoota runs the whole path: each chart is reduced to a MoonStar, koota_points picks
 * the rule for a koota, and the rule reads its table or counts a distance around the circle of
 * signs or stars. The points travel as ScoreValue, whose kind survives the summing and decides how
 * format_score writes them. Nothing is kept between calls; the variants come in through
 * KootaRules.
 */
#include "match/ashtakoota.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "base/error.h"
#include "base/floor_division.h"
#include "base/numbers.h"
#include "chart/tables.h"
#include "match/koota_tables.h"

namespace orvanel {

namespace {

// Returns the sign unchanged, so the sign tables are indexed from 1 and their slot 0 is never read
// through here.
std::size_t sign_slot(int sign) {
  if (sign < 1 || sign > 12) {
    throw Error("Moon sign out of range (1 to 12): " + std::to_string(sign));
  }
  return static_cast<std::size_t>(sign);
}

// Checked before the cast, because a negative yoni would turn into a huge unsigned index.
std::size_t yoni_slot(int yoni) {
  if (yoni < 0 || yoni >= YONI_COUNT) {
    throw Error("yoni out of range (0 to 13): " + std::to_string(yoni));
  }
  return static_cast<std::size_t>(yoni);
}

// Only the half points of the point tables are fractional.
ScoreValue table_points(double points) {
  // The exact comparison is reliable because 0.5 has an exact binary form.
  return points == 0.5 ? ScoreValue::fraction(points) : ScoreValue::whole(points);
}

// Counts inclusively from the boy's sign to the girl's, giving 1 to 12: the same sign is 1, and
// boy 12 with girl 1 is floor_mod(-11, 12) + 1 = 2. Swapping the two turns that 2 into 12.
int bhakoota_distance(int boy_sign, int girl_sign) {
  return floor_mod(girl_sign - boy_sign, 12) + 1;
}

}  // namespace

std::string format_score(ScoreValue score) {
  if (score.fractional) return format_one_decimal(score.value);
  // Large enough for any finite double in fixed notation, which takes at most 309 digits and a
  // sign.
  std::array<char, 400> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), score.value,
                              std::chars_format::fixed, 0);
  return std::string(buffer.data(), result.ptr);
}

ScoreValue varna_points(int boy_sign, int girl_sign) {
  // An equal varna number also earns the point; only a boy's number above the girl's loses it.
  return ScoreValue::whole(SIGN_VARNA[sign_slot(boy_sign)] <= SIGN_VARNA[sign_slot(girl_sign)] ? 1
                                                                                               : 0);
}

int vashya_group(int sign, VashyaSigns signs, bool late) {
  // Looked up before the half-sign cases, so that a sign out of range throws in either mode.
  const int group = SIGN_VASHYA_GROUP[sign_slot(sign)];
  if (signs == VashyaSigns::WHOLE) return group;
  constexpr int QUADRUPED = 0;
  constexpr int HUMAN = 1;
  constexpr int WATER = 2;
  // By half signs only 9 and 10 depend on `late`; every other sign keeps its table group.
  if (sign == 9) return late ? QUADRUPED : HUMAN;
  if (sign == 10) return late ? WATER : QUADRUPED;
  return group;
}

ScoreValue vashya_points(int boy_sign, int girl_sign, VashyaSigns signs, bool boy_late,
                         bool girl_late) {
  auto boy_group = static_cast<std::size_t>(vashya_group(boy_sign, signs, boy_late));
  auto girl_group = static_cast<std::size_t>(vashya_group(girl_sign, signs, girl_late));
  return table_points(VASHYA_POINTS[boy_group][girl_group]);
}

bool favourable_tara(int count, KootaTables tables) {
  // Counts 9, 18 and 27 leave 0, which is good under both tables. Count 10 leaves 1: good
  // classically, bad by the older rule, which wants an even remainder.
  const int remainder = floor_mod(count, 9);
  if (tables == KootaTables::ORVANEL_0_1) return remainder % 2 == 0;
  return remainder != 3 && remainder != 5 && remainder != 7;
}

ScoreValue tara_points(int boy_nakshatra, int girl_nakshatra, KootaTables tables, TaraCount count) {
  // Both counts include the starting star, so they run from 1 to 27. With boy 2 and girl 25, the
  // girl's count is floor_mod(-23, 27) + 1 = 5 and the boy's is 23 + 1 = 24. Classically 5 is bad
  // and 24 (remainder 6) is good, so BOTH gives 1.5 and FROM_GIRL gives 0.
  const int from_girl = floor_mod(boy_nakshatra - girl_nakshatra, 27) + 1;
  if (count == TaraCount::FROM_GIRL) {
    // The 3 is marked fractional so that it is written "3.0", as the sum of two 1.5 halves is
    // below; no points stay a whole "0".
    return favourable_tara(from_girl, tables) ? ScoreValue::fraction(3) : ScoreValue::whole(0);
  }
  const int from_boy = floor_mod(girl_nakshatra - boy_nakshatra, 27) + 1;
  ScoreValue score = ScoreValue::whole(0);
  if (favourable_tara(from_boy, tables)) score = score + ScoreValue::fraction(1.5);
  if (favourable_tara(from_girl, tables)) score = score + ScoreValue::fraction(1.5);
  return score;
}

ScoreValue yoni_points(int boy_yoni, int girl_yoni) {
  return ScoreValue::whole(YONI_POINTS[yoni_slot(boy_yoni)][yoni_slot(girl_yoni)]);
}

ScoreValue graha_maitri_points(int boy_sign, int girl_sign) {
  return table_points(friendship_points(sign_lord(boy_sign), sign_lord(girl_sign)));
}

ScoreValue gana_points(int boy_gana, int girl_gana, GanaTable table) {
  // An unknown gana scores 0 here, whereas a yoni or sign out of range throws.
  if (boy_gana < 0 || boy_gana > 2 || girl_gana < 0 || girl_gana > 2) return ScoreValue::whole(0);
  const auto& points = table == GanaTable::BOY_ROW ? GANA_POINTS_BOY_ROW : GANA_POINTS;
  return ScoreValue::whole(
      points[static_cast<std::size_t>(boy_gana)][static_cast<std::size_t>(girl_gana)]);
}

ScoreValue bhakoota_points(int boy_sign, int girl_sign) {
  // Swapping boy and girl turns a distance d above 1 into 14 - d. The scoring distances pair up
  // under that (3 with 11, 4 with 10, 7 with itself), so the points don't depend on who comes
  // first.
  switch (bhakoota_distance(boy_sign, girl_sign)) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 10:
    case 11:
      return ScoreValue::whole(7);
    default:
      return ScoreValue::whole(0);
  }
}

ScoreValue nadi_points(int boy_nadi, int girl_nadi) {
  return ScoreValue::whole(boy_nadi != girl_nadi ? 8 : 0);
}

std::string_view koota_label(Koota koota) {
  switch (koota) {
    case Koota::VARNA:
      return "Varna (1)";
    case Koota::VASHYA:
      return "Vashya (2)";
    case Koota::TARA:
      return "Tara (3)";
    case Koota::YONI:
      return "Yoni (4)";
    case Koota::GRAHA_MAITRI:
      return "Graha Maitri (5)";
    case Koota::GANA:
      return "Gana (6)";
    case Koota::BHAKOOTA:
      return "Bhakoota (7)";
    case Koota::NADI:
      return "Nadi (8)";
  }
  // Reached only by a value outside the enum, since every enumerator returns above.
  throw Error("not a koota");
}

std::string koota_interpretation(Koota koota, double score, std::optional<int> boy_sign,
                                 std::optional<int> girl_sign) {
  // Exact equality works because full scores are exact doubles, the two 1.5 halves of Tara
  // included.
  const bool full = score == static_cast<double>(koota_max(koota));
  switch (koota) {
    case Koota::VARNA:
      return full ? "Excellent ego matching & spiritual harmony."
                  : "Ego clashes possible; unequal spiritual alignment.";
    case Koota::VASHYA:
      return score >= 1.5 ? "Strong mutual attraction and power balance."
                          : "Lack of natural magnetic attraction.";
    case Koota::TARA:
      if (full) return "Favorable destiny and mutual wellbeing.";
      if (score > 0) return "Average destiny alignment.";
      return "Inauspicious Tara; potential health/wealth issues.";
    case Koota::YONI:
      if (full) return "Perfect physical intimacy & biological compatibility.";
      if (score >= 2) return "Satisfactory physical intimacy.";
      return "Physical incompatibility or intimate disharmony.";
    case Koota::GRAHA_MAITRI:
      if (score >= 4) return "Excellent mental & psychological harmony.";
      // A score of exactly 1 falls through to the last text, as 0.5 and 0 do.
      if (score > 1) return "Average mental compatibility.";
      return "Mental differences; contrasting thought processes.";
    case Koota::GANA:
      if (score >= 5) return "Highly compatible temperaments and daily behavior.";
      if (score > 0) return "Workable temperament match.";
      return "Clashing natures (e.g., Deva vs Rakshasa clash).";
    case Koota::BHAKOOTA:
      if (full) return "Excellent emotional growth & financial alignment.";
      // Without both signs the distance is unknown and the general text at the end is used. With
      // boy 1 and girl 6 the distance is 6, which names the 6/8 dosha. A distance that normally
      // scores also ends in the general text, should the caller pass a lower score with it.
      if (boy_sign && girl_sign) {
        switch (bhakoota_distance(*boy_sign, *girl_sign)) {
          case 2:
          case 12:
            return "Bhakoota Dosha (2/12 Dwirdwadasa): Adverse. Risk of financial loss.";
          case 5:
          case 9:
            return "Bhakoota Dosha (5/9 Navapanchama): Adverse. Progeny/religious friction.";
          case 6:
          case 8:
            return "Bhakoota Dosha (6/8 Shadashtaka): Highly Adverse. Health issues & enmity.";
          default:
            break;
        }
      }
      return "Bhakoota Dosha; emotional friction.";
    case Koota::NADI:
      return full ? "Excellent genetic and physiological match."
                  : "Nadi Dosha detected; serious health/progeny concerns advised.";
  }
  throw Error("not a koota");
}

std::string_view koota_tables_name(KootaTables tables) {
  return tables == KootaTables::CLASSICAL ? "classical" : "document";
}

// The inverse of koota_tables_name: the match is exact and case-sensitive, so a word changed in
// one must change in the other.
std::optional<KootaTables> koota_tables_named(std::string_view name) {
  if (name == "classical") return KootaTables::CLASSICAL;
  if (name == "document") return KootaTables::ORVANEL_0_1;
  return std::nullopt;
}

std::string_view koota_tables_notice(KootaTables tables) {
  return tables == KootaTables::CLASSICAL ? "" : "Nadi and Rajju: tables of Orvanel 0.1";
}

bool late_in_sign(double longitude) {
  // fmod keeps the sign of its argument, so a negative longitude is lifted by 30: -10 becomes 20,
  // which is late. Exactly 15 counts as late too.
  const double in_sign = std::fmod(longitude, 30.0);
  return (in_sign < 0 ? in_sign + 30.0 : in_sign) >= 15.0;
}

MoonStar moon_star(const PersonChart& chart) {
  return {chart.moon_sign, chart.nakshatra_idx, late_in_sign(chart.positions[Body::MOON])};
}

int nadi_of(int nakshatra_idx, KootaTables tables) {
  // Fetched for the older tables as well, because this lookup rejects a bad index before it is
  // cast and used on the other array.
  const NakshatraRow& row = nakshatra_row(nakshatra_idx);
  if (tables == KootaTables::CLASSICAL) return row.nadi;
  return ORVANEL_0_1_NADI[static_cast<std::size_t>(nakshatra_idx)];
}

ScoreValue koota_points(Koota koota, MoonStar boy, MoonStar girl, const KootaRules& rules) {
  const KootaTables tables = rules.tables;
  const int boy_sign = boy.sign;
  const int girl_sign = girl.sign;
  // Both stars are looked up for every koota, so a bad nakshatra index throws even where only the
  // signs are scored.
  const NakshatraRow& boy_star = nakshatra_row(boy.nakshatra);
  const NakshatraRow& girl_star = nakshatra_row(girl.nakshatra);
  switch (koota) {
    case Koota::VARNA:
      return varna_points(boy_sign, girl_sign);
    case Koota::VASHYA:
      return vashya_points(boy_sign, girl_sign, rules.vashya_signs, boy.late, girl.late);
    case Koota::TARA:
      return tara_points(boy.nakshatra, girl.nakshatra, tables, rules.tara_count);
    case Koota::YONI:
      return yoni_points(boy_star.yoni, girl_star.yoni);
    case Koota::GRAHA_MAITRI:
      return graha_maitri_points(boy_sign, girl_sign);
    case Koota::GANA:
      return gana_points(boy_star.gana, girl_star.gana, rules.gana_table);
    case Koota::BHAKOOTA:
      return bhakoota_points(boy_sign, girl_sign);
    case Koota::NADI:
      return nadi_points(nadi_of(boy.nakshatra, tables), nadi_of(girl.nakshatra, tables));
  }
  throw Error("not a koota");
}

ScoreValue koota_points(Koota koota, const PersonChart& boy, const PersonChart& girl,
                        const KootaRules& rules) {
  return koota_points(koota, moon_star(boy), moon_star(girl), rules);
}

ScoreValue ashtakoota_total(MoonStar boy, MoonStar girl, const KootaRules& rules) {
  // Starts as a whole zero, so the total turns fractional only if some koota's score is.
  ScoreValue total = ScoreValue::whole(0);
  for (const Koota koota : KOOTAS) total = total + koota_points(koota, boy, girl, rules);
  return total;
}

AshtakootaResult compute_ashtakoota(const PersonChart& boy, const PersonChart& girl,
                                    const KootaRules& rules) {
  AshtakootaResult result;
  result.total = ScoreValue::whole(0);
  for (std::size_t i = 0; i < KOOTA_COUNT; ++i) {
    const Koota koota = KOOTAS[i];
    const ScoreValue score = koota_points(koota, boy, girl, rules);
    result.total = result.total + score;
    // The text gets the bare number, without its kind, and both Moon signs, which let a Bhakoota
    // without points name its dosha.
    result.kootas[i] = {koota, score, koota_max(koota),
                        koota_interpretation(koota, score.value, boy.moon_sign, girl.moon_sign)};
  }
  return result;
}

}  // namespace orvanel
