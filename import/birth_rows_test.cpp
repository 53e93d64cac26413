// The row rules: columns found by their headers, dates and times in the
// forms people type, and every reason a row is held rather than guessed.
#include "import/birth_rows.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace orvanel {
namespace {

// Every BirthRowReader in these tests gets this as its second argument. The macro it comes from
// must already be defined when this compiles.
const std::string ZONEINFO = ORVANEL_TEST_ZONEINFO;

// A tab-separated atlas in which each repeated name sets up one case. The two Hyderabads lie in
// two countries with about 3.6 and 1.4 million people, near enough in size to leave a doubt. The
// two Aurangabads differ about twelve to one, so the larger one is taken. The two entries for
// Paris share state and country and count as one place. Changing a population or a state here can
// change which rows the tests below expect to be held.
std::shared_ptr<const Atlas> small_atlas() {
  return std::make_shared<const Atlas>(
      parse_atlas("Hyderabad\tSindh\tPakistan\tPK\t25.39242\t68.37366\t1386330\tAsia/Karachi\n"
                  "Hyderabad\tTelangana\tIndia\tIN\t17.38405\t78.45636\t3597816\tAsia/Kolkata\n"
                  "Chennai\tTamil Nadu\tIndia\tIN\t13.08784\t80.27847\t4328063\tAsia/Kolkata\n"
                  "New York City\tNew York\tUnited States\tUS\t40.71427\t-74.00597\t8804190\t"
                  "America/New_York\n"
                  "Aurangabad\tMaharashtra\tIndia\tIN\t19.87757\t75.34226\t1175116\tAsia/Kolkata\n"
                  "Aurangabad\tBihar\tIndia\tIN\t24.75204\t84.3742\t95929\tAsia/Kolkata\n"
                  "Paris\tÎle-de-France\tFrance\tFR\t48.85341\t2.3488\t2138551\tEurope/Paris\n"
                  "Paris\tÎle-de-France\tFrance\tFR\t48.8\t2.3\t20000\tEurope/Paris\n",
                  "test"));
}

TEST(BirthRows, FindsColumnsByTheirUsualHeaders) {
  const std::vector<std::string> header = {"Sl No",       "Full Name", "D.O.B.",   "Time of Birth",
                                           "Birth Place", "STATE",     "Country",  "Phone",
                                           "Lat",         "Long",      "Time Zone"};
  const ColumnChoice found = find_columns(header);
  // The index is the field, in the order name, date, time, place, state, country, latitude,
  // longitude, zone; the value is the column, counted from 0. Phone is column 7 and serves no
  // field, which is why 6 is followed by 8.
  const std::vector<std::optional<std::size_t>> expected = {1, 2, 3, 4, 5, 6, 8, 9, 10};
  EXPECT_EQ(std::vector(found.begin(), found.end()), expected);

  // "Date of birth" is more telling than "Date" (of the entry, say).
  const ColumnChoice both = find_columns({"Date", "Name", "Date of Birth", "City"});
  EXPECT_EQ(both[1], 2u);
  EXPECT_EQ(both[3], 3u);
  // This asks whether the optional is empty. A field found in column 0 would still be true here,
  // so "not found" and "first column" stay apart.
  EXPECT_FALSE(both[2]);  // no time column

  // The text is a list of field=header pairs parted by commas. Headers match whatever their case,
  // so "BORN ON" finds "Born on", and the space after a comma does no harm. Fields that no pair
  // names are still looked up by their usual headers.
  const ColumnChoice named = choose_columns({"Client", "Born on", "At", "Town", "Name"},
                                            "name=client, date=BORN ON,time=At");
  EXPECT_EQ(named[0], 0u);  // named, though "Name" would be found
  EXPECT_EQ(named[1], 1u);
  EXPECT_EQ(named[2], 2u);
  EXPECT_EQ(named[3], 3u);  // still found
  // Naming column 0 for the place overrides "City" in column 2, and also takes the column away
  // from the name, which is then left with none.
  const ColumnChoice moved = choose_columns({"Name", "DOB", "City"}, "place=Name");
  EXPECT_FALSE(moved[0]);  // a column serves one field
  EXPECT_EQ(moved[3], 0u);

  // Three ways to be wrong: a field that doesn't exist, a header the file doesn't have, and a pair
  // without an equals sign.
  for (const char* pairs_text : {"colour=Name", "name=Nobody", "name"}) {
    EXPECT_THROW(choose_columns({"Name"}, pairs_text), Error) << pairs_text;
  }
}

TEST(BirthRows, ReadsDatesInTheFormsPeopleType) {
  // Left at its defaults, which the cases below rely on: the day comes first and no century is
  // set, so a two-digit year is refused.
  ImportRules dmy;
  ImportRules mdy;
  mdy.date_order = DateOrder::MDY;
  ImportRules ymd;
  ymd.date_order = DateOrder::YMD;
  ImportRules century = dmy;
  century.century = 1900;
  ImportRules ymd_century = ymd;
  ymd_century.century = 1900;
  // The order in the rules matters only where the text leaves it open. "3/4/1990" is 3 April with
  // the day first and 4 March with the month first, while a four-digit year in front or a month in
  // letters reads the same under other rules. A two-digit year is added to the century: 07 with
  // 1900 gives 1907.
  const struct {
    const char* text;
    const ImportRules* rules;
    CivilDate date;
  } cases[] = {
      {"31/12/1990", &dmy, {1990, 12, 31}},       {"31.12.1990", &dmy, {1990, 12, 31}},
      {"31-12-1990", &dmy, {1990, 12, 31}},       {"1990-12-31", &dmy, {1990, 12, 31}},
      {"1990/12/31", &mdy, {1990, 12, 31}},       {"3/4/1990", &dmy, {1990, 4, 3}},
      {"3/4/1990", &mdy, {1990, 3, 4}},           {"31-Dec-1990", &dmy, {1990, 12, 31}},
      {"31 December 1990", &mdy, {1990, 12, 31}}, {"December 31, 1990", &dmy, {1990, 12, 31}},
      {"1 sept 1990", &dmy, {1990, 9, 1}},        {" 29/02/2000 ", &dmy, {2000, 2, 29}},
      {"31/12/90", &century, {1990, 12, 31}},     {"90/12/31", &ymd_century, {1990, 12, 31}},
      {"5-Jan-07", &century, {1907, 1, 5}},
  };
  for (const auto& c : cases) {
    // An Error is caught for each case, so one text that fails is reported by name and the rest
    // are still tried.
    try {
      EXPECT_EQ(read_birth_date(c.text, *c.rules), c.date) << c.text;
    } catch (const Error& error) {
      ADD_FAILURE() << c.text << ": " << error.what();
    }
  }
  // All of these are read with the day first. "12/31/1990" is refused for its month 31 and not
  // turned round to fit. 1900 had no 29 February, being divisible by 100 but not by 400, while
  // 2000, accepted above, did. A null why means that only the refusal is checked, not its wording.
  const struct {
    const char* text;
    const char* why;
  } refused[] = {
      {"31/12/90",
       "The date \"31/12/90\" has a two-digit year; say which hundred years it is in "
       "(--century 1900)."},
      {"29/02/1900", "The date \"29/02/1900\" does not exist: February 1900 has 28 days."},
      {"12/31/1990",
       "The date \"12/31/1990\" has no month 31 (read day, month and year as --date-order "
       "says)."},
      {"31 Decembre 1990",
       "The date \"31 Decembre 1990\" is not written as 31/12/1990, 31.12.1990, 1990-12-31, "
       "31-Dec-1990 or 31 December 1990."},
      {"1990", nullptr},
      {"31/12/1990 10:00", nullptr},
      {"31/12/199", nullptr},
  };
  for (const auto& r : refused) {
    try {
      read_birth_date(r.text, dmy);
      // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the loop go
      // on to the next text.
      ADD_FAILURE() << r.text << " was read";
    } catch (const Error& error) {
      if (r.why) {
        EXPECT_STREQ(error.what(), r.why);
      }
    }
  }
}

TEST(BirthRows, ReadsTimesInTheFormsPeopleType) {
  // With AM or PM the hour 12 is the special one: 12:05 AM is 0:05 and 12:05 p.m. stays 12:05. An
  // hour alone is enough when such a mark follows it, as in "7 am"; a bare "14" is among the
  // refused texts below.
  const struct {
    const char* text;
    TimeOfDay time;
  } cases[] = {
      {"14:30", {14, 30, 0}},     {"2:30 PM", {14, 30, 0}},   {"2:30pm", {14, 30, 0}},
      {"14.30", {14, 30, 0}},     {"14:30:15", {14, 30, 15}}, {"12:05 AM", {0, 5, 0}},
      {"12:05 p.m.", {12, 5, 0}}, {"7 am", {7, 0, 0}},        {"00:00", {0, 0, 0}},
      {"9:05", {9, 5, 0}},
  };
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(read_birth_time(c.text), c.time) << c.text;
    } catch (const Error& error) {
      ADD_FAILURE() << c.text << ": " << error.what();
    }
  }
  // With AM or PM the hour must be from 1 to 12, so 13:00 PM and 0:30 am both fail. Minutes need
  // two digits, which rules out "14:3", and hour and minute must be parted, which rules out
  // "1430".
  for (const char* text :
       {"24:00", "13:00 PM", "0:30 am", "14:60", "14", "14:3", "noon", "14:30:15:01", "1430"}) {
    EXPECT_THROW(read_birth_time(text), Error) << text;
  }
}

struct RowCase {
  const char* what;
  std::vector<std::string> cells;  // Name, DOB, TOB, City, Country, Zone, Phone
  const char* reason;              // the start of why it is held; nullptr when it is not
};

// The cells of every RowCase follow this order, and each case must have all seven. There is no
// state column, so only the country or the size of a town can settle a name that occurs twice.
const std::vector<std::string> HEADER = {"Name", "DOB", "TOB", "City", "Country", "Zone", "Phone"};

TEST(BirthRows, HoldsEveryRowThatNeedsADecision) {
  // The empty rules mean day first, no century and no default time, so a row without a time is
  // held here. The lenient reader in the next test shows the other way.
  const BirthRowReader reader(small_atlas(), ZONEINFO, {});
  const ColumnChoice columns = find_columns(HEADER);
  // In New York the clocks jumped from 02:00 to 03:00 on 14 March 2021, so 02:30 did not exist,
  // and went back from 02:00 to 01:00 on 7 November, so 01:30 came twice. A zone typed in the row
  // answers the first doubt, as the fifth case shows. The last case shows that reading does not
  // stop at the first fault: the reasons are joined in one text, name first, then date, then time.
  const RowCase cases[] = {
      {"a plain row", {"Ravi Kumar", "05/03/1990", "14:30", "Chennai", "", "", "98450"}, nullptr},
      {"the country column settles the name",
       {"Anu", "05/03/1990", "14:30", "Hyderabad", "India", "", ""},
       nullptr},
      {"a far smaller town of the name is no doubt",
       {"Anu", "05/03/1990", "14:30", "Aurangabad", "", "", ""},
       nullptr},
      {"two of one name in one state are one place",
       {"Anu", "05/03/1990", "14:30", "Paris", "", "", ""},
       nullptr},
      {"a typed zone settles a skipped time",
       {"Al", "14/03/2021", "02:30", "New York City", "", "-05:00", ""},
       nullptr},
      {"no name", {" ", "05/03/1990", "14:30", "Chennai", "", "", ""}, "The name is empty."},
      {"no date", {"X", "", "14:30", "Chennai", "", "", ""}, "There is no date of birth."},
      {"a date that does not exist",
       {"X", "30/02/1990", "14:30", "Chennai", "", "", ""},
       "The date \"30/02/1990\" does not exist"},
      {"a time that can't be read",
       {"X", "05/03/1990", "25:10", "Chennai", "", "", ""},
       "The time \"25:10\""},
      {"no time", {"X", "05/03/1990", "", "Chennai", "", "", ""}, "There is no time of birth"},
      {"a place not in the atlas",
       {"X", "05/03/1990", "14:30", "Chenai", "", "", ""},
       "The atlas has no place \"Chenai\". The nearest names: Chennai, Tamil Nadu, India"},
      {"places of similar size in two countries",
       {"X", "05/03/1990", "14:30", "Hyderabad", "", "", ""},
       "The place \"Hyderabad\" could be any of Hyderabad, Telangana, India; Hyderabad, Sindh, "
       "Pakistan (give its state or country)."},
      {"a clock time that was skipped",
       {"X", "14/03/2021", "02:30", "New York City", "", "", ""},
       "2021-03-14 02:30:00 did not exist in America/New_York: the clocks went from UTC-05:00 "
       "EST to UTC-04:00 EDT, summer time. Give its zone in a Zone column: -05:00 or -04:00."},
      {"a clock time that came twice",
       {"X", "07/11/2021", "1:30 AM", "New York City", "", "", ""},
       "2021-11-07 01:30:00 came twice in America/New_York"},
      {"a zone that can't be read",
       {"X", "05/03/1990", "14:30", "Chennai", "", "IST", ""},
       "The zone \"IST\" is not written ±HH:MM"},
      {"no place",
       {"X", "05/03/1990", "14:30", "", "India", "", ""},
       "There is no place of birth."},
      {"every reason at once",
       {"", "", "", "", "", "", ""},
       "The name is empty. There is no date of birth. There is no time of birth"},
  };
  for (const RowCase& c : cases) {
    const BirthRow row = reader.read(HEADER, c.cells, 7, columns);
    // The reader passes the caller's row number through and does not count for itself; 7 is
    // arbitrary.
    EXPECT_EQ(row.row_number, 7u);
    EXPECT_EQ(row.cells, c.cells);
    if (c.reason == nullptr) {
      EXPECT_FALSE(row.held()) << c.what << ": " << row.reason;
      // A row that is not held must also pass this check, because write_imported_charts makes it
      // again before writing and stops the import at the first row that fails.
      EXPECT_NO_THROW(check_new_chart(row.chart)) << c.what;
    } else {
      // Only the start is compared, so a case may leave out the rest of a long message or any
      // further reasons.
      EXPECT_TRUE(row.reason.starts_with(c.reason)) << c.what << ": " << row.reason;
    }
  }
}

TEST(BirthRows, AReadRowMakesTheChartAndItsNote) {
  const BirthRowReader reader(small_atlas(), ZONEINFO, {});
  const BirthRow row = reader.read(
      HEADER, {" Ravi Kumar ", "1990-03-05", "2:30 PM", "Hyderabad", "India", "", "98450 12345"}, 2,
      find_columns(HEADER));
  ASSERT_FALSE(row.held()) << row.reason;
  EXPECT_EQ(row.chart.name, "Ravi Kumar");
  EXPECT_EQ(row.chart.year, 1990);
  EXPECT_EQ(row.chart.month, 3);
  EXPECT_EQ(row.chart.day, 5);
  EXPECT_EQ(row.chart.hour, 14);
  EXPECT_EQ(row.chart.minute, 30);
  // Both fields count west as positive, the reverse of the atlas and of UTC offsets. UTC+05:30
  // becomes -5.5 and 78.45636 east becomes -78.45636; a lost sign would put the birth on the other
  // side of the world.
  EXPECT_DOUBLE_EQ(row.chart.tz_west, -5.5);
  EXPECT_DOUBLE_EQ(row.chart.lat, 17.38405);
  EXPECT_DOUBLE_EQ(row.chart.lon_west, -78.45636);
  EXPECT_EQ(row.chart.place, "Hyderabad");
  EXPECT_EQ(row.chart.country, "India");
  EXPECT_EQ(row.place_shown, "Hyderabad, Telangana, India");
  EXPECT_EQ(row.zone_shown, "UTC+05:30 IST (Asia/Kolkata)");
  // Phone serves no field, so its header and cell are kept in the note, as a line ending in CR LF.
  EXPECT_EQ(row.note, "Phone: 98450 12345\r\n");

  // Columns no field reads, and an unnamed one, with their line breaks.
  const std::vector<std::string> header = {"Name", "DOB", "City", "Notes", "", "Email"};
  ImportRules noon;
  // With a default time set, a row without a time is no longer held: it takes 12:00, time_unknown
  // is set, and the note says so.
  noon.default_time = TimeOfDay{12, 0, 0};
  const BirthRowReader lenient(small_atlas(), ZONEINFO, noon);
  const BirthRow untimed =
      lenient.read(header, {"Sita", "1/1/1991", "Chennai", "met twice\nlikes music", "vip", ""}, 3,
                   find_columns(header));
  ASSERT_FALSE(untimed.held()) << untimed.reason;
  EXPECT_TRUE(untimed.time_unknown);
  EXPECT_EQ(untimed.chart.hour, 12);
  // The lone LF inside the cell becomes CR LF like the other line ends. The column without a
  // header is named by its position counted from 1, so index 4 is "Column 5", and the empty Email
  // cell adds no line.
  EXPECT_EQ(untimed.note,
            "Notes: met twice\r\nlikes music\r\nColumn 5: vip\r\n"
            "Time of birth: not known; 12:00 was taken for it\r\n");
}

TEST(BirthRows, CoordinatesTakeTheZoneOfTheNearestPlace) {
  const std::vector<std::string> header = {"Name",     "DOB",       "TOB", "Place",
                                           "Latitude", "Longitude", "Zone"};
  const BirthRowReader reader(small_atlas(), ZONEINFO, {});
  // "Village" is not in the atlas, but the row has coordinates and so is not held for it. The
  // nearest place to 13 N, 80 E is Chennai at 13.09 N, 80.28 E, which supplies Asia/Kolkata and so
  // -5.5.
  const BirthRow row = reader.read(header, {"A", "1/1/1991", "10:00", "Village", "13", "80", ""}, 2,
                                   find_columns(header));
  ASSERT_FALSE(row.held()) << row.reason;
  EXPECT_EQ(row.chart.place, "Village");
  EXPECT_DOUBLE_EQ(row.chart.lon_west, -80);
  EXPECT_DOUBLE_EQ(row.chart.tz_west, -5.5);
  EXPECT_EQ(row.place_shown, "13.0 N, 80.0 E");

  // A typed zone wins over that of the nearest place: +06:00 gives -6 although Chennai is still
  // the nearest. With coordinates given, the place may be empty.
  const BirthRow typed = reader.read(header, {"A", "1/1/1991", "10:00", "", "13", "80", "+06:00"},
                                     2, find_columns(header));
  EXPECT_DOUBLE_EQ(typed.chart.tz_west, -6);
  // Each is held for another reason: a latitude without a longitude, a decimal comma, and a
  // latitude beyond 90, which the typed zone does not excuse.
  for (const std::vector<std::string>& cells :
       {std::vector<std::string>{"A", "1/1/1991", "10:00", "", "13", "", ""},
        std::vector<std::string>{"A", "1/1/1991", "10:00", "", "13,5", "80", ""},
        std::vector<std::string>{"A", "1/1/1991", "10:00", "", "95", "80", "+05:30"}}) {
    EXPECT_TRUE(reader.read(header, cells, 2, find_columns(header)).held()) << cells[4];
  }
}

TEST(BirthRows, AHeldRowIsMendedByTheUsersChoice) {
  const BirthRowReader reader(small_atlas(), ZONEINFO, {});
  const ColumnChoice columns = find_columns(HEADER);
  const std::vector<std::string> two = {"X", "05/03/1990", "14:30", "Hyderabad", "", "", ""};
  const BirthRow held = reader.read(HEADER, two, 4, columns);
  // An ASSERT rather than an EXPECT, because the next line indexes the second candidate and must
  // not run if there are fewer.
  ASSERT_EQ(held.candidates.size(), 2u);
  EXPECT_EQ(held.candidates[1].country, "Pakistan");
  RowMend pick;
  // An index into the candidates of the held row, counted from 0. India, with the larger town,
  // comes first, so 1 is Sindh. The pick has a meaning only if the second reading of the same
  // cells lists the candidates in the same order.
  pick.place = 1;
  const BirthRow mended = reader.read(HEADER, two, 4, columns, pick);
  ASSERT_FALSE(mended.held()) << mended.reason;
  EXPECT_EQ(mended.place_shown, "Hyderabad, Sindh, Pakistan");
  EXPECT_DOUBLE_EQ(mended.chart.tz_west, -5);

  const std::vector<std::string> skipped = {"X", "14/03/2021", "02:30", "New York City",
                                            "",  "",           ""};
  const BirthRow gap = reader.read(HEADER, skipped, 5, columns);
  ASSERT_TRUE(gap.doubt);
  RowMend zone;
  // The second offset is the one after the change, UTC-04:00, which is 4 hours west in tz_west.
  zone.utc_offset = gap.doubt->offsets[1];
  const BirthRow chosen = reader.read(HEADER, skipped, 5, columns, zone);
  ASSERT_FALSE(chosen.held()) << chosen.reason;
  EXPECT_DOUBLE_EQ(chosen.chart.tz_west, 4);
  // An offset that is neither of the two is no answer.
  zone.utc_offset = 3600;
  EXPECT_TRUE(reader.read(HEADER, skipped, 5, columns, zone).held());
}

}  // namespace
}  // namespace orvanel
