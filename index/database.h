#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"

// The chart index: one SQLite file with the charts, the full-text notes and
// the settings of the application.
namespace orvanel {

namespace sqlite {
class Connection;
}

inline constexpr const char* DB_NAME = "jhd_index.db";
inline constexpr const char* CONFIG_TABLE = "app_config";
// The index database: owns the one connection to its file. The functions
// below that change the file commit their changes before they return.
class Database {
 public:
  // Opens or creates the file (read-only: opens it, and nothing in the file
  // or beside it ever changes); busy_timeout_ms is how long a statement waits
  // for another running copy's lock before it fails. A path that names a
  // folder, a device or a pipe is refused before SQLite sees it.
  explicit Database(const std::string& path, int busy_timeout_ms = 5000, bool read_only = false);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;

  // For the index library and its tests (index/sqlite.h); of no use elsewhere.
  sqlite::Connection& connection() { return *connection_; }

 private:
  std::unique_ptr<sqlite::Connection> connection_;
};

// The file is damaged or is not a database at all. The index can be built
// again from the chart files; the settings it held can't.
class DamagedDatabase : public Error {
 public:
  using Error::Error;
};

// A database with tables of its own but none of the index's: another
// program's file, never changed and never set aside.
class NotAnIndex : public Error {
 public:
  using Error::Error;
};

// Moves a damaged database file out of the way, keeping it beside `path`
// under a name that says why and when ("jhd_index.damaged-2025-03-05-143000.db"),
// with SQLite's journal files of it, so that a new index can start at `path`.
// Returns the new name; throws orvanel::Error when the file can't be moved.
// No connection to the file may be open.
std::string set_aside_damaged_database(const std::string& path);

// Opens (or creates) the database file with a 5-second busy timeout.
Database open_index_database(const std::string& path = DB_NAME);

// Opens an index that must exist for reading only (search, note), after
// checking its tables as create_db_tables does. A journal a crash left is
// rolled back first when this user may write the file; otherwise the
// failure says so.
Database open_index_database_to_read(const std::string& path);

// charts, notes_fts and app_config, each only when missing (the file stamps
// of an older index's charts table added), and the chart cache of older
// versions dropped; then commit. Throws DamagedDatabase when a table that is
// there lacks a column or constraint the index relies on, and NotAnIndex
// (changing nothing) when the file has tables but none of the index's.
void create_db_tables(Database& db);

// Whether another connection (another window's pass) holds the index's write
// lock now: what this one reads is then the index of before that pass.
bool index_being_updated(Database& db);

// The charts the index holds now (a count of every row).
std::size_t count_charts(Database& db);

std::optional<std::string> read_setting(Database& db, const std::string& key);
// Replaces any row with the same key and commits at once.
void write_setting(Database& db, const std::string& key, const std::string& value);

// How much of a note's text is indexed and shown; the rest is never read.
inline constexpr std::size_t NOTE_TEXT_LIMIT = 1024 * 1024;

// Whether the chart's note file held more than NOTE_TEXT_LIMIT bytes when it
// was indexed, so that only its beginning is in the index.
bool note_cut_short(Database& db, const std::string& fullpath);

}  // namespace orvanel
