#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The atlas of birth places: the cities of the GeoNames list (15,000 people or
// more) that the build turns into a data file of ours, one city a line.
namespace orvanel {

inline constexpr const char* ATLAS_FILE_NAME = "cities.tsv";

struct Place {
  std::string name;          // "Chennai"
  std::string state;         // "Tamil Nadu"; may be empty
  std::string country;       // "India"
  std::string country_code;  // "IN"
  double lat = 0;            // degrees, positive north
  double lon = 0;            // degrees, positive east
  std::int64_t population = 0;
  std::string zone;  // IANA time-zone name, "Asia/Kolkata"
  // Its names in other languages and its former names: "Madras", "சென்னை".
  std::vector<std::string> other_names;

  friend bool operator==(const Place&, const Place&) = default;
};

// "Chennai, Tamil Nadu, India" (the state left out when empty or the same as the city).
std::string place_label(const Place& place);

struct Atlas {
  std::vector<Place> places;  // most populous first
  // Per place: name, state and country as compared (folded, see fold_name).
  std::vector<std::string> folded_names, folded_states, folded_countries;
  std::vector<std::vector<std::string>> folded_other_names;
};

// One place a line: name, state, country, country code, latitude, longitude,
// population, time zone and, if any, the other names separated by "|", all
// separated by tabs; lines starting with '#' are comments. Throws
// orvanel::Error when the file can't be read or a line is malformed. The places are put in order of
// population.
Atlas read_atlas(const std::string& path);
Atlas parse_atlas(std::string_view text, const std::string& origin);

// Lower case, accents dropped ("São Paulo" -> "sao paulo"), runs of white space
// one space, so that what is typed meets the atlas's spelling.
std::string fold_name(std::string_view text);

// A place offered for what is typed, and the other name of it that was
// typed ("Madras" for Chennai); empty when its own name was.
struct PlaceSuggestion {
  const Place* place = nullptr;
  std::string other_name;
};

// "Madras (Chennai), Tamil Nadu, India": the name typed, then the place's.
std::string suggestion_label(const PlaceSuggestion& suggestion);

// Places for what is typed so far: "Chen" or "Chennai, Ind" (each part after
// a comma narrows by the start of the state, the country or the country
// code), by their own names or their other names ("Madras", "München").
// Exact names before names that only start so, own names before other
// names; most populous first.
std::vector<PlaceSuggestion> suggest_places(const Atlas& atlas, std::string_view typed,
                                            std::size_t limit);

// The other name of `place` that the city part of `text` is, when it is not
// the place's own name ("Madras" for Chennai); empty otherwise.
std::string other_name_typed(const Atlas& atlas, const Place& place, std::string_view text);

// The most populous place named exactly so ("City", "City, Country" or
// "City, State, Country"; case and accents don't matter), by its own name or,
// when no place has that name, by an other name; nullptr when none.
const Place* find_place(const Atlas& atlas, std::string_view text);

// Every place find_place would take for `text`, most populous first (those
// of that own name, else those of that other name), so that a caller can
// tell when the name is in doubt.
std::vector<const Place*> find_places(const Atlas& atlas, std::string_view text);

// The labels of the places whose names are closest to the city part of
// `text`, for telling the user what the atlas has instead.
std::vector<std::string> nearest_place_names(const Atlas& atlas, std::string_view text,
                                             std::size_t count);

// The place nearest to a point; nullptr for an empty atlas.
const Place* nearest_place(const Atlas& atlas, double lat, double lon);

}  // namespace orvanel
