#include "chart/tables.h"

#include <cmath>
#include <string>

#include "base/error.h"

namespace orvanel {

const NakshatraRow& nakshatra_row(int index) {
  if (index < 0 || index >= static_cast<int>(nakshatras.size())) {
    throw Error("nakshatra index out of range: " + std::to_string(index));
  }
  return nakshatras[static_cast<std::size_t>(index)];
}

int sign_lord(int sign) {
  if (sign < 1 || sign > 12) {
    throw Error("sign out of range: " + std::to_string(sign));
  }
  return SIGN_LORDS[static_cast<std::size_t>(sign)];
}

int planet_idx_map(std::string_view planet_name) {
  for (int i = 0; i < PLANET_COUNT; ++i) {
    if (PLANET_NAMES[static_cast<std::size_t>(i)] == planet_name) return i;
  }
  throw Error("unknown planet: " + std::string(planet_name));
}

double friendship_points(int row_planet, int column_planet) {
  if (row_planet < 0 || row_planet >= PLANET_COUNT || column_planet < 0 ||
      column_planet >= PLANET_COUNT) {
    throw Error("planet index out of range");
  }
  return gm_matrix[static_cast<std::size_t>(row_planet)][static_cast<std::size_t>(column_planet)];
}

int sign_of(double longitude) { return static_cast<int>(std::floor(longitude / 30.0)) + 1; }

int nakshatra_index(double longitude) {
  int n = static_cast<int>(std::floor(longitude / NAKSHATRA_SPAN));
  // fma gives n * span - longitude with a single rounding, so its sign is the
  // sign of the exact difference.
  while (n > 0 && std::fma(static_cast<double>(n), NAKSHATRA_SPAN, -longitude) > 0.0) --n;
  while (std::fma(static_cast<double>(n + 1), NAKSHATRA_SPAN, -longitude) <= 0.0) ++n;
  return n;
}

}  // namespace orvanel
