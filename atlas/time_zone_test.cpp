// The zone in force at a place and time, from the system's time-zone data:
// war time, summer time on both hemispheres, standard time before 1947 in
// India, local mean time, and the clock readings a change skips or repeats.
#include "atlas/time_zone.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

const std::string ZONEINFO = ORVANEL_TEST_ZONEINFO;

// Seconds in an hour and in a minute, so that the tables read like clock offsets: 5 * H + 30 * M
// is 19800.
constexpr std::int64_t H = 3600;
constexpr std::int64_t M = 60;

// Reads the zone file anew on each call. The longitude matters only where the zone was on local
// mean time; left at 0, it would make such an offset 0.
LocalTimeZone at(const std::string& zone, int y, int mo, int d, int h, int mi, double lon = 0) {
  return zone_at_birth(read_zone_history(ZONEINFO, zone), y, mo, d, h, mi, 0, lon);
}

// Each row goes from a local date through the file to the offset. The 1900 row also shows that a
// named city time is kept as it is: were it marked as local mean time, longitude 0 would have
// turned 5:21:10 into 0.
TEST(TimeZone, OffsetInForceAtAPlaceAndDate) {
  const struct {
    const char* zone;
    int year, month, day, hour;
    std::int64_t offset;
    bool summer;
  } cases[] = {
      {"Asia/Kolkata", 1943, 6, 1, 12, 6 * H + 30 * M, true},        // war time
      {"Asia/Kolkata", 1942, 7, 1, 12, 5 * H + 30 * M, false},       // between the war times
      {"Asia/Kolkata", 1935, 1, 1, 12, 5 * H + 30 * M, false},       // IST before independence
      {"Asia/Kolkata", 1900, 1, 1, 12, 5 * H + 21 * M + 10, false},  // Madras time
      {"Asia/Kolkata", 1990, 3, 5, 3, 5 * H + 30 * M, false},
      {"America/New_York", 1990, 7, 1, 12, -4 * H, true},
      {"America/New_York", 1990, 1, 1, 12, -5 * H, false},
      {"America/New_York", 1943, 1, 1, 12, -4 * H, true},   // war time all year
      {"Australia/Sydney", 2020, 1, 15, 12, 11 * H, true},  // southern summer
      {"Australia/Sydney", 2020, 7, 15, 12, 10 * H, false},
      {"America/Sao_Paulo", 2015, 1, 10, 12, -2 * H, true},
      {"America/Sao_Paulo", 2021, 1, 10, 12, -3 * H, false},  // summer time ended in 2019
      {"Europe/London", 1941, 6, 1, 12, 2 * H, true},         // double summer time
      // Beyond the file's list of changes: its rule for later years.
      {"America/New_York", 2070, 7, 1, 12, -4 * H, true},
      {"Australia/Sydney", 2070, 1, 1, 12, 11 * H, true},
      {"Australia/Sydney", 2070, 6, 1, 12, 10 * H, false},
  };
  for (const auto& c : cases) {
    const LocalTimeZone zone = at(c.zone, c.year, c.month, c.day, c.hour, 0);
    // The kind is checked as well, because a skipped or repeated reading could still carry the
    // expected offset in first.
    EXPECT_EQ(zone.kind, LocalTimeZone::Kind::UNIQUE) << c.zone << " " << c.year;
    EXPECT_EQ(zone.first.utc_offset, c.offset) << c.zone << " " << c.year << "-" << c.month;
    EXPECT_EQ(zone.first.summer_time, c.summer) << c.zone << " " << c.year << "-" << c.month;
  }
}

// Covers both kinds of change in both hemispheres. The 2070 rows depend on the rule's two offsets
// being tried as candidates, since no listed change lies near them.
TEST(TimeZone, ClockReadingsSkippedOrRepeated) {
  const struct {
    const char* zone;
    int year, month, day, hour, minute;
    LocalTimeZone::Kind kind;
    // Always in order of time: at a skipped reading the smaller offset comes first, at a repeated
    // one the larger.
    std::int64_t first, second;
  } cases[] = {
      {"America/New_York", 2021, 3, 14, 2, 30, LocalTimeZone::Kind::SKIPPED, -5 * H, -4 * H},
      {"America/New_York", 2021, 11, 7, 1, 30, LocalTimeZone::Kind::REPEATED, -4 * H, -5 * H},
      {"Australia/Sydney", 2020, 10, 4, 2, 30, LocalTimeZone::Kind::SKIPPED, 10 * H, 11 * H},
      {"Australia/Sydney", 2020, 4, 5, 2, 30, LocalTimeZone::Kind::REPEATED, 11 * H, 10 * H},
      // India's war time ended at midnight on 15 October 1945.
      {"Asia/Kolkata", 1945, 10, 14, 23, 45, LocalTimeZone::Kind::REPEATED, 6 * H + 30 * M,
       5 * H + 30 * M},
      {"America/New_York", 2070, 3, 9, 2, 30, LocalTimeZone::Kind::SKIPPED, -5 * H, -4 * H},
      {"America/New_York", 2070, 11, 2, 1, 30, LocalTimeZone::Kind::REPEATED, -4 * H, -5 * H},
  };
  for (const auto& c : cases) {
    const LocalTimeZone zone = at(c.zone, c.year, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(zone.kind, c.kind) << c.zone << " " << c.year;
    EXPECT_EQ(zone.first.utc_offset, c.first) << c.zone << " " << c.year;
    EXPECT_EQ(zone.second.utc_offset, c.second) << c.zone << " " << c.year;
  }
  // Just outside the change, one reading again.
  EXPECT_EQ(at("America/New_York", 2021, 3, 14, 3, 0).kind, LocalTimeZone::Kind::UNIQUE);
  // Read with -4 h, 02:00 is 06:00 UTC, the very moment of the change, when -5 h already holds. So
  // only -5 h fits, and the repeated hour ends just before 02:00.
  EXPECT_EQ(at("America/New_York", 2021, 11, 7, 2, 0).first.utc_offset, -5 * H);
}

// Compares whole sentences, so a change to the wording in clock_time_doubt or zone_offset_words
// has to be made here too.
TEST(TimeZone, ASkippedOrRepeatedTimeIsWordedWithBothOffsets) {
  const LocalTimeZone skipped = at("America/New_York", 2021, 3, 14, 2, 30);
  const std::optional<ClockTimeDoubt> gap =
      clock_time_doubt(skipped, "America/New_York", 2021, 3, 14, 2, 30, 0);
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->what,
            "2021-03-14 02:30:00 did not exist in America/New_York: the clocks went from "
            "UTC-05:00 EST to UTC-04:00 EDT, summer time.");
  EXPECT_EQ(gap->choices[0], "Before the change: UTC-05:00 EST");
  EXPECT_EQ(gap->choices[1], "After the change: UTC-04:00 EDT, summer time");
  // The offsets must follow the order of the choices, so that the index of an answer also picks
  // its offset.
  EXPECT_EQ(gap->offsets[0], -5 * H);
  EXPECT_EQ(gap->offsets[1], -4 * H);

  const LocalTimeZone twice = at("America/New_York", 2021, 11, 7, 1, 30);
  const std::optional<ClockTimeDoubt> fold =
      clock_time_doubt(twice, "America/New_York", 2021, 11, 7, 1, 30, 0);
  ASSERT_TRUE(fold);
  EXPECT_EQ(fold->kind, LocalTimeZone::Kind::REPEATED);
  EXPECT_EQ(fold->what,
            "2021-11-07 01:30:00 came twice in America/New_York: first in UTC-04:00 EDT, summer "
            "time, then in UTC-05:00 EST.");
  // Here the summer offset comes first, the reverse of the skipped case, because the clock showed
  // this time in EDT before it went back.
  EXPECT_EQ(fold->offsets[0], -4 * H);

  // A unique time raises no question, so the result is empty.
  EXPECT_FALSE(clock_time_doubt(at("Asia/Kolkata", 1990, 1, 1, 12, 0), "Asia/Kolkata", 1990, 1, 1,
                                12, 0, 0));
  // Built by hand, since zone_at_birth would replace the offset by one from the longitude. It
  // checks that the seconds are shown and that words stand in place of "LMT".
  ZoneOffset mean;
  mean.utc_offset = 5 * H + 21 * M + 10;
  mean.abbreviation = "LMT";
  EXPECT_EQ(zone_offset_words(mean), "UTC+05:21:10 (local mean time)");
}

TEST(TimeZone, BeforeStandardTimeThePlaceKeepsItsOwnMeanTime) {
  // Chennai (80.27° E) in 1850: Kolkata's zone had no standard yet.
  const LocalTimeZone zone = at("Asia/Kolkata", 1850, 1, 1, 12, 0, 80.2707);
  // Only the offset is replaced; the abbreviation stays, so the result can still be told apart as
  // mean time.
  EXPECT_TRUE(zone.first.local_mean_time());
  // The product is 19264.968, so this also checks that it is rounded and not cut off to 19264.
  EXPECT_EQ(zone.first.utc_offset, 19265);  // 80.2707 * 240 seconds, 5:21:05
}

TEST(TimeZone, NamesAndFilesThatAreRefused) {
  // Each name breaks a rule of its own or in its own place: a dot at the start, a leading slash, a
  // dot inside, no text, an empty part, a trailing slash.
  for (const char* name :
       {"../etc/passwd", "/etc/passwd", "Asia/../Kolkata", "", "Asia//Kolkata", "Asia/Kolkata/"}) {
    EXPECT_FALSE(is_zone_name(name)) << name;
  }
  EXPECT_TRUE(is_zone_name("America/Argentina/Buenos_Aires"));
  // Digits and a plus sign are allowed once a part has begun with a letter.
  EXPECT_TRUE(is_zone_name("Etc/GMT+5"));
  // The form of this name is right, so the error comes from the file that can't be opened.
  EXPECT_THROW(read_zone_history(ZONEINFO, "Asia/Atlantis"), Error);
  testing::TempDir folder;
  testing::make_folder(folder / "Bad");
  // The first four bytes and the version pass. After the 15 reserved bytes only two of the 22 are
  // left, too few for the first count, so the read is refused as cut short.
  testing::write_file(testing::child(folder / "Bad", "Zone"), "TZif2 but nothing else");
  EXPECT_THROW(read_zone_history(folder.str(), "Bad/Zone"), Error);
  // Fails on the first four bytes, before any count is read.
  testing::write_file(testing::child(folder / "Bad", "Text"), "not a zone file at all");
  EXPECT_THROW(read_zone_history(folder.str(), "Bad/Text"), Error);
}

TEST(TimeZone, OffsetsAreWrittenEastOfGreenwich) {
  EXPECT_EQ(format_utc_offset(19800), "+05:30");
  EXPECT_EQ(format_utc_offset(-4 * H), "-04:00");
  // Seconds appear only when there are some, as they do here: 19270 is 5 h 21 min 10 s.
  EXPECT_EQ(format_utc_offset(19270), "+05:21:10");
  EXPECT_EQ(format_utc_offset(0), "+00:00");
  EXPECT_EQ(parse_utc_offset("+05:30"), 19800);
  // Reading is looser than writing: a single hour digit and a missing plus sign are accepted,
  // though format_utc_offset always writes two digits and a sign.
  EXPECT_EQ(parse_utc_offset("-4:00"), -4 * H);
  EXPECT_EQ(parse_utc_offset("5:45"), 20700);
  // Among these, "+005:00" has its colon too far along, "5:60" has too many minutes, and "--5:00"
  // loses one sign and then fails on the other.
  for (const char* bad : {"", "+5", "5:3", "5:60", "+005:00", "a:00", "5:30:00", "--5:00"}) {
    EXPECT_EQ(parse_utc_offset(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace orvanel
