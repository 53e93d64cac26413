/*
 * Runs chart search against a real index database in a temporary folder and compares what comes
 * back with a few hand-written charts. The fixture creates the tables and inserts the rows, and
 * the tests then fill SearchFilters and pass them to search, list_charts or lookup_note. Most of
 * the tests are tables of cases: some list the charts a filter must find, others the SearchError
 * it must raise. SEARCH_FIELDS, which pairs each filter's name with its member, is tested too, and
 * drives loops that reach the filters without naming them.
 */
#include "index/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "index/database.h"
#include "index/search_fields.h"
#include "index/sqlite.h"
#include "testing/chart_text.h"
#include "testing/search_rows.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::filters_with;
using testing::TempDir;

// The rows are near misses of each other, so a filter that is slightly off changes a result. Draft
// and Mina share day and month but not the year, Draft and River differ in the month, and River,
// Draft and Rover lie one minute apart at 5:59, 6:00 and 6:01. A null last value means a chart
// without a note. The expected lists in the tests depend on these values, so a new or changed row
// means checking them all.
const testing::ChartRow CHARTS[] = {
    {"lib/Clients/Draft.jhd", "Draft", 5, 3, 1990, 6, 0, "Chennai", "India", "met at the temple"},
    {"lib/Clients/RAIN.jhd", "RAIN", 15, 3, 1990, 23, 45, "Pune", "India", nullptr},
    {"lib/Family/River.jhd", "River", 5, 4, 1990, 5, 59, "Colombo", "Sri Lanka", "marriage 2015"},
    {"lib/Family/Rover.jhd", "Rover", 1, 1, 1985, 6, 1, "London", "United Kingdom", nullptr},
    {"lib/Family/100%.jhd", "100%", 2, 2, 2001, 0, 0, "Chennai_South", "India", "percent sign"},
    {"lib/Old/Mina.jhd", "Mina", 5, 3, 1989, 12, 30, "New Delhi", "india",
     "born at noon in her mother's house"},
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder and
// database, and rows added by one test don't reach another.
class Search : public ::testing::Test {
 protected:
  Search() : db_(open_index_database(dir_ / DB_NAME)) {
    // The tables must exist before the rows can go in.
    create_db_tables(db_);
    testing::insert_charts(db_, CHARTS);
  }

  // Chart names of the result, sorted: no order is asked of the database.
  std::vector<std::string> names(const SearchFilters& filters) {
    // Cuts the four characters of ".jhd" from each file name, so "Draft.jhd" becomes "Draft". A
    // row in CHARTS therefore needs a file name with that ending.
    std::vector<std::string> found;
    for (const SearchRow& row : search(db_, filters)) {
      found.push_back(row.filename.substr(0, row.filename.size() - 4));
      // Checked for each row of each search made through here: the path must end in the same file
      // name, with the slash before it, so that a longer name with the same ending doesn't pass.
      EXPECT_TRUE(row.fullpath.ends_with("/" + row.filename)) << row.fullpath;
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // Declared before db_ because members are built in this order and destroyed in reverse: the
  // folder is there before the database is opened in it, and the database is closed before the
  // folder goes.
  TempDir dir_;
  Database db_;
};

using Names = std::vector<std::string>;
// In the byte order that std::sort gives: digits before letters and capitals before small letters,
// hence RAIN before River. Expected lists are compared as they stand, so each has to be written in
// this order.
const Names ALL = {"100%", "Draft", "Mina", "RAIN", "River", "Rover"};
// The charts whose last value in CHARTS is not null; RAIN and Rover have no note.
const Names WITH_NOTES = {"100%", "Draft", "Mina", "River"};

// An empty text leaves that side of the range open: years("1990", "") has no upper limit.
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
  // Finds a text left here for a filter that the table no longer has. The opposite, a filter in
  // the table without a text, makes at() throw below.
  EXPECT_EQ(texts.size(), SEARCH_FIELDS.size());
  SearchFilters f;
  for (const SearchField& field : SEARCH_FIELDS) f.*field.member = texts.at(field.name);
  return f;
}

TEST_F(Search, EachFilterNarrowsTheResult) {
  struct Case {
    const char* what;
    SearchFilters filters;
    Names expected;
  };
  // The texts with _ or % would find charts if they acted as LIKE wildcards: "r_v" would match
  // River and Rover, "n_a" the "nna" of Chennai, and "i%a" India. Notes searches also see the
  // path, which is why "family" finds 100% and River; Rover lies in the same folder but has no
  // note. 29/02/2000 is a real day on which no chart falls, so it gives an empty result and no
  // error.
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
      {"exact date with full stops",
       filters_with([](SearchFilters& f) { f.exact_date = "05.03.1990"; }),
       {"Draft"}},
      {"exact date year first",
       filters_with([](SearchFilters& f) { f.exact_date = "1990-03-05"; }),
       {"Draft"}},
      {"exact date of a leap day that exists",
       filters_with([](SearchFilters& f) { f.exact_date = "29/02/2000"; }),
       {}},
      {"month and year",
       filters_with([](SearchFilters& f) {
         // Both parts have to match: River is from 1990 but April, and Mina is from March but
         // 1989.
         f.month_search = "3";
         f.year_search = "1990";
       }),
       {"Draft", "RAIN"}},
      {"time range",
       filters_with([](SearchFilters& f) {
         // The ends are the stored times of River and Rover, so both limits count as inside. The
         // hour may have one digit or two.
         f.time_from = "05:59";
         f.time_to = "6:01";
       }),
       {"Draft", "River", "Rover"}},
      {"time range of one minute includes both ends",
       filters_with([](SearchFilters& f) {
         // River at 5:59 and Rover at 6:01 are one minute outside on either side.
         f.time_from = "06:00";
         f.time_to = "06:00";
       }),
       {"Draft"}},
      {"time range ending before its start runs across midnight",
       filters_with([](SearchFilters& f) {
         // The start is later than the end, so a time fits when it is at or after 22:00 or at or
         // before 02:00: 23:45 and 0:00 do, 5:59 and 12:30 don't.
         f.time_from = "22:00";
         f.time_to = "02:00";
       }),
       {"100%", "RAIN"}},
      {"time range across midnight includes both ends",
       filters_with([](SearchFilters& f) {
         // Here the limits are the very times of RAIN (23:45) and 100% (0:00), so leaving out
         // either end would lose a chart.
         f.time_from = "23:45";
         f.time_to = "0:00";
       }),
       {"100%", "RAIN"}},
      {"time with one hour digit and spaces around the parts",
       filters_with([](SearchFilters& f) {
         // Read as 5:59 to 6:00, which takes River and Draft and leaves out Rover at 6:01.
         f.time_from = " 5 : 59 ";
         f.time_to = "6:00";
       }),
       {"Draft", "River"}},
      {"chart name is case-insensitive for A to Z",
       filters_with([](SearchFilters& f) { f.chartname = "ra"; }),
       {"Draft", "RAIN"}},
      {"underscore typed by the user matches only itself",
       filters_with([](SearchFilters& f) { f.chartname = "r_v"; }),
       {}},
      {"percent typed by the user matches only itself",
       filters_with([](SearchFilters& f) { f.chartname = "R%r"; }),
       {}},
      {"a lone percent matches the names that hold one",
       filters_with([](SearchFilters& f) { f.chartname = "%"; }),
       {"100%"}},
      {"a backslash is no escape of the user's",
       filters_with([](SearchFilters& f) { f.chartname = "\\%"; }),
       {}},
      {"chart name with spaces only is a filter",
       filters_with([](SearchFilters& f) { f.chartname = " "; }),
       {}},
      {"quote in a chart name is plain text",
       filters_with([](SearchFilters& f) { f.chartname = "' OR '1'='1"; }),
       {}},
      {"place", filters_with([](SearchFilters& f) { f.place = "chennai"; }), {"100%", "Draft"}},
      {"underscore in place", filters_with([](SearchFilters& f) { f.place = "i_s"; }), {"100%"}},
      {"underscore in place matches no other letter",
       filters_with([](SearchFilters& f) { f.place = "n_a"; }),
       {}},
      {"percent in country", filters_with([](SearchFilters& f) { f.country = "i%a"; }), {}},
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
      {"notes word with an apostrophe",
       filters_with([](SearchFilters& f) { f.notes = "mother's"; }),
       {"Mina"}},
      {"notes words with typographic apostrophes and a prefix",
       filters_with([](SearchFilters& f) { f.notes = "mother\u2019* AND noon"; }),
       {"Mina"}},
      {"notes word with an apostrophe in a phrase",
       filters_with([](SearchFilters& f) { f.notes = "\"her mother's\" OR temple"; }),
       {"Draft", "Mina"}},
      {"notes of spaces only lists nothing",
       filters_with([](SearchFilters& f) { f.notes = "   "; }),
       {}},
      {"notes of a tab lists nothing", filters_with([](SearchFilters& f) { f.notes = "\t"; }), {}},
      {"every filter together", every_filter_for_draft(), {"Draft"}},
      {"month and year with a year beyond 64 bits",
       filters_with([](SearchFilters& f) {
         // The leading zero is accepted, and the year of twenty digits is a valid whole number
         // that no chart has: the result is empty and nothing is thrown.
         f.month_search = "03";
         f.year_search = "99999999999999999999";
       }),
       {}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing case by its
  // description.
  for (const Case& c : cases) {
    EXPECT_EQ(names(c.filters), c.expected) << c.what;
  }
}

// No filled filter is ever skipped: one the search can't read fails it,
// naming the filter and saying what it takes instead.
TEST_F(Search, AFilterThatCantBeReadFailsTheSearchNamingIt) {
  using Reason = SearchError::Reason;
  using F = SearchFilters;
  // The field is the filter the error must blame, and the test reads the typed text back through
  // it. A null text means that the full sentence isn't compared for that case; the other checks
  // still apply.
  struct Case {
    SearchFilters filters;
    Reason reason;
    std::string SearchFilters::*field;
    const char* text;  // what(): the sentence the window shows
  };
  // Fills one filter, or two where the partner has to be there: month with year, and the two
  // times, are refused as incomplete before their texts are read.
  const auto set = [](std::string F::*field, const char* text, std::string F::*other = nullptr,
                      const char* other_text = "") {
    SearchFilters f;
    f.*field = text;
    if (other != nullptr) f.*other = other_text;
    return f;
  };
  // The order of the checks shows in some cases. "March" without a year is NEEDS_PARTNER, and only
  // with a year does it become NOT_A_MONTH. A date in a known form with impossible numbers is
  // NO_SUCH_DATE, as 29.02.1900 is, since 1900 is divisible by 100 but not by 400; any other form
  // is NOT_A_DATE. In the last case the blank notes would list nothing by themselves, yet the bad
  // year must still be reported.
  const Case cases[] = {
      {years("19x0", ""), Reason::NOT_A_WHOLE_NUMBER, &F::year_from,
       "Year From \"19x0\" is not a whole number."},
      {years("1990", "abc"), Reason::NOT_A_WHOLE_NUMBER, &F::year_to,
       "Year To \"abc\" is not a whole number."},
      {years("  ", ""), Reason::NOT_A_WHOLE_NUMBER, &F::year_from,
       "Year From \"  \" is not a whole number."},
      {years("1990.0", ""), Reason::NOT_A_WHOLE_NUMBER, &F::year_from,
       "Year From \"1990.0\" is not a whole number."},
      {years("+", ""), Reason::NOT_A_WHOLE_NUMBER, &F::year_from,
       "Year From \"+\" is not a whole number."},
      {set(&F::exact_date, "05-03-1990"), Reason::NOT_A_DATE, &F::exact_date,
       "Exact Date \"05-03-1990\" is not a date: write it as DD/MM/YYYY, DD.MM.YYYY or "
       "YYYY-MM-DD."},
      {set(&F::exact_date, "5/3/"), Reason::NOT_A_DATE, &F::exact_date, nullptr},
      {set(&F::exact_date, "5/3/1990/1"), Reason::NOT_A_DATE, &F::exact_date, nullptr},
      {set(&F::exact_date, "   "), Reason::NOT_A_DATE, &F::exact_date, nullptr},
      {set(&F::exact_date, "5/x/1990"), Reason::NOT_A_DATE, &F::exact_date, nullptr},
      {set(&F::exact_date, "5/3.1990"), Reason::NOT_A_DATE, &F::exact_date, nullptr},
      {set(&F::exact_date, "4th Feb 1962"), Reason::NOT_A_DATE, &F::exact_date, nullptr},
      {set(&F::exact_date, "31/02/1962"), Reason::NO_SUCH_DATE, &F::exact_date,
       "Exact Date \"31/02/1962\" is not a date that exists: February 1962 has 28 days."},
      {set(&F::exact_date, "29.02.1900"), Reason::NO_SUCH_DATE, &F::exact_date,
       "Exact Date \"29.02.1900\" is not a date that exists: February 1900 has 28 days."},
      {set(&F::exact_date, "1962-13-01"), Reason::NO_SUCH_DATE, &F::exact_date,
       "Exact Date \"1962-13-01\" is not a date that exists: a year has no month 13."},
      {set(&F::exact_date, "0/3/1990"), Reason::NO_SUCH_DATE, &F::exact_date, nullptr},
      {set(&F::exact_date, "5/3/99999999999999999999"), Reason::NO_SUCH_DATE, &F::exact_date,
       nullptr},
      {set(&F::month_search, "3"), Reason::NEEDS_PARTNER, &F::month_search,
       "Month \"3\" needs Year as well: fill in both or neither."},
      {set(&F::year_search, "1990"), Reason::NEEDS_PARTNER, &F::year_search,
       "Year \"1990\" needs Month as well: fill in both or neither."},
      {set(&F::month_search, "March"), Reason::NEEDS_PARTNER, &F::month_search, nullptr},
      {set(&F::month_search, "March", &F::year_search, "1990"), Reason::NOT_A_MONTH,
       &F::month_search, "Month \"March\" is not a month: write a number from 1 to 12."},
      {set(&F::month_search, "13", &F::year_search, "1990"), Reason::NOT_A_MONTH, &F::month_search,
       nullptr},
      {set(&F::month_search, "0", &F::year_search, "1990"), Reason::NOT_A_MONTH, &F::month_search,
       nullptr},
      {set(&F::month_search, "3", &F::year_search, " "), Reason::NOT_A_WHOLE_NUMBER,
       &F::year_search, "Year \" \" is not a whole number."},
      {set(&F::time_from, "06:00"), Reason::NEEDS_PARTNER, &F::time_from,
       "Time From \"06:00\" needs Time To as well: fill in both or neither."},
      {set(&F::time_to, "06:00"), Reason::NEEDS_PARTNER, &F::time_to, nullptr},
      {set(&F::time_from, "6am", &F::time_to, "7:00"), Reason::NOT_A_TIME, &F::time_from,
       "Time From \"6am\" is not a time: write it as H:MM or HH:MM, from 0:00 to 23:59."},
      {set(&F::time_from, "06:00", &F::time_to, "7.30"), Reason::NOT_A_TIME, &F::time_to, nullptr},
      {set(&F::time_from, "06:00:00", &F::time_to, "07:00"), Reason::NOT_A_TIME, &F::time_from,
       nullptr},
      {set(&F::time_from, "24:00", &F::time_to, "07:00"), Reason::NOT_A_TIME, &F::time_from,
       nullptr},
      {set(&F::time_from, "6:60", &F::time_to, "07:00"), Reason::NOT_A_TIME, &F::time_from,
       nullptr},
      {set(&F::time_from, "6:5", &F::time_to, "07:00"), Reason::NOT_A_TIME, &F::time_from, nullptr},
      {set(&F::time_from, "-1:00", &F::time_to, "07:00"), Reason::NOT_A_TIME, &F::time_from,
       nullptr},
      {set(&F::notes, "marriage AND"), Reason::INVALID_NOTES_QUERY, &F::notes,
       "Search in Notes \"marriage AND\" can't be searched: AND, OR and NOT need a word on each "
       "side. Notes take whole words, word* for the words that begin with it, AND / OR / NOT "
       "between words, and quotes around a phrase."},
      {set(&F::notes, "OR wedding"), Reason::INVALID_NOTES_QUERY, &F::notes, nullptr},
      {set(&F::notes, "10:30"), Reason::INVALID_NOTES_QUERY, &F::notes, nullptr},
      {set(&F::notes, "\"unclosed"), Reason::INVALID_NOTES_QUERY, &F::notes, nullptr},
      {set(&F::notes, "."), Reason::INVALID_NOTES_QUERY, &F::notes, nullptr},
      {set(&F::notes, "(marriage"), Reason::INVALID_NOTES_QUERY, &F::notes, nullptr},
      {set(&F::year_from, "x", &F::notes, " "), Reason::NOT_A_WHOLE_NUMBER, &F::year_from, nullptr},
  };
  for (const Case& c : cases) {
    const std::string typed = c.filters.*c.field;
    try {
      search(db_, c.filters);
      // Reached only when search returned without throwing. It records the failure and the loop
      // goes on with the next case.
      ADD_FAILURE() << typed << ": no error";
    } catch (const SearchError& e) {
      EXPECT_EQ(e.reason(), c.reason) << typed;
      EXPECT_TRUE(e.field() == c.field) << typed;
      EXPECT_EQ(e.typed(), typed);
      if (c.text != nullptr) {
        // Turned into a std::string so that the characters are compared and not two pointers.
        EXPECT_EQ(std::string(e.what()), c.text);
      }
      // Always the filter's name and the text typed there.
      EXPECT_NE(std::string(e.what()).find("\"" + typed + "\""), std::string::npos) << e.what();
      // A refused notes text also carries a detail, kept apart from the sentence shown. It must
      // not be empty, must not start with the prefix that sqlite.cpp puts before its messages, and
      // must not appear inside what().
      if (c.reason == Reason::INVALID_NOTES_QUERY) {
        EXPECT_FALSE(e.detail().empty()) << typed;
        EXPECT_FALSE(e.detail().starts_with("Index database")) << e.detail();
        EXPECT_EQ(std::string(e.what()).find(e.detail()), std::string::npos) << e.what();
      }
    }
  }
}

// The notes text's slip named in plain words, not in the engine's.
TEST_F(Search, ARefusedNotesTextIsExplained) {
  // Each pair is a notes text and the explanation expected from why(). That is the middle part of
  // the full sentence, without the filter's name and without the general advice on what notes
  // take.
  const std::pair<const char*, const char*> cases[] = {
      {"marriage AND", "AND, OR and NOT need a word on each side."},
      {"NOT divorce", "AND, OR and NOT need a word on each side."},
      {"a OR OR b", "AND, OR and NOT need a word on each side."},
      {"\"open phrase", "a quote is opened and not closed."},
      {"(marriage OR wedding", "a bracket is opened and not closed, or closed and not opened."},
      {"marriage)", "a bracket is opened and not closed, or closed and not opened."},
      {"met at 10:30", "a word with \":\" in it must stand in quotes, as in \"10:30\"."},
  };
  for (const auto& [notes, why] : cases) {
    try {
      // Captures by reference because the text comes from the loop, unlike the fixed texts of the
      // other cases.
      search(db_, filters_with([&](SearchFilters& f) { f.notes = notes; }));
      ADD_FAILURE() << notes << ": no error";
    } catch (const SearchError& e) {
      EXPECT_EQ(e.why(), why) << notes;
    }
  }
  // What the explanation offers instead is searched as it says.
  EXPECT_EQ(names(filters_with([](SearchFilters& f) { f.notes = "marriage AND \"2015\""; })),
            Names{"River"});
}

// The command line names the filter by its option.
TEST_F(Search, AFailureNamesTheOptionForTheCommandLine) {
  try {
    search(db_, filters_with([](SearchFilters& f) { f.month_search = "3"; }));
    ADD_FAILURE();
  } catch (const SearchError& e) {
    // The same exception gives both wordings. With OPTION the filter and its partner are both
    // named by their flags, and "fill in" becomes "give"; with LABEL the text is the one what()
    // already holds.
    EXPECT_EQ(search_failure_text(e, FilterNaming::OPTION),
              "--month \"3\" needs --year as well: give both or neither.");
    EXPECT_EQ(search_failure_text(e, FilterNaming::LABEL), e.what());
  }
}

// A plain TEST, since the table can be checked without a database.
TEST(SearchFields, TheTableListsEachFilterOnce) {
  // As many entries as the struct has texts, each written through its own
  // member: none left out, none twice.
  static_assert(sizeof(SearchFilters) == SEARCH_FIELDS.size() * sizeof(std::string));
  SearchFilters filled;
  // All entries are written before any is read back. If two shared a member, the later write would
  // replace the earlier name and the loop below would find the wrong one. Together with the size
  // check this proves that each text of the struct has exactly one entry.
  for (const SearchField& field : SEARCH_FIELDS) filled.*field.member = field.name;
  for (const SearchField& field : SEARCH_FIELDS) EXPECT_EQ(filled.*field.member, field.name);
  // A set drops duplicates, so a name, label or flag used twice leaves its set smaller than the
  // table, which the size checks at the end notice.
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
    // Cuts the seven characters of "-search": "month_search" becomes "--month-search" and then
    // "--month". A name like "exact_date" just becomes "--exact-date".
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
    // These defaults cover the whole day in March 1990, so by themselves they find Draft and RAIN.
    SearchFilters f;
    f.month_search = "3";
    f.year_search = "1990";
    f.time_from = "00:00";
    f.time_to = "23:59";
    // Has to come last: the field under test may be one of those filled above, and its text must
    // replace the default.
    f.*field.member = text;
    return f;
  };
  // What the defaults find when the filter under test adds no limit of its own.
  const Names march_1990 = {"Draft", "RAIN"};
  for (const SearchField& field : SEARCH_FIELDS) {
    SCOPED_TRACE(field.name);
    switch (field.kind) {
      case FilterKind::WHOLE_NUMBER:
        EXPECT_THROW(search(db_, filled(field, "19x0")), Error);
        break;
      case FilterKind::DATE:
        EXPECT_THROW(search(db_, filled(field, "5/x/1990")), SearchError);
        // The date applies on top of the month and year filled in above, so it has to lie in March
        // 1990 to find anything.
        EXPECT_EQ(names(filled(field, "15/3/1990")), Names{"RAIN"});
        break;
      case FilterKind::CLOCK_TIME:
        EXPECT_THROW(search(db_, filled(field, "7.30")), SearchError);
        // As the start, 23:45 gives 23:45 to 23:59, which holds only RAIN. As the end it gives
        // 00:00 to 23:45, which holds both Draft at 6:00 and RAIN.
        EXPECT_EQ(names(filled(field, "23:45")),
                  field.member == &SearchFilters::time_from ? Names{"RAIN"} : march_1990);
        break;
      case FilterKind::LIKE_TEXT:
        // An open quote is an ordinary character here: nothing contains it, so the result is
        // empty. The same text in a full-text filter is an error, as the case below expects.
        EXPECT_EQ(names(filled(field, "\"unclosed")), Names{});
        // Matched as typed: no name, place or country of March 1990 holds a %.
        EXPECT_EQ(names(filled(field, "%")), Names{});
        // An empty text means the filter is not set, so the defaults decide alone.
        EXPECT_EQ(names(filled(field, "")), march_1990);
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
  // Compares the whole vector, so a second row would fail as well. In a SearchRow the file name
  // comes first and the path second.
  EXPECT_EQ(search(db_, f), (std::vector<SearchRow>{{"Mina.jhd", "lib/Old/Mina.jhd"}}));
}

TEST_F(Search, TheListingHasTheStoredFieldsInTheSearchsOrder) {
  // A ChartListing starts with the path and then the file name, the reverse of SearchRow. Chart
  // name, day, month, year, hour, minute, place and country follow, with the spelling "india" kept
  // as stored.
  EXPECT_EQ(list_charts(db_, filters_with([](SearchFilters& f) { f.chartname = "Mina"; })),
            (std::vector<ChartListing>{{"lib/Old/Mina.jhd", "Mina.jhd", "Mina", 5, 3, 1989, 12, 30,
                                        "New Delhi", "india"}}));
  const SearchFilters india = filters_with([](SearchFilters& f) { f.country = "india"; });
  std::vector<SearchRow> listed;
  // Puts the two names into SearchRow's order. Neither list is sorted before the comparison, so
  // the listing must have the same order as the search, not just the same charts.
  for (const ChartListing& c : list_charts(db_, india)) listed.push_back({c.filename, c.fullpath});
  EXPECT_EQ(listed, search(db_, india));
  EXPECT_THROW(list_charts(db_, filters_with([](SearchFilters& f) { f.time_from = "6:00"; })),
               SearchError);
}

TEST_F(Search, NoteLookupMatchesThePathExactly) {
  // The path has to be given in full and in its exact case: "family" for "Family" or the bare file
  // name finds nothing, and that is nullopt, not an error.
  EXPECT_EQ(lookup_note(db_, "lib/Family/River.jhd"), "marriage 2015");
  EXPECT_EQ(lookup_note(db_, "lib/family/River.jhd"), std::nullopt);
  EXPECT_EQ(lookup_note(db_, "lib/Clients/RAIN.jhd"), std::nullopt);  // chart without a note
  EXPECT_EQ(lookup_note(db_, "River.jhd"), std::nullopt);
  // Adds a second note row for a path that already has one. The lookup must go on giving the
  // first.
  db_.connection().exec(
      "INSERT INTO notes_fts (fullpath, note_content) VALUES ('lib/Family/River.jhd', 'second')");
  EXPECT_EQ(lookup_note(db_, "lib/Family/River.jhd"), "marriage 2015");
}

// A year too long for 64 bits is still a whole number: it lies beyond every
// stored value on the side of its sign.
TEST_F(Search, WholeNumbersOfAnyLengthCompareBeyondEveryStoredValue) {
  struct Case {
    const char* what;
    SearchFilters filters;
    Names expected;
  };
  // 9223372036854775807 is the largest 64-bit value, so the cases around it check both the limits
  // and the first number past each. In the last case the length comes from zeros alone: the value
  // is 1990, so the count of digits must not decide that a number is out of range.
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(c.filters), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace orvanel
