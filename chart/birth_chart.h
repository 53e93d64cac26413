#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "chart/tables.h"

// What a birth chart shows beyond the matchmaking positions: the Moon's
// nodes, each body's sign in the Rasi and the Navamsa, its nakshatra and
// pada, and which planets are retrograde. Nothing here changes a
// PersonChart or anything computed from one.
namespace orvanel {

// Which of the Moon's nodes stands for Rahu.
enum class NodeType { MEAN_NODE, TRUE_NODE };

// The values of the node_type setting.
inline constexpr std::string_view MEAN_NODE_NAME = "mean";
inline constexpr std::string_view TRUE_NODE_NAME = "true";
// The mean node for anything but "true", so a damaged setting still shows a chart.
NodeType node_type_named(std::string_view name);
std::string_view node_type_name(NodeType type);

// The bodies of a birth chart in the order they are listed within a sign.
enum class ChartBody : std::uint8_t {
  ASCENDANT,
  SUN,
  MOON,
  MARS,
  MERCURY,
  JUPITER,
  VENUS,
  SATURN,
  RAHU,
  KETU
};

inline constexpr std::size_t CHART_BODY_COUNT = 10;
inline constexpr std::array<ChartBody, CHART_BODY_COUNT> CHART_BODIES = {
    ChartBody::ASCENDANT, ChartBody::SUN,   ChartBody::MOON,   ChartBody::MARS, ChartBody::MERCURY,
    ChartBody::JUPITER,   ChartBody::VENUS, ChartBody::SATURN, ChartBody::RAHU, ChartBody::KETU};

std::string_view chart_body_name(ChartBody body);          // "Ascendant", "Sun", ... "Ketu"
std::string_view chart_body_abbreviation(ChartBody body);  // "As", "Su", ... "Ke"
// Only these can be retrograde.
bool can_be_retrograde(ChartBody body);

// "Aries" .. "Pisces" for a sign 1..12; throws orvanel::Error otherwise.
std::string_view sign_name(int sign);

struct NodePositions {
  double rahu = 0;
  double ketu = 0;
  friend bool operator==(const NodePositions&, const NodePositions&) = default;
};

// Rahu + 180, less 360 when that reaches 360.
double ketu_of(double rahu);

// One span of the Navamsa, 30/9 degrees as a double; it is also the quarter
// of NAKSHATRA_SPAN exactly (a division by 4), so padas and navamsas share
// their edges.
inline constexpr double NAVAMSA_SPAN = 30.0 / 9.0;

// Largest n with n * NAVAMSA_SPAN (the product taken exactly) not above the
// longitude, 0 to 107.
int navamsa_index(double longitude);
// The Navamsa sign 1..12: navamsa_index modulo 12, plus 1.
int navamsa_sign_of(double longitude);
// The quarter 1..4 of the nakshatra, counted exactly like nakshatra_index.
int pada_of(double longitude);

struct Placement {
  double longitude = 0;
  int sign = 1;           // Rasi, 1 = Aries
  int navamsa_sign = 1;   // 1 = Aries
  int nakshatra_idx = 0;  // 0..26
  int pada = 1;           // 1..4
  bool retrograde = false;
};

struct BirthChart {
  std::array<Placement, CHART_BODY_COUNT> bodies;
  NodeType node_type = NodeType::MEAN_NODE;

  const Placement& operator[](ChartBody body) const {
    return bodies[static_cast<std::size_t>(body)];
  }
};

using SignLists = std::array<std::vector<ChartBody>, 12>;

// The placements of the positions, nodes and retrograde planets (any body not
// in can_be_retrograde is never marked).
BirthChart birth_chart_of(const BodyPositions& positions, const NodePositions& nodes,
                          const std::array<bool, CHART_BODY_COUNT>& retrograde, NodeType node_type);

// The chart of a person as read from a chart file: nodes and speeds from the
// ephemeris for the same moment as its positions. Throws orvanel::Error with
// the library's text.
BirthChart birth_chart_of(const PersonChart& person, NodeType node_type);

// The Lahiri ayanamsa at the person's birth, in degrees. Throws
// orvanel::Error as birth_chart_of does.
double lahiri_ayanamsa_of(const PersonChart& person);

// The bodies in each sign (index 0 = Aries), in CHART_BODIES order.
SignLists rasi_signs(const BirthChart& chart);
SignLists navamsa_signs(const BirthChart& chart);
// The retrograde bodies, in CHART_BODIES order.
std::vector<ChartBody> retrograde_bodies(const BirthChart& chart);

// The degree within the sign as DD°MM'SS" (UTF-8), the seconds cut off, not
// rounded, so a body never shows 30°00'00".
std::string format_degree_in_sign(double longitude);

}  // namespace orvanel
