#include "match/indicators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace orvanel {
namespace {

TEST(Rajju, TenLongPatternFromAshwini) {
  const char* pada = "Pada (Foot) Rajju";
  const char* kati = "Kati (Thigh) Rajju";
  const char* nabhi = "Nabhi (Navel) Rajju";
  const char* kantha = "Kantha (Neck) Rajju";
  const char* sira = "Sira (Head) Rajju";
  const std::vector<const char*> expected = {
      pada, kati, nabhi, kantha, sira, sira, kantha, nabhi, kati, pada,  // 0..9
      pada, kati, nabhi, kantha, sira, sira, kantha, nabhi, kati, pada,  // 10..19
      pada, kati, nabhi, kantha, sira, sira, kantha};                    // 20..26
  for (int i = 0; i < 27; ++i) EXPECT_EQ(rajju_of(i), expected[static_cast<std::size_t>(i)]) << i;
  EXPECT_THROW(rajju_of(27), Error);
  EXPECT_THROW(rajju_of(-1), Error);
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
