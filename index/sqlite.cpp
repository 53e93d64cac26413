#include "index/sqlite.h"

#include <sqlite3.h>

#include <utility>

#include "base/error.h"
#include "base/file_system.h"
#include "index/database.h"

namespace orvanel::sqlite {

namespace {

// A file that is damaged or no database at all has an error type of its
// own: the window offers to set it aside.
[[noreturn]] void throw_failure(int code, const std::string& text, const std::string& file = {}) {
  const int primary = code & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) throw DamagedDatabase(text);
  Failure::Cause cause = Failure::Cause::OTHER;
  if (primary == SQLITE_FULL) cause = Failure::Cause::FULL;
  if (primary == SQLITE_READONLY) cause = Failure::Cause::READ_ONLY;
  if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) cause = Failure::Cause::IO;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) cause = Failure::Cause::BUSY;
  // "attempt to write a readonly database" would hide the cause: a crash
  // left a journal that only someone who may write the file can roll back.
  if (code == SQLITE_READONLY_ROLLBACK ||
      (primary == SQLITE_READONLY && !file.empty() && path_exists(file + "-journal"))) {
    const std::string journal = file + "-journal";
    if (may_write(file)) throw Failure(text, false, Failure::Cause::JOURNAL_LEFT);
    throw Failure("The index " + file + " was left unfinished by a crash, and its journal " +
                      journal +
                      " must be rolled back into it first, which only a user who may write "
                      "to the index and its folder can do: nothing was changed. Open it once "
                      "as that user (or ask them to), or make it writable for you.",
                  false, Failure::Cause::JOURNAL_LEFT);
  }
  throw Failure(text, primary == SQLITE_ERROR, cause);
}

std::string file_of(sqlite3* db) {
  const char* name = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
  return name == nullptr ? std::string() : std::string(name);
}

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  std::string text = "Index database: " + what;
  if (db != nullptr) {
    text += ": ";
    text += sqlite3_errmsg(db);
  }
  throw_failure(db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_ERROR, text, file_of(db));
}

}  // namespace

namespace {

// SQLite counts every allocation under one process-wide lock unless told not
// to; with several connections reading side by side that lock, not the
// reading, sets the pace. Told once, before SQLite starts (where something
// else started it first, the call is refused and nothing changes).
void configure_once() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)configured;
}

}  // namespace

Connection::Connection(const std::string& path, int busy_timeout_ms, Access access) {
  configure_once();
  // A connection of one thread needs no lock around each call.
  const int flags = access == Access::READ_ONLY ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                                                : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = "Index database: cannot open \"" + path + "\": ";
    text += db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw_failure(rc, text);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Each commit on the disk before it returns, journal and folder too,
  // whatever the build of SQLite chose as its default.
  if (access == Access::READ_WRITE)
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db_, busy_timeout_ms);
  busy_timeout_ms_ = busy_timeout_ms;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

std::string Connection::file_name() const {
  const char* name = sqlite3_db_filename(db_, "main");
  return name == nullptr ? std::string() : std::string(name);
}

void Connection::exec(const std::string& sql) {
  // Statement by statement, so that changes open the transaction like any other.
  const char* rest = sql.c_str();
  while (*rest != '\0') {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, rest, -1, &raw, &tail) != SQLITE_OK) {
      fail(db_, "cannot prepare a statement");
    }
    rest = tail;
    if (raw == nullptr) continue;  // only white space or a comment
    Statement statement(db_, raw);
    while (statement.step()) {
    }
  }
}

Statement Connection::prepare(const std::string& sql) { return Statement(db_, sql); }

void Connection::commit() {
  if (sqlite3_get_autocommit(db_) != 0) return;  // nothing changed since the last commit
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(db_, "cannot save the changes");
  }
}

void Connection::rollback() {
  if (sqlite3_get_autocommit(db_) != 0) return;
  if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(db_, "cannot take back the changes");
  }
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Connection::begin_write(const std::function<void()>& waiting) {
  if (sqlite3_get_autocommit(db_) == 0) throw Error("Index database: a transaction is open");
  int rc = SQLITE_BUSY;
  if (waiting) {
    // One try without waiting tells whether the wait is worth saying.
    sqlite3_busy_timeout(db_, 0);
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, busy_timeout_ms_);
    if ((rc & 0xff) == SQLITE_BUSY) waiting();
  }
  if ((rc & 0xff) == SQLITE_BUSY)
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  if ((rc & 0xff) == SQLITE_BUSY) return false;
  fail(db_, "cannot begin a transaction");
}

bool Connection::write_lock_held_elsewhere() {
  if (sqlite3_get_autocommit(db_) == 0) return false;  // this connection writes, or reads
  sqlite3_busy_timeout(db_, 0);
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db_, busy_timeout_ms_);
  if (rc == SQLITE_OK) {
    rollback();
    return false;
  }
  if ((rc & 0xff) == SQLITE_BUSY) return true;
  fail(db_, "cannot ask for the write lock");
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt_, nullptr) != SQLITE_OK) {
    fail(db_, "cannot prepare a statement");
  }
  if (stmt_ == nullptr) throw Error("Index database: empty statement");
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      started_(std::exchange(other.started_, false)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "cannot bind a value");
  return *this;
}

Statement& Statement::bind_real(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) fail(db_, "cannot bind a value");
  return *this;
}

namespace {

// SQLite takes a null pointer for NULL; an empty view is an empty value all the same.
const char* bytes_of(std::string_view value) { return value.data() != nullptr ? value.data() : ""; }

}  // namespace

Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text64(stmt_, index, bytes_of(value), value.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    fail(db_, "cannot bind a value");
  }
  return *this;
}

Statement& Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "cannot bind a value");
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob64(stmt_, index, bytes_of(bytes), bytes.size(), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail(db_, "cannot bind a value");
  }
  return *this;
}

bool Statement::step() {
  bool opened_transaction = false;
  if (!started_) {
    // A change opens the transaction by itself; it ends only at an explicit commit.
    if (sqlite3_stmt_readonly(stmt_) == 0 && sqlite3_get_autocommit(db_) != 0) {
      if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(db_, "cannot begin a transaction");
      }
      opened_transaction = true;
    }
    started_ = true;
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string text = sqlite3_errmsg(db_);
  const int code = sqlite3_extended_errcode(db_);
  sqlite3_reset(stmt_);
  started_ = false;
  // The transaction this change opened holds nothing now that the change
  // failed. Left open, the next read would keep a shared lock until some later
  // commit, and another running copy could then never save its own changes.
  if (opened_transaction && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  throw_failure(code, "Index database: " + text);
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  started_ = false;
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string Statement::column_text(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

double Statement::column_double(int index) const { return sqlite3_column_double(stmt_, index); }

std::string_view Statement::column_text_view(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}

std::string_view Statement::column_view(int index) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
  if (bytes == nullptr) return {};
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}

bool Statement::column_is_null(int index) const {
  return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

}  // namespace orvanel::sqlite
