#include "atlas/data_folders.h"

#include "atlas/atlas.h"

namespace orvanel {

PlaceData place_data_for(const std::string& program_folder) {
  const std::string folder = program_folder.empty() ? std::string(".") : program_folder;
#ifdef _WIN32
  return {folder + "/share/orvanel/" + ATLAS_FILE_NAME, folder + "/share/zoneinfo"};
#else
  return {folder + "/../share/orvanel/" + ATLAS_FILE_NAME, "/usr/share/zoneinfo"};
#endif
}

}  // namespace orvanel
