/*
 * Turns the counts of an indexing pass into a few lines of text for the user, adding the optional
 * lines only when their count is above zero.
 */
#include "index/index_summary.h"

#include <string>

#include "base/numbers.h"
#include "index/indexing.h"

namespace orvanel {

std::string index_summary(const IndexCounts& counts, std::string (*write_count)(long long)) {
  const auto number = [write_count](long long count) {
    return write_count != nullptr ? write_count(count) : format_integer(count);
  };
  std::string text;
  if (counts.total == 0) {
    text = "No .jhd files found in the selected folder.";
    if (counts.removed > 0) {
      text += "\nRemoved from the index: " + number(counts.removed);
    }
  } else {
    text = "Total .jhd files: " + number(counts.total) + "\nIndexed: " + number(counts.added) +
           " new, " + number(counts.updated) + " updated, " + number(counts.removed) +
           " removed, " + number(counts.unchanged) + " unchanged; Failed: " + number(counts.failed);
    if (counts.not_calculable > 0) {
      text += "\n" + number(counts.not_calculable) + " indexed but can't be calculated";
    }
  }
  // A folder that can't be opened is added to failures without raising failed, while a failed
  // chart or note does both, so the difference is the folders: 7 failures with 5 failed leave 2.
  const long long folders = static_cast<long long>(counts.failures.size()) - counts.failed;
  if (folders > 0) text += "\nFolders that can't be opened: " + number(folders);
  return text;
}

}  // namespace orvanel
