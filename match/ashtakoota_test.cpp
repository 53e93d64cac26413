#include "match/ashtakoota.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "chart/tables.h"
#include "testing/chart_builder.h"

namespace orvanel {
namespace {

using Fn = ScoreValue (*)(int, int);

// The rules of the default counts, as the table below takes them.
ScoreValue whole_sign_vashya(int boy, int girl) { return vashya_points(boy, girl); }
ScoreValue symmetric_gana(int boy, int girl) { return gana_points(boy, girl); }

// One call of a two-argument rule and the score it must give. All eight rules share the signature
// Fn, so one table can hold them all.
struct PointsCase {
  // Used only in the failure message, to tell which rule a failing row belongs to.
  const char* koota;
  Fn fn;
  int boy;
  int girl;
  double value;
  // The expected kind, kept apart from the value because a whole 3 and a fractional 3.0 are equal
  // as doubles but are written differently.
  bool fractional;
};

TEST(KootaPoints, RulesBoyFirstWithTheirKinds) {
  const std::vector<PointsCase> cases = {
      // Varna by sign: 1 when the boy's varna number is not above the girl's.
      {"varna", varna_points, 4, 4, 1, false},   // Brahmin with Brahmin
      {"varna", varna_points, 4, 1, 1, false},   // 1 vs 2
      {"varna", varna_points, 1, 4, 0, false},   // 2 vs 1
      {"varna", varna_points, 3, 12, 0, false},  // 4 vs 1
      {"varna", varna_points, 12, 3, 1, false},
      // Vashya: groups 1 and 2 give 0.5 one way and 1 the other.
      {"vashya", whole_sign_vashya, 3, 4, 0.5, true},
      {"vashya", whole_sign_vashya, 4, 3, 1, false},
      {"vashya", whole_sign_vashya, 1, 9, 2, false},  // group 0 with group 0
      {"vashya", whole_sign_vashya, 5, 1, 0, false},  // group 3 with group 0
      {"vashya", whole_sign_vashya, 8, 8, 2, false},  // group 4 with itself
      {"vashya", whole_sign_vashya, 11, 10, 0.5, true},
      // Yoni straight from the matrix.
      {"yoni", yoni_points, 0, 0, 4, false},
      {"yoni", yoni_points, 0, 8, 0, false},
      {"yoni", yoni_points, 13, 1, 0, false},
      {"yoni", yoni_points, 2, 8, 3, false},
      {"yoni", yoni_points, 13, 12, 2, false},
      // Graha Maitri through the sign lords.
      {"graha maitri", graha_maitri_points, 5, 2, 0, false},    // Sun with Venus
      {"graha maitri", graha_maitri_points, 4, 7, 0.5, true},   // Moon with Venus
      {"graha maitri", graha_maitri_points, 1, 10, 0.5, true},  // Mars with Saturn
      {"graha maitri", graha_maitri_points, 8, 2, 3, false},    // Mars with Venus
      {"graha maitri", graha_maitri_points, 9, 12, 5, false},   // Jupiter with Jupiter
      {"graha maitri", graha_maitri_points, 10, 9, 3, false},   // Saturn with Jupiter
      // Gana; a pair outside the table gives 0.
      {"gana", symmetric_gana, 0, 0, 6, false},
      {"gana", symmetric_gana, 0, 1, 5, false},
      {"gana", symmetric_gana, 0, 2, 1, false},
      {"gana", symmetric_gana, 1, 2, 0, false},
      {"gana", symmetric_gana, 2, 2, 6, false},
      {"gana", symmetric_gana, 3, 0, 0, false},
      {"gana", symmetric_gana, 0, -1, 0, false},
      // Bhakoota by the count from the boy's sign to the girl's.
      {"bhakoota", bhakoota_points, 1, 1, 7, false},    // 1
      {"bhakoota", bhakoota_points, 1, 2, 0, false},    // 2
      {"bhakoota", bhakoota_points, 2, 1, 0, false},    // 12
      {"bhakoota", bhakoota_points, 1, 3, 7, false},    // 3
      {"bhakoota", bhakoota_points, 1, 4, 7, false},    // 4
      {"bhakoota", bhakoota_points, 1, 5, 0, false},    // 5
      {"bhakoota", bhakoota_points, 1, 6, 0, false},    // 6
      {"bhakoota", bhakoota_points, 1, 7, 7, false},    // 7
      {"bhakoota", bhakoota_points, 1, 8, 0, false},    // 8
      {"bhakoota", bhakoota_points, 1, 9, 0, false},    // 9
      {"bhakoota", bhakoota_points, 1, 10, 7, false},   // 10
      {"bhakoota", bhakoota_points, 1, 11, 7, false},   // 11
      {"bhakoota", bhakoota_points, 12, 10, 7, false},  // 11 across the wrap
      // Nadi.
      {"nadi", nadi_points, 0, 0, 0, false},
      {"nadi", nadi_points, 0, 1, 8, false},
      {"nadi", nadi_points, 2, 1, 8, false},
  };
  for (const auto& c : cases) {
    ScoreValue s = c.fn(c.boy, c.girl);
    EXPECT_EQ(s.value, c.value) << c.koota << " boy " << c.boy << " girl " << c.girl;
    EXPECT_EQ(s.fractional, c.fractional) << c.koota << " boy " << c.boy << " girl " << c.girl;
  }
}

struct TaraCase {
  int boy;
  int girl;
  double classical;  // both ways, all but the 3rd, 5th and 7th taras good
  double document;   // both ways, only the even remainders good
  double from_girl;  // the girl's star to the boy's alone, classical
};

// The counts in the comments are from the boy's star to the girl's, then back
// (the two add up to 29 for different stars).
TEST(KootaPoints, TaraCountsEachTable) {
  const std::vector<TaraCase> cases = {
      {0, 0, 3, 0, 3},       // 1 and 1: the same star (Janma) is good
      {0, 9, 3, 0, 3},       // 10 and 19: remainder 1 both ways
      {0, 18, 3, 0, 3},      // 19 and 10
      {0, 1, 3, 3, 3},       // 2 and 27
      {1, 0, 3, 3, 3},       // 27 and 2
      {26, 0, 3, 3, 3},      // 2 and 27 across the wrap
      {0, 8, 3, 3, 3},       // 9 and 20
      {0, 2, 1.5, 1.5, 3},   // 3 (Vipat) and 26
      {2, 0, 1.5, 1.5, 0},   // 26 and 3: from her star the 3rd
      {0, 4, 1.5, 1.5, 3},   // 5 (Pratyak) and 24
      {0, 6, 1.5, 1.5, 3},   // 7 (Vadha) and 22
      {0, 3, 1.5, 1.5, 0},   // 4 and 25 (Vadha from hers)
      {3, 0, 1.5, 1.5, 3},   // 25 and 4
      {0, 11, 1.5, 1.5, 3},  // 12 (Vipat again) and 17
      {0, 13, 1.5, 1.5, 3},  // 14 (Pratyak again) and 15
      {0, 14, 1.5, 1.5, 0},  // 15 and 14
      {0, 15, 1.5, 1.5, 3},  // 16 (Vadha again) and 13
      {0, 17, 3, 3, 3},      // 18 and 11
      {0, 24, 1.5, 1.5, 3},  // 25 (Vadha, third round) and 4
  };
  for (const TaraCase& c : cases) {
    const auto where = ::testing::Message() << "boy " << c.boy << " girl " << c.girl;
    EXPECT_EQ(tara_points(c.boy, c.girl).value, c.classical) << where;
    EXPECT_EQ(tara_points(c.boy, c.girl, KootaTables::ORVANEL_0_1).value, c.document) << where;
    EXPECT_EQ(tara_points(c.boy, c.girl, KootaTables::CLASSICAL, TaraCount::FROM_GIRL).value,
              c.from_girl)
        << where;
  }
  // Half points are written with their decimal, none as a plain 0.
  EXPECT_TRUE(tara_points(0, 2).fractional);
  EXPECT_TRUE(tara_points(0, 0).fractional);
  EXPECT_FALSE(tara_points(0, 0, KootaTables::ORVANEL_0_1).fractional);
  EXPECT_FALSE(tara_points(2, 0, KootaTables::CLASSICAL, TaraCount::FROM_GIRL).fractional);
}

// The bad values lie just outside the valid range, at 0, 13 and 14, and stand in either argument,
// so both the boy's and the girl's value must be checked. Gana is left out because it answers a
// bad value with 0 points.
TEST(KootaPoints, SignsOutsideOneToTwelveAreRefused) {
  EXPECT_THROW(varna_points(0, 1), Error);
  EXPECT_THROW(vashya_points(1, 13), Error);
  EXPECT_THROW(graha_maitri_points(13, 1), Error);
  EXPECT_THROW(yoni_points(14, 0), Error);
}

TEST(ScoreValue, SumIsFractionalAsSoonAsOneTermIs) {
  ScoreValue total = ScoreValue::whole(0) + ScoreValue::whole(7);
  EXPECT_FALSE(total.fractional);
  // From here the sum must stay fractional: 0 + 7 is whole, adding 0.5 turns it, and the whole 8
  // added last must not turn it back. The end value is 7 + 0.5 + 8 = 15.5.
  total = total + ScoreValue::fraction(0.5);
  EXPECT_TRUE(total.fractional);
  total = total + ScoreValue::whole(8);
  EXPECT_TRUE(total.fractional);
  EXPECT_EQ(total.value, 15.5);
}

// The value 3.0 has no fraction part, so only the kind can make it "3.0". A format that looked at
// the number instead would write "3".
TEST(ScoreValue, WrittenByKind) {
  EXPECT_EQ(format_score(ScoreValue::whole(0)), "0");
  EXPECT_EQ(format_score(ScoreValue::whole(7)), "7");
  EXPECT_EQ(format_score(ScoreValue::whole(25)), "25");
  EXPECT_EQ(format_score(ScoreValue::fraction(0.5)), "0.5");
  EXPECT_EQ(format_score(ScoreValue::fraction(3.0)), "3.0");
  EXPECT_EQ(format_score(ScoreValue::fraction(25.5)), "25.5");
  EXPECT_EQ(format_score(ScoreValue::fraction(33.0)), "33.0");
}

// The signs are optional as in the function under test, so a row can leave out both or only one.
struct InterpretationCase {
  Koota koota;
  double score;
  std::optional<int> boy_sign;
  std::optional<int> girl_sign;
  const char* text;
};

// The rows sit on both sides of each threshold: Vashya changes between 1 and 1.5, Yoni between 1
// and 2, Graha Maitri between 1 and 3 and again between 3 and 4, and Gana between 1 and 5. Moving
// a bound past one of these scores breaks a row. The Bhakoota rows hold the score at 0 and vary
// the signs, because there the signs choose the text.
TEST(KootaInterpretation, ChosenByTheKootaAndItsScore) {
  const std::optional<int> none;
  const std::vector<InterpretationCase> cases = {
      {Koota::VARNA, 1, none, none, "Excellent ego matching & spiritual harmony."},
      {Koota::VARNA, 0, none, none, "Ego clashes possible; unequal spiritual alignment."},
      {Koota::VASHYA, 2, none, none, "Strong mutual attraction and power balance."},
      {Koota::VASHYA, 1.5, none, none, "Strong mutual attraction and power balance."},
      {Koota::VASHYA, 1, none, none, "Lack of natural magnetic attraction."},
      {Koota::VASHYA, 0.5, none, none, "Lack of natural magnetic attraction."},
      {Koota::TARA, 3.0, none, none, "Favorable destiny and mutual wellbeing."},
      {Koota::TARA, 1.5, none, none, "Average destiny alignment."},
      {Koota::TARA, 0, none, none, "Inauspicious Tara; potential health/wealth issues."},
      {Koota::YONI, 4, none, none, "Perfect physical intimacy & biological compatibility."},
      {Koota::YONI, 3, none, none, "Satisfactory physical intimacy."},
      {Koota::YONI, 2, none, none, "Satisfactory physical intimacy."},
      {Koota::YONI, 1, none, none, "Physical incompatibility or intimate disharmony."},
      {Koota::YONI, 0, none, none, "Physical incompatibility or intimate disharmony."},
      {Koota::GRAHA_MAITRI, 5, none, none, "Excellent mental & psychological harmony."},
      {Koota::GRAHA_MAITRI, 4, none, none, "Excellent mental & psychological harmony."},
      {Koota::GRAHA_MAITRI, 3, none, none, "Average mental compatibility."},
      {Koota::GRAHA_MAITRI, 1, none, none, "Mental differences; contrasting thought processes."},
      {Koota::GRAHA_MAITRI, 0.5, none, none, "Mental differences; contrasting thought processes."},
      {Koota::GANA, 6, none, none, "Highly compatible temperaments and daily behavior."},
      {Koota::GANA, 5, none, none, "Highly compatible temperaments and daily behavior."},
      {Koota::GANA, 1, none, none, "Workable temperament match."},
      {Koota::GANA, 0, none, none, "Clashing natures (e.g., Deva vs Rakshasa clash)."},
      {Koota::BHAKOOTA, 7, 1, 1, "Excellent emotional growth & financial alignment."},
      {Koota::BHAKOOTA, 7, none, none, "Excellent emotional growth & financial alignment."},
      {Koota::BHAKOOTA, 0, 1, 2,
       "Bhakoota Dosha (2/12 Dwirdwadasa): Adverse. Risk of financial loss."},
      {Koota::BHAKOOTA, 0, 2, 1,
       "Bhakoota Dosha (2/12 Dwirdwadasa): Adverse. Risk of financial loss."},
      {Koota::BHAKOOTA, 0, 1, 5,
       "Bhakoota Dosha (5/9 Navapanchama): Adverse. Progeny/religious friction."},
      {Koota::BHAKOOTA, 0, 1, 9,
       "Bhakoota Dosha (5/9 Navapanchama): Adverse. Progeny/religious friction."},
      {Koota::BHAKOOTA, 0, 2, 7,
       "Bhakoota Dosha (6/8 Shadashtaka): Highly Adverse. Health issues & enmity."},
      {Koota::BHAKOOTA, 0, 12, 7,
       "Bhakoota Dosha (6/8 Shadashtaka): Highly Adverse. Health issues & enmity."},
      // Without both signs, or with a favourable count, only the plain text is left.
      {Koota::BHAKOOTA, 0, none, none, "Bhakoota Dosha; emotional friction."},
      {Koota::BHAKOOTA, 0, 1, none, "Bhakoota Dosha; emotional friction."},
      {Koota::BHAKOOTA, 0, none, 2, "Bhakoota Dosha; emotional friction."},
      {Koota::BHAKOOTA, 0, 1, 3, "Bhakoota Dosha; emotional friction."},
      {Koota::NADI, 8, none, none, "Excellent genetic and physiological match."},
      {Koota::NADI, 0, none, none, "Nadi Dosha detected; serious health/progeny concerns advised."},
  };
  // The score is passed in directly, so a row may pair a score with signs that the rules would not
  // produce, such as Bhakoota 0 with signs 1 and 3.
  for (const auto& c : cases) {
    EXPECT_EQ(koota_interpretation(c.koota, c.score, c.boy_sign, c.girl_sign), c.text)
        << koota_label(c.koota) << " score " << c.score;
  }
}

// The order is spelled out by hand instead of being taken from KOOTAS, so that reordering the enum
// or the array is noticed. koota_max depends on that order, being the enum's number plus one.
TEST(Koota, LabelsAndMaximaInKootaOrder) {
  const std::pair<Koota, const char*> labels[] = {
      {Koota::VARNA, "Varna (1)"},
      {Koota::VASHYA, "Vashya (2)"},
      {Koota::TARA, "Tara (3)"},
      {Koota::YONI, "Yoni (4)"},
      {Koota::GRAHA_MAITRI, "Graha Maitri (5)"},
      {Koota::GANA, "Gana (6)"},
      {Koota::BHAKOOTA, "Bhakoota (7)"},
      {Koota::NADI, "Nadi (8)"},
  };
  // ASSERT stops the test here if the counts differ; the loop below would otherwise read past the
  // end of labels.
  ASSERT_EQ(std::size(labels), KOOTA_COUNT);
  for (std::size_t i = 0; i < KOOTA_COUNT; ++i) {
    EXPECT_EQ(KOOTAS[i], labels[i].first);
    EXPECT_EQ(koota_label(labels[i].first), labels[i].second);
    EXPECT_EQ(koota_max(labels[i].first), static_cast<int>(i) + 1);
  }
}

// A chart with the Moon at `moon`, which stands in `sign` and `nakshatra`.
PersonChart moon_chart(double moon, int sign, int nakshatra) {
  // The caller states the sign and star it expects from the longitude, with signs 30 degrees wide
  // and nakshatras 13 1/3. For 61 degrees, 61 / 30 is just over 2, so the sign is 3, and 61 /
  // 13.33 is about 4.6, so the star index is 4.
  PersonChart chart = testing::moon_at(moon);
  // A mismatch points to the chart's input and not to a koota rule. The checks do not stop the
  // helper, so the chart is returned either way.
  EXPECT_EQ(chart.moon_sign, sign) << moon;
  EXPECT_EQ(chart.nakshatra_idx, nakshatra) << moon;
  return chart;
}

// A chart with the Moon one degree into `sign`.
PersonChart moon_in_sign(int sign) { return testing::moon_at(30.0 * (sign - 1) + 1); }

TEST(ComputeAshtakoota, SameNakshatra) {
  // Both Moons in Mrigashira, sign 3.
  AshtakootaResult r = compute_ashtakoota(moon_chart(61, 3, 4), moon_chart(61, 3, 4));
  ASSERT_EQ(r.kootas.size(), 8u);
  const char* labels[] = {"Varna (1)",        "Vashya (2)", "Tara (3)",     "Yoni (4)",
                          "Graha Maitri (5)", "Gana (6)",   "Bhakoota (7)", "Nadi (8)"};
  // The same star is the Janma tara, good both ways.
  const double scores[] = {1, 2, 3, 4, 5, 6, 7, 0};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(koota_label(r.kootas[i].koota), labels[i]);
    EXPECT_EQ(r.kootas[i].max, static_cast<int>(i) + 1);
    EXPECT_EQ(r.kootas[i].score.value, scores[i]) << labels[i];
    EXPECT_EQ(r.kootas[i].score.fractional, i == 2) << labels[i];
  }
  EXPECT_EQ(r.kootas[2].interpretation, "Favorable destiny and mutual wellbeing.");
  EXPECT_EQ(r.kootas[7].interpretation,
            "Nadi Dosha detected; serious health/progeny concerns advised.");
  EXPECT_EQ(r.total, ScoreValue::fraction(28));
  // Orvanel 0.1's tables took the Janma tara as bad: Tara 0, a whole total.
  const AshtakootaResult older =
      compute_ashtakoota(moon_chart(61, 3, 4), moon_chart(61, 3, 4), KootaTables::ORVANEL_0_1);
  EXPECT_EQ(older.kootas[2].score, ScoreValue::whole(0));
  EXPECT_EQ(older.kootas[2].interpretation, "Inauspicious Tara; potential health/wealth issues.");
}

TEST(ComputeAshtakoota, FractionalVashyaMakesTotalFractional) {
  // Boy's sign 3 (Mrigashira, index 4), girl's sign 4 (Punarvasu, index 6).
  AshtakootaResult r = compute_ashtakoota(moon_chart(61, 3, 4), moon_chart(91, 4, 6));
  // Compares value and kind together, so a whole 0.5 would fail.
  EXPECT_EQ(r.kootas[1].score, ScoreValue::fraction(0.5));
  EXPECT_EQ(r.kootas[1].interpretation, "Lack of natural magnetic attraction.");
  // Counts 3 and 26: only 26 earns.
  EXPECT_EQ(r.kootas[2].score, ScoreValue::fraction(1.5));
  // Vashya and Tara are both fractional for this couple, and either alone would be enough to make
  // the total so.
  EXPECT_TRUE(r.total.fractional);

  // Reversed, Vashya is a whole 1.
  AshtakootaResult reversed = compute_ashtakoota(moon_chart(91, 4, 6), moon_chart(61, 3, 4));
  // Shows that compute_ashtakoota keeps the boy first on the way to the table: with the couple
  // swapped somewhere, this would be 0.5.
  EXPECT_EQ(reversed.kootas[1].score, ScoreValue::whole(1));
}

TEST(ComputeAshtakoota, BhakootaTextUsesBothSigns) {
  // Sign 1 (Ashwini) and sign 2 (Rohini): count 2 one way, 12 the other.
  for (auto [boy, girl] : {std::pair{moon_chart(1, 1, 0), moon_chart(41, 2, 3)},
                           std::pair{moon_chart(41, 2, 3), moon_chart(1, 1, 0)}}) {
    // Both orders of the couple must give the same text, since the counts 2 and 12 belong to one
    // dosha.
    AshtakootaResult r = compute_ashtakoota(boy, girl);
    EXPECT_EQ(r.kootas[6].score, ScoreValue::whole(0));
    EXPECT_EQ(r.kootas[6].interpretation,
              "Bhakoota Dosha (2/12 Dwirdwadasa): Adverse. Risk of financial loss.");
  }
}

// Runs all 144 pairs of signs, so the list of counts that earn points and the list that names a
// dosha must cover the twelve counts between them. If one were missing from both, the general text
// would appear here.
TEST(ComputeAshtakoota, PlainBhakootaTextNeverGivenWithBothSigns) {
  for (int boy = 1; boy <= 12; ++boy) {
    for (int girl = 1; girl <= 12; ++girl) {
      // The Moon stands one degree into each sign, at 1 degree for sign 1 and 331 for sign 12,
      // which keeps it off the sign borders. Slot 6 is Bhakoota.
      const KootaResult bhakoota =
          compute_ashtakoota(moon_in_sign(boy), moon_in_sign(girl)).kootas[6];
      EXPECT_NE(bhakoota.interpretation, "Bhakoota Dosha; emotional friction.")
          << boy << "/" << girl;
      // Comparing the two conditions checks both directions: 7 points must come with the
      // favourable text, and any other score must not.
      EXPECT_EQ(bhakoota.score.value == 7,
                bhakoota.interpretation == "Excellent emotional growth & financial alignment.")
          << boy << "/" << girl;
    }
  }
}

}  // namespace
}  // namespace orvanel
