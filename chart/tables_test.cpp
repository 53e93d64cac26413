/*
 * Checks the table lookups and the longitude conversions where they could slip: at the ends of a
 * range and one step outside, just below the sign boundaries, and around multiples of the
 * nakshatra span. Friendship points are checked for symmetry, and names by a round trip through
 * body_named. The loop over nakshatra boundaries takes its expected index from the rounding error
 * of the product, not from a second division.
 */
#include "chart/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <utility>

#include "base/error.h"

namespace orvanel {
namespace {

TEST(Tables, RowsLordsAndFriendship) {
  EXPECT_EQ(nakshatra_row(0).name, "Ashwini");
  EXPECT_EQ(nakshatra_row(26).name, "Revati");
  const NakshatraRow& ashlesha = nakshatra_row(8);
  EXPECT_EQ(ashlesha.name, "Ashlesha");
  EXPECT_EQ(ashlesha.gana, 2);
  EXPECT_EQ(ashlesha.yoni, 5);
  EXPECT_EQ(ashlesha.nadi, 2);
  EXPECT_THROW(nakshatra_row(27), Error);
  EXPECT_THROW(nakshatra_row(-1), Error);

  EXPECT_EQ(sign_lord(10), Body::SATURN);
  EXPECT_EQ(sign_lord(11), Body::SATURN);
  EXPECT_EQ(sign_lord(9), Body::JUPITER);
  EXPECT_EQ(sign_lord(12), Body::JUPITER);
  EXPECT_EQ(sign_lord(1), Body::MARS);
  EXPECT_THROW(sign_lord(0), Error);
  EXPECT_THROW(sign_lord(13), Error);

  EXPECT_EQ(friendship_points(Body::SUN, Body::VENUS), 0.0);
  EXPECT_EQ(friendship_points(Body::MOON, Body::VENUS), 0.5);
  EXPECT_EQ(friendship_points(Body::MARS, Body::VENUS), 3.0);
  // The table is written out in full, row by row. Equal points both ways mean that a wrong cell
  // off the diagonal shows up, unless its mirror cell is wrong in the same way.
  for (Body row : PLANETS) {
    for (Body column : PLANETS) {
      EXPECT_EQ(friendship_points(row, column), friendship_points(column, row))
          << body_name(row) << "," << body_name(column);
    }
  }
  EXPECT_THROW(friendship_points(Body::ASCENDANT, Body::SUN), Error);
  EXPECT_THROW(friendship_points(Body::SUN, Body::ASCENDANT), Error);
  EXPECT_EQ(body_named("Sun"), Body::SUN);
  EXPECT_EQ(body_named("Saturn"), Body::SATURN);
  EXPECT_EQ(body_named("Ascendant"), Body::ASCENDANT);
  // Rahu is the lord of some nakshatras but has no Body, so the lookup has to refuse it.
  EXPECT_THROW(body_named("Rahu"), Error);
}

TEST(Tables, BodiesInTheirOrderWithTheirNames) {
  for (std::size_t i = 0; i < BODY_COUNT; ++i) {
    // slot_of is the enum value and indexes BODY_NAMES and BodyPositions, so BODIES has to keep
    // the enum's order.
    EXPECT_EQ(slot_of(BODIES[i]), i);
    EXPECT_EQ(body_named(body_name(BODIES[i])), BODIES[i]);
    if (i < PLANET_COUNT) {
      EXPECT_EQ(PLANETS[i], BODIES[i]);
    }
  }
  EXPECT_EQ(body_name(Body::SUN), "Sun");
  EXPECT_EQ(body_name(Body::MERCURY), "Mercury");
  EXPECT_EQ(body_name(Body::ASCENDANT), "Ascendant");
  BodyPositions positions;
  positions[Body::VENUS] = 40.125;
  EXPECT_EQ(positions.degrees[5], 40.125);
  EXPECT_EQ(std::as_const(positions)[Body::VENUS], 40.125);
}

TEST(Tables, SignOfLongitude) {
  EXPECT_EQ(sign_of(0.0), 1);
  EXPECT_EQ(sign_of(29.999999999999996), 1);
  EXPECT_EQ(sign_of(30.0), 2);
  EXPECT_EQ(sign_of(359.9), 12);
  for (int k = 1; k <= 12; ++k) {
    // 30 * k is exact in a double, so nextafter gives the last longitude of sign k. Its quotient
    // must not round up to k, or floor would move it to the next sign.
    double boundary = 30.0 * k;
    EXPECT_EQ(sign_of(std::nextafter(boundary, 0.0)), k) << "just below " << boundary;
  }
}

// At these ten longitudes the rounded quotient longitude / span is a whole
// number that the exact quotient does not reach.
TEST(Tables, NakshatraCountedExactly) {
  const double lower_index_longitudes[] = {
      40.0, 80.0, 120.0, 160.0, 200.0, 226.66666666666666, 240.0, 253.33333333333334, 280.0, 320.0};
  for (double longitude : lower_index_longitudes) {
    double quotient = longitude / NAKSHATRA_SPAN;
    ASSERT_EQ(quotient, std::floor(quotient)) << longitude;  // the trap is really there
    EXPECT_EQ(nakshatra_index(longitude), static_cast<int>(quotient) - 1) << longitude;
  }
  struct Case {
    double longitude;
    int index;
  };
  const Case cases[] = {
      {0.0, 0},
      {13.333333333333332, 0},
      {13.333333333333334, 1},
      {13.34, 1},
      {40.00000000000001, 3},
      {359.9, 26},
      {359.99999999999994, 26},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nakshatra_index(c.longitude), c.index) << c.longitude;
  }
  // Every boundary n * span: the index changes exactly where the exact
  // product stops exceeding the longitude.
  for (int n = 1; n < 27; ++n) {
    double product = n * NAKSHATRA_SPAN;  // rounded
    // A positive error means the exact product lies above the rounded one, so the index is still n
    // - 1. For n = 3 the product rounds down to 40 and the index there is 2.
    double exact_error = std::fma(n, NAKSHATRA_SPAN, -product);
    int at = nakshatra_index(product);
    EXPECT_EQ(at, exact_error > 0 ? n - 1 : n) << "n = " << n;
    EXPECT_EQ(nakshatra_index(std::nextafter(product, 0.0)), n - 1) << "n = " << n;
  }
}

}  // namespace
}  // namespace orvanel
