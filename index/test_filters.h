#pragma once

// Search filters for the tests that search.
#include "index/chart_index.h"

namespace orvanel::test {

// Filters with some fields set by `set`.
template <typename Set>
SearchFilters filters_with(Set set) {
  SearchFilters f;
  set(f);
  return f;
}

}  // namespace orvanel::test
