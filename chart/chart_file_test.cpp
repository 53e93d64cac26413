#include "chart/chart_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::TempDir;
using testing::testdata;

// Reading the whole file and cutting it into lines: the rule the bounded
// readers must agree with.
// Each line that is not UTF-8 read as Windows-1252.
std::vector<std::string> whole_file_lines(const std::string& bytes) {
  // Splitting comes before decoding, so a bad byte in one line can't change how its neighbours are
  // read. Blank lines are dropped here, which makes index 12 the 13th line with content.
  std::vector<std::string> lines;
  for (std::string_view line : split_lines(bytes)) {
    const std::string text = text_from_file_bytes(line);
    const std::string_view trimmed = trim_unicode_space(text);
    // `trimmed` only views `text`, which dies at the end of this pass, so the vector has to hold
    // its own copy.
    if (!trimmed.empty()) lines.emplace_back(trimmed);
  }
  return lines;
}

// Turns a failed reading into its text for substring checks. A reading that succeeds gives "(no
// error)", which holds none of the expected messages, so an unexpected success fails those checks.
// Exceptions of other types are not caught.
std::string error_text_of(const std::string& path) {
  try {
    read_birth_data(path);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(ClockTime, Split) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double hours;
    std::optional<ClockTime> expected;
  };
  // The two large values straddle the signed 64-bit limit of about 9.223e18 seconds: 2.56e15 hours
  // are 9.216e18 seconds and fit, 2.57e15 hours are 9.252e18 and don't. For -0.5 hours the total
  // is -1800 s, which is hour -1 (-3600 s) plus 30 minutes.
  const Case cases[] = {
      {14.5, ClockTime{14, 30, 0}},
      {0.0, ClockTime{0, 0, 0}},
      {8.758333333333333, ClockTime{8, 45, 30}},
      {23.99999, ClockTime{24, 0, 0}},  // 86399.964 s rounds up to a whole day
      {-0.5, ClockTime{-1, 30, 0}},
      {25.25, ClockTime{25, 15, 0}},
      {2.56e15, ClockTime{2'560'000'000'000'000, 0, 0}},
      {2.57e15, std::nullopt},
      {-2.57e15, std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_clock_time(c.hours), c.expected) << "hours " << c.hours;
  }
}

TEST(ClockTime, SecondsRoundHalfToEven) {
  // Each product hours * 3600 is an exact half as a double.
  struct Case {
    double seconds;
    std::int64_t expected_total;
  };
  // Ties go to the even neighbour: 0.5 gives 0 while 1.5 and 2.5 both give 2. The values -0.36,
  // -0.64 and 0.49 are no ties and show that ordinary rounding goes to the nearest second on both
  // sides of zero.
  const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3599.5, 3600}, {-0.5, 0},
                        {-1.5, -2}, {-0.36, 0}, {-0.64, -1}, {0.49, 0}};
  for (const Case& c : cases) {
    double hours = c.seconds / 3600.0;
    // Dividing by 3600 and multiplying back can miss the half by a last bit, and the case would
    // then test plain rounding instead of a tie. This stops the test when that happens; values
    // that are not halves skip the check.
    if (std::fabs(c.seconds - std::trunc(c.seconds)) == 0.5) {
      ASSERT_EQ(hours * 3600.0, c.seconds) << "not an exact half: " << c.seconds;
    }
    auto clock = split_clock_time(hours);
    ASSERT_TRUE(clock);
    // The sum holds for negative times too: -1 s splits into hour -1, minute 59, second 59, and
    // -3600 + 3540 + 59 is -1. The total alone would accept other splits, so the range checks
    // below are what make the split unique.
    std::int64_t total = clock->hour * 3600 + clock->minute * 60 + clock->second;
    EXPECT_EQ(total, c.expected_total) << "seconds " << c.seconds;
    EXPECT_GE(clock->minute, 0);
    EXPECT_LT(clock->minute, 60);
    EXPECT_GE(clock->second, 0);
    EXPECT_LT(clock->second, 60);
  }
}

TEST(FileNames, NameAndChartName) {
  EXPECT_EQ(file_name_of("/charts/2020/boy.jhd"), "boy.jhd");
  EXPECT_EQ(file_name_of("boy.jhd"), "boy.jhd");
  EXPECT_EQ(file_name_of("charts/"), "");
  struct Case {
    const char* file_name;
    const char* chart_name;
  };
  // Dots at the front belong to the name however many there are, so "..jhd" and "..." stay whole
  // while "..a.jhd" loses just ".jhd". A single dot at the end counts as an empty extension and is
  // dropped.
  const Case cases[] = {
      {"boy.jhd", "boy"},
      {"old.chart.jhd", "old.chart"},
      {".jhd", ".jhd"},
      {"..jhd", "..jhd"},
      {"..a.jhd", "..a"},
      {"CHART1.JHD", "CHART1"},
      {"noextension", "noextension"},
      {"trailing.", "trailing"},
      {"...", "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart_name_of(c.file_name), c.chart_name) << c.file_name;
  }
}

// The doubles are compared exactly, which works because a decimal text and the same literal in the
// source both become the nearest double.
TEST(BirthDataReader, ReadsTheExampleChart) {
  BirthData boy = read_birth_data(testdata("boy_hyderabad.jhd"));
  EXPECT_EQ(boy.month, 3);
  EXPECT_EQ(boy.day, 5);
  EXPECT_EQ(boy.year, 1990);
  EXPECT_EQ(boy.time_hours, 3.0);
  // Zone and longitude are positive to the west, so this eastern place has both negative. Local
  // 3.0 plus -5.5 is -2.5 hours, which is 21:30 Universal Time on the day before.
  EXPECT_EQ(boy.tz_west, -5.5);
  EXPECT_EQ(boy.lon_west, -78.4867);
  EXPECT_EQ(boy.lat, 17.385);
  EXPECT_EQ(boy.clock, (ClockTime{3, 0, 0}));

  // Blank lines, CR and CR LF ends and Unicode white space change nothing.
  BirthData messy = read_birth_data(testdata("blank_lines_mixed_ends.jhd"));
  EXPECT_EQ(messy.month, boy.month);
  EXPECT_EQ(messy.year, boy.year);
  EXPECT_EQ(messy.tz_west, boy.tz_west);
  EXPECT_EQ(messy.lon_west, boy.lon_west);
  EXPECT_EQ(messy.lat, boy.lat);

  BirthData girl = read_birth_data(testdata("girl_chennai.jhd"));  // CR LF file
  EXPECT_EQ(girl.clock, (ClockTime{14, 30, 0}));
  EXPECT_EQ(girl.lat, 13.0827);
}

TEST(BirthDataReader, ErrorsNameFileLineAndContent) {
  struct Case {
    const char* file;
    const char* expected;
  };
  // The month must be written as a whole number: '3.0' is refused although its value is whole. A
  // line count below seven is reported as a count, without naming a missing field.
  const Case cases[] = {
      {"broken_zone_comma.jhd",
       "broken_zone_comma.jhd: line 5 (time zone) is not a number: '14,5'"},
      {"broken_month_not_whole.jhd",
       "broken_month_not_whole.jhd: line 1 (month) is not a whole number: '3.0'"},
      {"broken_byte_order_mark.jhd",
       "broken_byte_order_mark.jhd: line 1 (month) is not a whole number: '\xef\xbb\xbf"
       "3' (it "
       "begins with an invisible byte-order mark)"},
      {"broken_three_lines.jhd", "broken_three_lines.jhd: the chart file has only 3 lines"},
      {"broken_six_lines.jhd", "broken_six_lines.jhd: the chart file has only 6 lines"},
      {"broken_time_infinite.jhd",
       "broken_time_infinite.jhd: line 4 (time of birth) is not a finite number: 'inf'"},
      {"broken_time_huge.jhd",
       "broken_time_huge.jhd: line 4 (time of birth) is too large to be a clock time: '1e308'"},
      {"broken_latitude_nan.jhd",
       "broken_latitude_nan.jhd: line 7 (latitude) is not a finite number: 'nan'"},
      {"no_such_file.jhd", "no_such_file.jhd: the chart file can't be opened"},
  };
  for (const Case& c : cases) {
    std::string text = error_text_of(testdata(c.file));
    // The message may carry the folder of the test data in front, which differs between machines,
    // so only the part from the file name on is searched for.
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

// A NUL byte in a line is shown, and the text goes on past it to its end.
TEST(BirthDataReader, AnErrorTextGoesOnPastANulByte) {
  TempDir dir;
  const std::string path = dir.write("nul.jhd", std::string("3\n5\n19\0"
                                                            "90\n3\n-5.5\n0\n0\n",
                                                            20));
  const std::string text = error_text_of(path);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  // Passing the text through c_str() would cut it at a raw NUL. Finding the whole quoted value
  // shows that the NUL became the two characters backslash and 0, followed by the line's own 90.
  EXPECT_NE(std::string(text.c_str()).find("line 3 (year) is not a whole number: '19\\090'"),
            std::string::npos)
      << text;
}

TEST(BirthDataReader, ConvertsInOrderAndStopsAtTheFirstFailure) {
  TempDir dir;
  std::string path = dir.write("two_bad.jhd", "x\n5\ny\n3\n1,5\n0\n0\n");
  EXPECT_NE(error_text_of(path).find("line 1 (month) is not a whole number: 'x'"),
            std::string::npos);
  path = dir.write("zone_and_latitude.jhd", "1\n5\n1990\n3\n1,5\n0\nabc\n");
  EXPECT_NE(error_text_of(path).find("line 5 (time zone)"), std::string::npos);
  // Twenty nines are about 1e20, beyond the signed 64-bit maximum of about 9.22e18. Such a value
  // is made of digits only, so it gets a text of its own instead of "not a whole number".
  path = dir.write("huge_year.jhd", "1\n5\n99999999999999999999\n3\n-5.5\n0\n0\n");
  EXPECT_NE(
      error_text_of(path).find("line 3 (year) is far too large a number: '99999999999999999999'"),
      std::string::npos);
  // Only the first seven lines count: junk after them is never converted.
  path = dir.write("junk_after.jhd", "1\n5\n1990\n3\n-5.5\n0\n10\nnot a number\n\xff\xfe\n");
  EXPECT_EQ(read_birth_data(path).lat, 10.0);
}

TEST(IndexReader, Records) {
  auto boy = process_file_indexing(testdata("boy_hyderabad.jhd"));
  ASSERT_TRUE(boy);
  // The record puts day before month, the file month before day, so 5, 3 here stands for lines "3"
  // and "5". Both fields have the same type, and a swap would compile without complaint.
  EXPECT_EQ(*boy, (ChartIndexRecord{testdata("boy_hyderabad.jhd"), "boy_hyderabad.jhd",
                                    "boy_hyderabad", 5, 3, 1990, 3, 0, "Hyderabad", "India"}));
  auto messy = process_file_indexing(testdata("blank_lines_mixed_ends.jhd"));
  ASSERT_TRUE(messy);
  EXPECT_EQ(messy->day, 5);
  EXPECT_EQ(messy->place, "Hyderabad");
  EXPECT_EQ(messy->country, "India");

  // A line that is not UTF-8 is read as Windows-1252, byte by byte.
  auto invalid_place = process_file_indexing(testdata("invalid_utf8_place.jhd"));
  ASSERT_TRUE(invalid_place);
  EXPECT_EQ(invalid_place->place, "Hyder\u00ffa\u00c3bad");
  auto zurich = process_file_indexing(testdata("zurich_windows_1252.jhd"));
  ASSERT_TRUE(zurich);
  EXPECT_EQ(zurich->place, "Z\u00fcrich");
  EXPECT_EQ(zurich->country, "Schweiz \u2013 Suisse");
  // The other reader, and a line that is UTF-8 beside one that is not.
  EXPECT_EQ(read_chart_file(testdata("zurich_windows_1252.jhd")).record->place, "Z\u00fcrich");
  TempDir dir;
  // The two lines need different decodings. If the bad byte in "K\xf6ln" made the whole file
  // Windows-1252, the two bytes of the UTF-8 letter in the place would come out as two letters.
  const std::string mixed = dir.write(
      "mixed.jhd", "3\n5\n1990\n3\n-1\n-8.5\n47.3\n0\n0\n1\n0\n105\nZ\xc3\xbcrich\nK\xf6ln\n");
  EXPECT_EQ(process_file_indexing(mixed)->place, "Z\u00fcrich");
  EXPECT_EQ(process_file_indexing(mixed)->country, "K\u00f6ln");

  // The zone is not read by indexing, and hours out of range pass through.
  auto comma = process_file_indexing(testdata("broken_zone_comma.jhd"));
  ASSERT_TRUE(comma);
  EXPECT_EQ(comma->year, 1990);
  auto negative = process_file_indexing(testdata("broken_time_negative.jhd"));
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->hour, -1);
  EXPECT_EQ(negative->minute, 30);
  auto day_end = process_file_indexing(testdata("broken_time_rounds_to_24.jhd"));
  ASSERT_TRUE(day_end);
  EXPECT_EQ(day_end->hour, 24);
  EXPECT_EQ(day_end->minute, 0);

  // Unlike a bad zone, each of these spoils something indexing depends on: one of the first four
  // lines, the clock split, or opening the file at all. The reason is not reported; the result is
  // just empty.
  for (const char* unusable :
       {"broken_byte_order_mark.jhd", "broken_three_lines.jhd", "broken_month_not_whole.jhd",
        "broken_time_infinite.jhd", "broken_time_huge.jhd", "no_such_file.jhd"}) {
    EXPECT_EQ(process_file_indexing(testdata(unusable)), std::nullopt) << unusable;
  }
}

TEST(IndexReader, PlaceAndCountryOnlyWhenPresentAndNoRangeChecks) {
  TempDir dir;
  std::string twelve =
      dir.write("twelve.jhd", "1990\n5\n2020\n6.0\n-5.5\n0\n0\n8\n9\n10\n11\n12\n");
  auto record = process_file_indexing(twelve);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->month, 1990);
  EXPECT_EQ(record->day, 5);
  EXPECT_EQ(record->place, "");
  EXPECT_EQ(record->country, "");

  // One more line supplies the place but no country, so the two are filled independently. The file
  // is named ".jhd" to cover a name that is all leading dot, where the chart name keeps it.
  std::string thirteen = dir.write(".jhd", "1\n5\n2020\n6.0\n-5.5\n0\n0\n8\n9\n10\n11\n12\nPune\n");
  record = process_file_indexing(thirteen);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->filename, ".jhd");
  EXPECT_EQ(record->chartname, ".jhd");
  EXPECT_EQ(record->place, "Pune");
  EXPECT_EQ(record->country, "");

  // Four lines are the least that indexing accepts, as the zone, longitude and latitude are not
  // needed. The time 25.25 becomes 25:15 and is not wrapped into the next day.
  std::string four = dir.write("old.chart.jhd", "1\n5\n2020\n25.25\n");
  record = process_file_indexing(four);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->chartname, "old.chart");
  EXPECT_EQ(record->hour, 25);
  EXPECT_EQ(record->minute, 15);
}

TEST(Readers, PathsThatAreNotRegularFilesFailCleanly) {
  TempDir dir;
  std::string fifo = (dir.path() / "pipe.jhd").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to the pipe: a reader that blocked on it would hang here.
  EXPECT_EQ(process_file_indexing(fifo), std::nullopt);
  EXPECT_NE(error_text_of(fifo).find("not a regular file"), std::string::npos);

  std::string folder = (dir.path() / "folder.jhd").string();
  fs::create_directory(folder);
  EXPECT_EQ(process_file_indexing(folder), std::nullopt);
  EXPECT_NE(error_text_of(folder).find("is a folder"), std::string::npos);

  // A device is refused for its kind, not its content: /dev/null would read as an empty file,
  // while /dev/zero would supply bytes without end.
  EXPECT_EQ(process_file_indexing("/dev/null"), std::nullopt);
  EXPECT_NE(error_text_of("/dev/zero").find("not a regular file"), std::string::npos);
}

TEST(Readers, StopAfterTheNeededLinesOfAHugeFile) {
  TempDir dir;
  // The sample is copied first because truncate() changes the file it is given, and the stored one
  // must keep its content for the other tests.
  std::string path = dir.write("huge.jhd", read_file(testdata("boy_hyderabad.jhd")));
  // A sparse 64 GB tail of NUL bytes: reading it whole would never finish.
  ASSERT_EQ(::truncate(path.c_str(), off_t{64} << 30), 0);
  // Both readers run on the huge file since they stop at different points: the index reader may
  // need 14 lines, the birth reader seven.
  auto record = process_file_indexing(path);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->country, "India");
  EXPECT_EQ(read_birth_data(path).lat, 17.385);
}

TEST(Readers, LongLines) {
  TempDir dir;
  const std::string head = "3\n5\n1990\n3.0\n-5.5\n-78.4867\n17.385\n0\n0\n1\n0\n105\n";
  // 3 MB of white space is not a needed line, whatever its length.
  std::string blank(3 << 20, ' ');
  // The no-break space takes two bytes and replaces two, so the size stays 3,145,728. The last
  // replacement starts at 3,145,000 and can't run past the end.
  for (std::size_t i = 0; i < blank.size(); i += 1000) blank.replace(i, 2, "\xc2\xa0");
  // The white space appears in two roles: as a blank line before the month, and in front of
  // "Hyderabad" on a needed line. In the second, the line exceeds 1 MB but its trimmed text
  // doesn't, and it must still be accepted.
  std::string path = dir.write(
      "blank_run.jhd", "\xe3\x80\x80" + blank + "\n" + head + blank + "Hyderabad" + "\nIndia\n");
  auto record = process_file_indexing(path);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->place, "Hyderabad");
  EXPECT_EQ(read_birth_data(path).lat, 17.385);

  // A place name just under 1 MB of three-byte letters, crossing many chunk
  // boundaries, reads as in the whole file.
  std::string long_place;
  while (long_place.size() < 1'000'000) long_place += "\xe0\xa4\x85";
  // The loop stops at 333,334 letters of three bytes, 1,000,002 bytes in all. That is below
  // 1,048,576 but above a round million, so a limit lowered to 1,000,000 would fail here.
  path = dir.write("long_place.jhd", head + long_place + "\nIndia\n");
  record = process_file_indexing(path);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->place, long_place);
  EXPECT_EQ(record->country, "India");

  // A needed line over 1 MB is refused: nothing from indexing, a clear error
  // from the chart reader.
  path = dir.write("long_time.jhd", "3\n5\n1990\n" + std::string(2 << 20, '1') + "\n-5.5\n0\n0\n");
  EXPECT_EQ(process_file_indexing(path), std::nullopt);
  EXPECT_NE(error_text_of(path).find("line 4 is longer than 1 MB"), std::string::npos);
}

// One reading must give what the two readers give, on every file; the table
// says which parts are there, so that each case is the one it claims to be.
void expect_the_two_readers(const std::string& path) {
  // The trace adds the path to failures reported below, which would otherwise not tell which of
  // the many files was at fault.
  SCOPED_TRACE(path);
  const ChartFileReading reading = read_chart_file(path);
  try {
    const BirthData birth = read_birth_data(path);
    EXPECT_EQ(reading.birth, std::optional(birth));
    EXPECT_EQ(reading.birth_error, "");
  } catch (const Error& error) {
    EXPECT_EQ(reading.birth, std::nullopt);
    EXPECT_EQ(reading.birth_error, error.what());
  }
  // Compared outside the try block because a file can fail as birth data and still give a record.
  EXPECT_EQ(reading.record, process_file_indexing(path));
}

TEST(ChartFileReading, GivesWhatTheTwoReadersGive) {
  TempDir dir;
  const std::string seven = "3\n5\n1990\n3.0\n-5.5\n-78.4867\n17.385\n";
  const std::string twelve = seven + "0\n0\n1\n0\n105\n";
  // Twice the 1 MB limit. Where it stands decides the outcome: it matters only to a reader that
  // needs the line it is on.
  const std::string long_line = std::string(2 << 20, '7') + "\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool birth;
    bool record;
  };
  const Case cases[] = {
      {"seven.jhd", seven, true, true},
      {"thirteen.jhd", twelve + "Hyderabad\n", true, true},
      {"fourteen.jhd", twelve + "Hyderabad\nIndia\n", true, true},
      {"fifteen.jhd", twelve + "Hyderabad\nIndia\nextra\n", true, true},
      {"six.jhd", "3\n5\n1990\n3.0\n-5.5\n-78.4867\n", false, true},
      {"three.jhd", "3\n5\n1990\n", false, false},
      {"empty.jhd", "", false, false},
      // The 7-line reader stops before a long line past line 7; the index
      // reader reaches it when it is one of its 14 lines, not past them.
      {"long_line_9.jhd", seven + "0\n" + long_line + "1\n", true, false},
      {"long_line_14.jhd", twelve + "Hyderabad\n" + long_line, true, false},
      {"long_line_15.jhd", twelve + "Hyderabad\nIndia\n" + long_line, true, true},
      {"long_line_4.jhd", "3\n5\n1990\n" + long_line + "-5.5\n0\n0\n", false, false},
      {"long_line_7.jhd", "3\n5\n1990\n3.0\n-5.5\n0\n" + long_line, false, false},
      {"blank_lines.jhd",
       "\n\r\n  \n3\n\n5\r\r1990\n\t\n3.0\n-5.5\n\n0\n0\n\n\n\n0\n0\n1\n0\n105\n \nPune\n", true,
       true},
      {"byte_order_mark.jhd", "\xEF\xBB\xBF" + twelve + "Hyderabad\nIndia\n", false, false},
      {"bad_zone.jhd", "3\n5\n1990\n3.0\n5,5\n0\n0\n", false, true},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write(c.name, c.bytes);
    expect_the_two_readers(path);
    // Agreement between the readers is not enough, because they would also agree if both wrongly
    // failed. The flags in the table settle which parts must be present.
    const ChartFileReading reading = read_chart_file(path);
    EXPECT_EQ(reading.birth.has_value(), c.birth) << c.name << ": " << reading.birth_error;
    EXPECT_EQ(reading.record.has_value(), c.record) << c.name;
  }

  const std::string folder = dir / "folder.jhd";
  fs::create_directory(folder);
  std::string fifo = dir / "pipe.jhd";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Paths that can't be read as charts must still yield a reading that carries an error text,
  // where read_birth_data would throw.
  for (const std::string& path : {folder, fifo, dir / "missing.jhd"}) {
    expect_the_two_readers(path);
    EXPECT_NE(read_chart_file(path).birth_error, "") << path;
  }

  // Walks the whole test data folder, so a sample added later is compared without a new entry
  // here. Folders met on the way are compared as well, as paths that can't be read.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(testdata(""))) {
    expect_the_two_readers(entry.path().string());
  }
}

// Random files mixing line ends, Unicode white space, multi-byte letters and
// invalid bytes, larger than the read chunk: the bounded readers must agree
// with decoding and splitting the whole file.
TEST(Readers, AgreeWithReadingTheWholeFile) {
  // Some pieces are incomplete alone but join with a neighbour: "\xe2\x82" followed by "\x80" is a
  // valid three-byte character. Whether a line is UTF-8 can therefore depend on bytes that lie on
  // both sides of a chunk boundary.
  const std::vector<std::string> pieces = {"\n",
                                           "\r",
                                           "\r\n",
                                           " ",
                                           "\t",
                                           "\xc2\xa0",
                                           "\xe3\x80\x80",
                                           "\xe2\x80\xa8",
                                           "\xef\xbb\xbf",
                                           "\xe2\x80\x8b",
                                           "\xe0\xa4\x85",
                                           "\xf0\x9f\x8c\x99",
                                           "\xff",
                                           "\xe2\x82",
                                           "\x80",
                                           "\xc3",
                                           "a",
                                           "Z",
                                           "7",
                                           ".",
                                           "\v"};
  // The fixed seed makes a failing round come back on the next run with the same standard library.
  std::mt19937 random(20261221);
  TempDir dir;
  for (int round = 0; round < 40; ++round) {
    std::string bytes = "3\n5\n1990\n3.5\n";
    std::size_t target = 1000 + random() % 300'000;
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // The file is at most 300,998 bytes before the last addition, which adds at most 19,999 pieces
    // of four bytes, or 79,996. The total stays below 381,000 bytes, so no line reaches the 1 MB
    // limit and a record is always due.
    while (bytes.size() < target) {
      const std::string& piece = pieces[pick(random)];
      // Long runs of one piece make long lines and long blank stretches.
      std::size_t repeat = random() % 8 == 0 ? random() % 20'000 : 1;
      for (std::size_t k = 0; k < repeat; ++k) bytes += piece;
    }
    std::string path = dir.write("random" + std::to_string(round) + ".jhd", bytes);
    std::vector<std::string> lines = whole_file_lines(bytes);
    auto record = process_file_indexing(path);
    ASSERT_TRUE(record) << "round " << round;
    // Random content may leave fewer than 13 or 14 lines; the field must then be empty, and the
    // index is not touched.
    EXPECT_EQ(record->place, lines.size() >= 13 ? lines[12] : "") << "round " << round;
    EXPECT_EQ(record->country, lines.size() >= 14 ? lines[13] : "") << "round " << round;
  }
}

}  // namespace
}  // namespace orvanel
