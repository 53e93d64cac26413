// The ranking CSV from partners with any texts: valid UTF-8 after its
// byte-order mark, one record per partner when read back as RFC 4180, each
// field as written (after the defence) and no field a spreadsheet would run
// as a formula.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fuzz/fuzz_support.h"
#include "rank/ranking_csv.h"

using namespace orvanel;

namespace {

// RFC 4180 records, CR LF between them.
std::vector<std::vector<std::string>> parse(std::string_view csv) {
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  std::size_t i = 0;
  while (i < csv.size()) {
    std::string& field = records.back().back();
    if (csv[i] == '"' && field.empty()) {
      for (++i; i < csv.size(); ++i) {
        if (csv[i] == '"') {
          if (i + 1 < csv.size() && csv[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += csv[i];
        }
      }
    } else if (csv[i] == ',') {
      records.back().emplace_back();
      ++i;
    } else if (csv.substr(i, 2) == "\r\n") {
      records.emplace_back(1);
      i += 2;
    } else {
      field += csv[i++];
    }
  }
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

bool is_number(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<RankedPartner> ranked(input.ConsumeIntegralInRange<std::size_t>(0, 4));
  std::deque<std::string> assessments;  // a partner's assessment is a view of a text that lives on
  for (RankedPartner& p : ranked) {
    p.fullpath = input.ConsumeRandomLengthString(80);
    p.filename = input.ConsumeRandomLengthString(40);
    p.place = input.ConsumeRandomLengthString(60);
    p.country = input.ConsumeRandomLengthString(20);
    p.assessment = assessments.emplace_back(input.ConsumeRandomLengthString(40));
    p.final_score = input.ConsumeFloatingPointInRange(0.0, 100.0);
    p.nakshatra_score = input.ConsumeFloatingPointInRange(0.0, 100.0);
    p.ashtakoota_total = ScoreValue::fraction(input.ConsumeIntegralInRange(0, 72) / 2.0);
  }
  const std::string csv = ranking_csv(ranked);
  if (!csv.starts_with("\xEF\xBB\xBF")) fuzz::fail("no byte-order mark");
  const std::string_view body = std::string_view(csv).substr(3);
  if (decode_utf8_lossy(body) != body) fuzz::fail("not UTF-8");
  const auto records = parse(body);
  if (records.size() != ranked.size() + 1) fuzz::fail("records are not one per partner");
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (records[r].size() != RANKING_CSV_COLUMNS.size()) fuzz::fail("a record's fields");
    for (const std::string& field : records[r]) {
      if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string::npos &&
          !is_number(field)) {
        fuzz::fail("a field that starts a formula");
      }
    }
    if (r == 0) continue;
    const RankedPartner& p = ranked[r - 1];
    const std::string place = csv_field(p.place);
    // csv_field's own text, unquoted, is what comes back.
    const auto unquoted = parse(place + "\r\n");
    if (unquoted.empty() || records[r][2] != unquoted[0][0]) fuzz::fail("the place changed");
  }
  return 0;
}
