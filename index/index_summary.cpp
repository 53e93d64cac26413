#include <string>

#include "base/numbers.h"
#include "index/chart_index.h"

namespace orvanel {

std::string index_summary(const IndexCounts& counts) {
  std::string text;
  if (counts.total == 0) {
    text = "No .jhd files found in the selected folder.";
    if (counts.removed > 0) {
      text += "\nRemoved from the index: " + format_integer(counts.removed);
    }
  } else {
    text = "Total .jhd files: " + format_integer(counts.total) +
           "\nIndexed: " + format_integer(counts.added) + " new, " +
           format_integer(counts.updated) + " updated, " + format_integer(counts.removed) +
           " removed, " + format_integer(counts.unchanged) +
           " unchanged; Failed: " + format_integer(counts.failed);
    if (counts.not_calculable > 0) {
      text += "\n" + format_integer(counts.not_calculable) + " indexed but can't be calculated";
    }
  }
  const long long folders = static_cast<long long>(counts.failures.size()) - counts.failed;
  if (folders > 0) text += "\nFolders that can't be opened: " + format_integer(folders);
  return text;
}

}  // namespace orvanel
