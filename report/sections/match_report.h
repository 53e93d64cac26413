#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "chart/person_chart.h"
#include "match/comprehensive_match.h"
#include "match/porutham.h"
#include "report/sections/birth_chart_section.h"
#include "report/sections/dasha_section.h"

// The A4 PDF report of one couple's result.
namespace orvanel {

inline constexpr const char* DEFAULT_REPORT_NAME = "Professional_Match_Report.pdf";

struct ReportOptions {
  // The astrologer's name, then address, phone and the like, one per line,
  // above the title on the first page; none when it has no text.
  std::string letterhead;
  // When given, receives the characters no installed font has, which the
  // report prints as "?": each once, in order of first appearance.
  std::vector<char32_t>* unprintable = nullptr;
  // With birth charts, their section follows the remarks on a page of its
  // own; without, nothing else changes.
  std::optional<BirthChartsSection> charts;
  // The "Dosha Exceptions" section after the grid: each dosha found and the
  // classical exceptions that apply to it.
  bool dosha_exceptions = true;
  // The ten Poruthams of the reading follow the grid as a table of their own.
  bool porutham = false;
  // The Dasha section of the reading's dashas follows the verdict; the
  // charts must then be matched as of a day. The window and the command line
  // ask for it unless told not to.
  bool dasha = false;
  // The node named in the birth details when there are no charts (with
  // them, theirs).
  NodeType node_type = NodeType::MEAN_NODE;
  // With a letterhead, lines for "Signature", "Date" and "Place" at the end.
  bool signature_line = true;
  // The date in every page's foot; today's (local) date when not given.
  std::optional<std::chrono::year_month_day> date;
};

// Writes the report of a match with the astrologer's remarks (replacing any
// file of that name) and returns the file name. Throws orvanel::Error with
// the system's text when it can't be written.
std::string generate_pdf_report(const MatchResult& match, const std::string& remarks = "",
                                const std::string& filename = DEFAULT_REPORT_NAME,
                                const ReportOptions& options = {});

// The report as generate_pdf_report writes it: its blocks in order, the A4
// page with its running lines, and what the file says of itself (the title
// "Match report: {boy} and {girl}", the letterhead's first line as author,
// or the program's name without one, a subject, keywords with both names,
// and the program with its version as creator).
struct ReportDocument {
  std::vector<layout::Block> blocks;
  layout::PageSetup page;
  layout::DocumentInfo info;
};
ReportDocument report_document(const MatchResult& match, const std::string& remarks = "",
                               const ReportOptions& options = {});

// The texts of a person's details block.
// The chart file's name with every ".jhd" (lower case only) removed.
std::string report_person_name(const std::string& chart_file);
// "05 Mar 1990, 14:30:00", with English month names whatever the locale.
std::string format_birth(const LocalDateTime& birth);
// "{lat}N, {lon}E", each the shortest text that reads back the same.
std::string format_location(const RawData& raw);

// The birth details blocks' texts.
// "17°23' N, 78°29' E": degrees and minutes, rounded to the minute.
std::string format_lat_lon(const RawData& raw);
// "UTC+05:30" for a zone 5.5 hours east (tz_west -5.5), to the minute.
std::string format_zone(double tz_west);
// "05 Mar 1990", English month names whatever the locale.
std::string format_report_date(std::chrono::year_month_day date);

// The letterhead's lines: trimmed of Unicode white space, blank lines dropped.
std::vector<std::string> remark_lines(const std::string& remarks);

// One line of the remarks as printed: its leading white space as a count of
// spaces (a tab counts four), then the rest trimmed. An empty text is a
// blank line between paragraphs.
struct RemarkLine {
  int indent = 0;
  std::string text;

  friend bool operator==(const RemarkLine&, const RemarkLine&) = default;
};
// The remarks' lines with their shape: blank lines between paragraphs stay
// (a run of them as one), those before the first and after the last go.
std::vector<RemarkLine> remark_paragraph_lines(const std::string& remarks);

}  // namespace orvanel
