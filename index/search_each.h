#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "index/chart_index.h"
#include "index/sqlite.h"

// The search on any connection to the index, and span by span of ids on
// connections of their own, for work that starts on the first rows while the
// rest are still being found.
namespace orvanel {

// The file name and full path of a found chart; good only during the call.
using FoundChart = std::function<void(std::string_view filename, std::string_view fullpath)>;

// What search runs for the filters, on any connection to the index.
class SearchQuery {
 public:
  // Throws SearchError for a filter that can't be searched, as search does.
  explicit SearchQuery(const SearchFilters& filters);

  // What search finds, in its order, failing as it does.
  std::vector<SearchRow> rows(sqlite::Connection& connection) const;
  // The same, with the stored fields of each chart.
  std::vector<ChartListing> listing(sqlite::Connection& connection) const;

  // Of that, the charts whose ids lie in a span, in id order; prepared once
  // on a connection for many spans.
  class InSpans {
   public:
    InSpans(const SearchQuery& query, sqlite::Connection& connection);
    void each(std::int64_t first_id, std::int64_t last_id, const FoundChart& found);

   private:
    const SearchQuery& query_;
    sqlite::Statement statement_;
  };

  // Whether each run costs far more than its rows: the notes are searched
  // anew for every span.
  bool searches_notes() const { return !notes_.empty(); }

 private:
  using Parameter = std::variant<std::int64_t, double, std::string>;

  std::string ranged(const char* what) const;
  void bind(sqlite::Statement& query) const;
  void run(sqlite::Statement& query, const std::function<void()>& row) const;

  std::string conditions_;  // " WHERE ..." or nothing
  std::vector<Parameter> parameters_;
  std::string notes_;
};

}  // namespace orvanel
