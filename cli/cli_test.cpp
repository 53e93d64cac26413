// orvanel-cli as its users meet it: the built program run with arguments, its
// standard output, its messages and its exit status. What it prints is held
// against the libraries it fronts and against what the test charts hold.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/error.h"
#include "chart/birth_chart.h"
#include "chart/person_chart.h"
#include "chart/tables.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"
#include "index/search_fields.h"
#include "match/comprehensive_match.h"
#include "match/dosha_exceptions.h"
#include "match/koota_details.h"
#include "match/match_rules.h"
#include "match/porutham.h"
#include "report/pdf/pdf_probe.h"
#include "testing/child_process.h"
#include "testing/search_rows.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::filters_with;
using testing::read_file;
using testing::TempDir;

const std::string TESTDATA = ORVANEL_TESTDATA_DIR;
// The couple most tests use: the boy born on 5 March 1990 at 3:00, the girl on 21 August 1992 at
// 14:30. Dates, scores and dashas written out below depend on these two files. The paths are built
// from TESTDATA, which must stay defined above them.
const std::string BOY = TESTDATA + "/boy_hyderabad.jhd";
const std::string GIRL = TESTDATA + "/girl_chennai.jhd";

using Outcome = testing::ProgramRun;

// Runs the program with `args`; its output goes through files, so that a
// long output on one stream can't block the other.
Outcome run_cli(const std::vector<std::string>& args) {
  Outcome run = testing::run_program(ORVANEL_PROGRAM, args);
  // A negative status is taken to mean that the program never ran. The failure is recorded without
  // ending the test, because ASSERT macros can't be used in a function that returns a value.
  if (run.status < 0) ADD_FAILURE() << "could not run " << ORVANEL_PROGRAM;
  return run;
}

// The program's standard output as JSON, after a run that must have succeeded.
Json json_of(const Outcome& run) {
  // Warnings count as failures here: a run that succeeds but writes to stderr has to be checked
  // without this helper, as the rule test with an unknown stored value does.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Json::accept(run.out)) << run.out;
  // Parsing only what accept() passed keeps bad output from throwing. The caller then gets a null
  // value, which its own ASSERT on the type or size can stop at.
  return Json::accept(run.out) ? Json::parse(run.out) : Json();
}

// ordered_json keeps the keys as they were printed, so comparing these vectors checks the order of
// the keys as well as their names.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

class Cli : public ::testing::Test {
 protected:
  // Prepares this process for the library calls that the tests compare with; the program under
  // test runs as a process of its own. CliSearch inherits this function and is a separate suite,
  // so it can run twice in one process.
  static void SetUpTestSuite() { setup_ephemeris(); }
};

// Checks the printed chart three ways: against values written out here, against the library's own
// computation, and against the arithmetic that ties the Moon's sign and nakshatra to its
// longitude.
TEST_F(Cli, ChartPrintsTheSiderealChartOfTheFile) {
  struct Case {
    std::string path;
    const char* nakshatra;
    const char* dt_local;
    // Longitude is positive to the east while the time zone counts hours to the west, so Hyderabad
    // has lon 78.4867 together with tz_west -5.5.
    double lat, lon, tz_west;
  };
  const Case cases[] = {
      {BOY, "Mrigashira", "1990-03-05T03:00:00", 17.385, 78.4867, -5.5},
      {GIRL, "Krittika", "1992-08-21T14:30:00", 13.0827, 80.2707, -5.5},
  };
  const std::vector<std::string> planets = {"Sun",     "Moon",  "Mars",   "Mercury",
                                            "Jupiter", "Venus", "Saturn", "Ascendant"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Json out = json_of(run_cli({"chart", c.path}));
    ASSERT_TRUE(out.is_object());
    EXPECT_EQ(keys_of(out),
              (std::vector<std::string>{"file", "positions", "moon_sign", "nakshatra_idx",
                                        "nakshatra", "dt_local", "lat", "lon", "tz_west", "nodes",
                                        "rasi", "navamsa", "retrograde"}));
    ASSERT_EQ(out["rasi"].size(), 12u);
    ASSERT_EQ(out["navamsa"].size(), 12u);
    // value() returns its second argument when the key is missing, so a lost key fails the
    // comparison instead of throwing. It does throw on anything but an object, which is why
    // is_object is asserted first.
    EXPECT_EQ(out.value("file", ""), c.path);
    EXPECT_EQ(out.value("nakshatra", ""), c.nakshatra);
    EXPECT_EQ(out.value("dt_local", ""), c.dt_local);
    EXPECT_DOUBLE_EQ(out.value("lat", 0.0), c.lat);
    EXPECT_DOUBLE_EQ(out.value("lon", 0.0), c.lon);
    EXPECT_DOUBLE_EQ(out.value("tz_west", 0.0), c.tz_west);

    // The positions as the library computes them, to the last digit.
    const PersonChart chart = compute_person_chart(c.path);
    const Json positions = out.value("positions", Json::object());
    EXPECT_EQ(keys_of(positions), planets);
    for (const std::string& planet : planets) {
      // Exact equality is meant: the JSON library writes a double with enough digits to read back
      // as the same double, so any difference comes from the computation. A missing planet gives
      // -1, which is no longitude.
      EXPECT_EQ(positions.value(planet, -1.0), chart.positions[body_named(planet)]) << planet;
      EXPECT_GE(positions.value(planet, -1.0), 0.0) << planet;
      EXPECT_LT(positions.value(planet, -1.0), 360.0) << planet;
    }
    const double moon = positions.value("Moon", 0.0);
    // For the boy's Moon at 60.7926, 60.7926 / 30 has the whole part 2, so the sign is 3; 60.7926
    // * 27 / 360 is 4.559, so the nakshatra index is 4, Mrigashira. The plain quotient would not
    // do for a Moon at exactly 40, where it gives 3 and nakshatra_index gives 2.
    EXPECT_EQ(out.value("moon_sign", 0), static_cast<int>(std::floor(moon / 30)) + 1);
    EXPECT_EQ(out.value("nakshatra_idx", -1), static_cast<int>(std::floor(moon * 27 / 360)));
  }
}

// Compares whole records, so a field added to the output fails here until it is added to the
// cases. The missing file expects JSON null, and json_of still demands status 0 for it: having no
// record is not an error of this command.
TEST_F(Cli, IndexRecordPrintsWhatIndexingStores) {
  const std::string missing = TESTDATA + "/no_such_chart.jhd";
  struct Case {
    std::string path;
    Json expected;
  };
  // A braced list of pairs that each start with a string becomes a JSON object, and nullptr
  // becomes null.
  const Case cases[] = {
      {BOY,
       {{"fullpath", BOY},
        {"filename", "boy_hyderabad.jhd"},
        {"chartname", "boy_hyderabad"},
        {"day", 5},
        {"month", 3},
        {"year", 1990},
        {"hour", 3},
        {"minute", 0},
        {"place", "Hyderabad"},
        {"country", "India"}}},
      {GIRL,
       {{"fullpath", GIRL},
        {"filename", "girl_chennai.jhd"},
        {"chartname", "girl_chennai"},
        {"day", 21},
        {"month", 8},
        {"year", 1992},
        {"hour", 14},
        {"minute", 30},
        {"place", "Chennai"},
        {"country", "India"}}},
      // Indexing needs only the first lines: a chart too short to compute still has a record.
      {TESTDATA + "/broken_six_lines.jhd",
       {{"fullpath", TESTDATA + "/broken_six_lines.jhd"},
        {"filename", "broken_six_lines.jhd"},
        {"chartname", "broken_six_lines"},
        {"day", 5},
        {"month", 3},
        {"year", 1990},
        {"hour", 3},
        {"minute", 0},
        {"place", ""},
        {"country", ""}}},
      {missing, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Json out = json_of(run_cli({"index-record", c.path}));
    EXPECT_EQ(out, c.expected);
    if (out.is_object()) {
      EXPECT_EQ(keys_of(out), keys_of(c.expected));
    }
  }
}

TEST_F(Cli, MatchPrintsTheResultGridAndTheScore) {
  struct Case {
    std::string boy, girl;
    const char* boy_nakshatra;
    const char* girl_nakshatra;
  };
  // The couple runs both ways round, so that rows 1 and 2 of the grid must follow the order of the
  // arguments: the first file is the boy, whoever was born to it.
  const Case cases[] = {
      {BOY, GIRL, "Mrigashira", "Krittika"},
      {GIRL, BOY, "Krittika", "Mrigashira"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boy + " with " + c.girl);
    const Json out = json_of(run_cli({"match", c.boy, c.girl}));
    ASSERT_TRUE(out.is_object());
    EXPECT_EQ(keys_of(out),
              (std::vector<std::string>{"schema", "grid", "final_score", "assessment", "summary",
                                        "koota_tables", "doshas", "porutham", "dasha_sandhi",
                                        "rules", "reading"}));
    EXPECT_EQ(out.value("schema", 0), 2);
    // Neither the command nor the library call names a rule, so the comparisons below hold when
    // both sides use the default rules.
    const MatchResult match = match_charts(c.boy, c.girl);
    const Json porutham = out.value("porutham", Json::object());
    const PoruthamResult expected_porutham = compute_porutham(match.boy, match.girl);
    EXPECT_EQ(keys_of(porutham),
              (std::vector<std::string>{"items", "agreed", "essential_agree", "agrees"}));
    EXPECT_EQ(porutham.value("agreed", -1), expected_porutham.agreed);
    EXPECT_EQ(porutham.value("agrees", true), expected_porutham.agrees);
    const Json items = porutham.value("items", Json::array());
    // The loop uses the printed count to index the library's items, so a wrong count has to end
    // the test before the loop reads past them. The dosha, exception and grid loops below are
    // guarded in the same way.
    ASSERT_EQ(items.size(), 10u);
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].value("name", ""), porutham_name(expected_porutham.items[i].porutham));
      EXPECT_EQ(items[i].value("grade", ""), porutham_grade_name(expected_porutham.items[i].grade));
      EXPECT_EQ(items[i].value("detail", ""), expected_porutham.items[i].detail);
    }
    const Json doshas = out.value("doshas", Json::array());
    const std::vector<DoshaFinding> findings = dosha_findings(match.boy, match.girl);
    ASSERT_EQ(doshas.size(), findings.size());
    for (std::size_t i = 0; i < findings.size(); ++i) {
      EXPECT_EQ(doshas[i].value("dosha", ""), dosha_name(findings[i].dosha));
      EXPECT_EQ(doshas[i].value("status", ""), findings[i].status());
      const Json exceptions = doshas[i].value("exceptions", Json::array());
      ASSERT_EQ(exceptions.size(), findings[i].exceptions.size());
      for (std::size_t k = 0; k < exceptions.size(); ++k) {
        EXPECT_EQ(exceptions[k].value("rule", ""), findings[i].exceptions[k].rule);
        EXPECT_EQ(exceptions[k].value("text", ""), findings[i].exceptions[k].text);
      }
    }
    EXPECT_EQ(out.value("koota_tables", ""), "classical");

    const Json grid = out.value("grid", Json::array());
    ASSERT_EQ(grid.size(), match.grid_data.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
      const GridRow& row = match.grid_data[i];
      // Each row prints as a plain array of four cells without keys, so the order category,
      // parameter, value, interpretation is part of the output format.
      EXPECT_EQ(grid[i], Json::array({row.category, row.parameter, row.value, row.interpretation}))
          << "row " << i;
    }
    // The nakshatra rows are read by position, 1 and 2, after the row at 0. Comparing them with
    // names written out here catches an error that the library and the program would share.
    ASSERT_GE(grid.size(), 3u);
    EXPECT_EQ(grid[1][1], "Boy's Moon Nakshatra");
    EXPECT_EQ(grid[1][2], c.boy_nakshatra);
    EXPECT_EQ(grid[2][1], "Girl's Moon Nakshatra");
    EXPECT_EQ(grid[2][2], c.girl_nakshatra);
    EXPECT_EQ(out.value("final_score", -1.0), match.final_score);
    EXPECT_GE(out.value("final_score", -1.0), 0.0);
    EXPECT_LE(out.value("final_score", -1.0), 100.0);
    EXPECT_EQ(out.value("assessment", ""), match.assessment);
    EXPECT_EQ(out.value("summary", ""), summary_line(match.final_score, match.assessment));
  }
}

// The option value "document" stands for KootaTables::ORVANEL_0_1, and "classical" gives the same
// score as a library call without any tables named. A second girl from a polar place repeats the
// comparison on other data.
TEST_F(Cli, MatchAndReportTakeTheOlderTablesWhenAsked) {
  const std::string polar = TESTDATA + std::string("/polar_longyearbyen.jhd");
  for (const std::string& girl : {std::string(GIRL), polar}) {
    SCOPED_TRACE(girl);
    const Json older = json_of(run_cli({"match", BOY, girl, "--koota-tables", "document"}));
    EXPECT_EQ(older.value("koota_tables", ""), "document");
    EXPECT_EQ(older.value("final_score", -1.0),
              match_charts(BOY, girl, KootaTables::ORVANEL_0_1).final_score);
    const Json classical = json_of(run_cli({"match", BOY, girl, "--koota-tables", "classical"}));
    EXPECT_EQ(classical.value("final_score", -1.0), match_charts(BOY, girl).final_score);
  }
  // An unknown table name must stop the command before it prints anything; the exact status is
  // left open here.
  const Outcome wrong = run_cli({"match", BOY, GIRL, "--koota-tables", "vedic"});
  EXPECT_NE(wrong.status, 0);
  EXPECT_TRUE(wrong.out.empty());
  const TempDir dir;
  // For the report only acceptance of the option is checked; the file's contents are not read.
  EXPECT_EQ(
      run_cli({"report", BOY, GIRL, "-o", dir / "older.pdf", "--koota-tables", "document"}).status,
      0);
}

// The reading as numbers: a script adds the kootas' points without parsing
// "22.5 / 36", and finds every rule in force by its stored name.
TEST_F(Cli, MatchGivesTheReadingAsNumbersAndTheRulesItUsed) {
  const Json out = json_of(run_cli({"match", BOY, GIRL, "--as-of", "2026-12-31"}));
  const MatchResult match = match_charts(BOY, GIRL);
  const Json reading = out.value("reading", Json::object());
  const Json kootas = reading.value("kootas", Json::array());
  ASSERT_EQ(kootas.size(), KOOTA_COUNT);
  double total = 0;
  for (std::size_t i = 0; i < KOOTA_COUNT; ++i) {
    const KootaReading& k = match.reading.kootas[i];
    ASSERT_TRUE(kootas[i]["points"].is_number());
    EXPECT_EQ(kootas[i].value("name", ""), koota_name(k.koota));
    EXPECT_EQ(kootas[i].value("points", -1.0), k.points.value);
    EXPECT_EQ(kootas[i].value("max", -1), k.max);
    EXPECT_EQ(kootas[i].value("boy", ""), k.sides.boy);
    EXPECT_EQ(kootas[i].value("girl", ""), k.sides.girl);
    // Added up from the printed numbers, not from the library's, so that the total below is
    // checked as a script would compute it. The comparison is exact, which suits points in halves:
    // 22.5 and its like add up in binary without rounding.
    total += kootas[i].value("points", 0.0);
  }
  EXPECT_EQ(reading.value("ashtakoota_total", -1.0), total);
  EXPECT_EQ(reading.value("ashtakoota_total", -1.0), match.reading.ashtakoota_total.value);
  // The two defaults differ on purpose, -1 and -2: with the same default on both sides, a key
  // missing from both places would compare as equal. The porutham count below does the same.
  EXPECT_EQ(reading.value("final_score", -1.0), out.value("final_score", -2.0));
  EXPECT_EQ(reading.value("nakshatra_score", -1.0), match.reading.nakshatra_score);
  EXPECT_EQ(reading.value("navamsa_score", -1), match.reading.navamsa_score);
  EXPECT_EQ(reading["stree_deergha"].value("count", -1), match.reading.stree_deergha);
  EXPECT_EQ(reading["boy"].value("nakshatra", ""), "Mrigashira");
  EXPECT_EQ(reading["boy"].value("moon_navamsa", -1), match.reading.boy.moon_navamsa);
  EXPECT_EQ(reading["girl"].value("navamsa_sign", ""), sign_name(match.reading.girl.navamsa_sign));
  // Counted from 2026-12-31 the couple has changes in 2046 to list, so this compares real entries
  // and not two empty arrays.
  EXPECT_EQ(reading["dasha_sandhi"], out["dasha_sandhi"]);
  EXPECT_EQ(reading["porutham"].value("agreed", -1), out["porutham"].value("agreed", -2));

  // Built from the library's own list of settings, so a new rule is expected in the output without
  // a change here. Values are text even where they look like numbers, hence "6" in quotes below.
  Json expected_rules = Json::object();
  for (const RuleSetting& rule : rule_settings(MatchRules{})) {
    expected_rules[std::string(rule.name)] = rule.value;
  }
  EXPECT_EQ(out["rules"], expected_rules);
  EXPECT_EQ(out["rules"].value("koota_tables", ""), "classical");
  EXPECT_EQ(out["rules"].value("porutham_minimum", ""), "6");
}

// The command line reads a couple by the rules the window stores in the
// index, unless an option says otherwise.
TEST_F(Cli, MatchAndReportFollowTheStoredRules) {
  const TempDir dir;
  const std::string db_path = dir / "rules.db";
  {
    // The block ends the life of this Database before the program opens the same file.
    Database db = open_index_database(db_path);
    create_db_tables(db);
    write_setting(db, KOOTA_TABLES_KEY, "document");
    write_setting(db, PORUTHAM_DINA_KEY, "mod9");
    write_setting(db, PORUTHAM_MINIMUM_KEY, "5");
    write_setting(db, MATCHING_TRADITION_KEY, "south");
  }
  // The same four settings as the library's types. Texts and fields are paired by hand, "mod9"
  // with DinaRule::MOD_NINE for example, so a setting changed above must be changed here too.
  MatchRules stored;
  stored.koota_tables = KootaTables::ORVANEL_0_1;
  stored.porutham.dina = DinaRule::MOD_NINE;
  stored.porutham.minimum = 5;
  stored.tradition = MatchingTradition::SOUTH;
  // Both Pada Rajju in the classical cycle, Pada and Kati in Orvanel 0.1's.
  const std::string boy_path = TESTDATA + std::string("/new_york.jhd");
  const std::string girl_path = TESTDATA + std::string("/leap_day_2000.jhd");
  const PersonChart boy = compute_person_chart(boy_path);
  const PersonChart girl = compute_person_chart(girl_path);
  const PoruthamResult expected = compute_porutham(boy, girl, stored.porutham, stored.koota_tables);
  // The stored tables part the Rajju that the classical join.
  ASSERT_NE(expected.items[8].grade, compute_porutham(boy, girl).items[8].grade);

  const Json out = json_of(run_cli({"match", boy_path, girl_path, "--db", db_path}));
  EXPECT_EQ(out.value("koota_tables", ""), "document");
  for (std::size_t i = 0; i < PORUTHAM_COUNT; ++i) {
    EXPECT_EQ(out["porutham"]["items"][i].value("grade", ""),
              porutham_grade_name(expected.items[i].grade))
        << i;
  }
  EXPECT_EQ(out["porutham"]["items"][8].value("detail", ""), expected.items[8].detail);
  // The default is the opposite of the expected answer, so a missing key can't pass as agreement.
  EXPECT_EQ(out["porutham"].value("agrees", !expected.agrees), expected.agrees);
  EXPECT_EQ(out.value("final_score", -1.0), match_charts(boy, girl, stored).final_score);
  EXPECT_EQ(out["rules"].value("porutham_dina_rule", ""), "mod9");
  EXPECT_EQ(out["rules"].value("matching_tradition", ""), "south");

  // An option overrides its stored rule and leaves the others.
  const Json classical = json_of(
      run_cli({"match", boy_path, girl_path, "--db", db_path, "--koota-tables", "classical"}));
  EXPECT_EQ(classical.value("koota_tables", ""), "classical");
  EXPECT_EQ(classical["rules"].value("porutham_dina_rule", ""), "mod9");
  // This is the score under default rules, though the mod9 count, the minimum of 5 and the
  // southern tradition are still in force: for this couple only the koota tables among the stored
  // rules move the final score.
  EXPECT_EQ(classical.value("final_score", -1.0), match_charts(boy, girl).final_score);

  // The report prints the Poruthams, as the stored tradition asks.
  const std::string pdf = dir / "stored.pdf";
  ASSERT_EQ(run_cli({"report", boy_path, girl_path, "--db", db_path, "-o", pdf}).status, 0);
  // Exactly one hit: the heading must be printed, and not twice.
  EXPECT_EQ(testing::probe_pdf_file(pdf).find("Poruthams Agreed").size(), 1u);
  const std::string north = dir / "north.pdf";
  ASSERT_EQ(
      run_cli({"report", boy_path, girl_path, "--db", db_path, "--tradition", "north", "-o", north})
          .status,
      0);
  // The stored tradition is still "south", so the missing heading shows that the option won over
  // the index.
  EXPECT_TRUE(testing::probe_pdf_file(north).find("Poruthams Agreed").empty());
}

// --rule sets any rule of matching on match, report and rank, over the
// stored one; a name or a value that is none is refused naming the choices,
// and a stored value this version does not know is said and not used.
TEST_F(Cli, RuleOptionSetsEveryRuleAndRefusesWhatIsNone) {
  const TempDir dir;
  const std::string db_path = dir / "rules.db";
  {
    Database db = open_index_database(db_path);
    create_db_tables(db);
    write_setting(db, TARA_COUNT_KEY, "from_girl");
    write_setting(db, GANA_TABLE_KEY, "by_row");  // no value of it
  }
  // The rules the run must end up with: tara_count comes from the index, the next two from --rule,
  // and gana_table keeps its default because the stored "by_row" is not one of its values.
  MatchRules expected;
  expected.tara_count = TaraCount::FROM_GIRL;
  expected.vashya_signs = VashyaSigns::HALF;
  expected.dosha_points = DoshaPoints::RESTORED;
  const Outcome run = run_cli({"match", BOY, GIRL, "--db", db_path, "--rule", "vashya_signs=half",
                               "--rule", "dosha_points=restored"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole text is compared, so this also shows that the valid stored tara_count brings no
  // warning.
  EXPECT_EQ(run.err,
            "The index holds gana_table = \"by_row\", which this version does not know "
            "(gana_table is symmetric or boy_row); the default is used.\n");
  // Parsed directly because json_of would fail the run for the warning on stderr.
  const Json out = Json::parse(run.out);
  for (const RuleSetting& rule : rule_settings(expected)) {
    EXPECT_EQ(out["rules"].value(std::string(rule.name), ""), rule.value) << rule.name;
  }
  EXPECT_EQ(out.value("final_score", -1.0), match_charts(BOY, GIRL, expected).final_score);
  // A rule the command line sets is not warned of, whatever is stored for it.
  const Outcome set =
      run_cli({"match", BOY, GIRL, "--db", db_path, "--rule", "gana_table=boy_row"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.err, "");

  // Over the older option, and on report and rank too.
  const Json older = json_of(run_cli(
      {"match", BOY, GIRL, "--koota-tables", "classical", "--rule", "koota_tables=document"}));
  EXPECT_EQ(older.value("koota_tables", ""), "document");
  ASSERT_EQ(
      run_cli({"report", BOY, GIRL, "-o", dir / "r.pdf", "--rule", "tara_count=from_girl"}).status,
      0);
  EXPECT_FALSE(testing::probe_pdf_file(dir / "r.pdf")
                   .find("Rules: Tara counted from the girl's star")
                   .empty());

  struct Refused {
    std::vector<std::string> args;
    std::string err;
  };
  // One case for each way to be wrong: an unknown name, a list of houses that is not among the
  // choices, a wrong number on rank, no equals sign, and an empty value. The messages list names
  // and choices in a fixed order, so a new rule or value has to be added to these texts.
  const Refused refused[] = {
      {{"match", BOY, GIRL, "--rule", "tara=both"},
       "--rule tara is not a rule. The rules are: koota_tables, matching_tradition, "
       "porutham_dina_rule, porutham_manushya_rakshasa, porutham_rasi_twelfth, "
       "porutham_vasya_either_way, porutham_rajju_exception, porutham_minimum, dasha_year_days, "
       "dasha_sandhi_months, tara_count, vashya_signs, gana_table, mangal_houses, mangal_from, "
       "dosha_points, gana_exception_after, vedha_pairs.\n"},
      {{"report", BOY, GIRL, "-o", dir / "no.pdf", "--rule", "mangal_houses=1,4,7"},
       "--rule mangal_houses=1,4,7 is none of its values: 1,4,7,8,12, 2,4,7,8,12 or "
       "1,2,4,7,8,12.\n"},
      {{"rank", BOY, "--as", "boy", "--db", db_path, "--rule", "gana_exception_after=15"},
       "--rule gana_exception_after=15 is none of its values: 13, 12 or 14.\n"},
      {{"match", BOY, GIRL, "--rule", "vedha_pairs"},
       "--rule \"vedha_pairs\" is not written NAME=VALUE.\n"},
      {{"match", BOY, GIRL, "--rule", "vashya_signs="},
       "--rule vashya_signs= is none of its values: whole or half.\n"},
  };
  for (const Refused& r : refused) {
    const Outcome bad = run_cli(r.args);
    EXPECT_EQ(bad.status, 1) << r.args[0];
    EXPECT_TRUE(bad.out.empty()) << r.args[0];
    // Only the end is compared, which leaves room for lines before it. The rank case, for one,
    // runs on the index that still holds the unknown gana_table value.
    EXPECT_TRUE(bad.err.ends_with(r.err)) << bad.err;
  }
  // The refused report must not leave a file behind, so its rules have to be checked before the
  // output is written.
  EXPECT_FALSE(fs::exists(dir / "no.pdf"));
}

// The test couple's mahadashas, as the dasha command prints them: the boy
// Saturn to Mercury on 2046-04-04, the girl Jupiter to Saturn on 2046-03-20.
TEST_F(Cli, MatchListsCoincidingDashaChangesFromTheDayAsked) {
  // An array with one object: the outer braces hold the list of elements, the next the object, the
  // innermost its pairs. Dropping a level would build a different JSON value.
  const Json expected = Json::array({{{"boy_change", "2046-04-04"},
                                      {"boy_from", "Saturn"},
                                      {"boy_to", "Mercury"},
                                      {"girl_change", "2046-03-20"},
                                      {"girl_from", "Jupiter"},
                                      {"girl_to", "Saturn"}}});
  EXPECT_EQ(json_of(run_cli({"match", BOY, GIRL, "--as-of", "2026-12-31"}))["dasha_sandhi"],
            expected);
  // More than 30 years before both, and after both: none.
  EXPECT_EQ(json_of(run_cli({"match", BOY, GIRL, "--as-of=2016-03-01"}))["dasha_sandhi"],
            Json::array());
  EXPECT_EQ(json_of(run_cli({"match", BOY, GIRL, "--as-of=2046-04-05"}))["dasha_sandhi"],
            Json::array());
  // 15 days apart: a window of one month still holds them.
  EXPECT_EQ(json_of(run_cli(
                {"match", BOY, GIRL, "--as-of=2026-12-31", "--sandhi-months=1"}))["dasha_sandhi"],
            expected);
  // The text has the right form, but 2026 is no leap year and has no 29 February; the date must be
  // refused and not moved to 1 March.
  const Outcome bad = run_cli({"match", BOY, GIRL, "--as-of", "2026-02-29"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "--as-of 2026-02-29 is not a date YYYY-MM-DD\n");
}

TEST_F(Cli, DashaPrintsNineMahadashasWithTheirAntardashas) {
  // Hand-checked: the boy's Moon at 60.7926 is 7.4592 into Mrigashira
  // (from 53.3333), 0.55944 of it, so 7 * 0.44056 = 3.0839 years of Mars
  // are left and Mars began 3.9161 years (1430.3 days) before birth.
  const Json out = json_of(run_cli({"dasha", BOY, "--json"}));
  EXPECT_EQ(keys_of(out),
            (std::vector<std::string>{"chart", "year_days", "nakshatra", "balance", "mahadashas"}));
  EXPECT_EQ(out["chart"], BOY);
  EXPECT_EQ(out["year_days"], 365.2425);
  EXPECT_EQ(out["nakshatra"], "Mrigashira");
  EXPECT_EQ(out["balance"]["lord"], "Mars");
  // The tolerance matches the hand-computed value, which is rounded to four decimals.
  EXPECT_NEAR(out["balance"]["years"].get<double>(), 3.0839, 1e-4);
  const Json& mahadashas = out["mahadashas"];
  ASSERT_EQ(mahadashas.size(), 9u);
  // The cycle starts with the lord of the birth nakshatra, Mars for Mrigashira, and each lord
  // comes once.
  const char* lords[] = {"Mars", "Rahu",  "Jupiter", "Saturn", "Mercury",
                         "Ketu", "Venus", "Sun",     "Moon"};
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(mahadashas[i]["lord"], lords[i]);
    ASSERT_EQ(mahadashas[i]["antardashas"].size(), 9u);
    // Each mahadasha opens with its own lord's antardasha. The antardashas must fill it from start
    // to end and the mahadashas must follow each other without a gap, so rounding to whole days
    // may not pull the shared dates apart.
    EXPECT_EQ(mahadashas[i]["antardashas"][0]["lord"], lords[i]);
    EXPECT_EQ(mahadashas[i]["antardashas"][0]["start"], mahadashas[i]["start"]);
    EXPECT_EQ(mahadashas[i]["antardashas"][8]["end"], mahadashas[i]["end"]);
    if (i > 0) {
      EXPECT_EQ(mahadashas[i]["start"], mahadashas[i - 1]["end"]);
    }
  }
  // 1430.3 days before 3:00 on 5 March 1990 is the evening of 4 April 1986: the 0.3 carries the
  // start across midnight from the 5th. 7 * 365.2425 days later it is still 4 April, in 1993.
  EXPECT_EQ(mahadashas[0]["start"], "1986-04-04");
  EXPECT_EQ(mahadashas[0]["end"], "1993-04-04");
  // Mars's own antardasha: 7 * 7 / 120 years, 149.1 days.
  EXPECT_EQ(mahadashas[0]["antardashas"][0]["end"], "1986-08-31");

  // 360-day years end Mars 1126.37 - 3.0839 * 5.2425 = 1110.2 days after birth.
  const Json short_years = json_of(run_cli({"dasha", BOY, "--json", "--year-days", "360"}));
  EXPECT_EQ(short_years["year_days"], 360.0);
  // Birth plus 1096 days, three years with one leap day, is 5 March 1993; the remaining 14 of the
  // 1110 days give 19 March.
  EXPECT_EQ(short_years["mahadashas"][0]["end"], "1993-03-19");

  const Outcome text = run_cli({"dasha", BOY});
  EXPECT_EQ(text.status, 0);
  // 3.0839 years are 3 years and 0.0839 * 12 = 1.007 months, so 1 month and less than a day.
  EXPECT_NE(text.out.find("Balance at birth: Mars 3 years 1 month 0 days\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("Mars                    1986-04-04  1993-04-04\n"), std::string::npos);

  // 360 is accepted above and 365.2425 is what the first run reports, but 365 is refused, though
  // it lies between them.
  const Outcome bad = run_cli({"dasha", BOY, "--year-days", "365"});
  EXPECT_NE(bad.status, 0);
  EXPECT_EQ(bad.out, "");
}

TEST_F(Cli, ReportEndsWithASignatureLineUnderALetterheadUnlessTurnedOff) {
  const TempDir dir;
  // Every call overwrites the same r.pdf, so the text is read before the next run. The tests below
  // search the extracted text, where the three labels of the signature line follow each other with
  // single spaces.
  const auto report = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"report", BOY, GIRL, "-o", dir / "r.pdf"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(run_cli(args).status, 0);
    return testing::probe_pdf_file(dir / "r.pdf").raw_text;
  };
  const std::string place = "Place: Hyderabad, India";  // the chart file's lines 13 and 14
  const std::string headed = report({"--letterhead", "Pandit Sharma"});
  EXPECT_NE(headed.find(place), std::string::npos) << headed;
  EXPECT_NE(headed.find("Signature Date Place"), std::string::npos);
  EXPECT_EQ(
      report({"--letterhead", "Pandit Sharma", "--no-signature-line"}).find("Signature Date Place"),
      std::string::npos);
  // Without a letterhead there is no signature line to turn off.
  EXPECT_EQ(report({}).find("Signature Date Place"), std::string::npos);
}

// Every broken chart of the test data: status 1, nothing on stdout, and the
// reader's own message on stderr, whether the chart is shown or matched.
TEST_F(Cli, BrokenChartFailsWithTheReasonOnStderr) {
  // Found by name prefix, so a new broken_ file joins the test by itself. It must be one that
  // compute_person_chart refuses; a chart that indexing accepts can still belong here, as
  // broken_six_lines.jhd does.
  std::vector<std::string> broken;
  for (const fs::directory_entry& entry : fs::directory_iterator(TESTDATA)) {
    if (entry.path().filename().string().starts_with("broken_"))
      broken.push_back(entry.path().string());
  }
  std::sort(broken.begin(), broken.end());
  // With an empty list the loop below would check nothing and the test would pass.
  ASSERT_FALSE(broken.empty()) << "no broken charts in " << TESTDATA;
  for (const std::string& path : broken) {
    SCOPED_TRACE(path);
    // Stays empty if the library reads the chart; the check on its start then fails as well.
    std::string reason;
    try {
      compute_person_chart(path);
      ADD_FAILURE() << "the library reads the broken chart";
    } catch (const Error& error) {
      reason = error.what();
    }
    EXPECT_TRUE(reason.starts_with(path + ": ")) << reason;
    // The broken chart is tried as the boy and as the girl, each time beside a good one, so the
    // message must name the file at fault whichever place it has.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"chart", path}, std::vector<std::string>{"match", BOY, path},
          std::vector<std::string>{"match", path, GIRL}}) {
      const Outcome run = run_cli(args);
      EXPECT_EQ(run.status, 1) << args[0];
      EXPECT_EQ(run.out, "") << args[0];
      EXPECT_EQ(run.err, reason + "\n") << args[0];
    }
  }
}

TEST_F(Cli, UnknownOptionFailsWithAUsageMessage) {
  // The expected status comes from CLI11's own list of exit codes, so parse errors are told apart
  // from the status 1 that the commands use for their own failures.
  const auto extras = static_cast<int>(CLI::ExitCodes::ExtrasError);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"chart", "--bogus", BOY}, extras, "The following argument was not expected: --bogus"},
      {{"index-record", BOY, "--bogus"},
       extras,
       "The following argument was not expected: --bogus"},
      {{"match", "--bogus", BOY, GIRL}, extras, "The following argument was not expected: --bogus"},
      {{"search", "--year-form=1990"},
       extras,
       "The following argument was not expected: --year-form=1990"},
      {{"index", TESTDATA, "--bogus"}, extras, "The following argument was not expected: --bogus"},
      // Before any subcommand the missing subcommand is what is reported.
      {{"--bogus"}, static_cast<int>(CLI::ExitCodes::RequiredError), "A subcommand is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
    const Outcome run = run_cli(c.args);
    EXPECT_EQ(run.status, c.status);
    // The codes above come from a library enum, so that they are not 0, which would mean success,
    // is checked separately.
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message + "\nRun with --help for more information.\n");
  }
}

// Each test starts from a fresh index of TESTDATA that the program wrote to cli.db, and so also
// repeats the check of the counts that indexing reports. The tests then hold the program's
// searches against library searches on that same file.
class CliSearch : public Cli {
 protected:
  // The test charts indexed by the program itself.
  void SetUp() override {
    const Json counts = json_of(run_cli({"index", TESTDATA, "--db", db_path_, "--json"}));
    // The library makes its pass on a database of its own. On cli.db it would find the charts
    // already indexed and count them as unchanged instead of new.
    Database db = open_index_database(dir_ / "library.db");
    create_db_tables(db);
    const IndexCounts expected = run_indexing_pass(db, TESTDATA, false);
    EXPECT_EQ(counts, (Json{{"total", expected.total},
                            {"indexed", expected.indexed},
                            {"failed", expected.failed},
                            {"new", expected.added},
                            {"updated", expected.updated},
                            {"removed", expected.removed},
                            {"unchanged", expected.unchanged},
                            {"not_calculable", expected.not_calculable}}));
  }

  // The same search in the library, as the [filename, fullpath] pairs the program prints.
  std::vector<Json> library_search(const SearchFilters& filters) {
    Database db = open_index_database(db_path_);
    std::vector<Json> rows;
    for (const SearchRow& row : search(db, filters))
      rows.push_back(Json::array({row.filename, row.fullpath}));
    // Callers sort the program's rows too, so the order of the results is not tested, only which
    // charts are found.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Must stay declared before db_path_: members are initialized in order of declaration, and the
  // path is built from the folder.
  TempDir dir_;
  const std::string db_path_ = dir_ / "cli.db";
};

// The charts indexed that no chart can be computed from are counted by the
// computation's own checks, and the files that failed are listed on request.
TEST_F(CliSearch, IndexCountsChartsThatCantBeCalculatedAndListsFailures) {
  std::vector<std::string> refused;
  std::size_t indexed = 0;
  // The lambda runs at once and returns the rows, so its Database is gone before the loop starts
  // and before the program opens the same file. Empty filters must return every chart, because the
  // number of rows is compared with the count of unchanged charts below.
  for (const SearchRow& row : [&] {
         Database db = open_index_database(db_path_);
         return search(db, {});
       }()) {
    ++indexed;
    try {
      compute_person_chart(row.fullpath);
    } catch (const Error&) {
      refused.push_back(row.filename);
    }
  }
  ASSERT_GT(refused.size(), 3u);
  const Outcome again = run_cli({"index", TESTDATA, "--db", db_path_, "--list-failures"});
  ASSERT_EQ(again.status, 0) << again.err;
  // The line break in front ties the number to the start of its line; without it, a count of 4
  // would also be found in "14 indexed but can't be calculated".
  EXPECT_NE(
      again.out.find("\n" + std::to_string(refused.size()) + " indexed but can't be calculated\n"),
      std::string::npos)
      << again.out;
  // SetUp has already indexed this folder, so a second pass finds nothing new. The 5 is the number
  // of files in the test data that fail indexing; adding another such file means changing it here
  // and in the JSON check below.
  EXPECT_NE(again.out.find("Indexed: 0 new, 0 updated, 0 removed, " + std::to_string(indexed) +
                           " unchanged; Failed: 5\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find(TESTDATA + "/broken_three_lines.jhd: "), std::string::npos) << again.out;

  const Json json =
      json_of(run_cli({"index", TESTDATA, "--db", db_path_, "--json", "--list-failures"}));
  // Charts that can't be calculated are in the index and appear in this count; the failures are
  // files that did not get into the index.
  EXPECT_EQ(json["not_calculable"], refused.size());
  ASSERT_EQ(json["failures"].size(), 5u);
  for (const Json& failure : json["failures"]) {
    EXPECT_TRUE(failure["path"].get<std::string>().ends_with(".jhd")) << failure;
    EXPECT_FALSE(failure["reason"].get<std::string>().empty()) << failure;
  }
}

TEST_F(CliSearch, AMistypedPathIsAnErrorNotAnEmptyIndex) {
  const std::string missing_db = dir_ / "typo.db";
  const Outcome search = run_cli({"search", "--db", missing_db});
  EXPECT_EQ(search.status, 1);
  EXPECT_TRUE(search.out.empty());
  EXPECT_TRUE(search.err.starts_with("There is no index at " + missing_db)) << search.err;
  // Looking for an index must not create one: an empty file left here would turn the next search
  // into a success with no results.
  EXPECT_FALSE(std::filesystem::exists(missing_db));

  const std::string missing_folder = dir_ / "no such folder";
  const Outcome index = run_cli({"index", missing_folder, "--db", missing_db});
  EXPECT_EQ(index.status, 1);
  EXPECT_EQ(index.err, "There is no folder " + missing_folder + " to index.\n");
  // The missing folder is noticed before the database is created.
  EXPECT_FALSE(std::filesystem::exists(missing_db));
}

TEST_F(CliSearch, SearchPrintsTheMatchingCharts) {
  struct Case {
    std::vector<std::string> options;
    SearchFilters filters;
    std::vector<std::string> must_find;
    std::vector<std::string> must_not_find;
  };
  // Options are written both as NAME=VALUE and as two arguments, to cover both forms. The boy,
  // born in 1990, must be found with --year-to 1990, so the upper bound includes its year. The
  // last case finds nothing, and must still print an empty array with status 0.
  const Case cases[] = {
      {{"--place=Chennai"},
       filters_with([](SearchFilters& f) { f.place = "Chennai"; }),
       {"girl_chennai.jhd"},
       {"boy_hyderabad.jhd"}},
      {{"--place", "Hyderabad", "--year-from=1985", "--year-to", "1990"},
       filters_with([](SearchFilters& f) {
         f.place = "Hyderabad";
         f.year_from = "1985";
         f.year_to = "1990";
       }),
       {"boy_hyderabad.jhd"},
       {"girl_chennai.jhd"}},
      {{"--exact-date=21/8/1992"},
       filters_with([](SearchFilters& f) { f.exact_date = "21/8/1992"; }),
       {"girl_chennai.jhd"},
       {"boy_hyderabad.jhd"}},
      {{"--chartname=no such chart"},
       filters_with([](SearchFilters& f) { f.chartname = "no such chart"; }),
       {},
       {"boy_hyderabad.jhd", "girl_chennai.jhd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front());
    std::vector<std::string> args = {"search", "--db", db_path_, "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Json out = json_of(run_cli(args));
    ASSERT_TRUE(out.is_array());
    std::vector<Json> rows(out.begin(), out.end());
    std::sort(rows.begin(), rows.end());
    // Agreement with the library alone would also hold if both returned nothing, so each case
    // names charts that must or must not be among the rows.
    EXPECT_EQ(rows, library_search(c.filters));
    const auto has = [&](const std::string& name) {
      // A row is the file name and the full path, so the path must come out just as TESTDATA and
      // the name joined by one slash.
      return std::find(rows.begin(), rows.end(), Json::array({name, TESTDATA + "/" + name})) !=
             rows.end();
    };
    for (const std::string& name : c.must_find) EXPECT_TRUE(has(name)) << name;
    for (const std::string& name : c.must_not_find) EXPECT_FALSE(has(name)) << name;
  }
}

TEST_F(CliSearch, FilterTheSearchRefusesFailsWithTheReasonOnStderr) {
  struct Case {
    std::vector<std::string> options;
    SearchFilters filters;
    const char* named;  // the text the reason must quote
  };
  // Each case is refused for its own reason. "19x0" and "1990.5" are not whole numbers, "March" is
  // refused even with a year beside it, and "3" is refused as a month with no year. In 04.13.1962
  // the day comes first, as in 21/8/1992 above, which leaves 13 as the month.
  const Case cases[] = {
      {{"--year-from=19x0"}, filters_with([](SearchFilters& f) { f.year_from = "19x0"; }), "19x0"},
      {{"--year-to", "1990.5"},
       filters_with([](SearchFilters& f) { f.year_to = "1990.5"; }),
       "1990.5"},
      {{"--month=March", "--year=1990"},
       filters_with([](SearchFilters& f) {
         f.month_search = "March";
         f.year_search = "1990";
       }),
       "March"},
      {{"--notes=\"unclosed"},
       filters_with([](SearchFilters& f) { f.notes = "\"unclosed"; }),
       "\"unclosed"},
      {{"--exact-date=04.13.1962"},
       filters_with([](SearchFilters& f) { f.exact_date = "04.13.1962"; }),
       "04.13.1962"},
      {{"--month=3"}, filters_with([](SearchFilters& f) { f.month_search = "3"; }), "3"},
      {{"--time-from=6am", "--time-to=7:00"},
       filters_with([](SearchFilters& f) {
         f.time_from = "6am";
         f.time_to = "7:00";
       }),
       "6am"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front());
    std::string reason;
    try {
      library_search(c.filters);
      ADD_FAILURE() << "the library accepts the filter";
    } catch (const SearchError& error) {
      // FilterNaming::OPTION makes the text name the filter as the command line does, so that it
      // can be compared with stderr.
      reason = search_failure_text(error, FilterNaming::OPTION);
    }
    EXPECT_NE(reason.find(c.named), std::string::npos) << reason;
    // Cuts the value off the first option: "--year-from=19x0" gives "--year-from". For
    // "--year-to", whose value is a separate argument, find returns npos and the whole text stays.
    EXPECT_TRUE(reason.starts_with(c.options.front().substr(0, c.options.front().find('='))))
        << reason;
    std::vector<std::string> args = {"search", "--db", db_path_};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = run_cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, reason + "\n");
  }
  // The loop compares the program with the library's own text and would accept any wording. These
  // two messages are written out in full to fix it.
  EXPECT_EQ(run_cli({"search", "--db", db_path_, "--year-from=19x0"}).err,
            "--year-from \"19x0\" is not a whole number.\n");
  EXPECT_EQ(run_cli({"search", "--db", db_path_, "--exact-date=1962-02-30"}).err,
            "--exact-date \"1962-02-30\" is not a date that exists: February 1962 has 28 "
            "days.\n");
}

}  // namespace
}  // namespace orvanel
