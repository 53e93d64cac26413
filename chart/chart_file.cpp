#include "chart/chart_file.h"

#include <array>
#include <cmath>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "base/file_system.h"
#include "base/floor_division.h"
#include "base/numbers.h"
#include "base/text.h"

namespace orvanel {

namespace {

// Lines the readers use: the birth-data reader needs 1 to 7, the index reader
// 1 to 14. Reading stops there, so a huge file is never read whole.
constexpr std::size_t BIRTH_DATA_LINES = 7;
constexpr std::size_t INDEX_LINES = 14;
// A needed line longer than this is refused rather than held in memory.
constexpr std::size_t MAX_LINE_BYTES = std::size_t{1} << 20;
constexpr std::size_t CHUNK_BYTES = 64 * 1024;

}  // namespace

namespace {

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

enum class ReadFailure { NONE, CANNOT_OPEN, NOT_A_FILE, CANNOT_READ, LINE_TOO_LONG };

struct NeededLines {
  std::vector<std::string> lines;
  ReadFailure failure = ReadFailure::NONE;
  std::error_code error;
};

// Collects the first `wanted` non-empty trimmed lines of a file, reading it in
// chunks. Splitting the raw bytes at CR and LF before decoding gives the same
// lines as decoding the whole text first, since CR and LF never belong to a
// multi-byte sequence; and CR LF seen as two breaks only adds an empty line,
// which is dropped anyway.
NeededLines read_needed_lines(InputFile file, std::size_t wanted) {
  NeededLines result;
  // Opening never blocks on a named pipe or a device; such paths are refused.
  switch (file.result()) {
    case OpenResult::OPENED:
      break;
    case OpenResult::MISSING:
    case OpenResult::FAILED:
      result.failure = ReadFailure::CANNOT_OPEN;
      result.error = file.error();
      return result;
    case OpenResult::UNREADABLE:
      result.failure = ReadFailure::CANNOT_READ;
      result.error = file.error();
      return result;
    case OpenResult::FOLDER:
      result.failure = ReadFailure::NOT_A_FILE;
      result.error = std::make_error_code(std::errc::is_a_directory);
      return result;
    case OpenResult::NOT_A_FILE:
      result.failure = ReadFailure::NOT_A_FILE;
      return result;
  }

  std::string pending;  // bytes of the line not yet ended
  auto finish_line = [&]() {
    // A line written on Windows is often in its code page, not UTF-8.
    std::string decoded = text_from_file_bytes(pending);
    std::string_view trimmed = trim_unicode_space(decoded);
    if (!trimmed.empty()) result.lines.emplace_back(trimmed);
    pending.clear();
  };
  // An overlong line is fine while it holds only white space (which trimming
  // removes anyway); once it holds text it is a needed line that is too long.
  auto shed_blank_prefix = [&]() -> bool {
    std::size_t cut = pending.size();
    std::size_t back = pending.size() >= 4 ? pending.size() - 4 : 0;
    for (std::size_t k = pending.size(); k > back; --k) {
      auto b = static_cast<unsigned char>(pending[k - 1]);
      if (!is_utf8_continuation(b)) {
        if (b >= 0xC0) cut = k - 1;  // a sequence that may go on in the next chunk
        break;
      }
    }
    std::string decoded = text_from_file_bytes(std::string_view(pending).substr(0, cut));
    if (!trim_unicode_space(decoded).empty()) return false;
    pending.erase(0, cut);
    return true;
  };

  // Left uninitialised: read() fills it, and zeroing 64 KiB per chart file
  // is a measurable share of an indexing pass.
  std::array<char, CHUNK_BYTES> chunk;
  while (result.lines.size() < wanted) {
    const std::optional<std::size_t> count = file.read(chunk.data(), chunk.size());
    if (!count) {
      result.failure = ReadFailure::CANNOT_READ;
      result.error = file.error();
      return result;
    }
    if (*count == 0) break;
    std::string_view data(chunk.data(), *count);
    while (!data.empty() && result.lines.size() < wanted) {
      std::size_t end = 0;
      while (end < data.size() && !is_line_break(data[end])) ++end;
      pending.append(data.substr(0, end));
      if (end < data.size()) {
        finish_line();
        data.remove_prefix(end + 1);
      } else {
        data = {};
      }
      if (pending.size() > MAX_LINE_BYTES && !shed_blank_prefix()) {
        result.failure = ReadFailure::LINE_TOO_LONG;
        return result;
      }
    }
  }
  if (result.lines.size() < wanted && !pending.empty()) finish_line();
  return result;
}

// A line as shown inside an error text: quoted, and cut short when long.
// A byte-order mark is invisible, so it is named.
std::string quoted(const std::string& line) {
  constexpr std::size_t SHOWN_BYTES = 60;
  constexpr std::string_view BOM = "\xEF\xBB\xBF";
  std::string shown = line;
  if (line.size() > SHOWN_BYTES) {
    std::size_t cut = SHOWN_BYTES;
    while (cut > 0 && is_utf8_continuation(static_cast<unsigned char>(line[cut]))) --cut;
    shown = line.substr(0, cut) + "...";
  }
  std::string text = "'" + shown + "'";
  if (std::string_view(line).substr(0, BOM.size()) == BOM) {
    text += " (it begins with an invisible byte-order mark)";
  }
  return text;
}

constexpr std::array<const char*, BIRTH_DATA_LINES> FIELD_NAMES = {
    "month", "day", "year", "time of birth", "time zone", "longitude", "latitude"};

std::string field_label(std::size_t index) {
  return "line " + std::to_string(index + 1) + " (" + FIELD_NAMES[index] + ")";
}

}  // namespace

std::optional<ClockTime> split_clock_time(double hours) {
  double seconds = hours * 3600.0;
  if (!std::isfinite(seconds)) return std::nullopt;
  double rounded = std::round(seconds);  // halves away from zero ...
  if (std::fabs(rounded - seconds) == 0.5 && std::fmod(rounded, 2.0) != 0.0) {
    rounded -= std::copysign(1.0, seconds);  // ... then back to the even neighbour
  }
  // 2^63 is exact as a double; the range of int64 is [-2^63, 2^63).
  constexpr double LIMIT = 9223372036854775808.0;
  if (!(rounded >= -LIMIT && rounded < LIMIT)) return std::nullopt;
  auto total = static_cast<std::int64_t>(rounded);
  ClockTime clock;
  clock.hour = floor_div(total, 3600);
  clock.minute = floor_mod(total, 3600) / 60;
  clock.second = floor_mod(total, 60);
  return clock;
}

std::string file_name_of(std::string_view path) {
#ifdef _WIN32
  std::size_t slash = path.find_last_of("/\\");
#else
  std::size_t slash = path.rfind('/');
#endif
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string chart_name_of(std::string_view file_name) {
  std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::string(file_name);
  // Only a dot with something other than dots before it starts an extension.
  std::size_t first_other = file_name.find_first_not_of('.');
  if (first_other == std::string_view::npos || first_other >= dot) return std::string(file_name);
  return std::string(file_name.substr(0, dot));
}

namespace {

// The birth data from a reading of at least its 7 lines. A reading of 14 lines
// goes on past the 7th and may fail there (a line over 1 MB, a read error);
// read_birth_data stops at the 7th and never sees that, so such a failure is
// ignored here. Up to the 7th line both readings are the same bytes read the
// same way, so they fail alike.
BirthData birth_data_of(const std::string& path, const NeededLines& read) {
  if (read.lines.size() < BIRTH_DATA_LINES) {
    switch (read.failure) {
      case ReadFailure::NONE:
        break;
      case ReadFailure::CANNOT_OPEN:
        throw Error(path + ": the chart file can't be opened (" + read.error.message() + ")");
      case ReadFailure::NOT_A_FILE:
        throw Error(path + (read.error == std::errc::is_a_directory
                                ? ": this is a folder, not a chart file"
                                : ": this is not a regular file, so it can't be a chart file"));
      case ReadFailure::CANNOT_READ:
        throw Error(path + ": the chart file can't be read (" + read.error.message() + ")");
      case ReadFailure::LINE_TOO_LONG:
        throw Error(path + ": line " + std::to_string(read.lines.size() + 1) +
                    " is longer than 1 MB; this is not a chart file");
    }
  }
  const std::vector<std::string>& lines = read.lines;
  if (lines.size() < BIRTH_DATA_LINES) {
    throw Error(path + ": the chart file has only " + std::to_string(lines.size()) +
                " lines that are not blank; 7 are needed (month, day, year, time of birth, "
                "time zone, longitude, latitude)");
  }

  auto whole = [&](std::size_t index) {
    const std::string& line = lines[index];
    auto value = parse_whole_number(line);
    if (!value) {
      throw Error(path + ": " + field_label(index) +
                  (has_whole_number_form(line) ? " is far too large a number: "
                                               : " is not a whole number: ") +
                  quoted(line));
    }
    return *value;
  };
  auto decimal = [&](std::size_t index) {
    auto value = parse_decimal_number(lines[index]);
    if (!value)
      throw Error(path + ": " + field_label(index) + " is not a number: " + quoted(lines[index]));
    return *value;
  };

  BirthData data;
  data.month = whole(0);
  data.day = whole(1);
  data.year = whole(2);
  data.time_hours = decimal(3);
  data.tz_west = decimal(4);
  data.lon_west = decimal(5);
  data.lat = decimal(6);

  auto require_finite = [&](std::size_t index, double value) {
    if (!std::isfinite(value)) {
      throw Error(path + ": " + field_label(index) +
                  " is not a finite number: " + quoted(lines[index]));
    }
  };
  require_finite(3, data.time_hours);
  auto clock = split_clock_time(data.time_hours);
  if (!clock) {
    throw Error(path + ": " + field_label(3) +
                " is too large to be a clock time: " + quoted(lines[3]));
  }
  data.clock = *clock;
  require_finite(4, data.tz_west);
  require_finite(5, data.lon_west);
  require_finite(6, data.lat);
  return data;
}

// The record from a reading of 14 lines.
std::optional<ChartIndexRecord> index_record_of(const std::string& path, const NeededLines& read) {
  if (read.failure != ReadFailure::NONE) return std::nullopt;
  const std::vector<std::string>& lines = read.lines;
  if (lines.size() < 4) return std::nullopt;
  auto month = parse_whole_number(lines[0]);
  auto day = parse_whole_number(lines[1]);
  auto year = parse_whole_number(lines[2]);
  auto time = parse_decimal_number(lines[3]);
  if (!month || !day || !year || !time) return std::nullopt;
  auto clock = split_clock_time(*time);
  if (!clock) return std::nullopt;

  ChartIndexRecord record;
  record.fullpath = path;
  record.filename = file_name_of(path);
  record.chartname = chart_name_of(record.filename);
  record.day = *day;
  record.month = *month;
  record.year = *year;
  record.hour = clock->hour;
  record.minute = clock->minute;
  if (lines.size() >= 13) record.place = lines[12];
  if (lines.size() >= 14) record.country = lines[13];
  return record;
}

}  // namespace

BirthData read_birth_data(const std::string& path) {
  return birth_data_of(path, read_needed_lines(InputFile(path), BIRTH_DATA_LINES));
}

std::optional<ChartIndexRecord> process_file_indexing(const std::string& path) {
  // Indexing must go on whatever one file does, even exhausting memory.
  try {
    return index_record_of(path, read_needed_lines(InputFile(path), INDEX_LINES));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

ChartFileReading read_chart_file(const std::string& path) {
  return read_chart_file(InputFile(path), path);
}

ChartFileReading read_chart_file(InputFile file, const std::string& path) {
  const NeededLines read = read_needed_lines(std::move(file), INDEX_LINES);
  ChartFileReading reading;
  try {
    reading.birth = birth_data_of(path, read);
  } catch (const Error& error) {
    reading.birth_error = error.what();
  }
  reading.record = index_record_of(path, read);
  return reading;
}

}  // namespace orvanel
