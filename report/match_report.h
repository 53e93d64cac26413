#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/person_chart.h"
#include "match/comprehensive_match.h"
#include "match/porutham.h"
#include "report/birth_chart_section.h"
#include "report/dasha_section.h"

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
  // With rules, the ten Poruthams follow the grid as a table of their own.
  std::optional<PoruthamRules> porutham;
  // When given, the Dasha section follows the verdict. The window and the
  // command line give it unless told not to.
  std::optional<DashaSection> dasha;
};

// Writes the report of a match with the astrologer's remarks (replacing any
// file of that name) and returns the file name. Throws orvanel::Error with
// the system's text when it can't be written.
std::string generate_pdf_report(const MatchResult& match, const std::string& remarks = "",
                                const std::string& filename = DEFAULT_REPORT_NAME,
                                const ReportOptions& options = {});

// The texts of a person's details block.
// The chart file's name with every ".jhd" (lower case only) removed.
std::string report_person_name(const std::string& chart_file);
// "05 Mar 1990, 14:30:00", with English month names whatever the locale.
std::string format_birth(const LocalDateTime& birth);
// "{lat}N, {lon}E", each the shortest text that reads back the same.
std::string format_location(const RawData& raw);

// The remarks as printed: one entry per line, trimmed of Unicode white
// space, blank lines dropped. The letterhead's lines are taken the same way.
std::vector<std::string> remark_lines(const std::string& remarks);

}  // namespace orvanel
