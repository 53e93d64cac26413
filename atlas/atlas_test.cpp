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

// The rows are deliberately not in order of population: the Hyderabad of 1,386,330 people stands
// before the one of 3,597,816, and the Paris of Texas before that of France. A result in the right
// order therefore shows that parsing sorted them. The first five rows end at the time zone and the
// last two go on to other names, so both forms of a line are read. Adding or resizing a row can
// change the expected lists in the tests below.
const std::string SMALL_ATLAS =
    "# name\tstate\tcountry\tcode\tlat\tlon\tpopulation\tzone\n"
    "Hyderabad\tSindh\tPakistan\tPK\t25.39242\t68.37366\t1386330\tAsia/Karachi\n"
    "Hyderabad\tTelangana\tIndia\tIN\t17.38405\t78.45636\t3597816\tAsia/Kolkata\n"
    "São Paulo\tSão Paulo\tBrazil\tBR\t-23.5475\t-46.63611\t10021295\tAmerica/Sao_Paulo\n"
    "Paris\tTexas\tUnited States of America\tUS\t33.66094\t-95.55551\t24782\tAmerica/Chicago\n"
    "Paris\tÎle-de-France\tFrance\tFR\t48.85341\t2.3488\t2138551\tEurope/Paris\n"
    "Chennai\tTamil Nadu\tIndia\tIN\t13.08784\t80.27847\t4328063\tAsia/Kolkata\t"
    "Madras|\u0B9A\u0BC6\u0BA9\u0BCD\u0BA9\u0BC8\n"
    "Munich\tBavaria\tGermany\tDE\t48.13743\t11.57549\t1260391\tEurope/Berlin\t"
    "Monaco di Baviera|München|Parigi\n";

TEST(Atlas, FindsTheMostPopulousPlaceOfAName) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  // Seven rows, since the "#" line is no place. ASSERT stops the test here on a wrong count, so
  // front() is not reached with an empty list.
  ASSERT_EQ(atlas.places.size(), 7u);
  EXPECT_EQ(atlas.places.front().name, "São Paulo");  // most populous first

  // The parts after the comma are tried as country, country code, state, and state with country.
  // "Paris, USA" has to work although the row holds "United States of America" and "US", so
  // neither field equals what is typed.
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
      // ASSERT rather than EXPECT, because the next line dereferences the pointer. The typed text
      // is added to each message to tell which row of the table failed.
      ASSERT_NE(place, nullptr) << c.typed;
      EXPECT_EQ(place->state, c.state) << c.typed;
    }
  }
}

TEST(Atlas, FindsEveryPlaceOfANameForACallerThatMustNotGuess) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  // States are compared because the places sharing a name here differ in their state, which makes
  // the order visible too.
  auto states = [&](std::string_view typed) {
    std::vector<std::string> out;
    for (const Place* place : find_places(atlas, typed)) out.push_back(place->state);
    return out;
  };
  EXPECT_EQ(states("Hyderabad"), (std::vector<std::string>{"Telangana", "Sindh"}));
  EXPECT_EQ(states("Hyderabad, India"), (std::vector<std::string>{"Telangana"}));
  EXPECT_EQ(states("paris"), (std::vector<std::string>{"Île-de-France", "Texas"}));
  EXPECT_TRUE(states("Hyder").empty());
  // Empty text must give no places, not the whole atlas.
  EXPECT_TRUE(states("").empty());
  // The first is the one find_place takes.
  EXPECT_EQ(find_places(atlas, "Paris").front(), find_place(atlas, "Paris"));
}

TEST(Atlas, SuggestsPlacesAsTheyAreTyped) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  // The default limit of 10 is above the seven places of the small atlas, so nothing is cut off
  // unless a case passes its own limit.
  auto labels = [&](std::string_view typed, std::size_t limit = 10) {
    std::vector<std::string> out;
    for (const PlaceSuggestion& s : suggest_places(atlas, typed, limit))
      out.push_back(place_label(*s.place));
    return out;
  };
  EXPECT_EQ(labels("hy"), (std::vector<std::string>{"Hyderabad, Telangana, India",
                                                    "Hyderabad, Sindh, Pakistan"}));
  EXPECT_EQ(labels("Hyderabad, Pak"), (std::vector<std::string>{"Hyderabad, Sindh, Pakistan"}));
  // "P" begins both Parises and also Munich's other name Parigi; a limit of 1 must keep the first
  // in rank, the Paris of 2,138,551 people.
  EXPECT_EQ(labels("P", 1), (std::vector<std::string>{"Paris, Île-de-France, France"}));
  // The state is São Paulo as well, so the label leaves it out.
  EXPECT_EQ(labels("são"), (std::vector<std::string>{"São Paulo, Brazil"}));
  EXPECT_TRUE(labels("x").empty());
}

// Other languages' names and former names find the place too, and a
// suggestion says both the name typed and the place's own; a place's own
// name comes before another's other name for it.
TEST(Atlas, FindsAPlaceByItsOtherNames) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  // The column `other` is read only when a place is found. It holds the atlas's spelling, not the
  // typed one: "MÜNCHEN" and "Munchen, DE" both give "München".
  const struct {
    const char* typed;
    const char* found;  // the place's own name; nullptr for none
    const char* other;  // the other name typed
  } cases[] = {
      {"Madras", "Chennai", "Madras"},
      {"madras, india", "Chennai", "Madras"},
      {"Madras, Germany", nullptr, ""},
      {"\u0B9A\u0BC6\u0BA9\u0BCD\u0BA9\u0BC8", "Chennai", "\u0B9A\u0BC6\u0BA9\u0BCD\u0BA9\u0BC8"},
      {"MÜNCHEN", "Munich", "München"},
      {"Munchen, DE", "Munich", "München"},
      {"Munich", "Munich", ""},
      {"Monaco di Baviera", "Munich", "Monaco di Baviera"},
      {"Parigi", "Munich", "Parigi"},  // contrived: no place's own name
      {"Paris", "Paris", ""},          // not Munich's other name
      {"Madr", nullptr, ""},
  };
  for (const auto& c : cases) {
    const Place* place = find_place(atlas, c.typed);
    if (c.found == nullptr) {
      EXPECT_EQ(place, nullptr) << c.typed;
      // Nothing was found, so there is no place to pass to other_name_typed, which takes a
      // reference.
      continue;
    }
    ASSERT_NE(place, nullptr) << c.typed;
    EXPECT_EQ(place->name, c.found) << c.typed;
    EXPECT_EQ(other_name_typed(atlas, *place, c.typed), c.other) << c.typed;
  }
  auto labels = [&](std::string_view typed) {
    std::vector<std::string> out;
    for (const PlaceSuggestion& s : suggest_places(atlas, typed, 10)) {
      out.push_back(suggestion_label(s));
    }
    return out;
  };
  EXPECT_EQ(labels("madr"), (std::vector<std::string>{"Madras (Chennai, Tamil Nadu, India)"}));
  // Folded, "Mün" is "mun", which begins both "munich" and "munchen". The place is offered once,
  // under its own name.
  EXPECT_EQ(labels("Mün"), (std::vector<std::string>{"Munich, Bavaria, Germany"}));
  // One letter more, "munc", no longer begins "munich", so only the other name matches and the
  // label shows it.
  EXPECT_EQ(labels("Münc"), (std::vector<std::string>{"München (Munich, Bavaria, Germany)"}));
  // Exact names first, own before other; then begun ones.
  EXPECT_EQ(labels("Par"), (std::vector<std::string>{"Paris, Île-de-France, France",
                                                     "Paris, Texas, United States of America",
                                                     "Parigi (Munich, Bavaria, Germany)"}));
  EXPECT_EQ(labels("Parigi"), (std::vector<std::string>{"Parigi (Munich, Bavaria, Germany)"}));
}

TEST(Atlas, NamesTheNearestPlacesForAMiss) {
  const Atlas atlas = parse_atlas(SMALL_ATLAS, "test");
  // "Chenai" lacks one n, so no name matches it exactly; the country after the comma is not part
  // of the name compared. Only the first of the two results is checked below.
  const std::vector<std::string> names = nearest_place_names(atlas, "Chenai, India", 2);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "Chennai, Tamil Nadu, India");
  // Hyderabad in Telangana lies about half a degree from this point in each direction, while
  // Chennai, the next nearest, is some four degrees south.
  EXPECT_EQ(nearest_place(atlas, 17.0, 78.0)->state, "Telangana");
}

TEST(Atlas, ADamagedLineIsRefusedWithItsNumber) {
  // Caught by hand rather than with EXPECT_THROW, because the text of the message is checked as
  // well.
  try {
    parse_atlas("# head\nChennai\tTamil Nadu\tIndia\tIN\tnorth\t80.2\t1\tAsia/Kolkata\n", "x.tsv");
    ADD_FAILURE() << "accepted";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "The atlas x.tsv is damaged at line 2");
  }
  // Here the fields are too few: two of the eight required.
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
  // The names people type: former names, and the names of other languages
  // (libgeonames-common's catalogues), in their own scripts too.
  const std::pair<const char*, const char*> names[] = {
      {"Madras", "Chennai"},
      {"Bombay", "Mumbai"},
      {"Calcutta", "Kolkata"},
      {"Bangalore, India", "Bengaluru"},
      {"Poona", "Pune"},
      {"Baroda", "Vadodara"},
      {"Thiruvananthapuram", "Trivandrum"},
      {"Calicut", "Kozhikode"},
      {"Cochin", "Kochi"},
      {"Benares", "Varanasi"},
      {"Simla", "Shimla"},
      {"München", "Munich"},
      {"Köln", "Cologne"},
      {"\u0B9A\u0BC6\u0BA9\u0BCD\u0BA9\u0BC8", "Chennai"},                      // Tamil
      {"\u092E\u0941\u092E\u094D\u092C\u0908", "Mumbai"},                       // Hindi
      {"\u0C39\u0C48\u0C26\u0C30\u0C3E\u0C2C\u0C3E\u0C26\u0C41", "Hyderabad"},  // Telugu
  };
  // The expected name is the one the list itself uses, which may be the older one:
  // make_city_list.cpp has Trivandrum as the former name, but adds whichever of the two the row
  // lacks, so Thiruvananthapuram leads to Trivandrum here.
  for (const auto& [typed, name] : names) {
    const Place* place = find_place(atlas, typed);
    ASSERT_NE(place, nullptr) << typed;
    EXPECT_EQ(place->name, name) << typed;
  }
}

#ifdef _WIN32
// The tree has bin and share side by side, with the atlas only under share/orvanel. An empty file
// is enough, as place_data_for asks only whether the path exists.
TEST(Atlas, OnWindowsTheDataIsBesideTheProgramOrNextToItsBinFolder) {
  testing::TempDir root;
  testing::make_folder(root / "bin");
  testing::make_folder(root / "share");
  testing::make_folder(testing::child(root / "share", "orvanel"));
  testing::write_file(testing::child(testing::child(root / "share", "orvanel"), ATLAS_FILE_NAME),
                      "");
  // bin/share/orvanel holds no atlas, so the search goes on to the second root, bin/.. .
  const PlaceData installed = place_data_for(root / "bin");
  EXPECT_TRUE(path_exists(installed.atlas_file)) << installed.atlas_file;
  // The path is compared as text and keeps its "/..", since place_data_for joins strings without
  // resolving them. The zoneinfo folder is never created here; it follows from where the atlas was
  // found.
  EXPECT_EQ(installed.zoneinfo_folder, root / "bin" + "/../share/zoneinfo");
  // With the root itself as the program's folder, the atlas is found at the first try and no "/.."
  // appears.
  const PlaceData beside = place_data_for(root.str());
  EXPECT_EQ(beside.zoneinfo_folder, root.str() + "/share/zoneinfo");
}
#endif

}  // namespace
}  // namespace orvanel
