#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The history of a place's civil time, from the IANA time-zone database in its
// compiled form (TZif files, RFC 8536), read from a folder the caller names:
// the system's /usr/share/zoneinfo, or the copy shipped beside the program.
namespace orvanel {

// One kind of local time a zone has used.
struct ZoneOffset {
  std::int64_t utc_offset = 0;  // seconds east of Greenwich: India is +19800
  bool summer_time = false;     // daylight saving or war time
  std::string abbreviation;     // "IST", "EDT", "+0630"; "LMT" before standard time

  // The sun's time of the zone's main city, before the zone kept a standard.
  bool local_mean_time() const { return abbreviation == "LMT"; }

  friend bool operator==(const ZoneOffset&, const ZoneOffset&) = default;
};

struct ZoneHistory {
  std::string name;                      // "Asia/Kolkata"
  std::vector<std::int64_t> changes;     // Unix seconds (UTC), ascending
  std::vector<std::size_t> offset_from;  // per change: the index in `offsets` in force from it
  std::vector<ZoneOffset> offsets;       // offsets[0] is in force before the first change
  std::string rule;                      // POSIX TZ text for times after the last change
};

// Whether `name` has the form of a zone name ("Area/City", letters, digits,
// "_", "-", "+"), so that it can't reach outside the folder.
bool is_zone_name(std::string_view name);

// Reads `folder`/`name`. Throws orvanel::Error when the name has no zone form,
// the file is missing, or it is no TZif file.
ZoneHistory read_zone_history(const std::string& folder, const std::string& name);

// The offset in force at a moment (Unix seconds, UTC).
ZoneOffset offset_at(const ZoneHistory& zone, std::int64_t utc_seconds);

// What a local clock reading means in a zone.
struct LocalTimeZone {
  enum class Kind {
    UNIQUE,    // `first` alone
    SKIPPED,   // the clock jumped over it: `first` before the jump, `second` after
    REPEATED,  // it came twice: `first` the earlier time, `second` the later
  };
  Kind kind = Kind::UNIQUE;
  ZoneOffset first;
  ZoneOffset second;
};

// `local_seconds`: the local date and time counted as Unix seconds are (days
// since 1970-01-01 times 86400 plus the time of day), without any offset.
LocalTimeZone zone_at_local_time(const ZoneHistory& zone, std::int64_t local_seconds);

// The zone in force for a birth at a local date and time. Before the zone kept
// a standard time, the offsets are the birth place's own local mean time (its
// longitude east, 4 minutes a degree), not the zone's main city's.
LocalTimeZone zone_at_birth(const ZoneHistory& zone, int year, int month, int day, int hour,
                            int minute, int second, double lon_east);

// "UTC+05:30 IST", "UTC-04:00 EDT, summer time", "UTC+05:21:10 (local mean
// time)": an offset as the user reads it.
std::string zone_offset_words(const ZoneOffset& offset);

// A clock time that a change skipped or repeated, worded once for every caller
// that must ask which offset was meant (the New Chart dialog, new-chart, the
// import of birth details).
struct ClockTimeDoubt {
  LocalTimeZone::Kind kind = LocalTimeZone::Kind::SKIPPED;
  // "2021-03-14 02:30:00 did not exist in America/New_York: the clocks went
  // from UTC-05:00 EST to UTC-04:00 EDT, summer time."
  std::string what;
  std::string question;                 // "Which zone was the clock time of birth read in?"
  std::array<std::string, 2> choices;   // "Before the change: UTC-05:00 EST", ...
  std::array<std::int64_t, 2> offsets;  // seconds east, in the order of `choices`
};

// Nothing for a clock time that is unique.
std::optional<ClockTimeDoubt> clock_time_doubt(const LocalTimeZone& local,
                                               std::string_view zone_name, int year, int month,
                                               int day, int hour, int minute, int second);

// Days since 1970-01-01 of a Gregorian date (proleptic); the date must exist.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

// "+05:30", "-04:00", "+05:21:10": the offset east of Greenwich, with seconds
// only when it has some.
std::string format_utc_offset(std::int64_t seconds_east);

// The other way: "+05:30", "-4:00", "5:30" (hours and minutes east of
// Greenwich) in seconds; nothing for any other text.
std::optional<std::int64_t> parse_utc_offset(std::string_view text);

}  // namespace orvanel
