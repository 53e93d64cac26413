#include "match/koota_details.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "match/indicators.h"

namespace orvanel {
namespace {

// Boy: Moon in Taurus, Rohini (3); girl: Moon in Scorpio, Jyeshtha (17).
constexpr MoonStar BOY{2, 3};
constexpr MoonStar GIRL{8, 17};

TEST(KootaDetails, EachKootaNamesWhatEachSideBrings) {
  struct Case {
    Koota koota;
    KootaSides sides;
  };
  const Case cases[] = {
      {Koota::VARNA, {"Vaishya", "Brahmin"}},
      {Koota::VASHYA, {"Chatushpada", "Keeta"}},
      // Rohini is the 14th star counted from Jyeshtha, Jyeshtha the 15th from Rohini.
      {Koota::TARA, {"Rohini, 14 from hers", "Jyeshtha, 15 from his"}},
      {Koota::YONI, {"Serpent", "Deer"}},
      {Koota::GRAHA_MAITRI, {"Venus", "Mars"}},
      {Koota::GANA, {"Manushya", "Rakshasa"}},
      {Koota::BHAKOOTA, {"Taurus", "Scorpio"}},
      {Koota::NADI, {"Antya", "Adi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(koota_name(c.koota)));
    EXPECT_EQ(koota_attributes(c.koota, BOY, GIRL), c.sides);
  }
}

TEST(KootaDetails, NadiFollowsTheTablesInUse) {
  // Magha: Antya classically, Adi in the older table.
  const MoonStar magha{5, 9};
  EXPECT_EQ(koota_attributes(Koota::NADI, magha, magha).boy, "Antya");
  EXPECT_EQ(koota_attributes(Koota::NADI, magha, magha, KootaTables::ORVANEL_0_1).boy, "Adi");
}

TEST(KootaDetails, TaraCountsAreTheOnesItsPointsRead) {
  // The same star both ways is the first star, and a count of 27 wraps.
  EXPECT_EQ(tara_count(4, 4), 1);
  EXPECT_EQ(tara_count(5, 4), 27);
  EXPECT_EQ(tara_count(26, 0), 2);
}

TEST(KootaDetails, NamesCoverEveryValueAndRefuseOthers) {
  for (int sign = 1; sign <= 12; ++sign) {
    EXPECT_FALSE(varna_name(sign).empty());
    EXPECT_FALSE(vashya_group_name(sign).empty());
  }
  EXPECT_EQ(vashya_group_name(5), "Vanachara");
  EXPECT_EQ(yoni_name(13), "Lion");
  EXPECT_THROW(varna_name(13), Error);
  EXPECT_THROW(yoni_name(14), Error);
  EXPECT_THROW(koota_attributes(Koota::VARNA, MoonStar{0, 0}, GIRL), Error);
  EXPECT_THROW(koota_attributes(Koota::TARA, BOY, MoonStar{1, 27}), Error);
}

TEST(MarsHouses, CountedFromLagnaMoonAndVenus) {
  BodyPositions p;
  p[Body::MARS] = 95;      // Cancer
  p[Body::ASCENDANT] = 5;  // Aries: 4th
  p[Body::MOON] = 100;     // Cancer: 1st
  p[Body::VENUS] = 130;    // Leo: 12th
  const MarsHouses houses = mars_houses(p);
  EXPECT_EQ(houses.from_lagna, 4);
  EXPECT_EQ(houses.from_moon, 1);
  EXPECT_EQ(houses.from_venus, 12);
  EXPECT_TRUE(mangal_dosha_house(houses.from_lagna));
  EXPECT_FALSE(mangal_dosha_house(2));
}

}  // namespace
}  // namespace orvanel
