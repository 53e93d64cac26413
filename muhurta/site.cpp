/*
 * Builds the Site that the day calculations run on, from a named atlas place or from typed
 * coordinates. Both paths fill in the label, latitude and longitude. The zone is read from a zone
 * history file unless the caller gives a fixed offset, which leaves the atlas unused.
 */
#include "muhurta/site.h"

#include <cmath>

#include "atlas/time_zone.h"
#include "base/error.h"
#include "base/numbers.h"

namespace orvanel::muhurta {

Site site_at_place(const Atlas& atlas, const std::string& zoneinfo_folder, std::string_view place) {
  const Place* found = find_place(atlas, place);
  if (found == nullptr) {
    std::string names;
    for (const std::string& name : nearest_place_names(atlas, place, 5)) names += "\n  " + name;
    throw Error("The atlas has no place \"" + std::string(place) +
                "\". The nearest names:" + names);
  }
  Site site;
  site.label = place_label(*found);
  site.lat = found->lat;
  site.lon = found->lon;
  site.zone = read_zone_history(zoneinfo_folder, found->zone);
  return site;
}

Site site_at_coordinates(const Atlas& atlas, const std::string& zoneinfo_folder, double lat,
                         double lon, std::optional<std::int64_t> zone_seconds_east) {
  // The finite test is needed because NaN compares false with everything and would slip past the
  // range test alone.
  if (!std::isfinite(lat) || std::fabs(lat) > 90) {
    throw Error("The latitude " + format_shortest(lat) + " is not between -90 and 90 degrees.");
  }
  if (!std::isfinite(lon) || std::fabs(lon) > 180) {
    throw Error("The longitude " + format_shortest(lon) + " is not between -180 and 180 degrees.");
  }
  Site site;
  site.lat = lat;
  site.lon = lon;
  site.label = format_shortest(std::fabs(lat)) + (lat < 0 ? " S, " : " N, ") +
               format_shortest(std::fabs(lon)) + (lon < 0 ? " W" : " E");
  if (zone_seconds_east) {
    site.fixed_offset = *zone_seconds_east;
    return site;
  }
  // The nearest place lends its zone and nothing else; the site keeps the typed coordinates and
  // their label.
  const Place* nearest = nearest_place(atlas, lat, lon);
  if (nearest == nullptr) throw Error("Give the zone: the atlas has no places.");
  site.zone = read_zone_history(zoneinfo_folder, nearest->zone);
  return site;
}

}  // namespace orvanel::muhurta
