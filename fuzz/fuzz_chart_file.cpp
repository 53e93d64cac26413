// The chart file reader as a whole on arbitrary bytes: it never throws, and
// it gives exactly what the two readers it stands for give on their own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "chart/chart_file.h"
#include "fuzz/fuzz_support.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const std::string path = fuzz::scratch_path("chart.jhd");
  fuzz::write_file(path, bytes);

  const ChartFileReading reading = read_chart_file(path);
  if (reading.record != process_file_indexing(path)) fuzz::fail("record differs");
  try {
    const BirthData birth = read_birth_data(path);
    if (!reading.birth || !(*reading.birth == birth)) {
      // NaN fields compare unequal to themselves; the readers refuse them.
      fuzz::fail("birth data differs");
    }
    if (!reading.birth_error.empty()) fuzz::fail("an error beside the birth data");
  } catch (const Error& error) {
    if (reading.birth) fuzz::fail("birth data where the reader refuses");
    if (reading.birth_error != error.what()) fuzz::fail("the error's text differs");
  }
  return 0;
}
