/*
 * Opens the SQLite index, creates its tables, keeps key/value settings in it and moves a damaged
 * index file out of the way. The functions that take a Database work through its one Connection
 * and so share its transaction: create_db_tables and write_setting end with a commit, which also
 * saves whatever the caller had pending there. On a new file create_db_tables has to run before
 * settings are read or written, while charts_at_most answers 0 without tables.
 * set_aside_damaged_database needs only a path.
 */
#include <array>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/error.h"
#include "index/chart_index.h"
#include "index/sqlite.h"

namespace orvanel {

Database::Database(const std::string& path, int busy_timeout_ms)
    : connection_(std::make_unique<sqlite::Connection>(path, busy_timeout_ms)) {}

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
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  std::array<char, 32> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d-%H%M%S", &local);
  return std::string(text.data(), length);
}

}  // namespace

std::string set_aside_damaged_database(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path original(path);
  const std::string base = original.stem().string() + ".damaged-" + local_time_stamp();
  const std::string extension = original.extension().string();
  fs::path aside;
  // The plain name is tried first, then a count is added: index.damaged-2025-03-05-143000.db, then
  // index.damaged-2025-03-05-143000-2.db.
  for (int attempt = 1;; ++attempt) {
    const std::string count = attempt == 1 ? "" : "-" + std::to_string(attempt);
    aside = original.parent_path() / (base + count + extension);
    std::error_code ignored;
    // A failed existence test counts as a free name, so the loop can't run on forever over a
    // folder that can't be examined.
    if (!fs::exists(aside, ignored)) break;
  }
  std::error_code failed;
  // The database file goes first: when this rename fails, nothing has been moved yet.
  fs::rename(original, aside, failed);
  if (failed) {
    throw Error("Could not move " + path + " to " + aside.string() + ": " + failed.message());
  }
  // A journal left beside the old name would be rolled into the new file.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path journal = original;
    journal += suffix;
    std::error_code ignored;
    if (!fs::exists(journal, ignored)) continue;
    // SQLite finds a journal by the database's name plus suffix, so the moved files must keep that
    // pairing.
    fs::path moved = aside;
    moved += suffix;
    fs::rename(journal, moved, failed);
    if (failed) {
      throw Error("Could not move " + journal.string() + " to " + moved.string() + ": " +
                  failed.message());
    }
  }
  return aside.string();
}

void create_db_tables(Database& db) {
  sqlite::Connection& sql = db.connection();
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
      "country TEXT)");
  // An FTS5 table takes no UNIQUE constraint, so nothing here stops two note rows for one
  // fullpath; the inserting code has to check.
  sql.exec("CREATE VIRTUAL TABLE IF NOT EXISTS notes_fts USING fts5(fullpath, note_content)");
  sql.exec(std::string("CREATE TABLE IF NOT EXISTS ") + CONFIG_TABLE +
           " (key TEXT PRIMARY KEY, value TEXT)");
  sql.commit();
}

// An upper bound taken from the id range, without counting rows: ids 1 to 5 give 5 - 1 + 1 = 5,
// and still 5 once id 3 is deleted. A failed query gives 0 too, so 0 is no proof of an empty
// table.
std::size_t charts_at_most(Database& db) {
  try {
    const auto ids = sqlite::rowid_span(db.connection(), "charts");
    if (!ids) return 0;
    const unsigned long long span =
        static_cast<unsigned long long>(ids->second) - static_cast<unsigned long long>(ids->first);
    // For a span that fills size_t, span + 1 would wrap.
    return span >= std::numeric_limits<std::size_t>::max() ? 0 : static_cast<std::size_t>(span + 1);
  } catch (const Error&) {
    return 0;
  }
}

// A key without a row and a stored NULL both give nullopt.
std::optional<std::string> read_setting(Database& db, const std::string& key) {
  sqlite::Statement query = db.connection().prepare(std::string("SELECT value FROM ") +
                                                    CONFIG_TABLE + " WHERE key = ? LIMIT 1");
  query.bind(1, key);
  if (!query.step() || query.column_is_null(0)) return std::nullopt;
  return query.column_text(0);
}

// REPLACE relies on key being the primary key: the old row makes way for the new one, so a key has
// one row.
void write_setting(Database& db, const std::string& key, const std::string& value) {
  sqlite::Statement insert = db.connection().prepare(std::string("INSERT OR REPLACE INTO ") +
                                                     CONFIG_TABLE + " (key, value) VALUES (?, ?)");
  insert.bind(1, key).bind(2, value);
  insert.step();
  db.connection().commit();
}

}  // namespace orvanel
