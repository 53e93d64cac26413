/*
 * Turns spreadsheet rows of birth details into charts, or holds a row back with the reasons
 * written out. First the headers are matched to fields and checked; the resulting column choice
 * then goes into the reading of each row. A row is read in a fixed order: name, date, time, place,
 * zone, final check, note, because the zone lookup needs the moment and the longitude found before
 * it. Bad cell text is thrown as an Error by the small parsers and caught in the row reader, which
 * adds it to the row's reason and reads on. The reader keeps its atlas and zone lookups between
 * rows.
 */
#include "import/birth_rows.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"

namespace orvanel {

namespace {

// One row of the field table: how a field is named to the user and which headers stand for it. The
// headers are tried in the order listed, so the most telling ones come first.
struct FieldInfo {
  BirthField field;
  // Must be lower case as written: choose_columns folds the typed key and compares it with this
  // text directly.
  const char* key;
  const char* label;
  // Headers as compared: folded, letters and digits only.
  std::vector<std::string_view> headers;
};

// The entries must stand in the order of BirthField, because field_key and field_label use the
// enum value as the index into this table. The table is built once, on the first call, and lives
// to the end of the program.
const std::array<FieldInfo, BIRTH_FIELD_COUNT>& field_table() {
  static const std::array<FieldInfo, BIRTH_FIELD_COUNT> TABLE = {{
      {BirthField::NAME,
       "name",
       "Name",
       {"name", "fullname", "clientname", "client", "person", "personname", "native", "nativename",
        "nameofperson", "nameofclient", "candidate", "candidatename"}},
      {BirthField::DATE,
       "date",
       "Date of birth",
       {"dateofbirth", "dob", "birthdate", "date", "birthday", "born", "dateborn", "birth"}},
      {BirthField::TIME,
       "time",
       "Time of birth",
       {"timeofbirth", "tob", "birthtime", "time", "timeborn"}},
      {BirthField::PLACE,
       "place",
       "Place",
       {"placeofbirth", "birthplace", "pob", "place", "city", "cityofbirth", "birthcity", "town",
        "townofbirth", "birthtown"}},
      {BirthField::STATE, "state", "State", {"state", "province", "region", "stateofbirth"}},
      {BirthField::COUNTRY,
       "country",
       "Country",
       {"country", "countryofbirth", "birthcountry", "nation"}},
      {BirthField::LATITUDE, "latitude", "Latitude", {"latitude", "lat"}},
      {BirthField::LONGITUDE, "longitude", "Longitude", {"longitude", "lon", "long", "lng"}},
      {BirthField::ZONE,
       "zone",
       "Zone",
       {"zone", "timezone", "tz", "utcoffset", "gmtoffset", "offset", "zoneoffset"}},
  }};
  return TABLE;
}

// Strips a header down to what the table compares: "Date of Birth" and "date-of-birth" both become
// "dateofbirth", and "Lat." becomes "lat". A header with no Latin letters or digits left after
// folding gives an empty key, which matches no field.
std::string header_key(std::string_view header) {
  std::string key;
  for (const char c : fold_name(header)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

std::size_t field_index(BirthField field) { return static_cast<std::size_t>(field); }

// The trimmed text of a field's cell. A field without a column and a row too short to reach its
// column both give empty text, so callers see one case for "not given".
std::string cell_of(const std::vector<std::string>& cells, const ColumnChoice& columns,
                    BirthField field) {
  const std::optional<std::size_t> column = columns[field_index(field)];
  if (!column || *column >= cells.size()) return {};
  return std::string(trim_unicode_space(cells[*column]));
}

// Lower case, to be compared with folded text; MONTH_NAMES holds the same months in the same order
// for messages.
constexpr std::array<const char*, 12> MONTHS = {"january",   "february", "march",    "april",
                                                "may",       "june",     "july",     "august",
                                                "september", "october",  "november", "december"};
constexpr std::array<const char*, 12> MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// 1 to 12 for a month's name or its first three letters ("Sept" too).
std::optional<int> month_named(std::string_view word) {
  const std::string folded = fold_name(word);
  for (std::size_t m = 0; m < MONTHS.size(); ++m) {
    const std::string_view name = MONTHS[m];
    // The first three letters differ for all twelve months, so a three-letter word can match one
    // month at most. Index 8 is September, whose four-letter short form needs its own test.
    if (folded == name || (folded.size() == 3 && name.substr(0, 3) == folded) ||
        (m == 8 && folded == "sept")) {
      return static_cast<int>(m + 1);
    }
  }
  return std::nullopt;
}

// Empty text is not a number here, so an empty part is refused instead of being read as 0.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only and doesn't check for overflow. The callers test the characters and allow
// four digits at most before they call it.
int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The month must be 1 to 12, since it indexes the table. By the leap rule February has 29 days in
// 2000, which divides by 400, but 28 in 1900, which divides by 100 and not by 400.
int days_in_month(int year, int month) {
  constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) of "\"" + text.
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

// Four digits are taken as the year itself; two digits are added to the century of the rules, so
// "90" with 1900 gives 1990. One or three digits are refused. The whole date in `text` serves the
// messages.
int year_of(std::string_view digits, std::string_view text, const ImportRules& rules) {
  if (digits.size() == 4) return number(digits);
  if (digits.size() == 2) {
    if (!rules.century) {
      throw Error("The date " + quoted(text) +
                  " has a two-digit year; say which hundred years it is in (--century 1900).");
    }
    return *rules.century + number(digits);
  }
  throw Error("The date " + quoted(text) + " has no year of four digits.");
}

constexpr const char* DATE_FORMS =
    "31/12/1990, 31.12.1990, 1990-12-31, 31-Dec-1990 or 31 December 1990";

}  // namespace

const char* field_key(BirthField field) { return field_table()[field_index(field)].key; }
const char* field_label(BirthField field) { return field_table()[field_index(field)].label; }

ColumnChoice find_columns(const std::vector<std::string>& header) {
  ColumnChoice columns;
  std::vector<std::string> keys;
  for (const std::string& name : header) keys.push_back(header_key(name));
  // Each field takes the column of its most telling header ("Date of birth"
  // before "Date"), and a column serves one field only.
  std::vector<bool> taken(header.size(), false);
  for (const FieldInfo& info : field_table()) {
    for (const std::string_view wanted : info.headers) {
      // Finds the first column with this header. If two columns share a header, the later one
      // stays unread by the field and goes into the note.
      const auto found = std::find(keys.begin(), keys.end(), wanted);
      if (found == keys.end()) continue;
      const auto column = static_cast<std::size_t>(found - keys.begin());
      // If two fields ever list the same header, the field earlier in the table keeps the column
      // and the later one goes on to its next header.
      if (taken[column]) continue;
      columns[field_index(info.field)] = column;
      taken[column] = true;
      break;
    }
  }
  return columns;
}

// Starts from the columns found by header and lets each pair override them in the order written,
// so a later pair wins over an earlier one. Fields no pair names keep the column found for them,
// unless a pair gives that column to another field.
ColumnChoice choose_columns(const std::vector<std::string>& header, std::string_view pairs_text) {
  ColumnChoice columns = find_columns(header);
  std::size_t start = 0;
  // The last pair ends at the end of the text, which puts `start` one past it and ends the loop.
  // Empty text and a trailing comma give an empty pair, which is skipped.
  while (start <= pairs_text.size()) {
    std::size_t end = pairs_text.find(',', start);
    if (end == std::string_view::npos) end = pairs_text.size();
    const std::string_view pair = trim_unicode_space(pairs_text.substr(start, end - start));
    start = end + 1;
    if (pair.empty()) continue;
    // The pair is split at its first equals sign, so a header may contain one itself. It can't
    // contain a comma, which has already ended the pair.
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      throw Error("--columns takes field=Header pairs, such as name=Client,date=DOB; " +
                  quoted(pair) + " has no \"=\".");
    }
    const std::string key = fold_name(trim_unicode_space(pair.substr(0, equals)));
    const std::string_view wanted = trim_unicode_space(pair.substr(equals + 1));
    const auto info = std::find_if(field_table().begin(), field_table().end(),
                                   [&](const FieldInfo& f) { return key == f.key; });
    if (info == field_table().end()) {
      throw Error("--columns: " + quoted(key) +
                  " is no field; the fields are name, date, time, place, state, country, "
                  "latitude, longitude and zone.");
    }
    // Compared through fold_name alone, without the stripping header_key does: the user names a
    // header as the file writes it. The first column that matches is taken.
    const std::string wanted_folded = fold_name(wanted);
    std::optional<std::size_t> column;
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (fold_name(header[i]) == wanted_folded) {
        column = i;
        break;
      }
    }
    if (!column) throw Error("--columns: the file has no column headed " + quoted(wanted) + ".");
    // A column named for one field leaves any other it was found for.
    for (std::optional<std::size_t>& other : columns) {
      // For "place=Birth" where the date had found the column "Birth", the date is left with no
      // column, and check_columns then reports it as missing. The reset comes before the
      // assignment below, which would otherwise be undone.
      if (other == column) other.reset();
    }
    columns[field_index(info->field)] = column;
  }
  return columns;
}

// Collects what is missing before it throws, so one message names it all. State, country and zone
// are not asked for, since a row can be read without them.
void check_columns(const ColumnChoice& columns, const ImportRules& rules) {
  const auto has = [&](BirthField field) { return columns[field_index(field)].has_value(); };
  std::vector<std::string> missing;
  if (!has(BirthField::NAME)) missing.push_back("the name (--columns name=HEADER)");
  if (!has(BirthField::DATE)) missing.push_back("the date of birth (--columns date=HEADER)");
  if (!has(BirthField::TIME) && !rules.default_time) {
    missing.push_back("the time of birth (--columns time=HEADER, or --default-time HH:MM)");
  }
  // A place column is needed unless both coordinates have one; a latitude alone fixes no point.
  if (!has(BirthField::PLACE) && !(has(BirthField::LATITUDE) && has(BirthField::LONGITUDE))) {
    missing.push_back("the place of birth (--columns place=HEADER)");
  }
  if (missing.empty()) return;
  std::string text = "No column holds ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Three missing items read "a, b or c", and two read "a or b".
    if (i > 0) text += i + 1 == missing.size() ? " or " : ", ";
    text += missing[i];
  }
  throw Error(text + ".");
}

// Columns without a header are named by their position counted from 1, the same name
// BirthRowReader::read gives them in the note.
std::vector<std::string> note_columns(const std::vector<std::string>& header,
                                      const ColumnChoice& columns) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (std::find(columns.begin(), columns.end(), std::optional(i)) != columns.end()) continue;
    names.push_back(header[i].empty() ? "Column " + std::to_string(i + 1) : header[i]);
  }
  return names;
}

// Splits the text into three parts and decides which is day, month and year: by the place of a
// month's name if there is one, else by a leading four-digit year, else by the date order of the
// rules. The parts are then checked as a calendar date.
CivilDate read_birth_date(std::string_view text, const ImportRules& rules) {
  text = trim_unicode_space(text);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The end of the text is tested first, so text[i] is not read past it. Runs of separators make
    // no empty parts, so "December 31, 1990" with its comma and space still gives three.
    if (i == text.size() || std::string_view("/.- ,").find(text[i]) != std::string_view::npos) {
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Builds the error without throwing it; the callers write `throw refuse()`, so the compiler sees
  // that the path ends there.
  const auto refuse = [&] {
    return Error("The date " + quoted(text) + " is not written as " + DATE_FORMS + ".");
  };
  if (parts.size() != 3) throw refuse();
  CivilDate date;
  std::optional<std::size_t> named;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!all_digits(parts[i])) {
      // One part at most may be a word, the month; a weekday beside it is refused.
      if (named) throw refuse();
      named = i;
    }
  }
  if (named) {
    const std::optional<int> month = month_named(parts[*named]);
    if (!month) throw refuse();
    date.month = *month;
    std::string_view day;
    std::string_view year;
    if (*named == 0) {  // December 31, 1990
      day = parts[1];
      year = parts[2];
    } else if (*named == 1 && parts[0].size() == 4) {  // 1990-Dec-31
      year = parts[0];
      day = parts[2];
    } else if (*named == 1) {  // 31 December 1990
      day = parts[0];
      year = parts[2];
    } else {
      throw refuse();
    }
    // Checked before number() is called, which keeps its input short. The year's length is checked
    // in year_of.
    if (day.size() > 2) throw refuse();
    date.day = number(day);
    date.year = year_of(year, text, rules);
  } else {
    for (const std::string_view part : parts) {
      // Keeps number() within four digits, since some parts below are converted before their exact
      // length is tested.
      if (part.size() > 4) throw refuse();
    }
    // A year of four digits first is always year, month, day.
    const bool year_first = parts[0].size() == 4 || rules.date_order == DateOrder::YMD;
    // With the YMD order a two-digit year may come first too: "90-12-31" is 1990-12-31 when the
    // century is 1900.
    if (year_first) {
      date.year = year_of(parts[0], text, rules);
      date.month = number(parts[1]);
      date.day = number(parts[2]);
      if (parts[1].size() > 2 || parts[2].size() > 2) throw refuse();
    } else {
      if (parts[0].size() > 2 || parts[1].size() > 2) throw refuse();
      // YMD was handled above, so the order is DMY or MDY here. For 12/31/1990 under MDY the day
      // is the second part, 31, and the month the first, 12.
      const bool day_first = rules.date_order == DateOrder::DMY;
      date.day = number(parts[day_first ? 0 : 1]);
      date.month = number(parts[day_first ? 1 : 0]);
      date.year = year_of(parts[2], text, rules);
    }
  }
  // Reached by "0000", or by "00" when the century is 0.
  if (date.year < 1) throw Error("The date " + quoted(text) + " has no year 0.");
  // Must come before days_in_month and MONTH_NAMES, which both use month - 1 as an index. The hint
  // about the date order is left out when the month was named, as the order had no part in it.
  if (date.month < 1 || date.month > 12) {
    throw Error("The date " + quoted(text) + " has no month " + std::to_string(date.month) +
                (named ? std::string(".") : " (read day, month and year as --date-order says)."));
  }
  const int days = days_in_month(date.year, date.month);
  // 31/02/1990 is refused with "February 1990 has 28 days", and 29/02 passes in leap years.
  if (date.day < 1 || date.day > days) {
    throw Error("The date " + quoted(text) +
                " does not exist: " + MONTH_NAMES[static_cast<std::size_t>(date.month - 1)] + " " +
                std::to_string(date.year) + " has " + std::to_string(days) + " days.");
  }
  return date;
}

// Stricter than read_birth_time: colons only, no am or pm, and nothing returned instead of an
// error with a reason.
std::optional<TimeOfDay> read_clock_time(std::string_view text) {
  text = trim_unicode_space(text);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ':') {
      // Empty parts are kept here, so "14::30" and "14:30:" fail the tests below.
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || parts[0].size() > 2) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The hour may have one digit, minutes and seconds must have two: "9:05" is read, "9:5" is
    // not.
    if (!all_digits(parts[i]) || (i > 0 && parts[i].size() != 2)) return std::nullopt;
  }
  TimeOfDay time{number(parts[0]), number(parts[1]), parts.size() == 3 ? number(parts[2]) : 0};
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
  return time;
}

// Takes the am or pm off the end, splits the rest at colons or dots, and turns a 12-hour time into
// a 24-hour one.
TimeOfDay read_birth_time(std::string_view text) {
  text = trim_unicode_space(text);
  const auto refuse = [&] {
    return Error("The time " + quoted(text) +
                 " is not written as 14:30, 2:30 PM, 14.30 or 14:30:15.");
  };
  std::string folded = fold_name(text);
  // Makes "2:30 PM" and "2:30pm" the same text before the ending is looked for.
  std::erase(folded, ' ');
  // am, pm, a.m., p.m. at the end.
  std::optional<bool> afternoon;
  for (const auto& [suffix, pm] : {std::pair{"a.m.", false}, std::pair{"p.m.", true},
                                   std::pair{"am", false}, std::pair{"pm", true}}) {
    // The ending has to go before the split, because the dots in "p.m." would otherwise count as
    // separators.
    if (folded.ends_with(suffix)) {
      afternoon = pm;
      folded.resize(folded.size() - std::string_view(suffix).size());
      break;
    }
  }
  std::vector<std::string> parts(1);
  for (const char c : folded) {
    if (c == ':' || c == '.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  // A bare number is a time only with am or pm: "2 PM" is read, "14" is refused.
  if (parts.size() > 3 || (parts.size() == 1 && !afternoon)) throw refuse();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Minutes and seconds need two digits, so "2.5" is refused and not taken for half past two or
    // five past two.
    if (!all_digits(parts[i]) || parts[i].size() > 2 || (i > 0 && parts[i].size() != 2)) {
      throw refuse();
    }
  }
  TimeOfDay time{number(parts[0]), parts.size() > 1 ? number(parts[1]) : 0,
                 parts.size() > 2 ? number(parts[2]) : 0};
  if (afternoon) {
    // Refuses 0 and 13 or more beside am or pm, so "14:30 PM" is an error and is not quietly read
    // as 14:30.
    if (time.hour < 1 || time.hour > 12) {
      throw Error("The time " + quoted(text) + " has no hour " + std::to_string(time.hour) +
                  " on a 12-hour clock.");
    }
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12
    // and 2 PM gives 14.
    time.hour = time.hour % 12 + (*afternoon ? 12 : 0);
  }
  if (time.hour > 23 || time.minute > 59 || time.second > 59) {
    throw Error("The time " + quoted(text) + " is not a time of day (00:00 to 23:59:59).");
  }
  return time;
}

// The atlas must not be null, as the lookups dereference it. Holding it as a shared pointer keeps
// it alive as long as the cached places found in it.
BirthRowReader::BirthRowReader(std::shared_ptr<const Atlas> atlas, std::string zoneinfo_folder,
                               ImportRules rules)
    : atlas_(std::move(atlas)), zoneinfo_folder_(std::move(zoneinfo_folder)), rules_(rules) {}

// Keyed by the query text exactly as given, and a search that finds nothing is kept too. This and
// the two lookups below write to mutable maps without a lock though they are const, so one reader
// must not be used by two threads at once. The references stay valid as the maps grow, since
// std::map doesn't move its entries.
const std::vector<const Place*>& BirthRowReader::places_named(const std::string& text) const {
  const auto found = places_.find(text);
  if (found != places_.end()) return found->second;
  return places_.emplace(text, find_places(*atlas_, text)).first->second;
}

const ZoneHistory& BirthRowReader::zone_named(const std::string& name) const {
  const auto found = zones_.find(name);
  if (found != zones_.end()) return found->second;
  // The file is read before anything is stored, so if reading throws, no entry is left behind and
  // the next row with this zone tries again.
  return zones_.emplace(name, read_zone_history(zoneinfo_folder_, name)).first->second;
}

// At most three names, joined by "; " for the message about a place the atlas doesn't have.
const std::string& BirthRowReader::nearest_names(const std::string& text) const {
  const auto found = nearest_.find(text);
  if (found != nearest_.end()) return found->second;
  std::string names;
  for (const std::string& name : nearest_place_names(*atlas_, text, 3)) {
    names += (names.empty() ? "" : "; ") + name;
  }
  return nearest_.emplace(text, std::move(names)).first->second;
}

namespace {

// The places a name could mean: the most populous, and each other of at
// least a tenth of its people in another state or country. Towns of one name
// in one state, or far smaller ones elsewhere, are no real doubt.
std::vector<const Place*> rivals(const std::vector<const Place*>& found) {
  std::vector<const Place*> kept;
  if (found.empty()) return kept;
  // Relies on the list coming with the most populous place first.
  const Place& first = *found.front();
  kept.push_back(&first);
  for (std::size_t i = 1; i < found.size(); ++i) {
    const Place& other = *found[i];
    // Against a first place of 5,000,000 people, one of 400,000 is dropped (4,000,000 is less) and
    // one of 500,000 stays. Multiplying avoids the rounding of a whole-number division by ten.
    if (other.population * 10 < first.population) continue;
    // Compared with each place kept so far, not just the first, so two towns of one name in a
    // second state count once.
    const bool elsewhere = std::none_of(kept.begin(), kept.end(), [&](const Place* k) {
      return k->state == other.state && k->country_code == other.country_code;
    });
    if (elsewhere) kept.push_back(&other);
  }
  return kept;
}

// Adding a reason is what holds a row, since BirthRow::held() tests whether this text is empty.
// Several reasons are joined into one line of sentences.
void add_reason(std::string& reason, const std::string& more) {
  if (!reason.empty()) reason += " ";
  reason += more;
}

// Writes "Header: value" with CR LF line ends: a value of two lines gives two lines in the note,
// and the header stands on the first.
std::string note_line(std::string_view header, std::string_view value) {
  std::string line = std::string(header) + ": ";
  // A value's own line breaks stay, in the note's line ends.
  const std::string text = normalize_line_ends(value);
  for (const char c : text) {
    if (c == '\n') {
      line += "\r\n";
    } else {
      line += c;
    }
  }
  return line + "\r\n";
}

}  // namespace

// Reads on after a problem, so the reason tells the user everything found wrong at once.
// `moment_known` and `place_known` record whether the chart's date, time and coordinates are real,
// and the zone is looked up only when both hold. `mend` carries the user's choices when a held row
// is read again.
BirthRow BirthRowReader::read(const std::vector<std::string>& header,
                              const std::vector<std::string>& cells, std::size_t row_number,
                              const ColumnChoice& columns, const RowMend& mend) const {
  BirthRow row;
  row.row_number = row_number;
  row.cells = cells;
  NewChart& chart = row.chart;
  const auto cell = [&](BirthField field) { return cell_of(cells, columns, field); };

  chart.name = cell(BirthField::NAME);
  if (chart.name.empty()) add_reason(row.reason, "The name is empty.");

  bool moment_known = true;
  const std::string date_text = cell(BirthField::DATE);
  if (date_text.empty()) {
    add_reason(row.reason, "There is no date of birth.");
    moment_known = false;
  } else {
    try {
      const CivilDate date = read_birth_date(date_text, rules_);
      chart.year = date.year;
      chart.month = date.month;
      chart.day = date.day;
    } catch (const Error& error) {
      add_reason(row.reason, error.what());
      moment_known = false;
    }
  }
  const std::string time_text = cell(BirthField::TIME);
  // The default time fills an empty cell only; a time that is written but can't be read still
  // holds the row.
  if (time_text.empty() && rules_.default_time) {
    chart.hour = rules_.default_time->hour;
    chart.minute = rules_.default_time->minute;
    chart.second = rules_.default_time->second;
    row.time_unknown = true;
  } else if (time_text.empty()) {
    add_reason(row.reason,
               "There is no time of birth; it is imported only with a default time "
               "(--default-time HH:MM).");
    moment_known = false;
  } else {
    try {
      const TimeOfDay time = read_birth_time(time_text);
      chart.hour = time.hour;
      chart.minute = time.minute;
      chart.second = time.second;
    } catch (const Error& error) {
      add_reason(row.reason, error.what());
      moment_known = false;
    }
  }

  // Where: typed coordinates, else the atlas.
  const std::string place_text = cell(BirthField::PLACE);
  const std::string state_text = cell(BirthField::STATE);
  const std::string country_text = cell(BirthField::COUNTRY);
  const std::string lat_text = cell(BirthField::LATITUDE);
  const std::string lon_text = cell(BirthField::LONGITUDE);
  const std::string zone_text = cell(BirthField::ZONE);
  std::string zone_name;
  bool place_known = true;
  // One filled coordinate is enough to leave the atlas search by name, and then both must be
  // finite numbers. The place and country cells are then copied into the chart as typed.
  if (!lat_text.empty() || !lon_text.empty()) {
    const std::optional<double> lat = parse_decimal_number(lat_text);
    const std::optional<double> lon = parse_decimal_number(lon_text);
    if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) {
      add_reason(row.reason, "The latitude " + quoted(lat_text) + " and longitude " +
                                 quoted(lon_text) +
                                 " are not both numbers of degrees (north and east positive).");
      place_known = false;
    } else {
      chart.lat = *lat;
      // The chart counts longitude positive to the west and the cells positive to the east, so
      // 80.25 becomes -80.25.
      chart.lon_west = 0.0 - *lon;  // a longitude of 0 stays 0, not -0
      chart.place = place_text;
      chart.country = country_text;
      // The sign becomes a letter: -33.9 and 151.2 are shown as "33.9 S, 151.2 E".
      row.place_shown = format_shortest(std::fabs(*lat)) + (*lat < 0 ? " S, " : " N, ") +
                        format_shortest(std::fabs(*lon)) + (*lon < 0 ? " W" : " E");
      // A typed zone makes the nearest place unnecessary, so it is searched for only when the zone
      // must come from the atlas.
      if (zone_text.empty()) {
        const Place* nearest = nearest_place(*atlas_, *lat, *lon);
        if (nearest == nullptr) {
          add_reason(row.reason, "The atlas has no places to take the zone from; give a Zone.");
          place_known = false;
        } else {
          zone_name = nearest->zone;
        }
      }
    }
  } else if (place_text.empty()) {
    add_reason(row.reason, "There is no place of birth.");
    place_known = false;
  } else {
    // "City" with the state and country columns; a place written "City,
    // Country" is taken as written.
    std::string query = place_text;
    if (place_text.find(',') == std::string::npos) {
      if (!state_text.empty()) query += ", " + state_text;
      if (!country_text.empty()) query += ", " + country_text;
    }
    // `mend.place` is an index into this filtered list, and row.candidates is filled in the same
    // order, so the position the user picks there fits here when the row is read again.
    const std::vector<const Place*> found = rivals(places_named(query));
    const Place* place = nullptr;
    if (found.empty()) {
      add_reason(row.reason, "The atlas has no place " + quoted(query) +
                                 ". The nearest names: " + nearest_names(query) + ".");
      place_known = false;
    } else if (found.size() == 1) {
      place = found.front();
    } else if (mend.place && *mend.place < found.size()) {
      place = found[*mend.place];
    } else {
      std::string names;
      for (const Place* candidate : found) {
        names += (names.empty() ? " " : "; ") + place_label(*candidate);
        // Stored as copies, so the row doesn't depend on the atlas staying alive.
        row.candidates.push_back(*candidate);
      }
      add_reason(row.reason, "The place " + quoted(query) + " could be any of" + names +
                                 " (give its state or country).");
      place_known = false;
    }
    if (place != nullptr) {
      // The candidates are listed for a settled place too, so a choice made earlier can still be
      // seen among the others and changed.
      for (const Place* candidate : found) row.candidates.push_back(*candidate);
      chart.lat = place->lat;
      chart.lon_west = 0.0 - place->lon;
      // The atlas's own spelling replaces the typed one in the chart.
      chart.place = place->name;
      chart.country = place->country;
      row.place_shown = place_label(*place);
      zone_name = place->zone;
    }
  }

  std::optional<std::int64_t> offset;
  // A typed offset wins over the zone of the place, and no clock change is looked for then. If it
  // can't be read, the row is held; the place's zone is not used instead.
  if (!zone_text.empty()) {
    offset = parse_utc_offset(zone_text);
    if (!offset) {
      add_reason(row.reason,
                 "The zone " + quoted(zone_text) + " is not written ±HH:MM east of Greenwich.");
    } else {
      row.zone_shown = "UTC" + format_utc_offset(*offset) + " (as given)";
    }
  } else if (moment_known && place_known) {
    try {
      // zone_at_birth takes the longitude positive to the east, so the chart's value is turned
      // back.
      const LocalTimeZone local =
          zone_at_birth(zone_named(zone_name), chart.year, chart.month, chart.day, chart.hour,
                        chart.minute, chart.second, 0.0 - chart.lon_west);
      row.doubt = clock_time_doubt(local, zone_name, chart.year, chart.month, chart.day, chart.hour,
                                   chart.minute, chart.second);
      if (!row.doubt) {
        offset = local.first.utc_offset;
        row.zone_shown = zone_offset_words(local.first) + " (" + zone_name + ")";
      } else if (mend.utc_offset && (*mend.utc_offset == row.doubt->offsets[0] ||
                                     *mend.utc_offset == row.doubt->offsets[1])) {
        offset = mend.utc_offset;
        const bool second =
            *offset == row.doubt->offsets[1] && row.doubt->offsets[0] != row.doubt->offsets[1];
        row.zone_shown = zone_offset_words(second ? local.second : local.first) + " (" + zone_name +
                         ", as chosen)";
      } else {
        add_reason(row.reason, row.doubt->what + " Give its zone in a Zone column: " +
                                   format_utc_offset(row.doubt->offsets[0]) + " or " +
                                   format_utc_offset(row.doubt->offsets[1]) + ".");
      }
    } catch (const Error& error) {
      add_reason(row.reason, error.what());
    }
  }
  // Seconds east become hours west: +05:30 is 19800 seconds and gives -5.5. Where no offset was
  // found, a reason has been added above, so the unset value belongs to a held row.
  if (offset) chart.tz_west = -static_cast<double>(*offset) / 3600;

  // Only a row with no reason so far has a whole chart to check; a failure here holds it like the
  // others.
  if (!row.held()) {
    try {
      check_new_chart(chart);
    } catch (const Error& error) {
      add_reason(row.reason, error.what());
    }
  }

  // The columns no field reads go into the note.
  std::vector<bool> used(std::max(header.size(), cells.size()), false);
  for (const std::optional<std::size_t>& column : columns) {
    if (column && *column < used.size()) used[*column] = true;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string_view value = trim_unicode_space(cells[i]);
    if (used[i] || value.empty()) continue;
    // A cell beyond the header, or under an empty one, is labelled by its position counted from 1,
    // so its text isn't lost.
    const std::string name =
        i < header.size() && !header[i].empty() ? header[i] : "Column " + std::to_string(i + 1);
    row.note += note_line(name, value);
  }
  // Records in the chart's note that the time was assumed, for example "Time of birth: not known;
  // 12:00 was taken for it".
  if (row.time_unknown) {
    row.note +=
        note_line("Time of birth", "not known; " + format_integer(chart.hour, 2) + ":" +
                                       format_integer(chart.minute, 2) + " was taken for it");
  }
  return row;
}

}  // namespace orvanel
