#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A small flow layout over libharu: paragraphs, spacers and tables poured
// down A4 pages in one column, continuing on a new page when the column is
// full. Units are PDF points; y grows upwards from the bottom of the page.
// Text is UTF-8 and is shown in the standard fonts' WinAnsi set.
namespace orvanel::layout {

inline constexpr double POINTS_PER_MM = 72.0 / 25.4;
inline constexpr double mm(double millimetres) { return millimetres * POINTS_PER_MM; }

struct Color {
  double r = 0;
  double g = 0;
  double b = 0;

  // 0xRRGGBB.
  static constexpr Color hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color BLACK = Color::hex(0x000000);
inline constexpr Color LIGHTGREY = Color::hex(0xD3D3D3);
inline constexpr Color WHITESMOKE = Color::hex(0xF5F5F5);

// The two standard fonts the report uses; they are not embedded.
enum class Font { HELVETICA, HELVETICA_BOLD };
const char* font_name(Font font);

enum class Align { LEFT, CENTER };
enum class VAlign { TOP, MIDDLE };

struct ParagraphStyle {
  Font font = Font::HELVETICA;
  double size = 10;
  double leading = 12;  // distance between baselines
  Color color = BLACK;
  Align alignment = Align::LEFT;
  double space_after = 0;
  std::optional<Color> background;
  double border_padding = 0;  // between the background's edge and the text
};

// One run of text with its inline formatting, or a forced line break.
struct Span {
  std::string text;  // UTF-8
  bool bold = false;
  std::optional<Color> color;  // the style's colour when empty
  bool line_break = false;
};

// Text that wraps at spaces within its column (a word wider than the column
// is cut between characters). Runs of white space show as one space. The
// text is taken literally: no character has a markup meaning.
class Paragraph {
 public:
  explicit Paragraph(ParagraphStyle style) : style_(std::move(style)) {}

  Paragraph& text(std::string_view utf8, std::optional<Color> color = std::nullopt);
  Paragraph& bold(std::string_view utf8, std::optional<Color> color = std::nullopt);
  Paragraph& line_break();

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
// first `repeat_rows(n)` rows at the top of the continuation.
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
  int repeat_ = 0;
};

using Block = std::variant<Paragraph, Spacer, Table>;

// Glyph widths of the standard fonts (their AFM metrics, as libharu has them).
class FontMetrics {
 public:
  FontMetrics();
  ~FontMetrics();
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  // Width in points of WinAnsi-encoded text.
  double width(Font font, double size, std::string_view win_ansi) const;
  double ascent(Font font, double size) const;
  double descent(Font font, double size) const;  // positive, below the baseline

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One piece of a wrapped line: WinAnsi text in one font and colour, at an
// offset from the line's start.
struct LinePiece {
  std::string text;  // WinAnsi
  Font font = Font::HELVETICA;
  Color color;
  double x = 0;
  double width = 0;
};
struct Line {
  std::vector<LinePiece> pieces;
  double width = 0;
};

// Wraps a paragraph's text into lines no wider than `width` (a single glyph
// wider than that stands alone on its line).
std::vector<Line> wrap_paragraph(const Paragraph& paragraph, double width,
                                 const FontMetrics& metrics);

// What the layout puts on a page, in drawing order.
struct TextOp {
  double x = 0;
  double y = 0;  // baseline
  Font font = Font::HELVETICA;
  double size = 0;
  Color color;
  std::string text;  // WinAnsi
};
struct RectOp {
  double x = 0;
  double y = 0;  // bottom
  double width = 0;
  double height = 0;
  Color color;
  double stroke_width = 0;  // 0 fills the rectangle, otherwise outlines it
};
struct LineOp {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double width = 0;
  Color color;
};
using DrawOp = std::variant<TextOp, RectOp, LineOp>;
using PageContent = std::vector<DrawOp>;

struct PageSetup {
  double width = mm(210);
  double height = mm(297);
  double margin = mm(8);
  double frame_padding = 0;  // inside the margins, all four sides
};

// Pours the blocks down pages; always at least one page. Throws
// orvanel::Error when one table row is taller than a whole page.
std::vector<PageContent> layout_pages(const std::vector<Block>& blocks, const PageSetup& setup,
                                      const FontMetrics& metrics);

struct DocumentInfo {
  std::string title;  // UTF-8
  std::string creator;
};

// The finished PDF file's bytes. Any error that libharu reports ends the
// call with orvanel::Error.
std::string render_pdf(const std::vector<PageContent>& pages, const PageSetup& setup,
                       const DocumentInfo& info);

// Lays out, renders and writes `path` whole, replacing any file there.
// Throws orvanel::Error with the system's reason when it can't be written.
void write_pdf(const std::vector<Block>& blocks, const PageSetup& setup, const DocumentInfo& info,
               const std::string& path);

}  // namespace orvanel::layout
