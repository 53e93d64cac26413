#pragma once

// Chart files for the tests that index, search or rank a folder of them.
#include <string>
#include <string_view>

#include "testing/child_process.h"

namespace orvanel::testing {

// A chart file in the layout the index reader expects: month, day, year and
// decimal hours first, place and country on lines 13 and 14.
inline std::string chart_text(int month, int day, int year, std::string_view hours,
                              std::string_view place = "Chennai",
                              std::string_view country = "India") {
  std::string text;
  const auto line = [&](std::string_view s) {
    text += s;
    text += "\r\n";
  };
  line(testing::decimal_text(month));
  line(testing::decimal_text(day));
  line(testing::decimal_text(year));
  line(hours);
  line("-5.5");
  line("-80.27");
  line("13.08");
  for (int i = 8; i <= 12; ++i) line("0");
  line(place);
  line(country);
  return text;
}

}  // namespace orvanel::testing
