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

constexpr std::array<int, 5> MANGAL_DOSHA_HOUSES = {1, 4, 7, 8, 12};

constexpr double NAVAMSA_SPAN = 3.3333333333333335;

// Degrees within the sign, 0 up to 30, also for a negative longitude.
double degrees_in_sign(double longitude) {
  double d = std::fmod(longitude, 30.0);
  return d < 0 ? d + 30.0 : d;
}

bool is_dosha_house(int house) {
  return std::find(MANGAL_DOSHA_HOUSES.begin(), MANGAL_DOSHA_HOUSES.end(), house) !=
         MANGAL_DOSHA_HOUSES.end();
}

}  // namespace

int rajju_group(int nakshatra_idx, KootaTables tables) {
  if (nakshatra_idx < 0 || nakshatra_idx > 26) {
    throw Error("nakshatra index out of range: " + std::to_string(nakshatra_idx));
  }
  const auto star = static_cast<std::size_t>(nakshatra_idx);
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
  return ((sign - 1) * 9 + navamsa - 1) % 12 + 1;
}

MangalDosha mangal_dosha(double mars_longitude, double moon_longitude, double ascendant_longitude) {
  int mars = sign_of(mars_longitude);
  int moon = sign_of(moon_longitude);
  int ascendant = sign_of(ascendant_longitude);
  int from_moon = floor_mod(mars - moon + 12, 12) + 1;
  int from_ascendant = floor_mod(mars - ascendant + 12, 12) + 1;
  return is_dosha_house(from_moon) || is_dosha_house(from_ascendant) ? MangalDosha::PRESENT
                                                                     : MangalDosha::ABSENT;
}

MangalDosha mangal_dosha(const BodyPositions& positions) {
  return mangal_dosha(positions[Body::MARS], positions[Body::MOON], positions[Body::ASCENDANT]);
}

MarsHouses mars_houses(const BodyPositions& positions) {
  const int mars = sign_of(positions[Body::MARS]);
  const auto from = [&](Body body) {
    return floor_mod(mars - sign_of(positions[body]) + 12, 12) + 1;
  };
  return {from(Body::ASCENDANT), from(Body::MOON), from(Body::VENUS)};
}

bool mangal_dosha_house(int house) { return is_dosha_house(house); }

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
    planets[i] = {PLANETS[i], degrees_in_sign(positions[PLANETS[i]])};
  }
  // Stable: planets at equal degrees keep the Sun-to-Saturn order.
  std::stable_sort(planets.begin(), planets.end(),
                   [](const Planet& a, const Planet& b) { return a.degrees > b.degrees; });
  return {planets.front().body, planets.back().body};
}

}  // namespace orvanel
