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
  sql.exec("CREATE VIRTUAL TABLE IF NOT EXISTS notes_fts USING fts5(fullpath, note_content)");
  sql.exec(std::string("CREATE TABLE IF NOT EXISTS ") + CONFIG_TABLE +
           " (key TEXT PRIMARY KEY, value TEXT)");
  sql.commit();
}

std::optional<std::string> read_setting(Database& db, const std::string& key) {
  sqlite::Statement query = db.connection().prepare(std::string("SELECT value FROM ") +
                                                    CONFIG_TABLE + " WHERE key = ? LIMIT 1");
  query.bind(1, key);
  if (!query.step() || query.column_is_null(0)) return std::nullopt;
  return query.column_text(0);
}

void write_setting(Database& db, const std::string& key, const std::string& value) {
  sqlite::Statement insert = db.connection().prepare(std::string("INSERT OR REPLACE INTO ") +
                                                     CONFIG_TABLE + " (key, value) VALUES (?, ?)");
  insert.bind(1, key).bind(2, value);
  insert.step();
  db.connection().commit();
}

}  // namespace orvanel
