#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The chart index: one SQLite file with the charts, the full-text notes and
// the two settings of the application.
namespace orvanel {

namespace sqlite {
class Connection;
}

inline constexpr const char* DB_NAME = "jhd_index.db";
inline constexpr const char* CONFIG_TABLE = "app_config";
inline constexpr const char* DEFAULT_FOLDER_KEY = "default_index_folder";
inline constexpr const char* JHORA_PATH_KEY = "jhora_path";
// Several lines above the report's title; none when empty or unset.
inline constexpr const char* REPORT_LETTERHEAD_KEY = "report_letterhead";

// The index database: owns the one connection to its file. The functions
// below that change the file commit their changes before they return.
class Database {
 public:
  // Opens or creates the file; busy_timeout_ms is how long a statement waits
  // for another running copy's lock before it fails.
  explicit Database(const std::string& path, int busy_timeout_ms = 5000);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;

  // For the index library and its tests (index/sqlite.h); of no use elsewhere.
  sqlite::Connection& connection() { return *connection_; }

 private:
  std::unique_ptr<sqlite::Connection> connection_;
};

// Opens (or creates) the database file with a 5-second busy timeout.
Database open_index_database(const std::string& path = DB_NAME);

// charts, notes_fts and app_config, each only when missing; then commit.
void create_db_tables(Database& db);

std::optional<std::string> read_setting(Database& db, const std::string& key);
// Replaces any row with the same key and commits at once.
void write_setting(Database& db, const std::string& key, const std::string& value);

struct IndexCounts {
  long long total = 0;
  long long indexed = 0;
  long long failed = 0;
  // Stopped before its end: the counts are of the charts seen until then, and
  // none of their rows was kept.
  bool cancelled = false;

  friend bool operator==(const IndexCounts&, const IndexCounts&) = default;
};

// How a pass tells where it is, and how it is stopped.
struct IndexingHooks {
  // After each chart file: the chart files seen so far and the folder that
  // holds it. Runs on the thread that runs the pass.
  std::function<void(long long charts_seen, const std::string& folder)> progress;
  // Looked at before the rebuild's clearing, before each chart file and
  // before the final commit. Once stop is requested the pass ends there and
  // takes back every row it added; a rebuild's clearing, committed before the
  // walk, stays.
  std::stop_token stop;
};

// One indexing pass over a folder tree, without any dialog. With `rebuild`
// both tables are emptied (and committed) first. Every row the walk adds is
// saved by one commit at its end.
IndexCounts run_indexing_pass(Database& db, const std::string& folder, bool rebuild,
                              const IndexingHooks& hooks = {});

// The eleven filter texts exactly as typed.
struct SearchFilters {
  std::string year_from;
  std::string year_to;
  std::string exact_date;
  std::string month_search;
  std::string year_search;
  std::string time_from;
  std::string time_to;
  std::string chartname;
  std::string place;
  std::string country;
  std::string notes;
};

struct SearchRow {
  std::string filename;
  std::string fullpath;

  friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

// Throws orvanel::Error when a year, month or year filter is not a whole
// number or the notes text is not a valid full-text query.
std::vector<SearchRow> search(Database& db, const SearchFilters& filters);

// The note of the first notes row whose path equals `fullpath` exactly.
std::optional<std::string> lookup_note(Database& db, const std::string& fullpath);

}  // namespace orvanel
