/*
 * Turns the dashas already worked out in the reading into report blocks: an introductory line, a
 * table with one person in each column, and the couple's coinciding changes with an explanation.
 * The day everything is reckoned from is the reading's own, not today's, and dasha_blocks hands
 * the same day to both persons. Periods and changes hold moments that dasha_date turns into dates
 * with the help of a dasha, so each must be passed along with the dasha of the person it belongs
 * to.
 */
#include "report/sections/dasha_section.h"

#include <chrono>
#include <string>
#include <utility>

#include "base/error.h"
#include "chart/tables.h"
#include "report/sections/match_report.h"

namespace orvanel {

namespace {

using layout::Color;
using layout::mm;
using layout::Paragraph;

// "to" rather than an arrow: the report keeps to the standard fonts.
constexpr const char* FROM_TO = " to ";

// Reads like "Venus (05 Mar 1990 to 05 Mar 2010)". `period` must come from `dasha`, which both of
// its dates are worked out from.
std::string span_of(const VimshottariDasha& dasha, const DashaPeriod& period) {
  return std::string(dasha_lord_name(period.lord)) + " (" +
         format_report_date(dasha_date(dasha, period.start)) + " to " +
         format_report_date(dasha_date(dasha, period.end)) + ")";
}

// Reads like "05 Mar 2010 Venus to Sun", the lord that ends before the one that begins.
std::string change_text(const VimshottariDasha& dasha, const DashaChange& change) {
  return format_report_date(dasha_date(dasha, change.when)) + " " +
         std::string(dasha_lord_name(change.from)) + FROM_TO +
         std::string(dasha_lord_name(change.to));
}

Paragraph person_dasha(const layout::ParagraphStyle& body, const MatchResult& match, Side side,
                       const VimshottariDasha& dasha, const std::chrono::year_month_day& as_of) {
  Paragraph block(body);
  block.bold(std::string(side_name(side)) + ":")
      .text(" " + report_person_name(match.chart(side).file))
      .line_break();
  block.bold("Balance at birth:")
      .text(" " + std::string(dasha_lord_name(dasha.birth_lord())) + " " +
            format_dasha_years(dasha.balance_years, dasha.year_days) + " (Moon in " +
            std::string(nakshatra_row(dasha.nakshatra).name) + ")")
      .line_break();
  // Without a value the day lies outside the periods the dasha covers, and one line takes the
  // place of the two.
  if (const auto current = dasha_on(dasha, as_of)) {
    block.bold("Mahadasha:").text(" " + span_of(dasha, current->mahadasha)).line_break();
    block.bold("Antardasha:").text(" " + span_of(dasha, current->antardasha)).line_break();
  } else {
    block.bold("Current:").text(" outside the nine mahadashas from birth").line_break();
  }
  const std::vector<DashaChange> coming = changes_after(dasha, as_of);
  block.bold("Next mahadasha changes:");
  if (coming.empty()) block.text(" none");
  // Five coming changes print the first three, two print both, and none leaves " none" on the
  // label's own line. The break goes before each change, so the block does not end in an empty
  // line.
  for (std::size_t i = 0; i < coming.size() && i < REPORT_DASHA_CHANGES; ++i)
    block.line_break().text(change_text(dasha, coming[i]));
  return block;
}

layout::Table sandhi_table(const layout::ParagraphStyle& body, const VimshottariDasha& boy,
                           const VimshottariDasha& girl, const std::vector<DashaSandhi>& found) {
  layout::Table table({mm(95), mm(95)});
  table.add_row({std::string("Boy's change"), std::string("Girl's change")});
  for (const DashaSandhi& pair : found) {
    // Each change is dated by its own person's dasha; swapping the two would print dates reckoned
    // from the other's birth.
    table.add_row({Paragraph(body).text(change_text(boy, pair.boy)),
                   Paragraph(body).text(change_text(girl, pair.girl))});
  }
  table.background(layout::row_range(0), Color::hex(0xECF0F1))
      .font(layout::row_range(0), layout::Font::HELVETICA_BOLD)
      .font_size(layout::ALL_CELLS, 7.5)
      .padding(layout::ALL_CELLS, {1.5, 1.5, 4, 4})
      .inner_grid(layout::ALL_CELLS, 0.25, layout::LIGHTGREY)
      .box(layout::ALL_CELLS, 0.5, layout::LIGHTGREY);
  return table;
}

}  // namespace

std::vector<layout::Block> dasha_blocks(const MatchResult& match,
                                        const layout::ParagraphStyle& heading,
                                        const layout::ParagraphStyle& body,
                                        const layout::ParagraphStyle& note) {
  // Checked before the dereference below and before any block is made, so a caller gets either the
  // whole section or the error.
  if (!match.reading.dasha) throw Error("The couple was read without their dashas.");
  const CoupleDasha& dasha = *match.reading.dasha;
  const VimshottariDasha& boy = dasha.boy;
  const VimshottariDasha& girl = dasha.girl;
  const std::chrono::year_month_day as_of = dasha.as_of;
  const int sandhi_months = match.rules().dasha_sandhi_months;
  std::vector<layout::Block> blocks;
  blocks.push_back(Paragraph(heading).text("Dasha"));
  // The year length is read from the boy's dasha and stands for both persons.
  blocks.push_back(Paragraph(body).text("Vimshottari dasha on " + format_report_date(as_of) +
                                        "; dates in each birth place's zone, a dasha year of " +
                                        dasha_year_days_name(boy.year_days) + " days."));
  blocks.push_back(layout::Spacer{2});

  layout::Table people({mm(95), mm(95)});
  people.add_row({person_dasha(body, match, Side::BOY, boy, as_of),
                  person_dasha(body, match, Side::GIRL, girl, as_of)});
  people.background(layout::ALL_CELLS, Color::hex(0xF5F6FA))
      .box(layout::ALL_CELLS, 0.5, layout::LIGHTGREY)
      .inner_grid(layout::ALL_CELLS, 0.25, layout::LIGHTGREY)
      .padding(layout::ALL_CELLS, {3, 3, 4, 4});
  blocks.push_back(std::move(people));
  blocks.push_back(layout::Spacer{4});

  const std::vector<DashaSandhi>& found = dasha.sandhi;
  Paragraph title(body);
  title.bold("Coinciding mahadasha changes (dasha sandhi): ");
  // An empty result names the span of years that was searched, so that "none" is not read as none
  // ever; otherwise the count introduces the table below.
  if (found.empty()) {
    title.text("none within " + months_text(sandhi_months) + " of each other in the " +
               std::to_string(SANDHI_HORIZON_YEARS) + " years from " + format_report_date(as_of) +
               ".");
  } else {
    title.text(std::to_string(found.size()) + " within " + months_text(sandhi_months) +
               " of each other.");
  }
  blocks.push_back(std::move(title));
  if (!found.empty()) {
    blocks.push_back(layout::Spacer{2});
    blocks.push_back(sandhi_table(body, boy, girl, found));
  }
  blocks.push_back(layout::Spacer{2});
  // Added whether or not changes were found, with the same number of months as the title line, so
  // the two agree.
  blocks.push_back(Paragraph(note).text(dasha_sandhi_explanation(sandhi_months)));
  return blocks;
}

}  // namespace orvanel
