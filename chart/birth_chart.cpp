/*
 * Turns longitudes into a chart of signs, navamsas, nakshatras and padas, and offers lists and
 * text for showing it. For a person, the birth time becomes universal time and then a Julian day,
 * at which the ephemeris is asked for Rahu and the planets' speeds. Those go with the person's
 * stored positions to the other birth_chart_of, which builds one Placement per body. The sign
 * lists and the retrograde list only read that finished chart. A ChartBody's numeric value indexes
 * names, placements and retrograde flags alike, so their orders must agree.
 */
#include "chart/birth_chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/ephemeris.h"

namespace orvanel {

namespace {

// Must follow the order of ChartBody. A list that is too short still compiles and leaves empty
// names at its end.
constexpr std::array<std::string_view, CHART_BODY_COUNT> NAMES = {
    "Ascendant", "Sun", "Moon", "Mars", "Mercury", "Jupiter", "Venus", "Saturn", "Rahu", "Ketu"};
constexpr std::array<std::string_view, CHART_BODY_COUNT> ABBREVIATIONS = {
    "As", "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa", "Ra", "Ke"};

constexpr std::array<std::string_view, 12> SIGN_NAMES = {
    "Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
    "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};

constexpr std::size_t index_of(ChartBody body) { return static_cast<std::size_t>(body); }

// The matchmaking body behind a chart body; the nodes have none.
std::optional<Body> position_body(ChartBody body) {
  switch (body) {
    case ChartBody::ASCENDANT:
      return Body::ASCENDANT;
    case ChartBody::SUN:
      return Body::SUN;
    case ChartBody::MOON:
      return Body::MOON;
    case ChartBody::MARS:
      return Body::MARS;
    case ChartBody::MERCURY:
      return Body::MERCURY;
    case ChartBody::JUPITER:
      return Body::JUPITER;
    case ChartBody::VENUS:
      return Body::VENUS;
    case ChartBody::SATURN:
      return Body::SATURN;
    case ChartBody::RAHU:
    case ChartBody::KETU:
      break;
  }
  // birth_chart_of takes the empty result as its cue to read NodePositions.
  return std::nullopt;
}

Placement placement_of(double longitude, bool retrograde) {
  Placement p;
  p.longitude = longitude;
  p.sign = sign_of(longitude);
  p.navamsa_sign = navamsa_sign_of(longitude);
  p.nakshatra_idx = nakshatra_index(longitude);
  p.pada = pada_of(longitude);
  p.retrograde = retrograde;
  return p;
}

// The member pointer chooses which sign to group by, so Rasi and Navamsa share one loop.
SignLists lists_by(const BirthChart& chart, int Placement::*sign) {
  SignLists lists;
  for (ChartBody body : CHART_BODIES) {
    const int s = chart[body].*sign;
    // Checked before the subtraction: longitude -1 gives navamsa index -1 and sign 0, and s - 1
    // would then wrap to a huge array index.
    if (s < 1 || s > 12) throw Error("a longitude outside 0 to 360 degrees has no sign");
    lists[static_cast<std::size_t>(s - 1)].push_back(body);
  }
  return lists;
}

}  // namespace

NodeType node_type_named(std::string_view name) {
  return name == TRUE_NODE_NAME ? NodeType::TRUE_NODE : NodeType::MEAN_NODE;
}

std::string_view node_type_name(NodeType type) {
  return type == NodeType::TRUE_NODE ? TRUE_NODE_NAME : MEAN_NODE_NAME;
}

std::string_view chart_body_name(ChartBody body) { return NAMES[index_of(body)]; }
std::string_view chart_body_abbreviation(ChartBody body) { return ABBREVIATIONS[index_of(body)]; }

std::string_view sign_name(int sign) {
  if (sign < 1 || sign > 12) throw Error("sign out of range: " + std::to_string(sign));
  return SIGN_NAMES[static_cast<std::size_t>(sign - 1)];
}

bool can_be_retrograde(ChartBody body) {
  return body == ChartBody::MARS || body == ChartBody::MERCURY || body == ChartBody::JUPITER ||
         body == ChartBody::VENUS || body == ChartBody::SATURN;
}

// Expects rahu from 0 up to but not including 360, so one subtraction is enough: 291.5 gives
// 471.5, then 111.5.
double ketu_of(double rahu) {
  const double ketu = rahu + 180.0;
  return ketu >= 360.0 ? ketu - 360.0 : ketu;
}

int navamsa_index(double longitude) {
  // Only a first estimate, which the loops correct by whole steps. For 10.0 the quotient rounds to
  // 3, but three exact spans lie just above 10, so the result is 2.
  int n = static_cast<int>(std::floor(longitude / NAVAMSA_SPAN));
  // As in nakshatra_index: fma's single rounding keeps the sign of the exact
  // difference, where the plain quotient may round up onto a whole number.
  while (n > 0 && std::fma(static_cast<double>(n), NAVAMSA_SPAN, -longitude) > 0.0) --n;
  while (std::fma(static_cast<double>(n + 1), NAVAMSA_SPAN, -longitude) <= 0.0) ++n;
  return n;
}

// The count runs on from Aries across sign borders, nine to a sign: 40 degrees has index 11 and so
// sign 12, and index 12 starts at Aries again.
int navamsa_sign_of(double longitude) { return navamsa_index(longitude) % 12 + 1; }

int pada_of(double longitude) {
  // NAKSHATRA_SPAN / 4 is exact, so this is the nakshatra's own count in
  // quarters; the count's quarter is the nakshatra index itself.
  static_assert(NAKSHATRA_SPAN / 4 == NAVAMSA_SPAN);
  return navamsa_index(longitude) % 4 + 1;
}

BirthChart birth_chart_of(const BodyPositions& positions, const NodePositions& nodes,
                          const std::array<bool, CHART_BODY_COUNT>& retrograde,
                          NodeType node_type) {
  BirthChart chart;
  chart.node_type = node_type;
  for (ChartBody body : CHART_BODIES) {
    const std::optional<Body> source = position_body(body);
    const double longitude =
        source ? positions[*source] : (body == ChartBody::RAHU ? nodes.rahu : nodes.ketu);
    // The flag is masked here, so callers may pass true for the Ascendant, Sun, Moon or nodes
    // without effect.
    chart.bodies[index_of(body)] =
        placement_of(longitude, can_be_retrograde(body) && retrograde[index_of(body)]);
  }
  return chart;
}

BirthChart birth_chart_of(const PersonChart& person, NodeType node_type) {
  const auto ut = universal_time_of(person.dt_local, person.raw_data.tz_west);
  if (!ut) throw Error(person.file + ": the birth time falls outside the years 1 to 9999");
  const double julian_day = julian_day_of(*ut);
  // Keep this ahead of the node and speed queries below.
  ephemeris::set_lahiri();
  NodePositions nodes;
  std::array<bool, CHART_BODY_COUNT> retrograde{};
  // Ephemeris errors gain the file name here; the time error above already carries it and stays
  // outside, so it isn't prefixed twice.
  try {
    nodes.rahu = node_type == NodeType::TRUE_NODE ? ephemeris::true_node_longitude(julian_day)
                                                  : ephemeris::mean_node_longitude(julian_day);
    nodes.ketu = ketu_of(nodes.rahu);
    for (ChartBody body : CHART_BODIES) {
      // This skip also makes the dereference below valid, since each body that passes has a
      // position_body.
      if (!can_be_retrograde(body)) continue;
      // A speed of exactly zero counts as not retrograde.
      retrograde[index_of(body)] = ephemeris::sidereal_speed(*position_body(body), julian_day) < 0;
    }
  } catch (const Error& error) {
    throw Error(person.file + ": " + error.what());
  }
  return birth_chart_of(person.positions, nodes, retrograde, node_type);
}

double lahiri_ayanamsa_of(const PersonChart& person) {
  const auto ut = universal_time_of(person.dt_local, person.raw_data.tz_west);
  if (!ut) throw Error(person.file + ": the birth time falls outside the years 1 to 9999");
  try {
    return ephemeris::lahiri_ayanamsa(julian_day_of(*ut));
  } catch (const Error& error) {
    throw Error(person.file + ": " + error.what());
  }
}

SignLists rasi_signs(const BirthChart& chart) { return lists_by(chart, &Placement::sign); }
SignLists navamsa_signs(const BirthChart& chart) {
  return lists_by(chart, &Placement::navamsa_sign);
}

std::vector<ChartBody> retrograde_bodies(const BirthChart& chart) {
  std::vector<ChartBody> out;
  for (ChartBody body : CHART_BODIES) {
    if (chart[body].retrograde) out.push_back(body);
  }
  return out;
}

std::string format_degree_in_sign(double longitude) {
  const int sign = sign_of(longitude);
  const double within = std::max(0.0, longitude - 30.0 * (sign - 1));
  // Whole seconds, cut off; a value a hair below 30 must not round up to it.
  const long long seconds =
      std::min(static_cast<long long>(std::floor(within * 3600.0)), 30LL * 3600 - 1);
  // For 320.3241818 the sign is 11 and 20.3241818 degrees remain, or 73167 whole seconds: 20
  // degrees, 1219 % 60 = 19 minutes, 27 seconds.
  return format_integer(seconds / 3600, 2) + "\u00B0" + format_integer(seconds / 60 % 60, 2) + "'" +
         format_integer(seconds % 60, 2) + "\"";
}

}  // namespace orvanel
