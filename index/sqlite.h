#pragma once

// Thin RAII layer over SQLite's C API: a connection and a prepared statement.
// Every failure throws an orvanel::Error with SQLite's own text. Only the index
// library and its tests include this header; nothing outside this layer
// includes sqlite3.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvanel::sqlite {

class Statement;

// Every failure of this layer but a damaged file (orvanel::DamagedDatabase).
class Failure : public Error {
 public:
  // BUSY: another connection's lock outlasted the busy timeout. JOURNAL_LEFT:
  // a crash left a journal to be rolled back, which this connection can't.
  enum class Cause { OTHER, FULL, READ_ONLY, IO, BUSY, JOURNAL_LEFT };

  Failure(const std::string& text, bool rejected_statement, Cause cause = Cause::OTHER)
      : Error(text), rejected_statement_(rejected_statement), cause_(cause) {}
  // What kept the file from being written, where SQLite says so.
  Cause cause() const { return cause_; }
  // SQLite's plain "error": the statement or its query text was refused, as
  // FTS5 refuses a malformed full-text query; not a lock, I/O or full disk.
  bool rejected_statement() const { return rejected_statement_; }

 private:
  bool rejected_statement_;
  Cause cause_;
};

class Connection {
 public:
  enum class Access { READ_WRITE, READ_ONLY };

  // Opens or creates the file (read-only: opens it only, for one thread's use
  // at a time); busy_timeout_ms is how long a statement waits for another
  // connection's lock before it fails.
  Connection(const std::string& path, int busy_timeout_ms, Access access = Access::READ_WRITE);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The file's full name; empty for a database in memory or a temporary one.
  std::string file_name() const;

  void exec(const std::string& sql);
  Statement prepare(const std::string& sql);

  // The transaction opens by itself at the first change (any statement that
  // writes, run through exec or a Statement) and ends only at commit(), or at
  // rollback(), which drops every change since the last commit.
  void commit();
  void rollback();
  bool in_transaction() const;

  // Opens a transaction that holds the write lock from its start, waiting the
  // busy timeout for another connection's. False when that connection still
  // holds it; any other failure throws. `waiting` is called once, before the
  // wait, when the lock is held elsewhere.
  bool begin_write(const std::function<void()>& waiting = {});
  // Whether another connection holds the write lock now; asks without waiting.
  bool write_lock_held_elsewhere();

 private:
  sqlite3* db_ = nullptr;
  int busy_timeout_ms_ = 0;
};

class Statement {
 public:
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, as in SQLite.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view value);
  // Its own name, so that an int argument never has to choose.
  Statement& bind_real(int index, double value);
  Statement& bind_null(int index);
  Statement& bind_blob(int index, std::string_view bytes);

  // True while a row is available; false when done.
  bool step();
  void reset();  // ready to run again, bindings cleared

  std::int64_t column_int(int index) const;
  std::string column_text(int index) const;
  // The text or blob as stored, without a copy; good until the statement
  // steps, resets or goes.
  std::string_view column_view(int index) const;
  // The same for text, in UTF-8 whatever the database's encoding.
  std::string_view column_text_view(int index) const;
  double column_double(int index) const;
  bool column_is_null(int index) const;

 private:
  friend class Connection;
  Statement(sqlite3* db, const std::string& sql);
  Statement(sqlite3* db, sqlite3_stmt* stmt);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool started_ = false;  // stepped since the last reset
};

}  // namespace orvanel::sqlite
