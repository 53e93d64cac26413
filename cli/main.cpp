#include <CLI/CLI.hpp>

#include "chart/person_chart.h"
#include "cli/commands.h"

#ifdef _WIN32
#include <string>
#include <vector>

#include "base/windows_path.h"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // main's arguments are in the ANSI code page, which turns a chart named in
  // Devanagari into question marks: take the wide command line as UTF-8, the
  // text of paths everywhere inside the program. The console shows UTF-8.
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide && i < count; ++i) {
    arguments.push_back(orvanel::windows_path::to_utf8(std::u16string_view(
        reinterpret_cast<const char16_t*>(wide[i]), std::char_traits<wchar_t>::length(wide[i]))));
  }
  if (wide) LocalFree(wide);
  std::vector<char*> utf8_argv;
  for (std::string& argument : arguments) utf8_argv.push_back(argument.data());
  utf8_argv.push_back(nullptr);
  if (!arguments.empty()) {
    argc = count;
    argv = utf8_argv.data();
  }
#endif
  CLI::App app{"orvanel-cli: the command-line companion of Orvanel"};
  app.require_subcommand(1);
  orvanel::cli::add_chart_commands(app);
  orvanel::cli::add_match_commands(app);
  orvanel::cli::add_index_commands(app);
  orvanel::cli::add_report_commands(app);
  orvanel::cli::add_rank_commands(app);
  orvanel::cli::add_dasha_commands(app);
  orvanel::cli::add_new_chart_commands(app);
  orvanel::cli::add_muhurta_commands(app);
  orvanel::cli::add_import_commands(app);
  orvanel::setup_ephemeris();
  CLI11_PARSE(app, argc, argv);
  return 0;
}
