// The whole indexing pass over a small tree made from the input: chart files
// and notes of any bytes, in a few folders. It never fails but with the
// database, its counts add up, the index then holds one row for each chart
// indexed, and a second pass over the unchanged tree reads nothing again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"

using namespace orvanel;

namespace {

const char* const FOLDERS[] = {"", "a/", "a/b/", "c d/"};
const char* const NAMES[] = {"x", "y", "Z", "x.jhd", "\xE0\xA4\xB0", "n"};

bool counts_add_up(const IndexCounts& c) {
  return c.total == c.indexed + c.failed && c.indexed == c.added + c.updated + c.unchanged &&
         c.not_calculable <= c.indexed && !c.cancelled &&
         static_cast<long long>(c.failures.size()) >= c.failed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  namespace fs = std::filesystem;
  const std::string root = fuzz::scratch_path("tree");
  const std::string db_path = fuzz::scratch_path("index.db");
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::remove(db_path, ignored);
  fs::create_directories(root + "/a/b", ignored);
  fs::create_directories(root + "/c d", ignored);

  const int files = input.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < files; ++i) {
    const std::string folder = FOLDERS[input.ConsumeIntegralInRange<std::size_t>(0, 3)];
    const std::string name = NAMES[input.ConsumeIntegralInRange<std::size_t>(0, 5)];
    const bool note = input.ConsumeBool();
    fuzz::write_file(root + "/" + folder + name + (note ? ".txt" : ".jhd"),
                     input.ConsumeRandomLengthString(600));
  }

  Database db = open_index_database(db_path);
  create_db_tables(db);
  // Rows are kept for the charts indexed and for those whose note failed.
  const auto rows_fit = [&](const IndexCounts& c) {
    const auto rows = static_cast<long long>(search(db, {}).size());
    return rows >= c.indexed && rows <= c.total;
  };
  IndexingHooks hooks;
  hooks.readers = input.ConsumeBool() ? 1 : 3;
  const IndexCounts first = run_indexing_pass(db, root, false, hooks);
  if (!counts_add_up(first) || !rows_fit(first)) fuzz::fail("the first pass's counts don't add up");
  if (first.added != first.indexed) fuzz::fail("a first pass found charts already there");

  const IndexCounts second = run_indexing_pass(db, root, false, hooks);
  if (!counts_add_up(second) || !rows_fit(second)) {
    fuzz::fail("the second pass's counts don't add up");
  }
  if (second.total != first.total || second.indexed != first.indexed || second.added != 0 ||
      second.removed != 0) {
    fuzz::fail("a second pass over the same tree changed the index");
  }

  fs::remove_all(root + "/a", ignored);
  const IndexCounts third = run_indexing_pass(db, root, false, hooks);
  if (!counts_add_up(third) || !rows_fit(third)) fuzz::fail("the third pass's counts don't add up");
  if (third.added != 0 || third.total > first.total) fuzz::fail("a pass found charts never made");
  return 0;
}
