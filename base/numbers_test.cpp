/*
 * Checks the number parsers and formatters against tables of inputs and expected results, covering
 * refused forms, range limits, underflow, rounding ties and padding. Refusal is an empty optional,
 * so it goes through the same comparison as a parsed value. One test sends format_shortest's text
 * back through parse_decimal_number, so a lost digit shows up. The last test changes the C and C++
 * locales of the whole process and resets them at its end.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

namespace orvanel {
namespace {

TEST(WholeNumber, Grammar) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // The range is lopsided: 9223372036854775808 is refused, yet the same digits after a minus are
  // accepted. A parser that reads the magnitude into a signed 64-bit integer and then negates it
  // fails on the second.
  const Case cases[] = {
      {"0", 0},
      {"007", 7},
      {"+5", 5},
      {"-12", -12},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"++5", std::nullopt},
      {"3.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1_990", std::nullopt},
      {"١٢", std::nullopt},  // Arabic-Indic digits
      {"12a", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_whole_number(c.text), c.expected) << "text '" << c.text << "'";
  }
}

TEST(DecimalNumber, Grammar) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // NaN has no row, as it never equals itself, and == can't see the sign of a zero; the next test
  // handles both. In 0e99999 the zero digits win over the huge exponent, and
  // 1e99999999999999999999 must give infinity although its exponent overflows 64 bits.
  const Case cases[] = {
      {"14.5", 14.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"+5.25", 5.25},
      {"-5.5", -5.5},
      {"007.5", 7.5},
      {"1E-3", 0.001},
      {"1e+3", 1000.0},
      {"2.5e2", 250.0},
      {"1e308", 1e308},
      {"1e309", inf},
      {"-1e400", -inf},
      {"1e99999999999999999999", inf},
      {"0e99999", 0.0},
      {"5e-324", 5e-324},
      {"inf", inf},
      {"INF", inf},
      {"-Infinity", -inf},
      {"+iNfInItY", inf},
      {"", std::nullopt},
      {"+", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"14,5", std::nullopt},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"infinit", std::nullopt},
      {"infinityx", std::nullopt},
      {"nan(1)", std::nullopt},
      {"nan()", std::nullopt},
      {"1_0.5", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_decimal_number(c.text), c.expected) << "text '" << c.text << "'";
  }
}

TEST(DecimalNumber, UnderflowGivesSignedZeroAndNanInAnyCase) {
  // -2e-324 is below half the smallest subnormal, about 4.94e-324, so it rounds to zero, while
  // 5e-324 in the table above rounds to that subnormal.
  for (const char* text : {"1e-400", "0.0000000000000000000000001e-350", "-1e-400", "-2e-324"}) {
    auto value = parse_decimal_number(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(*value, 0.0) << text;
    // -0.0 == 0.0 holds, so the sign needs its own check.
    EXPECT_EQ(std::signbit(*value), text[0] == '-') << text;
  }
  for (const char* text : {"nan", "NaN", "-nan", "+NAN"}) {
    auto value = parse_decimal_number(text);
    ASSERT_TRUE(value) << text;
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
}

TEST(FormatShortest, PositionalOrScientificByExponent) {
  struct Case {
    double value;
    const char* expected;
  };
  // Positional form runs from 0.0001 up to just below 1e16: 9999999999999998.0 is the last double
  // before that limit, and 1e16 itself switches to an exponent. 0.1 + 0.2 needs 17 digits to
  // differ from 0.3.
  const Case cases[] = {
      {17.385, "17.385"},
      {78.0, "78.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {5e-05, "5e-05"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {123456789012345680.0, "1.2345678901234568e+17"},
      {1e22, "1e+22"},
      {1e-310, "1e-310"},
      {5e-324, "5e-324"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-81.25, "-81.25"},
      {1e100, "1e+100"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_shortest(c.value), c.expected);
  }
}

TEST(FormatShortest, ReadsBackToTheSameDouble) {
  for (double value : {17.385, 1.0 / 3.0, 2.0 / 3.0 * 1e-7, 6.02214076e23, 359.99999999999994,
                       4.9406564584124654e-324, 1.7976931348623157e308}) {
    auto back = parse_decimal_number(format_shortest(value));
    ASSERT_TRUE(back) << format_shortest(value);
    // Exact equality is meant: EXPECT_DOUBLE_EQ tolerates 4 units in the last place and would hide
    // a missing digit.
    EXPECT_EQ(*back, value) << format_shortest(value);
  }
}

TEST(FormatOneDecimal, ExactValueTiesToEven) {
  // .25 and .75 are exact in binary, so these are true ties: 2 is even and stays, 7 is odd and
  // goes up to 8.
  EXPECT_EQ(format_one_decimal(81.25), "81.2");
  EXPECT_EQ(format_one_decimal(43.75), "43.8");
  EXPECT_EQ(format_one_decimal(0.05), "0.1");  // 0.05 is slightly above the tie
  EXPECT_EQ(format_one_decimal(0.25), "0.2");
  EXPECT_EQ(format_one_decimal(-0.0), "-0.0");
  EXPECT_EQ(format_one_decimal(78.0), "78.0");
}

TEST(FormatInteger, PadsAfterTheSign) {
  EXPECT_EQ(format_integer(7), "7");
  EXPECT_EQ(format_integer(5, 2), "05");
  EXPECT_EQ(format_integer(1990, 2), "1990");
  EXPECT_EQ(format_integer(12, 4), "0012");
  EXPECT_EQ(format_integer(-5, 3), "-005");
  // This value has no positive counterpart in 64 bits, so negating it before printing would
  // overflow.
  EXPECT_EQ(format_integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(WholeNumber, FormWithoutSizeLimit) {
  EXPECT_TRUE(has_whole_number_form("99999999999999999999"));
  EXPECT_TRUE(has_whole_number_form("-007"));
  EXPECT_FALSE(has_whole_number_form("+"));
  EXPECT_FALSE(has_whole_number_form("1e3"));
  EXPECT_FALSE(has_whole_number_form(" 5"));
}

// A desktop toolkit sets the process locale from the environment; a German
// locale must neither make "14,5" a number nor write "81,2".
TEST(Numbers, UnchangedUnderAGermanLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the storage behind the returned name, so it is copied
  // first.
  std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
  }
  std::locale::global(std::locale("de_DE.UTF-8"));

  EXPECT_EQ(parse_decimal_number("14.5"), 14.5);
  EXPECT_EQ(parse_decimal_number("14,5"), std::nullopt);
  EXPECT_EQ(parse_decimal_number("1.5e3"), 1500.0);
  EXPECT_EQ(parse_whole_number("1990"), 1990);
  EXPECT_EQ(parse_whole_number("1.990"), std::nullopt);
  EXPECT_EQ(format_one_decimal(81.25), "81.2");
  EXPECT_EQ(format_shortest(17.385), "17.385");
  EXPECT_EQ(format_shortest(1234567.5), "1234567.5");

  // Setting a named global C++ locale also calls setlocale, so the saved C locale must be restored
  // after it and not before.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace orvanel
