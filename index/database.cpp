/*
 * Opens the SQLite index file, brings its tables to the expected layout, and reads and writes the
 * settings kept in it. Opening goes through the Database constructor, which turns away a path that
 * is no regular file before a connection exists. What follows depends on the order: refuse_foreign
 * runs first, while the tables are still as they were found, and check_layout then decides whether
 * the index can be relied on. The writing route creates missing tables between these two steps;
 * the reading route creates none, so there a missing table counts as damage.
 */
#include "index/database.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "base/system_path.h"
#include "index/sqlite.h"

namespace orvanel {

namespace {

// SQLite would open a device as a database and leave a journal beside it
// (/dev/null-journal).
const std::string& regular_file_or_none(const std::string& path) {
  // Only these two kinds are refused. A path with nothing at it passes, so that SQLite can create
  // a new index there.
  const PathKind kind = stat_path(path).kind;
  if (kind == PathKind::FOLDER || kind == PathKind::OTHER) {
    throw Error("The index database " + path + " is not a file but " +
                (kind == PathKind::FOLDER ? "a folder" : "a device, a pipe or a socket") +
                ": nothing was changed.");
  }
  return path;
}

}  // namespace

// The path is checked while the arguments of make_unique are evaluated, so a refused path throws
// before any Connection is constructed.
Database::Database(const std::string& path, int busy_timeout_ms, bool read_only)
    : connection_(std::make_unique<sqlite::Connection>(
          regular_file_or_none(path), busy_timeout_ms,
          read_only ? sqlite::Connection::Access::READ_ONLY
                    : sqlite::Connection::Access::READ_WRITE)) {}

// Defined here because the header only declares Connection, and unique_ptr needs the complete type
// to delete it. A moved-from Database holds a null pointer, so its connection() must not be
// called.
Database::~Database() = default;
Database::Database(Database&& other) noexcept = default;
Database& Database::operator=(Database&& other) noexcept = default;

Database open_index_database(const std::string& path) { return Database(path, 5000); }

namespace {

// "2025-03-05-143000" in local time: the name tells the user when it happened.
std::string local_time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platforms take these arguments in opposite order. Both fill the caller's tm instead of
  // the static one std::localtime shares.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  std::array<char, 32> text{};
  // strftime returns the length without the closing zero: 17 for the example above, well within
  // the 32 characters.
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d-%H%M%S", &local);
  return std::string(text.data(), length);
}

}  // namespace

std::string set_aside_damaged_database(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path original = filesystem_path(path);
  // "jhd_index.db" splits into "jhd_index" and ".db", so the stamp goes before the extension and
  // the file keeps its type.
  const std::string base = utf8_path(original.stem()) + ".damaged-" + local_time_stamp();
  const std::string extension = utf8_path(original.extension());
  fs::path aside;
  // A rename may replace an existing file, so a free name is looked for first. A second file set
  // aside within the same second gets "-2" after the stamp, the next one "-3".
  for (int attempt = 1;; ++attempt) {
    const std::string count = attempt == 1 ? "" : "-" + std::to_string(attempt);
    aside = original.parent_path() / filesystem_path(base + count + extension);
    std::error_code ignored;
    if (!fs::exists(aside, ignored)) break;
  }
  std::error_code failed;
  fs::rename(original, aside, failed);
  if (failed) {
    throw Error("Could not move " + path + " to " + utf8_path(aside) + ": " + failed.message());
  }
  // A journal left beside the old name would be rolled into the new file.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    // += appends to the file name itself, where / would start a new path component: "jhd_index.db"
    // becomes "jhd_index.db-journal". The moved journal takes the full new name of the database in
    // the same way, so SQLite still pairs the two.
    fs::path journal = original;
    journal += suffix;
    std::error_code ignored;
    if (!fs::exists(journal, ignored)) continue;
    fs::path moved = aside;
    moved += suffix;
    fs::rename(journal, moved, failed);
    if (failed) {
      throw Error("Could not move " + utf8_path(journal) + " to " + utf8_path(moved) + ": " +
                  failed.message());
    }
  }
  return utf8_path(aside);
}

namespace {

// The columns a pass keeps to tell a changed file from an unchanged one; an
// index made before them gets them empty, so that its charts are read again.
constexpr std::array<const char*, 5> STAMP_COLUMNS = {"file_size", "file_mtime_ns", "note_size",
                                                      "note_mtime_ns", "can_calculate"};

std::vector<std::string> columns_of(sqlite::Connection& sql, const std::string& table) {
  std::vector<std::string> columns;
  sqlite::Statement info = sql.prepare("SELECT name FROM pragma_table_info(?)");
  info.bind(1, table);
  while (info.step()) columns.push_back(info.column_text(0));
  return columns;
}

// Order doesn't matter and extra columns are accepted, so an index with or without the stamp
// columns passes.
bool has_all(const std::vector<std::string>& columns, std::initializer_list<const char*> wanted) {
  return std::all_of(wanted.begin(), wanted.end(), [&](const char* name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
  });
}

// Whether one of the table's unique indexes (a UNIQUE column or constraint,
// or a unique index made apart) covers exactly `column`.
bool is_unique(sqlite::Connection& sql, const std::string& table, const std::string& column) {
  // A partial index is left out because it keeps only some of the rows unique.
  sqlite::Statement indexes = sql.prepare(
      "SELECT i.name FROM pragma_index_list(?) AS i WHERE i.\"unique\" = 1 AND i.partial = 0");
  indexes.bind(1, table);
  while (indexes.step()) {
    sqlite::Statement parts = sql.prepare("SELECT name FROM pragma_index_info(?)");
    parts.bind(1, indexes.column_text(0));
    std::vector<std::string> names;
    while (parts.step()) names.push_back(parts.column_text(0));
    // An index over (fullpath, day) lists two names and doesn't count, since it would allow the
    // same path on two days. A TEXT PRIMARY KEY does count: SQLite backs it with a unique index of
    // its own.
    if (names.size() == 1 && names[0] == column) return true;
  }
  return false;
}

bool is_integer_key(sqlite::Connection& sql, const std::string& table, const std::string& column) {
  // SQLite makes no separate index for an INTEGER PRIMARY KEY, so is_unique can't find one. pk is
  // the column's place in the primary key, from 1, or 0 outside it; a type declared as INT is not
  // accepted.
  sqlite::Statement info = sql.prepare("SELECT type, pk FROM pragma_table_info(?) WHERE name = ?");
  info.bind(1, table).bind(2, column);
  return info.step() && info.column_text(0) == "INTEGER" && info.column_int(1) == 1;
}

std::string table_sql(sqlite::Connection& sql, const std::string& table) {
  sqlite::Statement query = sql.prepare("SELECT sql FROM sqlite_master WHERE name = ?");
  query.bind(1, table);
  return query.step() ? query.column_text(0) : std::string();
}

[[noreturn]] void wrong_layout(sqlite::Connection& sql, const std::string& what) {
  throw DamagedDatabase("The index file " + sql.file_name() +
                        " is not laid out as an Orvanel index: " + what);
}

// A table that lacks what the pass and the search rely on would quietly give
// wrong results (without UNIQUE(fullpath) every pass adds every row again).
void check_layout(sqlite::Connection& sql) {
  const std::vector<std::string> charts = columns_of(sql, "charts");
  if (!has_all(charts, {"id", "filename", "fullpath", "chartname", "day", "month", "year", "hour",
                        "minute", "place", "country"})) {
    wrong_layout(sql, "the charts table lacks a column");
  }
  if (!is_integer_key(sql, "charts", "id")) {
    wrong_layout(sql, "the charts table's id is not its integer key");
  }
  if (!is_unique(sql, "charts", "fullpath")) {
    wrong_layout(sql, "the charts table's paths are not unique");
  }
  std::string notes = table_sql(sql, "notes_fts");
  // SQLite keeps the CREATE statement as it was typed, so "USING FTS5" must match too. The
  // unsigned char parameter matters: tolower is undefined for negative values.
  std::transform(notes.begin(), notes.end(), notes.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Unlike has_all, this comparison wants exactly these two columns in this order.
  if (notes.find("using fts5") == std::string::npos ||
      columns_of(sql, "notes_fts") != std::vector<std::string>{"fullpath", "note_content"}) {
    wrong_layout(sql, "the notes table is not a full-text table of paths and notes");
  }
  if (!has_all(columns_of(sql, CONFIG_TABLE), {"key", "value"}) ||
      !is_unique(sql, CONFIG_TABLE, "key")) {
    wrong_layout(sql, "the settings table lacks its unique key");
  }
}

}  // namespace

namespace {

// Another program's database: tables, and none of the index's.
void refuse_foreign(sqlite::Connection& sql) {
  // CASE without ELSE gives NULL, which count skips. An empty file gives 0 and 0 and passes; one
  // foreign table gives 1 and 0 and is refused; charts beside a foreign table gives 2 and 1 and
  // passes.
  sqlite::Statement tables = sql.prepare(
      "SELECT count(*), count(CASE WHEN name IN ('charts', 'notes_fts', '" +
      std::string(CONFIG_TABLE) + "') THEN 1 END) FROM sqlite_master WHERE type = 'table'");
  tables.step();
  if (tables.column_int(0) > 0 && tables.column_int(1) == 0) {
    throw NotAnIndex(sql.file_name() + " is not an Orvanel index: nothing was changed.");
  }
}

}  // namespace

Database open_index_database_to_read(const std::string& path) {
  const auto opened = [&] {
    Database db(path, 5000, true);
    refuse_foreign(db.connection());
    check_layout(db.connection());
    return db;
  };
  try {
    return opened();
  } catch (const sqlite::Failure& failure) {
    // Only a leftover journal is worth a second try, and only where the file may be written.
    // Anything else, including DamagedDatabase and NotAnIndex, goes on to the caller.
    if (failure.cause() != sqlite::Failure::Cause::JOURNAL_LEFT || !may_write(path)) throw;
  }
  {
    // The first read of a connection that may write rolls the journal back.
    Database recovering(path);
    refuse_foreign(recovering.connection());
  }
  // The recovering connection is closed by now. This second try is outside the try block, so a
  // failure here is final.
  return opened();
}

// refuse_foreign must come before the first CREATE: once the index's own tables were added,
// another program's file could no longer be told apart.
void create_db_tables(Database& db) {
  sqlite::Connection& sql = db.connection();
  refuse_foreign(sql);
  sql.exec(
      "CREATE TABLE IF NOT EXISTS charts ("
      "id INTEGER PRIMARY KEY, "
      "filename TEXT, "
      "fullpath TEXT UNIQUE, "
      "chartname TEXT, "
      "day INTEGER, "
      "month INTEGER, "
      "year INTEGER, "
      "hour INTEGER, "
      "minute INTEGER, "
      "place TEXT, "
      "country TEXT, "
      "file_size INTEGER, "
      "file_mtime_ns INTEGER, "
      "note_size INTEGER, "
      "note_mtime_ns INTEGER, "
      "can_calculate INTEGER)");
  sql.exec("CREATE VIRTUAL TABLE IF NOT EXISTS notes_fts USING fts5(fullpath, note_content)");
  sql.exec(std::string("CREATE TABLE IF NOT EXISTS ") + CONFIG_TABLE +
           " (key TEXT PRIMARY KEY, value TEXT)");
  // IF NOT EXISTS leaves a table that is already there untouched, whatever its columns, so the
  // layout is checked after creating. The stamp columns are not demanded, as they are added below.
  check_layout(sql);
  const std::vector<std::string> charts = columns_of(sql, "charts");
  for (const char* column : STAMP_COLUMNS) {
    if (std::find(charts.begin(), charts.end(), column) == charts.end()) {
      sql.exec(std::string("ALTER TABLE charts ADD COLUMN ") + column + " INTEGER");
    }
  }
  // The chart cache of older versions, under its old name: only a saving.
  if (sql.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kept_charts'")
          .step()) {
    // The SELECT was a temporary of the condition and is gone by now; SQLite won't drop a table
    // while a query is still running.
    sql.exec("DROP TABLE kept_charts");
  }
  sql.commit();
}

bool note_cut_short(Database& db, const std::string& fullpath) {
  sqlite::Statement query =
      db.connection().prepare("SELECT note_size FROM charts WHERE fullpath = ?");
  query.bind(1, fullpath);
  // No row, a NULL size and a note of exactly the limit all give false: 1048576 bytes is whole,
  // 1048577 is cut short.
  return query.step() && !query.column_is_null(0) &&
         query.column_int(0) > static_cast<std::int64_t>(NOTE_TEXT_LIMIT);
}

bool index_being_updated(Database& db) { return db.connection().write_lock_held_elsewhere(); }

std::size_t count_charts(Database& db) {
  sqlite::Statement query = db.connection().prepare("SELECT COUNT(*) FROM charts");
  query.step();
  return static_cast<std::size_t>(query.column_int(0));
}

std::optional<std::string> read_setting(Database& db, const std::string& key) {
  sqlite::Statement query = db.connection().prepare(std::string("SELECT value FROM ") +
                                                    CONFIG_TABLE + " WHERE key = ? LIMIT 1");
  query.bind(1, key);
  // A missing row and a NULL value look the same to the caller; an empty text is returned as a
  // value.
  if (!query.step() || query.column_is_null(0)) return std::nullopt;
  return query.column_text(0);
}

void write_setting(Database& db, const std::string& key, const std::string& value) {
  // REPLACE depends on the unique key that check_layout demands; without it a second row would be
  // added.
  sqlite::Statement insert = db.connection().prepare(std::string("INSERT OR REPLACE INTO ") +
                                                     CONFIG_TABLE + " (key, value) VALUES (?, ?)");
  insert.bind(1, key).bind(2, value);
  insert.step();
  // SQLite has one transaction per connection, so this also commits whatever the caller had
  // pending on it.
  db.connection().commit();
}

}  // namespace orvanel
