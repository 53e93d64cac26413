/*
 * Turns filter texts into one SQL condition with bound parameters and runs it on the charts table.
 * The SearchQuery constructor reads the filled filters, gathers conditions_ and parameters_ side
 * by side and throws SearchError at the first filter it can't read, so bad input fails before a
 * statement is prepared. rows and listing then prepare a SELECT with those conditions, call bind,
 * and let run step through the result. Errors in the notes text surface only in run, which words
 * them with notes_problem. The helpers before the constructor read numbers, dates and times and
 * build the failure sentences; lookup_note stands apart and reads the notes table directly.
 */
#include "index/search.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/database.h"
#include "index/search_fields.h"
#include "index/search_query.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

using Reason = SearchError::Reason;

// A whole number of any length: sign and magnitude, nine decimal digits to
// a limb, the least significant first.
struct BigWhole {
  bool negative = false;
  std::vector<std::uint32_t> limbs;  // no leading zero limb; zero has none

  // One more than the largest nine-digit limb, so a limb fits 32 bits and BASE times a limb fits
  // 64.
  static constexpr std::uint32_t BASE = 1'000'000'000;

  // Digits with an optional sign, as has_whole_number_form accepts them.
  static BigWhole from_text(std::string_view text) {
    // Nothing is checked here: front() needs a text that isn't empty, and the arithmetic needs
    // digits after the sign.
    BigWhole number;
    if (text.front() == '+' || text.front() == '-') {
      number.negative = text.front() == '-';
      text.remove_prefix(1);
    }
    // Cuts nine digits at a time from the right end: "1234567890123" gives the limbs 567890123 and
    // then 1234. Only the last limb pushed can be shorter than nine digits.
    for (std::size_t end = text.size(); end > 0;) {
      const std::size_t begin = end > 9 ? end - 9 : 0;
      std::uint32_t limb = 0;
      for (std::size_t i = begin; i < end; ++i) {
        limb = limb * 10 + static_cast<std::uint32_t>(text[i] - '0');
      }
      number.limbs.push_back(limb);
      end = begin;
    }
    while (!number.limbs.empty() && number.limbs.back() == 0) number.limbs.pop_back();
    // "-0" and "-000" lose their limbs above and become plain zero, so zero has a single form.
    if (number.limbs.empty()) number.negative = false;
    return number;
  }
};

// A whole number as the search compares it: its value when 64 bits hold it,
// otherwise only the side it lies on, beyond every value a row can store.
struct Whole {
  std::int64_t value = 0;
  int beyond = 0;  // +1 above every stored value, -1 below, 0 exact
};

// Builds the magnitude from the most significant limb down and gives up as soon as it would pass
// 2^63. The limbs of 9223372036854775808 add up to exactly 2^63: with a minus sign that is the
// lowest 64-bit value, without one it lies beyond.
Whole to_whole(const BigWhole& number) {
  // 2^63 is the magnitude of the most negative value, 2^63 - 1 of the most
  // positive one.
  constexpr std::uint64_t LIMIT = std::uint64_t{1} << 63;
  const Whole outside{0, number.negative ? -1 : 1};
  std::uint64_t magnitude = 0;
  for (std::size_t i = number.limbs.size(); i-- > 0;) {
    // Tested before the multiplication, which could otherwise wrap round and pass for a small
    // number. The division rounds down, so whatever gets by gives at most LIMIT in the next line.
    if (magnitude > (LIMIT - number.limbs[i]) / BigWhole::BASE) return outside;
    magnitude = magnitude * BigWhole::BASE + number.limbs[i];
  }
  // The positive side ends one earlier than the negative one, hence the 1 taken off for numbers
  // without a minus.
  if (magnitude > LIMIT - (number.negative ? 0 : 1)) return outside;
  if (!number.negative) return {static_cast<std::int64_t>(magnitude), 0};
  // 2^63 has no positive signed 64-bit form to negate, so the lowest value is returned directly.
  if (magnitude == LIMIT) return {std::numeric_limits<std::int64_t>::min(), 0};
  return {-static_cast<std::int64_t>(magnitude), 0};
}

// Optional sign and decimal digits of any length, white space around
// allowed; nothing for anything else.
std::optional<Whole> read_whole_number(std::string_view text) {
  text = trim_unicode_space(text);
  // The form check has to come before from_text, which trusts its input.
  if (!has_whole_number_form(text)) return std::nullopt;
  return to_whole(BigWhole::from_text(text));
}

// A filter that must be a whole number: anything else makes the search fail.
Whole required_number(const std::string& text, std::string SearchFilters::*field) {
  // Only the form can fail here. A number too long for 64 bits is still a valid filter and comes
  // back with beyond set.
  if (const auto value = read_whole_number(text)) return *value;
  throw SearchError(Reason::NOT_A_WHOLE_NUMBER, field, text);
}

// Gives one part more than there are separators and keeps empty ones: "1//2" gives "1", "" and
// "2", and an empty text gives one empty part. Callers rely on the count to refuse a wrong form.
// The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t stop = text.find(separator, start);
    if (stop == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
}

// Unsigned decimal digits, at least `least` and at most `most` of them, with
// white space around; nothing otherwise.
std::optional<int> read_digits(std::string_view text, std::size_t least, std::size_t most) {
  text = trim_unicode_space(text);
  // The upper bound also keeps value small: the callers here allow two digits at most, so the int
  // can't overflow.
  if (text.size() < least || text.size() > most) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

constexpr std::array<const char*, 12> MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The month must be 1 to 12, as it indexes the table. The leap rule makes 2000 a leap year and
// 1900 none, and it holds for zero and negative years too, since only remainders of zero are
// tested.
int days_in_month(std::int64_t year, int month) {
  constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

// 64 bits each, the integer type that the query's parameters hold.
struct Date {
  std::int64_t day = 0;
  std::int64_t month = 0;
  std::int64_t year = 0;
};

// DD/MM/YYYY, DD.MM.YYYY or YYYY-MM-DD of a day of the Gregorian calendar
// (extended back before its start, as the chart files' dates are).
Date read_date(const std::string& text) {
  // Only builds the error; the callers throw it. The text goes in as typed, untrimmed, for the
  // message to quote.
  const auto fail = [&](Reason reason, std::string why = {}) {
    return SearchError(reason, &SearchFilters::exact_date, text, std::move(why));
  };
  const std::string_view trimmed = trim_unicode_space(text);
  // A hyphen separates only when no slash or dot is present, so in 04/02/-44 it stays the sign of
  // the year. The search starts at the second character because a leading hyphen is a sign as
  // well.
  const bool year_first = trimmed.find_first_of("/.") == std::string_view::npos &&
                          trimmed.find('-', 1) != std::string_view::npos;
  // The dot is also what remains when no separator is found; the text then comes out as one part
  // and is refused by the count below.
  const char separator = year_first ? '-' : trimmed.find('/') != std::string_view::npos ? '/' : '.';
  std::vector<std::string_view> parts = split(trimmed, separator);
  if (parts.size() != 3) throw fail(Reason::NOT_A_DATE);
  if (year_first) {
    // 05-03-1990 reads either way round: only the year may lead.
    if (trim_unicode_space(parts[0]).size() < 3) throw fail(Reason::NOT_A_DATE);
    // Brings the year-first form into the order of the others: 1990-03-05 becomes 05, 03, 1990,
    // and the code below needs no second case.
    std::swap(parts[0], parts[2]);
  }
  const std::optional<Whole> day = read_whole_number(parts[0]);
  const std::optional<Whole> month = read_whole_number(parts[1]);
  const std::optional<Whole> year = read_whole_number(parts[2]);
  if (!day || !month || !year) throw fail(Reason::NOT_A_DATE);
  // The checks go year, month, day, as the length of a month depends on the other two. A number
  // beyond 64 bits has the value 0, so beyond must be looked at before the value is used.
  if (year->beyond != 0) throw fail(Reason::NO_SUCH_DATE, "no calendar reaches that year.");
  if (month->beyond != 0 || month->value < 1 || month->value > 12) {
    // Quotes the month's own text, not its value, which is 0 for a number too long to hold.
    throw fail(Reason::NO_SUCH_DATE, "a year has no month " + std::string(parts[1]) + ".");
  }
  const int m = static_cast<int>(month->value);
  const int days = days_in_month(year->value, m);
  // For 31/02/1962, days is 28 and the reason reads "February 1962 has 28 days."
  if (day->beyond != 0 || day->value < 1 || day->value > days) {
    throw fail(Reason::NO_SUCH_DATE, std::string(MONTH_NAMES[static_cast<std::size_t>(m - 1)]) +
                                         " " + std::to_string(year->value) + " has " +
                                         std::to_string(days) + " days.");
  }
  return {day->value, month->value, year->value};
}

// H:MM or HH:MM from 0:00 to 23:59, as minutes of the day.
std::int64_t read_time(const std::string& text, std::string SearchFilters::*field) {
  const std::vector<std::string_view> parts = split(text, ':');
  if (parts.size() == 2) {
    // The hour may have one digit but the minute needs two: 9:05 gives 545, while 9:5 is refused.
    // White space around either part is allowed, as read_digits trims it.
    const std::optional<int> hour = read_digits(parts[0], 1, 2);
    const std::optional<int> minute = read_digits(parts[1], 2, 2);
    if (hour && minute && *hour <= 23 && *minute <= 59) return *hour * 60 + *minute;
  }
  throw SearchError(Reason::NOT_A_TIME, field, text);
}

// A filter that is read only together with another: both filled, or neither.
void require_partner(const SearchFilters& f, std::string SearchFilters::*field,
                     std::string SearchFilters::*partner) {
  // Looks one way only, so callers ask twice with the fields swapped. That way the error names the
  // filled filter and gives the empty one as its partner. A filter of blanks counts as filled.
  if (!(f.*field).empty() && (f.*partner).empty()) {
    throw SearchError(Reason::NEEDS_PARTNER, field, f.*field, {}, partner);
  }
}

// Capitals only, as in FTS5, where a lower-case "and" is an ordinary word.
bool is_operator(std::string_view word) { return word == "AND" || word == "OR" || word == "NOT"; }

// Why FTS5 refused the notes text, in the words of its user: the commonest
// slips, checked in the order a reader would spot them.
std::string notes_problem(std::string_view text) {
  // Must come first, as the loop relies on it: with an even count, each opening quote finds its
  // closing one. Otherwise close would be npos, and close + 1 would wrap to 0 and send the loop
  // back to the start.
  if (std::count(text.begin(), text.end(), '"') % 2 != 0) {
    return "a quote is opened and not closed.";
  }
  // The words and brackets outside quotes.
  std::vector<std::string_view> words;
  int depth = 0;
  // Needed beside depth, since ")(" goes below zero and still ends at zero.
  bool unbalanced = false;
  std::optional<char> punctuation;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      const std::size_t close = text.find('"', i + 1);
      // The phrase keeps its quotes, so a quoted "AND" is not taken for an operator later.
      words.push_back(text.substr(i, close + 1 - i));
      i = close + 1;
    } else if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      if (depth < 0) unbalanced = true;
      words.push_back(text.substr(i, 1));
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else {
      const std::size_t start = i;
      while (i < text.size() &&
             std::string_view(" \t\n\r\"()").find(text[i]) == std::string_view::npos) {
        const unsigned char w = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up belong to non-ASCII characters, which FTS5 accepts in bare words.
        // They are let through before isalnum is asked, so the locale has no say over them.
        const bool word_char = w >= 0x80 || std::isalnum(w) != 0 || w == '_' ||
                               (w == '*' && (i + 1 == text.size() || text[i + 1] == ' '));
        // Only the first offending character is kept, as the message shows just one.
        if (!word_char && !punctuation) punctuation = text[i];
        ++i;
      }
      words.push_back(text.substr(start, i - start));
    }
  }
  if (unbalanced || depth != 0)
    return "a bracket is opened and not closed, or closed and not opened.";
  // An operator lacks a word when it stands at either end, beside another operator, or just inside
  // a bracket: "marriage AND", "a AND OR b" and "(OR b)" each fail. A closing bracket before it or
  // an opening one after it counts as a word.
  const auto operand_missing = [&] {
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (!is_operator(words[w])) continue;
      const bool before = w > 0 && !is_operator(words[w - 1]) && words[w - 1] != "(";
      const bool after = w + 1 < words.size() && !is_operator(words[w + 1]) && words[w + 1] != ")";
      if (!before || !after) return true;
    }
    return false;
  };
  if (operand_missing()) return "AND, OR and NOT need a word on each side.";
  if (punctuation) {
    return std::string("a word with \"") + *punctuation +
           "\" in it must stand in quotes, as in \"10:30\".";
  }
  // Reached when FTS5 refused the text but none of the slips above was found.
  return "it is not written the way notes are searched.";
}

// The notes text with each word that holds an apostrophe ("mother's", also
// typographic) put in quotes, as FTS5 takes no apostrophe in a bare word; a
// trailing * stays outside, as the prefix of the quoted word.
std::string quote_apostrophe_words(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t close = text.find('"', i + 1);
      // An unclosed quote takes the rest of the text with it unchanged, so FTS5 still refuses the
      // query and the user hears about the quote.
      const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (std::string_view(" \t\n\r()").find(c) != std::string_view::npos) {
      out += c;
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() &&
           std::string_view(" \t\n\r\"()").find(text[i]) == std::string_view::npos) {
      ++i;
    }
    std::string_view word = text.substr(start, i - start);
    // Words without an apostrophe are copied as they are, which keeps AND, OR, NOT and a trailing
    // * working.
    if (word.find('\'') == std::string_view::npos &&
        word.find("\u2019") == std::string_view::npos) {
      out.append(word);
      continue;
    }
    // The star has to end up outside the quotes to mean a prefix: mother's* becomes "mother's"*.
    const bool prefix = word.size() > 1 && word.back() == '*';
    if (prefix) word.remove_suffix(1);
    out += '"';
    out.append(word);
    out += '"';
    if (prefix) out += '*';
  }
  return out;
}

constexpr const char* NOTES_HINT =
    " Notes take whole words, word* for the words that begin with it, AND / OR / NOT between "
    "words, and quotes around a phrase.";

// Beyond every stored value: an infinity compares with every integer the way
// the number itself would.
using Parameter = std::variant<std::int64_t, double, std::string>;

// The value is 0 when beyond is set, so it must not be bound then. With a Year From of twenty
// nines, year >= infinity holds for no stored integer; the same text as Year To shuts none of them
// out.
Parameter parameter_of(const Whole& number) {
  if (number.beyond == 0) return number.value;
  return number.beyond > 0 ? std::numeric_limits<double>::infinity()
                           : -std::numeric_limits<double>::infinity();
}

// Cut off the database's message in run, so that the detail holds only the engine's words.
constexpr const char* INDEX_DATABASE_PREFIX = "Index database: ";

// Finds the table entry by comparing member pointers. The result is null for a pointer the table
// lacks, including a null one, so callers must check it.
const SearchField* field_of(std::string SearchFilters::*member) {
  for (const SearchField& field : SEARCH_FIELDS) {
    if (field.member == member) return &field;
  }
  return nullptr;
}

// The label without its hint of the form: "Exact Date", "Time From".
std::string filter_name(std::string SearchFilters::*member, FilterNaming naming) {
  const SearchField* field = field_of(member);
  if (field == nullptr) return "A filter";
  if (naming == FilterNaming::OPTION) return field->cli_flag;
  const std::string_view label = field->label;
  // Cuts at the first " (", so "Time From (HH:MM)" gives "Time From". With no hint, find gives
  // npos and substr keeps the whole label.
  return std::string(label.substr(0, label.find(" (")));
}

// The single source of the wording, for what() as for search_failure_text. why is used only for
// dates that don't exist and for notes, partner only for NEEDS_PARTNER.
std::string failure_sentence(Reason reason, std::string SearchFilters::*field,
                             const std::string& typed, const std::string& why,
                             std::string SearchFilters::*partner, FilterNaming naming) {
  const std::string named = filter_name(field, naming) + " \"" + typed + "\" ";
  switch (reason) {
    case Reason::NOT_A_WHOLE_NUMBER:
      return named + "is not a whole number.";
    case Reason::NOT_A_DATE:
      return named + "is not a date: write it as DD/MM/YYYY, DD.MM.YYYY or YYYY-MM-DD.";
    case Reason::NO_SUCH_DATE:
      return named + "is not a date that exists: " + why;
    case Reason::NOT_A_MONTH:
      return named + "is not a month: write a number from 1 to 12.";
    case Reason::NOT_A_TIME:
      return named + "is not a time: write it as H:MM or HH:MM, from 0:00 to 23:59.";
    case Reason::NEEDS_PARTNER:
      return named + "needs " + filter_name(partner, naming) + " as well: " +
             (naming == FilterNaming::OPTION ? "give both or neither."
                                             : "fill in both or neither.");
    case Reason::INVALID_NOTES_QUERY:
      return named + "can't be searched: " + why + NOTES_HINT;
  }
  return named + "can't be searched.";
}

}  // namespace

// The base class is initialised before the members, so the sentence is built while typed and why
// still hold their text; only then are they moved.
SearchError::SearchError(Reason reason, std::string SearchFilters::*field, std::string typed,
                         std::string why, std::string SearchFilters::*partner, std::string detail)
    : Error(failure_sentence(reason, field, typed, why, partner, FilterNaming::LABEL)),
      reason_(reason),
      field_(field),
      typed_(std::move(typed)),
      why_(std::move(why)),
      partner_(partner),
      detail_(std::move(detail)) {}

// Builds the sentence anew from the stored parts, because what() is fixed to the labels.
std::string search_failure_text(const SearchError& failure, FilterNaming naming) {
  return failure_sentence(failure.reason(), failure.field(), failure.typed(), failure.why(),
                          failure.partner(), naming);
}

// Each condition is added with as many question marks as values are pushed, in the same order;
// bind relies on this. What the user typed enters only as a parameter, never as part of the SQL.
// With no filter filled, conditions_ stays empty and every chart is found.
SearchQuery::SearchQuery(const SearchFilters& f) : notes_(f.notes) {
  std::vector<Parameter> parameters;
  bool first = true;
  const auto add = [&](const char* condition) {
    conditions_ += first ? " WHERE " : " AND ";
    conditions_ += condition;
    first = false;
  };
  // What the user typed is matched as it stands: % and _ are no wildcards.
  const auto like = [](const std::string& text) {
    // "50%_a" becomes "%50\%\_a%". The backslash is escaped too, since the conditions below name
    // it in their ESCAPE clause.
    std::string pattern = "%";
    for (const char c : text) {
      if (c == '%' || c == '_' || c == '\\') pattern += '\\';
      pattern += c;
    }
    return pattern + "%";
  };
  if (!f.year_from.empty()) {
    add("year >= ?");
    parameters.push_back(parameter_of(required_number(f.year_from, &SearchFilters::year_from)));
  }
  if (!f.year_to.empty()) {
    add("year <= ?");
    parameters.push_back(parameter_of(required_number(f.year_to, &SearchFilters::year_to)));
  }
  if (!f.chartname.empty()) {
    add("chartname LIKE ? ESCAPE '\\'");
    parameters.emplace_back(like(f.chartname));
  }
  if (!f.place.empty()) {
    add("place LIKE ? ESCAPE '\\'");
    parameters.emplace_back(like(f.place));
  }
  if (!f.country.empty()) {
    add("country LIKE ? ESCAPE '\\'");
    parameters.emplace_back(like(f.country));
  }
  if (!f.exact_date.empty()) {
    const Date date = read_date(f.exact_date);
    add("day = ? AND month = ? AND year = ?");
    parameters.emplace_back(date.day);
    parameters.emplace_back(date.month);
    parameters.emplace_back(date.year);
  }
  // After both calls the two filters are either both filled or both empty, so testing one of them
  // is enough below.
  require_partner(f, &SearchFilters::month_search, &SearchFilters::year_search);
  require_partner(f, &SearchFilters::year_search, &SearchFilters::month_search);
  if (!f.month_search.empty()) {
    const std::optional<int> month = read_digits(f.month_search, 1, 2);
    if (!month || *month < 1 || *month > 12) {
      throw SearchError(Reason::NOT_A_MONTH, &SearchFilters::month_search, f.month_search);
    }
    // A year beyond 64 bits is no error here; it is bound as an infinity, which equals no stored
    // year.
    const Whole year = required_number(f.year_search, &SearchFilters::year_search);
    add("month = ? AND year = ?");
    parameters.emplace_back(std::int64_t{*month});
    parameters.push_back(parameter_of(year));
  }
  require_partner(f, &SearchFilters::time_from, &SearchFilters::time_to);
  require_partner(f, &SearchFilters::time_to, &SearchFilters::time_from);
  if (!f.time_from.empty()) {
    // 22:00 to 02:00 gives 1320 and 120, so the OR form is used: 23:30 (1410) passes the first
    // half, 1:00 (60) the second, 12:00 (720) neither. Both ends are included, and two equal times
    // find just that minute.
    const std::int64_t from = read_time(f.time_from, &SearchFilters::time_from);
    const std::int64_t to = read_time(f.time_to, &SearchFilters::time_to);
    // A range that ends before it starts is the night across midnight.
    add(from <= to ? "(hour * 60 + minute) BETWEEN ? AND ?"
                   : "((hour * 60 + minute) >= ? OR (hour * 60 + minute) <= ?)");
    parameters.emplace_back(from);
    parameters.emplace_back(to);
  }
  if (!f.notes.empty()) {
    // Tells blank notes from empty ones: an empty filter adds no condition, while a blank one adds
    // a false condition that leaves no chart at all. That condition has no question mark, so no
    // parameter goes with it.
    if (trim_unicode_space(f.notes).empty()) {
      // FTS5 rejects a blank query as a syntax error; blank notes match no note.
      add("0");
    } else {
      // The fullpath ties the two tables together. IN, unlike a join, lists a chart once even when
      // several notes rows carry its path.
      add("fullpath IN (SELECT fullpath FROM notes_fts WHERE notes_fts MATCH ?)");
      parameters.emplace_back(quote_apostrophe_words(f.notes));
    }
  }

  parameters_ = std::move(parameters);
}

// SQLite numbers parameters from 1. Each branch advances index once, which keeps the values in
// step with the question marks in conditions_.
void SearchQuery::bind(sqlite::Statement& query) const {
  int index = 1;
  for (const Parameter& parameter : parameters_) {
    if (const auto* number = std::get_if<std::int64_t>(&parameter)) {
      query.bind(index++, *number);
    } else if (const auto* real = std::get_if<double>(&parameter)) {
      query.bind_real(index++, *real);
    } else {
      query.bind(index++, std::get<std::string>(parameter));
    }
  }
}

// Calls row once for each result row, while the statement stands on it, so callers must read their
// columns within the call. A failure becomes a SearchError only if notes were given and the
// statement itself was rejected; others pass through unchanged.
void SearchQuery::run(sqlite::Statement& query, const std::function<void()>& row) const {
  try {
    while (query.step()) row();
  } catch (const sqlite::Failure& error) {
    // FTS5 rejects a malformed query only when the statement runs.
    if (notes_.empty() || !error.rejected_statement()) throw;
    // Only a view of the caught error's text, so it is copied into a string before the new error
    // leaves this handler.
    std::string_view detail = error.what();
    if (detail.starts_with(INDEX_DATABASE_PREFIX)) {
      detail.remove_prefix(std::string_view(INDEX_DATABASE_PREFIX).size());
    }
    throw SearchError(Reason::INVALID_NOTES_QUERY, &SearchFilters::notes, notes_,
                      notes_problem(notes_), nullptr, std::string(detail));
  }
}

// conditions_ brings its own leading space, so it can follow the table name directly. The columns
// are selected in the order of SearchRow's fields, which are filled by position.
std::vector<SearchRow> SearchQuery::rows(sqlite::Connection& connection) const {
  sqlite::Statement query =
      connection.prepare("SELECT filename, fullpath FROM charts" + conditions_);
  bind(query);
  std::vector<SearchRow> rows;
  run(query, [&] { rows.push_back({query.column_text(0), query.column_text(1)}); });
  return rows;
}

// The filters are read before the connection is asked for, so an unreadable one fails without
// touching the database.
std::vector<SearchRow> search(Database& db, const SearchFilters& filters) {
  return SearchQuery(filters).rows(db.connection());
}

// The columns must keep the order of ChartIndexRecord's fields, as they are filled by position:
// swapping day and month here would still compile and give wrong dates. Here fullpath comes first,
// while rows selects filename first.
std::vector<ChartListing> SearchQuery::listing(sqlite::Connection& connection) const {
  sqlite::Statement query = connection.prepare(
      "SELECT fullpath, filename, chartname, day, month, year, hour, minute, place, country "
      "FROM charts" +
      conditions_);
  bind(query);
  std::vector<ChartListing> rows;
  run(query, [&] {
    rows.push_back({query.column_text(0), query.column_text(1), query.column_text(2),
                    query.column_int(3), query.column_int(4), query.column_int(5),
                    query.column_int(6), query.column_int(7), query.column_text(8),
                    query.column_text(9)});
  });
  return rows;
}

std::vector<ChartListing> list_charts(Database& db, const SearchFilters& filters) {
  return SearchQuery(filters).listing(db.connection());
}

// Gives nothing when neither spelling has a row, which differs from an empty string, the answer
// for a note stored empty. LIMIT 1 stops at the first match.
std::optional<std::string> lookup_note(Database& db, const std::string& fullpath) {
  sqlite::Statement query =
      db.connection().prepare("SELECT note_content FROM notes_fts WHERE fullpath = ? LIMIT 1");
  // As typed, then as the index spells it ("./tree/a.jhd" for "/home/a/tree/a.jhd").
  for (const std::string& path : {fullpath, canonical_chart_path(fullpath)}) {
    query.bind(1, path);
    if (query.step()) return query.column_text(0);
    // SQLite takes new parameter values only after a reset, even when the statement has run to its
    // end, so the second path could not be bound without this.
    query.reset();
  }
  return std::nullopt;
}

}  // namespace orvanel
