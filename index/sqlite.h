#pragma once

// Thin RAII layer over SQLite's C API: a connection, a prepared statement and
// a transaction. Every failure throws orvanel::Error with SQLite's own text.
// Nothing outside this layer includes sqlite3.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace orvanel {

class Statement;

class Database {
 public:
  // Opens or creates the file; busy_timeout_ms is how long a statement waits
  // for another connection's lock before it fails.
  explicit Database(const std::string& path, int busy_timeout_ms = 5000);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const std::string& sql);
  Statement prepare(const std::string& sql);

  // The transaction opens by itself at the first change (any statement that
  // writes, run through exec or a Statement) and ends only at commit().
  void begin_if_needed();
  void commit();
  bool in_transaction() const;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, as in SQLite.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view value);
  Statement& bind_null(int index);
  Statement& bind_blob(int index, std::string_view bytes);
  Statement& bind_double(int index, double value);

  // True while a row is available; false when done.
  bool step();
  void reset();  // ready to run again, bindings cleared

  std::int64_t column_int(int index) const;
  std::string column_text(int index) const;
  // The text or blob as stored, without a copy; good until the statement
  // steps, resets or goes.
  std::string_view column_view(int index) const;
  double column_double(int index) const;
  bool column_is_null(int index) const;
  // Rows changed by the connection's last finished change statement.
  int changes() const;

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* stmt);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool started_ = false;  // stepped since the last reset
};

}  // namespace orvanel
