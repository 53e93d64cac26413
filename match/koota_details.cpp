/*
 * Puts into words the attribute that each partner brings to a koota. The request is answered by a
 * switch over the koota, after both Moons have been checked: sign-based kootas go through the sign
 * tables or the sign's lord, star-based ones through the nakshatra row or the Nadi table in use.
 * Small name tables turn the resulting numbers into text, and a number outside its table throws
 * instead of reading past the end. There is no state beyond constant tables.
 */
#include "match/koota_details.h"

#include <array>
#include <cstddef>

#include "base/error.h"
#include "base/floor_division.h"
#include "chart/birth_chart.h"
#include "match/koota_tables.h"

namespace orvanel {

namespace {

// Varna numbers start at 1 but this array at 0, so varna_name subtracts one: Taurus (2) has varna
// 3, which reads element 2, "Vaishya".
constexpr std::array<std::string_view, 4> VARNA_NAMES = {"Brahmin", "Kshatriya", "Vaishya",
                                                         "Shudra"};
// In the order of SIGN_VASHYA_GROUP's numbers.
constexpr std::array<std::string_view, 5> VASHYA_NAMES = {"Chatushpada", "Manava", "Jalachara",
                                                          "Vanachara", "Keeta"};
// In the order of the nakshatra table's yoni numbers.
constexpr std::array<std::string_view, YONI_COUNT> YONI_NAMES = {
    "Horse", "Elephant", "Sheep", "Serpent", "Dog",    "Cat",      "Rat",
    "Cow",   "Buffalo",  "Tiger", "Deer",    "Monkey", "Mongoose", "Lion"};
constexpr std::array<std::string_view, 3> GANA_NAMES = {"Deva", "Manushya", "Rakshasa"};
constexpr std::array<std::string_view, 3> NADI_NAMES = {"Adi", "Madhya", "Antya"};

// Must run before a sign indexes a table: sign 0 would otherwise hit the unused element 0 of
// SIGN_VARNA and give index -1 in varna_name.
std::size_t checked_sign(int sign) {
  if (sign < 1 || sign > 12) {
    throw Error("Moon sign out of range (1 to 12): " + std::to_string(sign));
  }
  return static_cast<std::size_t>(sign);
}

// N is deduced from the array, so the bound follows the table when names are added. With 14 yonis,
// 13 is the last index accepted.
template <std::size_t N>
std::string_view named(const std::array<std::string_view, N>& names, int index, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) {
    throw Error(std::string(what) + " out of range: " + std::to_string(index));
  }
  return names[static_cast<std::size_t>(index)];
}

}  // namespace

std::string_view varna_name(int sign) {
  return VARNA_NAMES[static_cast<std::size_t>(SIGN_VARNA[checked_sign(sign)] - 1)];
}

std::string_view vashya_group_name(int sign, VashyaSigns signs, bool late) {
  // Called only for its exception; the group lookup takes the plain sign.
  checked_sign(sign);
  return VASHYA_NAMES[static_cast<std::size_t>(vashya_group(sign, signs, late))];
}

std::string_view yoni_name(int yoni) { return named(YONI_NAMES, yoni, "yoni"); }
std::string_view gana_name(int gana) { return named(GANA_NAMES, gana, "gana"); }
std::string_view nadi_name(int nadi) { return named(NADI_NAMES, nadi, "nadi"); }

// The floored remainder keeps a backward count positive: from 17 to 3 is -14, which becomes 13 and
// then 14. Two different stars' counts in both directions add up to 29. The arguments are not
// range-checked here.
int tara_count(int from_nakshatra, int to_nakshatra) {
  return floor_mod(to_nakshatra - from_nakshatra, 27) + 1;
}

std::string_view koota_name(Koota koota) {
  switch (koota) {
    case Koota::VARNA:
      return "Varna";
    case Koota::VASHYA:
      return "Vashya";
    case Koota::TARA:
      return "Tara";
    case Koota::YONI:
      return "Yoni";
    case Koota::GRAHA_MAITRI:
      return "Graha Maitri";
    case Koota::GANA:
      return "Gana";
    case Koota::BHAKOOTA:
      return "Bhakoota";
    case Koota::NADI:
      return "Nadi";
  }
  // Reached only by a value cast from outside the enumeration, as each named case returns.
  throw Error("not a koota");
}

KootaSides koota_attributes(Koota koota, MoonStar boy, MoonStar girl, const KootaRules& rules) {
  const KootaTables tables = rules.tables;
  checked_sign(boy.sign);
  checked_sign(girl.sign);
  // Looked up before the switch, so a bad nakshatra throws even for a koota that reads only signs.
  const NakshatraRow& boy_star = nakshatra_row(boy.nakshatra);
  const NakshatraRow& girl_star = nakshatra_row(girl.nakshatra);
  // Copies the views into strings, so the result owns its text.
  const auto both = [](std::string_view b, std::string_view g) {
    return KootaSides{std::string(b), std::string(g)};
  };
  switch (koota) {
    case Koota::VARNA:
      return both(varna_name(boy.sign), varna_name(girl.sign));
    case Koota::VASHYA:
      return both(vashya_group_name(boy.sign, rules.vashya_signs, boy.late),
                  vashya_group_name(girl.sign, rules.vashya_signs, girl.late));
    case Koota::TARA:
      // Each side's count ends at its own star, hence the swapped arguments. With the boy at star
      // 0 and the girl at 5, he reads 23 from hers and she 6 from his.
      return {std::string(boy_star.name) + ", " +
                  std::to_string(tara_count(girl.nakshatra, boy.nakshatra)) + " from hers",
              std::string(girl_star.name) + ", " +
                  std::to_string(tara_count(boy.nakshatra, girl.nakshatra)) + " from his"};
    case Koota::YONI:
      return both(yoni_name(boy_star.yoni), yoni_name(girl_star.yoni));
    case Koota::GRAHA_MAITRI:
      return both(body_name(sign_lord(boy.sign)), body_name(sign_lord(girl.sign)));
    case Koota::GANA:
      return both(gana_name(boy_star.gana), gana_name(girl_star.gana));
    case Koota::BHAKOOTA:
      return both(sign_name(boy.sign), sign_name(girl.sign));
    case Koota::NADI:
      // Nadi goes through nadi_of and not the star's row, because it is the one attribute here
      // that changes with the chosen tables.
      return both(nadi_name(nadi_of(boy.nakshatra, tables)),
                  nadi_name(nadi_of(girl.nakshatra, tables)));
  }
  throw Error("not a koota");
}

}  // namespace orvanel
