// The chart cache's stored form on arbitrary bytes: an index whose cached row
// for a folder holds any bytes still gives a chart for each file, or its
// error, and never fails for it; and an entry that decodes at all is one the
// encoder writes, byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/person_chart.h"
#include "fuzz/fuzz_support.h"
#include "index/chart_cache.h"
#include "index/chart_cache_store.h"
#include "index/database.h"
#include "index/sqlite.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::optional<CacheEntry> entry = decode_cache_entry("a.jhd", bytes)) {
    if (encode_cache_entry("a.jhd", *entry) != bytes) fuzz::fail("an entry not as written");
  }

  static const std::string folder = fuzz::scratch_path("charts");
  static const std::vector<std::string> paths = [] {
    setup_ephemeris();
    const std::string chart =
        "3\n5\n1990\n3.0\n-5.5\n-78.4867\n17.385\n0\n0\n1\n0\n105\nHyd\nIndia\n";
    fuzz::write_file(folder + "/a.jhd", chart);
    fuzz::write_file(folder + "/b.jhd", "not a chart");
    return std::vector<std::string>{folder + "/a.jhd", folder + "/b.jhd", folder + "/gone.jhd"};
  }();
  static Database db = [] {
    Database opened = open_index_database(fuzz::scratch_path("cache.db"));
    create_db_tables(opened);
    fresh_charts(opened, {});  // makes the cache's table
    return opened;
  }();
  // The fuzz bytes as the folder's row, as a damaged or hostile file may hold.
  sqlite::Statement put =
      db.connection().prepare(std::string("INSERT OR REPLACE INTO ") + CHART_CACHE_TABLE +
                              " (folder, first_name, entries) VALUES (?, 'a.jhd', ?)");
  put.bind(1, folder).bind_blob(2, bytes);
  put.step();
  db.connection().commit();

  ChartWork work;
  work.threads = 1;
  const FreshCharts fresh = fresh_charts(db, paths, work);
  if (fresh.cancelled || fresh.charts.size() != paths.size()) fuzz::fail("charts missing");
  for (const FreshChart& chart : fresh.charts) {
    if (!chart.chart && chart.error.empty()) fuzz::fail("neither a chart nor an error");
  }
  if (fresh.charts[2].chart) fuzz::fail("a chart for a file that is not there");
  return 0;
}
