/*
 * Turns text into numbers and numbers into text without regard to the locale. The parsers check
 * the form of the whole text first and leave the conversion to from_chars, so spaces or trailing
 * characters give nothing instead of a partial value. A whole number out of range is refused,
 * while a decimal out of range becomes infinity or zero. The formatters build on to_chars and then
 * add padding or lay the digits out anew.
 */
#include "base/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orvanel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded, so `word` must be given in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower_ascii(text[i]) != word[i]) return false;
  }
  return true;
}

// Digits, an optional fraction and an optional exponent, and nothing else.
// from_chars would also take "inf", "nan(...)" and a second sign, which the
// callers sort out first; this check keeps the grammar in one place.
bool is_plain_decimal(std::string_view body) {
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  while (i < body.size() && is_digit(body[i])) ++i, ++mantissa_digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) ++i, ++mantissa_digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and ".e3" do not.
  if (mantissa_digits == 0) return false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == body.size();
}

// Decimal exponent of the first significant digit of a plain decimal, used
// only to tell overflow from underflow; saturates instead of overflowing.
bool magnitude_is_large(std::string_view body) {
  // For "1234.5" this is 3, for "0.00012" it is -4.
  long long position = 0;  // exponent of the first significant digit, before the written exponent
  bool found = false;
  long long integer_digits = 0;
  std::size_t i = 0;
  for (; i < body.size() && is_digit(body[i]); ++i) {
    if (found || body[i] != '0') {
      found = true;
      ++integer_digits;
    }
  }
  if (found) {
    position = integer_digits - 1;
  }
  if (i < body.size() && body[i] == '.') {
    ++i;
    long long fraction_index = 0;
    for (; i < body.size() && is_digit(body[i]); ++i) {
      ++fraction_index;
      if (!found && body[i] != '0') {
        found = true;
        position = -fraction_index;
      }
    }
  }
  long long exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative = false;
    // Reading body[i] without a bounds check relies on is_plain_decimal() having passed, which
    // guarantees a digit after the 'e' and its sign.
    if (body[i] == '+' || body[i] == '-') negative = body[i++] == '-';
    for (; i < body.size(); ++i) {
      // Growth stops once the value reaches a thousand million, so it stays below 10^10 and can't
      // overflow, however many digits follow.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (body[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // Comparing with zero is enough because the caller asks only about values out of a double's
  // range, which lie far to either side: "0.001e400" gives -3 + 400 = 397, so large.
  return position + exponent > 0;
}

}  // namespace

// A sign alone is refused, and so is a second sign, since after the first one only digits pass.
bool has_whole_number_form(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
  if (!has_whole_number_form(text)) return std::nullopt;
  // from_chars takes a leading minus but no plus.
  std::string_view to_parse = text.front() == '+' ? text.substr(1) : text;
  std::int64_t value = 0;
  auto result = std::from_chars(to_parse.data(), to_parse.data() + to_parse.size(), value);
  // Text of the right form can still be too big: "9223372036854775808" is one past the largest
  // value and gives nothing.
  if (result.ec != std::errc() || result.ptr != to_parse.data() + to_parse.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> parse_decimal_number(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(body, "nan")) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    return negative ? -nan : nan;
  }
  if (!is_plain_decimal(body)) return std::nullopt;
  double value = 0;
  auto result =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves `value` untouched when out of range and doesn't tell which way, so the
    // text decides: "1e999" becomes infinity, "1e-999" zero.
    value = magnitude_is_large(body) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc() || result.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  // The sign goes on last, so "-0" and a negative underflow keep it as negative zero.
  return negative ? -value : value;
}

// `min_digits` leaves the sign out of the count, and zeros go in after it: -5 with 3 digits gives
// "-005". The buffer has room for the longest value, 19 digits and a sign.
std::string format_integer(std::int64_t value, int min_digits) {
  std::array<char, 24> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), result.ptr);
  const std::size_t sign = value < 0 ? 1 : 0;
  const std::size_t digits = text.size() - sign;
  if (min_digits > 0 && digits < static_cast<std::size_t>(min_digits)) {
    text.insert(sign, static_cast<std::size_t>(min_digits) - digits, '0');
  }
  return text;
}

// So 0.25 gives "0.2" and 0.75 gives "0.8". The largest double has 309 digits before the point,
// which the buffer holds with room to spare.
std::string format_one_decimal(double value) {
  // to_chars with a precision works on the exact binary value and rounds an
  // exact tie to even, which is the rule the grid and the report follow.
  std::array<char, 400> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::fixed, 1);
  return std::string(buffer.data(), result.ptr);
}

std::string format_shortest(double value) {
  // Handled first because the code below counts on finding digits and an 'e'.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

  // The shortest round-trip digits in scientific form, e.g. "-1.7385e+01";
  // then positional for decimal exponents -4 to 15 (always with a digit after
  // the point), scientific with a signed two-digit-minimum exponent otherwise.
  std::array<char, 64> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::scientific);
  std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  std::string_view exponent_text = sci.substr(e_pos + 1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  {
    std::string_view e = exponent_text;
    bool negative = false;
    // to_chars writes a plus for exponents from zero up, which from_chars would refuse, so the
    // sign is taken off by hand.
    if (!e.empty() && (e.front() == '+' || e.front() == '-')) {
      negative = e.front() == '-';
      e.remove_prefix(1);
    }
    std::from_chars(e.data(), e.data() + e.size(), exponent);
    if (negative) exponent = -exponent;
  }

  if (exponent >= -4 && exponent < 16) {
    if (exponent >= 0) {
      auto integer_count = static_cast<std::size_t>(exponent) + 1;
      // Fewer digits than places are filled up with zeros: 1500 arrives as "15" with exponent 3
      // and becomes "1500.0". Zero comes through here too, as "0.0".
      if (digits.size() <= integer_count) {
        out += digits;
        out.append(integer_count - digits.size(), '0');
        out += ".0";
      } else {
        // 17.385 arrives as "17385" with exponent 1, so two digits go before the point.
        out += digits.substr(0, integer_count);
        out += '.';
        out += digits.substr(integer_count);
      }
    } else {
      out += "0.";
      // The zero before the point is already written, so exponent -4 needs three more: "12"
      // becomes "0.00012".
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }

  out += digits.substr(0, 1);
  // A single digit gets no point here, unlike in the positional form: 1e16 gives "1e+16", 1.5e-7
  // gives "1.5e-07".
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

}  // namespace orvanel
