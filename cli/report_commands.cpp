#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "match/comprehensive_match.h"
#include "report/match_report.h"

namespace orvanel::cli {

namespace {

struct ReportOptions {
  std::string boy_path;
  std::string girl_path;
  std::string output = DEFAULT_REPORT_NAME;
  std::string remarks;
  std::string letterhead;
};

void write_report(const ReportOptions& options) {
  std::string written;
  try {
    written = generate_pdf_report(match_charts(options.boy_path, options.girl_path),
                                  options.remarks, options.output, {options.letterhead});
    written = std::filesystem::absolute(written).string();
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    throw CLI::RuntimeError(1);
  }
  std::cout << written << '\n';
}

}  // namespace

void add_report_commands(CLI::App& app) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* report = app.add_subcommand(
      "report", "Match a boy's and a girl's .jhd chart and write the PDF report");
  report->add_option("BOY", options->boy_path, "The boy's chart file (.jhd)")->required();
  report->add_option("GIRL", options->girl_path, "The girl's chart file (.jhd)")->required();
  report->add_option("-o,--output", options->output, "The PDF file to write (replaced if present)")
      ->capture_default_str();
  report->add_option("--remarks", options->remarks, "The astrologer's remarks for the report");
  report->add_option("--letterhead", options->letterhead,
                     "Lines above the title for this run, the first in bold");
  report->callback([options]() { write_report(*options); });
}

}  // namespace orvanel::cli
