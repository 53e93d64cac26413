// The index reader on arbitrary bytes: it must never fail, and it must give
// what reading the file whole gives, wherever the chunk boundaries fall.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chart/chart_file.h"
#include "fuzz/fuzz_support.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const std::string path = fuzz::scratch_path("chart.jhd");

  fuzz::write_file(path, bytes);
  const std::optional<ChartIndexRecord> as_is = process_file_indexing(path);

  fuzz::write_file(path, fuzz::whole_file_lines(bytes, 14));
  if (process_file_indexing(path) != as_is)
    fuzz::fail("index record differs from reading the file whole");

  // Costly (64 KB more to read), so only for one input in 32.
  const std::size_t hash = fuzz::mix(bytes);
  if ((hash & 31) == 0) {
    fuzz::write_file(path, fuzz::shifted_across_chunk(bytes, hash % (size + 1), (hash >> 20) & 1));
    if (process_file_indexing(path) != as_is)
      fuzz::fail("index record depends on where a chunk ends");
  }

  if (as_is) {
    if (as_is->fullpath != path || as_is->filename != "chart.jhd" || as_is->chartname != "chart") {
      fuzz::fail("index record names the wrong file");
    }
    if (as_is->minute < 0 || as_is->minute > 59) fuzz::fail("minute out of 0..59");
  }
  return 0;
}
