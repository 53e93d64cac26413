#pragma once

#include <string>
#include <vector>

#include "chart/person_chart.h"
#include "match/comprehensive_match.h"

// The A4 PDF report of one couple's result.
namespace orvanel {

inline constexpr const char* DEFAULT_REPORT_NAME = "Professional_Match_Report.pdf";

// Writes the report (replacing any file of that name) and returns the file
// name. Throws orvanel::Error with the system's text when it can't be written.
std::string generate_pdf_report(const PersonChart& boy, const PersonChart& girl,
                                const std::vector<GridRow>& grid_data, double final_score,
                                const std::string& assessment, const std::string& notes = "",
                                const std::string& filename = DEFAULT_REPORT_NAME);

}  // namespace orvanel
