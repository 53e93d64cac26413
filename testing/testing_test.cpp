// The shared test helpers do what the tests rely on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "chart/person_chart.h"
#include "testing/chart_builder.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

// The inner block bounds the folder's life, so its destructor runs before the last check; `kept`
// is a copy of the path that outlives it.
TEST(TempDir, WritesBelowItselfAndGoesWithEverythingInIt) {
  fs::path kept;
  {
    const testing::TempDir dir("orvanel-helper");
    kept = dir.path();
    EXPECT_TRUE(fs::is_directory(kept));
    // rfind from position 0 can match only at the start, so this asks whether the name begins with
    // the prefix.
    EXPECT_EQ(kept.filename().string().rfind("orvanel-helper-", 0), 0u) << kept;
    // The length is given because a plain literal would end at its zero byte and hold just "x".
    // Neither a nor a/b exists yet, so the write has to make both.
    const std::string file = dir.write("a/b/c.txt", std::string("x\0y", 3));
    EXPECT_EQ(file, (kept / "a/b/c.txt").string());
    EXPECT_EQ(testing::read_file(file), std::string("x\0y", 3));
    testing::write_file(file, "shorter");
    EXPECT_EQ(testing::read_file(dir / "a/b/c.txt"), "shorter");
    // Removed even when a test took away the write permission.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_exec);
  }
  // The destructor ignores errors, so a folder left behind would show up only here.
  EXPECT_FALSE(fs::exists(kept));
}

TEST(TempDir, FailuresThrow) {
  const testing::TempDir dir;
  EXPECT_THROW(testing::read_file(dir / "missing"), std::system_error);
  // The path is the folder itself, which can't be opened for writing.
  EXPECT_THROW(testing::write_file(dir.str(), "a folder"), std::system_error);
  // testdata only joins a path and never looks at the disk, so the file's presence is checked
  // separately.
  EXPECT_TRUE(fs::is_regular_file(testing::testdata("boy_hyderabad.jhd")));
}

// The builder gets only the file name, positions, place and birth time of a computed chart, so the
// Moon's sign and nakshatra compared below have to come from its own working.
TEST(ChartBuilder, DerivesTheMoonLikeAChartFile) {
  setup_ephemeris();
  const PersonChart read = compute_person_chart(testing::testdata("boy_hyderabad.jhd"));
  const PersonChart built = testing::ChartBuilder()
                                .file(read.file)
                                .positions(read.positions)
                                .place(read.raw_data.lat, read.raw_data.lon, read.raw_data.tz_west)
                                .born(read.dt_local)
                                .build();
  EXPECT_EQ(built.positions, read.positions);
  EXPECT_EQ(built.moon_sign, read.moon_sign);
  EXPECT_EQ(built.nakshatra_idx, read.nakshatra_idx);
  EXPECT_EQ(built.nakshatra_info, read.nakshatra_info);
  EXPECT_EQ(built.dt_local, read.dt_local);

  // 40 / span rounds up to 3, but three spans exceed 40: the Moon is in Krittika.
  const PersonChart at_40 = testing::moon_at(40.0);
  EXPECT_EQ(at_40.nakshatra_idx, 2);
  EXPECT_EQ(at_40.nakshatra_info.name, "Krittika");
  // Signs count from 1 and nakshatra indexes from 0: 40 degrees lies between 30 and 60, the second
  // sign, so 2.
  EXPECT_EQ(at_40.moon_sign, 2);
  EXPECT_EQ(at_40.file, "test.jhd");
  EXPECT_EQ(at_40.positions[Body::SUN], 100);
  EXPECT_EQ(at_40.positions[Body::ASCENDANT], 5);
}

TEST(RunInChild, TellsHowTheChildEnded) {
  const testing::ChildOutcome fine = testing::run_in_child([] { return std::string("out"); });
  EXPECT_TRUE(fine.finished) << fine.how;
  EXPECT_EQ(fine.how, "exit 0");
  EXPECT_EQ(fine.output, "out");

  // The return type is spelled out because a lambda that only throws would otherwise return void.
  const testing::ChildOutcome thrown =
      testing::run_in_child([]() -> std::string { throw std::runtime_error("bad"); });
  EXPECT_FALSE(thrown.finished);
  EXPECT_EQ(thrown.how, "exit 3");
  EXPECT_EQ(thrown.output, "exception: bad");

  const testing::ChildOutcome crashed =
      testing::run_in_child([]() -> std::string { std::abort(); });
  EXPECT_FALSE(crashed.finished);
  EXPECT_EQ(crashed.how, "signal 6");

  // The last argument is the limit in seconds. pause returns after a handled signal, hence the
  // loop.
  const testing::ChildOutcome hung = testing::run_in_child(
      []() -> std::string {
        while (true) ::pause();
      },
      1);
  EXPECT_FALSE(hung.finished);
  EXPECT_EQ(hung.how, "signal 14 (the time limit)");
  // A little under the limit of 1 second, to allow for differences in timing.
  EXPECT_GE(hung.seconds, 0.9);

  // 64 MB touched in the child shows as peak growth.
  const testing::ChildOutcome grew = testing::run_in_child([] {
    // Filling the string writes to each of its pages, so they count as memory in use and not just
    // as reserved addresses.
    std::string big(64 << 20, 'x');
    return std::string(1, big[big.size() / 2]);
  });
  EXPECT_TRUE(grew.finished);
  // Half of the 64 MB is enough to pass, since the child may reuse memory it already had.
  EXPECT_GT(grew.peak_growth_kb, 32 * 1024);
}

TEST(RunInChild, NumbersWithoutTheLocale) {
  EXPECT_EQ(testing::decimal_text(-12), "-12");
  // The largest signed and unsigned 64-bit values: passed through a signed type, the second would
  // come out as -1.
  EXPECT_EQ(testing::decimal_text(9223372036854775807LL), "9223372036854775807");
  EXPECT_EQ(testing::decimal_text(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(testing::seconds_text(1.254), "1.25");
  EXPECT_EQ(testing::seconds_text(0), "0.00");
}

}  // namespace
}  // namespace orvanel
