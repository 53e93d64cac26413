#include "testing/temp_dir.h"

namespace orvanel::testing {

// Here rather than in the header: only this library knows the folder.
std::string testdata(std::string_view name) {
  return (std::filesystem::path(ORVANEL_TESTDATA_DIR) / name).string();
}

}  // namespace orvanel::testing
