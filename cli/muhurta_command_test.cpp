// orvanel-cli panchanga and muhurta as their users run them: the built
// program, its atlas beside it, the system's time-zone data.
#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::read_file;
using testing::TempDir;

using Outcome = testing::ProgramRun;

// Runs the program once and returns its exit status, standard output and error output together. A
// test can then parse out as JSON and show err when the status is wrong.
Outcome run_cli(const std::vector<std::string>& args) {
  return testing::run_program(ORVANEL_PROGRAM, args);
}

// The PDF test searches the printed list for the names of these two files without their extension,
// so renaming a file means changing that test too.
const std::string BOY = std::string(ORVANEL_TESTDATA_DIR) + "/boy_hyderabad.jhd";
const std::string GIRL = std::string(ORVANEL_TESTDATA_DIR) + "/girl_chennai.jhd";

// The published day (Drik Panchang, New Delhi, 31 December 2020) in the JSON
// the issue names, every time on the place's clock.
TEST(PanchangaCommand, PrintsTheDayAsJson) {
  // A zone given with coordinates is taken as a fixed offset, so this run does not read the atlas,
  // and the expected times below are 5 hours 30 minutes ahead of UTC.
  const Outcome run = run_cli({"panchanga", "--date", "2020-12-31", "--lat", "28.6139", "--lon",
                               "77.209", "--zone", "+05:30", "--json"});
  // ASSERT ends the test here on failure. With EXPECT it would go on to parse output that may not
  // be JSON, and the exception would hide the real error.
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json out = nlohmann::json::parse(run.out);
  ASSERT_EQ(out["days"].size(), 1u);
  const nlohmann::json& day = out["days"][0];
  EXPECT_EQ(day["date"], "2020-12-31");
  EXPECT_EQ(day["weekday"], "Thursday");
  EXPECT_EQ(day["sunrise"], "2020-12-31T07:13:42");
  EXPECT_EQ(day["sunset"], "2020-12-31T17:34:55");
  // The 30 tithis of a lunar month are numbered through: 1 to 15 are Shukla and 16 to 30 Krishna.
  // Number 16 is therefore the first of the dark half, Pratipada.
  EXPECT_EQ(day["tithi"]["number"], 16);
  EXPECT_EQ(day["tithi"]["name"], "Pratipada");
  EXPECT_EQ(day["tithi"]["paksha"], "Krishna");
  EXPECT_EQ(day["tithi"]["ends"], "2020-12-31T09:30:43");
  EXPECT_EQ(day["nakshatra"]["name"], "Punarvasu");
  EXPECT_EQ(day["nakshatra"]["ends"], "2020-12-31T19:48:50");
  EXPECT_EQ(day["yoga"]["name"], "Indra");
  // A karana is half a tithi, and the list runs in time order. Kaulava is the second half of tithi
  // 16 and Taitila the first half of tithi 17.
  EXPECT_EQ(day["karana"][0]["name"], "Kaulava");
  EXPECT_EQ(day["karana"][1]["name"], "Taitila");
  EXPECT_EQ(day["karana"][1]["ends"], "2020-12-31T21:35:51");
  EXPECT_EQ(day["sun_sign"], "Sagittarius");
  EXPECT_EQ(day["lunar_month"], "Margashirsha");
  EXPECT_EQ(day["abhijit"][0], "2020-12-31T12:03:36");
  // A period is written as an array of its start and its end, hence two entries here and index 0
  // for the start of Abhijit.
  EXPECT_EQ(day["rahu_kalam"].size(), 2u);
  // The exact times above hold under this sunrise rule, so a change of the default would show up
  // here as well as in the times.
  EXPECT_EQ(out["rules"]["sunrise"], "upper_limb");
}

TEST(PanchangaCommand, RangesRulesAndRefusals) {
  // Wednesday's Abhijit is null; --rule picks the Hindu sunrise.
  const Outcome run = run_cli({"panchanga", "--date", "2021-03-09", "--to", "2021-03-10", "--place",
                               "New Delhi, India", "--rule", "sunrise=hindu", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json out = nlohmann::json::parse(run.out);
  ASSERT_EQ(out["days"].size(), 2u);
  // Both ends of the range are included: 9 March 2021 was a Tuesday and 10 March a Wednesday, so
  // the second day is the one without Abhijit.
  EXPECT_TRUE(out["days"][1]["abhijit"].is_null());
  EXPECT_FALSE(out["days"][0]["abhijit"].is_null());
  EXPECT_EQ(out["rules"]["sunrise"], "hindu");

  // Each entry is a whole command line with a fragment of the message it must give. The first
  // range runs 3 years and 5 months, 30 February has the right form but does not exist, and Tromsø
  // has polar night on 21 December.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"panchanga", "--date", "2021-01-01", "--to", "2024-06-01", "--place", "Delhi"},
       "longer than 3 years"},
      {{"panchanga", "--date", "2021-02-30", "--place", "Delhi"}, "is not a date"},
      {{"panchanga", "--date", "2021-01-01", "--place", "Atlantis, Nowhere"},
       "The atlas has no place \"Atlantis, Nowhere\""},
      {{"panchanga", "--date", "2021-01-01", "--place", "Delhi", "--rule", "sunrise=lower"},
       "its values are upper_limb, hindu"},
      {{"panchanga", "--date", "2021-01-01", "--place", "Delhi", "--rule", "sunrise"},
       "not written NAME=VALUE"},
      {{"panchanga", "--date", "2500-01-01", "--place", "Delhi"}, "is outside it"},
      {{"panchanga", "--date", "2021-12-21", "--place", "Tromsø"}, "There is no sunrise"},
      {{"panchanga", "--date", "2021-01-01"}, "--place or --lat with --lon"},
  };
  for (const auto& refusal : refusals) {
    const Outcome refused = run_cli(refusal.args);
    // Only a non-zero status is asked for, because the codes differ. A missing place is a
    // CLI::RequiredError, which exits with CLI11's own code.
    EXPECT_NE(refused.status, 0) << refusal.message;
    // Both streams are searched, so the test does not depend on which of them carries the message.
    EXPECT_NE((refused.err + refused.out).find(refusal.message), std::string::npos)
        << refused.err << refused.out;
  }
}

TEST(MuhurtaCommand, ListsTheDaysWithWindowsChecksAndTheRejected) {
  const TempDir dir;
  const std::string pdf = dir / "dates.pdf";
  const Outcome run = run_cli({"muhurta", BOY, GIRL, "--from", "2027-01-01", "--to", "2027-12-31",
                               "--place", "Hyderabad, India", "--json", "--all", "--pdf", pdf,
                               "--letterhead", "Pandit R. Sharma\n12 MG Road"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json out = nlohmann::json::parse(run.out);
  ASSERT_FALSE(out["days"].empty());
  // With --all every day of the range must turn up as accepted or rejected, and 2027 is not a leap
  // year, so the two lists add up to 365.
  EXPECT_EQ(out["days"].size() + out["rejected"].size(), 365u);
  for (const nlohmann::json& day : out["days"]) {
    EXPECT_EQ(day["panchanga"]["date"], day["date"]);
    ASSERT_FALSE(day["windows"].empty());
    for (const nlohmann::json& window : day["windows"]) {
      // Comparing text works because the times have a fixed width with the largest unit first:
      // "2027-02-05T09:00:00" sorts before "2027-02-05T10:00:00", and a window that passes
      // midnight still sorts by its date.
      EXPECT_LT(window["start"].get<std::string>(), window["end"].get<std::string>());
      EXPECT_TRUE(window["lagna"].is_string());
    }
    EXPECT_EQ(day["checks"].size(), 6u);
  }
  for (const nlohmann::json& day : out["rejected"]) EXPECT_FALSE(day["reason"].empty());
  EXPECT_EQ(out["rules"]["muhurta_tithi"], "classical");

  // The printed list names the couple, the place, the rules and each day.
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf));
  ASSERT_TRUE(doc);
  std::string text;
  for (int page = 0; page < doc->pages(); ++page) {
    // create_page hands over ownership of the page, so the unique_ptr frees it once its text is
    // taken. to_utf8 returns bytes without a closing zero, which is why they are appended as a
    // range.
    const std::vector<char> bytes =
        std::unique_ptr<poppler::page>(doc->create_page(page))->text().to_utf8();
    text.append(bytes.begin(), bytes.end());
  }
  // The place was asked for as "Hyderabad, India" but is printed with its state, so this also
  // checks that the report shows the label found in the atlas and not the typed text.
  for (const std::string wanted :
       {"Pandit R. Sharma", "Wedding Dates", "boy_hyderabad", "girl_chennai",
        "Hyderabad, Telangana, India", "Rules used", "tithis 2, 3, 5, 7, 10, 11 and 13"}) {
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
  }
  const std::string first = out["days"][0]["date"];
  const std::string months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Rebuilds the date as the PDF prints it: for "2027-02-05" the day is "05", month "02" gives
  // index 1, "Feb", and the result is "05 Feb 2027".
  const std::string printed = first.substr(8, 2) + " " + months[std::stoi(first.substr(5, 2)) - 1] +
                              " " + first.substr(0, 4);
  EXPECT_NE(text.find(printed), std::string::npos) << printed;
}

TEST(MuhurtaCommand, TheRulesChangeTheList) {
  const auto days_with = [](std::vector<std::string> rules) {
    std::vector<std::string> args = {"muhurta",          BOY,     GIRL,         "--from",
                                     "2027-01-01",       "--to",  "2027-12-31", "--place",
                                     "Hyderabad, India", "--json"};
    for (const std::string& rule : rules) {
      args.push_back("--rule");
      args.push_back(rule);
    }
    const Outcome run = run_cli(args);
    // EXPECT is needed here because ASSERT returns without a value, which a lambda that returns a
    // count cannot do.
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out)["days"].size();
  };
  const std::size_t by_default = days_with({});
  // Taking Abhijit away can only remove days, and loosening rules can only add them. Comparing
  // with the default run avoids fixed counts that would depend on the charts.
  EXPECT_LE(days_with({"muhurta_abhijit=not_offered"}), by_default);
  EXPECT_GE(days_with({"muhurta_tithi=not_rikta", "muhurta_holashtak=ignored"}), by_default);
  // Naming the same rule twice is an error even though both values are valid; the later one does
  // not win.
  const Outcome twice =
      run_cli({"muhurta", BOY, GIRL, "--from", "2027-01-01", "--to", "2027-01-02", "--place",
               "Hyderabad", "--rule", "sunrise=hindu", "--rule", "sunrise=upper_limb"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("given twice"), std::string::npos) << twice.err;
  // A rule name that the wedding dates do not know is refused, so a misspelt rule cannot pass
  // unnoticed.
  const Outcome unknown =
      run_cli({"muhurta", BOY, GIRL, "--from", "2027-01-01", "--to", "2027-01-02", "--place",
               "Hyderabad", "--rule", "tara_count=both"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no wedding-date rule \"tara_count\""), std::string::npos)
      << unknown.err;
}

}  // namespace
}  // namespace orvanel
