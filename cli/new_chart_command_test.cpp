// orvanel-cli new-chart as its users run it: the built program, its atlas
// beside it, the system's time-zone data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/chart_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::read_file;
using testing::TempDir;

using Outcome = testing::ProgramRun;

// The exit status, standard output and error text come back apart in one Outcome, so a test can
// check a refusal's wording without the normal output in the way.
Outcome run_cli(const std::vector<std::string>& args) {
  return testing::run_program(ORVANEL_PROGRAM, args);
}

// In June 1943 India's clocks ran at +06:30, not at today's +05:30. The expected zone therefore
// shows that the offset is looked up for the moment of birth and not taken from the present.
TEST(NewChartCommand, WritesTheChartOfAnAtlasPlaceWithTheZoneThenInForce) {
  const TempDir dir;
  const std::string file = dir / "Lakshmi.jhd";
  const Outcome run = run_cli({"new-chart", "--name", "Lakshmi Iyer", "--date", "1943-06-01",
                               "--time", "04:07:09", "--place", "Chennai, India", "-o", file});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Written " + file +
                "\nPlace: Chennai, Tamil Nadu, India\nCoordinates: 13.08784 N, 80.27847 E\n"
                "Zone: +06:30 +0630, summer time (Asia/Kolkata)\n");
  const BirthData birth = read_birth_data(file);
  // The file counts hours west of Greenwich: +06:30 is 23400 seconds east, 23400 / 3600 = 6.5,
  // stored with the sign turned. The longitude below is turned the same way, from 80.27847 E to
  // -80.27847.
  EXPECT_EQ(birth.tz_west, -6.5);
  EXPECT_EQ(birth.lon_west, -80.27847);
  EXPECT_EQ(birth.clock, (ClockTime{4, 7, 9}));
  // The chart holds the bare city name; the region and country in the printed label are not part
  // of this field.
  EXPECT_EQ(process_file_indexing(file)->place, "Chennai");
}

// The names people type: a former name, another language's; the output
// says both the name typed and the place's own.
TEST(NewChartCommand, AFormerOrAnotherLanguagesNameFindsThePlace) {
  const TempDir dir;
  const std::pair<const char*, const char*> cases[] = {
      {"Madras", "Place: Madras (Chennai, Tamil Nadu, India)"},
      {"Bombay, India", "Place: Bombay (Mumbai, Maharashtra, India)"},
      {"K\u00F6ln", "Place: K\u00F6ln (Cologne, North Rhine-Westphalia, Germany)"},
  };
  for (const auto& [typed, shown] : cases) {
    // The cut counts bytes. In UTF-8 the ö takes two, so "Kö" is exactly three bytes and no
    // character is split. The three prefixes differ, which matters because a file that exists
    // already is refused.
    const std::string file = dir / (std::string(typed).substr(0, 3) + ".jhd");
    const Outcome run = run_cli({"new-chart", "--name", "A", "--date", "1980-06-01", "--time",
                                 "04:07", "--place", typed, "-o", file});
    ASSERT_EQ(run.status, 0) << run.err;
    // The newlines on both sides make the label match a whole output line, so extra text before or
    // after it would fail the test.
    EXPECT_NE(run.out.find(std::string("\n") + shown + "\n"), std::string::npos) << run.out;
  }
}

TEST(NewChartCommand, WithoutAnOutputTheFileIsNamedAfterThePerson) {
  const TempDir dir;
  // The program is started without a folder of its own, so it works in this process's current one.
  // The previous folder is put back before the first ASSERT, which could leave the test early and
  // strand later tests in the temporary folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const Outcome run = run_cli({"new-chart", "--name", "Lakshmi Iyer", "--date", "1943-06-01",
                               "--time", "04:07", "--place", "Chennai"});
  std::filesystem::current_path(previous);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("Written Lakshmi Iyer.jhd\n")) << run.out;
  EXPECT_EQ(process_file_indexing(dir / "Lakshmi Iyer.jhd")->chartname, "Lakshmi Iyer");
}

TEST(NewChartCommand, AnOutputFolderGetsTheChartNamedAfterThePerson) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "charts");
  const Outcome run = run_cli({"new-chart", "--name", "Lakshmi Iyer", "--date", "1943-06-01",
                               "--time", "04:07", "--place", "Chennai", "-o", dir / "charts"});
  ASSERT_EQ(run.status, 0) << run.err;
  // With a folder after -o the message shows the joined path, while the test without -o expects
  // the bare file name.
  EXPECT_TRUE(run.out.starts_with("Written " + dir / "charts/Lakshmi Iyer.jhd\n")) << run.out;
  EXPECT_EQ(process_file_indexing(dir / "charts/Lakshmi Iyer.jhd")->chartname, "Lakshmi Iyer");
  // Its name taken: refused, as any other file that is there.
  EXPECT_NE(run_cli({"new-chart", "--name", "Lakshmi Iyer", "--date", "1943-06-01", "--time",
                     "04:07", "--place", "Chennai", "-o", dir / "charts"})
                .err.find("exists already"),
            std::string::npos);
}

// Coordinates are typed north and east positive and the zone east positive. Longitude and zone
// change sign on the way into the file (-70.5 becomes 70.5, -04:00 becomes 4.0) and the latitude
// keeps its own.
TEST(NewChartCommand, TypedCoordinatesAndZone) {
  const TempDir dir;
  const std::string file = dir / "west.jhd";
  const Outcome run =
      run_cli({"new-chart", "--name", "W", "--date", "1990-07-01", "--time", "12:00", "--lat",
               "-33.9", "--lon", "-70.5", "--zone", "-04:00", "-o", file});
  ASSERT_EQ(run.status, 0) << run.err;
  const BirthData birth = read_birth_data(file);
  EXPECT_EQ(birth.tz_west, 4.0);
  EXPECT_EQ(birth.lon_west, 70.5);
  EXPECT_EQ(birth.lat, -33.9);
}

TEST(NewChartCommand, RefusalsGiveAReasonAndWriteNothing) {
  const TempDir dir;
  const std::string file = dir / "x.jhd";
  // Each case holds only the arguments that differ; name and output are added in the loop. The two
  // New York cases are the spring gap, where 02:30 was skipped, and the autumn overlap, where
  // 01:30 came twice; both must end in a question about --zone, not in a silent choice.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--date", "2001-02-29", "--time", "10:00", "--place", "Chennai"},
       "2001-02-29 is not a date: February 2001 has 28 days.\n"},
      {{"--date", "2001-02-28", "--time", "24:00", "--place", "Chennai"},
       "The time 24:00:00 is not a time of day (00:00:00 to 23:59:59).\n"},
      {{"--date", "2001-02-28", "--time", "10:00", "--place", "Chenai"},
       "The atlas has no place \"Chenai\". The nearest names:\n  Chennai, Tamil Nadu, India\n"},
      {{"--date", "2001-02-28", "--time", "10:00", "--lat", "90.5", "--lon", "10"},
       "The latitude 90.5 is beyond ±90 degrees.\n"},
      {{"--date", "2001-02-28", "--time", "10:00", "--lat", "9", "--lon", "-180.5"},
       "The longitude -180.5 is beyond ±180 degrees.\n"},
      {{"--date", "2001-02-28", "--time", "10:00", "--lat", "9", "--lon", "9", "--zone", "+15:30"},
       "The zone of 15.5 hours is beyond ±15 hours of Greenwich.\n"},
      {{"--date", "2021-03-14", "--time", "02:30", "--place", "New York, USA"},
       "2021-03-14 02:30:00 did not exist in America/New_York: the clocks went from UTC-05:00 "
       "EST to UTC-04:00 EDT, summer time. Give --zone -05:00 or --zone -04:00 for the one "
       "meant.\n"},
      {{"--date", "2021-11-07", "--time", "01:30", "--place", "New York"},
       "2021-11-07 01:30:00 came twice in America/New_York: first in UTC-04:00 EDT, summer "
       "time, then in UTC-05:00 EST. Give --zone -04:00 or --zone -05:00 for the one meant.\n"},
      // Dates the ephemeris files don't cover, in the computation's words.
      {{"--date", "9999-12-31", "--time", "10:00", "--lat", "9", "--lon", "9", "--zone", "+01:00"},
       "The ephemeris here covers "},
      {{"--date", "0001-01-01", "--time", "10:00", "--place", "Chennai"},
       "The ephemeris here covers "},
  };
  // All cases write to the same path. That works only because none leaves a file behind: one that
  // did would make the next fail with "exists already" in place of its own reason.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"new-chart", "--name", "X", "-o", file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = run_cli(args);
    EXPECT_EQ(run.status, 1);
    // The nearest names go on past the first: compare what the case gives.
    EXPECT_EQ(run.err.substr(0, std::string(c.reason).size()), c.reason);
    EXPECT_FALSE(std::filesystem::exists(file)) << c.reason;
  }

  // Another extension, none at all, and .jhd in the middle of the name: for "x.jhd.txt" the last
  // four characters are ".txt", so it is refused as well.
  for (const std::string& name : {dir / "x.pdf", dir / "x", dir / "x.jhd.txt"}) {
    const Outcome run = run_cli({"new-chart", "--name", "X", "--date", "2001-02-28", "--time",
                                 "10:00", "--place", "Chennai", "-o", name});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("a chart file's name ends in .jhd"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(name));
  }

  // The content is no chart, so finding it unchanged afterwards shows that the refusal came before
  // anything was written over it.
  testing::write_file(file, "kept");
  const Outcome again = run_cli({"new-chart", "--name", "X", "--date", "2001-02-28", "--time",
                                 "10:00", "--place", "Chennai", "-o", file});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
  EXPECT_EQ(read_file(file), "kept");
}

}  // namespace
}  // namespace orvanel
