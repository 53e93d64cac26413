#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "index/chart_cache.h"
#include "index/sqlite.h"

// The stored form of the chart cache, and the reading and merging of its
// rows; single-threaded but for CacheRowReader::want, with no scheduling. A
// row holds the charts of one folder, up to CACHE_ROW_MAX_ENTRIES of them in
// name order, keyed by the folder and its first name: a ranking of the whole
// library reads every cached chart, and SQLite's cost goes with the rows read
// far more than with their bytes, while one changed chart rewrites one row,
// however large its folder, and a ranking of a few charts reads the few rows
// that hold them.
namespace orvanel {

// One cached chart: the stamp its file had when it was computed, and the
// chart or the error of a broken one.
struct CacheEntry {
  FileStamp stamp;
  std::optional<ComputedChart> chart;
  std::string error;  // when there is no chart

  friend bool operator==(const CacheEntry&, const CacheEntry&) = default;
};

// The longest place or country an entry may hold (the chart reader's longest
// line), and the longest error text (the longest path and its reason).
inline constexpr std::size_t CACHED_TEXT_MAX_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t CACHED_ERROR_MAX_BYTES = std::size_t{1} << 18;

// The entry's bytes for the chart file `name` of its folder.
std::string encode_cache_entry(std::string_view name, const CacheEntry& entry);
// Nothing when the bytes are damaged or were not written for `name` (the
// checksum), or hold what no chart file gives: a longitude outside [0, 360),
// an impossible date or time, a text too long.
std::optional<CacheEntry> decode_cache_entry(std::string_view name, std::string_view bytes);
// The entry's file stamp alone, unchecked, for comparing before decoding.
std::optional<FileStamp> cache_entry_stamp(std::string_view bytes);

// An entry of a folder's row: the chart file's name and the entry's bytes.
struct CacheRowEntry {
  std::string_view name;
  std::string_view bytes;
};

// The entries of a folder's row, in name order, added to `entries`; false
// (and nothing added) when the row is damaged anywhere, out of name order or
// of another format.
bool parse_cache_row(std::string_view row, std::vector<CacheRowEntry>& entries);
// The row with each change applied: an entry put in, or removed where its
// bytes are empty (the last change of a name counts). Empty when no entry is
// left. A damaged old row counts as none.
std::string merge_cache_row(std::string_view old_row, std::vector<CacheRowEntry> changes);

// The most entries a row holds; a merge that makes more cuts the row in
// even parts.
inline constexpr std::size_t CACHE_ROW_MAX_ENTRIES = 2048;

// The row cut into rows of at most `most` entries each, as even as can be, in
// name order; none for an empty or damaged row.
std::vector<std::string> split_cache_row(std::string_view row, std::size_t most);

// A path as its folder (the part before the last slash, "/" for the root, ""
// for a bare name) and its name in the folder.
std::pair<std::string_view, std::string_view> split_chart_path(std::string_view path);

// The cache's rows in key order, one at a time, so that a ranking holds one
// row and never the whole cache: a folder's rows one after another, their
// entries in name order. Only the keys are read at first; then only the rows
// wanted, each fetched alone, so that a pool of a few charts reads a few
// rows. A damaged row, or one holding names outside its key's range (from
// its first name to the next row's of its folder), is passed over (its
// charts are then computed again): no two rows read can give one name.
class CacheRowReader {
 public:
  explicit CacheRowReader(sqlite::Connection& connection);
  // The row whose range takes in this name of this folder, if there is one,
  // is to be read. Safe to call from many threads at once, before next().
  void want(std::string_view folder, std::string_view name);
  void want_all();
  // Moves to the next sound row wanted; false at the end. What folder() and
  // entries() give stays good until the next call.
  bool next();
  std::string_view folder() const { return folder_; }
  std::span<const CacheRowEntry> entries() const { return entries_; }
  // The rows fetched so far, sound or not.
  std::size_t rows_read() const { return rows_read_; }

 private:
  struct Key {
    std::int64_t rowid;
    std::size_t folder_at, folder_size, name_at, name_size;  // in keys_text_
  };
  std::string_view folder_of(const Key& key) const;
  std::string_view name_of(const Key& key) const;

  std::string keys_text_;  // a folder's text once for all its keys, and each first name
  std::vector<Key> keys_;  // in key order
  std::vector<std::atomic<bool>> wanted_;  // by key
  sqlite::Statement fetch_;
  std::size_t at_ = 0;  // the next key
  std::size_t rows_read_ = 0;
  std::string_view folder_;
  std::vector<CacheRowEntry> entries_;
};

bool has_chart_cache_table(sqlite::Connection& connection);
// Makes the table when missing, or anew when it has other columns, and
// commits. A database that refuses is left as it is: charts are then
// computed, just not cached.
void prepare_chart_cache_table(sqlite::Connection& connection);

// A change to the cache: the chart file's entry bytes, or none to remove it.
struct CacheChange {
  std::string_view path;
  std::string_view bytes;
};

// Each change written to the row of its folder whose names take it in (read,
// merged, written, cut in two when too long, or removed). Nothing is
// committed here; throws what SQLite throws.
void apply_cache_changes(sqlite::Connection& connection, std::vector<CacheChange> changes);

}  // namespace orvanel
