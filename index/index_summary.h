#pragma once

#include <string>

#include "index/indexing.h"

namespace orvanel {

// What a pass did, in the lines the window and the command line show:
//   Total .jhd files: 18254
//   Indexed: 1240 new, 3 updated, 2 removed, 18004 unchanged; Failed: 5
//   8 indexed but can't be calculated
// Counts are written by `write_count` (the window groups them as the user's
// locale does), by format_integer when it is null.
std::string index_summary(const IndexCounts& counts,
                          std::string (*write_count)(long long) = nullptr);

}  // namespace orvanel
