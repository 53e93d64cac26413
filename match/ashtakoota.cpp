#include "match/ashtakoota.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "base/error.h"
#include "base/floor_division.h"
#include "base/numbers.h"
#include "chart/tables.h"
#include "match/koota_tables.h"

namespace orvanel {

namespace {

std::size_t sign_slot(int sign) {
  if (sign < 1 || sign > 12) {
    throw Error("Moon sign out of range (1 to 12): " + std::to_string(sign));
  }
  return static_cast<std::size_t>(sign);
}

std::size_t yoni_slot(int yoni) {
  if (yoni < 0 || yoni >= YONI_COUNT) {
    throw Error("yoni out of range (0 to 13): " + std::to_string(yoni));
  }
  return static_cast<std::size_t>(yoni);
}

// Only the half points of the point tables are fractional.
ScoreValue table_points(double points) {
  return points == 0.5 ? ScoreValue::fraction(points) : ScoreValue::whole(points);
}

// Counts 2, 4, 6, 8 and 9 (remainders 2, 4, 6, 8, 0) are the favourable stars.
bool favourable_tara(int count) { return floor_mod(count, 9) % 2 == 0; }

int bhakoota_distance(int boy_sign, int girl_sign) {
  return floor_mod(girl_sign - boy_sign, 12) + 1;
}

}  // namespace

std::string format_score(ScoreValue score) {
  if (score.fractional) return format_one_decimal(score.value);
  std::array<char, 400> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), score.value,
                              std::chars_format::fixed, 0);
  return std::string(buffer.data(), result.ptr);
}

ScoreValue varna_points(int boy_sign, int girl_sign) {
  return ScoreValue::whole(SIGN_VARNA[sign_slot(boy_sign)] <= SIGN_VARNA[sign_slot(girl_sign)] ? 1
                                                                                               : 0);
}

ScoreValue vashya_points(int boy_sign, int girl_sign) {
  auto boy_group = static_cast<std::size_t>(SIGN_VASHYA_GROUP[sign_slot(boy_sign)]);
  auto girl_group = static_cast<std::size_t>(SIGN_VASHYA_GROUP[sign_slot(girl_sign)]);
  return table_points(vashya_matrix[boy_group][girl_group]);
}

ScoreValue tara_points(int boy_nakshatra, int girl_nakshatra) {
  int d1 = floor_mod(girl_nakshatra - boy_nakshatra, 27) + 1;
  int d2 = floor_mod(boy_nakshatra - girl_nakshatra, 27) + 1;
  ScoreValue score = ScoreValue::whole(0);
  if (favourable_tara(d1)) score = score + ScoreValue::fraction(1.5);
  if (favourable_tara(d2)) score = score + ScoreValue::fraction(1.5);
  return score;
}

ScoreValue yoni_points(int boy_yoni, int girl_yoni) {
  return ScoreValue::whole(yoni_matrix[yoni_slot(boy_yoni)][yoni_slot(girl_yoni)]);
}

ScoreValue graha_maitri_points(int boy_sign, int girl_sign) {
  return table_points(friendship_points(sign_lord(boy_sign), sign_lord(girl_sign)));
}

ScoreValue gana_points(int boy_gana, int girl_gana) {
  if (boy_gana < 0 || boy_gana > 2 || girl_gana < 0 || girl_gana > 2) return ScoreValue::whole(0);
  return ScoreValue::whole(
      gana_matrix[static_cast<std::size_t>(boy_gana)][static_cast<std::size_t>(girl_gana)]);
}

ScoreValue bhakoota_points(int boy_sign, int girl_sign) {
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

std::string get_koota_interpretation(std::string_view koota, double score, int max_score,
                                     std::optional<int> boy_sign, std::optional<int> girl_sign) {
  auto has = [koota](std::string_view name) { return koota.find(name) != std::string_view::npos; };
  const bool full = score == static_cast<double>(max_score);

  // The first name the label contains decides, in this order.
  if (has("Varna")) {
    return full ? "Excellent ego matching & spiritual harmony."
                : "Ego clashes possible; unequal spiritual alignment.";
  }
  if (has("Vashya")) {
    return score >= 1.5 ? "Strong mutual attraction and power balance."
                        : "Lack of natural magnetic attraction.";
  }
  if (has("Tara")) {
    if (full) return "Favorable destiny and mutual wellbeing.";
    if (score > 0) return "Average destiny alignment.";
    return "Inauspicious Tara; potential health/wealth issues.";
  }
  if (has("Yoni")) {
    if (full) return "Perfect physical intimacy & biological compatibility.";
    if (score >= 2) return "Satisfactory physical intimacy.";
    return "Physical incompatibility or intimate disharmony.";
  }
  if (has("Graha Maitri")) {
    if (score >= 4) return "Excellent mental & psychological harmony.";
    if (score > 1) return "Average mental compatibility.";
    return "Mental differences; contrasting thought processes.";
  }
  if (has("Gana")) {
    if (score >= 5) return "Highly compatible temperaments and daily behavior.";
    if (score > 0) return "Workable temperament match.";
    return "Clashing natures (e.g., Deva vs Rakshasa clash).";
  }
  if (has("Bhakoota")) {
    if (full) return "Excellent emotional growth & financial alignment.";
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
  }
  if (has("Nadi")) {
    return full ? "Excellent genetic and physiological match."
                : "Nadi Dosha detected; serious health/progeny concerns advised.";
  }
  return "";
}

AshtakootaResult compute_ashtakoota(const PersonChart& boy, const PersonChart& girl) {
  const int s1 = boy.moon_sign;
  const int s2 = girl.moon_sign;
  const NakshatraRow& n1 = nakshatra_row(boy.nakshatra_idx);
  const NakshatraRow& n2 = nakshatra_row(girl.nakshatra_idx);

  struct Koota {
    const char* label;
    int max;
    ScoreValue score;
  };
  const std::array<Koota, 8> kootas = {{
      {"Varna (1)", 1, varna_points(s1, s2)},
      {"Vashya (2)", 2, vashya_points(s1, s2)},
      {"Tara (3)", 3, tara_points(boy.nakshatra_idx, girl.nakshatra_idx)},
      {"Yoni (4)", 4, yoni_points(n1.yoni, n2.yoni)},
      {"Graha Maitri (5)", 5, graha_maitri_points(s1, s2)},
      {"Gana (6)", 6, gana_points(n1.gana, n2.gana)},
      {"Bhakoota (7)", 7, bhakoota_points(s1, s2)},
      {"Nadi (8)", 8, nadi_points(n1.nadi, n2.nadi)},
  }};

  AshtakootaResult result;
  result.kootas.reserve(kootas.size());
  result.total = ScoreValue::whole(0);
  for (const Koota& k : kootas) {
    result.total = result.total + k.score;
    result.kootas.push_back(
        {k.label, k.score, k.max, get_koota_interpretation(k.label, k.score.value, k.max, s1, s2)});
  }
  return result;
}

}  // namespace orvanel
