// The rank command as a user runs it: the built program in a folder with a
// library of charts, its output read back.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "chart/person_chart.h"
#include "index/chart_cache.h"
#include "index/database.h"
#include "match/comprehensive_match.h"
#include "match/porutham.h"
#include "rank/ranking_csv.h"
#include "testing/chart_text.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::chart_text;
using testing::TempDir;

using CliRun = testing::ProgramRun;

// The program with its arguments in `folder`.
CliRun run_cli(const std::string& folder, const std::vector<std::string>& args) {
  // The folder becomes the program's working directory, so "lib" and the index's default place are
  // found inside the test's own folder.
  return testing::run_program(ORVANEL_PROGRAM, args, folder);
}

// ordered_json keeps keys as they stand in the text, so comparing this list checks their order as
// well as their names.
std::vector<std::string> keys_of(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Back in time, so that the chart is kept.
void age(const std::string& path) {
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
}

// A folder "lib" of charts indexed into jhd_index.db beside it.
class RankCommand : public ::testing::Test {
 protected:
  // Six given charts, one of them broken, and twelve made ones are the 18 that the counts in the
  // tests rest on. A chart added here changes the expected pool, ranking and place totals.
  RankCommand() {
    for (const char* name :
         {"boy_hyderabad.jhd", "girl_chennai.jhd", "new_york.jhd", "leap_day_2000.jhd",
          "polar_longyearbyen.jhd", "broken_month_13.jhd"}) {
      fs::create_directories(dir_ / "lib/given");
      fs::copy_file(testing::testdata(name), dir_ / ("lib/given/" + std::string(name)));
    }
    // Month, day and year grow with i and stay valid to the end: i = 11 gives month 12, day 23,
    // year 2005. Even numbers are in Madurai and odd ones in Pune, six charts each.
    for (int i = 0; i < 12; ++i) {
      dir_.write("lib/made/chart" + format_integer(i, 2) + ".jhd",
                 chart_text(1 + i, 1 + i * 2, 1950 + i * 5, format_integer(i * 2) + ".5",
                            i % 2 == 0 ? "Madurai" : "Pune, Maharashtra", "India"));
    }
    // Done for all files before indexing, so that the index sees the times already moved back.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      if (entry.is_regular_file()) age(entry.path().string());
    }
    const CliRun index = run_cli(dir_.str(), {"index", "lib"});
    EXPECT_EQ(index.status, 0) << index.err;
  }

  // Runs rank with --json and returns the parsed output. Anything on the error stream fails the
  // test, even with status 0, so a chart that can't be ranked has to show up in the JSON and not
  // as a warning.
  ordered_json rank_json(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"rank"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("--json");
    const CliRun run = run_cli(dir_.str(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return ordered_json::parse(run.out);
  }

  // Computes the chart inside the test process, without the program or its index, to give the
  // expected values something independent to come from.
  PersonChart chart(const std::string& relative) { return compute_person_chart(dir_ / relative); }
  // A path below the folder as the index stores it: its one canonical spelling.
  std::string stored(const std::string& relative) {
    // A temporary folder may be reached through a symbolic link, and its plain path would then
    // differ from the one in the index.
    return canonical_path(dir_.str()) + "/" + relative;
  }

  TempDir dir_{"orvanel-rank-cli"};
};

TEST_F(RankCommand, JsonHasTheKeysInOrderAndCalculatesScores) {
  const PersonChart boy = chart("lib/given/boy_hyderabad.jhd");
  const PersonChart girl = chart("lib/given/girl_chennai.jhd");
  // Runs the same checks from both sides, since swapping boy and girl changes which chart goes
  // first into the match and which pool member is left out.
  for (const auto& [chosen, side] :
       {std::pair{"lib/given/boy_hyderabad.jhd", "boy"}, {"lib/given/girl_chennai.jhd", "girl"}}) {
    SCOPED_TRACE(side);
    const ordered_json out = rank_json({chosen, "--as", side});
    EXPECT_EQ(keys_of(out),
              (std::vector<std::string>{"chart", "as", "pool", "ranking", "failed", "rules"}));
    EXPECT_EQ(out["chart"], chosen);
    EXPECT_EQ(out["as"], side);
    EXPECT_EQ(out["pool"], 17);  // 18 charts indexed less the chosen one
    // The pool of 17 less the chart with month 13, which belongs under "failed".
    ASSERT_EQ(out["ranking"].size(), 16u);
    const PersonChart& me = std::string(side) == "boy" ? boy : girl;
    // Starts above 100 so that the first entry passes the comparison at the end of the loop; from
    // then on each score may equal the one before but not exceed it.
    double previous = 101;
    for (const ordered_json& entry : out["ranking"]) {
      EXPECT_EQ(keys_of(entry),
                (std::vector<std::string>{"fullpath", "filename", "place", "country", "date",
                                          "ashtakoota_total", "nakshatra_score", "navamsa_score",
                                          "mangal_boy", "mangal_girl", "final_score", "assessment",
                                          "porutham_agreed", "porutham_grave_fault"}));
      const std::string path = entry["fullpath"];
      SCOPED_TRACE(path);
      const PersonChart other = compute_person_chart(dir_ / path);
      // The boy's chart goes first whichever side was chosen. With the order fixed to "me, other"
      // the girl's half of the test would compare against the wrong match.
      const ComprehensiveMatch match = std::string(side) == "boy"
                                           ? compute_comprehensive_match(me, other)
                                           : compute_comprehensive_match(other, me);
      // The exact double, through the JSON text.
      EXPECT_EQ(entry["final_score"].get<double>(), match.final_score);
      EXPECT_EQ(entry["assessment"], match.assessment);
      const PersonChart& b = std::string(side) == "boy" ? me : other;
      const PersonChart& g = std::string(side) == "boy" ? other : me;
      const PoruthamResult porutham =
          compute_porutham(b.moon_sign, b.nakshatra_idx, g.moon_sign, g.nakshatra_idx);
      EXPECT_EQ(entry["porutham_agreed"], porutham.agreed);
      // The JSON states the fault, the result states the agreement, hence the negation.
      EXPECT_EQ(entry["porutham_grave_fault"], !porutham.essential_agree);
      EXPECT_EQ(entry["filename"], fs::path(path).filename().string());
      // The first ten characters of the date and time are the date alone, as in "1991-12-25".
      EXPECT_EQ(entry["date"], format_date_time(other.dt_local, ' ').substr(0, 10));
      EXPECT_TRUE(entry["ashtakoota_total"].is_number());
      EXPECT_TRUE(entry["navamsa_score"].is_number_integer());
      EXPECT_TRUE(entry["mangal_boy"].is_boolean());
      EXPECT_LE(entry["final_score"].get<double>(), previous);
      previous = entry["final_score"];
    }
    ASSERT_EQ(out["failed"].size(), 1u);
    EXPECT_EQ(keys_of(out["failed"][0]), (std::vector<std::string>{"fullpath", "error"}));
    EXPECT_EQ(out["failed"][0]["fullpath"], stored("lib/given/broken_month_13.jhd"));
    // The reason begins with the stored path, so the message can be understood apart from its
    // "fullpath" key.
    EXPECT_EQ(out["failed"][0]["error"],
              stored("lib/given/broken_month_13.jhd") + ": the month 13 is not a month (1 to 12)");
  }
}

TEST_F(RankCommand, AChangedChartIsComputedAgainAndAVanishedOneIsReported) {
  const std::vector<std::string> args = {"lib/given/girl_chennai.jhd", "--as", "girl"};
  // This first run leaves every chart in the cache. Only then does the second run show whether an
  // outdated entry is noticed.
  rank_json(args);
  {
    Database db = open_index_database(dir_ / DB_NAME);
    // All 18 are there, the chosen chart and the broken one included.
    EXPECT_EQ(cached_chart_paths(db).size(), 18u);
  }
  // This was a Pune chart of 1965 (i = 3). Place and date both change, so an entry still built
  // from the old content would be seen in either field.
  const std::string changed = "lib/made/chart03.jhd";
  dir_.write(changed, chart_text(12, 25, 1991, "23.25", "Kochi", "India"));
  age(dir_ / changed);
  fs::remove(dir_ / "lib/given/new_york.jhd");

  const ordered_json out = rank_json(args);
  // The index is not run again, so the deleted chart still counts in the pool; it drops out later,
  // as a failure.
  EXPECT_EQ(out["pool"], 17);
  // Without this flag the test would pass if the changed chart were missing, because the checks in
  // the loop would simply not run.
  bool found = false;
  for (const ordered_json& entry : out["ranking"]) {
    EXPECT_NE(entry["fullpath"], stored("lib/given/new_york.jhd"));
    if (entry["fullpath"] != stored(changed)) continue;
    found = true;
    EXPECT_EQ(entry["place"], "Kochi");
    EXPECT_EQ(entry["date"], "1991-12-25");
    // The chosen chart is the girl here, so the changed one is the boy and goes first.
    EXPECT_EQ(entry["final_score"].get<double>(),
              compute_comprehensive_match(chart(changed), chart("lib/given/girl_chennai.jhd"))
                  .final_score);
  }
  EXPECT_TRUE(found);
  ASSERT_EQ(out["failed"].size(), 2u);
  // The broken chart keeps the first position and the vanished one follows it, which also fixes
  // the order of the list.
  EXPECT_EQ(out["failed"][1]["fullpath"], stored("lib/given/new_york.jhd"));
  EXPECT_EQ(out["failed"][1]["error"],
            stored("lib/given/new_york.jhd") +
                ": the chart file can't be opened (No such file or directory)");
}

TEST_F(RankCommand, FiltersPickThePoolAndLimitCutsTheList) {
  const ordered_json pune =
      rank_json({"lib/given/boy_hyderabad.jhd", "--as", "boy", "--place", "Pune", "--limit", "2"});
  // The six odd-numbered charts, whose place "Pune, Maharashtra" is matched by "Pune". The limit
  // of 2 shortens the ranking but leaves the pool count whole.
  EXPECT_EQ(pune["pool"], 6);
  ASSERT_EQ(pune["ranking"].size(), 2u);
  for (const ordered_json& entry : pune["ranking"]) EXPECT_EQ(entry["place"], "Pune, Maharashtra");
  const ordered_json all =
      rank_json({"lib/given/boy_hyderabad.jhd", "--as", "boy", "--place", "Pune"});
  ASSERT_EQ(all["ranking"].size(), 6u);
  // The limited list must be the start of the full one: the cut comes after sorting, so the best
  // are kept and not the first ones found.
  EXPECT_EQ(pune["ranking"][0], all["ranking"][0]);
  EXPECT_EQ(pune["ranking"][1], all["ranking"][1]);
}

TEST_F(RankCommand, FailuresEndWithStatusOneAndTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
    // One is the usual status for a failure; only the cases refused by the option parser's own
    // validation name another.
    int status = 1;
  };
  const int refused = static_cast<int>(CLI::ExitCodes::ValidationError);
  // A reason ending in a newline fixes the message's whole first line. The others stop where the
  // text goes on with details that the test leaves open.
  const Case cases[] = {
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--year-from", "abc"},
       "--year-from \"abc\" is not a whole number.\n"},
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--notes", "\"open"},
       "--notes \"\"open\" can't be searched: a quote is opened and not closed."},
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--exact-date", "31/02/1962"},
       "--exact-date \"31/02/1962\" is not a date that exists: February 1962 has 28 days.\n"},
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--time-from", "22:00"},
       "--time-from \"22:00\" needs --time-to as well: give both or neither.\n"},
      {{"rank", "lib/given/broken_month_13.jhd", "--as", "girl"},
       "lib/given/broken_month_13.jhd: the month 13 is not a month (1 to 12)\n"},
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--db", "/nonexistent/x.db"},
       "There is no index at /nonexistent/x.db. Index a folder first"},
      // A mistyped path is no empty index to rank against.
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--db", "typo.db"},
       "There is no index at typo.db. Index a folder first"},
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--db", "damaged.db"},
       "The index database damaged.db is damaged or is not an Orvanel index ("},
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--limit", "-1"},
       "--limit: give a whole number of 1 or more, as --limit 20\n",
       refused},
      {{"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--limit", "0"},
       "--limit: give a whole number of 1 or more, as --limit 20\n",
       refused},
  };
  // The file has to exist before the loop: without it the damaged.db case would get the "no index"
  // message instead of the one about damage.
  dir_.write("damaged.db", std::string(4096, 'x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliRun run = run_cli(dir_.str(), c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.reason)) << run.err;
    // Keeps a failure to a short message, so that a usage text or a dump of the input can't slip
    // in behind the expected beginning.
    EXPECT_LT(run.err.size(), 400u) << run.err;
    // Checked after each case: opening a mistyped index must not create an empty one, which a
    // second attempt would then find.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "typo.db"));
  }
}

TEST_F(RankCommand, WithoutJsonATableBestFirst) {
  const CliRun run =
      run_cli(dir_.str(), {"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--limit", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The same query as JSON supplies the expected paths and scores for the table's rows.
  const ordered_json json =
      rank_json({"lib/given/boy_hyderabad.jhd", "--as", "boy", "--limit", "3"});
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < run.out.size();) {
    const std::size_t end = run.out.find('\n', start);
    lines.push_back(run.out.substr(start, end - start));
    start = end + 1;
  }
  // Heading sentence, blank line, column titles, three rows, blank line, "Not ranked:" and one
  // failure make nine; the fixed positions used below depend on this.
  ASSERT_EQ(lines.size(), 9u) << run.out;
  EXPECT_TRUE(run.out.ends_with("\n"));
  EXPECT_EQ(lines[0],
            "Partners for lib/given/boy_hyderabad.jhd as the boy: 17 in the pool, 16 ranked (the "
            "best 3 shown), 1 not ranked");
  EXPECT_EQ(lines[1], "");
  EXPECT_TRUE(lines[2].starts_with("Rank  Score  Assessment")) << lines[2];
  for (int i = 0; i < 3; ++i) {
    const ordered_json& entry = json["ranking"][static_cast<std::size_t>(i)];
    const std::string& line = lines[static_cast<std::size_t>(3 + i)];
    EXPECT_TRUE(line.ends_with("  " + entry["fullpath"].get<std::string>())) << line;
    // The two spaces on each side are the gaps between columns. They keep a score such as 7.5 from
    // being found inside 27.5.
    EXPECT_NE(line.find("  " + format_one_decimal(entry["final_score"]) + "  "), std::string::npos)
        << line;
  }
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "Not ranked:");
  EXPECT_EQ(lines[8], "  " + stored("lib/given/broken_month_13.jhd") +
                          ": the month 13 is not a month (1 to 12)");
}

// The rules that differ from the defaults head the table as in the report.
TEST_F(RankCommand, TheTableNamesRulesThatDifferFromTheDefaults) {
  const CliRun run =
      run_cli(dir_.str(), {"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--limit", "1",
                           "--rule", "tara_count=from_girl", "--rule", "vashya_signs=half"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t first = run.out.find('\n');
  ASSERT_NE(first, std::string::npos);
  // Cuts out the second line: it starts one past the first newline, and its length is the next
  // newline's position less first less 1.
  EXPECT_EQ(run.out.substr(first + 1, run.out.find('\n', first + 1) - first - 1),
            "Rules: Tara counted from the girl's star; Vashya by half signs")
      << run.out;
  // A rule the line does not name, like the older tables, adds no line.
  const CliRun older = run_cli(dir_.str(), {"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy",
                                            "--limit", "1", "--rule", "koota_tables=document"});
  ASSERT_EQ(older.status, 0) << older.err;
  EXPECT_EQ(older.out.find("Rules:"), std::string::npos) << older.out;
}

// What the files say reaches the terminal escaped and cut to a column's
// width; --json keeps it whole, and a path that is no UTF-8 exactly.
TEST_F(RankCommand, HostileTextsAreEscapedAndCutInTheTable) {
  // Mixes a spreadsheet formula, a terminal escape sequence, a bell, a tab and a very long run of
  // letters, so that escaping and cutting are tested on the same value.
  const std::string place = "=HYPERLINK(\"x\")\x1B]0;retitled\x07\t" + std::string(100'000, 'P');
  dir_.write("lib/evil/odd\x1B[2J\tname.jhd", chart_text(4, 9, 1988, "7.5", place, "India"));
  // The byte E9 on its own is not valid UTF-8, and JSON text can't carry it unchanged.
  dir_.write("lib/evil/caf\xE9.jhd", chart_text(4, 10, 1988, "7.5", "Pune", "India"));
  // The fixture indexed the folder before these two files were written, so it has to be indexed
  // again for them to be in the pool.
  ASSERT_EQ(run_cli(dir_.str(), {"index", "lib"}).status, 0);

  // Both commands print tables from the same stored texts, so both are held to the same rules. The
  // search narrows to 1988, the year of the two new charts.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"rank", "lib/given/girl_chennai.jhd", "--as", "girl"},
        std::vector<std::string>{"search", "--year-from", "1988", "--year-to", "1988"}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = run_cli(dir_.str(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(run.out.find('\x07'), std::string::npos);
    // The place alone has 100,000 letters, so a total this small is possible only if the column
    // was cut.
    EXPECT_LT(run.out.size(), 5000u);
    EXPECT_NE(run.out.find("odd\\e[2J\\tname.jhd"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("caf\\xE9.jhd"), std::string::npos) << run.out;
  }
  const CliRun table = run_cli(dir_.str(), {"rank", "lib/given/girl_chennai.jhd", "--as", "girl"});
  EXPECT_NE(table.out.find("=HYPERLINK(\"x\")\\e]0;retitled\\x07\\tPPPP"), std::string::npos);
  // The ellipsis marks the cut, and the country right after it shows that the next column still
  // follows.
  EXPECT_NE(table.out.find("PPP\u2026  India"), std::string::npos);

  const ordered_json json = rank_json({"lib/given/girl_chennai.jhd", "--as", "girl"});
  bool whole = false;
  bool bytes = false;
  for (const ordered_json& entry : json["ranking"]) {
    whole = whole || entry["place"] == place;
    // An entry with this key has to be the one with the E9 byte, so paths that are valid UTF-8
    // must not carry it. The byte is spelled out as \xE9, which lets the exact path be recovered.
    if (entry.contains("fullpath_bytes")) {
      bytes = true;
      EXPECT_EQ(entry["fullpath_bytes"], stored("lib/evil/caf\\xE9.jhd"));
    }
  }
  EXPECT_TRUE(whole);
  EXPECT_TRUE(bytes);
}

TEST_F(RankCommand, CsvWritesTheWindowsFileOfTheWholeRanking) {
  const CliRun run = run_cli(dir_.str(), {"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy",
                                          "--limit", "2", "--csv", "partners.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string csv = testing::read_file(dir_ / "partners.csv");
  // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs on Windows
  // recognise the encoding.
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFRank,File,")) << csv;
  // Every ranked chart, whatever --limit shows, best first as --json has them.
  const ordered_json json = rank_json({"lib/given/boy_hyderabad.jhd", "--as", "boy"});
  std::vector<std::string> lines;
  // Splits at CR LF, the line ending of the Windows file; the step of 2 passes over both
  // characters.
  for (std::size_t start = 0; start < csv.size();) {
    const std::size_t end = csv.find("\r\n", start);
    lines.push_back(csv.substr(start, end - start));
    start = end + 2;
  }
  // One title line and one line for each ranked chart. The CSV run had --limit 2 and the JSON run
  // has none, so equal counts show that the limit doesn't reach the file.
  ASSERT_EQ(lines.size(), json["ranking"].size() + 1);
  for (std::size_t i = 0; i < json["ranking"].size(); ++i) {
    const ordered_json& entry = json["ranking"][i];
    // Rank counts from 1 while the index counts from 0, and the title line moves the rows down by
    // one. File names here need no CSV quoting, so they are compared as they are.
    EXPECT_TRUE(lines[i + 1].starts_with(format_integer(static_cast<std::int64_t>(i + 1)) + "," +
                                         entry["filename"].get<std::string>() + ","))
        << lines[i + 1];
    // The last four columns are compared as one piece. Assessment and path go through csv_field,
    // because a comma or quote in them changes how they are written.
    EXPECT_TRUE(lines[i + 1].ends_with("," + format_one_decimal(entry["final_score"]) + "," +
                                       csv_field(entry["assessment"].get<std::string>()) + "," +
                                       csv_field(entry["fullpath"].get<std::string>()) + "," +
                                       porutham_text({entry["porutham_agreed"].get<int>(),
                                                      entry["porutham_grave_fault"].get<bool>()})))
        << lines[i + 1];
  }

  // "lib" is a folder, so no file of that name can be created; the run has to fail with a reason
  // even though the ranking itself could be computed.
  const CliRun refused =
      run_cli(dir_.str(), {"rank", "lib/given/boy_hyderabad.jhd", "--as", "boy", "--csv", "lib"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.starts_with("Can't create the file lib: ")) << refused.err;
}

}  // namespace
}  // namespace orvanel
