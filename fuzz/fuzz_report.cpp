// The report writer on arbitrary chart names, remarks and assessment texts,
// any finite coordinates and any score in range: it writes a whole PDF file or throws
// orvanel::Error, nothing else.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "chart/person_chart.h"
#include "fuzz/fuzz_support.h"
#include "match/comprehensive_match.h"
#include "report/sections/match_report.h"

using namespace orvanel;

namespace {

const MatchResult& couple() {
  static const MatchResult match = [] {
    setup_ephemeris();
    return match_charts(ORVANEL_TESTDATA_DIR "/boy_hyderabad.jhd",
                        ORVANEL_TESTDATA_DIR "/girl_chennai.jhd");
  }();
  return match;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const std::string path = fuzz::scratch_path("report.pdf");
  MatchResult match = couple();
  match.boy.file = input.ConsumeRandomLengthString(512);
  match.girl.file = input.ConsumeRandomLengthString(512);
  match.assessment = input.ConsumeRandomLengthString(512);
  // Coordinates are whatever finite numbers the chart files held; the score
  // stays within its range.
  if (input.ConsumeBool()) {
    match.boy.raw_data.lat = input.ConsumeFloatingPoint<double>();
    match.girl.raw_data.lon = input.ConsumeFloatingPoint<double>();
  }
  if (input.ConsumeBool()) match.final_score = input.ConsumeFloatingPointInRange(0.0, 100.0);
  const std::string remarks = input.ConsumeRemainingBytesAsString();

  try {
    if (generate_pdf_report(match, remarks, path) != path) {
      fuzz::fail("the report names another file than it was given");
    }
  } catch (const Error&) {
    return 0;
  }
  const std::string pdf = fuzz::read_file(path);
  if (pdf.rfind("%PDF-", 0) != 0 ||
      pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0) == std::string::npos) {
    fuzz::fail("the report is not a whole PDF file");
  }
  return 0;
}
