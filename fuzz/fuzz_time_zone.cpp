// Zone files (TZif) as a damaged or hostile zoneinfo folder may hold them:
// read or refused with an orvanel::Error, never a crash, a hang or a read
// past the file; and what is read answers every question about it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "atlas/time_zone.h"
#include "base/error.h"
#include "fuzz/fuzz_support.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::int64_t moment = input.ConsumeIntegral<std::int64_t>();
  const int year = input.ConsumeIntegralInRange<int>(-5000, 10000);
  const int month = input.ConsumeIntegralInRange<int>(1, 12);
  const int day = input.ConsumeIntegralInRange<int>(1, 28);
  const int hour = input.ConsumeIntegralInRange<int>(0, 23);
  const int minute = input.ConsumeIntegralInRange<int>(0, 59);
  const double lon_east = input.ConsumeFloatingPointInRange<double>(-180, 180);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  {
    std::ofstream file(fuzz::scratch_path("Fuzz_Zone"), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ZoneHistory zone;
  try {
    zone = read_zone_history(fuzz::scratch_dir().str(), "Fuzz_Zone");
  } catch (const Error&) {
    return 0;  // refused: fine
  }
  if (zone.offset_from.size() != zone.changes.size()) fuzz::fail("a change without its offset");
  for (const std::size_t index : zone.offset_from) {
    if (index >= zone.offsets.size()) fuzz::fail("a change names an offset that isn't there");
  }
  try {
    const ZoneOffset now = offset_at(zone, moment);
    if (zone_offset_words(now).empty()) fuzz::fail("an offset without words");
    const LocalTimeZone local = zone_at_local_time(zone, moment / 2);
    if (local.kind != LocalTimeZone::Kind::UNIQUE && zone_offset_words(local.second).empty()) {
      fuzz::fail("a second offset without words");
    }
    const LocalTimeZone birth = zone_at_birth(zone, year, month, day, hour, minute, 0, lon_east);
    (void)clock_time_doubt(birth, zone.name, year, month, day, hour, minute, 0);
  } catch (const Error&) {
    // A rule text that can't be read is refused when it is used.
  }
  return 0;
}
