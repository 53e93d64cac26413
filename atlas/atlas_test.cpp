// The atlas: reading our city list, finding what is typed, and the names
// offered when a place is not in it.
#include "atlas/atlas.h"

#include <gtest/gtest.h>

#include "atlas/data_folders.h"
#include "base/error.h"
#include "base/file_system.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

const std::string SMALL_ATLAS =
    "# name\tstate\tcountry\tcode\tlat\tlon\tpopulation\tzone\n"
    "Hyderabad\tSindh\tPakistan\tPK\t25.39242\t68.37366\t1386330\tAsia/Karachi\n"
    "Hyderabad\tTelangana\tIndia\tIN\t17.38405\t78.45636\t3597816\tAsia/Kolkata\n"
    "São Paulo\tSão Paulo\tBrazil\tBR\t-23.5475\t-46.63611\t10021295\tAmerica/Sao_Paulo\n"
    "Paris\tTexas\tUnited States of America\tUS\t33.66094\t-95.55551\t24782\tAmerica/Chicago\n"
    "Paris\tÎle-de-France\tFrance\tFR\t48.85341\t2.3488\t2138551\tEurope/Paris\n"
    "Chennai\tTamil Nadu\tIndia\tIN\t13.08784\t80.27847\t4328063\tAsia/Kolkata\n";

TEST(Atlas, FindsTheMostPopulousPlaceOfAName) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  ASSERT_EQ(atlas.places.size(), 6u);
  EXPECT_EQ(atlas.places.front().name, "São Paulo");  // most populous first

  const struct {
    const char* typed;
    const char* state;  // of the place found; nullptr for none
  } cases[] = {
      {"Hyderabad", "Telangana"},
      {"hyderabad, pakistan", "Sindh"},
      {"Hyderabad, PK", "Sindh"},
      {"Hyderabad, Sindh, Pakistan", "Sindh"},
      {"  paris ", "Île-de-France"},
      {"Paris, USA", "Texas"},
      {"Paris, Texas", "Texas"},
      {"Sao Paulo", "São Paulo"},
      {"Hyderabad, France", nullptr},
      {"Hyder", nullptr},  // a name only begun is no place
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const Place* place = find_place(atlas, c.typed);
    if (c.state == nullptr) {
      EXPECT_EQ(place, nullptr) << c.typed;
    } else {
      ASSERT_NE(place, nullptr) << c.typed;
      EXPECT_EQ(place->state, c.state) << c.typed;
    }
  }
}

TEST(Atlas, FindsEveryPlaceOfANameForACallerThatMustNotGuess) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  auto states = [&](std::string_view typed) {
    std::vector<std::string> out;
    for (const Place* place : find_places(atlas, typed)) out.push_back(place->state);
    return out;
  };
  EXPECT_EQ(states("Hyderabad"), (std::vector<std::string>{"Telangana", "Sindh"}));
  EXPECT_EQ(states("Hyderabad, India"), (std::vector<std::string>{"Telangana"}));
  EXPECT_EQ(states("paris"), (std::vector<std::string>{"Île-de-France", "Texas"}));
  EXPECT_TRUE(states("Hyder").empty());
  EXPECT_TRUE(states("").empty());
  // The first is the one find_place takes.
  EXPECT_EQ(find_places(atlas, "Paris").front(), find_place(atlas, "Paris"));
}

TEST(Atlas, SuggestsPlacesAsTheyAreTyped) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  auto labels = [&](std::string_view typed, std::size_t limit = 10) {
    std::vector<std::string> out;
    for (const Place* place : suggest_places(atlas, typed, limit))
      out.push_back(place_label(*place));
    return out;
  };
  EXPECT_EQ(labels("hy"), (std::vector<std::string>{"Hyderabad, Telangana, India",
                                                    "Hyderabad, Sindh, Pakistan"}));
  EXPECT_EQ(labels("Hyderabad, Pak"), (std::vector<std::string>{"Hyderabad, Sindh, Pakistan"}));
  EXPECT_EQ(labels("P", 1), (std::vector<std::string>{"Paris, Île-de-France, France"}));
  EXPECT_EQ(labels("são"), (std::vector<std::string>{"São Paulo, Brazil"}));
  EXPECT_TRUE(labels("x").empty());
}

TEST(Atlas, NamesTheNearestPlacesForAMiss) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  const std::vector<std::string> names = nearest_place_names(atlas, "Chenai, India", 2);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "Chennai, Tamil Nadu, India");
  EXPECT_EQ(nearest_place(atlas, 17.0, 78.0)->state, "Telangana");
}

TEST(Atlas, ADamagedLineIsRefusedWithItsNumber) {
  try {
    parse_atlas("# head\nChennai\tTamil Nadu\tIndia\tIN\tnorth\t80.2\t1\tAsia/Kolkata\n", "x.tsv");
    ADD_FAILURE() << "accepted";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "The atlas x.tsv is damaged at line 2");
  }
  EXPECT_THROW(parse_atlas("Chennai\tIndia\n", "x.tsv"), Error);
  EXPECT_THROW(read_atlas("no-such-atlas.tsv"), Error);
}

TEST(Atlas, TheBuiltAtlasHasTheCitiesOfTheGeoNamesList) {
  const Atlas atlas = read_atlas(ORVANEL_TEST_ATLAS);
  EXPECT_GT(atlas.places.size(), 20000u);
  const Place* chennai = find_place(atlas, "Chennai, India");
  ASSERT_NE(chennai, nullptr);
  EXPECT_EQ(chennai->zone, "Asia/Kolkata");
  EXPECT_NEAR(chennai->lat, 13.08, 0.05);
  EXPECT_NEAR(chennai->lon, 80.27, 0.05);
  const Place* new_york = find_place(atlas, "New York, USA");
  ASSERT_NE(new_york, nullptr);
  EXPECT_EQ(new_york->zone, "America/New_York");
}

#ifdef _WIN32
TEST(Atlas, OnWindowsTheDataIsBesideTheProgramOrNextToItsBinFolder) {
  testing::TempDir root;
  testing::make_folder(root / "bin");
  testing::make_folder(root / "share");
  testing::make_folder(testing::child(root / "share", "orvanel"));
  testing::write_file(testing::child(testing::child(root / "share", "orvanel"), ATLAS_FILE_NAME),
                      "");
  const PlaceData installed = place_data_for(root / "bin");
  EXPECT_TRUE(path_exists(installed.atlas_file)) << installed.atlas_file;
  EXPECT_EQ(installed.zoneinfo_folder, root / "bin" + "/../share/zoneinfo");
  const PlaceData beside = place_data_for(root.str());
  EXPECT_EQ(beside.zoneinfo_folder, root.str() + "/share/zoneinfo");
}
#endif

}  // namespace
}  // namespace orvanel
