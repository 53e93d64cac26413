/*
 * Loads the table of places and answers name and position lookups on it. Typed text and atlas
 * names both go through fold_name, so they compare without regard to case, accents or spacing.
 * parse_atlas sorts the places by falling population and then builds the folded lists, which share
 * the places' indexes; the lookups rely on both that order and the matching indexes. Results hold
 * pointers into the atlas, so it must outlive them and stay unchanged.
 */
#include "atlas/atlas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "base/text.h"

namespace orvanel {

namespace {

// The unaccented lower-case letter of U+00C0 to U+017F and U+1E00 to U+1EFF;
// '*' keeps the character as it is.
constexpr std::string_view LATIN_1_AND_EXTENDED_A =
    "aaaaaaaceeeeiiiidnooooo*ouuuuytsaaaaaaaceeeeiiiidnooooo*ouuuuyty"
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkklllllll"
    "lllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// One character per code point, in order: 192 in the table above and 256 here. Leaving one out
// would shift every letter after it.
constexpr std::string_view LATIN_EXTENDED_ADDITIONAL =
    "aabbbbbbccddddddddddeeeeeeeeeeffgghhhhhhhhhhiiiikkkkkkllllllllmm"
    "mmmmnnnnnnnnoooooooopppprrrrrrrrssssssssssttttttttuuuuuuuuuuvvvv"
    "wwwwwwwwwwxxxxyyzzzzzzhtwy******aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeee"
    "eeeeeeeeiiiioooooooooooooooooooooooouuuuuuuuuuuuuuyyyyyyyy******";

// The offset from the start of the range picks the letter: U+00C9 is 9 past U+00C0 and gives 'e'.
// Characters outside both ranges give nothing, like those marked '*'.
std::optional<char> plain_letter(char32_t c) {
  std::optional<char> letter;
  if (c >= 0xC0 && c < 0x180) letter = LATIN_1_AND_EXTENDED_A[c - 0xC0];
  if (c >= 0x1E00 && c < 0x1F00) letter = LATIN_EXTENDED_ADDITIONAL[c - 0x1E00];
  if (letter == '*') return std::nullopt;
  return letter;
}

// Keeps empty parts, so "a,,b" gives three and an empty text gives one. There is always a first
// part, which callers take without checking. The parts are views into the text and must not
// outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// The city part and the folded, trimmed parts after it.
std::vector<std::string> folded_parts(std::string_view text) {
  std::vector<std::string> parts;
  for (const std::string_view part : split(text, ',')) parts.push_back(fold_name(part));
  return parts;
}

// substr stops at the end of a shorter text, which then compares unequal. An empty start fits
// everything.
bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A qualifier after the city: the state, the country or its code, whole or
// (for suggestions) begun.
bool qualifier_fits(const Atlas& atlas, std::size_t i, std::string_view qualifier, bool begun) {
  // A comma with nothing after it yet is fine while typing, but matches nothing in a finished
  // name.
  if (qualifier.empty()) return begun;
  // Qualifiers arrive folded to lower case, so the code has to be lowered before comparing.
  std::string code = atlas.places[i].country_code;
  std::transform(code.begin(), code.end(), code.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  // The names people write for two countries whose list names are long.
  if ((qualifier == "usa" && code == "us") || (qualifier == "uk" && code == "gb")) return true;
  if (qualifier == code) return true;
  // While typing, "tel" is enough for Telangana; a finished name needs the whole word.
  if (begun) {
    return starts_with(atlas.folded_states[i], qualifier) ||
           starts_with(atlas.folded_countries[i], qualifier);
  }
  return atlas.folded_states[i] == qualifier || atlas.folded_countries[i] == qualifier;
}

// Part 0 is the city, so checking starts at 1. All qualifiers must fit, in whatever order, and a
// city without qualifiers always passes.
bool qualifiers_fit(const Atlas& atlas, std::size_t i, const std::vector<std::string>& parts,
                    bool begun) {
  for (std::size_t p = 1; p < parts.size(); ++p) {
    if (!qualifier_fits(atlas, i, parts[p], begun)) return false;
  }
  return true;
}

// Levenshtein distance over bytes, which is enough for folded names.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // A single row is enough: after round i, row[j] is the distance between the first i bytes of a
  // and the first j bytes of b. "deli" and "delhi" are 1 apart.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because it is the diagonal neighbour of the next column.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// " São  Paulo " becomes "sao paulo". Bytes that don't decode are dropped, and letters without a
// plain form keep their own bytes.
std::string fold_name(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  bool space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    std::size_t invalid = 0;
    const std::optional<char32_t> c = decode_code_point(text, pos, invalid);
    if (!c) {
      pos += invalid;
      continue;
    }
    if (is_unicode_space(*c)) {
      // A space is only noted here and written ahead of the next kept character, so runs shrink to
      // one and spaces at either end vanish.
      space = !folded.empty();
      continue;
    }
    if (*c >= 0x300 && *c < 0x370) continue;  // combining accents
    if (space) folded += ' ';
    space = false;
    if (*c >= 'A' && *c <= 'Z') {
      folded += static_cast<char>(*c - 'A' + 'a');
    } else if (const std::optional<char> letter = plain_letter(*c)) {
      folded += *letter;
    } else {
      folded.append(text.substr(start, pos - start));
    }
  }
  return folded;
}

std::string place_label(const Place& place) {
  std::string label = place.name;
  // A state named like its city is left out: Delhi in Delhi, India reads "Delhi, India".
  if (!place.state.empty() && place.state != place.name) label += ", " + place.state;
  if (!place.country.empty()) label += ", " + place.country;
  return label;
}

Atlas parse_atlas(std::string_view text, const std::string& origin) {
  Atlas atlas;
  std::size_t line_number = 0;
  for (const std::string_view line : split_lines(text)) {
    // Counted before blank and comment lines are skipped, so an error names the line as an editor
    // shows it.
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = split(line, '\t');
    auto malformed = [&] {
      return Error("The atlas " + origin + " is damaged at line " + std::to_string(line_number));
    };
    // The ninth field, the other names, may be missing; the place's name may not be empty.
    if ((fields.size() != 8 && fields.size() != 9) || fields[0].empty()) throw malformed();
    Place place;
    place.name = std::string(fields[0]);
    place.state = std::string(fields[1]);
    place.country = std::string(fields[2]);
    place.country_code = std::string(fields[3]);
    const std::optional<double> lat = parse_decimal_number(fields[4]);
    const std::optional<double> lon = parse_decimal_number(fields[5]);
    const std::optional<std::int64_t> population = parse_whole_number(fields[6]);
    // Written as negated comparisons so that a NaN is refused too, since it fails every
    // comparison.
    if (!lat || !lon || !population || !(std::fabs(*lat) <= 90) || !(std::fabs(*lon) <= 180)) {
      throw malformed();
    }
    place.lat = *lat;
    place.lon = *lon;
    place.population = *population;
    place.zone = std::string(fields[7]);
    if (fields.size() == 9 && !fields[8].empty()) {
      for (const std::string_view name : split(fields[8], '|')) {
        if (!name.empty()) place.other_names.emplace_back(name);
      }
    }
    atlas.places.push_back(std::move(place));
  }
  // Must come before the folded lists are filled, or their indexes would point at other places.
  // Equal populations keep the file's order.
  std::stable_sort(atlas.places.begin(), atlas.places.end(),
                   [](const Place& a, const Place& b) { return a.population > b.population; });
  for (const Place& place : atlas.places) {
    atlas.folded_names.push_back(fold_name(place.name));
    atlas.folded_states.push_back(fold_name(place.state));
    atlas.folded_countries.push_back(fold_name(place.country));
    // Filled in the order of other_names, because lookups use an index found here to fetch the
    // original spelling there.
    std::vector<std::string>& others = atlas.folded_other_names.emplace_back();
    for (const std::string& name : place.other_names) others.push_back(fold_name(name));
  }
  return atlas;
}

Atlas read_atlas(const std::string& path) {
  InputFile file(path);
  if (!file.is_open()) throw Error("The atlas of places is missing: " + path);
  const std::optional<std::string> text = file.read_rest();
  if (!text) throw Error("Can't read the atlas of places " + path);
  return parse_atlas(*text, path);
}

std::string suggestion_label(const PlaceSuggestion& suggestion) {
  // A place found by another name shows both, as in "Bombay (Mumbai, Maharashtra, India)".
  if (suggestion.other_name.empty()) return place_label(*suggestion.place);
  return suggestion.other_name + " (" + place_label(*suggestion.place) + ")";
}

std::vector<PlaceSuggestion> suggest_places(const Atlas& atlas, std::string_view typed,
                                            std::size_t limit) {
  const std::vector<std::string> parts = folded_parts(typed);
  const std::string& city = parts.front();
  // Exact own names, exact other names, begun own names, begun other names.
  std::vector<PlaceSuggestion> kinds[4];
  if (city.empty()) return {};
  // Only exact matches count towards stopping early. Begun ones can't, since an exact name further
  // down the list goes ahead of them.
  for (std::size_t i = 0; i < atlas.places.size() && kinds[0].size() + kinds[1].size() < limit;
       ++i) {
    const std::string& name = atlas.folded_names[i];
    const bool own_begun = starts_with(name, city);
    if (own_begun && name.size() == city.size()) {
      if (qualifiers_fit(atlas, i, parts, true)) kinds[0].push_back({&atlas.places[i], {}});
      // A place whose own name matches exactly is not offered again under another name, even when
      // its qualifiers don't fit.
      continue;
    }
    std::optional<std::size_t> exact, begun;
    const std::vector<std::string>& others = atlas.folded_other_names[i];
    for (std::size_t n = 0; n < others.size() && !exact; ++n) {
      if (!starts_with(others[n], city)) continue;
      if (others[n].size() == city.size()) exact = n;
      // Keeps the first other name that begins with the text, while the loop goes on looking for
      // an exact one.
      if (!begun) begun = n;
    }
    if (!exact && !own_begun && !begun) continue;
    if (!qualifiers_fit(atlas, i, parts, true)) continue;
    const Place* place = &atlas.places[i];
    if (exact) {
      kinds[1].push_back({place, place->other_names[*exact]});
    } else if (own_begun) {
      kinds[2].push_back({place, {}});
    } else {
      kinds[3].push_back({place, place->other_names[*begun]});
    }
  }
  std::vector<PlaceSuggestion> shown;
  for (auto& kind : kinds) {
    for (PlaceSuggestion& suggestion : kind) {
      if (shown.size() == limit) return shown;
      shown.push_back(std::move(suggestion));
    }
  }
  return shown;
}

// Gives the other name in the atlas's spelling when that is what was typed, and an empty string
// for the place's own name or no match.
std::string other_name_typed(const Atlas& atlas, const Place& place, std::string_view text) {
  const std::string city = folded_parts(text).front();
  // The index comes from the address, so the place has to be an element of this atlas's own list,
  // not a copy.
  const auto i = static_cast<std::size_t>(&place - atlas.places.data());
  if (i >= atlas.places.size() || atlas.folded_names[i] == city) return {};
  const std::vector<std::string>& others = atlas.folded_other_names[i];
  for (std::size_t n = 0; n < others.size(); ++n) {
    if (others[n] == city) return place.other_names[n];
  }
  return {};
}

std::vector<const Place*> find_places(const Atlas& atlas, std::string_view text) {
  const std::vector<std::string> parts = folded_parts(text);
  std::vector<const Place*> found, by_other_name;
  if (parts.front().empty()) return found;
  for (std::size_t i = 0; i < atlas.places.size(); ++i) {
    const bool own = atlas.folded_names[i] == parts.front();
    const std::vector<std::string>& others = atlas.folded_other_names[i];
    // Once a place matches by its own name, matches by other names no longer count, so their lists
    // aren't searched.
    if (!own && (!found.empty() ||
                 std::find(others.begin(), others.end(), parts.front()) == others.end())) {
      continue;
    }
    if (!qualifiers_fit(atlas, i, parts, false)) continue;
    (own ? found : by_other_name).push_back(&atlas.places[i]);
  }
  // A place's own name before any other's name for it.
  return found.empty() ? by_other_name : found;
}

const Place* find_place(const Atlas& atlas, std::string_view text) {
  const std::vector<const Place*> found = find_places(atlas, text);
  // The first match is the most populous one, by the order parse_atlas gives the places.
  return found.empty() ? nullptr : found.front();
}

std::vector<std::string> nearest_place_names(const Atlas& atlas, std::string_view text,
                                             std::size_t count) {
  // Only the city part is compared; a state or country typed after it has no effect on the
  // distance.
  const std::string city = folded_parts(text).front();
  std::vector<std::pair<std::size_t, std::size_t>> scored;  // distance, place
  scored.reserve(atlas.places.size());
  for (std::size_t i = 0; i < atlas.places.size(); ++i) {
    scored.emplace_back(edit_distance(city, atlas.folded_names[i]), i);
  }
  // Places are in population order, so equal distances keep the larger first.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto& [distance, i] : scored) {
    if (names.size() == count) break;
    std::string label = place_label(atlas.places[i]);
    // Places with the same label take up one of the count, not several.
    if (std::find(names.begin(), names.end(), label) == names.end()) names.push_back(label);
  }
  return names;
}

// Returns null for an empty atlas. At equal distance the earlier, more populous place stays.
const Place* nearest_place(const Atlas& atlas, double lat, double lon) {
  constexpr double RADIANS = 3.14159265358979323846 / 180;
  const Place* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const Place& place : atlas.places) {
    // Haversine: the central angle's monotonic part is enough to compare.
    const double dlat = (place.lat - lat) * RADIANS;
    // Needs no care at the 180th meridian: 179 and -179 differ by 358 degrees, and the squared
    // sine of half that, 179, equals that of 1 degree.
    const double dlon = (place.lon - lon) * RADIANS;
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat * RADIANS) * std::cos(place.lat * RADIANS) * std::sin(dlon / 2) *
                         std::sin(dlon / 2);
    if (h < best) {
      best = h;
      nearest = &place;
    }
  }
  return nearest;
}

}  // namespace orvanel
