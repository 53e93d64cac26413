// The search on arbitrary filter texts against a small index: it returns rows
// or throws orvanel::Error, never changes the tables, and for filters a plain
// reading can judge it fails exactly when a filter can't be read and
// otherwise returns exactly the rows that reading selects.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "fuzz/fuzz_support.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"
#include "index/search_fields.h"
#include "index/sqlite.h"
#include "testing/search_rows.h"

using namespace orvanel;

namespace {

// The columns of the charts table that the plain reading compares, copied out so that rows can be
// selected in C++ without the search's own SQL. The field order matches the SELECT in all_rows,
// which fills the struct by position.
struct Row {
  std::string fullpath, chartname, place, country;
  std::int64_t day, month, year, hour, minute;
};

// Hostile names and notes beside the example charts.
const testing::ChartRow EXTRAS[] = {
    {"lib/O'Brien; DROP TABLE charts;--.jhd", "O'Brien; DROP TABLE charts;--", 1, 2, 1980, 23, 59,
     "St. John's", "Ireland", "said \"hello\" OR NEAR(a b) -- 10:30 don't"},
    {"lib/100%_sure.jhd", "100%_sure", 31, 12, 1999, 0, 0, "a_b%c", "100%",
     "percent % and under_score"},
    {"lib/Zürich \"quoted\".jhd", "Zürich \"quoted\"", 29, 2, 2000, 12, 30, "Zürich", "Schweiz",
     "grüezi * ^ col:umn {fullpath}"},
    {"lib/notes only/River.jhd", "River", 5, 4, 1990, 5, 59, "Colombo", "Sri Lanka",
     "marriage 2015 AND NOT divorce"},
    {"lib/RAIN.jhd", "RAIN", 15, 3, 1990, -1, 30, "Pune", "India", nullptr},
};

// Built on the first call and then shared by every input of the process. The charts from the test
// data folder go through the real indexing pass, while EXTRAS are inserted straight into the
// tables, which must exist by then.
Database& index_db() {
  static Database db = [] {
    Database d = open_index_database(":memory:");
    create_db_tables(d);
    run_indexing_pass(d, ORVANEL_TESTDATA_DIR, false);
    testing::insert_charts(d, EXTRAS);
    return d;
  }();
  return db;
}

// Read once and kept for the whole run. The copy stays a valid yardstick because each input ends
// by checking that its search left the row counts alone.
const std::vector<Row>& all_rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    sqlite::Statement q = index_db().connection().prepare(
        "SELECT fullpath, chartname, place, country, day, month, year, hour, minute FROM charts");
    while (q.step()) {
      out.push_back({q.column_text(0), q.column_text(1), q.column_text(2), q.column_text(3),
                     q.column_int(4), q.column_int(5), q.column_int(6), q.column_int(7),
                     q.column_int(8)});
    }
    // EXTRAS supplies five rows, so at least five more must come from the test data folder. With
    // fewer, agreement between the search and the plain reading would show little.
    if (out.size() < 10) fuzz::fail("the fuzz index holds too few charts");
    return out;
  }();
  return rows;
}

// For count(*) queries, which give exactly one row even on an empty table, so the result of step
// needs no check.
std::int64_t count(const char* sql) {
  sqlite::Statement q = index_db().connection().prepare(sql);
  q.step();
  return q.column_int(0);
}

// A plain reading of a number filter, judged only on simple ASCII texts.
enum class Kind { NUMBER, NOT_A_NUMBER, UNKNOWN };
// The value means something only when kind is NUMBER; otherwise it stays 0.
struct Number {
  Kind kind;
  std::int64_t value = 0;
};

// Blanks around the number and one leading sign are accepted: " -5 " gives -5, while "--5" and "-
// 5" are NOT_A_NUMBER. Control characters other than tab, and bytes beyond ASCII, give UNKNOWN
// before anything else is looked at, so no verdict is claimed on them.
Number plain_number(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (b < 0x20 && b != '\t')) return {Kind::UNKNOWN};
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Reached by blank text and by a lone sign. A filter holding just spaces therefore counts as set
  // but unreadable, unlike an empty one, which the caller skips.
  if (text.empty()) return {Kind::NOT_A_NUMBER};
  // Fifteen digits stay far below the int64 limit, so the loop below can't overflow. Length is
  // judged before content, so a long text of letters is UNKNOWN too.
  if (text.size() > 15) return {Kind::UNKNOWN};
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return {Kind::NOT_A_NUMBER};
    value = value * 10 + (c - '0');
  }
  return {Kind::NUMBER, negative ? -value : value};
}

std::string_view plain_trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Empty parts are kept, so "1//2" gives "1", "" and "2", and an empty text gives one empty part;
// callers rely on this when they count parts. The parts are views into the text and must not
// outlive it.
std::vector<std::string_view> parts_of(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t stop = text.find(separator, start);
    parts.push_back(text.substr(start, stop == std::string_view::npos ? stop : stop - start));
    if (stop == std::string_view::npos) return parts;
    start = stop + 1;
  }
}

// How a filter that is read as a whole reads: its values, or a failure, or
// beyond what the plain reading judges.
struct Reading {
  Kind kind = Kind::NUMBER;  // NUMBER: read; NOT_A_NUMBER: fails; UNKNOWN
  // Day, month, year for a date; a single number for digits; minutes since midnight for a time.
  // Empty unless kind is NUMBER.
  std::vector<std::int64_t> values;
};

bool plain_ascii(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (b < 0x20 && b != '\t')) return false;
  }
  return true;
}

// DD/MM/YYYY, DD.MM.YYYY or YYYY-MM-DD of a day of the Gregorian calendar.
Reading plain_date(std::string_view text) {
  if (!plain_ascii(text)) return {Kind::UNKNOWN};
  text = plain_trim(text);
  // The search for '-' starts at the second character, so a leading minus sign alone doesn't make
  // a text year-first.
  const bool year_first = text.find_first_of("/.") == std::string_view::npos &&
                          text.find('-', 1) != std::string_view::npos;
  const char separator = year_first ? '-' : text.find('/') != std::string_view::npos ? '/' : '.';
  std::vector<std::string_view> parts = parts_of(text, separator);
  if (parts.size() != 3) return {Kind::NOT_A_NUMBER};
  if (year_first) {
    // Keeps "15-03-1990" from being read as the year 15: a year-first date needs at least three
    // characters in its first part.
    if (plain_trim(parts[0]).size() < 3) return {Kind::NOT_A_NUMBER};
    // Brings both layouts into the order day, month, year: "1990-03-15" becomes "15", "03",
    // "1990".
    std::swap(parts[0], parts[2]);
  }
  std::vector<std::int64_t> values;
  for (const std::string_view part : parts) {
    const Number n = plain_number(part);
    if (n.kind != Kind::NUMBER) return {n.kind};
    values.push_back(n.value);
  }
  const std::int64_t day = values[0], month = values[1], year = values[2];
  // Must come before the day check, which uses the month as an index into days.
  if (month < 1 || month > 12) return {Kind::NOT_A_NUMBER};
  // Century years are leap only when divisible by 400, so 29/02/2000 is read and 29/02/1900 fails.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day < 1 || day > days[month - 1]) return {Kind::NOT_A_NUMBER};
  return {Kind::NUMBER, values};
}

// Only digits, from `least` to `most` of them, up to `limit`.
Reading plain_digits(std::string_view text, std::size_t least, std::size_t most,
                     std::int64_t limit) {
  if (!plain_ascii(text)) return {Kind::UNKNOWN};
  text = plain_trim(text);
  // The length is taken after trimming and counts leading zeros, so "007" fails where two digits
  // are the most. A sign fails in the loop below, unlike in plain_number.
  if (text.size() < least || text.size() > most) return {Kind::NOT_A_NUMBER};
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return {Kind::NOT_A_NUMBER};
    value = value * 10 + (c - '0');
  }
  if (value > limit) return {Kind::NOT_A_NUMBER};
  return {Kind::NUMBER, {value}};
}

// H:MM or HH:MM within the day, as minutes.
Reading plain_time(std::string_view text) {
  const std::vector<std::string_view> parts = parts_of(text, ':');
  if (!plain_ascii(text)) return {Kind::UNKNOWN};
  if (parts.size() != 2) return {Kind::NOT_A_NUMBER};
  // The hour may have one digit but the minute needs two: "5:59" gives 5 * 60 + 59 = 359, and
  // "5:9" fails. Each part is trimmed on its own, so blanks around the colon are accepted.
  const Reading hour = plain_digits(parts[0], 1, 2, 23);
  const Reading minute = plain_digits(parts[1], 2, 2, 59);
  if (hour.kind != Kind::NUMBER) return hour;
  if (minute.kind != Kind::NUMBER) return minute;
  return {Kind::NUMBER, {hour.values[0] * 60 + minute.values[0]}};
}

// Whether the value contains the filter, ignoring case for A to Z as SQLite's LIKE does by
// default. Gives nullopt for a filter with LIKE's wildcards, control characters or bytes beyond
// ASCII. This depends on the filter alone, so it comes out the same for every row.
std::optional<bool> plain_like(std::string_view filter, std::string_view value) {
  for (const char c : filter) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '%' || c == '_' || b < 0x20 || b >= 0x7F) return std::nullopt;
  }
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  const auto it = std::search(value.begin(), value.end(), filter.begin(), filter.end(),
                              [&](char a, char b) { return lower(a) == lower(b); });
  // An empty filter needs its own test: in an empty value, std::search returns begin, which equals
  // end.
  return it != value.end() || filter.empty();
}

// When known is false the other two fields say nothing. When fails is true, paths is empty.
struct Expected {
  bool known = true;
  bool fails = false;
  std::vector<std::string> paths;
};

// Reads the filters first, then tests each row against all that are set; a row must satisfy every
// one. Notes filters are left unjudged, since full-text matching has no plain reading here.
Expected plain_search(const SearchFilters& f) {
  Expected e;
  if (!f.notes.empty()) return Expected{false, false, {}};
  bool unknown = false;
  std::optional<std::int64_t> year_from, year_to, month, year, from, to;
  std::optional<std::vector<std::int64_t>> date;
  const auto required = [&](const std::string& text, std::optional<std::int64_t>& out) {
    const Number n = plain_number(text);
    if (n.kind == Kind::UNKNOWN) unknown = true;
    if (n.kind == Kind::NOT_A_NUMBER) e.fails = true;
    // Stores 0 when the text isn't a number. That does no harm, because unknown or fails is then
    // set and the function returns before it looks at a row.
    out = n.value;
  };
  const auto read = [&](const Reading& r) {
    if (r.kind == Kind::UNKNOWN) unknown = true;
    if (r.kind == Kind::NOT_A_NUMBER) e.fails = true;
    return r.kind == Kind::NUMBER ? std::optional(r.values) : std::nullopt;
  };
  if (!f.year_from.empty()) required(f.year_from, year_from);
  if (!f.year_to.empty()) required(f.year_to, year_to);
  if (!f.exact_date.empty()) date = read(plain_date(f.exact_date));
  // Month and year, and the two times, go together or fail.
  if (f.month_search.empty() != f.year_search.empty()) e.fails = true;
  if (f.time_from.empty() != f.time_to.empty()) e.fails = true;
  if (!f.month_search.empty() && !f.year_search.empty()) {
    if (const auto m = read(plain_digits(f.month_search, 1, 2, 12))) {
      // plain_digits has only an upper limit, so month "0" or "00" gets through it and is refused
      // here.
      if ((*m)[0] == 0) e.fails = true;
      month = (*m)[0];
    }
    required(f.year_search, year);
  }
  if (!f.time_from.empty() && !f.time_to.empty()) {
    if (const auto t = read(plain_time(f.time_from))) from = (*t)[0];
    if (const auto t = read(plain_time(f.time_to))) to = (*t)[0];
  }
  // Tested before fails: one filter that can't be judged makes the whole outcome unknown, even if
  // another is plainly unreadable.
  if (unknown) return Expected{false, false, {}};
  if (e.fails) return e;
  for (const Row& r : all_rows()) {
    bool keep = true;
    if (year_from) keep = keep && r.year >= *year_from;
    if (year_to) keep = keep && r.year <= *year_to;
    for (const auto& [filter, value] :
         {std::pair{&f.chartname, &r.chartname}, std::pair{&f.place, &r.place},
          std::pair{&f.country, &r.country}}) {
      if (filter->empty()) continue;
      const std::optional<bool> match = plain_like(*filter, *value);
      if (!match) return Expected{false, false, {}};
      keep = keep && *match;
    }
    if (date) keep = keep && r.day == (*date)[0] && r.month == (*date)[1] && r.year == (*date)[2];
    if (month) keep = keep && r.month == *month && r.year == *year;
    if (from && to) {
      // A range that ends before it starts runs across midnight.
      const std::int64_t at = r.hour * 60 + r.minute;
      // From 23:00 to 01:00 is 1380 to 60, so either side is enough: 23:59 (1439) passes the first
      // test and 00:00 (0) the second. From 10:00 to 12:00 both must hold.
      keep = keep && (*from <= *to ? at >= *from && at <= *to : at >= *from || at <= *to);
    }
    if (keep) e.paths.push_back(r.fullpath);
  }
  // The caller sorts the search's paths as well, so the comparison ignores row order but still
  // notices a missing or repeated row.
  std::sort(e.paths.begin(), e.paths.end());
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  SearchFilters f;
  // Filling the filters through the field table gives each field listed there its own text, in
  // table order.
  for (const SearchField& field : SEARCH_FIELDS) {
    f.*field.member = input.ConsumeRandomLengthString(256);
  }
  Database& db = index_db();
  const std::size_t charts = all_rows().size();
  const std::int64_t notes = count("SELECT count(*) FROM notes_fts");

  // Stays empty if the search throws, since the paths are moved in only after all rows are read.
  // An exception other than Error isn't caught and ends the run as a crash.
  std::optional<std::vector<std::string>> found;
  try {
    std::vector<std::string> paths;
    for (const SearchRow& row : search(db, f)) {
      if (row.filename != file_name_of(row.fullpath))
        fuzz::fail("a result pairs the wrong file name");
      paths.push_back(row.fullpath);
    }
    std::sort(paths.begin(), paths.end());
    found = std::move(paths);
  } catch (const Error&) {
  }

  if (count("SELECT count(*) FROM charts") != static_cast<std::int64_t>(charts) ||
      count("SELECT count(*) FROM notes_fts") != notes) {
    fuzz::fail("a search changed the index");
  }
  // The database is shared between inputs, so a transaction left open would carry over into the
  // next one.
  if (db.connection().in_transaction()) fuzz::fail("a search left a transaction open");

  const Expected expected = plain_search(f);
  if (expected.known) {
    if (expected.fails && found)
      fuzz::fail("a filter the search can't read did not fail the search");
    if (!expected.fails && !found) fuzz::fail("a search that should succeed failed");
    if (!expected.fails && *found != expected.paths)
      fuzz::fail("the search found other rows than the filters select");
  }
  return 0;
}
