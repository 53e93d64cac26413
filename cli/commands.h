#pragma once

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

// Each group of subcommands registers itself on the one CLI11 app. A command
// that fails writes its reason to stderr and throws CLI::RuntimeError(1),
// which ends the program with that status.
namespace orvanel::cli {

void add_chart_commands(CLI::App& app);   // chart, index-record
void add_match_commands(CLI::App& app);   // match
void add_index_commands(CLI::App& app);   // index, search, note
void add_report_commands(CLI::App& app);  // report
void add_rank_commands(CLI::App& app);    // rank

// Runs a command's work and returns what it returns; a failure's text goes to
// stderr and ends the program with status 1.
template <typename Work>
auto or_fail(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const CLI::Error&) {
    throw;  // already said, with its own status
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    throw CLI::RuntimeError(1);
  }
}

}  // namespace orvanel::cli
