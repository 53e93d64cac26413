#pragma once

#include <string>

#include "muhurta/panchanga.h"
#include "muhurta/wedding_dates.h"

// The lines the command line, the window and the printed list share: clock
// times to the minute on the site's clock, the next day's with its date.
namespace orvanel::muhurta {

std::string tithi_text(
    const Site& site,
    const DayPanchanga& day);  // "Krishna Pratipada to 09:31, then Krishna Dwitiya"
std::string nakshatra_text(const Site& site,
                           const DayPanchanga& day);  // "Punarvasu pada 4 to 19:49, then Pushya"
std::string yoga_text(const Site& site,
                      const DayPanchanga& day);  // "Indra to 14:51, then Vaidhriti"
std::string karana_text(const Site& site,
                        const DayPanchanga& day);  // "Kaulava to 09:31, Taitila to 21:36, ..."
std::string period_text(const Site& site, const Period& period,
                        std::chrono::year_month_day date);  // "13:42–15:00"
// "05:38–05:45 Taurus", "(Abhijit)" after an Abhijit window.
std::string window_text(const Site& site, const TimeWindow& window,
                        std::chrono::year_month_day date);
std::string sign_name_of(int sign);  // "Aries" for 1

}  // namespace orvanel::muhurta
