/*
 * Turns the entered birth data of a person into a chart file that the readers accept.
 * write_new_chart derives the path from folder and name and passes it to write_new_chart_file,
 * which checks the data, builds the text and creates the file, in that order, so a bad chart
 * leaves no file behind. The text and name builders check nothing themselves. Longitude and zone
 * are kept positive west, as in the file, but are shown to the user positive east.
 */
#include "chart/chart_writer.h"

#include <array>
#include <cmath>

#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/windows_path.h"

namespace orvanel {

namespace {

constexpr std::array<const char*, 12> MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The month must be 1 to 12, as it indexes the table directly. By the century rule 1900 has 28
// days in February and 2000 has 29.
int days_in_month(int year, int month) {
  constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

std::string date_text(const NewChart& c) {
  return format_integer(c.year, 4) + "-" + format_integer(c.month, 2) + "-" +
         format_integer(c.day, 2);
}

std::string time_text(const NewChart& c) {
  return format_integer(c.hour, 2) + ":" + format_integer(c.minute, 2) + ":" +
         format_integer(c.second, 2);
}

// One line of text for lines 13 and 14: line breaks would move the lines after.
std::string one_line(std::string_view text) {
  std::string line(trim_unicode_space(text));
  for (char& c : line) {
    // Each break character becomes one space, so a CR LF inside the text leaves two. Breaks at
    // either end are already gone with the trimming.
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// The sign becomes a letter: 17.385 and -78.4867 give "17.385 N, 78.4867 E". Zero counts as N and
// E.
std::string degrees_text(double lat, double lon_west) {
  return format_shortest(std::fabs(lat)) + (lat < 0 ? " S, " : " N, ") +
         format_shortest(std::fabs(lon_west)) + (lon_west > 0 ? " W" : " E");
}

}  // namespace

void check_new_chart(const NewChart& c) {
  if (trim_unicode_space(c.name).empty()) throw Error("Give the person's name.");
  if (c.year < 1 || c.year > 9999) {
    throw Error("The year " + std::to_string(c.year) + " is outside the years 1 to 9999.");
  }
  if (c.month < 1 || c.month > 12) {
    throw Error(date_text(c) + " is not a date: there is no month " + std::to_string(c.month) +
                ".");
  }
  // Must follow the month check, because days_in_month and MONTH_NAMES are both indexed by the
  // month.
  if (c.day < 1 || c.day > days_in_month(c.year, c.month)) {
    throw Error(date_text(c) + " is not a date: " +
                MONTH_NAMES[static_cast<std::size_t>(c.month - 1)] + " " + std::to_string(c.year) +
                " has " + std::to_string(days_in_month(c.year, c.month)) + " days.");
  }
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) {
    throw Error("The time " + time_text(c) + " is not a time of day (00:00:00 to 23:59:59).");
  }
  // Written as a negated "<=" so that NaN, for which every comparison is false, is refused too.
  // The two checks below rely on the same form.
  if (!(std::fabs(c.lat) <= 90)) {
    throw Error("The latitude " + format_shortest(c.lat) + " is beyond ±90 degrees.");
  }
  if (!(std::fabs(c.lon_west) <= 180)) {
    throw Error("The longitude " + format_shortest(-c.lon_west) + " is beyond ±180 degrees.");
  }
  if (!(std::fabs(c.tz_west) <= 15)) {
    throw Error("The zone of " + format_shortest(-c.tz_west) +
                " hours is beyond ±15 hours of Greenwich.");
  }
}

std::string chart_file_text(const NewChart& c) {
  // The double divisors keep the fractions: 8:45:30 is 8 + 0.75 + 0.008333, about 8.758333, which
  // split_clock_time rounds back to 8:45:30.
  const double hours = c.hour + c.minute / 60.0 + c.second / 3600.0;
  // An empty line is skipped by the readers, so the place is never empty:
  // without a name the coordinates stand for it.
  std::string place = one_line(c.place);
  if (place.empty()) place = degrees_text(c.lat, c.lon_west);
  const std::string country = one_line(c.country);
  std::string text;
  // Position alone gives a line its meaning, so the order is fixed: month before day, and the
  // place as the 13th.
  for (const std::string& line :
       {std::to_string(c.month), std::to_string(c.day), std::to_string(c.year),
        format_shortest(hours), format_shortest(c.tz_west), format_shortest(c.lon_west),
        format_shortest(c.lat), std::string("0.000000"), std::string("0.000000"), std::string("1"),
        std::string("0"), std::string("105.000000"), place}) {
    text += line + "\r\n";
  }
  // The country comes last, so leaving it out shifts no other line.
  if (!country.empty()) text += country + "\r\n";
  return text;
}

std::string chart_file_name(std::string_view person_name) {
  std::string name(trim_unicode_space(decode_utf8_lossy(person_name)));
  // Working byte by byte is enough, since the bytes of multi-byte UTF-8 characters are all 0x80 or
  // above and match nothing here. "A/B" becomes "A_B" and stays one path component.
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F ||
        std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  // Room for the extension within the 255 bytes both systems allow, cut
  // between characters.
  constexpr std::size_t MOST = 200;
  if (name.size() > MOST) {
    // name[cut] is the first byte dropped, and it has to begin a character. With three-byte
    // letters the cut moves from 200 back to 198, keeping 66 whole letters.
    std::size_t cut = MOST;
    while (cut > 0 && is_utf8_continuation(static_cast<unsigned char>(name[cut]))) --cut;
    name.resize(cut);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty()) name = "Chart";
  // Comes after the trimming, which can itself produce such a name, as "CON." becomes "CON".
  // Windows reserves these names even with an extension, so ".jhd" alone would not help.
  if (windows_path::is_reserved_device_name(name)) name = "_" + name;
  return name + ".jhd";
}

void write_new_chart_file(const NewChart& chart, const std::string& path) {
  check_new_chart(chart);
  // The creation itself reports an existing file, so there is no earlier test whose answer could
  // be out of date by now.
  if (create_new_file(path, chart_file_text(chart)) == CreateResult::EXISTS) {
    throw Error(path + " exists already; a chart file is never overwritten. Choose another " +
                "name or folder.");
  }
}

std::string write_new_chart(const NewChart& chart, const std::string& folder) {
  std::string path = folder;
  // The folder's own separator, so a Windows path stays in one style.
  const char separator = folder.find('\\') != std::string::npos ? '\\' : '/';
  // An empty folder gets no separator, as "/name.jhd" would point to the root instead of the
  // current folder.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += separator;
  path += chart_file_name(chart.name);
  write_new_chart_file(chart, path);
  return path;
}

}  // namespace orvanel
