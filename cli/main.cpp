#include <CLI/CLI.hpp>

#include "chart/person_chart.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"orvanel-cli: the command-line companion of Orvanel"};
  app.require_subcommand(1);
  orvanel::cli::add_chart_commands(app);
  orvanel::cli::add_match_commands(app);
  orvanel::cli::add_index_commands(app);
  orvanel::cli::add_report_commands(app);
  orvanel::cli::add_rank_commands(app);
  orvanel::cli::add_dasha_commands(app);
  orvanel::cli::add_new_chart_commands(app);
  orvanel::setup_ephemeris();
  CLI11_PARSE(app, argc, argv);
  return 0;
}
