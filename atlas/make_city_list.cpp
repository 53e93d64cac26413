// Build tool: writes the cities of Debian's libgeonames (the GeoNames list of
// places with 15,000 people or more, each with its IANA time zone) as the
// atlas file of atlas/atlas.h, most populous first. Run on the build machine
// only; the program reads the file, on every system.
#include <geonames/geonames.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Row {
  std::string name, state, country, code, zone;
  double lat = 0, lon = 0;
  unsigned population = 0;
};

std::string text(const char* value) {
  std::string out = value == nullptr ? "" : value;
  // Tabs and line breaks would split the row.
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return out;
}

std::string number(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_city_list OUTPUT\n";
    return 2;
  }
  std::vector<Row> rows;
  const gint count = geonames_get_n_cities();
  for (gint i = 0; i < count; ++i) {
    GeonamesCity* city = geonames_get_city(i);
    if (city == nullptr) continue;
    rows.push_back({text(geonames_city_get_name(city)), text(geonames_city_get_state(city)),
                    text(geonames_city_get_country(city)),
                    text(geonames_city_get_country_code(city)),
                    text(geonames_city_get_timezone(city)), geonames_city_get_latitude(city),
                    geonames_city_get_longitude(city), geonames_city_get_population(city)});
    geonames_city_free(city);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.population != b.population ? a.population > b.population : a.name < b.name;
  });
  std::ofstream out(argv[1], std::ios::binary);
  out << "# Places of the GeoNames list (geonames.org, CC BY 4.0), from Debian's libgeonames.\n"
         "# name\tstate\tcountry\tcountry code\tlatitude\tlongitude\tpopulation\ttime zone\n";
  for (const Row& row : rows) {
    if (row.name.empty() || row.zone.empty()) continue;
    out << row.name << '\t' << row.state << '\t' << row.country << '\t' << row.code << '\t'
        << number(row.lat) << '\t' << number(row.lon) << '\t' << row.population << '\t' << row.zone
        << '\n';
  }
  out.close();
  if (!out) {
    std::cerr << "make_city_list: can't write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
