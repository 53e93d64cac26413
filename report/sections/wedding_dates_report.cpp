/*
 * Lays out a couple's wedding dates as a PDF and, separately, describes the panchanga of a birth
 * in one line of text. The PDF writer gathers blocks in reading order (letterhead, title, couple,
 * rules, table of passing days), then sets up running heads and feet and hands everything to the
 * layout library in a single call at the end. The helpers before it build table cells and remarks
 * from the report's data. The birth text shares no state with the PDF: it works from one chart,
 * using its birth time, place and stored Sun and Moon positions.
 */
#include "report/sections/wedding_dates_report.h"

#include <cmath>
#include <ctime>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/birth_chart.h"
#include "chart/dasha.h"
#include "muhurta/muhurta_text.h"
#include "report/layout/page_layout.h"
#include "report/sections/match_report.h"

namespace orvanel {

namespace {

using layout::Align;
using layout::Color;
using layout::Font;
using layout::mm;
using layout::Paragraph;
using layout::ParagraphStyle;
using namespace muhurta;

constexpr const char* LIST_TITLE = "Wedding Dates";
constexpr const char* LIST_CREATOR = "Orvanel";

// Base style that the title, heading, cell and running styles copy before changing a few fields,
// so a change of size or leading here reaches whatever they don't override.
ParagraphStyle body_style() {
  ParagraphStyle body;
  body.size = 7.5;
  body.leading = 9;
  return body;
}

Paragraph text_cell(const std::string& text) {
  Paragraph paragraph(body_style());
  paragraph.text(text);
  return paragraph;
}

std::string person_line(const PersonChart& person) {
  return report_person_name(person.file) + " (" + format_birth(person.dt_local) + "; Moon " +
         std::string(sign_name(person.moon_sign)) + ", " + std::string(person.nakshatra_info.name) +
         "; Lagna " + std::string(sign_name(sign_of(person.positions[Body::ASCENDANT]))) + ")";
}

// Reads the system clock in the machine's own time zone and falls back to today() if the
// conversion fails. The tm fields need shifting: tm_year counts from 1900 and tm_mon from 0, so
// 124 and 0 mean January 2024.
std::chrono::year_month_day local_today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return today();
  return std::chrono::year{local->tm_year + 1900} /
         std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(local->tm_mday)};
}

// Builds the last table column by joining with "; " each check that isn't GOOD, in the order the
// checks are stored. The separator depends on the text so far, so skipped checks leave no stray
// semicolons.
std::string remarks_of(const WeddingDay& day) {
  std::string text;
  for (const PersonCheck& check : day.checks) {
    if (check.status == CheckStatus::GOOD) continue;
    text += (text.empty() ? "" : "; ") + check.person + "'s " + check.rule + " " +
            std::string(check_status_name(check.status)) + ": " + check.detail;
  }
  // Just the first abhijit window that has a pass adds a remark, and just its first pass; the
  // break keeps later ones from lengthening the cell.
  for (const TimeWindow& window : day.windows) {
    if (window.abhijit && !window.passes.empty()) {
      text += (text.empty() ? "" : "; ") + window.passes.front();
      break;
    }
  }
  return text.empty() ? "all checks good" : text;
}

}  // namespace

void write_wedding_dates_pdf(const WeddingDatesReport& report, const std::string& filename) {
  const ParagraphStyle body = body_style();
  std::vector<layout::Block> blocks;

  // An empty letterhead adds neither paragraph nor spacer, so the title then starts the page.
  // Otherwise the first line is bold and the rest follow beneath it.
  const std::vector<std::string> letterhead = remark_lines(report.letterhead);
  if (!letterhead.empty()) {
    ParagraphStyle style = body;
    style.alignment = Align::CENTER;
    Paragraph head(style);
    head.bold(letterhead.front());
    for (std::size_t i = 1; i < letterhead.size(); ++i) head.line_break().text(letterhead[i]);
    blocks.push_back(std::move(head));
    blocks.push_back(layout::Spacer{6});
  }
  ParagraphStyle title = body;
  title.font = Font::HELVETICA_BOLD;
  title.size = 12;
  title.leading = 15;
  title.alignment = Align::CENTER;
  title.color = Color::hex(0x2C3E50);
  title.space_after = 6;
  blocks.push_back(Paragraph(title).text(LIST_TITLE));

  Paragraph couple(body);
  couple.bold("Boy:").text(" " + person_line(report.boy)).line_break();
  couple.bold("Girl:").text(" " + person_line(report.girl)).line_break();
  couple.bold("Place:").text(" " + report.site.label + " (" +
                             format_location({report.site.lat, report.site.lon, 0}) + ")");
  couple.line_break();
  // The total is passing plus rejected days, so 12 passing and 78 rejected print as "12 of 90 days
  // pass".
  couple.bold("Dates:").text(
      " " + format_report_date(report.from) + " to " + format_report_date(report.to) + "; " +
      std::to_string(report.dates.days.size()) + " of " +
      std::to_string(report.dates.days.size() + report.dates.rejected.size()) + " days pass");
  blocks.push_back(std::move(couple));
  blocks.push_back(layout::Spacer{4});

  ParagraphStyle heading = body;
  heading.font = Font::HELVETICA_BOLD;
  heading.size = 9;
  heading.leading = 11;
  heading.color = Color::hex(0x2C3E50);
  heading.space_after = 2;
  // Keeps the heading from being left at the foot of a page with its rules on the next.
  heading.keep_with_next = true;
  blocks.push_back(Paragraph(heading).text("Rules used"));
  Paragraph rules(body);
  bool first = true;
  for (const std::string& line : rule_descriptions(report.rules)) {
    if (!first) rules.line_break();
    rules.text("\u2022 " + line);
    first = false;
  }
  rules.line_break().text(
      "\u2022 the nakshatras, tithis, yogas, karanas, months, combustion, Tarabala, Chandrabala "
      "and lagna rules of the classical vivaha muhurta; times on the place's clock");
  blocks.push_back(std::move(rules));
  blocks.push_back(layout::Spacer{6});

  if (report.dates.days.empty()) {
    blocks.push_back(Paragraph(body).bold("No day in the range passes every rule."));
  } else {
    // The widths add up to 190 mm, the same figure the frame padding below is computed from;
    // change both together.
    layout::Table table({mm(20), mm(18), mm(36), mm(36), mm(40), mm(40)});
    table.add_row({std::string("Date"), std::string("Weekday"), std::string("Tithi"),
                   std::string("Nakshatra"), std::string("Windows"), std::string("Remarks")});
    for (const WeddingDay& day : report.dates.days) {
      const DayPanchanga& p = day.panchanga;
      Paragraph window_cell(body);
      bool first_window = true;
      for (const TimeWindow& window : day.windows) {
        if (!first_window) window_cell.line_break();
        window_cell.text(window_text(report.site, window, p.date));
        first_window = false;
      }
      table.add_row({text_cell(format_report_date(p.date)),
                     text_cell(std::string(WEEKDAY_NAMES[static_cast<std::size_t>(p.weekday)])),
                     text_cell(tithi_text(report.site, p)),
                     text_cell(nakshatra_text(report.site, p)), std::move(window_cell),
                     text_cell(remarks_of(day))});
    }
    table.background(layout::row_range(0), Color::hex(0x34495E))
        .text_color(layout::row_range(0), layout::WHITESMOKE)
        .font(layout::row_range(0), Font::HELVETICA_BOLD)
        .font_size(layout::ALL_CELLS, 7.5)
        .padding(layout::ALL_CELLS, {1.5, 1.5, 3, 3})
        .inner_grid(layout::ALL_CELLS, 0.25, layout::LIGHTGREY)
        .box(layout::ALL_CELLS, 1, layout::BLACK)
        .repeat_rows(1);
    blocks.push_back(std::move(table));
  }

  layout::PageSetup page;
  page.margin = mm(8);
  // Shares the width left beside the 190 mm table equally between both sides. On a page 210 mm
  // wide, 210 - 16 - 190 leaves 4 mm, so 2 mm each.
  page.frame_padding = (page.width - 2 * page.margin - mm(190)) / 2;
  ParagraphStyle running = body;
  running.size = 7;
  running.leading = 8.5;
  running.color = Color::hex(0x566573);
  ParagraphStyle running_right = running;
  running_right.alignment = Align::RIGHT;
  page.running.head.push_back(Paragraph(running)
                                  .bold("Boy: ")
                                  .text(report_person_name(report.boy.file))
                                  .text("  \u00B7  ")
                                  .bold("Girl: ")
                                  .text(report_person_name(report.girl.file)));
  page.running.head.push_back(Paragraph(running_right).text(LIST_TITLE));
  // Worked out once, before layout, so every page carries the same date even if the run crosses
  // midnight. A date set in the report wins over the clock.
  const std::string date = format_report_date(report.printed.value_or(local_today()));
  // Captures by value, so the stored callback holds its own copies of the styles and date. The
  // page total arrives as an argument because it isn't known while the blocks are being built.
  page.running.foot = [running, running_right, date](int number, int pages) {
    return std::vector<Paragraph>{
        Paragraph(running).text("Printed: " + date),
        Paragraph(running_right)
            .text("Page " + std::to_string(number) + " of " + std::to_string(pages))};
  };
  layout::write_pdf(blocks, page, {LIST_TITLE, LIST_CREATOR}, filename);
}

// Returns an empty string when the local birth time has no universal time; otherwise weekday,
// tithi, yoga and karana, in that order.
std::string birth_panchanga_text(const PersonChart& person) {
  const std::optional<LocalDateTime> ut =
      universal_time_of(person.dt_local, person.raw_data.tz_west);
  if (!ut) return "";
  const double moment = julian_day_of(*ut);
  Site site;
  site.label = "the birth place";
  site.lat = person.raw_data.lat;
  site.lon = person.raw_data.lon;
  // tz_west is in hours, positive to the west, while the site wants seconds east, hence the minus
  // sign: -5.5 becomes 19800.
  site.fixed_offset = static_cast<std::int64_t>(std::llround(-person.raw_data.tz_west * 3600));
  const std::chrono::year_month_day date{
      std::chrono::year{person.dt_local.year} /
      std::chrono::month{static_cast<unsigned>(person.dt_local.month)} /
      std::chrono::day{static_cast<unsigned>(person.dt_local.day)}};
  int weekday = weekday_of(date);
  try {
    // Before the day's sunrise the vara is still the day before's.
    const DayPanchanga day = panchanga_of(site, date, ephemeris::SunEdge::UPPER_LIMB);
    // Adding 6 modulo 7 steps back one day without going negative, so index 0 becomes 6.
    if (moment < day.sunrise) weekday = (weekday + 6) % 7;
  } catch (const Error&) {
    // No sunrise there that day: the civil weekday stands.
  }
  // The chart's own Sun and Moon, so that the line agrees with its Moon.
  const double sun = person.positions[Body::SUN];
  const double moon = person.positions[Body::MOON];
  // fmod keeps the sign of its first operand, so a Moon that has passed 0 while the Sun hasn't
  // gives a negative result. Moon 10 and Sun 350 give -340, corrected to 20 degrees.
  double e = std::fmod(moon - sun, 360.0);
  if (e < 0) e += 360.0;
  // Tithis span 12 degrees and count from 1, while karanas span 6 and count from 0: an elongation
  // of 20 gives tithi 2 and karana 3.
  const int tithi = static_cast<int>(e / 12) + 1;
  const int karana = static_cast<int>(e / 6);
  const double sum = std::fmod(sun + moon, 360.0);
  // The circle divides into 27 yogas of 40/3 degrees, indexed from 0, so a sum of 100 gives index
  // 7.
  const int yoga = static_cast<int>(sum / (40.0 / 3));
  // The std::min limits guard against rounding at the end of the circle: a tiny negative
  // elongation plus 360 can round to exactly 360, which would give tithi 31 and karana 60.
  return std::string(WEEKDAY_NAMES[static_cast<std::size_t>(weekday)]) + "; " +
         tithi_name(std::min(tithi, 30)) + "; " +
         std::string(YOGA_NAMES[static_cast<std::size_t>(std::min(yoga, 26))]) + " yoga; " +
         std::string(karana_name(std::min(karana, 59))) + " karana";
}

}  // namespace orvanel
