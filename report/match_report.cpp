/*
 * Builds the couple's report as one list of layout blocks in reading order, then has the layout
 * write that list to a PDF. Small helpers make the styles, the tables and the printed names, dates
 * and places; the main function decides which sections appear, from the options and from whether
 * their text is empty. The order in which blocks are pushed is the order on the page, and each
 * optional section brings its own spacer or heading, so leaving one out leaves no gap. Nothing is
 * written until the list is complete.
 */
#include "report/match_report.h"

#include <array>
#include <cmath>
#include <filesystem>

#include "base/numbers.h"
#include "base/text.h"
#include "match/dosha_exceptions.h"
#include "report/page_layout.h"

namespace orvanel {
namespace {

using layout::Align;
using layout::Color;
using layout::Font;
using layout::mm;
using layout::Paragraph;
using layout::ParagraphStyle;

constexpr const char* REPORT_TITLE = "Professional Vedic Matchmaking Analysis";
constexpr const char* REPORT_CREATOR = "Orvanel";

// Indexed by month minus one, so callers must check the range first.
constexpr std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Styles {
  ParagraphStyle body;
  ParagraphStyle letterhead;
  ParagraphStyle title;
  ParagraphStyle heading;  // the verdict heading
  ParagraphStyle verdict;
  ParagraphStyle remarks_heading;
  ParagraphStyle notes;
};

// The body style is filled in first because letterhead, verdict and notes start as copies of it: a
// change to the body's font or leading reaches them unless they override it. Verdict, for
// instance, has its own size of 8.5 but keeps the body's leading of 9.
Styles report_styles() {
  Styles s;
  s.body.font = Font::HELVETICA;
  s.body.size = 7.5;
  s.body.leading = 9;

  s.letterhead = s.body;
  s.letterhead.alignment = Align::CENTER;

  s.title.font = Font::HELVETICA_BOLD;
  s.title.size = 12;
  s.title.leading = 15;
  s.title.alignment = Align::CENTER;
  s.title.color = Color::hex(0x2C3E50);
  s.title.space_after = 3;

  s.heading.font = Font::HELVETICA_BOLD;
  s.heading.size = 11;
  s.heading.leading = 13.5;
  s.heading.color = Color::hex(0x2980B9);
  s.heading.space_after = 2;

  s.verdict = s.body;
  s.verdict.size = 8.5;

  s.remarks_heading.font = Font::HELVETICA_BOLD;
  s.remarks_heading.size = 9;
  s.remarks_heading.leading = 11;
  s.remarks_heading.color = Color::hex(0x2C3E50);
  s.remarks_heading.space_after = 4;

  s.notes = s.body;
  s.notes.font = Font::HELVETICA_BOLD;
  s.notes.size = 8.5;
  s.notes.leading = 12;
  s.notes.color = Color::hex(0x8B0000);
  s.notes.background = Color::hex(0xFFFFE0);
  s.notes.border_padding = 4;
  return s;
}

Color band_color(double final_score) {
  switch (score_band(final_score)) {
    case ScoreBand::HIGH:
      return Color::hex(0x27AE60);
    case ScoreBand::MIDDLE:
      return Color::hex(0xD35400);
    case ScoreBand::LOW:
      // LOW leaves the switch for the red below, which also gives the function a return value on
      // every path.
      break;
  }
  return Color::hex(0xC0392B);
}

// Three logical lines in one paragraph, so each wraps within its cell when a name or place is
// long. The last has no break after it.
Paragraph person_block(const ParagraphStyle& body, const MatchResult& match, Side side) {
  const PersonChart& person = match.chart(side);
  Paragraph block(body);
  block.bold(std::string(side_name(side)) + ":")
      .text(" " + report_person_name(person.file))
      .line_break();
  block.bold("Birth:").text(" " + format_birth(person.dt_local)).line_break();
  block.bold("Loc:").text(" " + format_location(person.raw_data));
  return block;
}

// Each dosha found with its status and the exceptions that apply to it.
void add_dosha_exceptions(std::vector<layout::Block>& blocks, const Styles& styles,
                          const MatchResult& match) {
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(styles.remarks_heading).text("Dosha Exceptions"));
  const std::vector<DoshaFinding> findings = dosha_findings(match.boy, match.girl, match.tables);
  // The heading is already in the list, so a match without doshas shows that the check was made
  // instead of losing the section.
  if (findings.empty()) {
    blocks.push_back(Paragraph(styles.body).text("No dosha found."));
    return;
  }
  // The widths add up to 190 mm, as in the other tables, which is the width the page frame is set
  // up for.
  layout::Table table({mm(30), mm(30), mm(130)});
  table.add_row(
      {std::string("Dosha"), std::string("Status"), std::string("Exceptions that apply")});
  for (const DoshaFinding& finding : findings) {
    Paragraph exceptions(styles.body);
    if (finding.exceptions.empty()) exceptions.text("None");
    for (std::size_t i = 0; i < finding.exceptions.size(); ++i) {
      // Breaks go between exceptions only, so the cell has no empty line at its foot.
      if (i > 0) exceptions.line_break();
      exceptions.bold(std::string(finding.exceptions[i].rule) + ":")
          .text(" " + std::string(finding.exceptions[i].text));
    }
    table.add_row({std::string(dosha_name(finding.dosha)), std::string(finding.status()),
                   std::move(exceptions)});
  }
  // Row 0 is the header. These text settings reach only the plain string cells; the exceptions are
  // paragraphs with their own style. The table's 7.5 points equals the body size, so both kinds of
  // cell print alike, and changing one means changing the other.
  table.background(layout::row_range(0), Color::hex(0x34495E))
      .text_color(layout::row_range(0), layout::WHITESMOKE)
      .font(layout::row_range(0), Font::HELVETICA_BOLD)
      .font_size(layout::ALL_CELLS, 7.5)
      .valign(layout::ALL_CELLS, layout::VAlign::MIDDLE)
      .padding(layout::ALL_CELLS, {1.5, 1.5, 4, 4})
      .inner_grid(layout::ALL_CELLS, 0.25, layout::LIGHTGREY)
      .box(layout::ALL_CELLS, 0.5, layout::LIGHTGREY);
  blocks.push_back(std::move(table));
  blocks.push_back(
      Paragraph(styles.body)
          .text("Listed for the astrologer to weigh; they change no score or verdict."));
}

// One row of two 95 mm cells, boy on the left and girl on the right, as tall as the longer of the
// two blocks.
layout::Table details_table(const Styles& styles, const MatchResult& match) {
  const Color grey = layout::LIGHTGREY;
  layout::Table table({mm(95), mm(95)});
  table.add_row(
      {person_block(styles.body, match, Side::BOY), person_block(styles.body, match, Side::GIRL)});
  table.background(layout::ALL_CELLS, Color::hex(0xF5F6FA))
      .box(layout::ALL_CELLS, 0.5, grey)
      .inner_grid(layout::ALL_CELLS, 0.25, grey)
      .padding(layout::ALL_CELLS, {3, 3, 4, 4});  // text lines up with the grid below
  return table;
}

using Header = std::array<const char*, 3>;
constexpr Header GRID_HEADER = {"Analysis Parameter", "Score / Value",
                                "Interpretation & Astrological Details"};

// Serves both the main analysis and the Porutham table, which differ only in their rows and header
// texts. The header is row 0 and is repeated at the top of each page the table continues on.
layout::Table grid_table(const Styles& styles, const std::vector<GridRow>& grid_data,
                         const Header& header = GRID_HEADER) {
  layout::Table table({mm(50), mm(35), mm(105)});
  table.add_row({std::string(header[0]), std::string(header[1]), std::string(header[2])});
  table.background(layout::row_range(0), Color::hex(0x34495E))
      .text_color(layout::row_range(0), layout::WHITESMOKE)
      .font(layout::row_range(0), Font::HELVETICA_BOLD)
      .font_size(layout::ALL_CELLS, 7.5)
      .valign(layout::ALL_CELLS, layout::VAlign::MIDDLE)
      .padding(layout::ALL_CELLS, {1.5, 1.5, 4, 4})
      .inner_grid(layout::ALL_CELLS, 0.25, layout::LIGHTGREY)
      .box(layout::ALL_CELLS, 1, layout::BLACK)
      .repeat_rows(1);
  // Wraps the text in a paragraph because a plain string cell is a single line, and
  // interpretations can be longer than their column.
  const auto cell = [&](const std::string& text) {
    Paragraph paragraph(styles.body);
    paragraph.text(text);
    return paragraph;
  };
  for (const GridRow& row : grid_data) {
    // Taken before the row is added, so it is the index the new row will get; the header makes the
    // first data row 1. Reading it after add_row would shade and merge the wrong row.
    const int index = static_cast<int>(table.rows().size());
    if (row.is_category()) {
      Paragraph category(styles.body);
      category.bold(row.category);
      // The single cell is enough, since the merged row shows its first cell across the full
      // width.
      table.add_row({std::move(category)});
      table.merge_row(index).background(layout::row_range(index), Color::hex(0xECF0F1));
    } else {
      table.add_row({cell(row.parameter), cell(row.value), cell(row.interpretation)});
    }
  }
  return table;
}

}  // namespace

// Directories are dropped first, then each suffix wherever it stands in the name: "a.jhd.b"
// becomes "a.b". Text that only forms a suffix once another is cut out stays, so "a.j.jhdhd" gives
// "a.jhd".
std::string report_person_name(const std::string& chart_file) {
  const std::string name = std::filesystem::path(chart_file).filename().string();
  // One pass from the left, so "a.jhd.jhd" loses both and nothing is re-read.
  static constexpr std::string_view SUFFIX = ".jhd";
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t found = name.find(SUFFIX, pos);
    // Copies what lies between the last suffix and the next one, or the whole remainder when there
    // is no further suffix.
    out.append(name, pos, found == std::string::npos ? std::string::npos : found - pos);
    if (found == std::string::npos) break;
    pos = found + SUFFIX.size();
  }
  return out;
}

std::string format_birth(const LocalDateTime& birth) {
  const bool month_known = birth.month >= 1 && birth.month <= 12;
  return format_integer(birth.day, 2) + " " +
         (month_known ? MONTHS[static_cast<std::size_t>(birth.month - 1)] : "???") + " " +
         format_integer(birth.year, 4) + ", " + format_integer(birth.hour, 2) + ":" +
         format_integer(birth.minute, 2) + ":" + format_integer(birth.second, 2);
}

std::string format_location(const RawData& raw) {
  // The hemisphere is a letter, never a sign; Greenwich and the equator (of
  // either sign of zero) count as north and east.
  const auto part = [](double degrees, const char* positive, const char* negative) {
    // The letter carries the sign, so the number must lose it: a latitude of -33.5 gives "33.5S".
    // Taking the absolute value also turns a negative zero into a plain one.
    return format_shortest(std::fabs(degrees)) + (degrees < 0 ? negative : positive);
  };
  return part(raw.lat, "N", "S") + ", " + part(raw.lon, "E", "W");
}

std::vector<std::string> remark_lines(const std::string& remarks) {
  // The chart readers' notion of white space, so that a line of no-break
  // spaces is as blank as a line of ASCII ones.
  return split_trimmed_lines(remarks);
}

std::string generate_pdf_report(const MatchResult& match, const std::string& remarks,
                                const std::string& filename, const ReportOptions& options) {
  const Styles styles = report_styles();
  std::vector<layout::Block> blocks;

  const std::vector<std::string> letterhead = remark_lines(options.letterhead);
  // Tests the trimmed lines and not the raw option, so a letterhead of blank lines adds neither a
  // paragraph nor its spacer. It also guarantees that front() has a line to return.
  if (!letterhead.empty()) {
    Paragraph head(styles.letterhead);
    head.bold(letterhead.front());
    for (std::size_t i = 1; i < letterhead.size(); ++i) head.line_break().text(letterhead[i]);
    blocks.push_back(std::move(head));
    blocks.push_back(layout::Spacer{4});
  }
  blocks.push_back(Paragraph(styles.title).text(REPORT_TITLE));
  // An empty notice adds no paragraph, so the title is then followed directly by the spacer.
  if (const std::string_view notice = koota_tables_notice(match.tables); !notice.empty()) {
    blocks.push_back(Paragraph(styles.body).text(std::string(notice)));
  }
  blocks.push_back(layout::Spacer{3});
  blocks.push_back(details_table(styles, match));
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(grid_table(styles, match.grid_data));
  if (options.porutham) {
    // Worked out here from both charts' moon signs and nakshatras, boy first; the same rules go to
    // the calculation and to the rows that explain it.
    const PoruthamResult porutham =
        compute_porutham(match.boy.moon_sign, match.boy.nakshatra_idx, match.girl.moon_sign,
                         match.girl.nakshatra_idx, *options.porutham);
    blocks.push_back(layout::Spacer{6});
    blocks.push_back(grid_table(styles, porutham_rows(porutham, *options.porutham),
                                {"Porutham", "Grade", "Reason"}));
  }
  if (options.dosha_exceptions) add_dosha_exceptions(blocks, styles, match);
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(styles.heading).text("Overall Professional Verdict"));
  blocks.push_back(Paragraph(styles.body)
                       .text("Master Compatibility Score: ")
                       .bold(format_one_decimal(match.final_score) + " / 100"));
  blocks.push_back(layout::Spacer{2});
  // Passed with both the label and the text, since each run would otherwise take the verdict
  // style's own colour.
  const Color band = band_color(match.final_score);
  blocks.push_back(
      Paragraph(styles.verdict).bold("Assessment:", band).text(" " + match.assessment, band));

  if (options.dasha) {
    blocks.push_back(layout::Spacer{6});
    for (auto& block : dasha_blocks(match, *options.dasha, styles.heading, styles.body))
      blocks.push_back(std::move(block));
  }

  // Tests the raw text, so remarks of white space alone still print the heading, with no notes box
  // under it.
  if (!remarks.empty()) {
    blocks.push_back(layout::Spacer{6});
    blocks.push_back(
        Paragraph(styles.remarks_heading).text("Astrologer's Remarks & Recommendations"));
    const std::vector<std::string> lines = remark_lines(remarks);
    if (!lines.empty()) {
      // From here the name means the paragraph and hides the parameter, whose text has already
      // been split into lines. One paragraph for all lines keeps them on a single background.
      Paragraph remarks(styles.notes);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) remarks.line_break();
        remarks.text(lines[i]);
      }
      blocks.push_back(std::move(remarks));
    }
  }

  if (options.charts) {
    for (auto& block : birth_chart_blocks(match, *options.charts, styles.heading))
      blocks.push_back(std::move(block));
  }

  layout::PageSetup page;  // A4 portrait
  // On a page 210 mm wide, two margins of 8 leave 194 mm; the tables take 190, and the remaining 4
  // are split into 2 mm of padding on each side. A change to the table widths must be matched
  // here.
  page.margin = mm(8);
  // The 190 mm tables fill the frame; paragraphs line up with their edges.
  page.frame_padding = (page.width - 2 * page.margin - mm(190)) / 2;
  std::vector<char32_t> unprintable =
      layout::write_pdf(blocks, page, {REPORT_TITLE, REPORT_CREATOR}, filename);
  // Replaces whatever the caller's vector held. It is reached only after the file is written, so
  // when writing throws the vector is left untouched.
  if (options.unprintable != nullptr) *options.unprintable = std::move(unprintable);
  return filename;
}

}  // namespace orvanel
