#pragma once

#include <type_traits>

namespace orvanel {

// Division rounded towards minus infinity, and the remainder that goes with
// it: 0 up to the divisor minus 1 for a positive divisor, also for a negative
// left side (the built-in '/' and '%' round towards zero). The divisor takes
// the type of the left side.
template <typename T>
constexpr T floor_div(T a, std::type_identity_t<T> b) {
  T q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

template <typename T>
constexpr T floor_mod(T a, std::type_identity_t<T> b) {
  return a - floor_div(a, b) * b;
}

}  // namespace orvanel
