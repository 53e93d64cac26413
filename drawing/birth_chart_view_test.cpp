/*
 * Checks the picture labels, the positions table and the style names. Both chart tests use one
 * chart built from fixed longitudes, so no file is read and the expected signs follow from
 * arithmetic.
 */
#include "drawing/birth_chart_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvanel::drawing {
namespace {

BirthChart sample_chart() {
  BodyPositions positions;
  // A sign spans 30 degrees: 125.5 is four whole signs and 5.5 degrees, so the fifth sign, Leo, at
  // 05°30'.
  positions[Body::ASCENDANT] = 125.5;  // Leo, navamsa 2
  positions[Body::SUN] = 320.25;       // Aquarius
  positions[Body::MOON] = 60.5;        // Gemini
  positions[Body::MARS] = 271;         // Capricorn
  positions[Body::MERCURY] = 308;      // Aquarius
  positions[Body::JUPITER] = 67;       // Gemini
  positions[Body::VENUS] = 277;        // Capricorn
  positions[Body::SATURN] = 268.75;    // Sagittarius
  std::array<bool, CHART_BODY_COUNT> retrograde{};
  retrograde[static_cast<std::size_t>(ChartBody::MERCURY)] = true;
  retrograde[static_cast<std::size_t>(ChartBody::SATURN)] = true;
  // Rahu is given directly and Ketu lies opposite: 291.5 - 180 = 111.5, which is 21°30' in Cancer.
  return birth_chart_of(positions, {291.5, ketu_of(291.5)}, retrograde, NodeType::MEAN_NODE);
}

TEST(BirthChartView, PicturesListTheBodiesWithTheirMarks) {
  const BirthChart chart = sample_chart();
  const ChartPicture rasi = birth_chart_picture(chart, Division::RASI, "Boy");
  EXPECT_EQ(rasi.title, "Rasi");
  EXPECT_EQ(rasi.name, "Boy");
  EXPECT_EQ(rasi.ascendant_sign, 5);
  EXPECT_EQ(rasi.signs[4], (std::vector<std::string>{"As"}));
  EXPECT_EQ(rasi.signs[3], (std::vector<std::string>{"Ke"}));
  // Labels keep the order of the chart's bodies, not of longitude: the Sun at 320.25 comes before
  // Mercury at 308.
  EXPECT_EQ(rasi.signs[10], (std::vector<std::string>{"Su", "Me(R)"}));
  EXPECT_EQ(rasi.signs[9], (std::vector<std::string>{"Ma", "Ve", "Ra"}));
  EXPECT_EQ(rasi.signs[8], (std::vector<std::string>{"Sa(R)"}));
  EXPECT_EQ(rasi.signs[2], (std::vector<std::string>{"Mo", "Ju"}));

  const ChartPicture navamsa = birth_chart_picture(chart, Division::NAVAMSA, "Boy");
  EXPECT_EQ(navamsa.title, "Navamsa");
  EXPECT_EQ(navamsa.ascendant_sign, chart[ChartBody::ASCENDANT].navamsa_sign);
  for (ChartBody body : CHART_BODIES) {
    // Sign numbers start at 1 and the lists at 0. The expected sign comes from the chart itself,
    // so this checks where labels are put and not how the navamsa is calculated.
    const auto& labels = navamsa.signs[static_cast<std::size_t>(chart[body].navamsa_sign - 1)];
    std::string label(chart_body_abbreviation(body));
    if (chart[body].retrograde) label += "(R)";
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  }
}

TEST(BirthChartView, PositionRows) {
  const std::vector<PositionRow> rows = position_rows(sample_chart());
  ASSERT_EQ(rows.size(), CHART_BODY_COUNT);
  // A nakshatra spans 13°20' and a pada 3°20'. 125.5 is nine whole nakshatras and 5.5 degrees, so
  // the tenth, Magha, and its second pada.
  EXPECT_EQ(rows[0], (PositionRow{"Ascendant", "Leo", "05\u00B030'00\"", "Magha", "2", ""}));
  EXPECT_EQ(rows[1],
            (PositionRow{"Sun", "Aquarius", "20\u00B015'00\"", "Purva Bhadrapada", "1", ""}));
  EXPECT_EQ(rows[4],
            (PositionRow{"Mercury", "Aquarius", "08\u00B000'00\"", "Shatabhisha", "1", "(R)"}));
  EXPECT_EQ(rows[8][0], "Rahu");
  EXPECT_EQ(rows[9], (PositionRow{"Ketu", "Cancer", "21\u00B030'00\"", "Ashlesha", "2", ""}));
}

TEST(BirthChartView, StyleNames) {
  for (ChartStyle style : {ChartStyle::SOUTH_INDIAN, ChartStyle::NORTH_INDIAN}) {
    // Going from style to name and back has to return the same style.
    EXPECT_EQ(chart_style_named(chart_style_name(style)), style);
  }
  EXPECT_EQ(chart_style_name(ChartStyle::SOUTH_INDIAN), "south");
  EXPECT_EQ(chart_style_named("North"), std::nullopt);
  EXPECT_EQ(chart_style_named(""), std::nullopt);
}

}  // namespace
}  // namespace orvanel::drawing
