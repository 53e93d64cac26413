#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "chart/person_chart.h"
#include "muhurta/muhurta_rules.h"
#include "muhurta/panchanga.h"
#include "muhurta/wedding_dates.h"

// The printable list of a couple's wedding dates: the report's letterhead,
// the couple, the place, the rules used, then each day with its panchanga,
// its windows and the persons' checks.
namespace orvanel {

inline constexpr const char* DEFAULT_WEDDING_DATES_NAME = "Wedding_Dates.pdf";

struct WeddingDatesReport {
  PersonChart boy;
  PersonChart girl;
  muhurta::Site site;
  std::chrono::year_month_day from;
  std::chrono::year_month_day to;
  muhurta::MuhurtaRules rules;
  muhurta::WeddingDates dates;
  std::string letterhead;
  // The date in every page's foot; today's when not given.
  std::optional<std::chrono::year_month_day> printed;
};

// Writes the list (replacing any file of that name). Throws orvanel::Error
// with the system's text when it can't be written.
void write_wedding_dates_pdf(const WeddingDatesReport& report, const std::string& filename);

// A person's birth panchanga, for the report's birth details: "Thursday;
// Krishna Pratipada; Indra yoga; Kaulava karana". The vara runs from
// sunrise, so a birth before sunrise is the day before's.
std::string birth_panchanga_text(const PersonChart& person);

}  // namespace orvanel
