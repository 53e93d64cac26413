/*
 * Checks the match report by building couples with the chart builder, writing PDFs into a
 * temporary folder and reading them back through a probe that gives words with their boxes, fonts
 * and document properties. The tests on ReportFile go that whole way, those on ReportTexts call
 * the formatting functions directly, and those on ReportPages lay out a ReportDocument in memory.
 * Expected text is put together from the match's own rows and the report's formatters in drawing
 * order, so one string comparison covers both content and order. Where words are not enough, pages
 * are rendered through poppler and their pixels examined, for colours and for gaps between lines.
 */
#include "report/sections/match_report.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "base/error.h"
#include "base/numbers.h"
#include "chart/birth_chart.h"
#include "chart/tables.h"
#include "drawing/birth_chart_view.h"
#include "match/dosha_exceptions.h"
#include "report/layout/page_flow.h"
#include "report/layout/page_layout.h"
#include "report/pdf/pdf_backend.h"
#include "report/pdf/pdf_probe.h"
#include "report/pdf/pdf_script_text.h"
#include "report/pdf/text_layer_font.h"
#include "report/text/text_shaper.h"
#include "testing/chart_builder.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::PdfProbe;
using testing::PdfWord;
using testing::probe_pdf_file;

// `moon` is a longitude in degrees, so 1 falls in Ashwini and 14.33 in Bharani, each nakshatra
// being 13°20' wide. The zone is fixed at -5.5, counted in hours west, and prints as UTC+05:30
// whatever longitude is passed.
PersonChart person(const std::string& file, double moon, double lat, double lon,
                   LocalDateTime birth) {
  return testing::ChartBuilder().file(file).moon(moon).place(lat, lon, -5.5).born(birth).build();
}

// The folder and the space in the file name matter: the report must print just "Ravi Kumar". The
// coordinates, the Moon and the birth time are also written out as text in the two expected
// constants below, so a change here needs the same change there.
const PersonChart BOY =
    person("/charts/Ravi Kumar.jhd", 1, 17.385, 78.4867, {1990, 3, 5, 14, 30, 0});
// A Moon at 14.33° is one degree past Bharani's start at 13°20', hence pada 1, and shares Aries
// with the boy's, which gives Bhakoota its full 7 points. The path has no leading slash, so the
// pair covers absolute and relative chart names.
const PersonChart GIRL =
    person("charts/Priya.jhd", 14.33, 13.0827, 80.2707, {1992, 11, 23, 6, 5, 9});

// Every page's foot names this date.
ReportOptions dated() {
  ReportOptions options;
  // Without a date the foot carries today's, and any comparison with foot() would hold on one day
  // of the calendar alone.
  options.date = std::chrono::year{2027} / 1 / 15;
  return options;
}

// The birth details, Koota Details and Mars in Detail of BOY and GIRL, as
// printed (no place lines: the builder's charts have none). The birth
// panchanga is the charts' own Sun (100°) and Moon: Moon - Sun 261° is
// Krishna Saptami and the 43rd karana (Bava), Sun + Moon 101° the 8th yoga;
// the girl, born at 06:05 before Chennai's sunrise, still in Sunday's vara.
const std::string BOY_GIRL_BIRTH_DETAILS =
    "Place: not in the chart file Lat/Long: 17\u00B023' N, 78\u00B029' E \u00B7 Zone: UTC+05:30 "
    "Lagna: Aries 05\u00B000'00\" Moon: Aries; Ashwini pada 1, lord Ketu "
    "Panchanga: Monday; Krishna Saptami; Dhriti yoga; Bava karana "
    "Place: not in the chart file Lat/Long: 13\u00B005' N, 80\u00B016' E \u00B7 Zone: UTC+05:30 "
    "Lagna: Aries 05\u00B000'00\" Moon: Aries; Bharani pada 1, lord Venus "
    "Panchanga: Sunday; Krishna Ashtami; Shula yoga; Kaulava karana "
    "Ayanamsa: Lahiri, 23\u00B043'24\" at the boy's birth, 23\u00B045'43\" at the girl's \u00B7 "
    "Nodes: mean node";
// The scores add up as the Total row says: 1 + 2 + 3 + 2 + 5 + 5 + 7 + 8 = 33, out of 1 + 2 + ...
// + 8 = 36. Tara counts inclusively round the 27 nakshatras: from Ashwini to Bharani is 2, from
// Bharani on to Ashwini is 27.
const std::string BOY_GIRL_KOOTAS_AND_MARS =
    "Koota Details Koota Boy Girl Points Varna Kshatriya Kshatriya 1 / 1 "
    "Vashya Chatushpada Chatushpada 2 / 2 Tara Ashwini, 27 from hers Bharani, 2 from his 3.0 / 3 "
    "Yoni Horse Elephant 2 / 4 Graha Maitri Mars Mars 5 / 5 Gana Deva Manushya 5 / 6 "
    "Bhakoota Aries Aries 7 / 7 Nadi Adi Madhya 8 / 8 Total 33.0 / 36 "
    "Mars in Detail Person From the Lagna From the Moon From Venus Mangal Dosha "
    "Boy: Ravi Kumar 7th house (dosha) 7th house (dosha) 6th house (not counted) "
    "Yes, from the Lagna and from the Moon "
    "Girl: Priya 7th house (dosha) 7th house (dosha) 6th house (not counted) "
    "Yes, from the Lagna and from the Moon Houses by whole signs. The dosha is counted from the "
    "Lagna and the Moon (houses 1, 4, 7, 8 and 12); Venus is shown for reference.";
// Names first, then the title, because that is the order in which the head is drawn. The pattern
// in content_text depends on the same order when it takes the heads out.
const std::string RUNNING_HEAD =
    "Boy: Ravi Kumar \u00B7 Girl: Priya Professional Vedic Matchmaking Analysis";
// The date is the one set by dated(), so this matches reports written with those options and no
// others. foot(1, 2) gives "Report date: 15 Jan 2027 Page 1 of 2".
std::string foot(int page, int pages) {
  return "Report date: 15 Jan 2027 Page " + std::to_string(page) + " of " + std::to_string(pages);
}

// GoogleTest builds a new fixture object for each test, and with it a new TempDir, so tests can
// share file names such as report.pdf. Inside one test the same name means the same file: a later
// report replaces the earlier one, so probe the first before writing the second.
class ReportFile : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ / name; }

  // Writes with dated() alone: no letterhead, charts, Poruthams or dashas. Tests that need other
  // options call generate_pdf_report themselves. The call sits inside the expectation, which also
  // checks that the function returns the file name it was given.
  PdfProbe write(const PersonChart& boy, const PersonChart& girl, const std::string& notes,
                 const std::string& name = "report.pdf") {
    const std::string file = path(name);
    EXPECT_EQ(generate_pdf_report(match_charts(boy, girl), notes, file, dated()), file);
    return probe_pdf_file(file);
  }

  testing::TempDir dir_{"orvanel-report"};
};

// The words of `text` joined by single spaces, as the probe gives them.
std::string words(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      // A blank is only remembered here and written when another character follows, so runs
      // collapse and blanks at either end vanish: "  a \n b " becomes "a b". Spaces and line feeds
      // count; a tab or a no-break space passes through as an ordinary character.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The report of BOY and GIRL as it reads without its running lines.
// Whether a word lies in a page's running head (from page 2) or foot.
bool in_running_lines(const PdfProbe& probe, const PdfWord& w) {
  // Ten millimetres are about 28.3 points, so the band is some 40.3 points deep at the top and at
  // the bottom.
  const double band = layout::mm(10) + 12;  // the margin, the frame's padding, a line and gaps
  // Pages count from zero and tops are measured downwards from the page's top edge. The first page
  // has no running head, so its title or letterhead in that zone must count as content, hence the
  // test on w.page.
  return w.bottom > probe.page_height - band || (w.page > 0 && w.top < band);
}

// The text in drawing order without the running lines of the pages: each
// foot, and the head that follows it on the next page.
std::string content_text(const PdfProbe& probe) {
  // The head is an optional tail of the foot's pattern, because the last foot has no page after
  // it. The boy's name runs up to the middle dot and the girl's is matched as short as possible up
  // to the title. Any date fits, so reports dated today are reduced just like those with a fixed
  // date. Being static, the expression is compiled once.
  static const std::regex running(
      " ?Report date: \\d\\d [A-Z][a-z]{2} \\d{4} Page \\d+ of \\d+"
      "( Boy: [^\u00B7]* \u00B7 Girl: .*? Professional Vedic Matchmaking Analysis)?");
  // The pattern takes the space before a foot but leaves the one after the head, so the text of
  // two pages stays joined by exactly one space, as if no page had ended there.
  std::string text = std::regex_replace(probe.raw_text, running, "");
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The report of BOY and GIRL as it reads without its running lines.
std::string expected_text(const PersonChart& boy, const PersonChart& girl,
                          const ComprehensiveMatch& match, const std::string& remarks) {
  // Names, births, grid rows, doshas and verdict come from the arguments, but the birth details
  // and the Koota and Mars tables are the fixed texts of BOY and GIRL. The result is therefore
  // right for that couple alone; tests with other people look for fragments instead.
  std::string text = "Professional Vedic Matchmaking Analysis";
  text += " Boy: " + report_person_name(boy.file) + " Birth: " + format_birth(boy.dt_local) +
          " Loc: " + format_location(boy.raw_data);
  text += " Girl: " + report_person_name(girl.file) + " Birth: " + format_birth(girl.dt_local) +
          " Loc: " + format_location(girl.raw_data);
  text += " " + BOY_GIRL_BIRTH_DETAILS;
  text += " Analysis Parameter Score / Value Interpretation & Astrological Details";
  // A category row prints as a heading across the table and adds one text; any other row adds its
  // three cells from left to right.
  for (const GridRow& row : match.grid_data) {
    text += " " + (row.is_category() ? row.category
                                     : row.parameter + " " + row.value + " " + row.interpretation);
  }
  text += " " + BOY_GIRL_KOOTAS_AND_MARS;
  text += " Dosha Exceptions";
  // Without findings the section is one sentence: no table header, and no closing note about
  // weighing the exceptions. Both branches have to follow this, or the comparison fails for one
  // kind of couple.
  const std::vector<DoshaFinding> findings = dosha_findings(boy, girl);
  if (findings.empty()) text += " No dosha found.";
  if (!findings.empty()) text += " Dosha Status Exceptions that apply";
  for (const DoshaFinding& finding : findings) {
    text += " " + std::string(dosha_name(finding.dosha)) + " " + std::string(finding.status());
    if (finding.exceptions.empty()) text += " None";
    for (const DoshaException& e : finding.exceptions) {
      text += " " + std::string(e.rule) + ": " + std::string(e.text);
    }
  }
  if (!findings.empty()) {
    text += " Listed for the astrologer to weigh; they change no score or verdict.";
  }
  // The score goes through the same rounding to one decimal as the other printed numbers, while
  // the assessment is taken word for word from the match.
  text += " Overall Professional Verdict Master Compatibility Score: " +
          format_one_decimal(match.final_score) + " / 100 Assessment: " + match.assessment;
  if (!remarks.empty()) text += " Astrologer's Remarks & Recommendations " + remarks;
  // Cell texts may hold line breaks or double blanks, and the probe gives words joined by single
  // spaces, so the expected text is brought to that form last.
  return words(text);
}

// Words that a viewer would show on top of each other or outside the margins.
void expect_clean_page_layout(const PdfProbe& probe) {
  // Eight millimetres are about 22.7 points. The half point of tolerance lets a glyph's box reach
  // slightly past the text edge without failing.
  const double margin = layout::mm(8);
  for (const auto& w : probe.words) {
    EXPECT_GE(w.left, margin - 0.5) << w.text;
    EXPECT_LE(w.right, probe.page_width - margin + 0.5) << w.text;
    EXPECT_GE(w.top, margin - 0.5) << w.text;
    EXPECT_LE(w.bottom, probe.page_height - margin + 0.5) << w.text;
  }
  // Each pair of words is compared once, across all pages, so the work grows with the square of
  // the word count.
  for (std::size_t i = 0; i < probe.words.size(); ++i) {
    for (std::size_t j = i + 1; j < probe.words.size(); ++j) {
      const auto& a = probe.words[i];
      const auto& b = probe.words[j];
      // Boxes overlap when they cross by more than 0.1 point both across and down, so neighbours
      // that merely touch pass. With a from 10 to 20 and b from 19.95 to 30, the check 19.95 <
      // 19.9 is false and the pair is accepted.
      const bool overlap = a.page == b.page && a.left < b.right - 0.1 && b.left < a.right - 0.1 &&
                           a.top < b.bottom - 0.1 && b.top < a.bottom - 0.1;
      EXPECT_FALSE(overlap) << a.text << " overlaps " << b.text;
    }
  }
}

TEST_F(ReportFile, A4PagesInStandardFontsWithEveryTextInReadingOrder) {
  const std::string remarks = "Venus is strong in both charts.";
  const PdfProbe probe = write(BOY, GIRL, remarks);
  EXPECT_EQ(probe.pages, 2);  // the verdict and the remarks follow the tables
  // A4 is 210 by 297 mm; at 72 points to the inch that makes 595.28 by 841.89 points.
  EXPECT_NEAR(probe.page_width, 595.28, 0.01);
  EXPECT_NEAR(probe.page_height, 841.89, 0.01);
  std::set<std::string> fonts;
  for (const auto& font : probe.fonts) {
    fonts.insert(font.name);
    EXPECT_FALSE(font.embedded) << font.name;
  }
  // A character set in any other font would add a third name here, so this equality also shows
  // that plain Latin text needs nothing embedded.
  EXPECT_EQ(fonts, (std::set<std::string>{"Helvetica", "Helvetica-Bold"}));
  EXPECT_EQ(probe.title, "Match report: Ravi Kumar and Priya");
  EXPECT_EQ(probe.creator, "Orvanel " ORVANEL_VERSION);

  const ComprehensiveMatch match = compute_comprehensive_match(BOY, GIRL);
  EXPECT_EQ(content_text(probe), expected_text(BOY, GIRL, match, remarks));
  expect_clean_page_layout(probe);

  // The drawing order is the reading order on the page: the two detail
  // blocks side by side, the header left to right, the grid's rows downwards
  // with their columns aligned.
  // The details come first; Mars in Detail and the second page's running
  // head name them again.
  const auto boy = probe.find("Boy: Ravi Kumar");
  const auto girl = probe.find("Girl: Priya");
  ASSERT_EQ(boy.size(), 3u);
  ASSERT_EQ(girl.size(), 3u);
  EXPECT_NEAR(boy[0]->top, girl[0]->top, 0.01);
  EXPECT_LT(boy[0]->right, girl[0]->left);
  const auto title = probe.find("Professional Vedic Matchmaking Analysis");
  ASSERT_EQ(title.size(), 2u);  // and in the second page's running head
  EXPECT_LT(title[0]->bottom, boy[0]->top);

  const std::vector<std::string> header = {"Analysis Parameter", "Score / Value",
                                           "Interpretation & Astrological Details"};
  // Each header cell must share the first one's top and start to the right of where the one before
  // it ended, which fixes both the row and the order of the columns.
  double previous_right = 0;
  for (const auto& text : header) {
    const auto found = probe.find(text);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_NEAR(found[0]->top, probe.find(header[0])[0]->top, 0.01) << text;
    EXPECT_GT(found[0]->left, previous_right) << text;
    EXPECT_GT(found[0]->top, boy[0]->bottom) << text;
    previous_right = found[0]->right;
  }
  double previous_top = probe.find(header[0])[0]->top;
  const double column_left = probe.find(header[0])[0]->left;
  for (const GridRow& row : match.grid_data) {
    const std::string first_cell = row.is_category() ? row.category : row.parameter;
    const PdfWord* found = nullptr;
    // Names such as Yoni stand in the Koota Details table as well, so a hit counts only at the
    // grid's left edge and below the row found before. The first such hit is kept. Tops are
    // compared without their pages, which relies on the grid staying on one page.
    for (const auto* w : probe.find(first_cell)) {
      if (std::abs(w->left - column_left) < 0.01 && w->top > previous_top)
        found = found ? found : w;
    }
    ASSERT_NE(found, nullptr) << first_cell;
    previous_top = found->top;
  }
  const auto verdict = probe.find("Overall Professional Verdict");
  ASSERT_EQ(verdict.size(), 1u);
  EXPECT_GT(verdict[0]->top, previous_top);
}

TEST(ReportTexts, NamesLocationsAndBirthAsPrinted) {
  // The folder goes first, even one called "dir.jhd", and then each ".jhd" inside the name, not
  // just the last: "x.jhdy.jhd" loses two and leaves "xy". Capitals do not match, so "chart2.JHD"
  // stays as it is. Ampersands and angle brackets are plain text.
  const std::pair<const char*, const char*> names[] = {
      {"chart1.jhd", "chart1"},
      {"/home/a/charts/chart2.JHD", "chart2.JHD"},
      {"a.jhd.jhd", "a"},
      {"x.jhdy.jhd", "xy"},
      {"dir.jhd/Ravi & <Sita>.jhd", "Ravi & <Sita>"},
      {"Zo\u00EB.jhd", "Zo\u00EB"},
  };
  for (const auto& [file, name] : names) EXPECT_EQ(report_person_name(file), name) << file;

  struct Location {
    RawData raw;
    const char* text;
  };
  // The sign turns into the letter, and zero counts as north and east even when it is -0.0. Whole
  // degrees keep ".0", 0.0001 is still written out while 5e-05 takes an exponent, and 0.1 + 0.2
  // needs all 17 digits to read back as the same number.
  const Location locations[] = {
      {{17.385, 78.0, 0}, "17.385N, 78.0E"},
      {{-0.5, -78.5, 0}, "0.5S, 78.5W"},
      {{-22.9068, -43.1729, 0}, "22.9068S, 43.1729W"},
      {{5e-05, -0.0, 0}, "5e-05N, 0.0E"},
      {{-0.0, 0.0, 0}, "0.0N, 0.0E"},
      {{0.0001, 0.1 + 0.2, 0}, "0.0001N, 0.30000000000000004E"},
  };
  for (const auto& l : locations) EXPECT_EQ(format_location(l.raw), l.text);

  // Degrees and minutes, rounded to the minute; a value that rounds to zero
  // is north or east.
  const Location minutes[] = {
      {{17.385, 78.4867, 0}, "17\u00B023' N, 78\u00B029' E"},
      {{-33.8688, -0.0, 0}, "33\u00B052' S, 0\u00B000' E"},
      {{59.9999, -43.1729, 0}, "60\u00B000' N, 43\u00B010' W"},
      {{-0.001, 179.5, 0}, "0\u00B000' N, 179\u00B030' E"},
  };
  // Rounding has to carry into the degrees: 59.9999 is 59° 59.994', which prints as 60°00' and not
  // as 59°60'. The direction is chosen after rounding, since -0.001 is 0.06 of a minute south and
  // still reads N. In the plain case, 0.385 of a degree is 23.1 minutes, printed as 23.
  for (const auto& l : minutes) EXPECT_EQ(format_lat_lon(l.raw), l.text);
  // Hours west become an offset east of Greenwich, so the sign flips: 5 gives UTC-05:00 and -12.75
  // gives UTC+12:45. Zero takes the plus sign.
  const std::pair<double, const char*> zones[] = {{-5.5, "UTC+05:30"}, {5, "UTC-05:00"},
                                                  {0, "UTC+00:00"},    {-5.75, "UTC+05:45"},
                                                  {3.5, "UTC-03:30"},  {-12.75, "UTC+12:45"}};
  for (const auto& [tz_west, text] : zones) EXPECT_EQ(format_zone(tz_west), text) << tz_west;
  EXPECT_EQ(format_report_date(std::chrono::year{2027} / 1 / 5), "05 Jan 2027");

  EXPECT_EQ(format_birth({1990, 3, 5, 14, 30, 0}), "05 Mar 1990, 14:30:00");
  // The fields run year, month, day, hour, minute, second. Year 1 shows that the year is padded to
  // four digits.
  EXPECT_EQ(format_birth({1, 1, 31, 0, 0, 59}), "31 Jan 0001, 00:00:59");
  EXPECT_EQ(format_birth({2024, 12, 9, 23, 5, 7}), "09 Dec 2024, 23:05:07");
}

TEST(ReportTexts, RemarkLinesAreTrimmedWithoutBlankLines) {
  EXPECT_EQ(remark_lines("  first line  \n\n\t second line\t\r\n   \n"),
            (std::vector<std::string>{"first line", "second line"}));
  // A lone carriage return ends a line just as a line feed or the pair of them does. The empty
  // line between the two carriage returns is dropped as blank.
  EXPECT_EQ(remark_lines("one\r\rtwo\r\nthree"), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(remark_lines(" \n\t\n").empty());
  EXPECT_TRUE(remark_lines("").empty());
}

// The chart readers' white space: no-break, ideographic and the other Unicode
// spaces count as blank; the byte-order mark and zero-width space do not.
TEST(ReportTexts, RemarkLinesTrimEveryUnicodeSpace) {
  struct Case {
    const char* what;
    const char* remarks;
    std::vector<std::string> lines;
  };
  // Trimming goes from each end to the first character that is not white space, so a no-break
  // space between two words survives. Unicode gives U+200B and U+FEFF no white-space property,
  // which is why a line holding just a zero-width space is not blank and is kept.
  const Case cases[] = {
      {"a line of no-break spaces is dropped",
       "first\n\u00a0\u00a0\u00a0\nsecond",
       {"first", "second"}},
      {"ideographic and thin spaces around a line", "\u3000Gem: pearl\u2009\u202f", {"Gem: pearl"}},
      {"next line and no-break space only", "\u0085\u00a0\n\u2028", {}},
      {"spaces inside a line stay", "\u00a0Mars\u00a0in 7th\u00a0", {"Mars\u00a0in 7th"}},
      {"zero-width space is kept", "\u200b", {"\u200b"}},
      {"byte-order mark is kept", "\ufeffnote", {"\ufeffnote"}},
  };
  for (const Case& c : cases) EXPECT_EQ(remark_lines(c.remarks), c.lines) << c.what;
}

TEST_F(ReportFile, ShowsNameAndLocationFormsInTheDetails) {
  const PersonChart boy = person("dir/chart1.jhd", 61, -33.8688, -0.0, {1985, 7, 1, 0, 0, 0});
  const PersonChart girl = person("/x/a.jhd.jhd", 77.67, 5e-05, -78.5, {2000, 2, 29, 23, 59, 59});
  const PdfProbe probe = write(boy, girl, "");
  // The same coordinates appear in two forms: -33.8688 as "33.8688S" in the short details and as
  // 33°52' S below, 0.8688 of a degree being 52.1 minutes. The longitude -0.0 has to read as east
  // in both.
  const std::string expected =
      "Boy: chart1 Birth: 01 Jul 1985, 00:00:00 Loc: 33.8688S, 0.0E "
      "Girl: a Birth: 29 Feb 2000, 23:59:59 Loc: 5e-05N, 78.5W "
      "Place: not in the chart file Lat/Long: 33\u00B052' S, 0\u00B000' E";
  EXPECT_NE(probe.raw_text.find(expected), std::string::npos) << probe.raw_text;

  const PersonChart upper = person("chart2.JHD", 61, 1, 2, {1985, 7, 1, 0, 0, 0});
  EXPECT_NE(write(upper, girl, "").raw_text.find("Boy: chart2.JHD Birth:"), std::string::npos);
}

TEST_F(ReportFile, OlderTablesAreNamedUnderTheTitle) {
  const std::string older = path("older.pdf");
  // No options are passed, so the foot carries today's date; the check looks only at the lines
  // around the title, where the date plays no part.
  generate_pdf_report(match_charts(BOY, GIRL, KootaTables::ORVANEL_0_1), "", older);
  EXPECT_NE(words(probe_pdf_file(older).raw_text)
                .find("Professional Vedic Matchmaking Analysis Nadi and Rajju: tables of "
                      "Orvanel 0.1 Boy: Ravi Kumar"),
            std::string::npos);
  // With the default tables nothing stands between the title and the details, which the exact
  // comparisons of content_text rely on.
  EXPECT_EQ(write(BOY, GIRL, "").raw_text.find("Orvanel 0.1"), std::string::npos);
}

// The counting rules that differ from the defaults are named under the
// title, a restored dosha beside its points, and Mars in Detail counts as
// the Mangal rules do.
TEST_F(ReportFile, CountingRulesAreNamedWhereTheyChangeTheNumbers) {
  MatchRules rules;
  rules.dosha_points = DoshaPoints::RESTORED;
  // SECOND counts the 2nd house in place of the 1st: 2, 4, 7, 8, 12 against the default 1, 4, 7,
  // 8, 12. Mars is in the 7th from both Lagna and Moon here, so the finding is the same under
  // either and what changes is the wording.
  rules.doshas.mangal = {MangalHouses::SECOND, MangalFrom::LAGNA_MOON_VENUS};
  const std::string file = path("rules.pdf");
  // Both Moons in Aries (Ashwini, Bharani): Bhakoota 7 as it is, so the
  // rules' effect shows in Mars in Detail and the line under the title.
  generate_pdf_report(match_charts(BOY, GIRL, rules), "", file, dated());
  const std::string text = words(probe_pdf_file(file).raw_text);
  EXPECT_NE(text.find("Professional Vedic Matchmaking Analysis Rules: Mangal dosha in houses 2, 4, "
                      "7, 8, 12; Mangal counted from Venus too; Nadi and Bhakoota points restored "
                      "by an exception Boy: Ravi Kumar"),
            std::string::npos)
      << text;
  // Mars 7th from the Lagna and the Moon, 6th from Venus: no longer "not counted".
  EXPECT_NE(text.find("Boy: Ravi Kumar 7th house (dosha) 7th house (dosha) 6th house Yes, from "
                      "the Lagna and from the Moon"),
            std::string::npos);
  EXPECT_NE(text.find("The dosha is counted from the Lagna, the Moon and Venus (houses 2, 4, 7, 8 "
                      "and 12)."),
            std::string::npos);

  // Rohini 1 with Rohini 3: Nadi 0, restored by N3.
  const std::string rohini = path("rohini.pdf");
  // Rohini runs from 40° to 53°20' in padas of 3°20', so 41.5° is pada 1 and 48° is pada 3.
  // Sharing a nakshatra means sharing a Nadi, which scores 0; the exception brings back all 8
  // points, and the table must name it beside them.
  generate_pdf_report(match_charts(testing::moon_at(41.5), testing::moon_at(48), rules), "", rohini,
                      dated());
  EXPECT_NE(words(probe_pdf_file(rohini).raw_text)
                .find("Nadi Antya Antya 8 / 8, restored by exception N3"),
            std::string::npos);
  // Rules left at their defaults print no line at all, so the title is followed directly by the
  // boy's details.
  EXPECT_EQ(write(BOY, GIRL, "").raw_text.find("Rules:"), std::string::npos);
}

TEST_F(ReportFile, PoruthamsFollowTheGridWhenAsked) {
  const MatchResult match = match_charts(BOY, GIRL);
  ReportOptions south;
  south.porutham = true;
  generate_pdf_report(match, "", path("south.pdf"), south);
  const std::string text = words(probe_pdf_file(path("south.pdf")).raw_text);
  const PoruthamResult porutham =
      compute_porutham(BOY.moon_sign, BOY.nakshatra_idx, GIRL.moon_sign, GIRL.nakshatra_idx);
  std::string expected = "Mangal Dosha Analysis";
  // The row on Mangal Dosha stands for the grid's end. The text is in drawing order, so comparing
  // positions in the string compares the order of the sections.
  const auto grid_end = text.find(expected);
  ASSERT_NE(grid_end, std::string::npos);
  // The header cells are drawn before the category heading, and that heading is written out here.
  // The loop therefore skips category rows, or the heading would be expected twice.
  std::string rows = "Porutham Grade Reason PORUTHAM (SOUTH INDIAN)";
  for (const GridRow& row : porutham_rows(porutham, {})) {
    if (!row.is_category())
      rows += " " + row.parameter + " " + row.value + " " + row.interpretation;
  }
  const auto table = text.find(words(rows));
  EXPECT_NE(table, std::string::npos) << text;
  EXPECT_GT(table, grid_end);
  EXPECT_LT(table, text.find("Dosha Exceptions"));
  EXPECT_EQ(write(BOY, GIRL, "").raw_text.find("PORUTHAM"), std::string::npos);
}

TEST_F(ReportFile, DoshaExceptionsFollowTheGridUnlessLeftOut) {
  const MatchResult match = match_charts(BOY, GIRL);
  ReportOptions without;
  without.dosha_exceptions = false;
  generate_pdf_report(match, "", path("without.pdf"), without);
  const std::string text = probe_pdf_file(path("without.pdf")).raw_text;
  EXPECT_EQ(text.find("Dosha Exceptions"), std::string::npos);
  EXPECT_NE(text.find("Overall Professional Verdict"), std::string::npos);

  // A couple with no dosha at all says so.
  const PersonChart calm = testing::ChartBuilder().moon(5).at(Body::MARS, 70).build();
  const PersonChart calm_girl = testing::ChartBuilder().moon(20).at(Body::MARS, 70).build();
  ASSERT_TRUE(dosha_findings(calm, calm_girl).empty());
  EXPECT_NE(write(calm, calm_girl, "").raw_text.find("Dosha Exceptions No dosha found. Overall"),
            std::string::npos);
}

TEST_F(ReportFile, RemarksKeepTheirParagraphsAndIndentationAndAreLeftOutWhenThereAreNone) {
  const ComprehensiveMatch match = compute_comprehensive_match(BOY, GIRL);
  const PdfProbe without = write(BOY, GIRL, "", "without.pdf");
  EXPECT_EQ(content_text(without), expected_text(BOY, GIRL, match, ""));

  const PdfProbe with =
      write(BOY, GIRL, "  first line  \n\n\t second line\t\n\n\nthird line\n   \n", "with.pdf");
  EXPECT_EQ(content_text(with),
            expected_text(BOY, GIRL, match, "first line second line third line"));
  // Blank lines and indentation leave no trace in the text compared above, so they are checked
  // through the positions of the three lines.
  const auto first = with.find("first line");
  const auto second = with.find("second line");
  const auto third = with.find("third line");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(third.size(), 1u);
  // One blank line between the first two, each of two kept before the
  // third (10-point leading); the tab and space before the second line
  // indent it by five spaces' worth (0.3 of the 7.5-point size each) more
  // than the first's two.
  EXPECT_NEAR(second[0]->top - first[0]->top, 20, 0.01);
  EXPECT_NEAR(third[0]->top - second[0]->top, 30, 0.01);
  // The tab counts four spaces and the blank after it one, five in all against two on the first
  // line. The three extra are 3 × 2.25 = 6.75 points.
  EXPECT_NEAR(second[0]->left - first[0]->left, 3 * 0.3 * 7.5, 0.01);
}

TEST(ReportTexts, RemarkParagraphLinesKeepBlankLinesAndIndentation) {
  // Each blank line between paragraphs stays; those before and after go.
  EXPECT_EQ(remark_paragraph_lines("\n\n  first  \n\n\n\t second\t\r\n   \n"),
            (std::vector<RemarkLine>{{2, "first"}, {0, ""}, {0, ""}, {5, "second"}}));
  // A no-break space at the start counts one towards the indent, like an ordinary space, and is
  // taken off the text. The one between the words stays the character it was.
  EXPECT_EQ(remark_paragraph_lines("\u00a0\u00a0Mars\u00a0in 7th\nnext"),
            (std::vector<RemarkLine>{{2, "Mars\u00a0in 7th"}, {0, "next"}}));
  EXPECT_TRUE(remark_paragraph_lines(" \n\t\n").empty());
}

// The colours that an unsmoothed rendering paints inside a word's box.
std::set<std::uint32_t> word_colours(const std::string& file, const PdfWord& word) {
  // Poppler hands both the document and the page to the caller to delete, so each goes straight
  // into a unique_ptr. The page is declared second and is therefore destroyed before its document.
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file));
  std::unique_ptr<poppler::page> page(doc->create_page(word.page));
  poppler::page_renderer renderer;
  renderer.set_render_hints(0);  // no antialiasing: glyphs in their exact colour
  // At 72 × 4 = 288 dots to the inch a point is exactly 4 pixels, so word boxes, which are in
  // points, turn into pixels by the same factor.
  constexpr double SCALE = 4;
  const poppler::image image = renderer.render_page(page.get(), 72 * SCALE, 72 * SCALE);
  std::set<std::uint32_t> colours;
  for (int y = static_cast<int>(word.top * SCALE); y < static_cast<int>(word.bottom * SCALE); ++y) {
    // Rows are found by their length in bytes, since an image row may be longer than its visible
    // pixels. The cast reads four bytes to a pixel.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(image.const_data() + y * image.bytes_per_row());
    for (int x = static_cast<int>(word.left * SCALE); x < static_cast<int>(word.right * SCALE);
         ++x) {
      // The mask takes off the alpha byte, leaving 0xRRGGBB as the tests write their colours.
      colours.insert(row[x] & 0xFFFFFF);
    }
  }
  return colours;
}

TEST_F(ReportFile, VerdictTakesItsBandColourFromTheUnroundedScore) {
  // The match is changed in place for each case. The report has to print the score and assessment
  // stored in it, since the charts of this couple give other values.
  MatchResult match = match_charts(BOY, GIRL);
  struct Case {
    double score;
    const char* written;
    std::uint32_t colour;
  };
  // The bands begin at 70 and at 50, each limit belonging to the band above. 69.9537 prints as
  // "70.0" yet takes the middle colour, and 49.99 prints as "50.0" yet takes the lowest, so the
  // colour can't come from the printed text. 81.25 is an exact tie and goes to the even digit,
  // 81.2.
  const Case cases[] = {
      {69.95370370370371, "70.0 / 100", 0xD35400},
      {70.0, "70.0 / 100", 0x27AE60},
      {50.0, "50.0 / 100", 0xD35400},
      {49.99, "50.0 / 100", 0xC0392B},
      {81.25, "81.2 / 100", 0x27AE60},
  };
  for (const auto& c : cases) {
    const std::string file = path("band.pdf");
    match.final_score = c.score;
    match.assessment = "SOME MATCH - words";
    generate_pdf_report(match, "", file);
    const PdfProbe probe = probe_pdf_file(file);
    EXPECT_NE(probe.raw_text.find(std::string("Master Compatibility Score: ") + c.written +
                                  " Assessment: SOME MATCH - words"),
              std::string::npos)
        << c.score;
    for (const char* word : {"Assessment:", "SOME"}) {
      const auto found = probe.find(word);
      ASSERT_EQ(found.size(), 1u);
      const auto colours = word_colours(file, *found[0]);
      EXPECT_TRUE(colours.count(c.colour)) << c.score << " " << word;
      // The word's box also holds the background, so its own colour is looked for in the set and
      // the two other band colours must be absent. A word painted partly in a second band colour
      // would fail.
      for (std::uint32_t other : {0x27AE60u, 0xD35400u, 0xC0392Bu}) {
        if (other != c.colour) {
          EXPECT_FALSE(colours.count(other)) << c.score << " " << word;
        }
      }
    }
  }
}

TEST_F(ReportFile, LongRemarksContinueOnASecondPageWithNothingLost) {
  std::string notes;
  std::string printed;
  for (int i = 1; i <= 20; ++i) {
    const std::string line = "Remark " + std::to_string(i) +
                             ": consider the Dasha periods and the transit of Saturn over the "
                             "natal Moon before fixing the wedding date, line " +
                             std::to_string(i) + " ends here.";
    // Each remark goes in with three leading spaces, two trailing ones and a blank line after it.
    // `printed` holds the same lines joined by single spaces, since that is all the extracted text
    // shows of them.
    notes += "   " + line + "  \n\n";
    printed += (i > 1 ? " " : "") + line;
  }
  const PdfProbe probe = write(BOY, GIRL, notes);
  ASSERT_EQ(probe.pages, 2);
  const ComprehensiveMatch match = compute_comprehensive_match(BOY, GIRL);
  std::string expected = expected_text(BOY, GIRL, match, printed);
  EXPECT_EQ(content_text(probe), expected);
  // Each page ends with its foot; the second starts with the running head.
  const std::string text = probe.raw_text;
  const std::size_t first_foot = text.find(foot(1, 2));
  ASSERT_NE(first_foot, std::string::npos);
  // The added 1 steps over the space between the foot and the head, which must then follow with
  // nothing in between.
  EXPECT_EQ(text.compare(first_foot + foot(1, 2).size() + 1, RUNNING_HEAD.size(), RUNNING_HEAD), 0);
  EXPECT_EQ(text.substr(text.size() - foot(2, 2).size()), foot(2, 2));
  expect_clean_page_layout(probe);
  const auto last = probe.find("Remark 20:");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0]->page, 1);
  // The second page carries on just below its running head.
  double top = probe.page_height;
  // Finds the highest word of the second page below its running head. The head's band ends near
  // 40.3 points and the limit beneath is about 52.7, so the remarks must start within roughly one
  // line of the head.
  for (const auto& w : probe.words) {
    if (w.page == 1 && !in_running_lines(probe, w)) top = std::min(top, w.top);
  }
  EXPECT_LT(top, layout::mm(8) + 30);
}

TEST_F(ReportFile, AccentsShowAndCharactersNoFontHasBecomeQuestionMarksInPlace) {
  const PersonChart boy =
      person("Zo\u00EB M\u00FCller & <S\u0153ur>.jhd", 1, 17.385, 78.4867, {1990, 3, 5, 14, 30, 0});
  // Unassigned code points: no font has them.
  const PersonChart girl = person("\u0378\u0378\u0379\u2013Mar\u00EDa.jhd", 14.33, 13.0827, 80.2707,
                                  {1992, 11, 23, 6, 5, 9});
  const std::string notes = "\u201CMangal\u201D dosha \u2014 remedy & <care> \u0378\u0379\u0378";
  const PdfProbe probe = write(boy, girl, notes);
  EXPECT_NE(probe.raw_text.find("Boy: Zo\u00EB M\u00FCller & <S\u0153ur> Birth:"),
            std::string::npos)
      << probe.raw_text;
  EXPECT_NE(probe.raw_text.find("Girl: ???\u2013Mar\u00EDa Birth:"), std::string::npos);
  EXPECT_NE(
      probe.raw_text.find("Recommendations \u201CMangal\u201D dosha \u2014 remedy & <care> ???"),
      std::string::npos);
  expect_clean_page_layout(probe);

  // Everything below the names sits where it does for plain names.
  const PdfProbe plain = write(BOY, GIRL, "plain", "plain.pdf");
  // Accents and replaced characters must not make the name lines taller. If they did, the grid
  // below would start lower than it does in the plain report.
  EXPECT_NEAR(probe.find("Analysis Parameter")[0]->top, plain.find("Analysis Parameter")[0]->top,
              0.01);
}

// As expect_clean_page_layout, but a word's box is as tall as its font's
// ascent and descent, which in some script fonts reach into the next line:
// words are on one line when their middles are.
void expect_words_side_by_side(const PdfProbe& probe) {
  const double margin = layout::mm(8);
  for (std::size_t i = 0; i < probe.words.size(); ++i) {
    const auto& a = probe.words[i];
    EXPECT_GE(a.left, margin - 0.5) << a.text;
    EXPECT_LE(a.right, probe.page_width - margin + 0.5) << a.text;
    for (std::size_t j = i + 1; j < probe.words.size(); ++j) {
      const auto& b = probe.words[j];
      // Middles less than 3 points apart mean the same line. The remarks' lines are 10 points
      // apart, so neighbours stay well clear of that limit. The boxes' heights are not compared at
      // all, only their left and right edges.
      const bool same_line =
          a.page == b.page && std::abs((a.top + a.bottom) / 2 - (b.top + b.bottom) / 2) < 3;
      const bool overlap = same_line && a.left < b.right - 0.1 && b.left < a.right - 0.1;
      EXPECT_FALSE(overlap) << a.text << " overlaps " << b.text;
    }
  }
}

// One script with names and remarks in it. The names carry no ".jhd", which is added when the
// charts are built, and the remarks alone decide which font family is checked.
struct ScriptCase {
  const char* script;
  std::string boy;
  std::string girl;
  std::string remarks;
  const char* family;  // the installed family its letters are drawn from
};

TEST_F(ReportFile, NamesAndRemarksInEveryScriptPrintInTheirFontAndReadBack) {
  // The words hold conjuncts and vowel signs that are drawn out of their stored order: in प्रिया
  // the sign for i is stored after its consonants but drawn before them. Finding the phrases
  // unchanged shows that the readable text keeps the stored order whatever the outlines do.
  const std::vector<ScriptCase> cases = {
      {"Devanagari", "राहुल शर्मा", "प्रिया द्विवेदी", "मंगल दोष शांति की पूजा, श्री कार्य",
       "Noto Sans Devanagari"},
      {"Bengali", "সৌরভ বন্দ্যোপাধ্যায়", "ঋতুপর্ণা", "মঙ্গল দোষ শান্তি ক্ষমা", "Noto Sans Bengali"},
      {"Gurmukhi", "ਹਰਪ੍ਰੀਤ ਸਿੰਘ", "ਗੁਰਪ੍ਰੀਤ ਕੌਰ", "ਮੰਗਲ ਦੋਸ਼ ਦੀ ਸ਼ਾਂਤੀ", "Noto Sans Gurmukhi"},
      {"Gujarati", "પ્રકાશ પટેલ", "કિંજલ", "મંગળ દોષ શાંતિ ધર્મ", "Noto Sans Gujarati"},
      {"Oriya", "ପ୍ରଦୀପ୍ତ", "ସ୍ମିତା", "ମଙ୍ଗଳ ଦୋଷ ଶାନ୍ତି", "Noto Sans Oriya"},
      {"Tamil", "கார்த்திக்", "அனிதா சுப்ரமணியன்", "செவ்வாய் தோஷம் பரிகாரம் கெட்ட", "Noto Sans Tamil"},
      {"Telugu", "శ్రీనివాస్", "లక్ష్మీ", "కుజ దోష శాంతి కార్యం", "Noto Sans Telugu"},
      {"Kannada", "ಶ್ರೀಕಾಂತ್", "ಲಕ್ಷ್ಮಿ", "ಕುಜ ದೋಷ ಶಾಂತಿ ಕಾರ್ಯ", "Noto Sans Kannada"},
      {"Malayalam", "കൃഷ്ണൻ", "ലക്ഷ്മി", "ചൊവ്വാദോഷം പരിഹാരം ക്ഷമ", "Noto Sans Malayalam"},
      {"Latin", "Łukasz Wójcik", "Şule Çelik", "Ústí nad Labem, Třebíč, Muğla", "Nimbus Sans"},
      {"Greek", "Γιώργος", "Ελένη", "Αθήνα Θεσσαλονίκη", "Nimbus Sans"},
      {"Cyrillic", "Дмитрий", "Наталья", "Москва Санкт-Петербург", "Nimbus Sans"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    const PersonChart boy = person(c.boy + ".jhd", 1, 17.385, 78.4867, {1990, 3, 5, 14, 30, 0});
    const PersonChart girl =
        person(c.girl + ".jhd", 14.33, 13.0827, 80.2707, {1992, 11, 23, 6, 5, 9});
    // Starting with a letter in the list makes the later check meaningful: the report has to clear
    // what it is handed, and a list it never touched would still hold the x.
    std::vector<char32_t> unprintable{U'x'};
    const std::string file = path(std::string(c.script) + ".pdf");
    ReportOptions options;
    options.unprintable = &unprintable;
    generate_pdf_report(match_charts(boy, girl), "Remedy: " + c.remarks, file, options);
    const PdfProbe probe = probe_pdf_file(file);
    EXPECT_TRUE(unprintable.empty());
    EXPECT_EQ(probe.find("Boy: " + c.boy + " Birth:").size(), 1u);
    EXPECT_EQ(probe.find("Girl: " + c.girl + " Birth:").size(), 1u);
    EXPECT_EQ(probe.find("Recommendations Remedy: " + c.remarks).size(), 1u);
    expect_words_side_by_side(probe);
    // The standard fonts as they are, and the text beneath the outlines in
    // the one font made for it.
    std::set<std::string> standard;
    std::set<std::string> embedded;
    for (const auto& font : probe.fonts) {
      // The two names starting with Helvetica are the fonts a viewer supplies itself, so they must
      // not be embedded. A font with any other name has to travel inside the file.
      if (font.name.starts_with("Helvetica")) {
        standard.insert(font.name);
        EXPECT_FALSE(font.embedded);
      } else {
        EXPECT_TRUE(font.embedded) << font.name;
        embedded.insert(font.name);
      }
    }
    EXPECT_EQ(standard, (std::set<std::string>{"Helvetica", "Helvetica-Bold"}));
    EXPECT_EQ(embedded, (std::set<std::string>{script::TEXT_LAYER_FONT_NAME}));
    // The outlines come from the script's own family.
    script::TextShaper shaper(script::haru_standard_widths());
    std::set<std::string> families;
    // Shapes the remarks again on their own, without the report. Runs that the standard fonts can
    // set are passed over, and those left must all name the one expected family, so a fallback to
    // another font for a single letter would show.
    for (const script::ShapedRun& run : shaper.shape(c.remarks, false).runs) {
      if (!run.run.standard()) families.insert(shaper.catalog().family(*run.run.family).name);
    }
    EXPECT_EQ(families, (std::set<std::string>{c.family}));
  }
}

TEST_F(ReportFile, LetterheadStartsThePageFirstLineBoldAndEmptyMeansNone) {
  const MatchResult match = match_charts(BOY, GIRL);
  const auto report = [&](const std::string& letterhead, const std::string& name) {
    ReportOptions options = dated();
    options.letterhead = letterhead;
    // With a letterhead the signature labels are on by default and would add their words at the
    // end. Switching them off lets the headed report be compared with the plain one plus its
    // letterhead.
    options.signature_line = false;
    generate_pdf_report(match, "Venus is strong.", path(name), options);
    return probe_pdf_file(path(name));
  };
  const PdfProbe plain = report("", "plain.pdf");
  EXPECT_EQ(content_text(plain),
            expected_text(BOY, GIRL, compute_comprehensive_match(BOY, GIRL), "Venus is strong."));
  // Blank lines and white space around the lines are dropped.
  EXPECT_EQ(report(" \n\t\n", "blank.pdf").raw_text, plain.raw_text);

  // The first line has blanks around it and a blank line after it, and the last is partly in
  // Devanagari, so one letterhead covers trimming, dropped lines and a second font.
  const PdfProbe headed = report(
      "\n  Pandit Sharma  \n\nSharma Jyotish Kendra, 12 MG Road\nपंजीकरण JY-118\n", "headed.pdf");
  EXPECT_EQ(content_text(headed),
            "Pandit Sharma Sharma Jyotish Kendra, 12 MG Road पंजीकरण JY-118 " + content_text(plain));
  // The name stands in the first line and in the second, which gives the same word in both faces
  // on one page. The bold one must be at least 3% wider.
  const auto sharma = headed.find("Sharma");
  ASSERT_EQ(sharma.size(), 2u);
  // The name in bold: the same word is wider than in the body's regular face.
  EXPECT_GT(sharma[0]->right - sharma[0]->left, (sharma[1]->right - sharma[1]->left) * 1.03);
  const double title_top = headed.find("Professional Vedic")[0]->top;
  for (const char* line : {"Pandit", "Jyotish", "पंजीकरण"}) {
    ASSERT_EQ(headed.find(line).size(), 1u) << line;
    EXPECT_LT(headed.find(line)[0]->bottom, title_top) << line;
  }
  expect_clean_page_layout(headed);
}

TEST_F(ReportFile, SignatureLineEndsALetterheadedReportWhenTheSettingIsOn) {
  const MatchResult match = match_charts(BOY, GIRL);
  const auto report = [&](const std::string& letterhead, bool signature) {
    ReportOptions options = dated();
    options.letterhead = letterhead;
    options.signature_line = signature;
    generate_pdf_report(match, "Venus is strong.", path("signed.pdf"), options);
    return probe_pdf_file(path("signed.pdf"));
  };
  const PdfProbe signed_report = report("Pandit Sharma", true);
  const std::string content = content_text(signed_report);
  ASSERT_GE(content.size(), 20u);
  // "Signature Date Place" is 9 + 1 + 4 + 1 + 5 = 20 characters, so this compares the very end of
  // the content. The size is asserted first because an offset past the end would make substr
  // throw.
  EXPECT_EQ(content.substr(content.size() - 20), "Signature Date Place");
  const auto signature = signed_report.find("Signature");
  const auto place = signed_report.find("Place");
  ASSERT_EQ(signature.size(), 1u);
  ASSERT_FALSE(place.empty());
  // The birth details print "Place:" as well, so the label is taken as the last hit. It has to
  // share the signature's line and stand to its right.
  EXPECT_NEAR(signature[0]->top, place.back()->top, 0.01);
  EXPECT_LT(signature[0]->right, place.back()->left);
  // Room to sign above the labels: nothing printed there.
  for (const auto& w : signed_report.words) {
    // The pointers that find() returns lead into probe.words, so comparing addresses leaves out
    // the label itself and not some other word with the same text. Running lines and other pages
    // don't bear on the space for signing.
    if (w.page != signature[0]->page || &w == signature[0] || in_running_lines(signed_report, w))
      continue;
    // Each remaining word must end more than 20 points above the labels or start no higher than
    // they do. Date and Place pass by the second half.
    EXPECT_TRUE(w.bottom < signature[0]->top - 20 || w.top >= signature[0]->top - 0.01) << w.text;
  }
  expect_clean_page_layout(signed_report);

  EXPECT_EQ(report("Pandit Sharma", false).find("Signature").size(), 0u);
  EXPECT_EQ(report("", true).find("Signature").size(), 0u);  // only under a letterhead
}

// The page as a reader shows it, and whether a row of its pixels is blank
// across [left, right) (in points, from the page's top).
class RenderedPage {
 public:
  // Keeps the rendered picture and nothing else: the document and the page are released when the
  // constructor ends. A file that can't be read throws here, since create_page on a null document
  // would crash.
  RenderedPage(const std::string& file, int page) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file));
    if (!doc) throw std::runtime_error("poppler could not read " + file);
    std::unique_ptr<poppler::page> shown(doc->create_page(page));
    poppler::page_renderer renderer;
    // Fixes the format at four bytes to a pixel, the step by which blank_row walks along a row.
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    image_ = renderer.render_page(shown.get(), DPI, DPI);
  }

  bool blank_row(double y, double left, double right) const {
    // 288 dots to the inch make 4 pixels to a point, so y = 100 reads pixel row 400. Positions are
    // cut down to whole pixels, and the caller must keep them on the page.
    const auto px = [](double points) { return static_cast<int>(points * DPI / 72); };
    const char* row = image_.const_data() + px(y) * image_.bytes_per_row();
    for (int x = px(left); x < px(right); ++x) {
      // Native-endian 0xAARRGGBB words; the boxes' fills are all light.
      const auto* p = reinterpret_cast<const unsigned char*>(row + x * 4);
      // A pixel counts as ink when its darkest channel is below 170. Taking the smallest of the
      // three means that strong colours count as well as black, while pale box fills still pass as
      // blank.
      if (std::min({p[0], p[1], p[2]}) < 170) return false;
    }
    return true;
  }

 private:
  static constexpr int DPI = 288;
  poppler::image image_;
};

TEST_F(ReportFile, DeepStacksKeepClearOfTheNextLineInTheDetailsAndTheLetterhead) {
  struct Case {
    const char* script;
    std::string boy;
    std::string girl;
    std::vector<std::string> letterhead;
  };
  const std::vector<Case> cases = {
      {"Telugu",
       "వేంకట శాస్త్రి",
       "సుస్మిత లక్ష్మీ",
       {"శ్రీ స్త్రీ శాస్త్ర జ్యోతిష్య కేంద్రం", "కీర్తి నగర్, హైదరాబాద్", "ఫోన్: ౯౮౪౮౦ ౧౨౩౪౫"}},
      {"Kannada",
       "ಶ್ರೀನಿವಾಸ ಶಾಸ್ತ್ರಿ",
       "ಲಕ್ಷ್ಮೀ ಸ್ತ್ರೀ",
       {"ಶ್ರೀ ಸ್ತ್ರೀ ಶಾಸ್ತ್ರ ಜ್ಯೋತಿಷ್ಯ ಕೇಂದ್ರ", "ಕೀರ್ತಿ ನಗರ, ಬೆಂಗಳೂರು", "ದೂರವಾಣಿ: ೯೮೪೮೦ ೧೨೩೪೫"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const PersonChart boy = person(c.boy + ".jhd", 1, 17.385, 78.4867, {1990, 3, 5, 14, 30, 0});
    const PersonChart girl =
        person(c.girl + ".jhd", 14.33, 13.0827, 80.2707, {1992, 11, 23, 6, 5, 9});
    ReportOptions options;
    for (const auto& line : c.letterhead) options.letterhead += line + "\n";
    const std::string file = path(std::string(c.script) + ".pdf");
    generate_pdf_report(match_charts(boy, girl), "", file, options);
    const PdfProbe probe = probe_pdf_file(file);
    const RenderedPage page(file, 0);

    struct Placed {
      double left, right, middle;
    };
    // Joins the boxes of a phrase into one span from left to right, with the middle of its first
    // word as the height. `first[k]` walks on through the probe's word list, which works because
    // the words of a phrase lie next to each other there. A missing phrase returns zeros after the
    // failed expectation, so nothing is read past the list.
    const auto place = [&](const std::string& phrase, std::size_t occurrence) {
      const auto found = probe.find(phrase);
      EXPECT_GT(found.size(), occurrence) << phrase;
      if (found.size() <= occurrence) return Placed{0, 0, 0};
      const PdfWord* first = found[occurrence];
      Placed placed{first->left, first->right, (first->top + first->bottom) / 2};
      for (std::size_t k = 0; k < PdfProbe::split_words(phrase).size(); ++k) {
        placed.left = std::min(placed.left, first[k].left);
        placed.right = std::max(placed.right, first[k].right);
      }
      return placed;
    };
    // Lines one above the other: the letterhead's, its last over the
    // title, each name over its Birth line (the girl's is the second).
    std::vector<std::pair<Placed, Placed>> pairs;
    // The `i + 1 <` form of the condition keeps the last line from being paired with one that
    // doesn't exist; it gets its own pair with the title afterwards.
    for (std::size_t i = 0; i + 1 < c.letterhead.size(); ++i)
      pairs.push_back({place(c.letterhead[i], 0), place(c.letterhead[i + 1], 0)});
    pairs.push_back({place(c.letterhead.back(), 0), place("Professional Vedic", 0)});
    pairs.push_back({place("Boy: " + c.boy, 0), place("Birth:", 0)});
    pairs.push_back({place("Girl: " + c.girl, 0), place("Birth:", 1)});
    for (const auto& [upper, lower] : pairs) {
      ASSERT_LT(upper.middle, lower.middle);
      bool clear = false;
      // Moves down from the middle of the upper line to the middle of the lower one in steps of
      // 0.25 point, one pixel row at a time. A single row that is blank across both lines is
      // enough to show that their strokes don't meet.
      for (double y = upper.middle; y < lower.middle && !clear; y += 72.0 / 288)
        clear =
            page.blank_row(y, std::min(upper.left, lower.left), std::max(upper.right, lower.right));
      EXPECT_TRUE(clear) << "lines at " << upper.middle << " and " << lower.middle << " touch";
    }
    expect_words_side_by_side(probe);
  }
}

// Builds the chart from the person's own positions with the nodes at 291.5° and the opposite
// point. Just one body is marked retrograde, so a test can tell exactly where "(R)" must appear.
// `retrograde` is an index and must be below CHART_BODY_COUNT.
BirthChart builder_birth_chart(const PersonChart& person, std::size_t retrograde) {
  std::array<bool, CHART_BODY_COUNT> marks{};
  marks[retrograde] = true;
  return birth_chart_of(person.positions, {291.5, ketu_of(291.5)}, marks, NodeType::MEAN_NODE);
}

TEST_F(ReportFile, BirthChartsFollowOnAPageOfTheirOwnInBothStyles) {
  const std::string remarks = "Venus is strong in both charts.";
  const PdfProbe plain = write(BOY, GIRL, remarks, "plain.pdf");
  // The two charts mark different bodies, so "Sa(R)" can come only from the boy's pictures and
  // "Ma(R)" only from the girl's.
  const BirthChart boy = builder_birth_chart(BOY, static_cast<std::size_t>(ChartBody::SATURN));
  const BirthChart girl = builder_birth_chart(GIRL, static_cast<std::size_t>(ChartBody::MARS));
  for (drawing::ChartStyle style :
       {drawing::ChartStyle::SOUTH_INDIAN, drawing::ChartStyle::NORTH_INDIAN}) {
    SCOPED_TRACE(std::string(drawing::chart_style_name(style)));
    const std::string file = path("charts.pdf");
    ReportOptions options = dated();
    options.charts = BirthChartsSection{style, boy, girl};
    generate_pdf_report(match_charts(BOY, GIRL), remarks, file, options);
    const PdfProbe probe = probe_pdf_file(file);
    ASSERT_EQ(probe.pages, 3);
    std::set<std::string> fonts;
    for (const auto& font : probe.fonts) fonts.insert(font.name);
    EXPECT_EQ(fonts, (std::set<std::string>{"Helvetica", "Helvetica-Bold"}));

    // The first page is the report without charts, word for word and in place.
    std::vector<const PdfWord*> first_page;
    for (const auto& w : probe.words) {
      if (w.page == 0) first_page.push_back(&w);
    }
    // ... but for the count of pages in its foot.
    std::vector<const PdfWord*> plain_first;
    for (const auto& w : plain.words) {
      if (w.page == 0) plain_first.push_back(&w);
    }
    ASSERT_EQ(first_page.size(), plain_first.size());
    // The foot ends with the number of pages, 3 here and 2 in the plain report. It is the last
    // word drawn on the page, so it is checked and then removed before the word-by-word
    // comparison.
    EXPECT_EQ(first_page.back()->text, "3");
    first_page.pop_back();
    for (std::size_t i = 0; i < first_page.size(); ++i) {
      EXPECT_EQ(first_page[i]->text, plain_first[i]->text);
      EXPECT_NEAR(first_page[i]->top, plain_first[i]->top, 0.01);
      EXPECT_NEAR(first_page[i]->left, plain_first[i]->left, 0.01);
    }

    const auto heading = probe.find("Birth Charts");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_EQ(heading[0]->page, 2);
    // The details, Mars in Detail, two pages' running heads and the two pictures.
    EXPECT_EQ(probe.find("Ravi Kumar").size(), 6u);
    // Each picture is captioned with its side and the name.
    for (const char* caption : {"Boy: Ravi Kumar", "Girl: Priya"}) {
      const auto found = probe.find(caption);
      EXPECT_EQ(
          std::count_if(found.begin(), found.end(), [](const PdfWord* w) { return w->page == 2; }),
          3)  // the running head and the two pictures
          << caption;
    }
    const auto on_second_page = [&](const std::string& word) {
      return std::count_if(probe.words.begin(), probe.words.end(),
                           [&](const PdfWord& w) { return w.page == 2 && w.text == word; });
    };
    EXPECT_EQ(on_second_page("Rasi"), 2);
    EXPECT_EQ(on_second_page("Navamsa"), 2);
    EXPECT_EQ(on_second_page("Sa(R)"), 2);  // the boy's Rasi and Navamsa
    EXPECT_EQ(on_second_page("Ma(R)"), 2);
    EXPECT_EQ(on_second_page("(R)"), 2);  // one row of each table
    for (const PersonChart* person : {&BOY, &GIRL}) {
      const BirthChart& chart = person == &BOY ? boy : girl;
      for (const auto& row : drawing::position_rows(chart)) {
        // Joins a row's five cells with spaces, the way neighbouring words read back from the
        // page, so the line is found only when the cells are drawn one after the other.
        const std::string line = row[0] + " " + row[1] + " " + row[2] + " " + row[3] + " " + row[4];
        EXPECT_FALSE(probe.find(line).empty()) << line;
      }
    }
    for (const auto& w : probe.words) {
      if (w.page != 2) continue;
      EXPECT_GE(w.left, layout::mm(8) - 0.5) << w.text;
      EXPECT_LE(w.right, probe.page_width - layout::mm(8) + 0.5) << w.text;
      EXPECT_LE(w.bottom, probe.page_height - layout::mm(8) + 0.5) << w.text;
    }
  }
}

// The report the client is handed in full: long names, a letterhead of
// `letterhead_lines` lines, both traditions, North charts, the Dasha
// section, and `remark_paragraphs` paragraphs of remarks.
const PersonChart LONG_BOY = person("Venkata Subrahmanya Lakshminarasimha Sastry Bhamidipati.jhd",
                                    1, 17.385, 78.4867, {1990, 3, 5, 14, 30, 0});
const PersonChart LONG_GIRL = person("Meenakshi Sundareswari Ramalingam Iyer Venkataraman.jhd",
                                     14.33, 13.0827, 80.2707, {1992, 11, 23, 6, 5, 9});

// The couple, read with their dashas on the day the full report is dated for.
MatchResult long_match() {
  // full_options asks for the Dasha section, which throws for a reading made without a day, so the
  // day has to be passed here.
  return match_charts(LONG_BOY, LONG_GIRL, MatchRules{}, std::chrono::year{2026} / 12 / 31);
}

ReportOptions full_options(int letterhead_lines) {
  ReportOptions options = dated();
  options.letterhead = "Pandit Venkata Ramana Sharma, Jyotisha Acharya";
  for (int i = 2; i <= letterhead_lines; ++i)
    options.letterhead += "\nLine " + std::to_string(i) + ", 12 MG Road, Bengaluru 560001";
  options.porutham = true;
  options.dasha = true;
  options.charts =
      BirthChartsSection{drawing::ChartStyle::NORTH_INDIAN, builder_birth_chart(LONG_BOY, 0),
                         builder_birth_chart(LONG_GIRL, 1)};
  return options;
}

std::string long_remarks(int paragraphs) {
  std::string remarks;
  for (int i = 0; i < paragraphs; ++i) {
    // A blank line separates the paragraphs, none stands before the first or after the last.
    // Numbers start at 0, and the layout tests find the beginning of the remarks by "Remark 0".
    remarks += (i > 0 ? "\n\n" : "") + std::string("Remark ") + std::to_string(i) +
               ": Saturn aspects the seventh house from the Moon while Jupiter transits the "
               "ninth, which softens the strain of the Mars placement and favours an agreement "
               "between the families after the monsoon season; a shanti puja is advised.";
  }
  return remarks;
}

// The report's text operations in drawing order, without the running lines.
struct Placed {
  std::size_t page;
  // Points into the laid-out pages, so those must outlive the list made from them.
  const layout::TextOp* op;
};
std::vector<Placed> content_ops(const std::vector<layout::PageContent>& pages) {
  std::vector<Placed> out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const auto& op : pages[p]) {
      const auto* text = std::get_if<layout::TextOp>(&op);
      // Running lines are told apart by their grey alone. A content text given the same colour
      // would drop out of these checks as well.
      if (text == nullptr || text->color == layout::Color::hex(0x566573)) continue;
      out.push_back({p, text});
    }
  }
  return out;
}

// Matches the start of a text, not the whole of it, and returns the number of ops when there is
// none. Callers must compare the result with ops.size() before using it as an index.
std::size_t index_of(const std::vector<Placed>& ops, const std::string& text,
                     std::size_t from = 0) {
  for (std::size_t i = from; i < ops.size(); ++i)
    if (ops[i].op->text.starts_with(text)) return i;
  return ops.size();
}

// How many rows of the table between ops [first, last) each page holds: its
// first column's texts, the header `header` not counted.
std::vector<std::size_t> rows_per_page(const std::vector<Placed>& ops, std::size_t first,
                                       std::size_t last, const std::string& header) {
  // The first column is the smallest x in the range, so the function needs no knowledge of the
  // table's layout. Each text at that x counts as a row. The header is left out by its text, since
  // it may be drawn on more than one page.
  double column = 1e9;
  for (std::size_t i = first; i < last; ++i) column = std::min(column, ops[i].op->x);
  std::map<std::size_t, std::size_t> rows;
  for (std::size_t i = first; i < last; ++i) {
    if (std::abs(ops[i].op->x - column) < 0.01 && ops[i].op->text != header) ++rows[ops[i].page];
  }
  // The map runs through its pages in ascending order and has no entry for a page without rows.
  // Five rows on one page and three on the next give {5, 3}, so the size of the result tells
  // whether the table was broken.
  std::vector<std::size_t> out;
  for (const auto& [page, count] : rows) out.push_back(count);
  return out;
}

TEST(ReportPages, BreaksStrandNothingInLongReports) {
  const MatchResult match = long_match();
  const layout::FontMetrics metrics;
  int breaks_in_tables = 0;
  // Twenty letterheads with two lengths of remarks make 40 layouts. Each added line shifts the
  // sections further down, so the page's end meets the tables and headings at different points.
  for (int letterhead = 1; letterhead <= 20; ++letterhead) {
    for (const int paragraphs : {3, 9}) {
      SCOPED_TRACE(std::to_string(letterhead) + " letterhead lines, " + std::to_string(paragraphs) +
                   " remarks");
      const ReportDocument document =
          report_document(match, long_remarks(paragraphs), full_options(letterhead));
      const auto pages = layout::layout_pages(document.blocks, document.page, metrics);
      const std::vector<Placed> ops = content_ops(pages);

      // Tables: four rows or fewer whole, longer ones two rows a side.
      struct Section {
        const char* from;
        const char* to;
        const char* header;
        bool small;
      };
      for (const Section& s :
           {Section{"Analysis Parameter", "Koota Details", "Analysis Parameter", false},
            Section{"Poruthams", "Mars in Detail", "Porutham", false},
            Section{"Mars in Detail", "Houses by whole signs", "Person", true},
            Section{"Dosha Exceptions", "Listed for the", "Dosha", true}}) {
        // The search for the closing text starts at the opening one, since words such as "Mars in
        // Detail" serve as the end of one section and the start of another. Counting then starts
        // one op later, past the heading or first header cell itself.
        const std::size_t first = index_of(ops, s.from);
        const std::size_t last = index_of(ops, s.to, first);
        ASSERT_LT(last, ops.size()) << s.to;
        const auto rows = rows_per_page(ops, first + 1, last, s.header);
        if (s.small) {
          EXPECT_EQ(rows.size(), 1u) << s.from;
        }
        for (const std::size_t count : rows) EXPECT_GE(count, 2u) << s.from;
        // Counted so that the end of the test can tell whether tables were broken at all; without
        // breaks the checks on rows would pass without showing anything.
        if (rows.size() > 1) ++breaks_in_tables;
        // A table's note shares the page of its last row.
        if (std::string(s.to) != "Koota Details" && std::string(s.to) != "Mars in Detail") {
          EXPECT_EQ(ops[last].page, ops[last - 1].page) << s.to;
        }
      }
      // Remarks: never a single line on either side of a break.
      std::map<std::size_t, int> remark_lines;
      // Counts the 7.5-point texts from the first remark up to the birth charts, page by page. A
      // page left with a single one would hold a stranded first or last line. Pages without
      // remarks have no entry and so are not held to the minimum.
      for (std::size_t i = index_of(ops, "Remark 0"); i < ops.size(); ++i) {
        if (ops[i].op->size == 7.5 && ops[i].op->y > 0 && index_of(ops, "Birth Charts") > i)
          ++remark_lines[ops[i].page];
      }
      for (const auto& [page, lines] : remark_lines) EXPECT_GE(lines, 2) << "page " << page;
      // No heading ends a page.
      for (const char* heading :
           {"Koota Details", "Poruthams", "Mars in Detail", "Dosha Exceptions",
            "Overall Professional Verdict", "Dasha", "Astrologer's Remarks & Recommendations"}) {
        // A heading may stand at the foot of a page only if something follows it there, so the op
        // drawn next has to be on the same page. The assertion makes sure there is a next one.
        const std::size_t at = index_of(ops, heading);
        ASSERT_LT(at + 1, ops.size()) << heading;
        EXPECT_EQ(ops[at].page, ops[at + 1].page) << heading;
      }
    }
  }
  // The letterheads moved the tables across page breaks, or the test shows nothing.
  EXPECT_GT(breaks_in_tables, 3);
}

TEST(ReportPages, EverySectionHeadingHasOneFaceSizeAndColour) {
  const MatchResult match = long_match();
  const layout::FontMetrics metrics;
  const ReportDocument document = report_document(match, long_remarks(2), full_options(3));
  const auto pages = layout::layout_pages(document.blocks, document.page, metrics);
  const auto ops = content_ops(pages);
  std::vector<const layout::TextOp*> headings;
  for (const char* heading : {"Koota Details", "Poruthams", "Mars in Detail", "Dosha Exceptions",
                              "Overall Professional Verdict", "Dasha",
                              "Astrologer's Remarks & Recommendations", "Birth Charts"}) {
    // Compares the whole text, unlike index_of, so a sentence that merely begins with a heading's
    // words is not taken for the heading.
    const auto found = std::find_if(ops.begin(), ops.end(),
                                    [&](const Placed& p) { return p.op->text == heading; });
    ASSERT_NE(found, ops.end()) << heading;
    headings.push_back(found->op);
  }
  for (const layout::TextOp* heading : headings) {
    EXPECT_EQ(heading->font, headings.front()->font) << heading->text;
    EXPECT_EQ(heading->size, headings.front()->size) << heading->text;
    EXPECT_EQ(heading->color, headings.front()->color) << heading->text;
  }
  EXPECT_EQ(headings.front()->font, layout::Font::HELVETICA_BOLD);
  EXPECT_GT(headings.front()->size, 7.5);
  // The remarks are body text: the regular face at the body's size, in black.
  const auto remark = std::find_if(
      ops.begin(), ops.end(), [](const Placed& p) { return p.op->text.starts_with("Remark 0"); });
  ASSERT_NE(remark, ops.end());
  EXPECT_EQ(remark->op->font, layout::Font::HELVETICA);
  EXPECT_EQ(remark->op->size, 7.5);
  EXPECT_EQ(remark->op->color, layout::BLACK);
}

TEST_F(ReportFile, TheRunningHeadsNamesEndBeforeTheTitleAndTheFileSaysWhatItIs) {
  const std::string file = path("long.pdf");
  const ReportOptions options = full_options(20);
  generate_pdf_report(long_match(), long_remarks(4), file, options);
  const PdfProbe probe = probe_pdf_file(file);
  ASSERT_GE(probe.pages, 3);
  // Starts at the second page, as the first has no running head. The names here are too long to
  // fit beside the title, so each later page has to show them cut.
  for (int page = 1; page < probe.pages; ++page) {
    double names_right = 0;
    double title_left = probe.page_width;
    bool cut = false;
    for (const auto& w : probe.words) {
      if (w.page != page || w.top > layout::mm(8) + 14) continue;  // the head only
      if (w.text == "Professional") title_left = std::min(title_left, w.left);
      // The title's own words are left out when the right end of the names is measured; otherwise
      // the names would seem to run through the title.
      if (w.text == "Professional" || w.text == "Vedic" || w.text == "Matchmaking" ||
          w.text == "Analysis")
        continue;
      names_right = std::max(names_right, w.right);
      cut = cut || w.text.ends_with("\u2026");
    }
    // At least 6 points must stay free between the names and the title, and the ellipsis shows
    // that the names were shortened and not merely squeezed.
    EXPECT_LT(names_right, title_left - 6) << "page " << page;
    EXPECT_TRUE(cut) << "page " << page;
  }
  expect_clean_page_layout(probe);
  // Page 1 names both in full.
  EXPECT_FALSE(probe.find("Boy: Venkata Subrahmanya Lakshminarasimha Sastry Bhamidipati").empty());

  EXPECT_EQ(probe.title,
            "Match report: Venkata Subrahmanya Lakshminarasimha Sastry Bhamidipati and Meenakshi "
            "Sundareswari Ramalingam Iyer Venkataraman");
  EXPECT_EQ(probe.author, "Pandit Venkata Ramana Sharma, Jyotisha Acharya");
  EXPECT_FALSE(probe.subject.empty());
  EXPECT_NE(probe.keywords.find("Porutham"), std::string::npos);
  EXPECT_NE(probe.keywords.find("Meenakshi Sundareswari"), std::string::npos);
  EXPECT_EQ(probe.creator, "Orvanel " ORVANEL_VERSION);
  EXPECT_EQ(probe.permanent_id.size(), 32u);
  // Without a letterhead the program is the author.
  generate_pdf_report(match_charts(BOY, GIRL), "", file, dated());
  EXPECT_EQ(probe_pdf_file(file).author, "Orvanel");
}

TEST_F(ReportFile, RemarksKeepEachBlankLineAndAWebAddressCopiesBackWhole) {
  const std::string url =
      "https://jyotisha.example.org/muhurta-chintamani/vivaha-prakarana/"
      "chapter-six_verse-twelve-on-the-auspicious-times-for-a-wedding-in-the-bright-half-of-"
      "the-month-after-the-monsoon-season.html";
  const std::string file = path("remarks.pdf");
  generate_pdf_report(match_charts(BOY, GIRL), "First line\n\n\nAfter two blank lines " + url, file,
                      dated());
  const PdfProbe probe = probe_pdf_file(file);
  const auto first = probe.find("First line");
  const auto after = probe.find("After two blank lines");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NEAR(after[0]->top - first[0]->top, 3 * 10, 0.01);  // both blank lines kept
  // The address broke onto a second line, and its parts make it up exactly.
  std::string joined;
  // Each different top is one printed line, so the size of this set tells on how many lines the
  // address stands.
  std::set<double> tops;
  for (std::size_t i = 0; i < probe.words.size(); ++i) {
    if (!probe.words[i].text.starts_with("https://")) continue;
    // Adds the words after the start of the address until its length is reached. The comparison
    // below is exact, so a hyphen or blank put in at the break would fail it.
    for (std::size_t k = i; k < probe.words.size() && joined.size() < url.size(); ++k) {
      joined += probe.words[k].text;
      tops.insert(probe.words[k].top);
    }
  }
  EXPECT_EQ(joined, url);
  EXPECT_EQ(tops.size(), 2u);
}

TEST_F(ReportFile, ReplacesAnOldFileAndReportsTheSystemsReason) {
  // Both calls use the default name, so the second finds the first one's file in its place and
  // must replace it.
  write(BOY, GIRL, "first version");
  EXPECT_NE(write(BOY, GIRL, "second version").raw_text.find("second version"), std::string::npos);

  const MatchResult match = match_charts(BOY, GIRL);
  // Gives back the message of the thrown Error, or "no error" when the report was written, which
  // then fails the search for the system's text instead of passing unnoticed. Exceptions of other
  // types go on to GoogleTest.
  const auto reason = [&](const std::string& file) {
    try {
      generate_pdf_report(match, "", file);
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(reason(path("no/such/folder/report.pdf")).find("No such file or directory"),
            std::string::npos);
  // An empty name leaves the folder itself as the target, and a folder can't be opened for writing
  // as a file.
  EXPECT_NE(reason(path("")).find("Is a directory"), std::string::npos);
  if (::geteuid() != 0) {  // root writes anywhere
    // Without the owner's write permission no new file can be created in the folder, though it can
    // still be entered and listed.
    std::filesystem::permissions(
        dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_NE(reason(path("locked.pdf")).find("Permission denied"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvanel

namespace orvanel {
namespace {

using namespace std::chrono_literals;

// Both Moons at Ashwini's start, born half a year apart at Greenwich: both
// begin with Ketu's whole 7 years, so every change of the one falls half a
// year from the same change of the other.
TEST_F(ReportFile, DashaSectionFollowsTheVerdictWithTheCoincidingChanges) {
  const PersonChart boy = testing::ChartBuilder()
                              .file("Ravi.jhd")
                              .moon(0)
                              .place(51.5, 0, 0)
                              .born({2000, 1, 1, 12, 0, 0})
                              .build();
  const PersonChart girl = testing::ChartBuilder()
                               .file("Priya.jhd")
                               .moon(0)
                               .place(51.5, 0, 0)
                               .born({2000, 7, 1, 12, 0, 0})
                               .build();
  const std::string remarks = "Mind the sandhi.";
  const std::string file = path("dasha.pdf");
  ReportOptions options;
  options.dasha = true;
  generate_pdf_report(match_charts(boy, girl, MatchRules{}, 2026y / 12 / 31), remarks, file,
                      options);
  const PdfProbe probe = probe_pdf_file(file);
  expect_clean_page_layout(probe);

  // The section comes right after the verdict.
  const ComprehensiveMatch match = compute_comprehensive_match(boy, girl);
  const std::string verdict = "Assessment: " + match.assessment;
  const std::string content = content_text(probe);
  const std::size_t at = content.find(verdict);
  ASSERT_NE(at, std::string::npos) << content;
  const std::string section = content.substr(at + verdict.size());
  // Ketu 2000-2007, Venus to 2027, Sun to 2033, Moon to 2043: on the day
  // asked the boy is in Venus's last antardasha (Ketu's, 426 days), the
  // girl too; the changes at 27, 33, 43 and 50 years lie within 30 years.
  const std::string expected_start = words(
      " Dasha Vimshottari dasha on 31 Dec 2026; dates in each birth place's zone, a dasha year of "
      "365.2425 days. Boy: Ravi Balance at birth: Ketu 7 years 0 months 0 days (Moon in Ashwini) "
      "Mahadasha: Venus (01 Jan 2007 to 01 Jan 2027) Antardasha: Ketu (31 Oct 2025 to 01 Jan "
      "2027) Next mahadasha changes: 01 Jan 2027 Venus to Sun 31 Dec 2032 Sun to Moon 31 Dec 2042 "
      "Moon to Mars Girl: Priya");
  // Dasha years of 365.2425 days drift against the calendar, which is why some changes fall on 31
  // December. 33 years are 12053.0025 days, and from noon on 1 January 2000 that ends just after
  // noon on 31 December 2032, a leap year being one day longer.
  EXPECT_TRUE(section.starts_with(" " + expected_start)) << section;
  for (const char* phrase :
       {"Coinciding mahadasha changes (dasha sandhi): 4 within 12 months",
        "Boy's change Girl's change 01 Jan 2027 Venus to Sun 02 Jul 2027 Venus to Sun",
        "31 Dec 2049 Mars to Rahu 01 Jul 2050 Mars to Rahu A coinciding change (dasha sandhi) is "
        "both partners changing",
        "Astrologer's Remarks & Recommendations Mind the sandhi."}) {
    EXPECT_NE(section.find(phrase), std::string::npos) << phrase << "\n" << section;
  }
  // After the last of the eight changes (103 years on) there is none.
  generate_pdf_report(match_charts(boy, girl, MatchRules{}, 2104y / 1 / 1), "", file, options);
  // The changes come after 7 + 20 + 6 + 10 + 7 + 18 + 16 + 19 = 103 years, so the last ones fall
  // early and midway through 2103. A reading as of 2104 has none ahead, and the section must say
  // so in a sentence that names its window.
  EXPECT_NE(probe_pdf_file(file).raw_text.find(
                "Coinciding mahadasha changes (dasha sandhi): none within 12 months of each other "
                "in the 30 years from 01 Jan 2104."),
            std::string::npos);
}

// The section is a view of the reading's dashas: a couple read without them
// has none to show, and nothing is written.
TEST_F(ReportFile, DashaSectionOfAReadingWithoutDashasWritesNothing) {
  const PersonChart boy = testing::ChartBuilder().file("Ravi.jhd").moon(0).build();
  const PersonChart girl = testing::ChartBuilder().file("Priya.jhd").moon(200).build();
  const std::string file = path("none.pdf");
  ReportOptions options;
  options.dasha = true;
  // Asking for the section is not enough: the match was made without a day and holds no dashas, so
  // the request is refused with an Error.
  EXPECT_THROW(generate_pdf_report(match_charts(boy, girl), "", file, options), Error);
  // The refusal has to come before the output is put in place, or a failed call would leave an
  // incomplete report behind.
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace orvanel
