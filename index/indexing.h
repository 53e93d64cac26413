#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/database.h"

// The indexing pass: a folder tree's chart files and notes brought into the
// index.
namespace orvanel {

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

}  // namespace orvanel
