#pragma once

#include <string_view>

#include "chart/tables.h"
#include "match/ashtakoota.h"

// Per-person indicators that the comprehensive match sets side by side.
namespace orvanel {

// Rajju group of a nakshatra index 0..26: 0 Pada, 1 Kati, 2 Nabhi, 3 Kantha,
// 4 Sira; throws orvanel::Error for another index.
int rajju_group(int nakshatra_idx, KootaTables tables = KootaTables::CLASSICAL);

// Rajju name of a nakshatra index 0..26, e.g. "Sira (Head) Rajju".
std::string_view rajju_of(int nakshatra_idx, KootaTables tables = KootaTables::CLASSICAL);

// The name of a Rajju group 0..4, e.g. "Sira (Head) Rajju".
std::string_view rajju_name(int group);

// Ninth part (1..9) of its sign in which a longitude stands.
int navamsa_of(double longitude);
// The sign 1..12 of the navamsa numbered 1..9 within a sign 1..12: the
// navamsas run on through the zodiac from Aries' first, so Gemini's first is
// Libra. Throws orvanel::Error for a number out of range.
int navamsa_sign(int sign, int navamsa);

enum class MangalDosha { ABSENT, PRESENT };

// The houses of Mars that make the dosha: 1, 4, 7, 8 and 12 by default; 2, 4,
// 7, 8 and 12 (Brihat Parashara Hora Shastra's verse, as South Indian
// practice reads it); or all six.
enum class MangalHouses { FIRST, SECOND, FIRST_AND_SECOND };
// Counted from the Lagna and the Moon, or from Venus as well.
enum class MangalFrom { LAGNA_MOON, LAGNA_MOON_VENUS };

struct MangalRules {
  MangalHouses houses = MangalHouses::FIRST;
  MangalFrom from = MangalFrom::LAGNA_MOON;

  friend bool operator==(const MangalRules&, const MangalRules&) = default;
};

// The houses (1..12, by whole signs) Mars stands in, counted from the Lagna,
// the Moon and Venus.
struct MarsHouses {
  int from_lagna = 1;
  int from_moon = 1;
  int from_venus = 1;
};
MarsHouses mars_houses(const BodyPositions& positions);
MarsHouses mars_houses(double mars, double moon, double ascendant, double venus);
// Whether Mars in `house` makes the dosha under `houses`.
bool mangal_dosha_house(int house, MangalHouses houses = MangalHouses::FIRST);

// PRESENT when Mars stands in a dosha house from the Lagna or the Moon (and
// Venus, when the rules count from it).
MangalDosha mangal_dosha(const MarsHouses& houses, const MangalRules& rules = {});
MangalDosha mangal_dosha(const BodyPositions& positions, const MangalRules& rules = {});

// "Yes" or "No", as the result grid writes it.
std::string_view mangal_dosha_text(MangalDosha dosha);

struct JaiminiKarakas {
  Body atmakaraka;  // the planet at the highest degree within its sign
  Body darakaraka;  // the lowest
};

JaiminiKarakas jaimini_karakas(const BodyPositions& positions);

}  // namespace orvanel
