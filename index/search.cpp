/*
 * Turns search filters into one SELECT with bound parameters and runs it, either whole or one span
 * of ids at a time. The SearchQuery constructor builds the condition text and the parameter list
 * in step, and bind hands the list over in that same order, so the two must change together.
 * Numbers in filters may have any length: they are computed as BigWhole, then reduced to Whole and
 * at last to a 64-bit integer or an infinity.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/chart_index.h"
#include "index/search_each.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

// A whole number of any length: sign and magnitude, nine decimal digits to
// a limb, the least significant first. Just enough arithmetic for h × 60 + m.
struct BigWhole {
  bool negative = false;
  std::vector<std::uint32_t> limbs;  // no leading zero limb; zero has none

  static constexpr std::uint32_t BASE = 1'000'000'000;

  // Digits with an optional sign, as has_whole_number_form accepts them.
  static BigWhole from_text(std::string_view text) {
    BigWhole number;
    if (text.front() == '+' || text.front() == '-') {
      number.negative = text.front() == '-';
      text.remove_prefix(1);
    }
    // Limbs are cut from the end of the text, so only the last one pushed may hold fewer than nine
    // digits: "12345678901" gives 345678901, then 12.
    for (std::size_t end = text.size(); end > 0;) {
      const std::size_t begin = end > 9 ? end - 9 : 0;
      std::uint32_t limb = 0;
      for (std::size_t i = begin; i < end; ++i) {
        limb = limb * 10 + static_cast<std::uint32_t>(text[i] - '0');
      }
      number.limbs.push_back(limb);
      end = begin;
    }
    number.trim();
    return number;
  }

  // Restores the two rules the other methods count on: no leading zero limb, which lets
  // compare_magnitude go by limb count first, and no sign on zero, so "-0" equals "0".
  void trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    if (limbs.empty()) negative = false;
  }

  // The final carry is stored as a single limb, so the factor must not exceed BASE. With 60 the
  // carry is at most 59.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % BASE);
      carry = product / BASE;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    trim();
  }

  static int compare_magnitude(const BigWhole& a, const BigWhole& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t i = a.limbs.size(); i-- > 0;) {
      if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    }
    return 0;
  }

  void add(const BigWhole& other) {
    if (negative == other.negative || other.limbs.empty()) {
      // One limb more than the longer number leaves room for the last carry; trim drops it when
      // unused.
      limbs.resize(std::max(limbs.size(), other.limbs.size()) + 1, 0);
      std::uint32_t carry = 0;
      for (std::size_t i = 0; i < limbs.size(); ++i) {
        const std::uint32_t sum = limbs[i] + (i < other.limbs.size() ? other.limbs[i] : 0) + carry;
        limbs[i] = sum % BASE;
        carry = sum / BASE;
      }
      trim();
      return;
    }
    // Opposite signs: the larger magnitude less the smaller, with its sign.
    const bool this_larger = compare_magnitude(*this, other) >= 0;
    // Zero has no sign, so 0 plus -5 also comes here and takes its sign from the larger. For
    // "-1:30", -60 plus 30 leaves 30 with the minus sign.
    const BigWhole& large = this_larger ? *this : other;
    const BigWhole& small = this_larger ? other : *this;
    // Built apart from limbs because large or small refers to this very object and is still being
    // read.
    std::vector<std::uint32_t> difference(large.limbs.size(), 0);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < large.limbs.size(); ++i) {
      std::int64_t digit = std::int64_t{large.limbs[i]} - borrow -
                           (i < small.limbs.size() ? std::int64_t{small.limbs[i]} : 0);
      borrow = digit < 0 ? 1 : 0;
      if (digit < 0) digit += BASE;
      difference[i] = static_cast<std::uint32_t>(digit);
    }
    negative = large.negative;
    limbs = std::move(difference);
    trim();
  }
};

// A whole number as the search compares it: its value when 64 bits hold it,
// otherwise only the side it lies on, beyond every value a row can store.
struct Whole {
  std::int64_t value = 0;
  int beyond = 0;  // +1 above every stored value, -1 below, 0 exact
};

Whole to_whole(const BigWhole& number) {
  // 2^63 is the magnitude of the most negative value, 2^63 - 1 of the most
  // positive one.
  constexpr std::uint64_t LIMIT = std::uint64_t{1} << 63;
  const Whole outside{0, number.negative ? -1 : 1};
  std::uint64_t magnitude = 0;
  for (std::size_t i = number.limbs.size(); i-- > 0;) {
    // Tests magnitude * BASE + limb <= LIMIT without computing it, so the next line cannot wrap
    // around.
    if (magnitude > (LIMIT - number.limbs[i]) / BigWhole::BASE) return outside;
    magnitude = magnitude * BigWhole::BASE + number.limbs[i];
  }
  // 9223372036854775808 is thus outside when positive but fits when negative.
  if (magnitude > LIMIT - (number.negative ? 0 : 1)) return outside;
  if (!number.negative) return {static_cast<std::int64_t>(magnitude), 0};
  if (magnitude == LIMIT) return {std::numeric_limits<std::int64_t>::min(), 0};
  return {-static_cast<std::int64_t>(magnitude), 0};
}

// Optional sign and decimal digits of any length, white space around
// allowed; nothing for anything else.
std::optional<BigWhole> read_big_whole(std::string_view text) {
  text = trim_unicode_space(text);
  if (!has_whole_number_form(text)) return std::nullopt;
  return BigWhole::from_text(text);
}

std::optional<Whole> read_whole_number(std::string_view text) {
  const auto number = read_big_whole(text);
  if (!number) return std::nullopt;
  return to_whole(*number);
}

// A filter that must be a whole number: anything else makes the search fail.
Whole required_number(const std::string& text, const char* name,
                      std::string SearchFilters::*field) {
  if (const auto value = read_whole_number(text)) return *value;
  throw SearchError(std::string(name) + " \"" + text + "\" is not a whole number.",
                    SearchError::Reason::NOT_A_WHOLE_NUMBER, field);
}

// Parts split at `separator` that must all be whole numbers; nothing when the
// count differs or a part is no number (the filter is then skipped).
std::optional<std::vector<BigWhole>> split_numbers(std::string_view text, char separator,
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
  std::vector<BigWhole> numbers;
  for (const std::string_view part : parts) {
    auto number = read_big_whole(part);
    if (!number) return std::nullopt;
    numbers.push_back(std::move(*number));
  }
  return numbers;
}

// h × 60 + m, exact whatever the parts' size.
std::optional<Whole> minutes_of_day(const std::string& text) {
  auto parts = split_numbers(text, ':', 2);
  if (!parts) return std::nullopt;
  // Neither part is held to a clock's range: "1:75" gives 135, the same as "2:15".
  BigWhole minutes = std::move((*parts)[0]);
  minutes.multiply(60);
  minutes.add((*parts)[1]);
  return to_whole(minutes);
}

// Beyond every stored value: an infinity compares with every integer the way
// the number itself would.
using Parameter = std::variant<std::int64_t, double, std::string>;

Parameter parameter_of(const Whole& number) {
  // As a lower year bound, 99999999999999999999 becomes positive infinity and no stored year
  // reaches it; as an upper bound it excludes no stored number.
  if (number.beyond == 0) return number.value;
  return number.beyond > 0 ? std::numeric_limits<double>::infinity()
                           : -std::numeric_limits<double>::infinity();
}

constexpr const char* INDEX_DATABASE_PREFIX = "Index database: ";

}  // namespace

// Empty filters add no condition, and with no condition at all every chart is selected. A throw
// midway abandons the object, so conditions and parameters cannot be left out of step.
SearchQuery::SearchQuery(const SearchFilters& f) : notes_(f.notes) {
  std::vector<Parameter> parameters;
  bool first = true;
  const auto add = [&](const char* condition) {
    conditions_ += first ? " WHERE " : " AND ";
    conditions_ += condition;
    first = false;
  };
  const auto like = [](const std::string& text) { return "%" + text + "%"; };
  if (!f.year_from.empty()) {
    add("year >= ?");
    parameters.push_back(
        parameter_of(required_number(f.year_from, "The year", &SearchFilters::year_from)));
  }
  if (!f.year_to.empty()) {
    add("year <= ?");
    parameters.push_back(
        parameter_of(required_number(f.year_to, "The year", &SearchFilters::year_to)));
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
    // A date that is not three whole numbers adds no condition, whereas a bad year above throws.
    // The order is day, month, year: "14/3/1879" binds 14, 3 and 1879.
    if (const auto date = split_numbers(f.exact_date, '/', 3)) {
      add("day = ? AND month = ? AND year = ?");
      for (const BigWhole& part : *date) parameters.push_back(parameter_of(to_whole(part)));
    }
  }
  // A month or year given alone is ignored, even when it is no number. The month is read first, so
  // it is the one reported when both are bad.
  if (!f.month_search.empty() && !f.year_search.empty()) {
    const Whole month = required_number(f.month_search, "The month", &SearchFilters::month_search);
    const Whole year = required_number(f.year_search, "The year", &SearchFilters::year_search);
    add("month = ? AND year = ?");
    parameters.push_back(parameter_of(month));
    parameters.push_back(parameter_of(year));
  }
  if (!f.time_from.empty() && !f.time_to.empty()) {
    const auto from = minutes_of_day(f.time_from);
    const auto to = minutes_of_day(f.time_to);
    // Both ends count, and the start must not be later than the end: 22:00 to 23:30 binds 1320 and
    // 1410, while 23:00 to 01:00 binds 1380 and 60 and matches no row.
    if (from && to) {
      add("(hour * 60 + minute) BETWEEN ? AND ?");
      parameters.push_back(parameter_of(*from));
      parameters.push_back(parameter_of(*to));
    }
  }
  if (!f.notes.empty()) {
    if (trim_unicode_space(f.notes).empty()) {
      // FTS5 rejects a blank query as a syntax error; blank notes match no note.
      add("0");
    } else {
      // Notes live in a separate full-text table, tied to charts by fullpath. The filter's text is
      // itself the FTS5 query, so that syntax applies to it.
      add("fullpath IN (SELECT fullpath FROM notes_fts WHERE notes_fts MATCH ?)");
      parameters.emplace_back(f.notes);
    }
  }

  parameters_ = std::move(parameters);
}

void SearchQuery::bind(sqlite::Statement& query) const {
  // SQLite numbers its placeholders from 1.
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

// The two extra placeholders come after those of the filters, so the caller binds them last. Both
// ids are included, so neighbouring spans must not share one: 1 to 1000, then 1001 to 2000.
std::string SearchQuery::ranged(const char* what) const {
  return std::string("SELECT ") + what + " FROM charts" + conditions_ +
         (conditions_.empty() ? " WHERE " : " AND ") + "id BETWEEN ? AND ?";
}

// A failure is blamed on the notes text only when that filter is set and the statement was
// rejected; other failures pass on unchanged. Rows handed over before a failure are not taken
// back.
void SearchQuery::run(sqlite::Statement& query, const std::function<void()>& row) const {
  try {
    while (query.step()) row();
  } catch (const sqlite::Failure& error) {
    // FTS5 rejects a malformed query only when the statement runs.
    if (notes_.empty() || !error.rejected_statement()) throw;
    std::string_view detail = error.what();
    if (detail.starts_with(INDEX_DATABASE_PREFIX)) {
      detail.remove_prefix(std::string_view(INDEX_DATABASE_PREFIX).size());
    }
    throw SearchError(
        "The notes text \"" + notes_ + "\" could not be searched (" + error.what() + ").",
        SearchError::Reason::INVALID_NOTES_QUERY, &SearchFilters::notes, std::string(detail));
  }
}

std::vector<SearchRow> SearchQuery::rows(sqlite::Connection& connection) const {
  sqlite::Statement query =
      connection.prepare("SELECT filename, fullpath FROM charts" + conditions_);
  bind(query);
  std::vector<SearchRow> rows;
  run(query, [&] { rows.push_back({query.column_text(0), query.column_text(1)}); });
  return rows;
}

// Keeps a reference to the query, which must therefore outlive this object.
SearchQuery::InSpans::InSpans(const SearchQuery& query, sqlite::Connection& connection)
    : query_(query), statement_(connection.prepare(query.ranged("filename, fullpath"))) {}

void SearchQuery::InSpans::each(std::int64_t first_id, std::int64_t last_id,
                                const FoundChart& found) {
  // Resetting at the start lets the statement be used again even when the previous call ended in
  // an exception.
  statement_.reset();
  query_.bind(statement_);
  // With three filter parameters the span's ids go to placeholders 4 and 5.
  const int at = static_cast<int>(query_.parameters_.size());
  statement_.bind(at + 1, first_id).bind(at + 2, last_id);
  query_.run(statement_,
             [&] { found(statement_.column_text_view(0), statement_.column_text_view(1)); });
}

std::vector<SearchRow> search(Database& db, const SearchFilters& filters) {
  return SearchQuery(filters).rows(db.connection());
}

// An empty note yields an empty string, a missing one nothing. add_note can store several rows for
// one path; LIMIT 1 takes whichever comes first.
std::optional<std::string> lookup_note(Database& db, const std::string& fullpath) {
  sqlite::Statement query =
      db.connection().prepare("SELECT note_content FROM notes_fts WHERE fullpath = ? LIMIT 1");
  query.bind(1, fullpath);
  if (!query.step()) return std::nullopt;
  return query.column_text(0);
}

}  // namespace orvanel
