/*
 * Holds the checked lookups into the header's tables and the conversions from a longitude to its
 * sign and nakshatra. The lookups throw Error rather than read outside a table. The two
 * conversions check no range, so a longitude of 360 gives sign 13.
 */
#include "chart/tables.h"

#include <cmath>
#include <string>

#include "base/error.h"

namespace orvanel {

const NakshatraRow& nakshatra_row(int index) {
  if (index < 0 || index >= static_cast<int>(NAKSHATRAS.size())) {
    throw Error("nakshatra index out of range: " + std::to_string(index));
  }
  return NAKSHATRAS[static_cast<std::size_t>(index)];
}

Body sign_lord(int sign) {
  if (sign < 1 || sign > 12) {
    throw Error("sign out of range: " + std::to_string(sign));
  }
  return SIGN_LORDS[static_cast<std::size_t>(sign - 1)];
}

Body body_named(std::string_view name) {
  for (Body body : BODIES) {
    if (body_name(body) == name) return body;
  }
  throw Error("unknown planet: " + std::string(name));
}

double friendship_points(Body row_planet, Body column_planet) {
  if (slot_of(row_planet) >= PLANET_COUNT || slot_of(column_planet) >= PLANET_COUNT) {
    throw Error("the Ascendant has no friendship points");
  }
  return PLANET_FRIENDSHIP[slot_of(row_planet)][slot_of(column_planet)];
}

int sign_of(double longitude) { return static_cast<int>(std::floor(longitude / 30.0)) + 1; }

int nakshatra_index(double longitude) {
  // The rounded quotient is only a first guess. For 40 it is 3, but the exact 3 * NAKSHATRA_SPAN
  // lies slightly above 40, so the first loop steps down to 2.
  int n = static_cast<int>(std::floor(longitude / NAKSHATRA_SPAN));
  // fma gives n * span - longitude with a single rounding, so its sign is the
  // sign of the exact difference.
  while (n > 0 && std::fma(static_cast<double>(n), NAKSHATRA_SPAN, -longitude) > 0.0) --n;
  while (std::fma(static_cast<double>(n + 1), NAKSHATRA_SPAN, -longitude) <= 0.0) ++n;
  return n;
}

}  // namespace orvanel
