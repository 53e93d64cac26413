// orvanel-cli import as its users run it: the built program, its atlas beside
// it, the system's time-zone data, files as spreadsheets save them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "chart/chart_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

using Outcome = testing::ProgramRun;

// In `folder`: the index lands in the working folder.
Outcome run_cli(const std::string& folder, const std::vector<std::string>& args) {
  // Relative names in the arguments, such as clients.csv and charts, are resolved against
  // `folder`, which is why the tests can expect relative chart paths in the output.
  return testing::run_program(ORVANEL_PROGRAM, args, folder);
}

// As Excel saves a sheet "CSV UTF-8" in a country that writes decimal commas.
const std::string CLIENTS =
    "\xEF\xBB\xBF"
    "Client Name;D.O.B.;Time of Birth;Birth Place;Country;Mobile;Remarks\r\n"
    "Ravi Kumar;05/03/1990;14:30;Chennai;;98450 12345;\"tall;\r\nprefers Tamil\"\r\n"
    "Ravi Kumar;6 April 1991;2:30 PM;Hyderabad;India;;\r\n"
    "Held Place;06/04/1991;10:00;Hyderabad;;;\r\n"
    "Held Date;31/02/1991;10:00;Chennai;;123;\r\n"
    "Held Zone;14/03/2021;02:30;New York;USA;;\r\n";

// The steps build on one another: the first import leaves charts, an index and a held file; the
// search reads that index; the second import reads the held file after it is mended. A check that
// fails early can therefore make later ones fail too.
TEST(ImportCommand, ImportsTheRowsAndHoldsTheDoubtfulOnesToMend) {
  // The space and the Tamil letters make the arguments, the printed paths and the stored index
  // paths carry more than plain ASCII.
  const TempDir dir("orvanel-import தமிழ்");
  dir.write("clients.csv", CLIENTS);
  const Outcome run = run_cli(dir.str(), {"import", "clients.csv", "--into", "charts"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Row numbers count records with the header as row 1, not lines of text. The first record spans
  // two lines because of the quoted line break, yet the next one is still row 3. The expected text
  // stops inside the message for row 4, so the places listed after the first are not pinned down.
  EXPECT_TRUE(run.out.starts_with(
      "Read clients.csv: UTF-8 with a byte-order mark, semicolon-separated, 5 rows.\n"
      "Columns: name from \"Client Name\", date from \"D.O.B.\", time from \"Time of Birth\", "
      "place from \"Birth Place\", country from \"Country\"; into the note: \"Mobile\", "
      "\"Remarks\".\n"
      "All-number dates read day, month, year (--date-order dmy).\n"
      "Row 2: Ravi Kumar -> charts/Ravi Kumar.jhd (Chennai, Tamil Nadu, India; UTC+05:30 IST "
      "(Asia/Kolkata))\n"
      "Row 3: Ravi Kumar -> charts/Ravi Kumar (2).jhd (Hyderabad, Telangana, India; UTC+05:30 "
      "IST (Asia/Kolkata))\n"
      "Held row 4 (Held Place): The place \"Hyderabad\" could be any of Hyderabad, Telangana, "
      "India; "))
      << run.out;
  // 1991 is no leap year, so February ends at 28. New York's clocks jumped from 02:00 to 03:00 on
  // that March night, so 02:30 never showed on them.
  EXPECT_NE(run.out.find("Held row 5 (Held Date): The date \"31/02/1991\" does not exist: "
                         "February 1991 has 28 days.\n"
                         "Held row 6 (Held Zone): 2021-03-14 02:30:00 did not exist in "
                         "America/New_York"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(
      run.out.ends_with("Imported 2 charts into charts; held 3.\n"
                        "The held rows are in clients.held.csv, in the file's own "
                        "columns: mend them and import that file.\n"))
      << run.out;
  // 2:30 PM is 14 + 30/60 = 14.5 hours. The "(2)" keeps the second Ravi Kumar from overwriting the
  // first one's chart.
  EXPECT_EQ(read_birth_data(dir / "charts/Ravi Kumar (2).jhd").time_hours, 14.5);
  // The note takes its lines from the columns that are no birth field, each headed by its column
  // name, and the line break inside the quoted cell survives.
  EXPECT_EQ(read_file(dir / "charts/Ravi Kumar.txt"),
            "Mobile: 98450 12345\r\nRemarks: tall;\r\nprefers Tamil\r\n");

  // In the index of the working folder at once.
  const Outcome found = run_cli(dir.str(), {"search", "--notes=Tamil"});
  // Under the one spelling of its path, as a pass stores it.
  EXPECT_EQ(found.out, "Ravi Kumar.jhd\t" + canonical_path(dir.str()) + "/charts/Ravi Kumar.jhd\n")
      << found.err;

  // Mended in the held file (a state for the place, a zone column added),
  // the held rows import cleanly.
  std::string held = read_file(dir / "clients.held.csv");
  // The held file repeats the byte-order mark, the semicolons, the header and the cells as they
  // were, with no column for the reason. That is what lets it go straight back into the import
  // once mended.
  EXPECT_EQ(held,
            "\xEF\xBB\xBF"
            "Client Name;D.O.B.;Time of Birth;Birth Place;Country;Mobile;Remarks\r\n"
            "Held Place;06/04/1991;10:00;Hyderabad;;;\r\n"
            "Held Date;31/02/1991;10:00;Chennai;;123;\r\n"
            "Held Zone;14/03/2021;02:30;New York;USA;;\r\n");
  // Each held row is mended in its own way: the country column settles which Hyderabad is meant,
  // the day becomes one that exists, and the added zone column gives the offset that the skipped
  // hour could not.
  held =
      "\xEF\xBB\xBF"
      "Client Name;D.O.B.;Time of Birth;Birth Place;Country;Mobile;Remarks;Zone\r\n"
      "Held Place;06/04/1991;10:00;Hyderabad;Pakistan;;;\r\n"
      "Held Date;28/02/1991;10:00;Chennai;;123;;\r\n"
      "Held Zone;14/03/2021;02:30;New York;USA;;;-04:00\r\n";
  testing::write_file(dir / "clients.held.csv", held);
  const Outcome mended =
      run_cli(dir.str(), {"import", "clients.held.csv", "--into", "charts", "--json"});
  ASSERT_EQ(mended.status, 0) << mended.err;
  const nlohmann::json out = nlohmann::json::parse(mended.out);
  EXPECT_EQ(out["held"].size(), 0u) << mended.out;
  ASSERT_EQ(out["imported"].size(), 3u);
  // Index 2 is the third row of the mended file, since the imported list keeps the file's order.
  EXPECT_EQ(out["imported"][2]["zone"], "UTC-04:00 (as given)");
  // With nothing held there is no file to name, so the JSON says null and no second ".held" is put
  // into the file name.
  EXPECT_TRUE(out["held_file"].is_null());
  EXPECT_FALSE(fs::exists(dir / "clients.held.held.csv"));
  // tz_west counts hours west of Greenwich, so Pakistan's UTC+5 is -5. India's Hyderabad would
  // have given -5.5, so this proves that the country was used.
  EXPECT_DOUBLE_EQ(read_birth_data(dir / "charts/Held Place.jhd").tz_west, -5);
}

TEST(ImportCommand, TheJsonAndADryRunSayWhatWouldBeDoneAndWriteNothing) {
  const TempDir dir("orvanel-import");
  // Windows-1252, as a spreadsheet saves "CSV" in Western Europe.
  dir.write("old.csv",
            "Name,DOB,TOB,City\r\nJos\xE9,31-Dec-1990,23:15,S\xE3o Paulo\r\n"
            "Ren\xE9,31-Dec-1990,,Paris\r\n");
  const Outcome run =
      run_cli(dir.str(), {"import", "old.csv", "--into", "charts", "--dry-run", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json out = nlohmann::json::parse(run.out);
  // A lone E9 byte before a comma is not valid UTF-8, so this file can't pass for it. The names
  // checked below show that the bytes were converted and not just copied.
  EXPECT_EQ(out["encoding"], "Windows-1252");
  EXPECT_EQ(out["delimiter"], ",");
  EXPECT_EQ(out["dry_run"], true);
  EXPECT_EQ(out["date_order"], "dmy");
  ASSERT_EQ(out["imported"].size(), 1u);
  EXPECT_EQ(out["imported"][0]["name"], "José");
  EXPECT_EQ(out["imported"][0]["file"], "charts/José.jhd");
  EXPECT_EQ(out["imported"][0]["indexed"], false);
  ASSERT_EQ(out["held"].size(), 1u);
  // The header is row 1, so René, the second record, is row 3.
  EXPECT_EQ(out["held"][0]["row"], 3);
  EXPECT_EQ(out["held"][0]["values"]["Name"], "René");
  EXPECT_EQ(out["held"][0]["values"]["TOB"], "");
  EXPECT_TRUE(out["held"][0]["reason"].get<std::string>().starts_with("There is no time of birth"));
  // These are what a real run could leave behind: the chart folder, the index and, since René is
  // held, the held file.
  for (const char* name : {"charts", "jhd_index.db", "old.held.csv"}) {
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }

  // With a default time the row is imported, and its note says so.
  const Outcome timed =
      run_cli(dir.str(), {"import", "old.csv", "--into", "charts", "--default-time", "12:00"});
  ASSERT_EQ(timed.status, 0) << timed.err;
  EXPECT_NE(timed.out.find("Row 3: René -> charts/René.jhd (Paris, Île-de-France Region, France; "
                           "UTC+01:00 CET (Europe/Paris); time not known)"),
            std::string::npos)
      << timed.out;
  // The file has no columns for the note, so this note exists only because the time was assumed.
  EXPECT_EQ(read_file(dir / "charts/René.txt"),
            "Time of birth: not known; 12:00 was taken for it\r\n");
}

TEST(ImportCommand, RefusesWhatItCanNotReadBeforeWritingAnything) {
  const TempDir dir("orvanel-import");
  dir.write("a.csv", "Name,When,City\nA,1/1/1990,Chennai\n");
  // The order of the checks shows in these cases. The century case has no usable date column
  // either, yet it is refused for its century, because the options are checked before the file is
  // read.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"import", "a.csv", "--into", "c"},
       "No column holds the date of birth (--columns date=HEADER) or the time of birth "
       "(--columns time=HEADER, or --default-time HH:MM).\n"},
      {{"import", "a.csv", "--into", "c", "--columns", "date=Birthday"},
       "--columns: the file has no column headed \"Birthday\".\n"},
      {{"import", "a.csv", "--into", "c", "--columns", "date=When", "--default-time", "25:00"},
       "--default-time takes a time of day as HH:MM, not \"25:00\".\n"},
      {{"import", "a.csv", "--into", "c", "--century", "19"},
       "--century takes the first year of a hundred, such as 1900 (\"90\" is then 1990), not "
       "\"19\".\n"},
      {{"import", "missing.csv", "--into", "c"}, "Can't open missing.csv: "},
  };
  // The cases share one folder, so a case that wrote "c" would make the ones after it fail as
  // well.
  for (const auto& c : cases) {
    const Outcome run = run_cli(dir.str(), c.args);
    EXPECT_EQ(run.status, 1) << c.reason;
    // Only the start is compared, because the message for the missing file goes on after the colon
    // with a cause that is not spelled out here.
    EXPECT_TRUE(run.err.starts_with(c.reason)) << run.err;
    EXPECT_FALSE(fs::exists(dir / "c")) << c.reason;
  }
}

}  // namespace
}  // namespace orvanel
