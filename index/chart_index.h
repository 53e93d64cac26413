#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "chart/chart_file.h"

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

// A chart file, a note or a folder that a pass could not read or use, and why.
struct IndexFailure {
  std::string path;
  std::string reason;

  friend bool operator==(const IndexFailure&, const IndexFailure&) = default;
};

struct IndexCounts {
  long long total = 0;    // chart files found
  long long indexed = 0;  // added + updated + unchanged
  long long failed = 0;   // chart files whose chart or note could not be read or used
  long long added = 0;    // charts new to the index
  long long updated = 0;  // charts whose file or note changed, read again
  long long removed = 0;  // rows whose chart file is gone
  long long unchanged = 0;
  // Of the charts indexed, those whose date, time or zone no chart can be
  // computed from (a month 13, an hour 24, a year 1 before Universal Time).
  long long not_calculable = 0;
  // Stopped before its end: the counts are of the charts seen until then, and
  // none of their rows was kept.
  bool cancelled = false;
  // The files behind `failed`, and the folders that could not be listed.
  std::vector<IndexFailure> failures;
  // The charts behind `not_calculable`, each with the reason.
  std::vector<IndexFailure> not_calculable_charts;

  friend bool operator==(const IndexCounts&, const IndexCounts&) = default;
};

// What a pass did, in the lines the window and the command line show:
//   Total .jhd files: 18254
//   Indexed: 1240 new, 3 updated, 2 removed, 18004 unchanged; Failed: 5
//   8 indexed but can't be calculated
// Counts are written by `write_count` (the window groups them as the user's
// locale does), by format_integer when it is null.
std::string index_summary(const IndexCounts& counts,
                          std::string (*write_count)(long long) = nullptr);

// How much of a note's text is indexed and shown; the rest is never read.
inline constexpr std::size_t NOTE_TEXT_LIMIT = 1024 * 1024;

// The database could not be written during a pass (a full disk, a read-only
// file or folder, an I/O error): the pass ended there and kept nothing.
class IndexNotSaved : public Error {
 public:
  using Error::Error;
};

// How a pass tells where it is, and how it is stopped.
struct IndexingHooks {
  // After each chart file: the chart files seen so far and the folder that
  // holds it. Runs on the thread that runs the pass.
  std::function<void(long long charts_seen, const std::string& folder)> progress;
  // Checked before the pass takes the lock, before each chart file and
  // before the final commit. Once stop is requested the pass ends there and
  // takes back everything it did, a rebuild's clearing too.
  std::stop_token stop;
  // Called with true when another running copy holds the index's write lock
  // and the pass begins to wait for it (up to the busy timeout), and with
  // false once the pass has it; not at all when the lock is free.
  std::function<void(bool waiting)> lock_wait;
  // Threads that read charts and notes ahead of the inserts, in any order,
  // while the rows go in in the walk's order all the same: 0 lets the pass
  // choose for the machine, 1 reads each chart on the pass's own thread as
  // the walk reaches it.
  unsigned readers = 0;
};

// Another running copy holds the index's write lock, and still did after the
// busy timeout: the pass changed nothing.
class IndexInUse : public Error {
 public:
  IndexInUse()
      : Error("The index is in use by another Orvanel window. Try again when it has finished.") {}
};

// One indexing pass over a folder tree, without any dialog, in one
// transaction: the write lock is taken once at the start (throws IndexInUse
// when it can't be had), a rebuild empties both tables and the chart cache
// inside it, and one commit at the end saves the clearing and every change
// of the walk together. The pass brings the tree's rows up to date: a chart
// file or note whose size or modification time changed is read again and its
// row replaced (keeping its id), an unchanged one is not read, and a row whose
// file is gone from a folder the walk listed is removed with its note and
// cached chart; a folder that can't be listed removes nothing.
// Stopped, failed or killed, the pass leaves the index as it was; a database
// that can't be written ends it with IndexNotSaved.
IndexCounts run_indexing_pass(Database& db, const std::string& folder, bool rebuild,
                              const IndexingHooks& hooks = {});

// Adds one chart file, and the note beside it, as an indexing pass would, and
// commits. False when the index reader can't use the file (nothing is added);
// a chart already in the index is kept as it is. Throws IndexInUse when
// another copy holds the write lock.
bool add_chart_file(Database& db, const std::string& path);
// As add_chart_file for each path, in one transaction (a commit per chart
// would wait on the disk for each); per path, whether it was added.
std::vector<bool> add_chart_files(Database& db, const std::vector<std::string>& paths);

// A place that charts of the index were born in, with one of those charts,
// whose file gives its coordinates and zone.
struct IndexedPlace {
  std::string place;
  std::string country;
  std::string fullpath;

  friend bool operator==(const IndexedPlace&, const IndexedPlace&) = default;
};

// Each place and country of the indexed charts once, the most charts first.
std::vector<IndexedPlace> indexed_places(Database& db);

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

  friend bool operator==(const SearchFilters&, const SearchFilters&) = default;
};

struct SearchRow {
  std::string filename;
  std::string fullpath;

  friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

// Why a search failed, with the filter at fault and the text typed there, so
// that the window and the command line can each name the filter their own way
// (search_failure_text in search_fields.h); what() names it by its label.
class SearchError : public Error {
 public:
  enum class Reason {
    NOT_A_WHOLE_NUMBER,   // a year field, or the year of the month and year pair
    NOT_A_DATE,           // the exact date is in no form the search reads
    NO_SUCH_DATE,         // ... or names a day that no calendar has
    NOT_A_MONTH,          // the month is no number from 1 to 12
    NOT_A_TIME,           // a time is not H:MM or HH:MM within the day
    NEEDS_PARTNER,        // month without year, a time range with one end, or the reverse
    INVALID_NOTES_QUERY,  // the notes text is no full-text query
  };
  // `why` adds to the reason in plain words (which day the month lacks, what
  // is wrong with the notes text); `detail` is the full-text engine's own.
  SearchError(Reason reason, std::string SearchFilters::*field, std::string typed,
              std::string why = {}, std::string SearchFilters::*partner = nullptr,
              std::string detail = {});

  Reason reason() const { return reason_; }
  std::string SearchFilters::*field() const { return field_; }
  // For NEEDS_PARTNER, the filter that is empty.
  std::string SearchFilters::*partner() const { return partner_; }
  const std::string& typed() const { return typed_; }
  const std::string& why() const { return why_; }
  // For INVALID_NOTES_QUERY, the full-text engine's own words.
  const std::string& detail() const { return detail_; }

 private:
  Reason reason_;
  std::string SearchFilters::*field_;
  std::string typed_;
  std::string why_;
  std::string SearchFilters::*partner_;
  std::string detail_;
};

// Throws SearchError for a filled filter that can't be read (none is ever
// skipped), and orvanel::Error when the database fails. Exact dates are
// DD/MM/YYYY, DD.MM.YYYY or YYYY-MM-DD of a day that exists; times H:MM or
// HH:MM; month and year go together, and so do the two times, whose range
// runs across midnight when it ends before it starts. A year of any length is
// a whole number: beyond what 64 bits hold it compares as larger (or,
// negative, smaller) than every stored value.
std::vector<SearchRow> search(Database& db, const SearchFilters& filters);

// A found chart with what the window's results table shows of it: the row as
// indexing stored it.
using ChartListing = ChartIndexRecord;

// What search finds, in its order, with the stored fields of each chart.
std::vector<ChartListing> list_charts(Database& db, const SearchFilters& filters);

// The note of the chart at `fullpath`: the first notes row of that path as
// typed, or else of its canonical spelling (canonical_chart_path).
std::optional<std::string> lookup_note(Database& db, const std::string& fullpath);

// Whether the chart's note file held more than NOTE_TEXT_LIMIT bytes when it
// was indexed, so that only its beginning is in the index.
bool note_cut_short(Database& db, const std::string& fullpath);

}  // namespace orvanel
