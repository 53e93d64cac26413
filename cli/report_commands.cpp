/*
 * Adds the report subcommand, which matches one boy's and one girl's chart and writes the result
 * as a PDF. After parsing, write_report settles the rules, computes both charts, matches them, and
 * translates the command's options into the settings of the PDF writer. It then prints the
 * absolute path of the file. The options struct is shared with the callback, but the match rules
 * are taken from the parsed command and the database, not from that struct.
 */
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/system_path.h"
#include "chart/birth_chart.h"
#include "chart/dasha.h"
#include "cli/commands.h"
#include "cli/rule_options.h"
#include "drawing/birth_chart_view.h"
#include "match/comprehensive_match.h"
#include "report/sections/match_report.h"

namespace orvanel::cli {

namespace {

// Inside this namespace the name hides orvanel::ReportOptions, the PDF writer's settings, which is
// why those are spelled in full below. The fields for rules, such as tradition and year_days, are
// only storage for the parser: a default like "north" here does not override a stored rule.
struct ReportOptions {
  std::string boy_path;
  std::string girl_path;
  std::string output = DEFAULT_REPORT_NAME;
  std::string remarks;
  std::string charts;  // "south" or "north"; empty leaves the section out
  std::string letterhead;
  std::string koota_tables = "classical";
  bool no_dosha_exceptions = false;
  std::string tradition = "north";
  std::string as_of;  // today when empty
  std::string year_days = "365.2425";
  int sandhi_months = DEFAULT_DASHA_SANDHI_MONTHS;
  bool no_dasha = false;
  bool signature_line = true;
  std::string db = DB_NAME;
  std::vector<std::string> rules;  // --rule NAME=VALUE
};

void write_report(const ReportOptions& options, const CLI::App& command) {
  const std::string written = or_fail([&] {
    const MatchRules rules = command_rules(command, options.db);
    // The charts are read before the day, so a chart's fault is the one told.
    PersonChart boy = compute_person_chart(options.boy_path);
    PersonChart girl = compute_person_chart(options.girl_path);
    // Stays empty with --no-dasha, and the given date is then not even read. The same emptiness
    // tells match_charts that there is no day and turns the section off in the report.
    std::optional<std::chrono::year_month_day> as_of;
    if (!options.no_dasha) as_of = as_of_date(options.as_of);
    // Both charts are moved away here; anything later must read match.boy and match.girl.
    const MatchResult match = match_charts(std::move(boy), std::move(girl), rules, as_of);
    orvanel::ReportOptions report;
    report.letterhead = options.letterhead;
    report.dosha_exceptions = !options.no_dosha_exceptions;
    // Taken from the settled rules, not options.tradition, so a stored tradition or one set by
    // --rule counts too.
    report.porutham = rules.tradition != MatchingTradition::NORTH;
    report.signature_line = options.signature_line;
    // Without a style report.charts is left as it was. The names accepted by --charts must
    // therefore stay in step with chart_style_named, or an accepted name could drop the section
    // without a word.
    if (const auto style = drawing::chart_style_named(options.charts)) {
      report.charts = BirthChartsSection{*style, birth_chart_of(match.boy, NodeType::MEAN_NODE),
                                         birth_chart_of(match.girl, NodeType::MEAN_NODE)};
    }
    report.dasha = as_of.has_value();
    // A relative output is resolved against the current directory: "out.pdf" written from /tmp is
    // told as /tmp/out.pdf.
    return utf8_path(std::filesystem::absolute(
        filesystem_path(generate_pdf_report(match, options.remarks, options.output, report))));
  });
  std::cout << escaped_for_terminal(written) << '\n';
}

}  // namespace

void add_report_commands(CLI::App& app) {
  // The callback holds a copy of this pointer, so the fields the parser writes to are still there
  // when write_report runs.
  auto options = std::make_shared<ReportOptions>();
  CLI::App* report = app.add_subcommand(
      "report", "Match a boy's and a girl's .jhd chart and write the PDF report");
  report->add_option("BOY", options->boy_path, "The boy's chart file (.jhd)")->required();
  report->add_option("GIRL", options->girl_path, "The girl's chart file (.jhd)")->required();
  report->add_option("-o,--output", options->output, "The PDF file to write (replaced if present)")
      ->capture_default_str();
  report->add_option("--remarks", options->remarks, "The astrologer's remarks for the report");
  report
      ->add_option("--charts", options->charts,
                   "Add the birth charts in this style after the remarks")
      ->check(CLI::IsMember({"south", "north"}));
  report->add_option("--letterhead", options->letterhead,
                     "Lines above the title for this run, the first in bold");
  // The name after "!" writes false to the same field, which starts as true.
  report->add_flag("--signature-line,!--no-signature-line", options->signature_line,
                   "End a report with a letterhead with Signature, Date and Place (the default)");
  add_koota_tables_option(report, options->koota_tables);
  report
      ->add_option("--tradition", options->tradition,
                   "north: the Ashtakoota; south or both: the Poruthams follow the grid")
      ->check(CLI::IsMember({"north", "south", "both"}))
      ->capture_default_str();
  report->add_flag("--no-dosha-exceptions", options->no_dosha_exceptions,
                   "Leave out the Dosha Exceptions section");
  add_dasha_options(*report, options->as_of, options->year_days, options->sandhi_months);
  report->add_flag("--no-dasha", options->no_dasha, "Leave the Dasha section out");
  add_match_rule_option(*report, options->rules);
  add_rules_db_option(report, options->db);
  report->callback([options, report]() { write_report(*options, *report); });
}

}  // namespace orvanel::cli
