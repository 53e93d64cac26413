/*
 * Checks the grading through the public functions alone, with one table of cases for single items
 * and separate tests for the tally, verdict, errors and names. A table row names an item, a couple
 * and optional rules; the loop computes the full result and looks at that item's slot. Grades and
 * detail wording are both compared, so rewording a message in the graders means updating the rows
 * here.
 */
#include "match/porutham.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"

namespace orvanel {
namespace {

// One-letter grades keep the case table to a line per couple; X stands for no agreement.
constexpr auto U = PoruthamGrade::UTTAMAM;
constexpr auto M = PoruthamGrade::MADHYAMAM;
constexpr auto X = PoruthamGrade::NONE;

// Starts from the default rules and lets the callback change them, so a variant differs from the
// defaults in just the named field. The parameter is a plain function pointer, so the lambdas
// passed in cannot capture.
PoruthamRules with(void (*change)(PoruthamRules&)) {
  PoruthamRules rules;
  change(rules);
  return rules;
}

// The girl's sign and star, then the boy's; counts run from hers as 1.
TEST(Porutham, EveryGradeOfEveryPorutham) {
  // The girl comes first here, the reverse of compute_porutham's parameters, which is why the call
  // in the loop swaps the pairs. Signs and stars are given separately because the function does
  // not derive one from the other.
  struct Case {
    Porutham porutham;
    int girl_sign, girl_star, boy_sign, boy_star;
    PoruthamGrade grade;
    const char* detail;
    // The default lets a row leave the rules out and be graded by the standard ones.
    PoruthamRules rules = {};
  };
  const PoruthamRules mod_nine = with([](PoruthamRules& r) { r.dina = DinaRule::MOD_NINE; });
  const PoruthamRules manushya =
      with([](PoruthamRules& r) { r.manushya_rakshasa_madhyamam = true; });
  const PoruthamRules twelfth = with([](PoruthamRules& r) { r.rasi_twelfth_madhyamam = true; });
  const PoruthamRules either = with([](PoruthamRules& r) { r.vasya_either_way = true; });
  const PoruthamRules aroha = with([](PoruthamRules& r) { r.rajju_ascending_descending = true; });
  // Rows often pair the same couple with and without a variant, so that the rule is the sole
  // difference. Count 17 is X by the star list and U modulo 9, because 17 leaves 8; count 12 goes
  // from M to X, because it leaves 3. Stars 0 and 8 gain M under aroha, while 0 and 9, both
  // ascending, do not.
  const Case cases[] = {
      {Porutham::DINA, 1, 0, 1, 1, U, "2nd star from the girl's"},
      {Porutham::DINA, 1, 0, 6, 11, M, "12th star from the girl's"},
      {Porutham::DINA, 1, 0, 1, 2, X, "3rd star from the girl's"},
      {Porutham::DINA, 1, 1, 1, 0, M, "27th star from the girl's, in the same sign"},
      {Porutham::DINA, 2, 3, 1, 2, X, "27th star from the girl's, in another sign"},
      {Porutham::DINA, 2, 3, 2, 3, U, "the same star"},  // Rohini
      {Porutham::DINA, 1, 0, 1, 0, M, "the same star"},  // Ashwini
      {Porutham::DINA, 4, 8, 4, 8, X, "the same star"},  // Ashlesha
      {Porutham::DINA, 1, 0, 8, 16, X, "17th star from the girl's"},
      {Porutham::DINA, 1, 0, 8, 16, U, "17th star from the girl's", mod_nine},
      {Porutham::DINA, 1, 0, 6, 11, X, "12th star from the girl's", mod_nine},
      {Porutham::DINA, 1, 0, 1, 0, X, "1st star from the girl's", mod_nine},
      {Porutham::GANA, 1, 0, 2, 4, U, "Deva girl, Deva boy"},
      {Porutham::GANA, 1, 0, 1, 2, M, "Deva girl, Rakshasa boy"},
      {Porutham::GANA, 1, 1, 1, 0, M, "Manushya girl, Deva boy"},
      {Porutham::GANA, 1, 1, 1, 2, X, "Manushya girl, Rakshasa boy"},
      {Porutham::GANA, 1, 1, 1, 2, M, "Manushya girl, Rakshasa boy", manushya},
      {Porutham::GANA, 1, 2, 1, 0, X, "Rakshasa girl, Deva boy"},
      {Porutham::GANA, 1, 2, 1, 1, X, "Rakshasa girl, Manushya boy", manushya},
      {Porutham::MAHENDRA, 1, 0, 2, 3, U, "4th star from the girl's"},
      {Porutham::MAHENDRA, 1, 0, 2, 4, X, "5th star from the girl's"},
      {Porutham::STREE_DEERGHA, 1, 0, 7, 13, U, "14th star from the girl's"},
      {Porutham::STREE_DEERGHA, 1, 0, 6, 12, M, "13th star from the girl's"},
      {Porutham::STREE_DEERGHA, 1, 0, 4, 7, M, "8th star from the girl's"},
      {Porutham::STREE_DEERGHA, 1, 0, 3, 6, X, "7th star from the girl's"},
      {Porutham::YONI, 1, 0, 11, 23, U, "both Horse"},
      {Porutham::YONI, 1, 0, 6, 12, X, "girl's Horse, boy's Buffalo: sworn enemies"},
      {Porutham::YONI, 1, 0, 1, 1, M, "girl's Horse, boy's Elephant"},
      {Porutham::RASI, 1, 0, 2, 3, X, "2nd sign from the girl's"},
      {Porutham::RASI, 2, 3, 1, 0, X, "12th sign from the girl's"},
      {Porutham::RASI, 2, 3, 1, 0, M, "12th sign from the girl's", twelfth},
      {Porutham::RASI, 1, 0, 7, 14, U, "7th sign from the girl's"},
      {Porutham::RASI, 4, 7, 10, 21, X, "7th sign from the girl's (Cancer and Capricorn)"},
      {Porutham::RASI, 11, 23, 5, 9, X, "7th sign from the girl's (Leo and Aquarius)"},
      {Porutham::RASI, 1, 0, 9, 18, U, "9th sign from the girl's"},
      {Porutham::RASI, 1, 0, 1, 1, M, "1st sign from the girl's"},
      {Porutham::RASI, 1, 0, 5, 9, M, "5th sign from the girl's"},
      {Porutham::RASI_ADHIPATHI, 3, 5, 2, 3, U,
       "girl's Mercury, boy's Venus: 5 of 5 in Graha Maitri"},
      {Porutham::RASI_ADHIPATHI, 1, 0, 8, 16, U, "both Mars: 5 of 5 in Graha Maitri"},
      {Porutham::RASI_ADHIPATHI, 1, 0, 4, 7, M, "girl's Mars, boy's Moon: 4 of 5 in Graha Maitri"},
      {Porutham::RASI_ADHIPATHI, 1, 0, 3, 5, X,
       "girl's Mars, boy's Mercury: 0.5 of 5 in Graha Maitri"},
      {Porutham::VASYA, 1, 0, 5, 9, U, "Leo is vasya to Aries"},
      {Porutham::VASYA, 5, 9, 1, 0, X, "Aries is not vasya to Leo"},
      {Porutham::VASYA, 5, 9, 1, 0, U, "Leo is vasya to Aries", either},
      {Porutham::RAJJU, 1, 0, 4, 8, X, "both Pada (Foot) Rajju: a grave fault"},
      {Porutham::RAJJU, 1, 0, 4, 8, M,
       "both Pada (Foot) Rajju, one star ascending and one descending", aroha},
      {Porutham::RAJJU, 1, 0, 5, 9, X, "both Pada (Foot) Rajju: a grave fault", aroha},
      {Porutham::RAJJU, 1, 0, 1, 1, U, "girl's Pada (Foot) Rajju, boy's Kati (Thigh) Rajju"},
      {Porutham::VEDHA, 1, 0, 8, 17, X,
       "girl's Ashwini and boy's Jyeshtha are in vedha: a grave fault"},
      {Porutham::VEDHA, 2, 4, 10, 22, X,
       "girl's Mrigashira and boy's Dhanishta are in vedha: a grave fault"},
      {Porutham::VEDHA, 1, 0, 1, 1, U, "no vedha"},
  };
  for (const Case& c : cases) {
    const PoruthamResult result =
        compute_porutham(c.boy_sign, c.boy_star, c.girl_sign, c.girl_star, c.rules);
    const PoruthamItem& item = result.items[static_cast<std::size_t>(c.porutham)];
    // Names the failing row in the output, since the assertions below share the same lines for all
    // cases.
    SCOPED_TRACE(std::string(porutham_name(c.porutham)) + ": " + c.detail);
    // Confirms that the slot reached through the enum value holds that very item, the order the
    // tally code depends on.
    EXPECT_EQ(item.porutham, c.porutham);
    EXPECT_EQ(item.grade, c.grade);
    // item.detail is a std::string, so this compares the characters and not the pointer.
    EXPECT_EQ(item.detail, c.detail);
  }
}

TEST(Porutham, CountEssentialsAndVerdict) {
  // Ashwini girl, Bharani boy, both in Aries.
  PoruthamResult near = compute_porutham(1, 1, 1, 0);
  // Recounts the grades independently. This couple has seven: Dina, Gana, Yoni, Rasi, Rasi
  // Adhipathi, Rajju and Vedha; Mahendra and Stree Deergha fail at count 2, and Aries is not vasya
  // to itself.
  int graded = 0;
  for (const PoruthamItem& item : near.items) graded += item.grade != PoruthamGrade::NONE;
  EXPECT_EQ(near.agreed, graded);
  EXPECT_TRUE(near.essential_agree);

  // Ashwini girl, Jyeshtha boy: in vedha, and both Pada Rajju as every
  // pair in vedha shares its Rajju.
  const PoruthamResult vedha = compute_porutham(8, 17, 1, 0);
  // Stars 0 and 17 form a vedha pair. They also count as ascending and descending (17 leaves 8),
  // but the default rules ignore that, so the Rajju fault stands.
  EXPECT_FALSE(vedha.essential_agree);
  EXPECT_FALSE(vedha.agrees);
  // The tally is taken from the result, which ties the test to the sentence and not to the number
  // in it.
  EXPECT_EQ(vedha.verdict(), "Porutham does not agree: " + std::to_string(vedha.agreed) +
                                 " of 10 agree; Rajju and Vedha do not agree");
  // Ashwini girl, Ashlesha boy: both Pada, not in vedha.
  const PoruthamResult rajju = compute_porutham(4, 8, 1, 0);
  // Star 0 is paired with 17 and star 8 with 18, so Vedha agrees and the sentence must name Rajju
  // alone.
  EXPECT_EQ(rajju.verdict(), "Porutham does not agree: " + std::to_string(rajju.agreed) +
                                 " of 10 agree; Rajju does not agree");

  // The minimum decides between 5, 6 and 7 when Rajju and Vedha agree.
  for (int minimum = 5; minimum <= 7; ++minimum) {
    PoruthamRules rules;
    rules.minimum = minimum;
    const PoruthamResult r = compute_porutham(1, 1, 1, 0, rules);
    // The minimum affects agrees but not agreed, so the expectation can be built from the tally
    // itself. The streamed value shows which minimum failed.
    EXPECT_EQ(r.agrees, r.agreed >= minimum) << minimum;
    if (r.agrees) {
      // The same rules go to verdict as to compute_porutham, because the sentence quotes the
      // minimum from its argument.
      EXPECT_EQ(r.verdict(rules), "Porutham agrees: " + std::to_string(r.agreed) +
                                      " of 10 agree, Rajju and Vedha among them");
    } else {
      EXPECT_EQ(r.verdict(rules), "Porutham does not agree: " + std::to_string(r.agreed) +
                                      " of 10 agree, fewer than the " + std::to_string(minimum) +
                                      " needed");
    }
  }
  // Sign 0 fails the explicit range check, while star 27, one past the last index, is stopped by
  // the star lookup.
  EXPECT_THROW(compute_porutham(0, 1, 1, 0), Error);
  EXPECT_THROW(compute_porutham(1, 27, 1, 0), Error);
}

TEST(Porutham, NamesAndOrdinals) {
  EXPECT_EQ(ordinal(1), "1st");
  EXPECT_EQ(ordinal(2), "2nd");
  EXPECT_EQ(ordinal(3), "3rd");
  // 11 to 13 take "th" despite their last digit; 21 and 22 below show that the exception ends
  // there.
  EXPECT_EQ(ordinal(11), "11th");
  EXPECT_EQ(ordinal(12), "12th");
  EXPECT_EQ(ordinal(13), "13th");
  EXPECT_EQ(ordinal(21), "21st");
  EXPECT_EQ(ordinal(22), "22nd");
  EXPECT_EQ(porutham_grade_name(PoruthamGrade::MADHYAMAM), "madhyamam");
  // Comparing the optional with a bare value passes only if it holds a value and that value is
  // equal.
  EXPECT_EQ(matching_tradition_named("both"), MatchingTradition::BOTH);
  EXPECT_EQ(matching_tradition_named("east"), std::nullopt);
}

}  // namespace
}  // namespace orvanel
