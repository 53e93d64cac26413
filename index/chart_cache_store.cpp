/*
 * Turns computed charts and chart errors into checksummed bytes, packs a folder's entries into
 * sorted rows, and reads, merges and writes those rows in the index's SQLite table. Writing goes
 * through apply_cache_changes, which finds the row a run of changes belongs to, merges them in,
 * cuts the result when it is too long and stores it under its new first name. Reading goes through
 * CacheRowReader: its constructor loads the keys, want or want_all marks rows, and next then gives
 * one parsed row at a time. Both ways depend on names rising strictly within a row and on the rows
 * of a folder covering ranges that don't overlap. Parsed entries are views into the row's bytes,
 * so the row must outlive them. Damaged bytes count as an absent entry or row.
 */
#include "index/chart_cache_store.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace orvanel {

namespace {

using sqlite::Statement;

// A row begins with FORMAT_TAG and then holds its folder's entries by file
// name (in byte order), each as its name and its bytes (each a length of 4
// bytes and the bytes). An entry is
//   checksum   8 bytes: FNV-1a of the file's name and everything after it
//   file       size, modification time, change time, device, file number
//              (8 bytes each)
//   kind       1 byte: 0 a chart, 1 the error of a broken one
//   a chart    the longitudes of the Moon, Mars, the Ascendant and Venus (8 bytes
//              each, as doubles), year, month, day, hour, minute, second
//              (4 bytes each), place and country (length and bytes)
//   an error   its text (length and bytes)
// all numbers little-endian. A row without the tag was written in another
// format, and counts as none.
constexpr std::string_view FORMAT_TAG = "CC3\n";
// cache_entry_stamp skips the checksum with one read_u64, so this width and that read must change
// together.
constexpr std::size_t CHECKSUM_BYTES = 8;

// Hashes the two parts as one run with no mark between them, so the name and the bytes needn't be
// joined in a new string first.
std::uint64_t fnv1a(std::string_view first, std::string_view second) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const std::string_view part : {first, second}) {
    for (const char c : part) {
      // Without the cast a char above 0x7F would be negative where char is signed, and the xor
      // would flip the upper bits of the hash too, giving other checksums than where char is
      // unsigned.
      hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    }
  }
  return hash;
}

// Shifting instead of copying memory gives the same bytes on any machine: 0x0102 is written as 02
// 01 and then six zero bytes.
void put_u64(std::string& out, std::uint64_t value) {
  for (int b = 0; b < 8; ++b) out += static_cast<char>((value >> (8 * b)) & 0xFF);
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int b = 0; b < 4; ++b) out += static_cast<char>((value >> (8 * b)) & 0xFF);
}

// The length is kept in 32 bits, so the text must be shorter than 4 GiB.
void put_text(std::string& out, std::string_view text) {
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// Reads front to back; a read past the end makes it bad.
class ByteReader {
 public:
  // Only a view is kept, and read_text returns parts of it, so the bytes must outlive both the
  // reader and the texts taken from it.
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint64_t read_u64() { return read_unsigned(8); }
  std::uint32_t read_u32() { return static_cast<std::uint32_t>(read_unsigned(4)); }
  std::uint8_t read_u8() { return static_cast<std::uint8_t>(read_unsigned(1)); }
  std::int64_t read_i64() { return static_cast<std::int64_t>(read_u64()); }
  std::int32_t read_i32() { return static_cast<std::int32_t>(read_u32()); }
  double read_f64() { return std::bit_cast<double>(read_u64()); }
  std::string_view read_text() {
    const std::uint64_t size = read_u32();
    // at_ never passes the end, so the subtraction can't wrap around; at_ + size compared with the
    // end would rely on the sum not overflowing. When the length itself couldn't be read, size is
    // 0 and only bad_ tells that from an empty text.
    if (bad_ || bytes_.size() - at_ < size) {
      bad_ = true;
      return {};
    }
    const std::string_view value = bytes_.substr(at_, size);
    at_ += size;
    return value;
  }
  bool bad() const { return bad_; }
  // A failed read leaves its bytes untaken, so done() may stay false for good after one. A loop
  // that runs until done() has to check bad() as well.
  bool done() const { return at_ == bytes_.size(); }

 private:
  // A read that fails gives 0 and moves nothing, and a shorter read after it may still succeed.
  // bad_ is never cleared, so a caller can read a whole run of fields and check once at the end.
  std::uint64_t read_unsigned(std::size_t count) {
    if (bytes_.size() - at_ < count) {
      bad_ = true;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t b = 0; b < count; ++b) {
      // The byte is widened to 64 bits before the shift; as an int it could not be shifted by up
      // to 56.
      value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + b])} << (8 * b);
    }
    at_ += count;
    return value;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

// The order of the five reads has to match the order in which encode_cache_entry writes them.
FileStamp read_stamp(ByteReader& in) {
  FileStamp stamp;
  stamp.size = in.read_i64();
  stamp.mtime_ns = in.read_i64();
  stamp.ctime_ns = in.read_i64();
  stamp.id.device = in.read_u64();
  stamp.id.file = in.read_u64();
  return stamp;
}

// NaN fails both comparisons and so is refused too, as is 360 itself.
bool sound_longitude(double degrees) { return degrees >= 0 && degrees < 360; }

// A date and time a chart file can give (the years 1 to 9999).
bool sound_time(const LocalDateTime& t) {
  // The plain ranges come first because the chrono types hold a month and a day in very few bits:
  // a damaged month such as 257 could otherwise turn into a valid one.
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) {
    return false;
  }
  const std::chrono::year_month_day date{std::chrono::year{t.year},
                                         std::chrono::month{static_cast<unsigned>(t.month)},
                                         std::chrono::day{static_cast<unsigned>(t.day)}};
  // ok() catches the days a month lacks, such as 30 February, or 29 February in 2023.
  return date.ok() && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
         t.second >= 0 && t.second <= 59;
}

bool sound_chart(const ComputedChart& chart) {
  return sound_longitude(chart.longitudes.moon) && sound_longitude(chart.longitudes.mars) &&
         sound_longitude(chart.longitudes.ascendant) && sound_longitude(chart.longitudes.venus) &&
         sound_time(chart.local) && chart.place.size() <= CACHED_TEXT_MAX_BYTES &&
         chart.country.size() <= CACHED_TEXT_MAX_BYTES;
}

}  // namespace

std::string encode_cache_entry(std::string_view name, const CacheEntry& entry) {
  // Room for the checksum, which can be filled in only once everything after it is written.
  std::string bytes(CHECKSUM_BYTES, '\0');
  // A chart takes 113 bytes before its texts (8 checksum, 40 stamp, 1 kind, 32 longitudes, 24 date
  // and time, 8 for two lengths), which leaves 15 for place and country before the string has to
  // grow.
  bytes.reserve(128);
  const FileStamp& stamp = entry.stamp;
  for (const std::int64_t part : {stamp.size, stamp.mtime_ns, stamp.ctime_ns}) {
    put_u64(bytes, static_cast<std::uint64_t>(part));
  }
  put_u64(bytes, stamp.id.device);
  put_u64(bytes, stamp.id.file);
  // The chart decides the kind: when there is one, any error text in the entry is not stored.
  if (!entry.chart) {
    bytes += '\1';
    put_text(bytes, entry.error);
  } else {
    bytes += '\0';
    const ComputedChart& chart = *entry.chart;
    for (const double longitude : {chart.longitudes.moon, chart.longitudes.mars,
                                   chart.longitudes.ascendant, chart.longitudes.venus}) {
      put_u64(bytes, std::bit_cast<std::uint64_t>(longitude));
    }
    for (const int part : {chart.local.year, chart.local.month, chart.local.day, chart.local.hour,
                           chart.local.minute, chart.local.second}) {
      put_u32(bytes, static_cast<std::uint32_t>(part));
    }
    put_text(bytes, chart.place);
    put_text(bytes, chart.country);
  }
  std::string checksum;
  // The name is hashed but not stored in the entry, so bytes that end up beside another name fail
  // the check in decode_cache_entry.
  put_u64(checksum, fnv1a(name, std::string_view(bytes).substr(CHECKSUM_BYTES)));
  bytes.replace(0, CHECKSUM_BYTES, checksum);
  return bytes;
}

std::optional<CacheEntry> decode_cache_entry(std::string_view name, std::string_view bytes) {
  ByteReader in(bytes);
  const std::uint64_t checksum = in.read_u64();
  // bad() has to be tested first: with fewer than 8 bytes the substr would throw instead of the
  // entry being refused.
  if (in.bad() || checksum != fnv1a(name, bytes.substr(CHECKSUM_BYTES))) return std::nullopt;
  CacheEntry entry;
  entry.stamp = read_stamp(in);
  const std::uint8_t kind = in.read_u8();
  if (kind == 1) {
    entry.error = std::string(in.read_text());
    if (entry.error.size() > CACHED_ERROR_MAX_BYTES) return std::nullopt;
  } else if (kind == 0) {
    ComputedChart chart;
    chart.longitudes.moon = in.read_f64();
    chart.longitudes.mars = in.read_f64();
    chart.longitudes.ascendant = in.read_f64();
    chart.longitudes.venus = in.read_f64();
    chart.local.year = in.read_i32();
    chart.local.month = in.read_i32();
    chart.local.day = in.read_i32();
    chart.local.hour = in.read_i32();
    chart.local.minute = in.read_i32();
    chart.local.second = in.read_i32();
    const std::string_view place = in.read_text();
    const std::string_view country = in.read_text();
    // Tested on the views, so an overlong text is refused before it is copied.
    if (place.size() > CACHED_TEXT_MAX_BYTES || country.size() > CACHED_TEXT_MAX_BYTES) {
      return std::nullopt;
    }
    chart.place = std::string(place);
    chart.country = std::string(country);
    if (!sound_chart(chart)) return std::nullopt;
    entry.chart = std::move(chart);
  } else {
    return std::nullopt;
  }
  // Catches what the steps above let through: an error text that was cut short, bytes left over
  // after the last field, and a negative file size.
  if (in.bad() || !in.done() || entry.stamp.size < 0) return std::nullopt;
  return entry;
}

// The stamp lies in bytes 8 to 47, so anything shorter than 48 bytes gives nothing. A stamp that
// matches proves nothing about the rest of the entry, which still needs decode_cache_entry.
std::optional<FileStamp> cache_entry_stamp(std::string_view bytes) {
  ByteReader in(bytes);
  in.read_u64();
  const FileStamp stamp = read_stamp(in);
  if (in.bad()) return std::nullopt;
  return stamp;
}

bool parse_cache_row(std::string_view row, std::vector<CacheRowEntry>& entries) {
  const std::size_t start = entries.size();
  // Cuts the list back to its length on entry, so entries the caller already had survive and a row
  // is taken whole or not at all.
  const auto refuse = [&] {
    entries.resize(start);
    return false;
  };
  if (!row.starts_with(FORMAT_TAG)) return refuse();
  ByteReader in(row.substr(FORMAT_TAG.size()));
  // A row of the tag alone passes with no entries, so callers that need a first entry must check
  // for that themselves.
  while (!in.done()) {
    const std::string_view name = in.read_text();
    const std::string_view bytes = in.read_text();
    if (in.bad()) return refuse();
    // The comparison is strict, so a name given twice refuses the row as well as one out of order.
    if (entries.size() > start && !(entries.back().name < name)) return refuse();
    entries.push_back({name, bytes});
  }
  return true;
}

std::string merge_cache_row(std::string_view old_row, std::vector<CacheRowEntry> changes) {
  std::vector<CacheRowEntry> entries;
  // The result can be ignored: a refused row leaves the list empty, and the merge then starts from
  // the changes alone.
  parse_cache_row(old_row, entries);
  // Stable, so that changes of one name keep the order they came in and the last of them can be
  // found below.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const CacheRowEntry& a, const CacheRowEntry& b) { return a.name < b.name; });
  std::string row(FORMAT_TAG);
  const auto put = [&row](const CacheRowEntry& entry) {
    // This is how a removal works: the entry is passed over while its old version is skipped in
    // the loop. Removing a name the row doesn't hold changes nothing.
    if (entry.bytes.empty()) return;
    put_text(row, entry.name);
    put_text(row, entry.bytes);
  };
  std::size_t e = 0;
  std::size_t c = 0;
  while (e < entries.size() || c < changes.size()) {
    // Walks both sorted lists at once. With old names a and c, and changes b (bytes) and c (none),
    // a is copied, b is put in, and c is dropped from both, leaving a and b.
    if (c == changes.size() || (e < entries.size() && entries[e].name < changes[c].name)) {
      put(entries[e++]);
      continue;
    }
    std::size_t last = c;
    while (last + 1 < changes.size() && changes[last + 1].name == changes[c].name) ++last;
    put(changes[last]);
    // The old entry of a changed name is stepped over, or it would be written a second time after
    // its replacement.
    if (e < entries.size() && entries[e].name == changes[c].name) ++e;
    c = last + 1;
  }
  // With only the tag left there are no entries, and callers are promised an empty row for that.
  if (row.size() == FORMAT_TAG.size()) row.clear();
  return row;
}

// `most` must be above 0, since it is divided by.
std::vector<std::string> split_cache_row(std::string_view row, std::size_t most) {
  std::vector<CacheRowEntry> entries;
  std::vector<std::string> rows;
  if (!parse_cache_row(row, entries) || entries.empty()) return rows;
  // Rounded up, so 2049 entries with a limit of 2048 make 2 parts.
  const std::size_t parts = (entries.size() + most - 1) / most;
  for (std::size_t p = 0; p < parts; ++p) {
    std::string& part = rows.emplace_back(FORMAT_TAG);
    // Each part ends where the next begins, so nothing is lost or doubled: 5 entries in 3 parts
    // are cut at 0, 1, 3 and 5, giving sizes 1, 2 and 2.
    for (std::size_t e = p * entries.size() / parts; e < (p + 1) * entries.size() / parts; ++e) {
      put_text(part, entries[e].name);
      put_text(part, entries[e].bytes);
    }
  }
  return rows;
}

std::pair<std::string_view, std::string_view> split_chart_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // An empty folder that points into the path: SQLite takes a view without
  // bytes for NULL.
  if (slash == std::string_view::npos) return {path.substr(0, 0), path};
  // "a/b/c" gives "a/b" and "c", while "/c" keeps its slash and gives "/" and "c".
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

CacheRowReader::CacheRowReader(sqlite::Connection& connection)
    : fetch_(connection.prepare(std::string("SELECT folder, first_name, entries FROM ") +
                                CHART_CACHE_TABLE + " WHERE rowid = ?")) {
  // From the key's index alone: the rows' entries stay unread. Keys that are
  // no text (written by hand) would sort apart from the texts they spell.
  sqlite::Statement scan = connection.prepare(
      std::string("SELECT rowid, folder, first_name FROM ") + CHART_CACHE_TABLE +
      " WHERE typeof(folder) = 'text' AND typeof(first_name) = 'text' ORDER BY folder, first_name");
  while (scan.step()) {
    const std::string_view folder = scan.column_text_view(1);
    const std::string_view name = scan.column_text_view(2);
    // Texts are noted as offsets and not as views, because keys_text_ may move in memory while it
    // grows.
    Key key{scan.column_int(0), 0, folder.size(), 0, name.size()};
    // The scan is ordered by folder, so comparing with the last key is enough to store each
    // folder's text once.
    if (!keys_.empty() && folder_of(keys_.back()) == folder) {
      key.folder_at = keys_.back().folder_at;
    } else {
      key.folder_at = keys_text_.size();
      keys_text_.append(folder);
    }
    key.name_at = keys_text_.size();
    keys_text_.append(name);
    keys_.push_back(key);
  }
  // Atomics can't be copied or moved, so the list can't grow key by key and is made at full
  // length, with every flag false.
  wanted_ = std::vector<std::atomic<bool>>(keys_.size());
}

std::string_view CacheRowReader::folder_of(const Key& key) const {
  return std::string_view(keys_text_).substr(key.folder_at, key.folder_size);
}

std::string_view CacheRowReader::name_of(const Key& key) const {
  return std::string_view(keys_text_).substr(key.name_at, key.name_size);
}

void CacheRowReader::want(std::string_view folder, std::string_view name) {
  // The last key at or before the name; the folders compared once a key.
  const auto after = std::upper_bound(keys_.begin(), keys_.end(), 0, [&](int, const Key& key) {
    // Must order keys as the scan did, by folder and then name in byte order, or the binary search
    // would miss.
    const int folders = folder.compare(folder_of(key));
    return folders != 0 ? folders < 0 : name < name_of(key);
  });
  // With keys a and m in a folder, the name k marks the row of a. A name before a marks nothing,
  // as the key in front of it belongs to another folder or doesn't exist.
  if (after == keys_.begin() || folder_of(*(after - 1)) != folder) return;
  // Relaxed is enough for threads setting flags, but it orders nothing else: the caller has to
  // join or otherwise synchronise with those threads before calling next().
  wanted_[static_cast<std::size_t>(after - 1 - keys_.begin())].store(true,
                                                                     std::memory_order_relaxed);
}

void CacheRowReader::want_all() {
  for (std::atomic<bool>& wanted : wanted_) wanted.store(true, std::memory_order_relaxed);
}

bool CacheRowReader::next() {
  // at_ only moves forward, so a row marked after next() has passed its key is not read.
  for (; at_ < keys_.size(); ++at_) {
    if (!wanted_[at_].load(std::memory_order_relaxed)) continue;
    const Key& key = keys_[at_];
    folder_ = folder_of(key);
    const std::string_view first = name_of(key);
    std::optional<std::string_view> before;  // the next row's first name
    if (at_ + 1 < keys_.size() && folder_of(keys_[at_ + 1]) == folder_) {
      before = name_of(keys_[at_ + 1]);
    }
    // SQLite refuses to bind to a statement that is still running. The reset also ends the views
    // of the last row, which is why entries_ is cleared before anything can go on to the next key.
    fetch_.reset();
    fetch_.bind(1, key.rowid);
    entries_.clear();
    // Another program may have changed the table since the keys were read.
    if (!fetch_.step() || fetch_.column_text_view(0) != folder_ ||
        fetch_.column_text_view(1) != first) {
      continue;
    }
    ++rows_read_;
    // The names are sorted, so checking the first and the last against the key's range covers
    // those between.
    if (!parse_cache_row(fetch_.column_view(2), entries_) || entries_.empty() ||
        entries_.front().name < first || (before && !(entries_.back().name < *before))) {
      continue;
    }
    // Returning skips the loop's own step, and without this the next call would give the same row
    // again.
    ++at_;
    return true;
  }
  // An unfinished SELECT would keep its read of the database open.
  fetch_.reset();
  entries_.clear();
  return false;
}

// Asks the schema, so that a missing table is an answer and not the error that preparing a query
// on it would give.
bool has_chart_cache_table(sqlite::Connection& connection) {
  Statement exists =
      connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  exists.bind(1, std::string_view(CHART_CACHE_TABLE));
  return exists.step();
}

void prepare_chart_cache_table(sqlite::Connection& connection) {
  const std::string create =
      std::string("CREATE TABLE IF NOT EXISTS ") + CHART_CACHE_TABLE +
      " (folder TEXT NOT NULL, first_name TEXT NOT NULL, entries BLOB NOT NULL, "
      "PRIMARY KEY (folder, first_name))";
  try {
    connection.exec(create);
    try {
      // Preparing compiles the query without running it and fails when a column is missing, which
      // CREATE TABLE IF NOT EXISTS doesn't notice in a table that is already there.
      connection.prepare(std::string("SELECT folder, first_name, entries FROM ") +
                         CHART_CACHE_TABLE);
    } catch (const Error&) {
      // Made by a build that cached other columns: only a saving is lost.
      connection.exec(std::string("DROP TABLE ") + CHART_CACHE_TABLE);
      connection.exec(create);
    }
    connection.commit();
  } catch (const Error&) {
    // Read-only: the charts are computed, just not cached.
    try {
      // The rollback may fail as well; its error is dropped so that a cache that can't be prepared
      // doesn't stop the caller.
      if (connection.in_transaction()) connection.rollback();
    } catch (const Error&) {
    }
  }
}

namespace {

// The row's entries from `from` on and before `before`.
std::string entries_within(std::string_view row, const std::optional<std::string>& from,
                           const std::optional<std::string>& before) {
  std::vector<CacheRowEntry> entries;
  // An empty result is taken by merge_cache_row as a row without entries, so a damaged row is
  // replaced by the changes alone.
  if (!parse_cache_row(row, entries)) return {};
  std::string kept(FORMAT_TAG);
  for (const CacheRowEntry& entry : entries) {
    // `from` is included and `before` is not, so a name equal to the next row's key is left to
    // that row.
    if ((from && entry.name < *from) || (before && entry.name >= *before)) continue;
    put_text(kept, entry.name);
    put_text(kept, entry.bytes);
  }
  return kept;
}

}  // namespace

void apply_cache_changes(sqlite::Connection& connection, std::vector<CacheChange> changes) {
  // Returns before any statement is prepared, so an empty list needs no table.
  if (changes.empty()) return;
  // By folder and name; a name's changes keep their order, the last counting.
  std::stable_sort(changes.begin(), changes.end(), [](const CacheChange& a, const CacheChange& b) {
    // Sorting by the whole path would not do: "a/b/x" falls between "a/a" and "a/c" and would
    // split the changes of folder "a" into two runs.
    return split_chart_path(a.path) < split_chart_path(b.path);
  });
  const std::string table = CHART_CACHE_TABLE;
  // The row whose names take a name in: the last that begins at or before
  // it, or the first of the folder when it comes before them all.
  Statement row_before = connection.prepare("SELECT first_name, entries FROM " + table +
                                            " WHERE folder = ?1 AND first_name <= ?2 "
                                            "ORDER BY first_name DESC LIMIT 1");
  Statement first_row = connection.prepare("SELECT first_name, entries FROM " + table +
                                           " WHERE folder = ?1 ORDER BY first_name LIMIT 1");
  Statement next_row = connection.prepare("SELECT first_name FROM " + table +
                                          " WHERE folder = ?1 AND first_name > ?2 "
                                          "ORDER BY first_name LIMIT 1");
  Statement write_row = connection.prepare("INSERT OR REPLACE INTO " + table +
                                           " (folder, first_name, entries) VALUES (?, ?, ?)");
  Statement remove_row =
      connection.prepare("DELETE FROM " + table + " WHERE folder = ? AND first_name = ?");
  std::vector<CacheRowEntry> row_changes;
  // Each turn rewrites one row with the whole run of changes that falls in its range, so many
  // changes to one row cost a single read and write.
  for (std::size_t first = 0; first < changes.size();) {
    const auto [folder, name] = split_chart_path(changes[first].path);
    Statement* found = &row_before;
    found->reset();
    found->bind(1, folder).bind(2, name);
    if (!found->step()) {
      found = &first_row;
      found->reset();
      found->bind(1, folder);
    }
    std::optional<std::string> key;
    std::string old_row;
    std::optional<std::string> next;  // where the next row's names begin
    // row_before has already stepped onto its row, and stepping it again would move past it; only
    // first_row still needs its step. When neither finds one, the folder has no rows, and key and
    // next stay empty.
    if (found == &row_before || found->step()) {
      // Copied, because the column views end when the statement is reset below.
      key = std::string(found->column_text_view(0));
      old_row = std::string(found->column_view(1));
      next_row.reset();
      next_row.bind(1, folder).bind(2, *key);
      if (next_row.step()) next = std::string(next_row.column_text_view(0));
      next_row.reset();
    }
    found->reset();
    row_changes.clear();
    std::size_t end = first;
    for (; end < changes.size(); ++end) {
      const auto [in_folder, in_name] = split_chart_path(changes[end].path);
      // The first change always passes, since the next row begins after its name, so every turn
      // takes at least one change and the loop ends.
      if (in_folder != folder || (next && in_name >= *next)) break;
      row_changes.push_back({in_name, changes[end].bytes});
    }
    first = end;
    // The old row goes first because its key may not come back: removing a from a row of a and b
    // leaves a row keyed b, and the row under a would otherwise remain. When the name came before
    // all the folder's rows there is no earlier row to protect, so the old entries then get no
    // lower bound.
    if (key) {
      remove_row.reset();
      remove_row.bind(1, folder).bind(2, *key);
      remove_row.step();
      // A damaged table may hold names in a row that are not its own; they
      // would take another row's key.
      old_row = entries_within(old_row, found == &row_before ? key : std::nullopt, next);
    }
    // A full row of 2048 that gains one name becomes rows of 1024 and 1025, the second under its
    // own first name. When the last entry was removed there are no rows to write, and the folder's
    // range is simply gone.
    for (const std::string& row :
         split_cache_row(merge_cache_row(old_row, row_changes), CACHE_ROW_MAX_ENTRIES)) {
      std::vector<CacheRowEntry> entries;
      parse_cache_row(row, entries);
      write_row.reset();
      // front() exists because split_cache_row makes no part without entries.
      write_row.bind(1, folder).bind(2, entries.front().name);
      write_row.bind_blob(3, row);
      write_row.step();
    }
  }
}

}  // namespace orvanel
