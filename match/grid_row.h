#pragma once

#include <string>

namespace orvanel {

// One row of a result table. A category row has only `category`; a data row
// has the other three.
struct GridRow {
  std::string category;
  std::string parameter;
  std::string value;
  std::string interpretation;

  bool is_category() const { return !category.empty(); }
  friend bool operator==(const GridRow&, const GridRow&) = default;
};

}  // namespace orvanel
