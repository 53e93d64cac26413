#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/layout/drawing.h"

// A small flow layout: paragraphs, spacers and tables poured down A4 pages
// in one column, continuing on a new page when the column is full. Units are
// PDF points; y grows upwards from the bottom of the page. Text is UTF-8:
// words in the WinAnsi set are shown in the standard fonts, any other word in
// an installed font that has its characters.
//
// The work is done in three steps, each in its own file: line_wrap.h breaks
// text into lines by the real font metrics, page_flow.h pours the blocks
// into pages of drawing operations (drawing.h), and pdf_backend.h draws
// those into the PDF file.
namespace orvanel::layout {

enum class Align { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, MIDDLE };

struct ParagraphStyle {
  Font font = Font::HELVETICA;
  double size = 10;
  double leading = 12;  // distance between baselines, more where shaped text needs it
  Color color = BLACK;
  Align alignment = Align::LEFT;
  double space_after = 0;
  std::optional<Color> background;
  double border_padding = 0;  // between the background's edge and the text
  // A heading: it moves to the next page unless the first two lines (or
  // rows) of what follows fit below it.
  bool keep_with_next = false;
  // A table's note: it stays on the page of the table's last row, which
  // moves on with it when both don't fit.
  bool keep_with_previous = false;
};

// One run of text with its inline formatting, or a forced line break.
struct Span {
  std::string text;  // UTF-8
  bool bold = false;
  std::optional<Color> color;  // the style's colour when empty
  bool line_break = false;
  // Moves the line's start, and that of the lines it wraps onto, this far
  // right, until the next line break.
  double indent = 0;
  // A name that may lose its end to "…" where its line must be kept short.
  bool shortenable = false;
};

// Text that wraps at spaces within its column (a word wider than the column
// breaks after its hyphens, slashes and underscores, a web address after its
// slashes and before its hyphens, dots and underscores, and a part still too
// wide between characters). A paragraph that continues on the next page
// leaves at least two lines on each side of the break. Runs of white space
// show as one space. The text is taken literally: no character has a markup
// meaning.
class Paragraph {
 public:
  explicit Paragraph(ParagraphStyle style) : style_(std::move(style)) {}

  Paragraph& text(std::string_view utf8, std::optional<Color> color = std::nullopt);
  Paragraph& bold(std::string_view utf8, std::optional<Color> color = std::nullopt);
  // Text that a running line shortens with "…" when it has too little room.
  Paragraph& shortenable(std::string_view utf8);
  Paragraph& line_break();
  // Indents the current line and its continuations by `points`.
  Paragraph& indent(double points);

  const ParagraphStyle& style() const { return style_; }
  const std::vector<Span>& spans() const { return spans_; }

 private:
  ParagraphStyle style_;
  std::vector<Span> spans_;
};

struct Spacer {
  double height = 0;
};

// Inclusive cell range; a negative index counts from the end (-1 is the last
// column or row), as in the range "all cells" = {0, 0, -1, -1}.
struct CellRange {
  int first_col = 0;
  int first_row = 0;
  int last_col = -1;
  int last_row = -1;
};
inline constexpr CellRange ALL_CELLS{};
inline constexpr CellRange row_range(int row) { return {0, row, -1, row}; }

// A cell holds nothing, one line of plain text (drawn in the table's font,
// size and text colour for that cell), or a paragraph (which keeps its own
// style and wraps at the cell's width less its padding).
using Cell = std::variant<std::monostate, std::string, Paragraph>;

struct CellPadding {
  double top = 3;
  double bottom = 3;
  double left = 6;
  double right = 6;
};

// Columns of fixed width, centred in the column; each row is as tall as its
// tallest cell. A table that does not fit breaks between rows, repeating its
// first `repeat_rows(n)` rows at the top of the continuation. A table of at
// most four rows below those moves on whole; a longer one keeps at least two
// of them on each side of a break.
class Table {
 public:
  explicit Table(std::vector<double> column_widths);

  Table& add_row(std::vector<Cell> cells);  // missing trailing cells are empty

  Table& background(CellRange range, Color color);
  Table& text_color(CellRange range, Color color);
  Table& font(CellRange range, Font font);
  Table& font_size(CellRange range, double size);
  Table& inner_grid(CellRange range, double width, Color color);
  Table& box(CellRange range, double width, Color color);
  Table& valign(CellRange range, VAlign align);
  Table& padding(CellRange range, CellPadding padding);
  Table& padding_vertical(CellRange range, double top, double bottom);
  // The row's cells become one cell across the full width, showing the
  // content of its first cell.
  Table& merge_row(int row);
  Table& repeat_rows(int count);
  // A heading row: the table breaks before it rather than leave it last on
  // a page.
  Table& keep_with_next(int row);

  // Resolved per-cell settings, for the layout.
  struct CellStyle {
    std::optional<Color> background;
    Color text_color = BLACK;
    Font font = Font::HELVETICA;
    double font_size = 10;
    VAlign valign = VAlign::TOP;
    CellPadding padding;
  };
  struct Rule {
    CellRange range;
    double width = 0;
    Color color;
    bool box = false;  // the outline of the range; otherwise the lines inside it
  };

  const std::vector<double>& column_widths() const { return widths_; }
  const std::vector<std::vector<Cell>>& rows() const { return rows_; }
  const std::vector<Rule>& rules() const { return rules_; }
  bool is_merged(int row) const;
  bool keeps_with_next(int row) const;
  int repeated_rows() const { return repeat_; }
  double width() const;
  CellStyle cell_style(int col, int row) const;
  // The range with its negative indices counted from this table's ends.
  CellRange resolved(CellRange range) const;

 private:
  struct StyleCommand {
    CellRange range;
    std::function<void(CellStyle&)> apply;
  };
  Table& command(CellRange range, std::function<void(CellStyle&)> apply);
  bool contains(const CellRange& range, int col, int row) const;

  std::vector<double> widths_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<StyleCommand> commands_;
  std::vector<Rule> rules_;
  std::vector<int> merged_rows_;
  std::vector<int> kept_rows_;
  int repeat_ = 0;
};

// Continues on a new page, unless the current one is still empty.
struct PageBreak {};

// A drawing across the column, of a fixed height: it moves to the next page
// whole when the rest of this one is too short.
struct Picture {
  double height = 0;
  PictureDraw draw;
};

using Block = std::variant<Paragraph, Spacer, Table, PageBreak, Picture>;

// Lines at the top of every page but the first and at the foot of every
// page, each a row of paragraphs drawn over the frame's width at the same
// height (aligned by their styles), with a hairline between them and the
// content. The content keeps clear of them. The head's first paragraph is
// kept to the room the others leave it: its shortenable spans, the longest
// first, lose their ends to "…" until it fits.
struct RunningLines {
  std::vector<Paragraph> head;  // from page 2 on
  // Page numbers from 1.
  std::function<std::vector<Paragraph>(int page, int pages)> foot;
};

struct PageSetup : PageSize {
  double margin = mm(8);
  double frame_padding = 0;  // inside the margins, all four sides
  RunningLines running;
};

// Lays out, renders and writes `path` whole, replacing any file there only
// once the new one is complete, and returns the characters no installed font
// has (printed as "?"), each once, in order of first appearance. Throws
// orvanel::Error with the system's reason when it can't be written; the old
// file is then left as it was.
std::vector<char32_t> write_pdf(const std::vector<Block>& blocks, const PageSetup& setup,
                                const DocumentInfo& info, const std::string& path);

}  // namespace orvanel::layout
