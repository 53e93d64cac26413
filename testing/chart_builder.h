#pragma once

// PersonCharts for tests without the ephemeris: chosen longitudes, with the
// Moon's sign and nakshatra derived by person_chart_of, as for a chart file.
#include <string>

#include "chart/person_chart.h"
#include "chart/tables.h"

namespace orvanel::testing {

class ChartBuilder {
 public:
  // "test.jhd" with the Moon at 0 and the other bodies at fixed longitudes
  // (Sun 100, Mars 200, Mercury 110, Jupiter 250, Venus 40, Saturn 310,
  // Ascendant 5), which matter only for the karaka and Mangal dosha rows.
  ChartBuilder();

  ChartBuilder& file(std::string file);
  ChartBuilder& moon(double longitude) { return at(Body::MOON, longitude); }
  ChartBuilder& at(Body body, double longitude);
  ChartBuilder& positions(const BodyPositions& positions);
  ChartBuilder& place(double lat, double lon_east, double tz_west);
  ChartBuilder& born(const LocalDateTime& local);

  PersonChart build() const;

 private:
  std::string file_ = "test.jhd";
  BodyPositions positions_;
  RawData raw_;
  LocalDateTime local_;
};

// The default chart with its Moon at `longitude`.
inline PersonChart moon_at(double longitude) { return ChartBuilder().moon(longitude).build(); }

}  // namespace orvanel::testing
