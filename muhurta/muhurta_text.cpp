/*
 * Turns the spans and periods of a computed day into one-line texts. The four element functions
 * share element_text and differ in how they name an index; since it also asks for the index after
 * the last, each wraps that number back into its cycle.
 */
#include "muhurta/muhurta_text.h"

#include "chart/tables.h"

namespace orvanel::muhurta {

namespace {

template <typename Name>
std::string element_text(const Site& site, const DayPanchanga& day,
                         const std::vector<ElementSpan>& spans, const Name& name) {
  std::string text;
  for (const ElementSpan& span : spans) {
    if (!text.empty()) text += ", ";
    text += name(span.index) + " to " + local_clock_text(site, span.end, day.date);
  }
  // Names what follows the last span, which ends at or after the next sunrise. Needs at least one
  // span.
  return text + ", then " + name(spans.back().index + 1);
}

}  // namespace

std::string sign_name_of(int sign) {
  return std::string(SIGN_NAMES[static_cast<std::size_t>((sign - 1) % 12)]);
}

std::string tithi_text(const Site& site, const DayPanchanga& day) {
  // Tithis count from 1: after 30 comes 31, and (31 - 1) % 30 + 1 = 1, Shukla Pratipada.
  return element_text(site, day, day.tithis, [](int t) { return tithi_name((t - 1) % 30 + 1); });
}

std::string nakshatra_text(const Site& site, const DayPanchanga& day) {
  // Four padas to a nakshatra: index 27 is pada 27 % 4 + 1 = 4 of nakshatra 6.
  const int pada = span_at(day.padas, day.sunrise).index % 4 + 1;
  std::string text = element_text(site, day, day.nakshatras,
                                  [](int n) { return std::string(nakshatra_row(n % 27).name); });
  // The pada at sunrise after the first name.
  const std::string first(nakshatra_row(day.nakshatras.front().index).name);
  return first + " pada " + std::to_string(pada) + text.substr(first.size());
}

std::string yoga_text(const Site& site, const DayPanchanga& day) {
  return element_text(site, day, day.yogas, [](int y) {
    return std::string(YOGA_NAMES[static_cast<std::size_t>(y % 27)]);
  });
}

std::string karana_text(const Site& site, const DayPanchanga& day) {
  // Without the wrap, 60 after the last karana would make karana_name throw.
  return element_text(site, day, day.karanas,
                      [](int k) { return std::string(karana_name(k % 60)); });
}

std::string period_text(const Site& site, const Period& period, std::chrono::year_month_day date) {
  return local_clock_text(site, period.start, date) + "\u2013" +
         local_clock_text(site, period.end, date);
}

std::string window_text(const Site& site, const TimeWindow& window,
                        std::chrono::year_month_day date) {
  return period_text(site, {window.start, window.end}, date) + " " + sign_name_of(window.lagna) +
         (window.abhijit ? " (Abhijit)" : "");
}

}  // namespace orvanel::muhurta
