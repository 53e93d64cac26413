/*
 * Collects the arguments of person_chart_of through setters that return the builder itself, so
 * calls chain; build() derives the chart from whatever is set by then.
 */
#include "testing/chart_builder.h"

#include <utility>

namespace orvanel::testing {

ChartBuilder::ChartBuilder() : positions_{{100, 0, 200, 110, 250, 40, 310, 5}} {}

ChartBuilder& ChartBuilder::file(std::string file) {
  file_ = std::move(file);
  return *this;
}

ChartBuilder& ChartBuilder::at(Body body, double longitude) {
  positions_[body] = longitude;
  return *this;
}

// Replaces every longitude, so at() and moon() count only when called after it.
ChartBuilder& ChartBuilder::positions(const BodyPositions& positions) {
  positions_ = positions;
  return *this;
}

ChartBuilder& ChartBuilder::place(double lat, double lon_east, double tz_west) {
  raw_ = {lat, lon_east, tz_west};
  return *this;
}

ChartBuilder& ChartBuilder::born(const LocalDateTime& local) {
  local_ = local;
  return *this;
}

PersonChart ChartBuilder::build() const { return person_chart_of(file_, positions_, raw_, local_); }

}  // namespace orvanel::testing
