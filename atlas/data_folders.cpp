#include "atlas/data_folders.h"

#include "atlas/atlas.h"
#include "base/file_system.h"

namespace orvanel {

PlaceData place_data_for(const std::string& program_folder) {
  const std::string folder = program_folder.empty() ? std::string(".") : program_folder;
#ifdef _WIN32
  // Beside the program; or, installed into a bin folder, next to it.
  for (const std::string& root : {folder, folder + "/.."}) {
    const std::string atlas = root + "/share/orvanel/" + ATLAS_FILE_NAME;
    if (path_exists(atlas)) return {atlas, root + "/share/zoneinfo"};
  }
  return {folder + "/share/orvanel/" + ATLAS_FILE_NAME, folder + "/share/zoneinfo"};
#else
  return {folder + "/../share/orvanel/" + ATLAS_FILE_NAME, "/usr/share/zoneinfo"};
#endif
}

}  // namespace orvanel
