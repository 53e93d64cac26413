#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "atlas/atlas.h"
#include "muhurta/panchanga.h"

// Where the days are reckoned: a place of the atlas, or coordinates with the
// zone typed or that of the nearest atlas place, as for a new chart.
namespace orvanel::muhurta {

// Throws orvanel::Error naming the nearest names when the atlas has no such
// place, and when its zone file can't be read.
Site site_at_place(const Atlas& atlas, const std::string& zoneinfo_folder, std::string_view place);

// Throws orvanel::Error for a latitude or longitude out of range, and, with
// no zone given, when the atlas is empty or the zone file can't be read.
Site site_at_coordinates(const Atlas& atlas, const std::string& zoneinfo_folder, double lat,
                         double lon, std::optional<std::int64_t> zone_seconds_east);

}  // namespace orvanel::muhurta
