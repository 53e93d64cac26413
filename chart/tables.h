#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvanel {

// Numbering: signs 1..12 (1 = Aries), nakshatras 0..26.

// The bodies of a chart: the seven planets in the order Sun, Moon, Mars,
// Mercury, Jupiter, Venus, Saturn, then the Ascendant.
enum class Body : std::uint8_t { SUN, MOON, MARS, MERCURY, JUPITER, VENUS, SATURN, ASCENDANT };

inline constexpr std::size_t BODY_COUNT = 8;
inline constexpr std::size_t PLANET_COUNT = 7;

inline constexpr std::array<Body, BODY_COUNT> BODIES = {Body::SUN,     Body::MOON,     Body::MARS,
                                                        Body::MERCURY, Body::JUPITER,  Body::VENUS,
                                                        Body::SATURN,  Body::ASCENDANT};
// The first seven bodies.
inline constexpr std::array<Body, PLANET_COUNT> PLANETS = {
    Body::SUN, Body::MOON, Body::MARS, Body::MERCURY, Body::JUPITER, Body::VENUS, Body::SATURN};

constexpr std::size_t slot_of(Body body) { return static_cast<std::size_t>(body); }

inline constexpr std::array<std::string_view, BODY_COUNT> BODY_NAMES = {
    "Sun", "Moon", "Mars", "Mercury", "Jupiter", "Venus", "Saturn", "Ascendant"};

constexpr std::string_view body_name(Body body) { return BODY_NAMES[slot_of(body)]; }

// Sidereal longitudes in degrees, one for each body.
struct BodyPositions {
  std::array<double, BODY_COUNT> degrees{};

  constexpr double operator[](Body body) const { return degrees[slot_of(body)]; }
  constexpr double& operator[](Body body) { return degrees[slot_of(body)]; }
  friend bool operator==(const BodyPositions&, const BodyPositions&) = default;
};

// One nakshatra span (360/27 degrees) as the double every computation uses.
inline constexpr double NAKSHATRA_SPAN = 13.333333333333334;

enum Gana : int { DEVA = 0, MANUSHYA = 1, RAKSHASA = 2 };

struct NakshatraRow {
  std::string_view name;
  std::string_view lord;
  std::string_view nature;
  int gana;
  int yoni;
  int nadi;  // the classical zigzag: 0 Adi, 1 Madhya, 2 Antya

  friend bool operator==(const NakshatraRow&, const NakshatraRow&) = default;
};

inline constexpr std::array<NakshatraRow, 27> NAKSHATRAS = {{
    {"Ashwini", "Ketu", "Kshipra", DEVA, 0, 0},
    {"Bharani", "Venus", "Ugra", MANUSHYA, 1, 1},
    {"Krittika", "Sun", "Mishra", RAKSHASA, 2, 2},
    {"Rohini", "Moon", "Sthira", MANUSHYA, 3, 2},
    {"Mrigashira", "Mars", "Mridu", DEVA, 3, 1},
    {"Ardra", "Rahu", "Tikshna", MANUSHYA, 4, 0},
    {"Punarvasu", "Jupiter", "Chara", DEVA, 5, 0},
    {"Pushya", "Saturn", "Kshipra", DEVA, 2, 1},
    {"Ashlesha", "Mercury", "Tikshna", RAKSHASA, 5, 2},
    {"Magha", "Ketu", "Ugra", RAKSHASA, 6, 2},
    {"Purva Phalguni", "Venus", "Ugra", MANUSHYA, 6, 1},
    {"Uttara Phalguni", "Sun", "Sthira", MANUSHYA, 7, 0},
    {"Hasta", "Moon", "Kshipra", DEVA, 8, 0},
    {"Chitra", "Mars", "Mridu", RAKSHASA, 9, 1},
    {"Swati", "Rahu", "Chara", DEVA, 8, 2},
    {"Vishakha", "Jupiter", "Mishra", RAKSHASA, 9, 2},
    {"Anuradha", "Saturn", "Mridu", DEVA, 10, 1},
    {"Jyeshtha", "Mercury", "Tikshna", RAKSHASA, 10, 0},
    {"Mula", "Ketu", "Tikshna", RAKSHASA, 4, 0},
    {"Purva Ashadha", "Venus", "Ugra", MANUSHYA, 11, 1},
    {"Uttara Ashadha", "Sun", "Sthira", MANUSHYA, 12, 2},
    {"Shravana", "Moon", "Chara", DEVA, 11, 2},
    {"Dhanishta", "Mars", "Chara", RAKSHASA, 13, 1},
    {"Shatabhisha", "Rahu", "Chara", RAKSHASA, 0, 0},
    {"Purva Bhadrapada", "Jupiter", "Ugra", MANUSHYA, 13, 0},
    {"Uttara Bhadrapada", "Saturn", "Sthira", MANUSHYA, 7, 1},
    {"Revati", "Mercury", "Mridu", DEVA, 1, 2},
}};

// The animal of each yoni index 0..13.
inline constexpr std::array<std::string_view, 14> YONI_ANIMALS = {
    "Horse", "Elephant", "Sheep", "Serpent", "Dog",    "Cat",      "Rat",
    "Cow",   "Buffalo",  "Tiger", "Deer",    "Monkey", "Mongoose", "Lion"};

// Lord of each sign, Aries first.
inline constexpr std::array<Body, 12> SIGN_LORDS = {
    Body::MARS,  Body::VENUS, Body::MERCURY, Body::MOON,   Body::SUN,    Body::MERCURY,
    Body::VENUS, Body::MARS,  Body::JUPITER, Body::SATURN, Body::SATURN, Body::JUPITER};

// Natural friendship points of two planets, row = boy's, column = girl's, in
// planet order.
inline constexpr std::array<std::array<double, PLANET_COUNT>, PLANET_COUNT> PLANET_FRIENDSHIP = {{
    {5, 5, 5, 4, 5, 0, 0},
    {5, 5, 4, 1, 4, 0.5, 0.5},
    {5, 4, 5, 0.5, 5, 3, 0.5},
    {4, 1, 0.5, 5, 0.5, 5, 4},
    {5, 4, 5, 0.5, 5, 0.5, 3},
    {0, 0.5, 3, 5, 0.5, 5, 5},
    {0, 0.5, 0.5, 4, 3, 5, 5},
}};

// The row of NAKSHATRAS for an index 0..26; throws orvanel::Error otherwise.
const NakshatraRow& nakshatra_row(int index);

// Lord of a sign 1..12; throws orvanel::Error otherwise.
Body sign_lord(int sign);

// The body of "Sun" .. "Saturn" or "Ascendant"; throws orvanel::Error for any
// other name.
Body body_named(std::string_view name);

// Friendship points of two planets (row first); throws orvanel::Error when
// either is the Ascendant.
double friendship_points(Body row_planet, Body column_planet);

// Sign 1..12 of a longitude: its whole part after division by 30, plus 1.
int sign_of(double longitude);

// Largest n with n * NAKSHATRA_SPAN (computed exactly) not above the
// longitude. The plain quotient rounds up to a whole number at ten longitudes
// (40, 80, ...), where the exact count is one lower.
int nakshatra_index(double longitude);

}  // namespace orvanel
