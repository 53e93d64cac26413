#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reading and writing numbers without the process locale: a desktop toolkit
// sets the locale from the environment, and "14,5" must never read as 14.5.
namespace orvanel {

// Optional sign and decimal digits, leading zeros allowed ("007", "+5").
// Nothing else: no white space, fraction, exponent or hex. Values outside the
// 64-bit range are refused.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// True for an optional sign and decimal digits of any length, so that callers
// can tell a number too large for 64 bits from text that is no number.
bool has_whole_number_form(std::string_view text);

// Optional sign, digits with an optional fraction and exponent (".5", "5.",
// "1E-3"), or inf / infinity / nan in any case. An exponent beyond the range
// of a double gives infinity (or zero when too small). No comma, no hex, no
// "nan(...)", no white space.
std::optional<double> parse_decimal_number(std::string_view text);

// Decimal digits, zero-padded to at least `min_digits` after any minus sign.
std::string format_integer(std::int64_t value, int min_digits = 1);

// The double's exact value with one digit after the point, an exact tie going
// to the even digit: 81.25 -> "81.2", 43.75 -> "43.8".
std::string format_one_decimal(double value);

// The shortest decimal text that reads back to the same double, always with a
// digit after the point when written without exponent: 17.385, 78.0, -0.0,
// 5e-05, 1e+16.
std::string format_shortest(double value);

}  // namespace orvanel
