#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "index/search.h"
#include "index/sqlite.h"

// The search on any connection to the index, for work that reads the rows
// together with other tables in one read transaction.
namespace orvanel {

// What search runs for the filters, on any connection to the index.
class SearchQuery {
 public:
  // Throws SearchError for a filter that can't be searched, as search does.
  explicit SearchQuery(const SearchFilters& filters);

  // What search finds, in its order, failing as it does.
  std::vector<SearchRow> rows(sqlite::Connection& connection) const;
  // The same, with the stored fields of each chart.
  std::vector<ChartListing> listing(sqlite::Connection& connection) const;

 private:
  using Parameter = std::variant<std::int64_t, double, std::string>;

  void bind(sqlite::Statement& query) const;
  void run(sqlite::Statement& query, const std::function<void()>& row) const;

  std::string conditions_;  // " WHERE ..." or nothing
  std::vector<Parameter> parameters_;
  std::string notes_;
};

}  // namespace orvanel
