// The chart computation from any numbers a chart file can hold (date, time,
// zone, longitude, latitude): it gives a chart or throws orvanel::Error,
// whatever the refusal the checks without the ephemeris foresee is given
// the same way, and a chart's longitudes are real angles.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/chart_file.h"
#include "chart/person_chart.h"
#include "fuzz/fuzz_support.h"

using namespace orvanel;

namespace {

bool is_angle(double degrees) { return std::isfinite(degrees) && degrees >= 0 && degrees < 360; }

std::string number(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return format_shortest(input.ConsumeFloatingPoint<double>());
    case 1:
      return format_shortest(input.ConsumeFloatingPointInRange(-200.0, 200.0));
    case 2:
      return format_integer(input.ConsumeIntegral<std::int32_t>());
    default:
      return input.ConsumeRandomLengthString(24);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    setup_ephemeris();
    return true;
  }();
  (void)ready;
  FuzzedDataProvider input(data, size);
  static const std::string path = fuzz::scratch_path("chart.jhd");
  std::string text;
  text += format_integer(input.ConsumeIntegralInRange(-2, 14)) + "\n";  // month
  text += format_integer(input.ConsumeIntegralInRange(-1, 32)) + "\n";  // day
  text += (input.ConsumeBool() ? format_integer(input.ConsumeIntegralInRange(-10, 10010))
                               : number(input)) +
          "\n";
  for (int i = 0; i < 4; ++i) text += number(input) + "\n";  // time, zone, longitude, latitude
  text += "0\n0\n1\n0\n105\nPlace\nCountry\n";
  fuzz::write_file(path, text);

  const ChartFileReading reading = read_chart_file(path);
  const std::optional<std::string> refusal =
      reading.birth ? calculation_refusal(path, *reading.birth) : std::nullopt;
  try {
    const PersonChart chart = compute_person_chart(path);
    if (!reading.birth) fuzz::fail("a chart from a file the reader refuses");
    if (refusal) fuzz::fail("a chart where the checks refuse one");
    for (const double longitude : chart.positions.degrees) {
      if (!is_angle(longitude)) fuzz::fail("a longitude that is no angle");
    }
    if (chart.moon_sign < 1 || chart.moon_sign > 12) fuzz::fail("no sign");
  } catch (const Error& error) {
    if (refusal && *refusal != error.what()) fuzz::fail("another refusal than foreseen");
  }
  return 0;
}
