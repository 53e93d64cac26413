#pragma once

namespace orvanel {

// Remainder from 0 up to m - 1, also for a negative left side (the built-in
// '%' keeps the sign of the left side, which would break the star and sign
// counts).
inline constexpr int modulo(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace orvanel
