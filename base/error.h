#pragma once

#include <stdexcept>
#include <string>

namespace orvanel {

// The one error type of the computing and reading code. Its text is meant for
// the astrologer: the action that catches it shows it as it stands.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvanel
