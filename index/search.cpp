#include <cstdint>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/chart_index.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

enum class NumberProblem { NOT_A_NUMBER, TOO_LARGE };

// Optional sign and decimal digits, white space around allowed.
std::variant<std::int64_t, NumberProblem> read_whole_number(std::string_view text) {
  text = trim_unicode_space(text);
  if (const auto value = parse_whole_number(text)) return *value;
  return has_whole_number_form(text) ? NumberProblem::TOO_LARGE : NumberProblem::NOT_A_NUMBER;
}

std::string too_large(std::string_view text) {
  return "The number \"" + std::string(text) + "\" is too large to search for.";
}

// A filter that must be a whole number: anything else makes the search fail.
std::int64_t required_number(std::string_view text, const char* field) {
  const auto value = read_whole_number(text);
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  if (std::get<NumberProblem>(value) == NumberProblem::TOO_LARGE) throw Error(too_large(text));
  throw Error(std::string(field) + " \"" + std::string(text) + "\" is not a whole number.");
}

// Parts split at `separator` that must all be whole numbers; nothing when the
// count differs or a part is no number (the filter is then skipped). A part of
// the right form that no database integer can hold makes the search fail.
std::optional<std::vector<std::int64_t>> split_numbers(std::string_view text, char separator,
                                                       std::size_t count) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t stop = text.find(separator, start);
    if (stop == std::string_view::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  if (parts.size() != count) return std::nullopt;
  std::vector<std::int64_t> numbers;
  std::string_view too_large_part;
  for (const std::string_view part : parts) {
    const auto value = read_whole_number(part);
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      numbers.push_back(*number);
    } else if (std::get<NumberProblem>(value) == NumberProblem::NOT_A_NUMBER) {
      return std::nullopt;
    } else if (too_large_part.empty()) {
      too_large_part = part;
    }
  }
  if (!too_large_part.empty()) throw Error(too_large(too_large_part));
  return numbers;
}

std::optional<std::int64_t> minutes_of_day(const std::string& text) {
  const auto parts = split_numbers(text, ':', 2);
  if (!parts) return std::nullopt;
  std::int64_t minutes = 0;
  if (__builtin_mul_overflow((*parts)[0], std::int64_t{60}, &minutes) ||
      __builtin_add_overflow(minutes, (*parts)[1], &minutes)) {
    throw Error(too_large(text));
  }
  return minutes;
}

using Parameter = std::variant<std::int64_t, std::string>;

}  // namespace

std::vector<SearchRow> search(Database& db, const SearchFilters& f) {
  std::string sql = "SELECT filename, fullpath FROM charts";
  std::vector<Parameter> parameters;
  bool first = true;
  const auto add = [&](const char* condition) {
    sql += first ? " WHERE " : " AND ";
    sql += condition;
    first = false;
  };
  const auto like = [](const std::string& text) { return "%" + text + "%"; };

  if (!f.year_from.empty()) {
    add("year >= ?");
    parameters.emplace_back(required_number(f.year_from, "The year"));
  }
  if (!f.year_to.empty()) {
    add("year <= ?");
    parameters.emplace_back(required_number(f.year_to, "The year"));
  }
  if (!f.chartname.empty()) {
    add("chartname LIKE ?");
    parameters.emplace_back(like(f.chartname));
  }
  if (!f.place.empty()) {
    add("place LIKE ?");
    parameters.emplace_back(like(f.place));
  }
  if (!f.country.empty()) {
    add("country LIKE ?");
    parameters.emplace_back(like(f.country));
  }
  if (!f.exact_date.empty()) {
    if (const auto date = split_numbers(f.exact_date, '/', 3)) {
      add("day = ? AND month = ? AND year = ?");
      for (const std::int64_t part : *date) parameters.emplace_back(part);
    }
  }
  if (!f.month_search.empty() && !f.year_search.empty()) {
    const std::int64_t month = required_number(f.month_search, "The month");
    const std::int64_t year = required_number(f.year_search, "The year");
    add("month = ? AND year = ?");
    parameters.emplace_back(month);
    parameters.emplace_back(year);
  }
  if (!f.time_from.empty() && !f.time_to.empty()) {
    const auto from = minutes_of_day(f.time_from);
    const auto to = minutes_of_day(f.time_to);
    if (from && to) {
      add("(hour * 60 + minute) BETWEEN ? AND ?");
      parameters.emplace_back(*from);
      parameters.emplace_back(*to);
    }
  }
  if (!f.notes.empty()) {
    if (trim_unicode_space(f.notes).empty()) {
      // FTS5 rejects a blank query as a syntax error; blank notes match no note.
      add("0");
    } else {
      add("fullpath IN (SELECT fullpath FROM notes_fts WHERE notes_fts MATCH ?)");
      parameters.emplace_back(f.notes);
    }
  }

  sqlite::Statement query = db.connection().prepare(sql);
  int index = 1;
  for (const Parameter& parameter : parameters) {
    if (const auto* number = std::get_if<std::int64_t>(&parameter)) {
      query.bind(index++, *number);
    } else {
      query.bind(index++, std::get<std::string>(parameter));
    }
  }
  std::vector<SearchRow> rows;
  try {
    while (query.step()) rows.push_back({query.column_text(0), query.column_text(1)});
  } catch (const Error& error) {
    // FTS5 rejects a malformed query only when the statement runs.
    if (f.notes.empty()) throw;
    throw Error("The notes text \"" + f.notes + "\" could not be searched (" + error.what() + ").");
  }
  return rows;
}

std::optional<std::string> lookup_note(Database& db, const std::string& fullpath) {
  sqlite::Statement query =
      db.connection().prepare("SELECT note_content FROM notes_fts WHERE fullpath = ? LIMIT 1");
  query.bind(1, fullpath);
  if (!query.step()) return std::nullopt;
  return query.column_text(0);
}

}  // namespace orvanel
