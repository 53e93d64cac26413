#pragma once

#include <CLI/CLI.hpp>
#include <chrono>
#include <exception>
#include <iostream>
#include <string>

#include "base/file_system.h"
#include "cli/text_output.h"
#include "index/database.h"
#include "index/search.h"
#include "index/search_fields.h"
#include "match/ashtakoota.h"
#include "match/match_rules.h"

// Each group of subcommands registers itself on the one CLI11 app. A command
// that fails writes its reason to stderr and throws CLI::RuntimeError(1),
// which ends the program with that status.
namespace orvanel::cli {

void add_chart_commands(CLI::App& app);      // chart, index-record
void add_match_commands(CLI::App& app);      // match
void add_index_commands(CLI::App& app);      // index, search, note
void add_report_commands(CLI::App& app);     // report
void add_rank_commands(CLI::App& app);       // rank
void add_dasha_commands(CLI::App& app);      // dasha
void add_new_chart_commands(CLI::App& app);  // new-chart
void add_muhurta_commands(CLI::App& app);    // panchanga, muhurta
void add_import_commands(CLI::App& app);     // import

// The --as-of option's date, today (UTC) when empty; a text that is no date
// is a failure.
std::chrono::year_month_day as_of_date(const std::string& text);
// --as-of, --year-days and --sandhi-months, for the commands that look at a
// couple's dashas.
void add_dasha_options(CLI::App& command, std::string& as_of, std::string& year_days,
                       int& sandhi_months);

// --koota-tables classical|document on a command that scores couples;
// `tables` starts as "classical".
inline void add_koota_tables_option(CLI::App* command, std::string& tables) {
  command
      ->add_option("--koota-tables", tables,
                   "Nadi and Rajju tables: classical, or document for those of Orvanel 0.1")
      ->check(CLI::IsMember({"classical", "document"}))
      ->capture_default_str();
}

inline KootaTables koota_tables_of(const std::string& tables) {
  return koota_tables_named(tables).value_or(KootaTables::CLASSICAL);
}

// The rules a command reads a couple by: those stored in the index at
// `db_path` (the defaults when there is no file), each overridden by its
// option when the command was given it (--koota-tables, --tradition,
// --year-days, --sandhi-months, then each --rule NAME=VALUE), so that the
// command line and the window agree unless told otherwise. A rule or value
// that is none is refused naming the choices; a stored value this version
// does not know keeps its default and is said on stderr.
MatchRules command_rules(const CLI::App& command, const std::string& db_path);
// The same from an index already open.
MatchRules command_rules(const CLI::App& command, Database& db);

// --db on a command that reads the stored rules; `db` starts as DB_NAME.
inline void add_rules_db_option(CLI::App* command, std::string& db) {
  command
      ->add_option("--db", db,
                   "Index database whose stored rules apply (the defaults when it is missing); "
                   "the options above override them")
      ->capture_default_str();
}

// Runs a command's work and returns what it returns; a failure's text goes to
// stderr and ends the program with status 1.
template <typename Work>
auto or_fail(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const CLI::Error&) {
    throw;  // already said, with its own status
  } catch (const SearchError& error) {
    // Named by the option it was given with.
    std::cerr << escaped_text_for_terminal(search_failure_text(error, FilterNaming::OPTION))
              << '\n';
    throw CLI::RuntimeError(1);
  } catch (const std::exception& error) {
    std::cerr << escaped_text_for_terminal(error.what()) << '\n';
    throw CLI::RuntimeError(1);
  }
}

// The damaged-file failure of opening an index, with what to do about it.
template <typename Open>
Database opened_for_cli(const std::string& path, Open open) {
  try {
    return open();
  } catch (const DamagedDatabase& damaged) {
    throw Error("The index database " + path + " is damaged or is not an Orvanel index (" +
                damaged.what() +
                ").\nMove it aside or delete it; indexing your folders again (orvanel-cli index "
                "FOLDER --db " +
                path + ") then starts a new one. Settings stored in it are lost.");
  }
}

// The index database as the window opens it (created with its tables when
// missing). A damaged file, or one that is no Orvanel index, is named with
// what to do about it; another program's database is refused unchanged.
inline Database open_cli_database(const std::string& path) {
  return opened_for_cli(path, [&] {
    Database db = open_index_database(path);
    create_db_tables(db);
    return db;
  });
}

inline void require_index_at(const std::string& path) {
  if (!path_exists(path)) {
    throw Error("There is no index at " + path + ". Index a folder first (orvanel-cli index " +
                "FOLDER --db " + path + "), or give the index's path with --db.");
  }
}

// As open_cli_database, for the commands that use an index: a path with no
// file is a mistake to say, not an empty index to make.
inline Database open_existing_cli_database(const std::string& path) {
  require_index_at(path);
  return open_cli_database(path);
}

// For the commands that only read (search, note): opened read-only, so that
// neither the file nor its folder changes.
inline Database open_cli_database_to_read(const std::string& path) {
  require_index_at(path);
  return opened_for_cli(path, [&] { return open_index_database_to_read(path); });
}

}  // namespace orvanel::cli
