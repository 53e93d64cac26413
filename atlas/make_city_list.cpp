// Build tool: writes the cities of Debian's libgeonames (the GeoNames list of
// places with 15,000 people or more, each with its IANA time zone) as the
// atlas file of atlas/atlas.h, most populous first. Each city's other names
// come from libgeonames-common's catalogues (one per language, mapping a
// GeoNames id to the city's name there) and from a short table of the former
// names people still use. Run on the build machine only; the program reads
// the file, on every system.
#include <dirent.h>
#include <geonames/geonames.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
  std::string id, name, state, country, code, zone;
  double lat = 0, lon = 0;
  unsigned population = 0;
  std::set<std::string> other_names;
};

std::string text(const char* value) {
  std::string out = value == nullptr ? "" : value;
  // Tabs and line breaks would split the row, "|" the other names.
  std::replace_if(
      out.begin(), out.end(),
      [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == '|'; }, ' ');
  return out;
}

// Former names still in use, with the country: the name in the list is
// either of the two, and the other is added to it.
struct FormerName {
  const char* former;
  const char* current;
  const char* country_code;
};
constexpr FormerName FORMER_NAMES[] = {
    {"Madras", "Chennai", "IN"},
    {"Bombay", "Mumbai", "IN"},
    {"Calcutta", "Kolkata", "IN"},
    {"Bangalore", "Bengaluru", "IN"},
    {"Poona", "Pune", "IN"},
    {"Baroda", "Vadodara", "IN"},
    {"Trivandrum", "Thiruvananthapuram", "IN"},
    {"Calicut", "Kozhikode", "IN"},
    {"Cochin", "Kochi", "IN"},
    {"Benares", "Varanasi", "IN"},
    {"Banaras", "Varanasi", "IN"},
    {"Simla", "Shimla", "IN"},
    {"Mangaluru", "Mangalore", "IN"},
    {"Mysuru", "Mysore", "IN"},
    {"Belagavi", "Belgaum", "IN"},
    {"Kalaburagi", "Gulbarga", "IN"},
    {"Gurugram", "Gurgaon", "IN"},
    {"Pondicherry", "Puducherry", "IN"},
    {"Allahabad", "Prayagraj", "IN"},
    {"Cawnpore", "Kanpur", "IN"},
    {"Trichinopoly", "Tiruchirappalli", "IN"},
    {"Trichy", "Tiruchirappalli", "IN"},
    {"Tanjore", "Thanjavur", "IN"},
    {"Jubbulpore", "Jabalpur", "IN"},
    {"Ootacamund", "Ooty", "IN"},
    {"Panaji", "Panjim", "IN"},
    {"Gauhati", "Guwahati", "IN"},
    {"Vizag", "Visakhapatnam", "IN"},
    {"Orissa", "Odisha", "IN"},
    {"Dacca", "Dhaka", "BD"},
    {"Chattogram", "Chittagong", "BD"},
    {"Rangoon", "Yangon", "MM"},
    {"Saigon", "Ho Chi Minh City", "VN"},
    {"Peking", "Beijing", "CN"},
};

std::uint32_t word_at(const std::string& data, std::size_t at, bool swapped) {
  if (at + 4 > data.size()) return 0;
  std::uint32_t w = 0;
  std::memcpy(&w, data.data() + at, 4);
  if (swapped) w = __builtin_bswap32(w);
  return w;
}

// The entries of a GNU message catalogue (.mo): original to translation.
std::vector<std::pair<std::string, std::string>> catalogue_entries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string data = read.str();
  std::vector<std::pair<std::string, std::string>> entries;
  const std::uint32_t magic = word_at(data, 0, false);
  if (magic != 0x950412de && magic != 0xde120495) return entries;
  const bool swapped = magic == 0xde120495;
  const std::uint32_t count = word_at(data, 8, swapped);
  const std::uint32_t originals = word_at(data, 12, swapped);
  const std::uint32_t translations = word_at(data, 16, swapped);
  const auto string_at = [&](std::uint32_t table, std::uint32_t i) {
    const std::uint32_t length = word_at(data, table + 8 * i, swapped);
    const std::uint32_t offset = word_at(data, table + 8 * i + 4, swapped);
    if (std::size_t{offset} + length > data.size()) return std::string();
    return data.substr(offset, length);
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.emplace_back(string_at(originals, i), string_at(translations, i));
  }
  return entries;
}

// Every language's name of each city, by GeoNames id. A catalogue name such
// as "Chennai - சென்னை" gives both of its halves.
std::map<std::string, std::set<std::string>> catalogue_names(const std::string& locale_folder) {
  std::map<std::string, std::set<std::string>> names;
  DIR* folder = opendir(locale_folder.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = locale_folder + "/" + entry->d_name + "/LC_MESSAGES/geonames.mo";
    for (auto& [id, name] : catalogue_entries(path)) {
      if (id.empty() || name.empty()) continue;
      std::set<std::string>& of_city = names[id];
      const std::size_t dash = name.find(" - ");
      if (dash != std::string::npos) {
        of_city.insert(text(name.substr(0, dash).c_str()));
        of_city.insert(text(name.substr(dash + 3).c_str()));
      } else {
        of_city.insert(text(name.c_str()));
      }
    }
  }
  closedir(folder);
  return names;
}

std::string number(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: make_city_list OUTPUT [LOCALE-FOLDER]\n";
    return 2;
  }
  const std::map<std::string, std::set<std::string>> other_names =
      catalogue_names(argc == 3 ? argv[2] : "/usr/share/locale");
  std::vector<Row> rows;
  const gint count = geonames_get_n_cities();
  for (gint i = 0; i < count; ++i) {
    GeonamesCity* city = geonames_get_city(i);
    if (city == nullptr) continue;
    // A city is a tuple whose first member is its GeoNames id.
    std::string id;
    if (g_variant_is_of_type(city, G_VARIANT_TYPE_TUPLE) && g_variant_n_children(city) > 0) {
      GVariant* first = g_variant_get_child_value(city, 0);
      if (g_variant_is_of_type(first, G_VARIANT_TYPE_STRING)) {
        id = g_variant_get_string(first, nullptr);
      }
      g_variant_unref(first);
    }
    rows.push_back({id,
                    text(geonames_city_get_name(city)),
                    text(geonames_city_get_state(city)),
                    text(geonames_city_get_country(city)),
                    text(geonames_city_get_country_code(city)),
                    text(geonames_city_get_timezone(city)),
                    geonames_city_get_latitude(city),
                    geonames_city_get_longitude(city),
                    geonames_city_get_population(city),
                    {}});
    geonames_city_free(city);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.population != b.population ? a.population > b.population : a.name < b.name;
  });
  for (Row& row : rows) {
    const auto found = other_names.find(row.id);
    if (found != other_names.end()) row.other_names = found->second;
  }
  for (const FormerName& former : FORMER_NAMES) {
    // The most populous city of the country with either name.
    for (Row& row : rows) {
      if (row.code != former.country_code) continue;
      if (row.name == former.current || row.name == former.former) {
        row.other_names.insert(row.name == former.current ? former.former : former.current);
        break;
      }
    }
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "# Places of the GeoNames list (geonames.org, CC BY 4.0), from Debian's libgeonames.\n"
         "# name\tstate\tcountry\tcountry code\tlatitude\tlongitude\tpopulation\ttime zone"
         "\tother names\n";
  for (const Row& row : rows) {
    if (row.name.empty() || row.zone.empty()) continue;
    out << row.name << '\t' << row.state << '\t' << row.country << '\t' << row.code << '\t'
        << number(row.lat) << '\t' << number(row.lon) << '\t' << row.population << '\t' << row.zone
        << '\t';
    bool first = true;
    for (const std::string& name : row.other_names) {
      if (name.empty() || name == row.name) continue;
      out << (first ? "" : "|") << name;
      first = false;
    }
    out << '\n';
  }
  out.close();
  if (!out) {
    std::cerr << "make_city_list: can't write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
