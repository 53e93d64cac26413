/*
 * Works out single indicators from longitudes, signs and nakshatra numbers: the Rajju group, the
 * navamsa and its sign, Mangal dosha, and the two planets at the ends of the Jaimini order. Signs
 * and houses count from 1, while nakshatras and Rajju groups count from 0. The Mangal functions
 * build on each other: positions become houses of Mars, and those are tested against the houses
 * the rules allow. Index arguments out of range throw an Error.
 */
#include "match/indicators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "base/error.h"
#include "base/floor_division.h"
#include "chart/tables.h"
#include "match/koota_tables.h"

namespace orvanel {

namespace {

constexpr std::array<std::string_view, 5> RAJJU_NAMES = {
    "Pada (Foot) Rajju", "Kati (Thigh) Rajju", "Nabhi (Navel) Rajju", "Kantha (Neck) Rajju",
    "Sira (Head) Rajju"};

constexpr double NAVAMSA_SPAN = 3.3333333333333335;

// Degrees within the sign, 0 up to 30, also for a negative longitude.
double degrees_in_sign(double longitude) {
  // fmod keeps the sign of its input: -10 stays -10, and adding 30 gives 20.
  double d = std::fmod(longitude, 30.0);
  return d < 0 ? d + 30.0 : d;
}

int house_of_mars(int mars_sign, int from_sign) { return floor_mod(mars_sign - from_sign, 12) + 1; }

}  // namespace

int rajju_group(int nakshatra_idx, KootaTables tables) {
  // Checked before the cast, which would turn a negative index into a huge one.
  if (nakshatra_idx < 0 || nakshatra_idx > 26) {
    throw Error("nakshatra index out of range: " + std::to_string(nakshatra_idx));
  }
  const auto star = static_cast<std::size_t>(nakshatra_idx);
  // The groups repeat along the stars, so the remainder picks the place in the cycle.
  if (tables == KootaTables::CLASSICAL) return RAJJU_CYCLE[star % RAJJU_CYCLE.size()];
  return ORVANEL_0_1_RAJJU_CYCLE[star % ORVANEL_0_1_RAJJU_CYCLE.size()];
}

std::string_view rajju_of(int nakshatra_idx, KootaTables tables) {
  return rajju_name(rajju_group(nakshatra_idx, tables));
}

std::string_view rajju_name(int group) {
  if (group < 0 || group > 4) throw Error("Rajju group out of range: " + std::to_string(group));
  return RAJJU_NAMES[static_cast<std::size_t>(group)];
}

int navamsa_of(double longitude) {
  // The quotient is rounded to a double before its whole part is taken: for
  // 10.0 degrees the exact quotient lies just below 3 but rounds to 3.0, so
  // the navamsa is 4.
  double quotient = degrees_in_sign(longitude) / NAVAMSA_SPAN;
  return static_cast<int>(std::floor(quotient)) + 1;
}

int navamsa_sign(int sign, int navamsa) {
  if (sign < 1 || sign > 12 || navamsa < 1 || navamsa > 9) {
    throw Error("navamsa out of range: " + std::to_string(navamsa) + " of sign " +
                std::to_string(sign));
  }
  // Nine navamsas per sign run on without a break: Taurus (2) starts at (9 + 0) % 12 + 1 = 10,
  // Capricorn.
  return ((sign - 1) * 9 + navamsa - 1) % 12 + 1;
}

MangalDosha mangal_dosha(const MarsHouses& houses, const MangalRules& rules) {
  // One reference point is enough; Venus counts only when the rules ask for it.
  const bool present = mangal_dosha_house(houses.from_lagna, rules.houses) ||
                       mangal_dosha_house(houses.from_moon, rules.houses) ||
                       (rules.from == MangalFrom::LAGNA_MOON_VENUS &&
                        mangal_dosha_house(houses.from_venus, rules.houses));
  return present ? MangalDosha::PRESENT : MangalDosha::ABSENT;
}

MangalDosha mangal_dosha(const BodyPositions& positions, const MangalRules& rules) {
  return mangal_dosha(mars_houses(positions), rules);
}

MarsHouses mars_houses(double mars, double moon, double ascendant, double venus) {
  const int mars_sign = sign_of(mars);
  // The result lists the ascendant first, though the Moon comes before it in the parameters.
  return {house_of_mars(mars_sign, sign_of(ascendant)), house_of_mars(mars_sign, sign_of(moon)),
          house_of_mars(mars_sign, sign_of(venus))};
}

MarsHouses mars_houses(const BodyPositions& positions) {
  return mars_houses(positions[Body::MARS], positions[Body::MOON], positions[Body::ASCENDANT],
                     positions[Body::VENUS]);
}

// House 1 drops out only under SECOND, and house 2 only under FIRST.
bool mangal_dosha_house(int house, MangalHouses houses) {
  switch (house) {
    case 4:
    case 7:
    case 8:
    case 12:
      return true;
    case 1:
      return houses != MangalHouses::SECOND;
    case 2:
      return houses != MangalHouses::FIRST;
    default:
      return false;
  }
}

std::string_view mangal_dosha_text(MangalDosha dosha) {
  return dosha == MangalDosha::PRESENT ? "Yes" : "No";
}

JaiminiKarakas jaimini_karakas(const BodyPositions& positions) {
  struct Planet {
    Body body;
    double degrees;
  };
  std::array<Planet, PLANET_COUNT> planets{};
  for (std::size_t i = 0; i < planets.size(); ++i) {
    // Ranked by degrees within the sign, so a planet at 59 (29 in its sign) outranks one at 100
    // (10).
    planets[i] = {PLANETS[i], degrees_in_sign(positions[PLANETS[i]])};
  }
  // Stable: planets at equal degrees keep the Sun-to-Saturn order.
  std::stable_sort(planets.begin(), planets.end(),
                   [](const Planet& a, const Planet& b) { return a.degrees > b.degrees; });
  // On a tie for the highest degree the earlier planet wins the first place; on a tie for the
  // lowest the later one takes the last.
  return {planets.front().body, planets.back().body};
}

}  // namespace orvanel
