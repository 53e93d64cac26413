#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "chart/chart_file.h"
#include "index/database.h"

// The search of the index by the eleven filters of the search tab.
namespace orvanel {

// The eleven filter texts exactly as typed.
struct SearchFilters {
  std::string year_from;
  std::string year_to;
  std::string exact_date;
  std::string month_search;
  std::string year_search;
  std::string time_from;
  std::string time_to;
  std::string chartname;
  std::string place;
  std::string country;
  std::string notes;

  friend bool operator==(const SearchFilters&, const SearchFilters&) = default;
};

struct SearchRow {
  std::string filename;
  std::string fullpath;

  friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

// Why a search failed, with the filter at fault and the text typed there, so
// that the window and the command line can each name the filter their own way
// (search_failure_text in search_fields.h); what() names it by its label.
class SearchError : public Error {
 public:
  enum class Reason {
    NOT_A_WHOLE_NUMBER,   // a year field, or the year of the month and year pair
    NOT_A_DATE,           // the exact date is in no form the search reads
    NO_SUCH_DATE,         // ... or names a day that no calendar has
    NOT_A_MONTH,          // the month is no number from 1 to 12
    NOT_A_TIME,           // a time is not H:MM or HH:MM within the day
    NEEDS_PARTNER,        // month without year, a time range with one end, or the reverse
    INVALID_NOTES_QUERY,  // the notes text is no full-text query
  };
  // `why` adds to the reason in plain words (which day the month lacks, what
  // is wrong with the notes text); `detail` is the full-text engine's own.
  SearchError(Reason reason, std::string SearchFilters::*field, std::string typed,
              std::string why = {}, std::string SearchFilters::*partner = nullptr,
              std::string detail = {});

  Reason reason() const { return reason_; }
  std::string SearchFilters::*field() const { return field_; }
  // For NEEDS_PARTNER, the filter that is empty.
  std::string SearchFilters::*partner() const { return partner_; }
  const std::string& typed() const { return typed_; }
  const std::string& why() const { return why_; }
  // For INVALID_NOTES_QUERY, the full-text engine's own words.
  const std::string& detail() const { return detail_; }

 private:
  Reason reason_;
  std::string SearchFilters::*field_;
  std::string typed_;
  std::string why_;
  std::string SearchFilters::*partner_;
  std::string detail_;
};

// Throws SearchError for a filled filter that can't be read (none is ever
// skipped), and orvanel::Error when the database fails. Exact dates are
// DD/MM/YYYY, DD.MM.YYYY or YYYY-MM-DD of a day that exists; times H:MM or
// HH:MM; month and year go together, and so do the two times, whose range
// runs across midnight when it ends before it starts. A year of any length is
// a whole number: beyond what 64 bits hold it compares as larger (or,
// negative, smaller) than every stored value.
std::vector<SearchRow> search(Database& db, const SearchFilters& filters);

// A found chart with what the window's results table shows of it: the row as
// indexing stored it.
using ChartListing = ChartIndexRecord;

// What search finds, in its order, with the stored fields of each chart.
std::vector<ChartListing> list_charts(Database& db, const SearchFilters& filters);

// The note of the chart at `fullpath`: the first notes row of that path as
// typed, or else of its canonical spelling (canonical_chart_path).
std::optional<std::string> lookup_note(Database& db, const std::string& fullpath);

}  // namespace orvanel
