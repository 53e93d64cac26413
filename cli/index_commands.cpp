/*
 * Adds the index, search and note commands over the chart index. Each one parses into its own
 * options, does its work through a helper that opens the database, and prints once the database is
 * closed again. Indexing may create the database, while search and note open an existing one to
 * read. Results go to standard output and messages to standard error, so that JSON output can be
 * parsed as it stands.
 */
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/error.h"
#include "base/numbers.h"
#include "cli/commands.h"
#include "cli/text_output.h"
#include "index/database.h"
#include "index/index_summary.h"
#include "index/indexing.h"
#include "index/search.h"
#include "index/search_fields.h"

namespace orvanel::cli {

namespace {

struct IndexOptions {
  std::string folder;
  bool rebuild = false;
  std::string db = DB_NAME;
  bool json = false;
  bool list_failures = false;
};

// The parser writes straight into `filters`, one member for each entry of SEARCH_FIELDS.
struct SearchOptions {
  SearchFilters filters;
  std::string db = DB_NAME;
  bool json = false;
};

struct NoteOptions {
  std::string path;
  std::string db = DB_NAME;
};

// `work` on the database as the window opens it (created with its tables
// when missing); a failure of either ends the command with its reason.
template <typename Work>
auto with_database(const std::string& path, Work work) {
  // The Database lives only inside this lambda, so `work` must return a result that doesn't refer
  // to it.
  return or_fail([&] {
    Database db = open_cli_database(path);
    return work(db);
  });
}

// The same, read-only, on an index that must exist already.
template <typename Work>
auto with_existing_database(const std::string& path, Work work) {
  // A mistyped --db path thus ends in an error and not in an empty result from a newly made index.
  return or_fail([&] {
    Database db = open_cli_database_to_read(path);
    return work(db);
  });
}

std::string json_text(const nlohmann::ordered_json& value) {
  // Paths need not be valid UTF-8; such bytes are replaced rather than failing.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void run_index(const IndexOptions& o) {
  // Tested before the database is opened, so a mistyped folder neither creates an index nor, with
  // --rebuild, empties the one that is there.
  if (!path_exists(o.folder)) {
    std::cerr << "There is no folder " << escaped_for_terminal(o.folder) << " to index.\n";
    // The message is already out, so this only sets the exit status.
    throw CLI::RuntimeError(1);
  }
  IndexingHooks hooks;
  // Written to standard error to keep the --json output whole. The call with false, when the wait
  // is over, prints nothing.
  hooks.lock_wait = [](bool waiting) {
    if (waiting) std::cerr << "Another Orvanel window is indexing: waiting for it to finish...\n";
  };
  // Files that fail are counted in the result and don't change the exit status; only an exception
  // from the pass ends the command here.
  const IndexCounts counts = with_database(
      o.db, [&](auto& db) { return run_indexing_pass(db, o.folder, o.rebuild, hooks); });
  if (o.json) {
    nlohmann::ordered_json out;
    out["total"] = counts.total;
    out["indexed"] = counts.indexed;
    out["failed"] = counts.failed;
    out["new"] = counts.added;
    out["updated"] = counts.updated;
    out["removed"] = counts.removed;
    out["unchanged"] = counts.unchanged;
    out["not_calculable"] = counts.not_calculable;
    // Without --list-failures both lists are left out. With it both are present, as [] when empty.
    if (o.list_failures) {
      nlohmann::ordered_json failures = nlohmann::ordered_json::array();
      for (const IndexFailure& failure : counts.failures) {
        nlohmann::ordered_json entry = {{"path", failure.path}};
        // json_text replaces bytes that are not UTF-8, so "path" alone could not lead back to such
        // a file. The extra key is added only for those paths.
        if (auto bytes = escaped_bytes(failure.path)) entry["path_bytes"] = *bytes;
        entry["reason"] = failure.reason;
        failures.push_back(std::move(entry));
      }
      out["failures"] = std::move(failures);
      // Kept apart from the failures because these charts are in the index and can be searched
      // for; it is their calculation that doesn't work.
      nlohmann::ordered_json uncalculable = nlohmann::ordered_json::array();
      for (const IndexFailure& chart : counts.not_calculable_charts) {
        nlohmann::ordered_json entry = {{"path", chart.path}};
        if (auto bytes = escaped_bytes(chart.path)) entry["path_bytes"] = *bytes;
        entry["reason"] = chart.reason;
        uncalculable.push_back(std::move(entry));
      }
      out["not_calculable_charts"] = std::move(uncalculable);
    }
    std::cout << json_text(out) << '\n';
  } else {
    // The same lines as the window's message after a pass.
    std::cout << index_summary(counts) << '\n';
    if (o.list_failures) {
      for (const IndexFailure& failure : counts.failures) {
        std::cout << escaped_for_terminal(failure.path + ": " + failure.reason) << '\n';
      }
      // The heading marks where the failures end, since the lines of both lists look alike.
      if (!counts.not_calculable_charts.empty()) std::cout << "Indexed but can't be calculated:\n";
      for (const IndexFailure& chart : counts.not_calculable_charts) {
        std::cout << escaped_for_terminal(chart.path + ": " + chart.reason) << '\n';
      }
    }
  }
}

void run_search(const SearchOptions& o) {
  const std::vector<SearchRow> rows =
      with_existing_database(o.db, [&](auto& db) { return search(db, o.filters); });
  if (o.json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const SearchRow& row : rows) {
      // Two strings in braces make a JSON array here, not an object with a key and a value.
      nlohmann::ordered_json pair = {row.filename, row.fullpath};
      // A path that is no UTF-8 comes back exactly from its third element.
      if (auto bytes = escaped_bytes(row.fullpath)) pair.push_back(*bytes);
      out.push_back(std::move(pair));
    }
    std::cout << json_text(out) << '\n';
  } else {
    for (const SearchRow& row : rows) {
      // Escaped first and cut afterwards, so that the width is measured on what is really printed.
      // The path is never cut, so it can be told apart from others in full.
      std::cout << cut_to_width(escaped_for_terminal(row.filename)) << '\t'
                << escaped_for_terminal(row.fullpath) << '\n';
    }
  }
}

// A missing note and an empty one differ: the first gives a message and exit status 1, the second
// prints nothing and succeeds.
void run_note(const NoteOptions& o) {
  const std::optional<std::string> note =
      with_existing_database(o.db, [&](auto& db) { return lookup_note(db, o.path); });
  if (!note) {
    std::cerr << "No note for " << escaped_for_terminal(o.path) << '\n';
    throw CLI::RuntimeError(1);
  }
  std::cout << escaped_text_for_terminal(*note);
  // Ends the output with a line break without doubling one the note already has. The test for
  // empty must come first, because back() on an empty string is undefined.
  if (!note->empty() && note->back() != '\n') std::cout << '\n';
}

}  // namespace

// Each callback holds a shared pointer to its options, because the parser fills them in after this
// function has returned.
void add_index_commands(CLI::App& app) {
  auto index = std::make_shared<IndexOptions>();
  CLI::App* index_cmd =
      app.add_subcommand("index", "Index the .jhd charts and .txt notes of a folder tree");
  index_cmd->add_option("FOLDER", index->folder, "Folder to index, used as given")->required();
  index_cmd->add_flag("--rebuild", index->rebuild, "Empty the index first");
  index_cmd->add_option("--db", index->db, "Index database file")->capture_default_str();
  index_cmd->add_flag("--json", index->json, "Print the counts as JSON");
  index_cmd->add_flag("--list-failures", index->list_failures,
                      "Also print each file that failed and each folder that can't be opened");
  // Needs no or_fail around it, unlike the import command, since the database helpers already wrap
  // the work that can throw.
  index_cmd->callback([index]() { run_index(*index); });

  auto find = std::make_shared<SearchOptions>();
  CLI::App* search_cmd = app.add_subcommand("search", "Search the chart index");
  search_cmd->add_option("--db", find->db, "Index database file")->capture_default_str();
  search_cmd->add_flag("--json", find->json, "Print [filename, fullpath] pairs as JSON");
  // A search field added to SEARCH_FIELDS gets its option here with no other change, its member
  // pointer saying which filter to fill. expected(0, 1) accepts the flag without a value too.
  for (const SearchField& field : SEARCH_FIELDS) {
    // Taken exactly as given: white space and leading dashes are part of the text.
    search_cmd->add_option(field.cli_flag, find->filters.*field.member, field.help)->expected(0, 1);
  }
  search_cmd->callback([find]() { run_search(*find); });

  auto note = std::make_shared<NoteOptions>();
  CLI::App* note_cmd = app.add_subcommand("note", "Print the note stored for a chart path");
  note_cmd->add_option("PATH", note->path, "Chart path exactly as indexed")->required();
  note_cmd->add_option("--db", note->db, "Index database file")->capture_default_str();
  note_cmd->callback([note]() { run_note(*note); });
}

}  // namespace orvanel::cli
