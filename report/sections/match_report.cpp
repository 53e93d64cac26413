/*
 * Builds the whole match report as a list of layout blocks and writes it as a PDF. report_document
 * gathers references to the styles, the match, the remarks and the options in a ReportContext,
 * then runs the functions of SECTIONS in order; each appends to the one block list, and those
 * whose content is not wanted return without adding anything. Page geometry, running lines and
 * document information are filled in after that, from the match and options and not from the
 * blocks. generate_pdf_report passes the result to layout::write_pdf. The functions after the
 * unnamed namespace turn names, dates, places and remarks into text, and other sections use some
 * of them too.
 */
#include "report/sections/match_report.h"

#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "base/numbers.h"
#include "base/system_path.h"
#include "base/text.h"
#include "chart/birth_chart.h"
#include "match/dosha_exceptions.h"
#include "match/indicators.h"
#include "match/koota_details.h"
#include "report/layout/page_layout.h"
#include "report/sections/wedding_dates_report.h"

namespace orvanel {
namespace {

using layout::Align;
using layout::Color;
using layout::Font;
using layout::mm;
using layout::Paragraph;
using layout::ParagraphStyle;

constexpr const char* REPORT_TITLE = "Professional Vedic Matchmaking Analysis";
constexpr const char* PROGRAM_NAME = "Orvanel";

// Indexed from zero, so March, month 3, is MONTHS[2]. The formatting functions check for 1 to 12
// before they index it.
constexpr std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Styles {
  ParagraphStyle body;
  ParagraphStyle letterhead;
  ParagraphStyle title;
  ParagraphStyle heading;  // every section's
  ParagraphStyle verdict;
  ParagraphStyle note;     // under a table, kept on its last row's page
  ParagraphStyle remarks;  // the astrologer's, in a box
  ParagraphStyle running;  // the running lines at the top and foot of pages
  ParagraphStyle running_right;
};

// The order of the steps matters: letterhead, verdict, note, remarks and running are copies of
// `body` as it stands at that point, and running_right is a copy of `running`. A change to a base
// style placed after its copies would not reach them. Title and heading start from the defaults
// instead and set their own font, size and leading.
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

  // One look for every section's heading, so that none reads as more or
  // less important than another.
  s.heading.font = Font::HELVETICA_BOLD;
  s.heading.size = 10;
  s.heading.leading = 12.5;
  s.heading.color = Color::hex(0x2C3E50);
  s.heading.space_after = 3;
  // Keeps a heading from being left alone at the foot of a page.
  s.heading.keep_with_next = true;

  s.verdict = s.body;
  s.verdict.size = 8.5;

  s.note = s.body;
  s.note.keep_with_previous = true;

  // Long remarks read as body text; the box sets them apart.
  s.remarks = s.body;
  s.remarks.leading = 10;
  s.remarks.background = Color::hex(0xFFFFE0);
  s.remarks.border_padding = 4;

  s.running = s.body;
  s.running.size = 7;
  s.running.leading = 8.5;
  s.running.color = Color::hex(0x566573);
  s.running_right = s.running;
  s.running_right.alignment = Align::RIGHT;
  return s;
}

Color band_color(double final_score) {
  // There is no default, so that a compiler can warn when a new band is not handled. LOW leaves
  // the switch for the return below, which also gives every path a colour.
  switch (score_band(final_score)) {
    case ScoreBand::HIGH:
      return Color::hex(0x27AE60);
    case ScoreBand::MIDDLE:
      return Color::hex(0xD35400);
    case ScoreBand::LOW:
      break;
  }
  return Color::hex(0xC0392B);
}

// All that the sections are made from.
struct ReportContext {
  // References only, so a context is good for no longer than the call of report_document that
  // makes it. Anything that runs later, such as the callback for the foot of the page, needs
  // copies of its own.
  const Styles& styles;
  const MatchResult& match;
  const std::string& remarks;
  const ReportOptions& options;
};

using Blocks = std::vector<layout::Block>;

Paragraph cell_text(const ParagraphStyle& style, const std::string& text) {
  Paragraph paragraph(style);
  paragraph.text(text);
  return paragraph;
}

// A table in the grid's look: a dark header row, light rules, a black box
// unless another is given.
layout::Table ruled_table(std::vector<double> widths, std::vector<layout::Cell> header,
                          double box_width = 1, Color box_color = layout::BLACK) {
  layout::Table table(std::move(widths));
  table.add_row(std::move(header));
  // The look is set while the table holds just its header, and callers add their rows afterwards.
  // The whole-table ranges therefore have to stay open-ended, not fixed to the rows present now.
  table.background(layout::row_range(0), Color::hex(0x34495E))
      .text_color(layout::row_range(0), layout::WHITESMOKE)
      .font(layout::row_range(0), Font::HELVETICA_BOLD)
      .font_size(layout::ALL_CELLS, 7.5)
      .valign(layout::ALL_CELLS, layout::VAlign::MIDDLE)
      .padding(layout::ALL_CELLS, {1.5, 1.5, 4, 4})
      .inner_grid(layout::ALL_CELLS, 0.25, layout::LIGHTGREY)
      .box(layout::ALL_CELLS, box_width, box_color)
      .repeat_rows(1);
  return table;
}

// Two cells side by side, each 95 mm, in the details' look.
layout::Table side_by_side(Paragraph boy, Paragraph girl) {
  const Color grey = layout::LIGHTGREY;
  // Twice 95 mm makes the 190 mm that report_document leaves between the frame's paddings.
  layout::Table table({mm(95), mm(95)});
  table.add_row({std::move(boy), std::move(girl)});
  table.background(layout::ALL_CELLS, Color::hex(0xF5F6FA))
      .box(layout::ALL_CELLS, 0.5, grey)
      .inner_grid(layout::ALL_CELLS, 0.25, grey)
      .padding(layout::ALL_CELLS, {3, 3, 4, 4});  // text lines up with the grid below
  return table;
}

void add_letterhead(const ReportContext& c, Blocks& blocks) {
  const std::vector<std::string> letterhead = remark_lines(c.options.letterhead);
  // No letterhead adds no spacer either, so the title then starts at the top of the page.
  if (letterhead.empty()) return;
  Paragraph head(c.styles.letterhead);
  // The first line is bold and the rest plain, each after a break, so the break count is one less
  // than the line count.
  head.bold(letterhead.front());
  for (std::size_t i = 1; i < letterhead.size(); ++i) head.line_break().text(letterhead[i]);
  blocks.push_back(std::move(head));
  blocks.push_back(layout::Spacer{4});
}

void add_title(const ReportContext& c, Blocks& blocks) {
  blocks.push_back(Paragraph(c.styles.title).text(REPORT_TITLE));
  // Both this notice and the rules line are left out when empty; the spacer after them is added in
  // either case.
  if (const std::string_view notice = koota_tables_notice(c.match.tables); !notice.empty()) {
    blocks.push_back(Paragraph(c.styles.body).text(std::string(notice)));
  }
  if (const std::string rules = rules_line(c.match.rules()); !rules.empty()) {
    blocks.push_back(Paragraph(c.styles.body).text(rules));
  }
  blocks.push_back(layout::Spacer{3});
}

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

void add_header(const ReportContext& c, Blocks& blocks) {
  blocks.push_back(side_by_side(person_block(c.styles.body, c.match, Side::BOY),
                                person_block(c.styles.body, c.match, Side::GIRL)));
}

// Splits one longitude in two: 95.5 degrees is 5.5 degrees into the fourth sign, as each sign
// spans 30.
std::string sign_and_degree(double longitude) {
  return std::string(sign_name(sign_of(longitude))) + " " + format_degree_in_sign(longitude);
}

Paragraph birth_block(const ParagraphStyle& body, const PersonChart& person) {
  // Joins what is known: "Pune" and "India" give "Pune, India", a country alone gives "India"
  // without a leading comma, and neither gives the fixed phrase.
  const auto place = [&] {
    std::string text = person.place;
    if (!person.country.empty()) text += (text.empty() ? "" : ", ") + person.country;
    return text.empty() ? std::string("not in the chart file") : text;
  };
  // The pada is worked out from the longitude, while sign and nakshatra are taken ready-made from
  // the chart. They agree as long as those were derived from the same position of the Moon.
  const double moon = person.positions[Body::MOON];
  Paragraph block(body);
  block.bold("Place:").text(" " + place()).line_break();
  block.bold("Lat/Long:")
      .text(" " + format_lat_lon(person.raw_data) + "  \u00B7  ")
      .bold("Zone:")
      .text(" " + format_zone(person.raw_data.tz_west))
      .line_break();
  block.bold("Lagna:").text(" " + sign_and_degree(person.positions[Body::ASCENDANT])).line_break();
  block.bold("Moon:").text(" " + std::string(sign_name(person.moon_sign)) + "; " +
                           std::string(person.nakshatra_info.name) + " pada " +
                           std::to_string(pada_of(moon)) + ", lord " +
                           std::string(person.nakshatra_info.lord));
  const std::string panchanga = birth_panchanga_text(person);
  // The break comes before the label, so a chart without a panchanga does not end in an empty
  // line.
  if (!panchanga.empty()) block.line_break().bold("Panchanga:").text(" " + panchanga);
  return block;
}

void add_birth_details(const ReportContext& c, Blocks& blocks) {
  blocks.push_back(side_by_side(birth_block(c.styles.body, c.match.boy),
                                birth_block(c.styles.body, c.match.girl)));
  // When chart pictures are included, their own node type wins over the option, so this line
  // agrees with the positions shown on the charts page. It is read from the boy's chart and stands
  // for both.
  const NodeType nodes = c.options.charts ? c.options.charts->boy.node_type : c.options.node_type;
  const auto ayanamsa = [](const PersonChart& person) {
    // The degrees of an ayanamsa, which stays well below 30.
    return format_degree_in_sign(lahiri_ayanamsa_of(person));
  };
  Paragraph line(c.styles.body);
  line.bold("Ayanamsa:")
      .text(" Lahiri, " + ayanamsa(c.match.boy) + " at the boy's birth, " + ayanamsa(c.match.girl) +
            " at the girl's  \u00B7  ")
      .bold("Nodes:")
      .text(nodes == NodeType::TRUE_NODE ? " true node" : " mean node");
  blocks.push_back(layout::Spacer{2});
  blocks.push_back(std::move(line));
}

// Rows in the result grid's three columns, category rows across them.
layout::Table grid_table(const ReportContext& c, const std::vector<GridRow>& rows,
                         std::array<const char*, 3> header) {
  layout::Table table =
      ruled_table({mm(50), mm(35), mm(105)},
                  {std::string(header[0]), std::string(header[1]), std::string(header[2])});
  for (const GridRow& row : rows) {
    // Taken before the row is added, so it is the index the new row will get. The header is row 0,
    // which makes the first grid row 1.
    const int index = static_cast<int>(table.rows().size());
    if (row.is_category()) {
      Paragraph category(c.styles.body);
      category.bold(row.category);
      // One cell for three columns: the merge below spreads it across the row, and keep_with_next
      // holds it on the page of the row it introduces.
      table.add_row({std::move(category)});
      table.merge_row(index).keep_with_next(index).background(layout::row_range(index),
                                                              Color::hex(0xECF0F1));
    } else {
      table.add_row({cell_text(c.styles.body, row.parameter), cell_text(c.styles.body, row.value),
                     cell_text(c.styles.body, row.interpretation)});
    }
  }
  return table;
}

void add_grid(const ReportContext& c, Blocks& blocks) {
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(
      grid_table(c, c.match.grid_data,
                 {"Analysis Parameter", "Score / Value", "Interpretation & Astrological Details"}));
}

// When asked for, the ten Poruthams as a table of their own.
void add_porutham(const ReportContext& c, Blocks& blocks) {
  if (!c.options.porutham) return;
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(c.styles.heading).text("Poruthams"));
  // The rows are made with the same porutham rules the match carries, not with defaults.
  blocks.push_back(grid_table(c, porutham_rows(c.match.reading.porutham, c.match.rules().porutham),
                              {"Porutham", "Grade", "Reason"}));
}

// Each dosha found with its status and the exceptions that apply to it.
void add_dosha_exceptions(const ReportContext& c, Blocks& blocks) {
  if (!c.options.dosha_exceptions) return;
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(c.styles.heading).text("Dosha Exceptions"));
  const std::vector<DoshaFinding>& findings = c.match.reading.doshas;
  // One sentence replaces both the table and the note about weighing the exceptions.
  if (findings.empty()) {
    blocks.push_back(Paragraph(c.styles.body).text("No dosha found."));
    return;
  }
  layout::Table table = ruled_table(
      {mm(30), mm(30), mm(130)},
      {std::string("Dosha"), std::string("Status"), std::string("Exceptions that apply")}, 0.5,
      layout::LIGHTGREY);
  for (const DoshaFinding& finding : findings) {
    Paragraph exceptions(c.styles.body);
    // With no exceptions the loop below does not run, and this word keeps the cell from being
    // blank.
    if (finding.exceptions.empty()) exceptions.text("None");
    for (std::size_t i = 0; i < finding.exceptions.size(); ++i) {
      if (i > 0) exceptions.line_break();
      exceptions.bold(std::string(finding.exceptions[i].rule) + ":")
          .text(" " + std::string(finding.exceptions[i].text));
    }
    table.add_row({std::string(dosha_name(finding.dosha)), std::string(finding.status()),
                   std::move(exceptions)});
  }
  blocks.push_back(std::move(table));
  blocks.push_back(layout::Spacer{2});
  blocks.push_back(
      Paragraph(c.styles.note)
          .text("Listed for the astrologer to weigh; they change no score or verdict."));
}

// When asked for, the Dasha section after the verdict.
void add_dasha(const ReportContext& c, Blocks& blocks) {
  // dasha_blocks throws when the reading holds no dashas, so this option may be set only for a
  // couple read as of a day.
  if (!c.options.dasha) return;
  blocks.push_back(layout::Spacer{6});
  for (auto& block : dasha_blocks(c.match, c.styles.heading, c.styles.body, c.styles.note))
    blocks.push_back(std::move(block));
}

void add_koota_details(const ReportContext& c, Blocks& blocks) {
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(c.styles.heading).text("Koota Details"));
  layout::Table table = ruled_table(
      {mm(40), mm(62), mm(62), mm(26)},
      {std::string("Koota"), std::string("Boy"), std::string("Girl"), std::string("Points")});
  const ParagraphStyle& body = c.styles.body;
  for (const KootaReading& koota : c.match.reading.kootas) {
    // Points read like "7 / 7", with the exception's name after them when one restored the points.
    // The parentheses round the conditional are needed, since + binds tighter than ?: and would
    // otherwise become part of its condition.
    table.add_row(
        {cell_text(body, std::string(koota_name(koota.koota))), cell_text(body, koota.sides.boy),
         cell_text(body, koota.sides.girl),
         cell_text(body, format_score(koota.points) + " / " + std::to_string(koota.max) +
                             (koota.restored_by.empty()
                                  ? ""
                                  : ", restored by exception " + std::string(koota.restored_by)))});
  }
  Paragraph label(body);
  label.bold("Total");
  Paragraph sum(body);
  // The total is the reading's own, not a sum of the rows above. 36 is the Ashtakoota maximum, the
  // sum of 1 to 8.
  sum.bold(format_score(c.match.reading.ashtakoota_total) + " / 36");
  // The two blank cells put the sum in the fourth column, under the points.
  table.add_row({std::move(label), std::monostate{}, std::monostate{}, std::move(sum)});
  // -1 counts from the end, so this must follow the adding of the Total row.
  table.background(layout::row_range(-1), Color::hex(0xECF0F1));
  blocks.push_back(std::move(table));
}

std::string ordinal(int n) {
  // The last two digits are tested first, because 11, 12 and 13 would otherwise take the endings
  // of 1, 2 and 3: 11 gives "11th", 21 "21st", 112 "112th".
  const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                       : n % 10 == 1                    ? "st"
                       : n % 10 == 2                    ? "nd"
                       : n % 10 == 3                    ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

void add_mars_details(const ReportContext& c, Blocks& blocks) {
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(c.styles.heading).text("Mars in Detail"));
  layout::Table table = ruled_table(
      {mm(40), mm(36), mm(36), mm(36), mm(42)},
      {std::string("Person"), std::string("From the Lagna"), std::string("From the Moon"),
       std::string("From Venus"), std::string("Mangal Dosha")});
  const ParagraphStyle& body = c.styles.body;
  const MangalRules& rules = c.match.rules().doshas.mangal;
  // Decides three things that must agree: whether Venus is named in the verdict, how its cell
  // reads, and what the note under the table says.
  const bool from_venus = rules.from == MangalFrom::LAGNA_MOON_VENUS;
  const auto dosha_house = [&](int house) { return mangal_dosha_house(house, rules.houses); };
  for (const Side side : {Side::BOY, Side::GIRL}) {
    const PersonChart& person = c.match.chart(side);
    const MarsHouses houses = c.match.person(side).mars;
    // Writes a house that gives the dosha in bold with "(dosha)" after it, any other in plain
    // text. It is used for Venus only when the rules count from Venus.
    const auto counted = [&](int house) {
      Paragraph cell(body);
      if (dosha_house(house)) {
        cell.bold(ordinal(house) + " house").text(" (dosha)");
      } else {
        cell.text(ordinal(house) + " house");
      }
      return cell;
    };
    // Collects the reference points that give the dosha, with " and " put in only after an earlier
    // one: Lagna and Venus give "from the Lagna and from Venus". It stays empty when none applies,
    // and the verdict then has no such clause.
    std::string which;
    if (dosha_house(houses.from_lagna)) which = "from the Lagna";
    if (dosha_house(houses.from_moon))
      which += std::string(which.empty() ? "" : " and ") + "from the Moon";
    if (from_venus && dosha_house(houses.from_venus))
      which += std::string(which.empty() ? "" : " and ") + "from Venus";
    // The verdict is the match's stored result, while `which` is worked out here from the houses.
    // Both rest on the match's rules; a change to how the dosha is judged has to keep them in
    // step.
    const MangalDosha dosha = c.match.person(side).mangal;
    Paragraph verdict(body);
    verdict.bold(std::string(mangal_dosha_text(dosha)));
    if (!which.empty()) verdict.text(", " + which);
    table.add_row(
        {cell_text(body, std::string(side_name(side)) + ": " + report_person_name(person.file)),
         counted(houses.from_lagna), counted(houses.from_moon),
         from_venus ? counted(houses.from_venus)
                    : cell_text(body, ordinal(houses.from_venus) + " house (not counted)"),
         std::move(verdict)});
  }
  blocks.push_back(std::move(table));
  blocks.push_back(layout::Spacer{2});
  // Spells out for the reader the houses that mangal_dosha_house tests by the same setting. A
  // change to those sets, or a new one, has to be made here too, since any value but the first two
  // gets the last text.
  const char* house_list = rules.houses == MangalHouses::FIRST    ? "1, 4, 7, 8 and 12"
                           : rules.houses == MangalHouses::SECOND ? "2, 4, 7, 8 and 12"
                                                                  : "1, 2, 4, 7, 8 and 12";
  // With the first set and no Venus it ends "from the Lagna and the Moon (houses 1, 4, 7, 8 and
  // 12); Venus is shown for reference." With Venus counted, the sentence stops after the bracket.
  blocks.push_back(
      Paragraph(c.styles.note)
          .text(std::string("Houses by whole signs. The dosha is counted from the "
                            "Lagna") +
                (from_venus ? ", the Moon and Venus (houses " : " and the Moon (houses ") +
                house_list + ")" + (from_venus ? "." : "; Venus is shown for reference.")));
}

void add_verdict(const ReportContext& c, Blocks& blocks) {
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(c.styles.heading).text("Overall Professional Verdict"));
  blocks.push_back(Paragraph(c.styles.body)
                       .text("Master Compatibility Score: ")
                       .bold(format_one_decimal(c.match.final_score) + " / 100"));
  blocks.push_back(layout::Spacer{2});
  // The band is asked for with the full score, not the one-decimal text above, so a score just
  // under a limit can be printed as the limit yet take the lower band's colour.
  const Color band = band_color(c.match.final_score);
  blocks.push_back(
      Paragraph(c.styles.verdict).bold("Assessment:", band).text(" " + c.match.assessment, band));
}

// The width a typed space takes in the remarks' font, for their indentation.
constexpr double INDENT_PER_SPACE = 0.3;  // of the font size

void add_remarks(const ReportContext& c, Blocks& blocks) {
  if (c.remarks.empty()) return;
  blocks.push_back(layout::Spacer{6});
  blocks.push_back(Paragraph(c.styles.heading).text("Astrologer's Remarks & Recommendations"));
  const std::vector<RemarkLine> lines = remark_paragraph_lines(c.remarks);
  // Remarks of nothing but white space get this far; they keep the heading but get no empty box.
  if (lines.empty()) return;
  Paragraph remarks(c.styles.remarks);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) remarks.line_break();
    // Four typed spaces at the remarks' size of 7.5 indent by 4 x 0.3 x 7.5 = 9. It is set after
    // the break and before the text, so it falls on the line it belongs to.
    if (lines[i].indent > 0)
      remarks.indent(lines[i].indent * INDENT_PER_SPACE * c.styles.remarks.size);
    remarks.text(lines[i].text);
  }
  blocks.push_back(std::move(remarks));
}

void add_birth_charts(const ReportContext& c, Blocks& blocks) {
  if (!c.options.charts) return;
  for (auto& block : birth_chart_blocks(c.match, *c.options.charts, c.styles.heading))
    blocks.push_back(std::move(block));
}

void add_signature_line(const ReportContext& c, Blocks& blocks) {
  // Needs a letterhead as well as the option. remark_lines decides what counts as one, just as it
  // does for the top of the report.
  if (!c.options.signature_line || remark_lines(c.options.letterhead).empty()) return;
  blocks.push_back(layout::Spacer{12});
  // Room to write in, then each label under a rule; narrow gaps between.
  layout::Table table({mm(70), mm(10), mm(50), mm(10), mm(50)});
  // A row without content: the top padding of 22 given to it below makes the room to write in.
  table.add_row({});
  table.add_row({cell_text(c.styles.body, "Signature"), std::monostate{},
                 cell_text(c.styles.body, "Date"), std::monostate{},
                 cell_text(c.styles.body, "Place")});
  // The padding of row 0 must come second, so that it replaces the general one for that row.
  table.padding(layout::ALL_CELLS, {2, 0, 0, 0}).padding(layout::row_range(0), {22, 0, 0, 0});
  // In a range one column wide and two rows high, the only inner rule is the one between the rows:
  // the line above each label. Columns 1 and 3 are left out, which gives the gaps.
  for (const int col : {0, 2, 4}) table.inner_grid({col, 0, col, 1}, 0.5, layout::BLACK);
  blocks.push_back(std::move(table));
}

// The sections in the order they are printed; a new section is one more
// function here.
constexpr std::array<void (*)(const ReportContext&, Blocks&), 14> SECTIONS = {
    add_letterhead,    add_title,    add_header,       add_birth_details,    add_grid,
    add_koota_details, add_porutham, add_mars_details, add_dosha_exceptions, add_verdict,
    add_dasha,         add_remarks,  add_birth_charts, add_signature_line};

std::chrono::year_month_day today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // If the local time can't be had, the date in UTC is used, which may differ by a day near
  // midnight.
  if (local == nullptr) {
    return std::chrono::year_month_day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  }
  // tm_year counts from 1900 and tm_mon from 0: 126, 2 and 5 make 5 March 2026.
  return std::chrono::year{local->tm_year + 1900} /
         std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(local->tm_mday)};
}

layout::RunningLines running_lines(const Styles& styles, const MatchResult& match,
                                   const ReportOptions& options) {
  layout::RunningLines running;
  // Only the names may be shortened, so that long ones give way while the labels stay whole.
  running.head.push_back(Paragraph(styles.running)
                             .bold("Boy: ")
                             .shortenable(report_person_name(match.boy.file))
                             .text("  \u00B7  ")
                             .bold("Girl: ")
                             .shortenable(report_person_name(match.girl.file)));
  running.head.push_back(Paragraph(styles.running_right).text(REPORT_TITLE));
  // Settled once, before any page is laid out, so that every page bears the same date even if
  // midnight passes meanwhile.
  const std::string date = format_report_date(options.date.value_or(today()));
  // Captures copies, since the layout calls this for its pages after report_document and its local
  // styles are gone.
  running.foot = [styles, date](int page, int pages) {
    return std::vector<Paragraph>{
        Paragraph(styles.running).text("Report date: " + date),
        Paragraph(styles.running_right)
            .text("Page " + std::to_string(page) + " of " + std::to_string(pages))};
  };
  return running;
}

// What the file says of itself.
layout::DocumentInfo report_info(const MatchResult& match, const ReportOptions& options) {
  const std::string boy = report_person_name(match.boy.file);
  const std::string girl = report_person_name(match.girl.file);
  const std::vector<std::string> letterhead = remark_lines(options.letterhead);
  layout::DocumentInfo info;
  info.title = "Match report: " + boy + " and " + girl;
  // The first letterhead line, the one printed in bold, stands as the author; without a letterhead
  // the program does.
  info.author = letterhead.empty() ? std::string(PROGRAM_NAME) : letterhead.front();
  info.subject = "Vedic matchmaking of two birth charts: Ashtakoota, master score and verdict";
  info.keywords = "Vedic astrology, matchmaking, Ashtakoota, kundli milan";
  if (options.porutham) info.keywords += ", Porutham";
  info.keywords += ", " + boy + ", " + girl;
  info.creator = std::string(PROGRAM_NAME) + " " + ORVANEL_VERSION;
  return info;
}

}  // namespace

// Drops the folders, then each ".jhd" wherever it stands, not just at the end: "charts/a.jhd.old"
// gives "a.old". The search minds case, so "a.JHD" is kept as it is.
std::string report_person_name(const std::string& chart_file) {
  const std::string name = utf8_path(filesystem_path(chart_file).filename());
  // One pass from the left, so "a.jhd.jhd" loses both and nothing is re-read.
  static constexpr std::string_view SUFFIX = ".jhd";
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t found = name.find(SUFFIX, pos);
    // For "x.jhd" this adds "x" and moves `pos` to 5, the end of the name; the next turn finds
    // nothing, adds an empty rest and stops. `pos` can't pass the end, which append would answer
    // with an exception. Text that closes up into a new suffix stays: ".j.jhdhd" gives ".jhd".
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
    // A latitude of -12.5 reads "12.5S". Longitude is positive to the east here, though the zone
    // in the same RawData is positive to the west.
    return format_shortest(std::fabs(degrees)) + (degrees < 0 ? negative : positive);
  };
  return part(raw.lat, "N", "S") + ", " + part(raw.lon, "E", "W");
}

std::string format_lat_lon(const RawData& raw) {
  const auto part = [](double degrees, const char* positive, const char* negative) {
    // Rounded to whole minutes before it is split, so 60 minutes can't appear: 12.9999 degrees is
    // 779.994 minutes, rounded to 780, and reads 13 degrees 00, not 12 degrees 60.
    const auto minutes = static_cast<long long>(std::llround(std::fabs(degrees) * 60));
    return std::to_string(minutes / 60) + "\u00B0" +
           format_integer(static_cast<int>(minutes % 60), 2) + "' " +
           (degrees < 0 && minutes > 0 ? negative : positive);
  };
  return part(raw.lat, "N", "S") + ", " + part(raw.lon, "E", "W");
}

std::string format_zone(double tz_west) {
  // The zone is in hours west of Greenwich, so the sign is turned: -5.5 gives 330 minutes and
  // "UTC+05:30", 3.5 gives -210 and "UTC-03:30".
  const auto minutes = static_cast<long long>(std::llround(-tz_west * 60));
  // Split without its sign, because the remainder of a negative number is negative too: -210 % 60
  // is -30. Zero takes the plus sign.
  const long long size = minutes < 0 ? -minutes : minutes;
  return std::string("UTC") + (minutes < 0 ? "-" : "+") +
         format_integer(static_cast<int>(size / 60), 2) + ":" +
         format_integer(static_cast<int>(size % 60), 2);
}

std::string format_report_date(std::chrono::year_month_day date) {
  const auto month = static_cast<unsigned>(date.month());
  return format_integer(static_cast<int>(static_cast<unsigned>(date.day())), 2) + " " +
         (month >= 1 && month <= 12 ? MONTHS[month - 1] : "???") + " " +
         format_integer(static_cast<int>(date.year()), 4);
}

std::vector<RemarkLine> remark_paragraph_lines(const std::string& remarks) {
  std::vector<RemarkLine> lines;
  for (const std::string_view line : split_lines(remarks)) {
    const std::string_view text = trim_unicode_space(line);
    // Blank lines before the first text are dropped, and those between texts are kept as empty
    // entries to space the paragraphs. Those at the end are added as well and taken off after the
    // loop, since only then is it known that no text follows.
    if (text.empty()) {
      if (!lines.empty()) lines.push_back({});
      continue;
    }
    // The white space before the text, each character a space but a tab.
    int indent = 0;
    // Subtracting the pointers is valid only because the trimmed text is a view into `line`
    // itself; a trim that returned a copy would break it.
    const std::string_view lead =
        line.substr(0, static_cast<std::size_t>(text.data() - line.data()));
    for (std::size_t pos = 0; pos < lead.size(); ++pos) {
      // Counts characters, not bytes: a no-break space takes two bytes in UTF-8 but adds one. A
      // tab adds a flat four wherever it stands, so a tab and a no-break space make 5.
      if (is_utf8_continuation(static_cast<unsigned char>(lead[pos]))) continue;
      indent += lead[pos] == '\t' ? 4 : 1;
    }
    lines.push_back({indent, std::string(text)});
  }
  while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
  return lines;
}

// The letterhead block, the signature line and the document's author all split the letterhead
// through this function, so they agree on whether there is one and which line comes first.
std::vector<std::string> remark_lines(const std::string& remarks) {
  // The chart readers' notion of white space, so that a line of no-break
  // spaces is as blank as a line of ASCII ones.
  return split_trimmed_lines(remarks);
}

ReportDocument report_document(const MatchResult& match, const std::string& remarks,
                               const ReportOptions& options) {
  const Styles styles = report_styles();
  // Holds references to `styles` and the arguments, all of which outlive the loop below.
  const ReportContext context{styles, match, remarks, options};
  ReportDocument document;
  for (const auto section : SECTIONS) section(context, document.blocks);

  // Must be set before the padding is worked out from it: 210 mm less two margins of 8 is 194, and
  // the 4 mm beyond the tables' 190 leave 2 on each side.
  document.page.margin = mm(8);  // A4 portrait
  // The 190 mm tables fill the frame; paragraphs line up with their edges.
  document.page.frame_padding = (document.page.width - 2 * document.page.margin - mm(190)) / 2;
  document.page.running = running_lines(styles, match, options);
  document.info = report_info(match, options);
  return document;
}

std::string generate_pdf_report(const MatchResult& match, const std::string& remarks,
                                const std::string& filename, const ReportOptions& options) {
  const ReportDocument document = report_document(match, remarks, options);
  std::vector<char32_t> unprintable =
      layout::write_pdf(document.blocks, document.page, document.info, filename);
  // Replaces what the caller's list held, with an empty list if everything could be printed. A
  // null pointer means the caller does not want it, and if writing throws, the list is left as it
  // was.
  if (options.unprintable != nullptr) *options.unprintable = std::move(unprintable);
  return filename;
}

}  // namespace orvanel
