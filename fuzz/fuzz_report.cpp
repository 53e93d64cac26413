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
#include "report/match_report.h"

using namespace orvanel;

namespace {

struct Couple {
  PersonChart boy;
  PersonChart girl;
  ComprehensiveMatch match;
};

const Couple& couple() {
  static const Couple c = [] {
    setup_ephemeris();
    Couple out;
    out.boy = process_person_matchmaking(ORVANEL_TESTDATA_DIR "/boy_hyderabad.jhd");
    out.girl = process_person_matchmaking(ORVANEL_TESTDATA_DIR "/girl_chennai.jhd");
    out.match = compute_comprehensive_match(out.boy, out.girl);
    return out;
  }();
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const std::string path = fuzz::scratch_path("report.pdf");
  const Couple& c = couple();
  PersonChart boy = c.boy;
  PersonChart girl = c.girl;
  boy.file = input.ConsumeRandomLengthString(512);
  girl.file = input.ConsumeRandomLengthString(512);
  const std::string assessment = input.ConsumeRandomLengthString(512);
  // Coordinates are whatever finite numbers the chart files held; the score
  // stays within its range.
  if (input.ConsumeBool()) {
    boy.raw_data.lat = input.ConsumeFloatingPoint<double>();
    girl.raw_data.lon = input.ConsumeFloatingPoint<double>();
  }
  const double score =
      input.ConsumeBool() ? input.ConsumeFloatingPointInRange(0.0, 100.0) : c.match.final_score;
  const std::string notes = input.ConsumeRemainingBytesAsString();

  try {
    if (generate_pdf_report(boy, girl, c.match.grid_data, score, assessment, notes, path) != path) {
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
