#include "match/indicators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/error.h"
#include "chart/birth_chart.h"
#include "chart/tables.h"

namespace orvanel {
namespace {

// The classical Nadi and Rajju of every star, written out by name as the
// almanacs list them.
struct StarTables {
  const char* name;
  const char* nadi;
  const char* rajju;
};

constexpr StarTables CLASSICAL_STARS[27] = {
    {"Ashwini", "Adi", "Pada"},
    {"Bharani", "Madhya", "Kati"},
    {"Krittika", "Antya", "Nabhi"},
    {"Rohini", "Antya", "Kantha"},
    {"Mrigashira", "Madhya", "Sira"},
    {"Ardra", "Adi", "Kantha"},
    {"Punarvasu", "Adi", "Nabhi"},
    {"Pushya", "Madhya", "Kati"},
    {"Ashlesha", "Antya", "Pada"},
    {"Magha", "Antya", "Pada"},
    {"Purva Phalguni", "Madhya", "Kati"},
    {"Uttara Phalguni", "Adi", "Nabhi"},
    {"Hasta", "Adi", "Kantha"},
    {"Chitra", "Madhya", "Sira"},
    {"Swati", "Antya", "Kantha"},
    {"Vishakha", "Antya", "Nabhi"},
    {"Anuradha", "Madhya", "Kati"},
    {"Jyeshtha", "Adi", "Pada"},
    {"Mula", "Adi", "Pada"},
    {"Purva Ashadha", "Madhya", "Kati"},
    {"Uttara Ashadha", "Antya", "Nabhi"},
    {"Shravana", "Antya", "Kantha"},
    {"Dhanishta", "Madhya", "Sira"},
    {"Shatabhisha", "Adi", "Kantha"},
    {"Purva Bhadrapada", "Adi", "Nabhi"},
    {"Uttara Bhadrapada", "Madhya", "Kati"},
    {"Revati", "Antya", "Pada"},
};

std::string nadi_name(int nadi) {
  const char* names[] = {"Adi", "Madhya", "Antya"};
  return names[nadi];
}

TEST(Rajju, ClassicalNadiAndRajjuOfEveryStar) {
  for (int i = 0; i < 27; ++i) {
    const StarTables& star = CLASSICAL_STARS[i];
    SCOPED_TRACE(star.name);
    EXPECT_EQ(nakshatra_row(i).name, star.name);
    EXPECT_EQ(nadi_name(nadi_of(i)), star.nadi);
    EXPECT_EQ(nadi_of(i, KootaTables::CLASSICAL), nakshatra_row(i).nadi);
    EXPECT_EQ(rajju_of(i), std::string(star.rajju) + " (" +
                               (std::string(star.rajju) == "Pada"     ? "Foot"
                                : std::string(star.rajju) == "Kati"   ? "Thigh"
                                : std::string(star.rajju) == "Nabhi"  ? "Navel"
                                : std::string(star.rajju) == "Kantha" ? "Neck"
                                                                      : "Head") +
                               ") Rajju");
  }
  EXPECT_THROW(rajju_of(27), Error);
  EXPECT_THROW(rajju_of(-1), Error);
  EXPECT_THROW(nadi_of(27), Error);
}

TEST(Rajju, OlderTablesTenLongCycleAndRepeatedNadi) {
  const char* pada = "Pada (Foot) Rajju";
  const char* kati = "Kati (Thigh) Rajju";
  const char* nabhi = "Nabhi (Navel) Rajju";
  const char* kantha = "Kantha (Neck) Rajju";
  const char* sira = "Sira (Head) Rajju";
  const std::vector<const char*> expected = {
      pada, kati, nabhi, kantha, sira, sira, kantha, nabhi, kati, pada,  // 0..9
      pada, kati, nabhi, kantha, sira, sira, kantha, nabhi, kati, pada,  // 10..19
      pada, kati, nabhi, kantha, sira, sira, kantha};                    // 20..26
  for (int i = 0; i < 27; ++i) {
    EXPECT_EQ(rajju_of(i, KootaTables::ORVANEL_0_1), expected[static_cast<std::size_t>(i)]) << i;
  }
  // Magha to Jyeshtha repeat Ashwini to Ashlesha; the rest is classical.
  const std::vector<int> changed = {9, 11, 12, 14, 15, 17};
  for (int i = 0; i < 27; ++i) {
    const int older = nadi_of(i, KootaTables::ORVANEL_0_1);
    if (i >= 9 && i <= 17) {
      EXPECT_EQ(older, nadi_of(i - 9)) << i;
    }
    const bool differs = older != nadi_of(i);
    EXPECT_EQ(differs, std::find(changed.begin(), changed.end(), i) != changed.end()) << i;
  }
}

TEST(KootaTables, SettingWords) {
  EXPECT_EQ(koota_tables_named("classical"), KootaTables::CLASSICAL);
  EXPECT_EQ(koota_tables_named("document"), KootaTables::ORVANEL_0_1);
  EXPECT_EQ(koota_tables_named("Classical"), std::nullopt);
  EXPECT_EQ(koota_tables_named(""), std::nullopt);
  for (KootaTables t : {KootaTables::CLASSICAL, KootaTables::ORVANEL_0_1}) {
    EXPECT_EQ(koota_tables_named(koota_tables_name(t)), t);
  }
  EXPECT_EQ(koota_tables_notice(KootaTables::CLASSICAL), "");
  EXPECT_EQ(koota_tables_notice(KootaTables::ORVANEL_0_1), "Nadi and Rajju: tables of Orvanel 0.1");
}

TEST(Navamsa, QuotientRoundedBeforeItsWholePart) {
  const std::vector<std::pair<double, int>> cases = {
      {0.0, 1},
      {29.99, 9},
      {30.0, 1},
      {3.34, 2},
      {10.0, 4},
      {20.0, 7},
      {3.3333333333333335, 2},
      {3.333333333333333, 1},  // either side of the first boundary
      {61.0, 1},
      {77.67, 6},
      {294.33, 8},
      {359.999, 9},
  };
  for (auto [longitude, navamsa] : cases) EXPECT_EQ(navamsa_of(longitude), navamsa) << longitude;
}

// The navamsa's sign is not the sign numbered like it: the ninths run on
// through the zodiac, so each sign's first navamsa is the sign of its element
// that begins a quarter (fire Aries, earth Capricorn, air Libra, water Cancer).
TEST(NavamsaSign, EachSignStartsWhereTheLastEnded) {
  const std::array<int, 12> first = {1, 10, 7, 4, 1, 10, 7, 4, 1, 10, 7, 4};
  for (int sign = 1; sign <= 12; ++sign) {
    EXPECT_EQ(navamsa_sign(sign, 1), first[static_cast<std::size_t>(sign - 1)]) << sign;
    // The ninth of one sign is followed by the first of the next.
    EXPECT_EQ(navamsa_sign(sign, 9) % 12 + 1, navamsa_sign(sign % 12 + 1, 1)) << sign;
  }
  EXPECT_EQ(navamsa_sign(3, 6), 12);  // Gemini's sixth: Pisces
  EXPECT_EQ(navamsa_sign(2, 8), 5);   // Taurus's eighth: Leo
  // Agrees with the chart's own navamsa sign away from the edges.
  for (double longitude = 0.5; longitude < 360; longitude += 1.7) {
    EXPECT_EQ(navamsa_sign(sign_of(longitude), navamsa_of(longitude)), navamsa_sign_of(longitude))
        << longitude;
  }
  EXPECT_THROW(navamsa_sign(1, 0), Error);
  EXPECT_THROW(navamsa_sign(13, 1), Error);
}

BodyPositions mangal_positions(double mars, double moon, double ascendant) {
  BodyPositions positions;
  positions[Body::MARS] = mars;
  positions[Body::MOON] = moon;
  positions[Body::ASCENDANT] = ascendant;
  return positions;
}

TEST(MangalDosha, HousesCountedFromMoonAndAscendant) {
  constexpr MangalDosha YES = MangalDosha::PRESENT;
  constexpr MangalDosha NO = MangalDosha::ABSENT;
  struct Case {
    double mars, moon, ascendant;
    MangalDosha expected;
  };
  const std::vector<Case> cases = {
      {65, 95, 35, YES},     // sign 3, one before the Moon's sign 4: 12th
      {45, 15, 15, NO},      // 2nd from both
      {15, 15, 45, YES},     // same sign as the Moon: 1st
      {100, 15, 45, YES},    // 4th from the Moon
      {195, 15, 165, YES},   // 7th from the Moon
      {225, 15, 195, YES},   // 8th from the Moon
      {135, 15, 15, NO},     // 5th from both
      {75, 15, 60.0, YES},   // 3rd from the Moon, 1st from an Ascendant at exactly 60 (sign 3)
      {75, 15, 59.999, NO},  // 3rd from the Moon, 2nd from an Ascendant still in sign 2
      {45, 75, 15, YES},     // 12th from the Moon only
      {45, 15, 345, NO},     // 2nd from the Moon, 3rd from an Ascendant in Pisces
      {45, 15, 75, YES},     // 12th from the Ascendant only
      {345, 15, 15, YES},    // Mars in Pisces, Moon in Aries: 12th
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mangal_dosha(mangal_positions(c.mars, c.moon, c.ascendant)), c.expected)
        << "Mars " << c.mars << " Moon " << c.moon << " Ascendant " << c.ascendant;
  }
}

TEST(MangalDosha, WrittenYesOrNo) {
  EXPECT_EQ(mangal_dosha_text(MangalDosha::PRESENT), "Yes");
  EXPECT_EQ(mangal_dosha_text(MangalDosha::ABSENT), "No");
}

// Sun, Moon, Mars, Mercury, Jupiter, Venus, Saturn; the Ascendant at 29.9.
BodyPositions planets(double sun, double moon, double mars, double mercury, double jupiter,
                      double venus, double saturn) {
  return {{sun, moon, mars, mercury, jupiter, venus, saturn, 29.9}};
}

TEST(JaiminiKarakas, HighestAndLowestDegreeWithinSign) {
  struct Case {
    BodyPositions positions;
    Body ak;
    Body dk;
  };
  const std::vector<Case> cases = {
      // Degrees within the sign count, not the longitude: Saturn at 359 is 29.
      {planets(10, 20, 33, 70, 100, 130, 359), Body::SATURN, Body::MARS},
      // Tie at the top: the earlier planet (Mars before Venus) is AK.
      {planets(12, 81, 145, 160, 245, 85, 190), Body::MARS, Body::JUPITER},
      // Tie at the bottom: the later planet (Mars after Sun) is DK.
      {planets(300, 54.33, 60, 290, 27, 358, 178), Body::VENUS, Body::MARS},
      // All equal: Sun first, Saturn last.
      {planets(5, 35, 65, 95, 125, 155, 185), Body::SUN, Body::SATURN},
      // The Ascendant is not a karaka even when it is highest.
      {planets(1, 2, 3, 4, 5, 6, 7), Body::SATURN, Body::SUN},
  };
  for (const auto& c : cases) {
    JaiminiKarakas k = jaimini_karakas(c.positions);
    EXPECT_EQ(body_name(k.atmakaraka), body_name(c.ak));
    EXPECT_EQ(body_name(k.darakaraka), body_name(c.dk));
  }
}

}  // namespace
}  // namespace orvanel
