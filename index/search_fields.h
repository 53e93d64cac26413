#pragma once

#include <array>
#include <string>

#include "index/search.h"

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
  const char* hint = "";  // the entry's tooltip: what the search accepts there
};

// How the notes are searched, in plain words.
inline constexpr const char* NOTES_SYNTAX =
    "Finds whole words of the notes (and of the chart's folder and file names).\n"
    "Several words: all of them must be there.\n"
    "word* finds words that begin with \"word\".\n"
    "AND, OR and NOT (in capitals) stand between two words or groups: "
    "marriage OR wedding, marriage NOT divorce.\n"
    "\"Quotes\" find a phrase, or a word with punctuation such as \"10:30\" or \"don't\".";

inline const std::array<SearchField, 11> SEARCH_FIELDS = {{
    {&SearchFilters::year_from, "year_from", "Year From", "--year-from", "Earliest year",
     FilterKind::WHOLE_NUMBER},
    {&SearchFilters::year_to, "year_to", "Year To", "--year-to", "Latest year",
     FilterKind::WHOLE_NUMBER},
    {&SearchFilters::exact_date, "exact_date", "Exact Date (DD/MM/YYYY)", "--exact-date",
     "Date as DD/MM/YYYY, DD.MM.YYYY or YYYY-MM-DD", FilterKind::DATE,
     "The birth date as DD/MM/YYYY, DD.MM.YYYY or YYYY-MM-DD, such as 04/02/1962."},
    {&SearchFilters::month_search, "month_search", "Month", "--month",
     "Month from 1 to 12 (with --year)", FilterKind::WHOLE_NUMBER,
     "The birth month, 1 to 12, together with the Year beside it."},
    {&SearchFilters::year_search, "year_search", "Year", "--year", "Year (with --month)",
     FilterKind::WHOLE_NUMBER, "The year of that month, together with the Month."},
    {&SearchFilters::time_from, "time_from", "Time From (HH:MM)", "--time-from",
     "Earliest birth time as H:MM or HH:MM (with --time-to)", FilterKind::CLOCK_TIME,
     "The earliest birth time as H:MM or HH:MM, 0:00 to 23:59, together with Time To.\n"
     "A range that ends before it starts, such as 22:00 to 02:00, runs across midnight."},
    {&SearchFilters::time_to, "time_to", "Time To (HH:MM)", "--time-to",
     "Latest birth time as H:MM or HH:MM (with --time-from)", FilterKind::CLOCK_TIME,
     "The latest birth time as H:MM or HH:MM, 0:00 to 23:59, together with Time From.\n"
     "A range that ends before it starts, such as 22:00 to 02:00, runs across midnight."},
    {&SearchFilters::chartname, "chartname", "Chart Name", "--chartname", "Part of the chart name",
     FilterKind::LIKE_TEXT},
    {&SearchFilters::place, "place", "Place", "--place", "Part of the place",
     FilterKind::LIKE_TEXT},
    {&SearchFilters::country, "country", "Country", "--country", "Part of the country",
     FilterKind::LIKE_TEXT},
    {&SearchFilters::notes, "notes", "Search in Notes", "--notes",
     "Full-text query over notes and paths", FilterKind::FULL_TEXT, NOTES_SYNTAX},
}};

// The filter a failure is about, named by its label ("Exact Date") or by its
// command-line option ("--exact-date").
enum class FilterNaming { LABEL, OPTION };

// The failure as one sentence that names the filter at fault, such as
// 'Exact Date "31/02/1962" is not a date that exists: February 1962 has 28 days.'
std::string search_failure_text(const SearchError& failure, FilterNaming naming);

}  // namespace orvanel
