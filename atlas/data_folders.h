#pragma once

#include <string>

// Where the atlas and the time-zone data are found.
namespace orvanel {

struct PlaceData {
  std::string atlas_file;       // the city list (atlas/atlas.h)
  std::string zoneinfo_folder;  // compiled time-zone files (atlas/time_zone.h)
};

// For a program in `program_folder`: on Windows both beside the program
// (share/orvanel/cities.tsv and share/zoneinfo), or next to its bin folder
// when only that holds them; elsewhere the atlas in the
// share/orvanel folder next to the program's bin folder (as installed, and as
// the build lays it out) and the system's time-zone data.
PlaceData place_data_for(const std::string& program_folder);

}  // namespace orvanel
