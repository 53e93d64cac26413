#pragma once

#include <string>
#include <string_view>

// Writing a new chart file from typed birth details, in the layout both chart
// readers take (chart/chart_file.h).
namespace orvanel {

struct NewChart {
  std::string name;  // the person's, which also names the file
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  // The readers' conventions, as in the file:
  double tz_west = 0;   // hours that, added to local time, give Universal Time (India -5.5)
  double lon_west = 0;  // degrees, positive west
  double lat = 0;       // degrees, positive north
  std::string place;    // line 13
  std::string country;  // line 14
};

// Throws orvanel::Error with the reason when a detail can't make a chart: no
// name, a date that doesn't exist, a time past 23:59:59, a latitude beyond
// ±90 or a longitude beyond ±180 degrees, a zone beyond ±15 hours.
void check_new_chart(const NewChart& chart);

// The file's text: month, day, year, decimal hours, zone, longitude and
// latitude on lines 1 to 7, the chart program's usual lines 8 to 12, place and
// country on 13 and 14. Lines end in CR LF, as the chart program writes them.
std::string chart_file_text(const NewChart& chart);

// "<name>.jhd", with what Windows or Linux can't hold in a file name replaced
// by "_" (\ / : * ? " < > | and control characters), trailing dots and spaces
// dropped, a device name such as CON prefixed with "_", and "Chart" for a name
// that leaves nothing.
std::string chart_file_name(std::string_view person_name);

// Checks the chart and writes it as the new file `path`. Throws
// orvanel::Error when a detail is refused, when something of that name exists
// (it is never overwritten) or when the file can't be written; nothing is
// written then.
void write_new_chart_file(const NewChart& chart, const std::string& path);

// Checks the chart and writes it into `folder` under chart_file_name(); returns
// the new file's path. Throws orvanel::Error when a detail is refused, or when
// a file of that name exists (it is never overwritten) or can't be written;
// nothing is written then.
std::string write_new_chart(const NewChart& chart, const std::string& folder);

}  // namespace orvanel
