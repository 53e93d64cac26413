#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

// Reading Jagannatha Hora chart files (".jhd") and the note files beside them.
namespace orvanel {

// Decimal hours split into a clock time. The hour is rounded down (towards
// minus infinity), so -0.5 hours is hour -1, minute 30.
struct ClockTime {
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  std::int64_t second = 0;

  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// hours * 3600 rounded half-even to whole seconds, then split; nothing when
// the seconds are not finite or do not fit a signed 64-bit integer.
std::optional<ClockTime> split_clock_time(double hours);

// What the chart computation reads: lines 1 to 7 and the split of line 4.
struct BirthData {
  std::int64_t month = 0;
  std::int64_t day = 0;
  std::int64_t year = 0;
  double time_hours = 0;
  double tz_west = 0;   // hours that, added to local time, give Universal Time
  double lon_west = 0;  // degrees, positive west
  double lat = 0;       // degrees, positive north
  ClockTime clock;

  friend bool operator==(const BirthData&, const BirthData&) = default;
};

// Throws orvanel::Error with a text that names the file, the line and what it
// held when the file can't be read or a field is missing or malformed.
BirthData read_birth_data(const std::string& path);

// What indexing stores for one chart file, in the order of the charts table.
struct ChartIndexRecord {
  std::string fullpath;
  std::string filename;
  std::string chartname;
  std::int64_t day = 0;
  std::int64_t month = 0;
  std::int64_t year = 0;
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  std::string place;
  std::string country;

  friend bool operator==(const ChartIndexRecord&, const ChartIndexRecord&) = default;
};

// Never fails: a file that can't be used yields nothing.
std::optional<ChartIndexRecord> process_file_indexing(const std::string& path);

// A chart file read once for both of its uses.
struct ChartFileReading {
  std::optional<BirthData> birth;          // what read_birth_data gives ...
  std::string birth_error;                 // ... or the text it throws, when it throws
  std::optional<ChartIndexRecord> record;  // what process_file_indexing gives
};

// Never throws orvanel::Error (only std::bad_alloc may escape).
ChartFileReading read_chart_file(const std::string& path);
// The same of a file already opened (by its name in a folder held open);
// `path` is what the texts and the record name it.
ChartFileReading read_chart_file(InputFile file, const std::string& path);

// Last path component, and that name without its last extension (a leading
// dot never starts an extension: ".jhd" stays ".jhd").
std::string file_name_of(std::string_view path);
std::string chart_name_of(std::string_view file_name);

}  // namespace orvanel
