/*
 * Checks the layout and the PDF output, from measured text up to the file on disk. The wrapping
 * tests look at the lines for a given width, the layout tests read positions out of the drawing
 * operations that layout_pages returns, the rendering tests probe the PDF bytes, and the writing
 * tests run write_pdf in a temporary directory. Many layout cases share a small page whose column
 * is 160 points high and vary the room left on its first page point by point, so that breaks fall
 * at different rows and lines.
 */
#include "report/layout/page_layout.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>

#include "base/error.h"
#include "report/layout/page_flow.h"
#include "report/pdf/pdf_backend.h"
#include "report/pdf/pdf_probe.h"
#include "report/text/line_wrap.h"
#include "testing/temp_dir.h"

namespace orvanel::layout {
namespace {

using testing::probe_pdf_bytes;

std::string line_text(const Line& line) {
  std::string out;
  for (const auto& piece : line.pieces) out += piece.text;
  return out;
}

// The sizes behind the numbers in these tests: a line takes 9 points, so three lines take 27 and a
// 160-point column holds 17.
ParagraphStyle body() {
  ParagraphStyle style;
  style.size = 7.5;
  style.leading = 9;
  return style;
}

// Has single spaces between its words, so wrapped lines joined by one space must give back the
// same string.
const std::string LOREM =
    "Saturn aspects the seventh house from the Moon while Jupiter transits the "
    "ninth, which softens the strain of the Mars placement and favours an "
    "agreement between the families after the monsoon season has ended";

TEST(Metrics, EveryWinAnsiCharacterHasAGlyphWidth) {
  // A character measured as zero wide would be drawn over its neighbour.
  const FontMetrics metrics;
  for (int c = 0x20; c <= 0xFF; ++c) {
    // DEL and the five codes that WinAnsi leaves without a character have no width to check.
    if (c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) continue;
    // A single WinAnsi byte, not UTF-8, in which a lone byte above 0x7F would be invalid.
    const std::string text(1, static_cast<char>(c));
    EXPECT_GT(metrics.width(Font::HELVETICA, 10, text), 0) << c;
    EXPECT_GT(metrics.width(Font::HELVETICA_BOLD, 10, text), 0) << c;
  }
  // Widths are in thousandths of the font size: 2278 / 1000 * 10 = 22.78.
  EXPECT_NEAR(metrics.width(Font::HELVETICA, 10, "Hello"), 22.78,
              1e-9);  // AFM: 722+556+222+222+556
}

TEST(Wrapping, FillsEachLineGreedilyWithinTheWidth) {
  const FontMetrics metrics;
  for (double width : {60.0, 97.3, 150.0, 400.0}) {
    Paragraph paragraph(body());
    paragraph.text(LOREM);
    const auto lines = wrap_paragraph(paragraph, width, metrics);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string text = line_text(lines[i]);
      EXPECT_LE(lines[i].width, width + 1e-9) << text;
      // The stored width must be that of the text itself, without the space at which the line was
      // broken.
      EXPECT_NEAR(lines[i].width, metrics.width(Font::HELVETICA, 7.5, text), 1e-9);
      EXPECT_NE(text.front(), ' ');
      EXPECT_NE(text.back(), ' ');
      if (i + 1 < lines.size()) {
        // The next line's first word would not have fitted here.
        const std::string next = line_text(lines[i + 1]);
        const std::string first_word = next.substr(0, next.find(' '));
        // This is what makes the wrapping greedy: a wrapper that put one word on each line would
        // pass the other checks.
        EXPECT_GT(metrics.width(Font::HELVETICA, 7.5, text + " " + first_word), width) << text;
      }
      joined += (i ? " " : "") + text;
    }
    // Shows that no word was lost, repeated or cut at any of the widths.
    EXPECT_EQ(joined, LOREM) << width;
  }
}

TEST(Wrapping, MeasuresBoldSpansInTheBoldFontAndKeepsColours) {
  const FontMetrics metrics;
  const Color red = Color::hex(0xC0392B);
  Paragraph paragraph(body());
  paragraph.bold("Boy:").text(" WWW  wide   names", red);
  const auto lines = wrap_paragraph(paragraph, 500, metrics);
  ASSERT_EQ(lines.size(), 1u);
  // The change of font and colour splits the line into two pieces, though there is room for both.
  ASSERT_EQ(lines[0].pieces.size(), 2u);
  EXPECT_EQ(lines[0].pieces[0].font, Font::HELVETICA_BOLD);
  // The leading space stays, since it parts the second piece from "Boy:"; only the runs shrink to
  // one space.
  EXPECT_EQ(lines[0].pieces[1].text, " WWW wide names");  // white space runs collapse
  EXPECT_EQ(lines[0].pieces[1].color, red);
  EXPECT_NEAR(lines[0].pieces[1].x, metrics.width(Font::HELVETICA_BOLD, 7.5, "Boy:"), 1e-9);
  // Without this difference the position check above would pass for either font.
  EXPECT_GT(metrics.width(Font::HELVETICA_BOLD, 7.5, "Boy:"),
            metrics.width(Font::HELVETICA, 7.5, "Boy:"));
}

TEST(Wrapping, HonoursLineBreaksAndCutsOverlongWords) {
  const FontMetrics metrics;
  Paragraph paragraph(body());
  paragraph.text("first  ")
      .line_break()
      .text("  second")
      .line_break()
      .line_break()
      .text(std::string(80, 'M'));
  const auto lines = wrap_paragraph(paragraph, 100, metrics);
  // Stops the test here if it fails, because the lines are indexed next.
  ASSERT_GE(lines.size(), 5u);
  // The spaces on either side of a break are dropped, so "first  " and "  second" come out bare.
  EXPECT_EQ(line_text(lines[0]), "first");
  EXPECT_EQ(line_text(lines[1]), "second");
  // Two breaks in a row leave an empty line between them rather than merging into one.
  EXPECT_EQ(line_text(lines[2]), "");
  std::string cut;
  // An M is 0.833 of the size, about 6.25 points here, so 16 of them (99.96 points) fit in 100 and
  // the word must be cut.
  for (std::size_t i = 3; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].width, 100 + 1e-9);
    cut += line_text(lines[i]);
  }
  EXPECT_EQ(cut, std::string(80, 'M'));
}

TEST(Wrapping, AnIndentMovesTheLineAndItsContinuationsUntilTheNextBreak) {
  const FontMetrics metrics;
  Paragraph paragraph(body());
  paragraph.text("flush").line_break().indent(12).text(LOREM).line_break().text("flush again");
  const auto lines = wrap_paragraph(paragraph, 150, metrics);
  // Four lines are the first one, at least two of the long text, so that there is a continuation
  // to check, and the last.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NEAR(lines[0].pieces.front().x, 0, 1e-9);
  // Leaves out the last line, which follows the break that ends the indent.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_NEAR(lines[i].pieces.front().x, 12, 1e-9) << line_text(lines[i]);
    EXPECT_LE(lines[i].width, 150 + 1e-9);
  }
  EXPECT_EQ(line_text(lines.back()), "flush again");
  EXPECT_NEAR(lines.back().pieces.front().x, 0, 1e-9);
}

TEST(Wrapping, AnOverlongWordBreaksAfterHyphensAndSlashesBeforeBetweenLetters) {
  const FontMetrics metrics;
  struct Case {
    std::string word;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Shanti-puja-recommended-before-the-wedding",
       {"Shanti-puja-recommended-", "before-the-wedding"}},
      // A web address breaks after its slashes and before its hyphens, dots
      // and underscores, never at the end of a line's hyphen.
      {"www.example.org/remedies/gemstones/pearl",
       {"www.example.org/remedies/", "gemstones/pearl"}},
      {"https://example.org/muhurta-chintamani", {"https://example.org/muhurta", "-chintamani"}},
      {"https://www.example.org/muhurta_chintamani.html",
       {"https://www.example.org/", "muhurta_chintamani.html"}},
      {"http://jyotisha.example.in/chapter-one-of-the-muhurta-chintamani",
       {"http://jyotisha.example.in/", "chapter-one-of-the-muhurta", "-chintamani"}},
      {"https://example.org/muhurta_chintamani_chapter_six_verse_twelve.html",
       {"https://example.org/muhurta", "_chintamani_chapter_six", "_verse_twelve.html"}},
  };
  for (const Case& c : cases) {
    Paragraph paragraph(body());
    paragraph.text(c.word);
    std::vector<std::string> got;
    for (const Line& line : wrap_paragraph(paragraph, 100, metrics)) got.push_back(line_text(line));
    EXPECT_EQ(got, c.lines) << c.word;
  }
  // A part still too wide is cut between letters, after the break.
  Paragraph long_part(body());
  long_part.text("ab-" + std::string(60, 'M'));
  const auto lines = wrap_paragraph(long_part, 100, metrics);
  ASSERT_GE(lines.size(), 3u);
  // The hyphen's break is taken although some of the Ms would still fit on this line; the cutting
  // between letters starts on the next one.
  EXPECT_EQ(line_text(lines[0]), "ab-");
  // A word that fits stays whole, hyphen and all.
  Paragraph fits(body());
  fits.text("well-known");
  EXPECT_EQ(wrap_paragraph(fits, 100, metrics).size(), 1u);
}

TEST(Wrapping, ShapesWordsBeyondWinAnsiAndKeepsWinAnsiWordsStandard) {
  const FontMetrics metrics;
  const std::string text =
      "Saturn aspects \u092E\u0902\u0917\u0932 \u0926\u094B\u0937 from the Moon in "
      "\u0141\u00F3d\u017A while \u0B9A\u0bc6\u0BA9\u0BCD\u0BA9\u0BC8 favours the families";
  for (double width : {50.0, 80.0, 400.0}) {
    Paragraph paragraph(body());
    paragraph.text(text);
    const auto lines = wrap_paragraph(paragraph, width, metrics);
    std::string joined;
    for (const auto& line : lines) {
      EXPECT_LE(line.width, width + 1e-9) << line_text(line);
      double x = 0;
      for (const auto& piece : line.pieces) {
        // Pieces follow each other without a gap or an overlap, across changes between standard
        // and shaped text too.
        EXPECT_NEAR(piece.x, x, 1e-9);
        x += piece.width;
        // WinAnsi text keeps the standard font; everything else is shaped.
        const bool win_ansi = std::all_of(piece.text.begin(), piece.text.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x80;
        });
        EXPECT_EQ(piece.shaped == nullptr, win_ansi) << piece.text;
        if (piece.shaped) {
          EXPECT_NEAR(piece.width, piece.shaped->width(7.5), 1e-9);
        }
      }
      EXPECT_NEAR(line.width, x, 1e-9);
      joined += (joined.empty() ? "" : " ") + line_text(line);
    }
    // Joining with one space restores the text only if no word was cut, so each word has to fit
    // even the 50-point width.
    EXPECT_EQ(joined, text) << width;
  }
  // Needs installed fonts with Devanagari, Tamil and the Polish letters; without them this check
  // fails.
  EXPECT_TRUE(metrics.missing().empty());
}

TEST(Wrapping, CutsAnOverlongShapedWordBetweenSyllables) {
  const FontMetrics metrics;
  std::string word;
  for (int i = 0; i < 12; ++i) word += "\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F";
  for (const bool bold : {false, true}) {
    Paragraph paragraph(body());
    if (bold) {
      paragraph.bold(word);
    } else {
      paragraph.text(word);
    }
    const auto lines = wrap_paragraph(paragraph, 60, metrics);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const auto& line : lines) {
      EXPECT_LE(line.width, 60 + 1e-9);
      ASSERT_EQ(line.pieces.size(), 1u);
      ASSERT_TRUE(line.pieces[0].shaped);
      EXPECT_EQ(line.pieces[0].font, bold ? Font::HELVETICA_BOLD : Font::HELVETICA);
      // The piece names a Helvetica font even when it is shaped, so the weight of the installed
      // font's runs needs a check of its own.
      for (const auto& run : line.pieces[0].shaped->runs) EXPECT_EQ(run.run.bold, bold);
      // A line that started inside a syllable would start with its virama or vowel sign.
      const std::string& text = line.pieces[0].text;
      // The two consonants in this list stand only after a virama in the word, so a line that
      // began with one would have split a conjunct.
      for (const char* sign : {"\u094D", "\u093F", "\u0937", "\u0930"}) {
        EXPECT_FALSE(text.starts_with(sign)) << text;
      }
      joined += text;
    }
    EXPECT_EQ(joined, word);
  }
}

TEST(Wrapping, RecordsCharactersNoFontHasOnce) {
  const FontMetrics metrics;
  Paragraph paragraph(body());
  paragraph.text("\u0378a \u0937\u0378 ok").bold(" \u0379\u0378");  // U+0378, U+0379: unassigned
  const auto lines = wrap_paragraph(paragraph, 400, metrics);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(metrics.missing(), (std::vector<char32_t>{0x378, 0x379}));
}

// Everything the layout drew as text, page by page.
struct PlacedText {
  std::size_t page;
  // Points into the pages given to texts, so it is valid only while they live and stay unchanged.
  const TextOp* op;
};
std::vector<PlacedText> texts(const std::vector<PageContent>& pages) {
  std::vector<PlacedText> out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const auto& op : pages[p]) {
      if (const auto* t = std::get_if<TextOp>(&op)) out.push_back({p, t});
    }
  }
  return out;
}

DocumentInfo titled(std::string title, std::string creator) {
  DocumentInfo info;
  info.title = std::move(title);
  info.creator = std::move(creator);
  return info;
}

// Leaves a column 260 points wide and 160 high between the margins, the figures that the break
// tests count with.
PageSetup small_page() {
  PageSetup setup;
  setup.width = 300;
  setup.height = 200;
  setup.margin = 20;
  return setup;
}

TEST(TableLayout, BreaksBetweenRowsAndRepeatsTheHeader) {
  const FontMetrics metrics;
  const PageSetup setup = small_page();
  Table table({80, 180});
  table.add_row({std::string("Parameter"), std::string("Value")});
  for (int i = 0; i < 20; ++i) {
    Paragraph value(body());
    value.text("value " + std::to_string(i));
    table.add_row({std::string("row " + std::to_string(i)), std::move(value)});
  }
  table.repeat_rows(1).box(ALL_CELLS, 1, BLACK).inner_grid(ALL_CELLS, 0.25, LIGHTGREY);
  const auto pages = layout_pages({Spacer{30}, table}, setup, metrics);
  ASSERT_GE(pages.size(), 2u);

  std::vector<std::string> seen;
  std::set<std::size_t> header_pages;
  for (const auto& [page, op] : texts(pages)) {
    // The baseline less the descent is the lowest point of the text, and the baseline plus the
    // ascent its highest; both must stay inside the margins.
    EXPECT_GE(op->y - metrics.descent(op->font, op->size), setup.margin) << op->text;
    EXPECT_LE(op->y + metrics.ascent(op->font, op->size), setup.height - setup.margin);
    if (op->text == "Parameter") {
      header_pages.insert(page);
    } else if (op->text.rfind("row ", 0) == 0) {
      seen.push_back(op->text);
    }
  }
  ASSERT_EQ(seen.size(), 20u);  // every row exactly once, in order
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(seen[i], "row " + std::to_string(i));
  // The set holds page numbers, so equal sizes mean that the header was drawn on each page.
  EXPECT_EQ(header_pages.size(), pages.size());

  // Each page's part of the table gets its own outline.
  for (const auto& page : pages) {
    const auto boxes = std::count_if(page.begin(), page.end(), [](const DrawOp& op) {
      const auto* r = std::get_if<RectOp>(&op);
      // The width tells the outline apart: the box is drawn with 1 and the inner grid with 0.25.
      return r && r->stroke_width == 1;
    });
    EXPECT_EQ(boxes, 1);
  }
}

TEST(TableLayout, MergedRowSpansTheTableAndRowsTakeTheirTallestCell) {
  const FontMetrics metrics;
  // The default page is A4, so the whole table fits on one page and its positions can be compared
  // directly.
  PageSetup setup;
  Table table({60, 60, 120});
  Paragraph category(body());
  category.bold("CATEGORY WIDER THAN ITS COLUMN");
  Paragraph tall(body());
  tall.text("one").line_break().text("two").line_break().text("three");
  table.add_row({std::move(category)});
  table.add_row({std::string("a"), std::string("b"), std::move(tall)});
  table.merge_row(0)
      .background(row_range(0), Color::hex(0xECF0F1))
      .valign(ALL_CELLS, VAlign::MIDDLE)
      .padding_vertical(ALL_CELLS, 1.5, 1.5)
      .inner_grid(ALL_CELLS, 0.25, LIGHTGREY);
  const auto pages = layout_pages({table}, setup, metrics);
  ASSERT_EQ(pages.size(), 1u);

  std::vector<const TextOp*> drawn;
  std::vector<const RectOp*> fills;
  std::vector<const LineOp*> lines;
  for (const auto& op : pages[0]) {
    if (const auto* t = std::get_if<TextOp>(&op)) drawn.push_back(t);
    if (const auto* r = std::get_if<RectOp>(&op)) fills.push_back(r);
    if (const auto* l = std::get_if<LineOp>(&op)) lines.push_back(l);
  }
  // The merged cell's text stays on one line across the whole table.
  ASSERT_EQ(drawn[0]->text, "CATEGORY WIDER THAN ITS COLUMN");
  // The table has no box, so the background of row 0 is the one rectangle, as wide as all three
  // columns: 60 + 60 + 120.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0]->width, 240, 1e-9);
  // One 9-point line with 1.5 points of padding above and below it.
  const double merged_height = 9 + 3;
  EXPECT_NEAR(fills[0]->height, merged_height, 1e-9);

  // Row two is three lines tall; "a" and "b" sit in its middle.
  const double table_top = fills[0]->y + fills[0]->height;
  const double row_two_top = table_top - merged_height;
  // Three lines of 9 and the same padding make 30 points, set by the tallest cell.
  const double row_two_height = 3 * 9 + 3;
  const TextOp* a = drawn[1];
  ASSERT_EQ(a->text, "a");
  // The text reaches up by its ascent and down by its descent, so its middle lies half their
  // difference above the baseline.
  const double a_middle =
      a->y + (metrics.ascent(a->font, a->size) - metrics.descent(a->font, a->size)) / 2;
  EXPECT_NEAR(a_middle, row_two_top - row_two_height / 2, 1e-9);
  EXPECT_EQ(drawn[2]->text, "b");
  EXPECT_NEAR(drawn[2]->y, a->y, 1e-9);

  // One line between the rows; vertical rules only beside row two's cells.
  int horizontal = 0;
  for (const auto* l : lines) {
    if (l->y1 == l->y2) {
      ++horizontal;
      EXPECT_NEAR(l->y1, row_two_top, 1e-9);
    } else {
      EXPECT_LE(std::max(l->y1, l->y2), row_two_top + 1e-9);
    }
  }
  EXPECT_EQ(horizontal, 1);
  // One line between the rows and two between row two's three columns. The merged row has none of
  // its own.
  EXPECT_EQ(lines.size(), 3u);
}

TEST(TableLayout, RefusesARowTallerThanAPage) {
  const FontMetrics metrics;
  Table table({100});
  Paragraph huge(body());
  // 40 lines of 9 points make 360, more than the 160-point column, and a row can't be broken.
  for (int i = 0; i < 40; ++i) huge.text("line").line_break();
  table.add_row({std::move(huge)});
  EXPECT_THROW(layout_pages({table}, small_page(), metrics), Error);
}

TEST(ParagraphLayout, ContinuesOnTheNextPageBetweenLines) {
  const FontMetrics metrics;
  const PageSetup setup = small_page();
  ParagraphStyle notes = body();
  notes.background = Color::hex(0xFFFFE0);
  notes.border_padding = 4;
  Paragraph paragraph(notes);
  for (int i = 0; i < 40; ++i) paragraph.text("line" + std::to_string(i)).line_break();
  const auto pages = layout_pages({Spacer{50}, paragraph}, setup, metrics);
  // With 4 points of padding at each end, 152 of the column's 160 points are left for at most 16
  // lines of 9. Forty lines therefore need a third page.
  ASSERT_EQ(pages.size(), 3u);
  int next = 0;
  for (const auto& [page, op] : texts(pages)) {
    // Counting up across the pages shows that no line is lost, repeated or out of order at a
    // break.
    EXPECT_EQ(op->text, "line" + std::to_string(next++));
    EXPECT_GE(op->y - metrics.descent(op->font, op->size), setup.margin);
  }
  EXPECT_EQ(next, 40);
  for (const auto& page : pages) {
    // Every page's share of the paragraph sits on its own background, inside the margins.
    const auto* background = std::get_if<RectOp>(&page.front());
    // The background has to come first in the page's operations, or it would be painted over the
    // text.
    ASSERT_NE(background, nullptr);
    EXPECT_GE(background->y, setup.margin - 1e-9);
    EXPECT_LE(background->y + background->height, setup.height - setup.margin + 1e-9);
  }
}

TEST(ParagraphLayout, AHeadingMovesOnUnlessTwoLinesOfWhatFollowsFitBelowIt) {
  const FontMetrics metrics;
  const PageSetup setup = small_page();  // 160 points of column
  ParagraphStyle heading = body();
  heading.keep_with_next = true;
  Paragraph text(body());
  for (int i = 0; i < 6; ++i) text.text("line" + std::to_string(i)).line_break();
  // Gives the first page with a text equal to `what`, or 99, a page these small cases don't reach,
  // when there is none.
  const auto page_of = [&](const std::vector<PageContent>& pages, const std::string& what) {
    for (const auto& [page, op] : texts(pages)) {
      if (op->text == what) return page;
    }
    return std::size_t{99};
  };
  // A line at the top, since a spacer there is dropped, then a spacer that
  // leaves `room` points below it.
  const auto after = [&](double room, std::vector<Block> rest) {
    // For a room of 19 the spacer is 132 points: 9 + 132 + 19 = 160.
    std::vector<Block> blocks{Paragraph(body()).text("top"), Spacer{160 - 9 - room}};
    blocks.insert(blocks.end(), rest.begin(), rest.end());
    return layout_pages(blocks, setup, metrics);
  };
  // Room for the heading and one line: both move on together.
  const auto moved = after(19, {Paragraph(heading).text("Heading"), text});
  // The heading and one line take 18 of the 19 points, but a paragraph of six lines must show two,
  // which needs 27.
  EXPECT_EQ(page_of(moved, "Heading"), 1u);
  EXPECT_EQ(page_of(moved, "line0"), 1u);
  // Room for it, a spacer and two lines: it stays, the rest follows.
  const auto stays = after(30, {Paragraph(heading).text("Heading"), Spacer{2}, text});
  // Heading, spacer and two lines take 9 + 2 + 18 = 29 of the 30 points, so the third line is the
  // first to move on.
  EXPECT_EQ(page_of(stays, "Heading"), 0u);
  EXPECT_EQ(page_of(stays, "line1"), 0u);
  EXPECT_EQ(page_of(stays, "line2"), 1u);
  // A plain paragraph is not held back.
  const auto plain = after(19, {Paragraph(body()).text("Plain"), text});
  // The same 19 points as in the first case, so the heading's flag alone makes the difference.
  EXPECT_EQ(page_of(plain, "Plain"), 0u);

  // A table's heading row takes the next row along.
  Table table({100});
  table.add_row({std::string("Header")}).repeat_rows(1);
  for (int i = 0; i < 12; ++i) {
    table.add_row(
        {std::string(i % 4 == 0 ? "Category" + std::to_string(i) : "row" + std::to_string(i))});
    // Needs the row's real index: -1 is resolved when the layout asks, and would then mean the
    // last row of the finished table each time.
    if (i % 4 == 0) table.keep_with_next(static_cast<int>(table.rows().size()) - 1);
  }
  // Goes through the rooms point by point, so that a break would fall right behind a category row
  // for some of them if nothing kept it.
  for (double room = 10; room < 150; room += 1) {
    const auto pages = after(room, {table});
    for (int i : {4, 8}) {
      EXPECT_EQ(page_of(pages, "Category" + std::to_string(i)),
                page_of(pages, "row" + std::to_string(i + 1)))
          << room;
    }
  }
}

// Pages of the small page with a line at the top and a spacer that leaves
// `room` points of the 160-point column below it, then `rest`.
std::vector<PageContent> after_room(double room, std::vector<Block> rest) {
  const FontMetrics metrics;
  std::vector<Block> blocks{Paragraph(body()).text("top"), Spacer{160 - 9 - room}};
  blocks.insert(blocks.end(), rest.begin(), rest.end());
  return layout_pages(blocks, small_page(), metrics);
}

// The page each text starting with `prefix` is drawn on, in order.
std::vector<std::size_t> pages_of(const std::vector<PageContent>& pages,
                                  const std::string& prefix) {
  // Holds one entry for each text drawn, so a header repeated on three pages gives three.
  std::vector<std::size_t> out;
  // Looking backwards from position 0 can match only at the start, so this tests for a prefix.
  for (const auto& [page, op] : texts(pages))
    if (op->text.rfind(prefix, 0) == 0) out.push_back(page);
  return out;
}

// How many of `on` fall on each page that has any, in page order.
std::vector<std::size_t> counts_per_page(const std::vector<std::size_t>& on) {
  std::vector<std::size_t> counts;
  for (std::size_t i = 0; i < on.size(); ++i) {
    // Expects equal pages side by side, as drawing order gives them: {0, 0, 1} becomes {2, 1}. The
    // first entry opens a count, so back() is never called on an empty list.
    if (i == 0 || on[i] != on[i - 1]) counts.push_back(0);
    ++counts.back();
  }
  return counts;
}

// `rows` doesn't count the repeated header, in line with the keep rules, which count the rows
// below it.
Table numbered_table(int rows) {
  Table table({100});
  table.add_row({std::string("Header")}).repeat_rows(1);
  for (int i = 0; i < rows; ++i) table.add_row({std::string("row" + std::to_string(i))});
  return table;
}

TEST(KeepRules, ATableOfFourRowsOrFewerNeverBreaks) {
  for (const int rows : {1, 2, 4}) {
    for (double room = 5; room < 80; room += 1) {
      const auto pages = after_room(room, {numbered_table(rows)});
      const auto on = pages_of(pages, "row");
      ASSERT_EQ(on.size(), static_cast<std::size_t>(rows));
      // One count means that all the rows are on one page, whichever page that is.
      EXPECT_EQ(counts_per_page(on).size(), 1u) << rows << " rows, room " << room;
      // The header goes with them.
      EXPECT_EQ(pages_of(pages, "Header"), std::vector<std::size_t>{on.front()});
    }
  }
}

TEST(KeepRules, ALongerTableLeavesTwoRowsOnEachSideOfEveryBreak) {
  // Five rows are the fewest that may break, as 2 and 3. Thirty need 180 points for their padding
  // alone, more than a page, so they break at any room.
  for (const int rows : {5, 6, 7, 30}) {
    for (double room = 5; room < 160; room += 1) {
      const auto on = pages_of(after_room(room, {numbered_table(rows)}), "row");
      ASSERT_EQ(on.size(), static_cast<std::size_t>(rows));
      for (const std::size_t count : counts_per_page(on))
        EXPECT_GE(count, 2u) << rows << " rows, room " << room;
    }
  }
}

TEST(KeepRules, ATablesNoteStaysWithItsLastRow) {
  ParagraphStyle note = body();
  note.keep_with_previous = true;
  // Two rows move as a whole; eight may break, and then the note has to pull rows along with it.
  for (const int rows : {2, 8}) {
    for (double room = 5; room < 160; room += 1) {
      const auto pages =
          after_room(room, {numbered_table(rows), Spacer{2}, Paragraph(note).text("Note")});
      const auto on = pages_of(pages, "row");
      ASSERT_EQ(on.size(), static_cast<std::size_t>(rows));
      // The spacer between the table and its note must not part them.
      EXPECT_EQ(pages_of(pages, "Note"), std::vector<std::size_t>{on.back()})
          << rows << " rows, room " << room;
      // When the note takes the last row along, the row before it has to move too, or the last one
      // would stand alone.
      for (const std::size_t count : counts_per_page(on)) EXPECT_GE(count, 2u) << room;
    }
  }
  // A heading above a small table with a note moves on unless all of them fit.
  ParagraphStyle heading = body();
  heading.keep_with_next = true;
  for (double room = 5; room < 100; room += 1) {
    // Three rows never break, so the heading, the table and the note have to move together as one
    // group.
    const auto pages = after_room(room, {Paragraph(heading).text("Heading"), numbered_table(3),
                                         Paragraph(note).text("Note")});
    // Each list should hold a single page; equal lists mean that the heading and the note share
    // it.
    EXPECT_EQ(pages_of(pages, "Heading"), pages_of(pages, "Note")) << room;
  }
}

TEST(KeepRules, AParagraphLeavesTwoLinesOnEachSideOfABreak) {
  // Two or three lines can't be split with two on each side, so they move whole; four can break
  // only in the middle. Twenty-five take 225 points and must break.
  for (const int count : {2, 3, 4, 5, 25}) {
    Paragraph text(body());
    for (int i = 0; i < count; ++i) text.text("line" + std::to_string(i)).line_break();
    for (double room = 5; room < 160; room += 1) {
      const auto on = pages_of(after_room(room, {text}), "line");
      ASSERT_EQ(on.size(), static_cast<std::size_t>(count));
      for (const std::size_t lines : counts_per_page(on))
        EXPECT_GE(lines, 2u) << count << " lines, room " << room;
      // A heading above it stays with its first lines.
      ParagraphStyle heading = body();
      heading.keep_with_next = true;
      const auto pages = after_room(room, {Paragraph(heading).text("Heading"), text});
      // Only the first line's page counts here, since the paragraph may go on to later pages.
      EXPECT_EQ(pages_of(pages, "Heading").front(), pages_of(pages, "line").front())
          << count << " lines, room " << room;
    }
  }
}

TEST(PageLayout, RunningLinesHeadFromPageTwoFootOnEveryPageContentClearOfBoth) {
  const FontMetrics metrics;
  PageSetup setup = small_page();
  setup.running.head.push_back(Paragraph(body()).text("Running head"));
  // Gets the total as well as the page's own number, so the foot can be made only once the number
  // of pages is known.
  setup.running.foot = [](int page, int pages) {
    ParagraphStyle right = body();
    right.alignment = Align::RIGHT;
    return std::vector<Paragraph>{
        Paragraph(body()).text("Dated"),
        Paragraph(right).text(std::to_string(page) + "/" + std::to_string(pages))};
  };
  Paragraph text(body());
  for (int i = 0; i < 40; ++i) text.text("line" + std::to_string(i)).line_break();
  const auto pages = layout_pages({text}, setup, metrics);
  ASSERT_GE(pages.size(), 3u);
  const std::string count = std::to_string(pages.size());
  std::vector<std::vector<std::string>> seen(pages.size());
  // The first page has no head, so its head_y stays 0 and the checks below read page index 1.
  std::vector<double> head_y(pages.size(), 0), foot_y(pages.size(), 0);
  // Start at the opposite ends of the page, so that the first line measured replaces both.
  double lowest_line = setup.height, highest_line = 0;
  for (const auto& [page, op] : texts(pages)) {
    seen[page].push_back(op->text);
    if (op->text == "Running head") head_y[page] = op->y;
    if (op->text == "Dated") foot_y[page] = op->y;
    // Leaves out the first page, where the text may start higher because no head takes up room.
    if (op->text.rfind("line", 0) == 0 && page > 0) {
      lowest_line = std::min(lowest_line, op->y - metrics.descent(op->font, op->size));
      highest_line = std::max(highest_line, op->y + metrics.ascent(op->font, op->size));
    }
  }
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const std::string number = std::to_string(page + 1) + "/" + count;
    EXPECT_EQ(std::count(seen[page].begin(), seen[page].end(), number), 1) << page;
    EXPECT_EQ(std::count(seen[page].begin(), seen[page].end(), "Running head"), page > 0 ? 1 : 0);
    // The order of the operations is the order in which the text is read, so this checks the
    // sequence, not the position.
    EXPECT_EQ(seen[page].back(), number);  // the foot reads last
    if (page > 0) {
      EXPECT_EQ(seen[page].front(), "Running head");  // the head first
    }
    EXPECT_GE(foot_y[page] - metrics.descent(Font::HELVETICA, 7.5), setup.margin - 1e-9);
  }
  // The lines stay between the hairlines: below the head, above the foot.
  EXPECT_LT(highest_line, head_y[1] - metrics.descent(Font::HELVETICA, 7.5) - 3);
  // More than the 3 points added here must lie between the text and the foot, which leaves room
  // for the hairline.
  EXPECT_GT(lowest_line, foot_y[1] + metrics.ascent(Font::HELVETICA, 7.5) + 3);
  // The page number sits at the right edge of the column.
  for (const auto& [page, op] : texts(pages)) {
    // Matches the first page's number alone.
    if (op->text != "1/" + count) continue;
    // The right edge of the text is its x plus its width, and should be 300 - 20 = 280.
    EXPECT_NEAR(op->x + metrics.width(Font::HELVETICA, 7.5, op->text), setup.width - setup.margin,
                1e-6);
  }
}

TEST(PageLayout, TheRunningHeadsNamesShortenToTheRoomLeftOfTheTitle) {
  const FontMetrics metrics;
  ParagraphStyle right = body();
  right.alignment = Align::RIGHT;
  Paragraph text(body());
  for (int i = 0; i < 40; ++i) text.text("line" + std::to_string(i)).line_break();
  struct Case {
    std::string boy, girl;
  };
  // One long name beside a short one, then two long names, then two that fit and must stay
  // untouched.
  const Case cases[] = {
      {"Venkata Subrahmanya Lakshminarasimha Sastry", "Anna"},
      {"Venkata Subrahmanya Lakshminarasimha", "Meenakshi Sundareswari Ramalingam Iyer"},
      {"Ravi", "Sita"},
  };
  for (const Case& c : cases) {
    PageSetup setup = small_page();
    setup.running.head.push_back(
        Paragraph(body()).bold("Boy: ").shortenable(c.boy).text(" and ").bold("Girl: ").shortenable(
            c.girl));
    setup.running.head.push_back(Paragraph(right).text("Match Analysis"));
    const auto pages = layout_pages({text}, setup, metrics);
    ASSERT_GE(pages.size(), 2u);
    double names_right = 0, title_left = setup.width;
    std::string names;
    for (const auto& op : pages[1]) {
      const auto* t = std::get_if<TextOp>(&op);
      // With no foot set, what is left after the body lines are skipped is the running head.
      if (t == nullptr || t->text.rfind("line", 0) == 0) continue;
      if (t->text == "Match Analysis") {
        title_left = t->x;
      } else {
        // The pieces carry their own spaces, so joining them in drawing order gives the head as it
        // reads.
        names += t->text;
        names_right = std::max(names_right, t->x + metrics.width(t->font, t->size, t->text));
      }
    }
    // At least 12 points must stay free between the names and the title, within the rounding
    // tolerance.
    EXPECT_LE(names_right + 12, title_left + 1e-6) << c.boy;
    // Both names keep a start; only a name that was cut ends in the ellipsis.
    const std::string ellipsis = "\x85";  // WinAnsi
    EXPECT_NE(names.find("Boy: " + c.boy.substr(0, 3)), std::string::npos) << names;
    EXPECT_NE(names.find("Girl: " + c.girl.substr(0, 3)), std::string::npos) << names;
    const bool short_names = c.boy == "Ravi";
    // Compares two truths: the ellipsis is missing exactly when the names were short enough to
    // fit.
    EXPECT_EQ(names.find(ellipsis) == std::string::npos, short_names) << names;
    if (short_names) {
      EXPECT_EQ(names, "Boy: Ravi and Girl: Sita");
    }
  }
}

TEST(ParagraphLayout, LinesGrowOnlyForShapedTextThatReachesBeyondTheLeading) {
  const FontMetrics metrics;
  const PageSetup setup = small_page();
  // A deep Telugu stack between WinAnsi lines, and a short Devanagari word
  // that fits the leading as it is.
  const std::vector<std::string> texts_in = {
      "first", "second",       "\u0C36\u0C3E\u0C38\u0C4D\u0C24\u0C4D\u0C30\u0C3F",
      "third", "\u0915\u092E", "fourth"};
  Paragraph paragraph(body());
  for (const auto& text : texts_in) paragraph.text(text).line_break();
  const auto pages = layout_pages({paragraph}, setup, metrics);
  const auto ops = texts(pages);
  // One operation for each word lets an index into the input serve for the operations too.
  ASSERT_EQ(ops.size(), texts_in.size());
  const double leading = body().leading;
  const auto gap = [&](std::size_t i) { return ops[i].op->y - ops[i + 1].op->y; };
  EXPECT_NEAR(gap(0), leading, 1e-9);  // as without other scripts
  EXPECT_NEAR(gap(3), leading, 1e-9);
  EXPECT_NEAR(gap(4), leading, 1e-9);
  // Around the stack: its ink and the neighbours' Helvetica keep apart.
  const auto& stack = *ops[2].op->shaped;
  const double size = body().size;
  // Makes sure that the installed font's stack really reaches deeper than Helvetica; otherwise the
  // gaps below would prove nothing.
  EXPECT_GT(stack.descent(size), metrics.descent(Font::HELVETICA, size) + 1);
  EXPECT_GT(gap(2), leading);
  EXPECT_GT(gap(2), stack.descent(size) + metrics.ascent(Font::HELVETICA, size));
  EXPECT_GE(gap(1), leading);
  EXPECT_GT(gap(1), stack.ascent(size) + metrics.descent(Font::HELVETICA, size));
}

TEST(PdfRendering, WritesStandardFontsAndTextAsTyped) {
  const FontMetrics metrics;
  PageSetup setup;
  ParagraphStyle style = body();
  style.alignment = Align::CENTER;
  Paragraph paragraph(style);
  // The tags and the ampersand must come out as typed, since text has no markup.
  paragraph.text("Zo\u00EB & <b>M\u00FCller</b>")
      .line_break()
      .bold("\u201CRemarks\u201D \u2013 fine \u2014 \u0378\u0379 ok");  // unassigned: in no font
  const auto pages = layout_pages({paragraph}, setup, metrics);
  const auto probe = probe_pdf_bytes(render_pdf(pages, setup, titled("A title \u00E9", "Orvanel")));

  EXPECT_EQ(probe.pages, 1);
  EXPECT_NEAR(probe.page_width, mm(210), 0.01);
  EXPECT_NEAR(probe.page_height, mm(297), 0.01);
  EXPECT_EQ(probe.raw_text,
            "Zo\u00EB & <b>M\u00FCller</b> \u201CRemarks\u201D \u2013 fine \u2014 ?? ok");
  EXPECT_EQ(probe.title, "A title \u00E9");
  EXPECT_EQ(probe.creator, "Orvanel");
  std::set<std::string> fonts;
  for (const auto& font : probe.fonts) {
    fonts.insert(font.name);
    EXPECT_FALSE(font.embedded) << font.name;
  }
  // An exact match, so the two characters that no font has brought in no third font for their "?".
  EXPECT_EQ(fonts, (std::set<std::string>{"Helvetica", "Helvetica-Bold"}));

  // Centred: the first line sits in the middle of the page.
  const auto& first = probe.words.front();
  double right = first.right;
  for (const auto& w : probe.words) {
    // Words whose tops differ by less than half a point count as the first line; the rightmost of
    // them gives its end.
    if (std::abs(w.top - first.top) < 0.5) right = std::max(right, w.right);
  }
  // 105 mm is half the width of an A4 page. The tolerance of a point allows for the word boxes
  // read back from the file.
  EXPECT_NEAR((first.left + right) / 2, mm(105), 1.0);
}

TEST(PictureLayout, PagesBreakOnceAndPicturesMoveWhole) {
  const FontMetrics metrics;
  const PageSetup setup = small_page();  // a 160 pt column, 260 pt wide
  Paragraph paragraph(body());
  paragraph.text("first");
  const PictureDraw nothing = [](drawing::Surface&, const drawing::Rect&) {};
  const auto pages = layout_pages({PageBreak{}, paragraph, PageBreak{}, PageBreak{},
                                   Picture{100, nothing}, Picture{80, nothing}},
                                  setup, metrics);
  // A break on an empty page adds none; the second picture needs a page of its own.
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_EQ(pages[0].size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TextOp>(pages[0][0]));
  const double column_top = setup.height - setup.margin;
  for (std::size_t p : {1u, 2u}) {
    ASSERT_EQ(pages[p].size(), 1u) << p;
    const auto* picture = std::get_if<PictureOp>(&pages[p][0]);
    ASSERT_NE(picture, nullptr) << p;
    EXPECT_DOUBLE_EQ(picture->x, setup.margin);
    EXPECT_DOUBLE_EQ(picture->width, setup.width - 2 * setup.margin);
    // Both pictures start at the very top of their page, the second because it moved on whole
    // instead of being cut.
    EXPECT_DOUBLE_EQ(picture->y + picture->height, column_top);
    EXPECT_DOUBLE_EQ(picture->height, p == 1 ? 100 : 80);
  }
}

TEST(PdfRendering, TheInfoDictionarySaysWhatTheFileIsAndTheTrailerIdentifiesIt) {
  const FontMetrics metrics;
  const PageSetup setup;
  const auto pages = layout_pages({Paragraph(body()).text("x")}, setup, metrics);
  const auto full = [](std::string title, std::string author, std::string keywords) {
    // Starts from the title and creator and fills in the other fields, so that each one can be
    // compared on its own.
    DocumentInfo info = titled(std::move(title), "Orvanel 0.1.0");
    info.author = std::move(author);
    info.subject = "Vedic matchmaking";
    info.keywords = std::move(keywords);
    return info;
  };
  const DocumentInfo cases[] = {
      full("Match report: Zo\u00EB and Ravi", "Pandit R. Sharma", "Ashtakoota, Zo\u00EB, Ravi"),
      // Beyond WinAnsi every text goes as UTF-16, the others too.
      full("Match report: \u0930\u093E\u0939\u0941\u0932 and Priya",
           "\u092A\u0902\u0921\u093F\u0924 \u0930\u092E\u0947\u0936", "Ashtakoota, \U0001D504"),
  };
  std::set<std::string> ids;
  for (const DocumentInfo& info : cases) {
    // Renders the same content twice, so that equal documents must still get different
    // identifiers.
    for (int run = 0; run < 2; ++run) {
      const auto probe = probe_pdf_bytes(render_pdf(pages, setup, info));
      EXPECT_EQ(probe.title, info.title);
      EXPECT_EQ(probe.creator, info.creator);
      EXPECT_EQ(probe.author, info.author);
      EXPECT_EQ(probe.subject, info.subject);
      EXPECT_EQ(probe.keywords, info.keywords);
      // Two 16-byte halves, alike in a new file; no two files share one.
      EXPECT_EQ(probe.permanent_id.size(), 32u) << probe.permanent_id;  // as hex digits
      EXPECT_EQ(probe.permanent_id, probe.update_id);
      ids.insert(probe.permanent_id);
    }
  }
  // Two documents rendered twice each.
  EXPECT_EQ(ids.size(), 4u);
  // An empty text is left out rather than written empty.
  const auto bare = probe_pdf_bytes(render_pdf(pages, setup, titled("t", "")));
  EXPECT_EQ(bare.author, "");
  EXPECT_EQ(bare.keywords, "");
}

TEST(PdfRendering, PicturesDrawInTheirAreaMeasuredFromThePageTop) {
  const FontMetrics metrics;
  PageSetup setup;
  Paragraph paragraph(body());
  paragraph.text("above");
  // Filled in when the picture is drawn, so it can be read only after render_pdf has run.
  drawing::Rect given;
  const PictureDraw marker = [&given](drawing::Surface& surface, const drawing::Rect& area) {
    given = area;
    surface.text({area.x, area.y}, "Marker", {10, drawing::Weight::REGULAR, {}},
                 {drawing::HAlign::LEFT, drawing::VAlign::TOP});
  };
  const auto pages = layout_pages({paragraph, Picture{50, marker}}, setup, metrics);
  const auto probe = probe_pdf_bytes(render_pdf(pages, setup, titled("t", "Orvanel")));
  EXPECT_DOUBLE_EQ(given.x, setup.margin);
  // Here y counts downwards from the top of the page: past the margin and the one 9-point line of
  // the paragraph above.
  EXPECT_NEAR(given.y, setup.margin + body().leading, 1e-9);
  EXPECT_DOUBLE_EQ(given.height, 50);
  const auto found = probe.find("Marker");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0]->left, given.x, 0.5);
  EXPECT_NEAR(found[0]->top, given.y, 1.0);
  // The paragraph must end where the picture begins; the half point allows for the word boxes.
  EXPECT_LT(probe.find("above")[0]->bottom, found[0]->top + 0.5);
}

TEST(PdfRendering, PictureFaultsReadLikeEveryOtherFault) {
  const PictureDraw broken = [](drawing::Surface& surface, const drawing::Rect& area) {
    surface.line({area.x, area.y}, {area.right(), area.y}, {{}, -1});  // no such width
  };
  std::vector<PageContent> pages(1);
  // Built by hand, without layout_pages, so the fault can come from the rendering alone.
  pages[0].push_back(PictureOp{10, 10, 100, 100, std::make_shared<const PictureDraw>(broken)});
  try {
    render_pdf(pages, PageSetup{}, {});
    // Reached only when nothing was thrown, which must count as a failure too.
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    // Compares the start of the message and leaves the error number open.
    EXPECT_EQ(std::string(error.what()).rfind("The PDF library failed: error 0x", 0), 0u)
        << error.what();
  }
}

TEST(PdfRendering, LibharuFaultsBecomeErrors) {
  std::vector<PageContent> pages(1);
  // The font size of 0 is the fault. The operation is made directly, so no layout step stands
  // between it and the renderer.
  pages[0].push_back(TextOp{10, 10, Font::HELVETICA, 0, BLACK, "no size", nullptr});
  EXPECT_THROW(render_pdf(pages, PageSetup{}, {}), Error);
}

TEST(PdfWriting, ReplacesTheFileAndReportsTheSystemsReason) {
  const testing::TempDir scratch("orvanel_layout");
  const std::filesystem::path& dir = scratch.path();
  Paragraph paragraph(body());
  paragraph.text("hello");
  const std::string path = (dir / "out.pdf").string();
  // The old content is no PDF and far longer than the new file, so the probe can read "hello" only
  // if it was replaced as a whole.
  testing::write_file(path, std::string(100000, 'x'));
  write_pdf({paragraph}, PageSetup{}, {}, path);
  EXPECT_EQ(testing::probe_pdf_file(path).raw_text, "hello");

  // The message has to name the path as well as the system's reason, so that the user can tell
  // which file failed and why.
  const auto expect_failure = [&](const std::string& target, const std::string& reason) {
    try {
      write_pdf({paragraph}, PageSetup{}, {}, target);
      ADD_FAILURE() << "no error for " << target;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  };
  expect_failure((dir / "missing" / "out.pdf").string(), "No such file or directory");
  expect_failure(dir.string(), "Is a directory");
  if (::geteuid() != 0) {  // root writes anywhere
    const auto locked = dir / "locked";
    std::filesystem::create_directories(locked);
    // The rights are taken from the directory, because creating a file in it needs write
    // permission there.
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    expect_failure((locked / "out.pdf").string(), "Permission denied");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
}

// A write that fails half-way (here: the file size limit, as a full disk
// would) leaves the report it was to replace, and no partial file beside it.
TEST(PdfWriting, AFailedWriteKeepsTheFileItWasToReplace) {
  const testing::TempDir scratch("orvanel_keep");
  const std::filesystem::path& dir = scratch.path();
  const std::string path = (dir / "report.pdf").string();
  const std::string old_report = "%PDF- the report of the couple before";
  testing::write_file(path, old_report);
  Paragraph paragraph(body());
  paragraph.text("a report longer than the limit allows");

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Copies the saved limits and lowers only the soft one, which a process may raise again up to
  // the hard limit without special rights.
  rlimit small = saved;
  small.rlim_cur = 256;  // bytes; any PDF is longer
  // By default this signal ends the process. Ignored, it lets the write fail with an error
  // instead, so it has to be set before the limit is.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Only kept here and checked after the limit is back, so that the test's own output can't run
  // into it.
  std::string failure;
  try {
    write_pdf({paragraph}, PageSetup{}, {}, path);
  } catch (const Error& e) {
    failure = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_NE(failure.find(path), std::string::npos) << failure;
  // The system's text for a write beyond the size limit, which shows that the failure was the
  // intended one.
  EXPECT_NE(failure.find("File too large"), std::string::npos) << failure;
  EXPECT_EQ(testing::read_file(path), old_report);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    left.push_back(entry.path().filename().string());
  }
  // An exact list, so a temporary file left beside the report would fail the test.
  EXPECT_EQ(left, std::vector<std::string>{"report.pdf"});

  // Without the limit the same call replaces it.
  write_pdf({paragraph}, PageSetup{}, {}, path);
  // Shows that the limit alone stopped the first attempt and that the failure left nothing that
  // blocks a later write.
  EXPECT_EQ(testing::probe_pdf_file(path).raw_text, "a report longer than the limit allows");
}

}  // namespace
}  // namespace orvanel::layout
