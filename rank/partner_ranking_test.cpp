/*
 * Tests rank_partners from the outside, against a small library of chart files that the fixture
 * writes, indexes and ranks from. The main check is expect_calculate_scores: it recomputes each
 * ranked pair from the two files with match_charts and compares the numbers, so the ranking and
 * the couple's reading can't drift apart. Other tests look at the order of ties, the kept head of
 * the list, the pool the filters pick, failures, changed files and cancelling. A test that adds
 * files must write them, age them and run an indexing pass before it ranks, since the pool comes
 * from the index and not from the directory.
 */
#include "rank/partner_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/numbers.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"
#include "testing/chart_text.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::chart_text;
using testing::TempDir;

// Back in time, so that the chart is cached.
void age(const std::string& path) {
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
}

// Gives the value of the first row with this parameter. A missing row gives a text naming it, so
// that the failed comparison tells which row was looked for.
std::string grid_value(const MatchResult& match, const std::string& parameter) {
  for (const GridRow& row : match.grid_data) {
    if (row.parameter == parameter) return row.value;
  }
  return "(no row " + parameter + ")";
}

ChartWork threads(unsigned count) {
  ChartWork work;
  work.threads = count;
  return work;
}

// A library of charts indexed into its own database: the test data's
// readable charts, sixty more born over seven decades at all hours, a broken
// chart and one that vanishes after indexing.
class PartnerRankingTest : public ::testing::Test {
 protected:
  // The order of steps matters. The vanishing chart must exist during the indexing pass to get its
  // row and must be gone before the first ranking. The pristine copy is taken after indexing,
  // while no ranking has yet cached a chart. That makes 9 given, 60 made and 1 vanishing: 70
  // indexed files, of which 67 can be read.
  PartnerRankingTest() : db_(open_index_database(dir_ / DB_NAME)) {
    create_db_tables(db_);
    for (const char* name :
         {"boy_hyderabad.jhd", "girl_chennai.jhd", "new_york.jhd", "leap_day_2000.jhd",
          "polar_longyearbyen.jhd", "blank_lines_mixed_ends.jhd", "invalid_utf8_place.jhd",
          "broken_month_13.jhd", "broken_leap_day_1900.jhd"}) {
      fs::copy_file(testing::testdata(name), library("given/" + std::string(name)));
    }
    for (int i = 0; i < 60; ++i) {
      // The multipliers spread the births without random numbers, so each run has the same
      // library. For i = 1 this gives month 6, day 12, year 1957, hours "7.13" and Pune. Days stop
      // at 28, so the date exists in whatever month it falls. Every third chart is of Madurai,
      // which makes 20.
      const std::string hours = format_integer(i * 7 % 24) + "." + format_integer(i * 13 % 100, 2);
      write(library("made/chart" + format_integer(i, 2) + ".jhd"),
            chart_text(1 + i * 5 % 12, 1 + i * 11 % 28, 1940 + i * 17 % 70, hours,
                       i % 3 == 0 ? "Madurai" : "Pune", "India"));
    }
    write(library("made/vanishing.jhd"), chart_text(3, 5, 1990, "6.25"));
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "lib")) {
      // The walk also yields the directories between the files, and only the files are aged.
      if (entry.is_regular_file()) age(entry.path().string());
    }
    run_indexing_pass(db_, dir_ / "lib", false);
    fs::copy_file(dir_ / DB_NAME, dir_ / "pristine.db");
    fs::remove(library("made/vanishing.jhd"));
  }

  // A database of its own as indexing left it, nothing cached yet.
  Database pristine_copy(const std::string& name) {
    // Each name can be used once in a test: copy_file fails when the target is already there.
    fs::copy_file(dir_ / "pristine.db", dir_ / name);
    return open_index_database(dir_ / name);
  }

  std::string library(const std::string& relative) {
    // Makes the directories above the file but not the file itself, so the path can be written to
    // straight away or merely compared with a result.
    const std::string path = dir_ / ("lib/" + relative);
    fs::create_directories(fs::path(path).parent_path());
    return path;
  }
  static void write(const std::string& path, const std::string& text) {
    testing::write_file(path, text);
  }

  // Must stay declared before db_: members are initialised in this order and db_ opens a file
  // inside the directory. They are destroyed in reverse, so the database goes before its
  // directory.
  TempDir dir_{"orvanel-rank"};
  Database db_;
};

// Every ranked pair against the couple's reading of the same two chart
// files: the same final score to the bit, the same assessment and Poruthams,
// and the numbers the grid writes.
void expect_calculate_scores(const PersonChart& chosen, Side side, const PartnerRanking& ranking,
                             const MatchRules& rules = {}) {
  // An empty ranking passes without a single check, so callers that could get one must test for
  // that themselves.
  for (const RankedPartner& partner : ranking.ranked) {
    SCOPED_TRACE(partner.fullpath);
    const PersonChart candidate = compute_person_chart(partner.fullpath);
    // The chosen chart keeps its side in each pair and the candidate takes the other. Swapping
    // them would compare different pairs, as the factors are not the same for boy and girl.
    const PersonChart& boy = side == Side::BOY ? chosen : candidate;
    const PersonChart& girl = side == Side::BOY ? candidate : chosen;
    const MatchResult match = match_charts(boy, girl, rules);
    EXPECT_EQ(partner.final_score, match.reading.final_score);
    EXPECT_EQ(partner.assessment, match.reading.assessment);
    const PoruthamResult& porutham = match.reading.porutham;
    // The ranking keeps the fault, the reading keeps the agreement, hence the negation.
    EXPECT_EQ(partner.porutham, (PoruthamCount{porutham.agreed, !porutham.essential_agree}));
    EXPECT_EQ(ashtakoota_text(partner.ashtakoota_total),
              grid_value(match, "Total Ashtakoota Points"));
    EXPECT_EQ(format_one_decimal(partner.nakshatra_score) + " / 100",
              grid_value(match, "Nakshatra Master Score"));
    // This score is compared through the row's interpretation and not its value, so the row is
    // taken by its index in the grid. Only the beginning is compared, as more text may follow the
    // score.
    EXPECT_TRUE(match.grid_data[21].interpretation.starts_with(
        "Score: " + format_integer(partner.navamsa_score) + " / 100"));
    EXPECT_EQ("B: " + std::string(mangal_dosha_text(partner.boy_mangal)) +
                  " | G: " + std::string(mangal_dosha_text(partner.girl_mangal)),
              grid_value(match, "Mangal Dosha Analysis"));
  }
}

TEST_F(PartnerRankingTest, ScoresEqualCalculateThroughOneThreadAndMany) {
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  const PersonChart girl = compute_person_chart(library("given/girl_chennai.jhd"));
  for (const auto& [chosen, side] : {std::pair{&boy, Side::BOY}, std::pair{&girl, Side::GIRL}}) {
    SCOPED_TRACE(side_name(side));
    // Computed on one thread, then cached; computed on many.
    Database first = pristine_copy(std::string(side_name(side)) + "-one.db");
    // This run fills the cache of the first database, and the next one reads from it with eight
    // threads. The second database starts uncached, so its eight threads do the computing
    // themselves.
    const PartnerRanking one = rank_partners(first, *chosen, side, {}, threads(1));
    const PartnerRanking cached = rank_partners(first, *chosen, side, {}, threads(8));
    Database second = pristine_copy(std::string(side_name(side)) + "-many.db");
    const PartnerRanking many = rank_partners(second, *chosen, side, {}, threads(8));

    // All 70 indexed files are counted, the chosen one too, although it is not ranked.
    EXPECT_EQ(one.computed, 70u);
    // The two broken charts are not counted again either, so their errors come from the cache.
    EXPECT_EQ(cached.computed, 1u);  // only the vanished file is tried again
    EXPECT_EQ(many.computed, 70u);
    ASSERT_EQ(one.ranked.size(), 66u);  // 67 readable charts less the chosen one
    for (const PartnerRanking* other_run : {&cached, &many}) {
      // Equal sizes must be certain before the loop indexes both lists.
      ASSERT_EQ(other_run->ranked.size(), one.ranked.size());
      for (std::size_t i = 0; i < one.ranked.size(); ++i) {
        // Path and score are compared place by place, so neither the number of threads nor the
        // cache may change the order.
        EXPECT_EQ(other_run->ranked[i].fullpath, one.ranked[i].fullpath) << i;
        EXPECT_EQ(other_run->ranked[i].final_score, one.ranked[i].final_score) << i;
      }
      EXPECT_EQ(other_run->failed, one.failed);
    }
    expect_calculate_scores(*chosen, side, one);
    expect_calculate_scores(*chosen, side, cached);
    expect_calculate_scores(*chosen, side, many);
  }
}

// Each value of each rule that scores, or counts a Porutham or a Mangal
// dosha, against the reading under the same rules.
TEST_F(PartnerRankingTest, ScoresEqualTheReadingUnderEveryRule) {
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  const PersonChart girl = compute_person_chart(library("given/girl_chennai.jhd"));
  // Names and values are the texts set_rule takes. Two names stand here twice with different
  // values, which is no conflict in the loop below because each turn starts from fresh rules.
  const std::vector<std::pair<const char*, const char*>> settings = {
      {"tara_count", "from_girl"},       {"vashya_signs", "half"},
      {"gana_table", "boy_row"},         {"mangal_houses", "2,4,7,8,12"},
      {"mangal_houses", "1,2,4,7,8,12"}, {"mangal_from", "lagna_moon_venus"},
      {"dosha_points", "restored"},      {"gana_exception_after", "12"},
      {"gana_exception_after", "14"},    {"vedha_pairs", "thirteen"},
      {"porutham_rajju_exception", "1"}, {"porutham_dina_rule", "mod9"},
  };
  // Besides giving the expected size, this run caches the library's charts for all the runs that
  // follow.
  const PartnerRanking by_default = rank_partners(db_, boy, Side::BOY, {});
  // Moons on both sides of 15 degrees in Sagittarius and Capricorn, so that a
  // slot that lost the half of the sign would show.
  std::set<std::pair<int, bool>> halves;
  for (const RankedPartner& partner : by_default.ranked) {
    // Taken from the file and not from the ranking, so that the library is judged independently of
    // the code under test. Signs count from one here, 9 being Sagittarius and 10 Capricorn.
    const MoonStar moon = moon_star(compute_person_chart(partner.fullpath));
    if (moon.sign == 9 || moon.sign == 10) halves.insert({moon.sign, moon.late});
  }
  // Two signs times two halves make four. With fewer, the settings below would still pass but
  // would no longer cover the split signs.
  EXPECT_EQ(halves.size(), 4u);
  for (const auto& [name, value] : settings) {
    SCOPED_TRACE(std::string(name) + "=" + value);
    MatchRules rules;
    // Stops at a setting that is refused, since the comparison would otherwise run under rules
    // other than the traced ones.
    ASSERT_TRUE(set_rule(rules, name, value));
    for (const auto& [chosen, side] : {std::pair{&boy, Side::BOY}, std::pair{&girl, Side::GIRL}}) {
      // The same database serves each setting, so nothing worked out under one set of rules may be
      // carried over to the next through the cache.
      const PartnerRanking ranking = rank_partners(db_, *chosen, side, {}, {}, rules);
      ASSERT_EQ(ranking.ranked.size(), by_default.ranked.size());
      expect_calculate_scores(*chosen, side, ranking, rules);
    }
  }
  // All of them at once.
  MatchRules all;
  for (const auto& [name, value] : settings) set_rule(all, name, value);
  // Ranking and reading get the same rules object, so they must agree on however the settings
  // combine.
  expect_calculate_scores(girl, Side::GIRL, rank_partners(db_, girl, Side::GIRL, {}, {}, all), all);
}

TEST_F(PartnerRankingTest, ScoresFollowTheTablesInUse) {
  const PersonChart girl = compute_person_chart(library("given/girl_chennai.jhd"));
  MatchRules older_tables;
  older_tables.koota_tables = KootaTables::ORVANEL_0_1;
  const PartnerRanking older = rank_partners(db_, girl, Side::GIRL, {}, {}, older_tables);
  // Without this an empty ranking would pass the comparison below unchecked.
  ASSERT_FALSE(older.ranked.empty());
  expect_calculate_scores(girl, Side::GIRL, older, older_tables);
  const PartnerRanking classical = rank_partners(db_, girl, Side::GIRL, {});
  std::size_t differ = 0;
  // Partners are paired by path and not by position, because other scores can also mean another
  // order.
  for (const RankedPartner& a : older.ranked) {
    for (const RankedPartner& b : classical.ranked) {
      if (a.fullpath == b.fullpath && a.final_score != b.final_score) ++differ;
    }
  }
  EXPECT_GT(differ, 0u);  // the library has stars whose Nadi or Rajju the tables differ on
}

TEST(PoruthamCount, TextAndOrder) {
  EXPECT_EQ(porutham_text({7, false}), "7 / 10");
  EXPECT_EQ(porutham_text({8, true}), "8 / 10 (grave fault)");
  // The two extremes: all ten agreeing with a grave fault still sorts below none agreeing without
  // one. The last line shows that the count decides among faulted pairs as well.
  EXPECT_LT(porutham_order({10, true}), porutham_order({0, false}));
  EXPECT_LT(porutham_order({5, false}), porutham_order({6, false}));
  EXPECT_LT(porutham_order({5, true}), porutham_order({6, true}));
}

TEST_F(PartnerRankingTest, BestFirstThenByPathBytes) {
  // Copies of one chart score alike. In byte order 'Z' < 'a' < 'é', and after
  // an 'a' '.' < '/' < '_'; two names differ only after their first forty bytes.
  const std::string same = chart_text(7, 14, 1992, "10.5");
  const std::string long_name = "ties/a_long_name_whose_first_forty_bytes_are_shared_";
  for (const std::string& name :
       {std::string("ties/a.jhd"), std::string("ties/Z.jhd"), std::string("ties/\xC3\xA9.jhd"),
        std::string("ties/a/b.jhd"), long_name + "2.jhd", long_name + "1.jhd"}) {
    write(library(name), same);
    age(library(name));
  }
  run_indexing_pass(db_, dir_ / "lib", false);
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  const PartnerRanking ranking = rank_partners(db_, boy, Side::BOY, {});
  ASSERT_FALSE(ranking.ranked.empty());
  // Checking neighbours is enough, as the order is transitive. Equal scores must have strictly
  // rising paths, so a path listed twice in a row would fail too.
  for (std::size_t i = 1; i < ranking.ranked.size(); ++i) {
    const RankedPartner& a = ranking.ranked[i - 1];
    const RankedPartner& b = ranking.ranked[i];
    EXPECT_TRUE(a.final_score > b.final_score ||
                (a.final_score == b.final_score && a.fullpath < b.fullpath))
        << a.fullpath << " before " << b.fullpath;
  }
  // Collected in ranked order and not sorted, so the comparison below tests the order itself.
  std::vector<std::string> ties;
  for (const RankedPartner& p : ranking.ranked) {
    if (p.fullpath.find("/ties/") != std::string::npos) ties.push_back(p.fullpath);
  }
  // After the shared "ties/a" come '.' (0x2E), '/' (0x2F) and '_' (0x5F). The last name starts
  // with byte 0xC3, which sorts after the ASCII letters only when bytes are compared as unsigned,
  // as std::string does.
  EXPECT_EQ(ties,
            (std::vector<std::string>{library("ties/Z.jhd"), library("ties/a.jhd"),
                                      library("ties/a/b.jhd"), library(long_name + "1.jhd"),
                                      library(long_name + "2.jhd"), library("ties/\xC3\xA9.jhd")}));
}

// Keeping only the best few gives the head of the whole ranking, ties in
// path order included, and still counts all that were ranked.
TEST_F(PartnerRankingTest, KeepingTheBestFewGivesTheHeadOfTheWholeRanking) {
  const std::string same = chart_text(7, 14, 1992, "10.5");
  for (const char* name : {"keep/c.jhd", "keep/a.jhd", "keep/b.jhd"}) {
    write(library(name), same);
    age(library(name));
  }
  run_indexing_pass(db_, dir_ / "lib", false);
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  const PartnerRanking whole = rank_partners(db_, boy, Side::BOY, {});
  ASSERT_GT(whole.ranked.size(), 4u);
  EXPECT_EQ(whole.ranked_count, whole.ranked.size());
  // Stops at the shorter of count and list, so a keep beyond the end can be passed as it is.
  const auto paths = [](const std::vector<RankedPartner>& ranked, std::size_t count) {
    std::vector<std::string> head;
    for (std::size_t i = 0; i < count && i < ranked.size(); ++i) head.push_back(ranked[i].fullpath);
    return head;
  };
  // Nothing, a few, exactly all and more than all. Asking for more than there are must give the
  // whole list and not fail.
  for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{4},
                                 whole.ranked.size(), whole.ranked.size() + 5}) {
    SCOPED_TRACE(keep);
    const PartnerRanking best = rank_partners(db_, boy, Side::BOY, {}, {}, {}, keep);
    EXPECT_EQ(best.ranked.size(), std::min(keep, whole.ranked.size()));
    EXPECT_EQ(paths(best.ranked, keep), paths(whole.ranked, keep));
    for (std::size_t i = 0; i < best.ranked.size(); ++i) {
      EXPECT_EQ(best.ranked[i].final_score, whole.ranked[i].final_score);
      // A field that has no part in the order, to show that the details kept belong to the right
      // candidate.
      EXPECT_EQ(best.ranked[i].place, whole.ranked[i].place);
    }
    EXPECT_EQ(best.ranked_count, whole.ranked_count);
    EXPECT_EQ(best.pool, whole.pool);
    EXPECT_EQ(best.failed, whole.failed);
  }
}

// Ties are ordered by where their paths first differ, however long a
// beginning they share: here from none to well past sixteen bytes.
TEST_F(PartnerRankingTest, TiesFollowThePathBytesHoweverLongTheyAgree) {
  const std::string same = chart_text(2, 9, 1985, "4.75", "Tiesville", "India");
  std::vector<std::string> ties;
  for (int k = 0; k < 48; ++k) {
    // For k = 0 the name is "ties/deeper/a.jhd"; for k = 1 it is seven times 'm' and then 'l'. The
    // runs of 'm' go from 0 to 24 long, so paths part at many different depths.
    const std::string name = (k % 5 == 0 ? "ties/deeper/" : "ties/") +
                             std::string(static_cast<std::size_t>(k * 7 % 25), 'm') +
                             static_cast<char>('a' + k * 11 % 26) + ".jhd";
    if (std::find(ties.begin(), ties.end(), library(name)) != ties.end()) continue;
    write(library(name), same);
    age(library(name));
    ties.push_back(library(name));
  }
  // All these charts are alike and score the same, so plain byte order of the paths is the whole
  // expected ranking.
  std::sort(ties.begin(), ties.end());
  run_indexing_pass(db_, dir_ / "lib", false);
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  SearchFilters tiesville;
  // A place of their own lets the filter pick just these charts, so no others stand between them.
  tiesville.place = "Tiesville";
  for (const unsigned count : {1u, 8u}) {
    SCOPED_TRACE(count);
    std::vector<std::string> ranked;
    // Naming the member directly in the loop keeps the whole temporary ranking alive until the
    // loop ends.
    for (const RankedPartner& p :
         rank_partners(db_, boy, Side::BOY, tiesville, threads(count)).ranked) {
      ranked.push_back(p.fullpath);
    }
    EXPECT_EQ(ranked, ties);
  }
}

TEST_F(PartnerRankingTest, EntriesCarryWhatTheFileSays) {
  const PersonChart girl = compute_person_chart(library("given/girl_chennai.jhd"));
  const PartnerRanking ranking = rank_partners(db_, girl, Side::GIRL, {});
  const std::string boy_path = library("given/boy_hyderabad.jhd");
  const auto boy = std::find_if(ranking.ranked.begin(), ranking.ranked.end(),
                                [&](const RankedPartner& p) { return p.fullpath == boy_path; });
  ASSERT_NE(boy, ranking.ranked.end());
  EXPECT_EQ(boy->filename, "boy_hyderabad.jhd");
  EXPECT_EQ(boy->place, "Hyderabad");
  EXPECT_EQ(boy->country, "India");
  EXPECT_EQ(birth_date_text(boy->born), "1990-03-05");
  EXPECT_EQ(boy->born, compute_person_chart(boy_path).dt_local);
  // The girl is the chosen chart: her Mangal dosha is the girl's of every pair.
  const MangalDosha hers = match_factors(girl).mangal;
  for (const RankedPartner& p : ranking.ranked) EXPECT_EQ(p.girl_mangal, hers) << p.fullpath;
}

TEST_F(PartnerRankingTest, TheChosenFileIsLeftOutHoweverItsPathIsWritten) {
  const std::string path = library("given/new_york.jhd");
  // The link lies outside "lib", so it is not indexed and serves only as another way to write the
  // chosen path.
  fs::create_symlink(path, dir_ / "link.jhd");
  // Same name and same contents in another directory: leaving out by file name or by chart would
  // wrongly drop this one.
  const std::string copy = library("copies/new_york.jhd");
  fs::copy_file(path, copy);
  age(copy);
  run_indexing_pass(db_, dir_ / "lib", false);
  const std::vector<std::string> spellings = {path, dir_ / "lib/given/../given/new_york.jhd",
                                              dir_ / "link.jhd"};
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    const PartnerRanking ranking =
        rank_partners(db_, compute_person_chart(spelling), Side::BOY, {});
    std::vector<std::string> new_yorks;
    for (const RankedPartner& p : ranking.ranked) {
      if (p.filename == "new_york.jhd") new_yorks.push_back(p.fullpath);
    }
    // Only the copy, another file with the same chart, is a candidate.
    EXPECT_EQ(new_yorks, std::vector<std::string>{copy});
    // 71 charts indexed, less the vanished one the second pass removed and
    // the chosen one.
    EXPECT_EQ(ranking.pool, 69u);
    // Here 69 is 67 ranked and 2 failed: the copy makes up for the chosen chart, and the vanished
    // file is no longer in the index.
    EXPECT_EQ(ranking.pool, ranking.ranked.size() + ranking.failed.size());
  }
}

TEST_F(PartnerRankingTest, UnusableChartsAreListedApartWithTheirErrors) {
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  // The leap day of 1900 that never was, a thirteenth month, a file gone.
  const std::vector<std::string> failed_paths = {library("given/broken_leap_day_1900.jhd"),
                                                 library("given/broken_month_13.jhd"),
                                                 library("made/vanishing.jhd")};
  for (const int round : {1, 2}) {
    SCOPED_TRACE(round == 1 ? "computed" : "cached");
    const PartnerRanking ranking = rank_partners(db_, boy, Side::BOY, {});
    std::vector<UnrankedChart> expected;
    for (const std::string& path : failed_paths) {
      // The expected text is taken from computing the file directly, so the ranking must pass the
      // error on unchanged, in the second round also from the cache.
      try {
        compute_person_chart(path);
        ADD_FAILURE() << path << " is readable";
      } catch (const Error& error) {
        expected.push_back({path, error.what()});
      }
    }
    EXPECT_EQ(ranking.failed, expected);
    EXPECT_EQ(ranking.pool, 69u);
    EXPECT_EQ(ranking.ranked.size(), 66u);
  }
}

TEST_F(PartnerRankingTest, AChangedChartScoresAsItsFileNowSays) {
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  const std::string path = library("made/chart07.jhd");
  rank_partners(db_, boy, Side::BOY, {});
  // Not aged, so the file is now about an hour newer than when it was cached. No indexing pass
  // follows, so the new place and date must come from the file and not from the index.
  write(path, chart_text(11, 30, 1995, "21.75", "Kochi", "India"));
  const PartnerRanking ranking = rank_partners(db_, boy, Side::BOY, {});
  EXPECT_EQ(ranking.computed, 2u);  // the changed file and the vanished one
  const auto changed = std::find_if(ranking.ranked.begin(), ranking.ranked.end(),
                                    [&](const RankedPartner& p) { return p.fullpath == path; });
  ASSERT_NE(changed, ranking.ranked.end());
  EXPECT_EQ(changed->place, "Kochi");
  EXPECT_EQ(birth_date_text(changed->born), "1995-11-30");
  EXPECT_EQ(changed->final_score,
            compute_comprehensive_match(boy, compute_person_chart(path)).final_score);
}

TEST_F(PartnerRankingTest, TheFiltersPickThePool) {
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  SearchFilters madurai;
  madurai.place = "Madurai";
  const PartnerRanking ranking = rank_partners(db_, boy, Side::BOY, madurai);
  // The made charts with i = 0, 3, ... 57.
  EXPECT_EQ(ranking.pool, 20u);
  for (const RankedPartner& p : ranking.ranked) EXPECT_EQ(p.place, "Madurai");

  SearchFilters berlin;
  berlin.place = "Berlin";
  const PartnerRanking in_berlin = rank_partners(db_, boy, Side::BOY, berlin);
  // The filter goes by the index, so a chart that can't be computed is still found by its place
  // and counts in the pool.
  EXPECT_EQ(in_berlin.pool, 2u);
  ASSERT_EQ(in_berlin.ranked.size(), 1u);
  EXPECT_EQ(in_berlin.ranked[0].filename, "leap_day_2000.jhd");
  ASSERT_EQ(in_berlin.failed.size(), 1u);
  EXPECT_EQ(in_berlin.failed[0].fullpath, library("given/broken_leap_day_1900.jhd"));

  SearchFilters himself;
  himself.chartname = "boy_hyderabad";
  // The only match is the chosen file itself: an empty pool is a normal result, not an error.
  EXPECT_EQ(rank_partners(db_, boy, Side::BOY, himself).pool, 0u);

  SearchFilters bad;
  bad.year_from = "nineteen";
  EXPECT_THROW(rank_partners(db_, boy, Side::BOY, bad), Error);
}

TEST_F(PartnerRankingTest, ACancelRanksNothing) {
  const PersonChart boy = compute_person_chart(library("given/boy_hyderabad.jhd"));
  // Set before the call, so the outcome doesn't depend on timing. The work holds only its address,
  // so the flag must outlive the call.
  const std::atomic<bool> cancel{true};
  ChartWork work;
  work.cancel = &cancel;
  const PartnerRanking ranking = rank_partners(db_, boy, Side::BOY, {}, work);
  EXPECT_TRUE(ranking.cancelled);
  EXPECT_TRUE(ranking.ranked.empty());
  EXPECT_TRUE(ranking.failed.empty());
}

}  // namespace
}  // namespace orvanel
