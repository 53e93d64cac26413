#include "chart/birth_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/error.h"
#include "testing/chart_builder.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::testdata;

// Longitudes at and beside the edges of navamsa spans. At 10, 30, 40 and
// 56.67 the plain quotient rounds up onto the next whole count, though the
// exact product of that count and the span lies above the longitude.
struct SpanCase {
  double longitude;
  int navamsa_index;
  int navamsa_sign;
  int pada;
  int nakshatra_idx;
};

const SpanCase SPAN_CASES[] = {
    {0.0, 0, 1, 1, 0},
    {3.333333333333333, 0, 1, 1, 0},
    {3.3333333333333335, 1, 2, 2, 0},  // exactly one span
    {10.0, 2, 3, 3, 0},
    {10.000000000000002, 3, 4, 4, 0},
    {16.666666666666664, 4, 5, 1, 1},
    {16.666666666666668, 5, 6, 2, 1},  // the rounded product is above 5 spans
    {29.999999999999996, 8, 9, 1, 2},
    {30.0, 8, 9, 1, 2},  // Taurus in the Rasi, still Aries' last navamsa
    {40.0, 11, 12, 4, 2},
    {56.666666666666664, 16, 5, 1, 4},
    {359.99999999999994, 107, 12, 4, 26},
};

TEST(BirthChartCounting, NavamsaAndPadaAtSpanEdges) {
  for (const SpanCase& c : SPAN_CASES) {
    SCOPED_TRACE(::testing::Message() << "longitude " << c.longitude);
    EXPECT_EQ(navamsa_index(c.longitude), c.navamsa_index);
    EXPECT_EQ(navamsa_sign_of(c.longitude), c.navamsa_sign);
    EXPECT_EQ(pada_of(c.longitude), c.pada);
    EXPECT_EQ(nakshatra_index(c.longitude), c.nakshatra_idx);
  }
}

TEST(BirthChartCounting, PadasNestInsideTheNakshatra) {
  // Every nakshatra holds four padas and every pada is one navamsa: the two
  // counts agree at every longitude, edges included.
  for (int k = 0; k < 108; ++k) {
    const double edge = k * NAVAMSA_SPAN;
    for (double longitude : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 400.0)}) {
      if (longitude < 0 || longitude >= 360) continue;
      const int quarters = navamsa_index(longitude);
      EXPECT_EQ(quarters / 4, nakshatra_index(longitude)) << longitude;
      EXPECT_EQ(quarters % 4 + 1, pada_of(longitude)) << longitude;
    }
  }
}

TEST(BirthChartNodes, KetuIsOppositeRahuAndWraps) {
  const struct {
    double rahu;
    double ketu;
  } cases[] = {{0.0, 180.0}, {100.25, 280.25}, {179.5, 359.5},
               {180.0, 0.0}, {291.5, 111.5},   {359.75, 179.75}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ketu_of(c.rahu), c.ketu) << c.rahu;
  // Just below 180 the sum rounds to 360 itself, which is 0 again.
  const double below = std::nextafter(180.0, 0.0);
  EXPECT_GE(ketu_of(below), 0.0);
  EXPECT_LT(ketu_of(below), 360.0);
}

TEST(BirthChartNodes, NodeTypeSetting) {
  EXPECT_EQ(node_type_named("mean"), NodeType::MEAN_NODE);
  EXPECT_EQ(node_type_named("true"), NodeType::TRUE_NODE);
  EXPECT_EQ(node_type_named(""), NodeType::MEAN_NODE);
  EXPECT_EQ(node_type_named("True"), NodeType::MEAN_NODE);
  for (NodeType type : {NodeType::MEAN_NODE, NodeType::TRUE_NODE}) {
    EXPECT_EQ(node_type_named(node_type_name(type)), type);
  }
}

class BirthChartFromFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setup_ephemeris(); }
};

// Reference nodes and speeds from Debian's swetest, e.g. for the boy:
//   swetest -b4.3.1990 -ut21:30:00 -sid1 -pmt -fPls -head -edir/usr/share/libswe/ephe
// (mean node 291.4077885, true node 292.4902473); the girl's Saturn has the
// speed -0.0712185, the only planet of the two going backwards.
struct NodeReference {
  const char* file;
  double mean_node;
  double true_node;
  std::vector<ChartBody> retrograde;
};

TEST_F(BirthChartFromFile, NodesAndRetrogradeAgreeWithSwetest) {
  const NodeReference references[] = {
      {"boy_hyderabad.jhd", 291.4077885, 292.4902473, {}},
      {"girl_chennai.jhd", 243.6895779, 244.9315207, {ChartBody::SATURN}},
  };
  for (const NodeReference& ref : references) {
    SCOPED_TRACE(ref.file);
    const PersonChart person = compute_person_chart(testdata(ref.file));
    const BirthChart mean = birth_chart_of(person, NodeType::MEAN_NODE);
    const BirthChart true_node = birth_chart_of(person, NodeType::TRUE_NODE);
    EXPECT_NEAR(mean[ChartBody::RAHU].longitude, ref.mean_node, 1e-6);
    EXPECT_NEAR(true_node[ChartBody::RAHU].longitude, ref.true_node, 1e-6);
    for (const BirthChart* chart : {&mean, &true_node}) {
      EXPECT_EQ((*chart)[ChartBody::KETU].longitude, ketu_of((*chart)[ChartBody::RAHU].longitude));
      EXPECT_EQ(retrograde_bodies(*chart), ref.retrograde);
    }
    EXPECT_EQ(mean.node_type, NodeType::MEAN_NODE);
    EXPECT_EQ(true_node.node_type, NodeType::TRUE_NODE);
    // The matchmaking positions are taken as they are.
    for (ChartBody body : CHART_BODIES) {
      if (body == ChartBody::RAHU || body == ChartBody::KETU) continue;
      const Body same = body_named(chart_body_name(body));
      EXPECT_EQ(mean[body].longitude, person.positions[same]) << chart_body_name(body);
    }
    // Computing the chart leaves the person's positions alone.
    EXPECT_EQ(compute_person_chart(testdata(ref.file)).positions, person.positions);
  }
}

TEST(BirthChartPlacements, SignListsKeepTheChartOrder) {
  BodyPositions positions;
  positions[Body::SUN] = 15;         // Aries
  positions[Body::MOON] = 40;        // Taurus, navamsa 12
  positions[Body::MARS] = 5;         // Aries, navamsa 2
  positions[Body::MERCURY] = 29;     // Aries, navamsa 9
  positions[Body::JUPITER] = 359;    // Pisces, navamsa 12
  positions[Body::VENUS] = 200;      // Libra
  positions[Body::SATURN] = 200.5;   // Libra
  positions[Body::ASCENDANT] = 3.5;  // Aries, navamsa 2
  std::array<bool, CHART_BODY_COUNT> retrograde{};
  retrograde.fill(true);  // only the five planets may show it
  const BirthChart chart =
      birth_chart_of(positions, {100.0, ketu_of(100.0)}, retrograde, NodeType::MEAN_NODE);

  const SignLists rasi = rasi_signs(chart);
  using B = ChartBody;
  EXPECT_EQ(rasi[0], (std::vector<B>{B::ASCENDANT, B::SUN, B::MARS, B::MERCURY}));
  EXPECT_EQ(rasi[1], (std::vector<B>{B::MOON}));
  EXPECT_EQ(rasi[3], (std::vector<B>{B::RAHU}));  // 100 = Cancer
  EXPECT_EQ(rasi[6], (std::vector<B>{B::VENUS, B::SATURN}));
  EXPECT_EQ(rasi[9], (std::vector<B>{B::KETU}));  // 280 = Capricorn
  EXPECT_EQ(rasi[11], (std::vector<B>{B::JUPITER}));
  const SignLists navamsa = navamsa_signs(chart);
  EXPECT_EQ(navamsa[1], (std::vector<B>{B::ASCENDANT, B::MARS}));
  // 200 and 280 are a hair short of 60 and 84 spans, so Venus and Ketu end
  // twelfth navamsas too.
  EXPECT_EQ(navamsa[11], (std::vector<B>{B::MOON, B::JUPITER, B::VENUS, B::KETU}));
  std::size_t listed = 0;
  for (const auto& list : navamsa) listed += list.size();
  EXPECT_EQ(listed, CHART_BODY_COUNT);

  EXPECT_EQ(retrograde_bodies(chart),
            (std::vector<B>{B::MARS, B::MERCURY, B::JUPITER, B::VENUS, B::SATURN}));
  EXPECT_EQ(chart[B::MOON].nakshatra_idx, 2);
  EXPECT_EQ(chart[B::MOON].pada, 4);
}

TEST(BirthChartPlacements, NamesAndAbbreviations) {
  std::string abbreviations;
  for (ChartBody body : CHART_BODIES) abbreviations += std::string(chart_body_abbreviation(body));
  EXPECT_EQ(abbreviations, "AsSuMoMaMeJuVeSaRaKe");
  EXPECT_EQ(chart_body_name(ChartBody::ASCENDANT), "Ascendant");
  EXPECT_EQ(chart_body_name(ChartBody::KETU), "Ketu");
  EXPECT_EQ(sign_name(1), "Aries");
  EXPECT_EQ(sign_name(9), "Sagittarius");
  EXPECT_EQ(sign_name(12), "Pisces");
  EXPECT_THROW(sign_name(0), Error);
  EXPECT_THROW(sign_name(13), Error);
}

TEST(BirthChartPlacements, DegreeWithinTheSign) {
  const struct {
    double longitude;
    const char* text;
  } cases[] = {
      {0.0, "00\u00B000'00\""},
      {30.0, "00\u00B000'00\""},
      {45.5, "15\u00B030'00\""},
      {320.3241818, "20\u00B019'27\""},  // 20.3241818 deg = 20 19' 27.05"
      {59.99999, "29\u00B059'59\""},     // cut off, not rounded up to 30
      {std::nextafter(60.0, 0.0), "29\u00B059'59\""},
      {359.99999999999994, "29\u00B059'59\""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_degree_in_sign(c.longitude), c.text) << c.longitude;
}

}  // namespace
}  // namespace orvanel
