/*
 * Runs the index search against a small database of six charts and checks which of them each
 * filter lets through. A fixture builds the database, and most tests fill a SearchFilters, call
 * search and compare the sorted chart names with a written list. Others walk SEARCH_FIELDS, so
 * that the table's names, flags and kinds are held to what the search does with each field. The
 * rest pin down the errors of refused texts, numbers longer than 64 bits and the lookup of a note
 * by its path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "index/chart_index.h"
#include "index/search_fields.h"
#include "index/sqlite.h"
#include "index/test_search.h"
#include "index/test_tree.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using test::filters_with;
using testing::TempDir;

// Each row holds path, name, day, month, year, hour, minute, place, country and note. The expected
// lists below depend on these values: River, Draft and Rover are born at 05:59, 06:00 and 06:01 to
// test the ends of a time range, "Chennai_South" holds a real underscore, and RAIN and Rover have
// no note. A new or changed row can alter the result of many cases.
const test::ChartRow CHARTS[] = {
    {"lib/Clients/Draft.jhd", "Draft", 5, 3, 1990, 6, 0, "Chennai", "India", "met at the temple"},
    {"lib/Clients/RAIN.jhd", "RAIN", 15, 3, 1990, 23, 45, "Pune", "India", nullptr},
    {"lib/Family/River.jhd", "River", 5, 4, 1990, 5, 59, "Colombo", "Sri Lanka", "marriage 2015"},
    {"lib/Family/Rover.jhd", "Rover", 1, 1, 1985, 6, 1, "London", "United Kingdom", nullptr},
    {"lib/Family/100%.jhd", "100%", 2, 2, 2001, 0, 0, "Chennai_South", "India", "percent sign"},
    {"lib/Old/Mina.jhd", "Mina", 5, 3, 1989, 12, 30, "New Delhi", "india", "born at noon"},
};

// GoogleTest builds a new fixture object for each test, so each starts from the same six rows and
// a row added by one test does not reach another.
class Search : public ::testing::Test {
 protected:
  // The tables have to exist before the rows can go in.
  Search() : db_(open_index_database(dir_ / DB_NAME)) {
    create_db_tables(db_);
    test::insert_charts(db_, CHARTS);
  }

  // Chart names of the result, sorted: no order is asked of the database.
  std::vector<std::string> names(const SearchFilters& filters) {
    std::vector<std::string> found;
    for (const SearchRow& row : search(db_, filters)) {
      // Cuts the four characters of ".jhd", which ends every path in CHARTS: "River.jhd" becomes
      // "River".
      found.push_back(row.filename.substr(0, row.filename.size() - 4));
      // The slash makes the file name the whole last part of the path: "iver.jhd" would fail
      // against "lib/Family/River.jhd".
      EXPECT_TRUE(row.fullpath.ends_with("/" + row.filename)) << row.fullpath;
    }
    // The order is by byte value, so digits come before letters and "RAIN" before "River", as 'A'
    // is below 'i'. Expected lists must be written in this order, or a right result fails the
    // comparison.
    std::sort(found.begin(), found.end());
    return found;
  }

  // Must stay above db_. Members are built in the order of declaration and destroyed in reverse,
  // so the directory is there before the database opens in it and is let go only after the
  // database object.
  TempDir dir_;
  Database db_;
};

using Names = std::vector<std::string>;
const Names ALL = {"100%", "Draft", "Mina", "RAIN", "River", "Rover"};
// The charts whose note in CHARTS is not null; a chart without one has no row in the full-text
// table.
const Names WITH_NOTES = {"100%", "Draft", "Mina", "River"};

// An empty text leaves that end of the range open.
SearchFilters years(std::string from, std::string to) {
  SearchFilters f;
  f.year_from = std::move(from);
  f.year_to = std::move(to);
  return f;
}

// A text in each of the filters, all of which Draft meets. A filter without a
// text here stops the test.
SearchFilters every_filter_for_draft() {
  const std::map<std::string_view, const char*> texts = {
      {"year_from", "1900"}, {"year_to", "2000"},     {"exact_date", "5/3/1990"},
      {"month_search", "3"}, {"year_search", "1990"}, {"time_from", "00:00"},
      {"time_to", "23:59"},  {"chartname", "dr"},     {"place", "enn"},
      {"country", "ind"},    {"notes", "temple"}};
  // Catches a text whose name the table does not have; the loop below looks up only the table's
  // own names and would pass over it.
  EXPECT_EQ(texts.size(), SEARCH_FIELDS.size());
  SearchFilters f;
  for (const SearchField& field : SEARCH_FIELDS) f.*field.member = texts.at(field.name);
  return f;
}

// Each case states one rule of reading a filter. An unreadable date or time is skipped and the
// other filters still apply, while month with year and the two times count only as complete pairs.
TEST_F(Search, EachFilterNarrowsTheResult) {
  struct Case {
    const char* what;
    SearchFilters filters;
    Names expected;
  };
  // In the text filters the user's own wildcards work: "r_v" finds River and Rover, and "i_s"
  // finds the underscore in "Chennai_South" because it stands for one character of any kind. Notes
  // are searched together with the path, so "family" finds River and 100% by their folder; Rover
  // lies there too but has no note row.
  const Case cases[] = {
      {"empty form", {}, ALL},
      {"1990 in both year fields", years("1990", "1990"), {"Draft", "RAIN", "River"}},
      {"year from only", years("1990", ""), {"100%", "Draft", "RAIN", "River"}},
      {"year to only", years("", "1989"), {"Mina", "Rover"}},
      {"years with sign, zeros and white space",
       years(" +01990\t", "\u00a01990 "),
       {"Draft", "RAIN", "River"}},
      {"negative year", years("-5", "1985"), {"Rover"}},
      {"exact date", filters_with([](SearchFilters& f) { f.exact_date = "5/3/1990"; }), {"Draft"}},
      {"exact date with spaces and zeros",
       filters_with([](SearchFilters& f) { f.exact_date = "05 / 03 / 1990"; }),
       {"Draft"}},
      {"exact date with dashes is skipped",
       filters_with([](SearchFilters& f) { f.exact_date = "05-03-1990"; }), ALL},
      {"exact date without year is skipped",
       filters_with([](SearchFilters& f) { f.exact_date = "5/3/"; }), ALL},
      {"exact date with four parts is skipped",
       filters_with([](SearchFilters& f) { f.exact_date = "5/3/1990/1"; }), ALL},
      {"exact date of spaces is skipped",
       filters_with([](SearchFilters& f) { f.exact_date = "   "; }), ALL},
      {"skipped exact date leaves the other filters",
       filters_with([](SearchFilters& f) {
         // Only the date is dropped. "lanka" still applies and leaves River, the one chart in Sri
         // Lanka.
         f.exact_date = "5/x/1990";
         f.country = "lanka";
       }),
       {"River"}},
      {"month and year",
       filters_with([](SearchFilters& f) {
         // Both must match: Mina is born in March but in 1989, and River in 1990 but in April.
         f.month_search = "3";
         f.year_search = "1990";
       }),
       {"Draft", "RAIN"}},
      {"month without year is ignored",
       filters_with([](SearchFilters& f) { f.month_search = "3"; }), ALL},
      {"year without month is ignored",
       filters_with([](SearchFilters& f) { f.year_search = "1990"; }), ALL},
      {"malformed month without year is ignored",
       filters_with([](SearchFilters& f) { f.month_search = "March"; }), ALL},
      {"time range",
       filters_with([](SearchFilters& f) {
         // Times compare as minutes of the day: 05:59 is 359 and 6:01 is 361, so River at 359,
         // Draft at 360 and Rover at 361 are all inside. An hour of one digit is accepted.
         f.time_from = "05:59";
         f.time_to = "6:01";
       }),
       {"Draft", "River", "Rover"}},
      {"time range of one minute includes both ends",
       filters_with([](SearchFilters& f) {
         f.time_from = "06:00";
         f.time_to = "06:00";
       }),
       {"Draft"}},
      {"time range does not wrap past midnight",
       filters_with([](SearchFilters& f) {
         // 22:00 is minute 1320 and 02:00 is 120, and no time is both at least 1320 and at most
         // 120. With a wrap, RAIN at 23:45 and 100% at 00:00 would be found.
         f.time_from = "22:00";
         f.time_to = "02:00";
       }),
       {}},
      {"time with spaces around the parts",
       filters_with([](SearchFilters& f) {
         // 24:00 is accepted as an end although no chart can have it: it is minute 1440, above
         // RAIN's 1425.
         f.time_from = " 23 : 45 ";
         f.time_to = "24:00";
       }),
       {"RAIN"}},
      {"time from alone is ignored", filters_with([](SearchFilters& f) { f.time_from = "06:00"; }),
       ALL},
      {"malformed time end skips the pair", filters_with([](SearchFilters& f) {
         // Without a colon the end cannot be read, and the valid start is dropped with it; applied
         // alone it would shut out River and 100%.
         f.time_from = "06:00";
         f.time_to = "7.30";
       }),
       ALL},
      {"time with seconds skips the pair", filters_with([](SearchFilters& f) {
         f.time_from = "06:00:00";
         f.time_to = "07:00";
       }),
       ALL},
      {"chart name is case-insensitive for A to Z",
       filters_with([](SearchFilters& f) { f.chartname = "ra"; }),
       {"Draft", "RAIN"}},
      {"underscore typed by the user stands for one character",
       filters_with([](SearchFilters& f) { f.chartname = "r_v"; }),
       {"River", "Rover"}},
      {"percent typed by the user matches any run",
       filters_with([](SearchFilters& f) { f.chartname = "R%r"; }),
       {"River", "Rover"}},
      {"a lone percent matches every name",
       filters_with([](SearchFilters& f) { f.chartname = "%"; }), ALL},
      {"chart name with spaces only is a filter",
       filters_with([](SearchFilters& f) { f.chartname = " "; }),
       {}},
      {"quote in a chart name is plain text",
       filters_with([](SearchFilters& f) { f.chartname = "' OR '1'='1"; }),
       {}},
      {"place", filters_with([](SearchFilters& f) { f.place = "chennai"; }), {"100%", "Draft"}},
      {"underscore in place", filters_with([](SearchFilters& f) { f.place = "i_s"; }), {"100%"}},
      {"country",
       filters_with([](SearchFilters& f) { f.country = "INDIA"; }),
       {"100%", "Draft", "Mina", "RAIN"}},
      {"notes word", filters_with([](SearchFilters& f) { f.notes = "temple"; }), {"Draft"}},
      {"notes word of a folder name",
       filters_with([](SearchFilters& f) { f.notes = "family"; }),
       {"100%", "River"}},
      {"notes jhd lists every chart with a note row",
       filters_with([](SearchFilters& f) { f.notes = "jhd"; }), WITH_NOTES},
      {"notes prefix query", filters_with([](SearchFilters& f) { f.notes = "marr*"; }), {"River"}},
      {"notes of spaces only lists nothing",
       filters_with([](SearchFilters& f) { f.notes = "   "; }),
       {}},
      {"notes of a tab lists nothing", filters_with([](SearchFilters& f) { f.notes = "\t"; }), {}},
      {"every filter together", every_filter_for_draft(), {"Draft"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(c.filters), c.expected) << c.what;
  }
}

// The counterpart of the skipped texts above: a bad year or month, or a notes text the full-text
// engine refuses, must raise an error and not quietly list every chart.
TEST_F(Search, FiltersThatAreNoWholeNumberOrNoFullTextQueryFail) {
  struct Case {
    const char* what;
    SearchFilters filters;
  };
  const Case cases[] = {
      {"year from 19x0", years("19x0", "")},
      {"year to 19x0", years("", "19x0")},
      {"year of spaces only", years("  ", "")},
      {"decimal year", years("1990.0", "")},
      {"sign without digits", years("+", "")},
      {"month not a number with a year", filters_with([](SearchFilters& f) {
         // The same "March" is ignored when no year is given; with the pair complete it is read,
         // and so refused.
         f.month_search = "March";
         f.year_search = "1990";
       })},
      {"year not a number with a month", filters_with([](SearchFilters& f) {
         // A single space counts as filled in, so the pair is read and the space is refused as a
         // number.
         f.month_search = "3";
         f.year_search = " ";
       })},
      {"notes with an apostrophe", filters_with([](SearchFilters& f) { f.notes = "don't"; })},
      {"notes with a colon", filters_with([](SearchFilters& f) { f.notes = "10:30"; })},
      {"notes with an open quote", filters_with([](SearchFilters& f) { f.notes = "\"unclosed"; })},
      {"notes of a lone full stop", filters_with([](SearchFilters& f) { f.notes = "."; })},
      {"blank notes do not hide a bad year", filters_with([](SearchFilters& f) {
         // Blank notes lead to an empty result. An early return for them must not come before the
         // years are checked, or the bad year would go unreported.
         f.year_from = "x";
         f.notes = " ";
       })},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(search(db_, c.filters), Error) << c.what;
  }
  // The message has to quote the refused text. The first case above already requires this input to
  // throw, so only the wording is checked here.
  try {
    search(db_, years("19x0", ""));
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("19x0"), std::string::npos) << e.what();
  }
}

TEST(SearchFields, TheTableListsEachFilterOnce) {
  // As many entries as the struct has texts, each written through its own
  // member: none left out, none twice.
  static_assert(sizeof(SearchFilters) == SEARCH_FIELDS.size() * sizeof(std::string));
  SearchFilters filled;
  // All members are written before any is read back. If two entries shared a member, the later
  // name would overwrite the earlier one and the earlier entry's comparison would fail.
  for (const SearchField& field : SEARCH_FIELDS) filled.*field.member = field.name;
  for (const SearchField& field : SEARCH_FIELDS) EXPECT_EQ(filled.*field.member, field.name);
  // Sets drop duplicates, so the size checks at the end hold only if no two entries share a name,
  // a label or a flag.
  std::set<std::string_view> names, labels, flags;
  for (const SearchField& field : SEARCH_FIELDS) {
    names.insert(field.name);
    labels.insert(field.label);
    flags.insert(field.cli_flag);
    EXPECT_EQ(std::string_view(field.cli_flag).substr(0, 2), "--") << field.name;
    EXPECT_NE(std::string_view(field.help), "") << field.name;
    // The flag is the name with dashes, apart from month and year, which read as words.
    std::string flag = std::string("--") + field.name;
    std::replace(flag.begin(), flag.end(), '_', '-');
    // "month_search" has become "--month-search" by now, and cutting the seven characters of
    // "-search" leaves "--month".
    if (flag.ends_with("-search")) flag.resize(flag.size() - 7);
    EXPECT_EQ(field.cli_flag, flag);
  }
  EXPECT_EQ(names.size(), SEARCH_FIELDS.size());
  EXPECT_EQ(labels.size(), SEARCH_FIELDS.size());
  EXPECT_EQ(flags.size(), SEARCH_FIELDS.size());
}

// Each filter's kind in the table is how the search reads it: a text that is
// not of the kind fails the search, is skipped, or is looked for as it stands.
TEST_F(Search, EachFilterIsReadAsItsKind) {
  // Month and year, and the two times, are read only as pairs: the partner
  // fields are filled so that every filter is read.
  const auto filled = [](const SearchField& field, const std::string& text) {
    SearchFilters f;
    f.month_search = "3";
    f.year_search = "1990";
    f.time_from = "00:00";
    f.time_to = "23:59";
    // Written last, so that the text under test replaces the default when the field is itself one
    // of the four filled above.
    f.*field.member = text;
    return f;
  };
  // What the default month and year leave over. A field whose text is skipped, or matches
  // everything, must give this same result.
  const Names march_1990 = {"Draft", "RAIN"};
  for (const SearchField& field : SEARCH_FIELDS) {
    SCOPED_TRACE(field.name);
    switch (field.kind) {
      case FilterKind::WHOLE_NUMBER:
        EXPECT_THROW(search(db_, filled(field, "19x0")), Error);
        break;
      case FilterKind::DATE:
        // The letter makes the date unreadable, so only the default filters remain.
        EXPECT_EQ(names(filled(field, "5/x/1990")), march_1990);
        EXPECT_EQ(names(filled(field, "15/3/1990")), Names{"RAIN"});
        break;
      case FilterKind::CLOCK_TIME:
        // Skipping the pair leaves month and year in force. With the huge hour below, the pair is
        // read: as a start it shuts out every chart, as an end it shuts out none, hence the two
        // expected results.
        EXPECT_EQ(names(filled(field, "7.30")), march_1990);
        // An hour beyond 64 bits is still a whole number, later than every time.
        EXPECT_EQ(names(filled(field, "99999999999999999999:00")),
                  field.member == &SearchFilters::time_from ? Names{} : march_1990);
        break;
      case FilterKind::LIKE_TEXT:
        // The quote is an ordinary character here and no stored name, place or country contains
        // it; the same text makes a full-text filter fail.
        EXPECT_EQ(names(filled(field, "\"unclosed")), Names{});
        EXPECT_EQ(names(filled(field, "%")), march_1990);
        break;
      case FilterKind::FULL_TEXT:
        EXPECT_THROW(search(db_, filled(field, "\"unclosed")), Error);
        EXPECT_EQ(names(filled(field, "temple")), Names{"Draft"});
        break;
    }
  }
}

TEST_F(Search, ResultPairsFileNameWithFullPath) {
  SearchFilters f;
  f.chartname = "Mina";
  // Compares whole rows, so it also fixes that the path comes back as it was inserted.
  EXPECT_EQ(search(db_, f), (std::vector<SearchRow>{{"Mina.jhd", "lib/Old/Mina.jhd"}}));
}

// Unlike the text filters, the lookup respects case and takes neither a part of a path nor a bare
// file name.
TEST_F(Search, NoteLookupMatchesThePathExactly) {
  EXPECT_EQ(lookup_note(db_, "lib/Family/River.jhd"), "marriage 2015");
  EXPECT_EQ(lookup_note(db_, "lib/family/River.jhd"), std::nullopt);
  EXPECT_EQ(lookup_note(db_, "lib/Clients/RAIN.jhd"), std::nullopt);  // chart without a note
  EXPECT_EQ(lookup_note(db_, "River.jhd"), std::nullopt);
  // Adds a second note row for the same path; the lookup must still answer with the one inserted
  // first.
  db_.connection().exec(
      "INSERT INTO notes_fts (fullpath, note_content) VALUES ('lib/Family/River.jhd', 'second')");
  EXPECT_EQ(lookup_note(db_, "lib/Family/River.jhd"), "marriage 2015");
}

// A whole number too long for 64 bits is still a whole number: it lies
// beyond every stored value on the side of its sign, and a time pair with
// such a part is h × 60 + m like any other.
TEST_F(Search, WholeNumbersOfAnyLengthCompareBeyondEveryStoredValue) {
  struct Case {
    const char* what;
    SearchFilters filters;
    Names expected;
  };
  const auto time = [](const char* from, const char* to) {
    SearchFilters f;
    f.time_from = from;
    f.time_to = to;
    return f;
  };
  // Two time cases work only if h × 60 + m is exact beyond 64 bits. 100000000000000000000 hours
  // are 6000000000000000000000 minutes, which the negative minutes cancel to 0, so the range is
  // midnight alone. 153722867280912931 × 60 is 9223372036854775860, 53 above the largest 64-bit
  // value; less 9223372036854775800 that leaves 60, so the range runs from 01:00 to 06:00 and
  // holds River and Draft.
  const Case cases[] = {
      {"year from above every year", years("99999999999999999999", ""), {}},
      {"year from below every year", years("-99999999999999999999", ""), ALL},
      {"year to above every year", years("", "+99999999999999999999"), ALL},
      {"year to below every year", years("", "-99999999999999999999"), {}},
      {"one past the largest 64-bit value", years("", "9223372036854775808"), ALL},
      {"one below the smallest 64-bit value", years("-9223372036854775809", ""), ALL},
      {"the 64-bit limits themselves", years("-9223372036854775808", "9223372036854775807"), ALL},
      {"leading zeros beyond 64 bits' worth of digits",
       years(" 000000000000000000000000001990 ", "0000000000000000000000000000001990"),
       {"Draft", "RAIN", "River"}},
      {"exact date with a huge year matches no chart",
       filters_with([](SearchFilters& f) { f.exact_date = "5/3/99999999999999999999"; }),
       {}},
      {"exact date with a huge day still narrows with the other filters",
       filters_with([](SearchFilters& f) {
         // The day is a valid whole number, so the date is applied and matches nothing. If it were
         // skipped as unreadable, "india" alone would list four charts.
         f.exact_date = "-99999999999999999999/3/1990";
         f.country = "india";
       }),
       {}},
      {"month and year pair with a huge month",
       filters_with([](SearchFilters& f) {
         // Must not be cut down to a number that fits, which could hit a real month.
         f.month_search = "300000000000000000000";
         f.year_search = "1990";
       }),
       {}},
      {"time pair spanning beyond both ends",
       time("-99999999999999999999:00", "99999999999999999999:00"), ALL},
      {"time pair whose start lies beyond every time", time("0:99999999999999999999", "23:59"), {}},
      {"time pair from 06:00 to beyond every time",
       time("06:00", "0:99999999999999999999"),
       {"Draft", "Mina", "RAIN", "Rover"}},
      {"huge parts that cancel out to midnight",
       time("100000000000000000000:-6000000000000000000000", "0:0"),
       {"100%"}},
      {"hours whose minutes overflow 64 bits only when multiplied",
       time("153722867280912931:-9223372036854775800", "6:00"),
       {"Draft", "River"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(c.filters), c.expected) << c.what;
  }
}

// A failed search names the filter at fault, so that the window can say why;
// the error's own text stays the one the command line prints.
TEST_F(Search, AFailureNamesTheFilterAtFault) {
  using Reason = SearchError::Reason;
  struct Case {
    const char* what;
    SearchFilters filters;
    Reason reason;
    std::string SearchFilters::*field;
    const char* text;  // what(), or nullptr when it carries the engine's words
  };
  // The second case has a valid start year, so the blame must fall on the end year and not on the
  // first year field. Both fields of the month and year pair are tried for the same reason.
  const Case cases[] = {
      {"year from", years("19x0", ""), Reason::NOT_A_WHOLE_NUMBER, &SearchFilters::year_from,
       "The year \"19x0\" is not a whole number."},
      {"year to", years("1990", "abc"), Reason::NOT_A_WHOLE_NUMBER, &SearchFilters::year_to,
       "The year \"abc\" is not a whole number."},
      {"month of the pair", filters_with([](SearchFilters& f) {
         f.month_search = "March";
         f.year_search = "1990";
       }),
       Reason::NOT_A_WHOLE_NUMBER, &SearchFilters::month_search,
       "The month \"March\" is not a whole number."},
      {"year of the pair", filters_with([](SearchFilters& f) {
         f.month_search = "3";
         f.year_search = " ";
       }),
       Reason::NOT_A_WHOLE_NUMBER, &SearchFilters::year_search,
       "The year \" \" is not a whole number."},
      {"notes with an apostrophe", filters_with([](SearchFilters& f) { f.notes = "don't"; }),
       Reason::INVALID_NOTES_QUERY, &SearchFilters::notes, nullptr},
      {"notes with an open quote", filters_with([](SearchFilters& f) { f.notes = "\"unclosed"; }),
       Reason::INVALID_NOTES_QUERY, &SearchFilters::notes, nullptr},
  };
  for (const Case& c : cases) {
    try {
      search(db_, c.filters);
      // Reached only when the search returns normally; without it a case that raises no error
      // would pass unnoticed.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const SearchError& e) {
      EXPECT_EQ(e.reason(), c.reason) << c.what;
      // The messages for the two year fields differ only in the quoted text, so the member pointer
      // is what tells them apart.
      EXPECT_TRUE(e.field() == c.field) << c.what;
      if (c.text != nullptr) {
        EXPECT_EQ(std::string(e.what()), c.text) << c.what;
        EXPECT_EQ(e.detail(), "") << c.what;
      } else {
        EXPECT_FALSE(e.detail().empty()) << c.what;
        // The SQLite layer puts "Index database: " in front of the engine's words. The detail must
        // come without that prefix, while what() must still contain the detail.
        EXPECT_FALSE(e.detail().starts_with("Index database")) << e.detail();
        EXPECT_NE(std::string(e.what()).find(e.detail()), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace orvanel
