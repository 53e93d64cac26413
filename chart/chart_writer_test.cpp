// New chart files: what both readers make of them, their names, and the
// details that are refused before anything is written.
#include "chart/chart_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "base/file_system.h"
#include "chart/chart_file.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::TempDir;
using testing::write_file;

// Chennai, 1 June 1943, 04:07:09 under war time (UTC+6:30).
NewChart chennai() {
  NewChart c;
  c.name = "Lakshmi Iyer";
  c.year = 1943;
  c.month = 6;
  c.day = 1;
  c.hour = 4;
  c.minute = 7;
  c.second = 9;
  // Zone and longitude are positive west, so India has both negative: 04:07:09 local plus -6.5
  // hours is 21:37:09 Universal Time on 31 May.
  c.tz_west = -6.5;
  c.lon_west = -80.27847;
  c.lat = 13.08784;
  c.place = "Chennai";
  c.country = "India";
  return c;
}

// Sends two charts through write_new_chart() and then through each reader. Zone, longitude and
// latitude are compared with EXPECT_EQ and no tolerance, so the file's text has to carry enough
// digits to give back the same doubles.
TEST(ChartWriter, BothReadersReadBackWhatWasTyped) {
  TempDir folder;
  for (NewChart chart : {chennai(), [] {
                           NewChart west = chennai();
                           // Both charts go into one folder, where a name already taken is
                           // refused, so the second needs its own.
                           west.name = "West";
                           // The day's last second is a hard case for decimal hours: about
                           // 23.99972 has to come back as 23:59:59 and not round up to 24:00:00.
                           west.hour = 23;
                           west.minute = 59;
                           west.second = 59;
                           // 19270 seconds, which is 5 hours 21 minutes 10 seconds, a fraction of
                           // hours with no exact decimal form.
                           west.tz_west =
                               5.352777777777778;  // a zone of seconds, west of Greenwich
                           west.lon_west = 74.006;
                           west.lat = -40.7128;
                           return west;
                         }()}) {
    const std::string path = write_new_chart(chart, folder.str());
    const BirthData birth = read_birth_data(path);
    EXPECT_EQ(birth.year, chart.year);
    EXPECT_EQ(birth.month, chart.month);
    EXPECT_EQ(birth.day, chart.day);
    EXPECT_EQ(birth.clock, (ClockTime{chart.hour, chart.minute, chart.second}));
    EXPECT_EQ(birth.tz_west, chart.tz_west);
    EXPECT_EQ(birth.lon_west, chart.lon_west);
    EXPECT_EQ(birth.lat, chart.lat);

    const std::optional<ChartIndexRecord> record = process_file_indexing(path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->chartname, chart.name);
    EXPECT_EQ(record->filename, chart.name + ".jhd");
    EXPECT_EQ(record->day, birth.day);
    EXPECT_EQ(record->month, birth.month);
    EXPECT_EQ(record->year, birth.year);
    EXPECT_EQ(record->hour, birth.clock.hour);
    EXPECT_EQ(record->minute, birth.clock.minute);
    EXPECT_EQ(record->place, chart.place);
    EXPECT_EQ(record->country, chart.country);
  }
}

TEST(ChartWriter, LinesAreThoseOfTheChartProgram) {
  EXPECT_EQ(chart_file_text(chennai()),
            "6\r\n1\r\n1943\r\n4.119166666666667\r\n-6.5\r\n-80.27847\r\n13.08784\r\n"
            "0.000000\r\n0.000000\r\n1\r\n0\r\n105.000000\r\nChennai\r\nIndia\r\n");
}

TEST(ChartWriter, APlaceWithoutNameKeepsTheCountryOnLineFourteen) {
  TempDir folder;
  NewChart chart = chennai();
  // Blanks count as no place name. The record then shows the coordinates instead, and a longitude
  // of 0 is labelled E.
  chart.place = "  ";
  chart.lon_west = 0;
  const std::optional<ChartIndexRecord> record =
      process_file_indexing(write_new_chart(chart, folder.str()));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->place, "13.08784 N, 0.0 E");
  EXPECT_EQ(record->country, "India");
}

TEST(ChartWriter, FileNamesHoldNothingEitherSystemRefuses) {
  const struct {
    const char* person;
    const char* file;
  } cases[] = {
      {"Ravi Kumar", "Ravi Kumar.jhd"},
      {"A/B\\C:D*E?F\"G<H>I|J", "A_B_C_D_E_F_G_H_I_J.jhd"},
      {"Tab\there", "Tab_here.jhd"},
      {"  Sita. ", "Sita.jhd"},
      {"CON", "_CON.jhd"},
      {"...", "Chart.jhd"},
      {"Ananyā Rāo", "Ananyā Rāo.jhd"},
  };
  for (const auto& c : cases) EXPECT_EQ(chart_file_name(c.person), c.file) << c.person;
  // Common file systems stop at 255 bytes a name, so 300 letters have to come out shorter,
  // extension included.
  EXPECT_LE(chart_file_name(std::string(300, 'x')).size(), 255u);
}

TEST(ChartWriter, RefusedDetailsWriteNothing) {
  const struct {
    void (*change)(NewChart&);
    const char* reason;
  } cases[] = {
      {[](NewChart& c) { c.name = " "; }, "Give the person's name."},
      {[](NewChart& c) { c.year = 2001, c.month = 2, c.day = 29; },
       "2001-02-29 is not a date: February 2001 has 28 days."},
      {[](NewChart& c) { c.month = 13; }, "1943-13-01 is not a date: there is no month 13."},
      {[](NewChart& c) { c.hour = 24, c.minute = 0, c.second = 0; },
       "The time 24:00:00 is not a time of day (00:00:00 to 23:59:59)."},
      {[](NewChart& c) { c.second = 60; },
       "The time 04:07:60 is not a time of day (00:00:00 to 23:59:59)."},
      {[](NewChart& c) { c.lat = 90.5; }, "The latitude 90.5 is beyond ±90 degrees."},
      {[](NewChart& c) { c.lon_west = -180.25; }, "The longitude 180.25 is beyond ±180 degrees."},
      {[](NewChart& c) { c.tz_west = -15.5; },
       "The zone of 15.5 hours is beyond ±15 hours of Greenwich."},
  };
  TempDir folder;
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one bad detail from carrying into the next, so the message
    // has to come from the detail just changed.
    NewChart chart = chennai();
    c.change(chart);
    try {
      write_new_chart(chart, folder.str());
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.reason);
    }
    // The name is taken from the changed chart, so the blank one is looked for under the fallback
    // name Chart.jhd.
    EXPECT_FALSE(path_exists(folder / chart_file_name(chart.name))) << c.reason;
  }
  NewChart leap = chennai();
  // 2000 divides by 100 but also by 400, which makes it a leap year, so 29 February has to pass.
  leap.year = 2000, leap.month = 2, leap.day = 29;
  EXPECT_NO_THROW(check_new_chart(leap));
}

TEST(ChartWriter, AnExistingFileIsNeverOverwritten) {
  TempDir folder;
  write_file(folder / "Lakshmi Iyer.jhd", "kept");
  try {
    write_new_chart(chennai(), folder.str());
    ADD_FAILURE() << "overwrote the file";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("exists already"), std::string::npos) << error.what();
  }
  // The error alone is not enough: the old content must still be there afterwards.
  EXPECT_EQ(testing::read_file(folder / "Lakshmi Iyer.jhd"), "kept");
}

}  // namespace
}  // namespace orvanel
