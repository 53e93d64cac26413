#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

// The indices of the texts in ascending byte order (bytes as unsigned, a text
// before any longer one it begins), equal texts in the order given. Fast for
// many texts that share a long beginning, as the paths of one library do:
// mostly whole numbers are compared, not the texts.
std::vector<std::size_t> byte_order(const std::vector<std::string_view>& texts);
std::vector<std::size_t> byte_order(const std::vector<std::string>& texts);

}  // namespace orvanel
