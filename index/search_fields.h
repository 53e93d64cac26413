#pragma once

#include <array>
#include <string>

#include "index/chart_index.h"

// The eleven search filters, listed once for the window, the command line and
// the tests.
namespace orvanel {

// How a filter's text is read by the search.
enum class FilterKind {
  WHOLE_NUMBER,  // a year or a month
  DATE,          // day/month/year
  CLOCK_TIME,    // hh:mm, used as a pair
  LIKE_TEXT,     // part of a stored text
  FULL_TEXT,     // a query over the notes and paths
};

struct SearchField {
  std::string SearchFilters::*member;
  const char* name;      // the entry's object name in the window
  const char* label;     // the window's label
  const char* cli_flag;  // the command line's option
  const char* help;      // the command line's help text
  FilterKind kind;
};

inline const std::array<SearchField, 11> SEARCH_FIELDS = {{
    {&SearchFilters::year_from, "year_from", "Year From", "--year-from", "Earliest year",
     FilterKind::WHOLE_NUMBER},
    {&SearchFilters::year_to, "year_to", "Year To", "--year-to", "Latest year",
     FilterKind::WHOLE_NUMBER},
    {&SearchFilters::exact_date, "exact_date", "Exact Date (DD/MM/YYYY)", "--exact-date",
     "Date as day/month/year", FilterKind::DATE},
    {&SearchFilters::month_search, "month_search", "Month", "--month", "Month (with --year)",
     FilterKind::WHOLE_NUMBER},
    {&SearchFilters::year_search, "year_search", "Year", "--year", "Year (with --month)",
     FilterKind::WHOLE_NUMBER},
    {&SearchFilters::time_from, "time_from", "Time From (HH:MM)", "--time-from",
     "Earliest birth time as hh:mm (with --time-to)", FilterKind::CLOCK_TIME},
    {&SearchFilters::time_to, "time_to", "Time To (HH:MM)", "--time-to",
     "Latest birth time as hh:mm (with --time-from)", FilterKind::CLOCK_TIME},
    {&SearchFilters::chartname, "chartname", "Chart Name", "--chartname", "Part of the chart name",
     FilterKind::LIKE_TEXT},
    {&SearchFilters::place, "place", "Place", "--place", "Part of the place",
     FilterKind::LIKE_TEXT},
    {&SearchFilters::country, "country", "Country", "--country", "Part of the country",
     FilterKind::LIKE_TEXT},
    {&SearchFilters::notes, "notes", "Search in Notes", "--notes",
     "Full-text query over notes and paths", FilterKind::FULL_TEXT},
}};

}  // namespace orvanel
