// The chart readers on real files, the same cases on every system: names in
// several scripts, CR LF line ends, names Windows keeps for devices, paths
// beyond 260 characters, folders in a chart's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "chart/chart_file.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::child;
using testing::make_folder;
using testing::TempDir;
using testing::write_file;

const std::string TESTDATA = ORVANEL_TESTDATA_DIR;

// Hyderabad, 5 March 1990, 14:30, with CR LF line ends as the chart program
// writes them on Windows.
const std::string CRLF_CHART =
    "3\r\n5\r\n1990\r\n14.5\r\n-5.5\r\n-78.4867\r\n17.385\r\n0\r\n0\r\n1\r\n0\r\n105\r\n"
    "Hyderabad\r\nIndia\r\n";

std::string error_text_of(const std::string& path) {
  try {
    read_birth_data(path);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

void expect_hyderabad(const std::string& path, const std::string& file_name) {
  const BirthData birth = read_birth_data(path);
  EXPECT_EQ(birth.month, 3);
  EXPECT_EQ(birth.day, 5);
  EXPECT_EQ(birth.year, 1990);
  EXPECT_EQ(birth.clock, (ClockTime{14, 30, 0}));
  EXPECT_EQ(birth.lon_west, -78.4867);
  EXPECT_EQ(birth.lat, 17.385);
  const std::optional<ChartIndexRecord> record = process_file_indexing(path);
  ASSERT_TRUE(record) << path;
  EXPECT_EQ(record->fullpath, path);
  EXPECT_EQ(record->filename, file_name);
  EXPECT_EQ(record->chartname, file_name.substr(0, file_name.rfind('.')));
  EXPECT_EQ(record->place, "Hyderabad");
  EXPECT_EQ(record->country, "India");
}

TEST(ChartFilesOnDisk, NamesInEveryScriptAndCrLfLineEnds) {
  TempDir dir;
  const std::vector<std::string> names = {
      "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE \xE0\xA4\xB6\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAE\xE0"
      "\xA4\xBE.jhd",                      // राम शर्मा
      "Fran\xC3\xA7ois D\xC3\xBCrer.jhd",  // François Dürer
      "\xE0\xA6\xAC\xE0\xA6\xBE\xE0\xA6\x82\xE0\xA6\xB2\xE0\xA6\xBE.JHD",  // Bengali
  };
  for (const std::string& name : names) {
    write_file(dir / name, CRLF_CHART);
    expect_hyderabad(dir / name, name);
  }
  // A lone CR ends a line too.
  std::string cr_only = CRLF_CHART;
  std::erase(cr_only, '\n');
  write_file(dir / "cr.jhd", cr_only);
  expect_hyderabad(dir / "cr.jhd", "cr.jhd");
}

TEST(ChartFilesOnDisk, TheTestChartsOfTheSourceTree) {
  // CR LF, and blank lines with every kind of line end.
  const BirthData girl = read_birth_data(TESTDATA + "/girl_chennai.jhd");
  EXPECT_EQ(girl.clock, (ClockTime{14, 30, 0}));
  EXPECT_EQ(girl.lat, 13.0827);
  const std::optional<ChartIndexRecord> messy =
      process_file_indexing(TESTDATA + "/blank_lines_mixed_ends.jhd");
  ASSERT_TRUE(messy);
  EXPECT_EQ(messy->day, 5);
  EXPECT_EQ(messy->place, "Hyderabad");
  EXPECT_EQ(messy->country, "India");
}

TEST(ChartFilesOnDisk, PathsBeyond260Characters) {
  TempDir dir;
  std::string deep = dir.str();
  while (deep.size() < 300) {
    deep = child(deep, "charts of the family from the village " + std::to_string(deep.size()));
    make_folder(deep);
  }
  const std::string path = child(deep, "\xC3\x89lodie.jhd");
  ASSERT_GT(path.size(), 260u);
  write_file(path, CRLF_CHART);
  expect_hyderabad(path, "\xC3\x89lodie.jhd");
}

// On Windows these names reach a device through any path but the "\\?\"
// form, so a file that bears one is refused like a pipe; elsewhere it is an
// ordinary chart.
TEST(ChartFilesOnDisk, NamesThatWindowsKeepsForDevices) {
  TempDir dir;
  for (const char* name : {"CON.jhd", "NUL.jhd", "COM1.jhd", "aux.JHD"}) {
    const std::string path = dir / name;
    EXPECT_NE(error_text_of(path).find(": the chart file can't be opened ("), std::string::npos)
        << error_text_of(path);
    write_file(path, CRLF_CHART);
#ifdef _WIN32
    EXPECT_EQ(process_file_indexing(path), std::nullopt) << name;
    EXPECT_EQ(error_text_of(path),
              path + ": this is not a regular file, so it can't be a chart file");
#else
    expect_hyderabad(path, name);
#endif
  }
}

TEST(ChartFilesOnDisk, WhatIsNotAChartFileFailsWithItsReason) {
  TempDir dir;
  make_folder(dir / "folder.jhd");
  EXPECT_EQ(process_file_indexing(dir / "folder.jhd"), std::nullopt);
  EXPECT_EQ(error_text_of(dir / "folder.jhd"),
            (dir / "folder.jhd") + ": this is a folder, not a chart file");
  EXPECT_EQ(process_file_indexing(dir / "missing.jhd"), std::nullopt);
  const std::string missing = error_text_of(dir / "missing.jhd");
  EXPECT_TRUE(missing.starts_with((dir / "missing.jhd") + ": the chart file can't be opened (") &&
              missing.ends_with(")") && missing.size() > (dir / "missing.jhd").size() + 36)
      << missing;
}

}  // namespace
}  // namespace orvanel
