#pragma once

#include <stdexcept>
#include <string>

namespace orvanel {

// The one error type of the computing and reading code. Its text is meant for
// the astrologer: the action that catches it shows it as it stands.
// A NUL byte in the text (from a file name or a file's bytes) is written
// as `\0`, so that the text never ends early where it is shown.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(without_nul(text)) {}
  explicit Error(const char* text) : std::runtime_error(text) {}

  static std::string without_nul(const std::string& text) {
    if (text.find('\0') == std::string::npos) return text;
    std::string shown;
    for (const char c : text) {
      if (c == '\0') {
        shown += "\\0";
      } else {
        shown += c;
      }
    }
    return shown;
  }
};

}  // namespace orvanel
