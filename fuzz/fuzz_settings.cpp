// Settings values as the database may hold them (typed, or written by a
// damaged or older copy): stored and read back byte for byte, and each
// setting's reader takes any value without failing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/birth_chart.h"
#include "drawing/birth_chart_view.h"
#include "fuzz/fuzz_support.h"
#include "index/database.h"
#include "index/setting_keys.h"
#include "report/sections/match_report.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static Database db = [] {
    Database opened = open_index_database(fuzz::scratch_path("settings.db"));
    create_db_tables(opened);
    return opened;
  }();
  const char* const KEYS[] = {REPORT_LETTERHEAD_KEY, NODE_TYPE_KEY,      CHART_STYLE_KEY,
                              REPORT_CHARTS_KEY,     DEFAULT_FOLDER_KEY, JHORA_PATH_KEY};
  const std::string key = KEYS[input.ConsumeIntegralInRange<std::size_t>(0, 5)];
  const std::string value = input.ConsumeRemainingBytesAsString();
  write_setting(db, key, value);
  if (read_setting(db, key) != value) fuzz::fail("a setting did not come back as written");

  const NodeType node = node_type_named(value);
  if (node != node_type_named(value)) fuzz::fail("node type reading is not stable");
  if (const auto style = drawing::chart_style_named(value)) {
    if (drawing::chart_style_named(drawing::chart_style_name(*style)) != style) {
      fuzz::fail("a chart style does not read back by its name");
    }
  }
  for (const std::string& line : remark_lines(value)) {
    if (line.empty() || line.find('\n') != std::string::npos) fuzz::fail("a letterhead line");
  }
  return 0;
}
