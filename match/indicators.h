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

// PRESENT when Mars stands in house 1, 4, 7, 8 or 12 from the Moon or the
// Ascendant; the longitudes' signs decide.
MangalDosha mangal_dosha(double mars, double moon, double ascendant);
MangalDosha mangal_dosha(const BodyPositions& positions);

// The houses (1..12, by whole signs) Mars stands in, counted from the Lagna,
// the Moon and Venus. The dosha counts the first two only (see mangal_dosha);
// Venus is shown because many astrologers read it too.
struct MarsHouses {
  int from_lagna = 1;
  int from_moon = 1;
  int from_venus = 1;
};
MarsHouses mars_houses(const BodyPositions& positions);
// True for the houses 1, 4, 7, 8 and 12 that make the dosha.
bool mangal_dosha_house(int house);

// "Yes" or "No", as the result grid writes it.
std::string_view mangal_dosha_text(MangalDosha dosha);

struct JaiminiKarakas {
  Body atmakaraka;  // the planet at the highest degree within its sign
  Body darakaraka;  // the lowest
};

JaiminiKarakas jaimini_karakas(const BodyPositions& positions);

}  // namespace orvanel
