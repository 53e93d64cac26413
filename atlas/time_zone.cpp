/*
 * Works out which UTC offset a zone had at a UTC moment or at a local clock reading, from binary
 * TZif data. read_zone_history decodes a file once, through a byte cursor, into a ZoneHistory.
 * offset_at searches that history's sorted changes and, past the last one, parses the zone's rule
 * text and computes from it. zone_at_local_time runs the other way: it tries candidate offsets and
 * keeps those that offset_at confirms, and zone_at_birth and clock_time_doubt build on its result.
 * Offsets count seconds east throughout, while the rule text counts west and is negated on
 * parsing.
 */
#include "atlas/time_zone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/error.h"
#include "base/file_system.h"
#include "base/floor_division.h"
#include "base/numbers.h"

namespace orvanel {

namespace {

constexpr std::int64_t DAY = 86400;

bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned days_in_month(std::int64_t year, unsigned month) {
  // The month must be 1 to 12, since it indexes the table directly; RuleReader::date has checked
  // that range before local_moment asks.
  constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

// The Gregorian year that holds a day counted from 1970-01-01.
std::int64_t year_of_day(std::int64_t days) {
  // Moves the zero day to 0000-03-01. With years that start in March the leap day comes last, so
  // it never shifts the months before it.
  const std::int64_t z = days + 719468;
  // An era is 400 years, or 146097 days, after which the calendar repeats. Floor division keeps
  // the day within the era at zero or more for early dates too.
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. For day 0 the day of the era is 135080, so
  // this is (135080 - 92 + 3 - 0) / 365 = 369.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February, which belong to the next
  // civil year. Day 0 gives doy 306 and mp 10, hence 369 + 1600 + 1 = 1970.
  const std::int64_t mp = (5 * doy + 2) / 153;
  return yoe + era * 400 + (mp >= 10 ? 1 : 0);
}

// A forward cursor over big-endian file data. Every read checks the remaining length through need,
// so a short file ends in an Error and not in a read past the end. It holds a view and a
// reference, so the data and the name must outlive it.
class Bytes {
 public:
  Bytes(std::string_view data, const std::string& name) : data_(data), name_(name) {}

  void need(std::size_t count) const {
    // pos_ never passes the size, so the subtraction can't wrap; adding count to pos_ instead
    // could overflow for a huge count.
    if (data_.size() - pos_ < count)
      throw Error("The time-zone file of " + name_ + " is cut short");
  }
  std::int64_t signed_number(std::size_t width) {
    need(width);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value = (value << 8) | static_cast<unsigned char>(data_[pos_ + i]);
    }
    pos_ += width;
    // Narrowing to 32 bits first restores the sign: the bytes FF FF FF FF become -1, not
    // 4294967295. An 8-byte value already fills the variable.
    if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
  }
  std::size_t count() {
    const std::int64_t value = signed_number(4);
    // The upper bound also keeps the block sizes that read_zone_history multiplies out, and the
    // memory it reserves, within reason.
    if (value < 0 || value > 1'000'000)
      throw Error("The time-zone file of " + name_ + " is damaged");
    return static_cast<std::size_t>(value);
  }
  unsigned char byte() {
    need(1);
    return static_cast<unsigned char>(data_[pos_++]);
  }
  std::string_view take(std::size_t count) {
    need(count);
    const std::string_view part = data_.substr(pos_, count);
    pos_ += count;
    return part;
  }
  void skip(std::size_t count) { take(count); }
  std::string_view rest() const { return data_.substr(pos_); }

 private:
  std::string_view data_;
  const std::string& name_;
  std::size_t pos_ = 0;
};

// The counts that give the size of each block after a header. They are kept because the blocks
// carry no lengths of their own.
struct Header {
  char version = 0;
  std::size_t utc_flags = 0, standard_flags = 0, leaps = 0, changes = 0, types = 0, chars = 0;
};

Header read_header(Bytes& in, const std::string& name) {
  if (in.take(4) != "TZif") throw Error("The time-zone file of " + name + " is no TZif file");
  Header header;
  header.version = static_cast<char>(in.byte());
  // Fifteen reserved bytes stand between the version and the counts.
  in.skip(15);
  // The six counts must be read in this order, which is their order in the file; swapping two
  // would misplace every later block.
  header.utc_flags = in.count();
  header.standard_flags = in.count();
  header.leaps = in.count();
  header.changes = in.count();
  header.types = in.count();
  header.chars = in.count();
  // offset_at falls back on the first type for moments before the first change, so at least one
  // must exist.
  if (header.types == 0) throw Error("The time-zone file of " + name + " has no local time types");
  return header;
}

// ---- POSIX TZ text ("EST5EDT,M3.2.0,M11.1.0"), for times after the last change.

struct RuleDate {
  enum class Form { MONTH_WEEK_DAY, JULIAN_NO_LEAP, DAY_OF_YEAR } form = Form::MONTH_WEEK_DAY;
  unsigned month = 0, week = 0, weekday = 0, day = 0;
  // The default is 02:00, used when the text gives no "/time". A given time may be negative or
  // beyond 24 hours, which moves the switch to another day.
  std::int64_t time = 7200;  // seconds after local midnight
};

// An empty summer means standard time all year; start and end then hold only defaults and must not
// be used.
struct Rule {
  ZoneOffset standard;
  std::optional<ZoneOffset> summer;
  RuleDate start, end;
};

// A cursor over the rule text. take moves on only when the character matches, but the readers that
// return nothing may already have moved, so a caller has to give up on the first failure and not
// try another reading.
class RuleReader {
 public:
  explicit RuleReader(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::optional<std::string> name() {
    const std::size_t begin = pos_;
    // The bracketed form allows digits and signs in a name: "<+0530>-5:30" yields "+0530". Since
    // begin points at the bracket, the name starts one further on.
    if (take('<')) {
      const std::size_t close = text_.find('>', pos_);
      if (close == std::string_view::npos) return std::nullopt;
      pos_ = close + 1;
      return std::string(text_.substr(begin + 1, close - begin - 1));
    }
    while (pos_ < text_.size() && ((text_[pos_] >= 'A' && text_[pos_] <= 'Z') ||
                                   (text_[pos_] >= 'a' && text_[pos_] <= 'z'))) {
      ++pos_;
    }
    if (pos_ - begin < 3) return std::nullopt;
    return std::string(text_.substr(begin, pos_ - begin));
  }
  std::optional<unsigned> number() {
    const std::size_t begin = pos_;
    unsigned value = 0;
    // The limit on value stops the loop at six significant digits, so it can't overflow; digits
    // beyond that stay unread.
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && value < 100000) {
      value = value * 10 + static_cast<unsigned>(text_[pos_++] - '0');
    }
    if (pos_ == begin) return std::nullopt;
    return value;
  }
  // [+-]hh[:mm[:ss]] in seconds.
  std::optional<std::int64_t> clock() {
    const bool negative = take('-');
    if (!negative) take('+');
    const std::optional<unsigned> hours = number();
    if (!hours) return std::nullopt;
    std::int64_t seconds = std::int64_t{*hours} * 3600;
    if (take(':')) {
      const std::optional<unsigned> minutes = number();
      if (!minutes) return std::nullopt;
      seconds += std::int64_t{*minutes} * 60;
      if (take(':')) {
        const std::optional<unsigned> secs = number();
        if (!secs) return std::nullopt;
        seconds += *secs;
      }
    }
    // The sign covers the whole time, so "-4:30" is -16200 seconds, not minus four hours plus
    // thirty minutes.
    return negative ? -seconds : seconds;
  }
  std::optional<RuleDate> date() {
    RuleDate date;
    if (take('M')) {
      const std::optional<unsigned> month = number();
      if (!month || !take('.')) return std::nullopt;
      const std::optional<unsigned> week = number();
      if (!week || !take('.')) return std::nullopt;
      const std::optional<unsigned> weekday = number();
      // The month must fit the table in days_in_month. Week 5 stands for the last such weekday of
      // the month, and weekday 0 is Sunday.
      if (!weekday || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *weekday > 6) {
        return std::nullopt;
      }
      date.month = *month;
      date.week = *week;
      date.weekday = *weekday;
    } else {
      date.form = take('J') ? RuleDate::Form::JULIAN_NO_LEAP : RuleDate::Form::DAY_OF_YEAR;
      const std::optional<unsigned> day = number();
      // "J" days run from 1 to 365 and plain ones from 0 to 365, so zero is refused only after a
      // "J".
      if (!day || *day > 365 || (date.form == RuleDate::Form::JULIAN_NO_LEAP && *day == 0)) {
        return std::nullopt;
      }
      date.day = *day;
    }
    if (take('/')) {
      const std::optional<std::int64_t> time = clock();
      if (!time) return std::nullopt;
      date.time = *time;
    }
    return date;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Returns nothing unless the whole text fits, so offset_at never works from a half-read rule.
// "EST5EDT,M3.2.0,M11.1.0" gives -18000 as standard and -14400 as summer offset.
std::optional<Rule> parse_rule(std::string_view text) {
  RuleReader in(text);
  Rule rule;
  const std::optional<std::string> standard_name = in.name();
  const std::optional<std::int64_t> standard_west = standard_name ? in.clock() : std::nullopt;
  if (!standard_west) return std::nullopt;
  // The text counts hours west as positive, so the sign turns here: "EST5" is -18000 and
  // "IST-5:30" is +19800.
  rule.standard = {-*standard_west, false, *standard_name};
  if (in.at_end()) return rule;
  const std::optional<std::string> summer_name = in.name();
  if (!summer_name) return std::nullopt;
  // Summer time is one hour ahead of standard unless the text gives its own offset.
  std::int64_t summer_offset = rule.standard.utc_offset + 3600;
  // The test itself consumes the comma. "EDT," goes straight on to the dates with the default
  // offset, while "EDT4," enters the branch to read the offset and then needs its comma.
  if (!in.at_end() && !in.take(',')) {
    const std::optional<std::int64_t> summer_west = in.clock();
    if (!summer_west || !in.take(',')) return std::nullopt;
    summer_offset = -*summer_west;
  } else if (in.at_end()) {
    return std::nullopt;  // no rule for when summer time starts
  }
  rule.summer = ZoneOffset{summer_offset, true, *summer_name};
  const std::optional<RuleDate> start = in.date();
  if (!start || !in.take(',')) return std::nullopt;
  const std::optional<RuleDate> end = in.date();
  if (!end || !in.at_end()) return std::nullopt;
  rule.start = *start;
  rule.end = *end;
  return rule;
}

// Local seconds of a rule's date in a year.
std::int64_t local_moment(const RuleDate& date, std::int64_t year) {
  std::int64_t days = 0;
  switch (date.form) {
    case RuleDate::Form::MONTH_WEEK_DAY: {
      const std::int64_t first = days_from_civil(year, date.month, 1);
      // Day 0 was a Thursday, which is weekday 4, hence the shift.
      const std::int64_t first_weekday = floor_mod(first + 4, 7);  // 0 is Sunday
      // First the earliest such weekday in the month, then whole weeks on. M3.2.0 in 2021: 1 March
      // is a Monday, so 1 + 6 + 7 gives the 14th. Week 5 may run past the month's end and is
      // stepped back: M10.5.0 in 2020 gives 32, then 25.
      std::int64_t day = 1 + floor_mod(std::int64_t{date.weekday} - first_weekday, 7) +
                         (std::int64_t{date.week} - 1) * 7;
      while (day > days_in_month(year, date.month)) day -= 7;
      days = first + day - 1;
      break;
    }
    case RuleDate::Form::JULIAN_NO_LEAP:
      // This form never counts 29 February, so day 60 is 1 March every year; in a leap year one
      // day is added from there on.
      days = days_from_civil(year, 1, 1) + date.day - 1 +
             (is_leap_year(year) && date.day >= 60 ? 1 : 0);
      break;
    case RuleDate::Form::DAY_OF_YEAR:
      // Counts from zero and includes the leap day: day 59 is 29 February in a leap year and 1
      // March otherwise.
      days = days_from_civil(year, 1, 1) + date.day;
      break;
  }
  return days * DAY + date.time;
}

ZoneOffset offset_by_rule(const Rule& rule, std::int64_t utc_seconds) {
  if (!rule.summer) return rule.standard;
  const std::int64_t year = year_of_day(floor_div(utc_seconds + rule.standard.utc_offset, DAY));
  // Each switch is read on the clock in force just before it: the start in standard time, the end
  // in summer time. For New York in 2021 that makes 02:00 on 14 March 07:00 UTC, and 02:00 on 7
  // November 06:00 UTC.
  const std::int64_t start = local_moment(rule.start, year) - rule.standard.utc_offset;
  const std::int64_t end = local_moment(rule.end, year) - rule.summer->utc_offset;
  // In the south summer starts late in the year and ends early in it, so start is after end and
  // summer is everything outside the gap between them. The start itself counts as summer, the end
  // no longer does.
  const bool summer = start < end ? (utc_seconds >= start && utc_seconds < end)
                                  : (utc_seconds >= start || utc_seconds < end);
  return summer ? *rule.summer : rule.standard;
}

}  // namespace

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // Counts years from March, as year_of_day does, so January and February belong to the year
  // before.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = month > 2 ? month - 3 : month + 9;
  // Gives the days before a month counted from March, without a table. 1970-01-01 has mp 10 and
  // doy 306, which makes doe 135080 and the result 584388 + 135080 - 719468 = 0.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool is_zone_name(std::string_view name) {
  if (name.empty() || name.size() > 100 || name.front() == '/' || name.back() == '/') return false;
  // Starting as if after a slash puts the first character under the same rule as the start of
  // every later part. An empty part, as in "a//b", fails there too, since a slash is no letter.
  char previous = '/';
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-' && c != '+' && c != '/') return false;
    // Each part starts with a letter, so "." and ".." never appear.
    if (previous == '/' && !letter) return false;
    previous = c;
  }
  return true;
}

ZoneHistory read_zone_history(const std::string& folder, const std::string& name) {
  if (!is_zone_name(name)) throw Error("\"" + name + "\" is no time-zone name");
  const std::string path = folder + "/" + name;
  InputFile file(path);
  if (!file.is_open()) {
    throw Error("The time zone " + name + " is not in the time-zone data at " + folder);
  }
  const std::optional<std::string> data = file.read_rest();
  if (!data) throw Error("Can't read the time-zone file " + path);

  // The cursor only views the text in data, which therefore has to stay alive until the last read.
  Bytes in(*data, name);
  Header header = read_header(in, name);
  int width = 4;
  if (header.version >= '2') {
    // Skip the 32-bit block: the 64-bit one after it covers every year.
    in.skip(header.changes * 5 + header.types * 6 + header.chars + header.leaps * 8 +
            header.standard_flags + header.utc_flags);
    // The second header replaces the first, whose counts may differ; all sizes below have to come
    // from this one.
    header = read_header(in, name);
    width = 8;
  }
  ZoneHistory zone;
  zone.name = name;
  zone.changes.reserve(header.changes);
  for (std::size_t i = 0; i < header.changes; ++i) {
    // The file lists all the change times first and then all their types, so the two vectors run
    // in parallel by index.
    zone.changes.push_back(in.signed_number(static_cast<std::size_t>(width)));
  }
  zone.offset_from.reserve(header.changes);
  for (std::size_t i = 0; i < header.changes; ++i) {
    const std::size_t type = in.byte();
    // zone_at_local_time uses these indices on offsets unchecked, so a bad one must stop here.
    if (type >= header.types) throw Error("The time-zone file of " + name + " is damaged");
    zone.offset_from.push_back(type);
  }
  // The abbreviations come after all the types, so their positions are kept until that text has
  // been read.
  std::vector<std::size_t> name_at;
  for (std::size_t i = 0; i < header.types; ++i) {
    ZoneOffset offset;
    offset.utc_offset = in.signed_number(4);
    offset.summer_time = in.byte() != 0;
    name_at.push_back(in.byte());
    zone.offsets.push_back(offset);
  }
  const std::string_view names = in.take(header.chars);
  for (std::size_t i = 0; i < header.types; ++i) {
    // A position beyond the text leaves the abbreviation empty, and zone_offset_words then prints
    // the offset alone.
    if (name_at[i] >= names.size()) continue;
    const std::string_view tail = names.substr(name_at[i]);
    // Names end at a zero byte. A position may point into the middle of another name, so types can
    // share text.
    zone.offsets[i].abbreviation = std::string(tail.substr(0, tail.find('\0')));
  }
  // These blocks aren't used, but the cursor must pass them to reach the footer. A leap record is
  // the time plus four bytes: 12 in the 64-bit block, 8 in the 32-bit one.
  in.skip(header.leaps * static_cast<std::size_t>(width + 4) + header.standard_flags +
          header.utc_flags);
  // The binary search in offset_at is only valid on ascending times.
  if (!std::is_sorted(zone.changes.begin(), zone.changes.end())) {
    throw Error("The time-zone file of " + name + " is damaged");
  }
  if (header.version >= '2') {
    const std::string_view footer = in.rest();
    // The rule stands between two newlines. With either one missing, or nothing between them, the
    // rule stays empty and the last change holds for good.
    if (footer.size() >= 2 && footer.front() == '\n') {
      const std::size_t end = footer.find('\n', 1);
      if (end != std::string_view::npos) zone.rule = std::string(footer.substr(1, end - 1));
    }
  }
  return zone;
}

ZoneOffset offset_at(const ZoneHistory& zone, std::int64_t utc_seconds) {
  // Finds the first change later than the moment, so a moment exactly on a change already has the
  // new offset.
  const auto after = std::upper_bound(zone.changes.begin(), zone.changes.end(), utc_seconds);
  if (after == zone.changes.begin()) return zone.offsets.at(0);
  if (after == zone.changes.end() && !zone.rule.empty()) {
    // A rule that can't be parsed is passed over, and the offset of the last change applies.
    if (const std::optional<Rule> rule = parse_rule(zone.rule)) {
      return offset_by_rule(*rule, utc_seconds);
    }
  }
  // The change just before the one found; the early return above for the beginning keeps this from
  // going below zero.
  const auto index = static_cast<std::size_t>(after - zone.changes.begin()) - 1;
  return zone.offsets.at(zone.offset_from[index]);
}

LocalTimeZone zone_at_local_time(const ZoneHistory& zone, std::int64_t local_seconds) {
  // Every offset in force within two days either side: no zone has moved its
  // clock by more than a day.
  constexpr std::int64_t SPAN = 2 * DAY;
  // The right offset can't be looked up directly, because finding the UTC moment already needs it.
  // So possible offsets are collected here and tested below.
  std::vector<std::int64_t> candidates = {offset_at(zone, local_seconds - SPAN).utc_offset,
                                          offset_at(zone, local_seconds + SPAN).utc_offset};
  for (std::size_t i = 0; i < zone.changes.size(); ++i) {
    if (zone.changes[i] > local_seconds - SPAN && zone.changes[i] < local_seconds + SPAN) {
      candidates.push_back(zone.offsets[zone.offset_from[i]].utc_offset);
    }
  }
  if (!zone.rule.empty()) {
    if (const std::optional<Rule> rule = parse_rule(zone.rule)) {
      // Switches made by the rule aren't in changes, so both its offsets are tried, whether or not
      // they apply then; the check below drops the wrong ones.
      candidates.push_back(rule->standard.utc_offset);
      if (rule->summer) candidates.push_back(rule->summer->utc_offset);
    }
  }
  // Larger offsets first: for one clock reading they are the earlier moments.
  std::sort(candidates.begin(), candidates.end(), std::greater<>());
  // Needs the sort before it. An offset left in twice would be confirmed twice and make a plain
  // time look repeated.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  std::vector<ZoneOffset> readings;
  for (const std::int64_t candidate : candidates) {
    // A candidate holds only if the moment it leads to really has that offset. New York,
    // 2021-11-07 01:30: -4 h leads to 05:30 UTC and -5 h to 06:30 UTC, on either side of the
    // change at 06:00, so both hold.
    const ZoneOffset offset = offset_at(zone, local_seconds - candidate);
    if (offset.utc_offset == candidate) readings.push_back(offset);
  }
  LocalTimeZone result;
  if (readings.size() == 1) {
    result.first = readings.front();
  } else if (readings.empty()) {
    result.kind = LocalTimeZone::Kind::SKIPPED;
    // The largest offset gives the earliest moment, which lies before the jump. New York,
    // 2021-03-14 02:30: -4 h leads to 06:30 UTC, still EST, and -5 h to 07:30 UTC, already EDT.
    result.first = offset_at(zone, local_seconds - candidates.front());
    result.second = offset_at(zone, local_seconds - candidates.back());
  } else {
    result.kind = LocalTimeZone::Kind::REPEATED;
    result.first = readings.front();
    result.second = readings.back();
  }
  return result;
}

LocalTimeZone zone_at_birth(const ZoneHistory& zone, int year, int month, int day, int hour,
                            int minute, int second, double lon_east) {
  const std::int64_t local =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * DAY +
      std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  LocalTimeZone result = zone_at_local_time(zone, local);
  const auto own_mean_time = [lon_east](ZoneOffset& offset) {
    // The earth turns 360 degrees in 86400 seconds, so a degree is 240 seconds. This comes after
    // the lookup, which still uses the zone's own mean time to find the period.
    if (offset.local_mean_time()) offset.utc_offset = std::llround(lon_east * 240);
  };
  own_mean_time(result.first);
  // For a unique time, second is a default with no abbreviation, so this leaves it alone.
  own_mean_time(result.second);
  // Two mean-time readings both get the birth place's offset and so become equal, which leaves
  // nothing to ask the user.
  if (result.kind != LocalTimeZone::Kind::UNIQUE &&
      result.first.utc_offset == result.second.utc_offset) {
    result.kind = LocalTimeZone::Kind::UNIQUE;
  }
  return result;
}

std::string format_utc_offset(std::int64_t seconds_east) {
  // The sign is taken off first so that the divisions work on a positive number: -12600 becomes
  // "-03:30". The helper writes exactly two digits, so hours must stay below 100.
  const char sign = seconds_east < 0 ? '-' : '+';
  const std::int64_t size = seconds_east < 0 ? -seconds_east : seconds_east;
  auto two = [](std::int64_t value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
  };
  std::string text = std::string(1, sign) + two(size / 3600) + ":" + two(size / 60 % 60);
  if (size % 60 != 0) text += ":" + two(size % 60);
  return text;
}

std::string zone_offset_words(const ZoneOffset& offset) {
  std::string text = "UTC" + format_utc_offset(offset.utc_offset);
  if (offset.local_mean_time()) return text + " (local mean time)";
  if (!offset.abbreviation.empty()) text += " " + offset.abbreviation;
  if (offset.summer_time) text += ", summer time";
  return text;
}

std::optional<ClockTimeDoubt> clock_time_doubt(const LocalTimeZone& local,
                                               std::string_view zone_name, int year, int month,
                                               int day, int hour, int minute, int second) {
  if (local.kind == LocalTimeZone::Kind::UNIQUE) return std::nullopt;
  const std::string when = format_integer(year, 4) + "-" + format_integer(month, 2) + "-" +
                           format_integer(day, 2) + " " + format_integer(hour, 2) + ":" +
                           format_integer(minute, 2) + ":" + format_integer(second, 2);
  const std::string first = zone_offset_words(local.first);
  const std::string second_words = zone_offset_words(local.second);
  ClockTimeDoubt doubt;
  doubt.kind = local.kind;
  doubt.offsets = {local.first.utc_offset, local.second.utc_offset};
  // The unique kind has returned above, so the other branch is always a repeated time.
  if (local.kind == LocalTimeZone::Kind::SKIPPED) {
    doubt.what = when + " did not exist in " + std::string(zone_name) + ": the clocks went from " +
                 first + " to " + second_words + ".";
    doubt.question = "Which zone was the clock time of birth read in?";
    doubt.choices = {"Before the change: " + first, "After the change: " + second_words};
  } else {
    doubt.what = when + " came twice in " + std::string(zone_name) + ": first in " + first +
                 ", then in " + second_words + ".";
    doubt.question = "Which one was the birth?";
    doubt.choices = {"The first: " + first, "The second: " + second_words};
  }
  return doubt;
}

std::optional<std::int64_t> parse_utc_offset(std::string_view text) {
  // The sign is kept apart from the hours, as it would be lost on a zero: "-0:30" must give -1800.
  const bool west = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const std::size_t colon = text.find(':');
  // Demands one or two characters before the colon and exactly two after it, which rules out "+5",
  // "5:3" and "5:30:00". A second sign passes this test but fails as a digit below.
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3) {
    return std::nullopt;
  }
  std::int64_t hours = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    hours = hours * 10 + (text[i] - '0');
  }
  const char tens = text[colon + 1];
  const char ones = text[colon + 2];
  if (tens < '0' || tens > '5' || ones < '0' || ones > '9') return std::nullopt;
  const std::int64_t seconds = hours * 3600 + ((tens - '0') * 10 + (ones - '0')) * 60;
  return west ? -seconds : seconds;
}

}  // namespace orvanel
