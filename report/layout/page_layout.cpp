/*
 * Builds the paragraphs and tables that the layout reads, and writes the finished document. The
 * building methods append spans, rows, style commands and rules, and return the object so that
 * calls can be chained. Cell ranges and the merged and kept row numbers are stored as given and
 * turned into real indices when a query such as cell_style or is_merged asks, so -1 means the last
 * row at that moment. write_pdf runs the whole path: layout, rendering to bytes in memory, then
 * replacement of the file.
 */
#include "report/layout/page_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "base/error.h"
#include "base/file_system.h"
#include "report/layout/page_flow.h"
#include "report/pdf/pdf_backend.h"

namespace orvanel::layout {

Paragraph& Paragraph::text(std::string_view utf8, std::optional<Color> color) {
  spans_.push_back(Span{std::string(utf8), false, color, false});
  return *this;
}

Paragraph& Paragraph::bold(std::string_view utf8, std::optional<Color> color) {
  spans_.push_back(Span{std::string(utf8), true, color, false});
  return *this;
}

Paragraph& Paragraph::shortenable(std::string_view utf8) {
  Span span{std::string(utf8), false, std::nullopt, false};
  span.shortenable = true;
  spans_.push_back(std::move(span));
  return *this;
}

Paragraph& Paragraph::line_break() {
  spans_.push_back(Span{{}, false, std::nullopt, true});
  return *this;
}

Paragraph& Paragraph::indent(double points) {
  // An empty span that carries the distance alone, so it adds no text to the line.
  spans_.push_back(Span{{}, false, std::nullopt, false, points});
  return *this;
}

Table::Table(std::vector<double> column_widths) : widths_(std::move(column_widths)) {
  if (widths_.empty()) throw Error("A table needs at least one column.");
}

Table& Table::add_row(std::vector<Cell> cells) {
  // Checked before the resize below, which would silently drop the surplus cells.
  if (cells.size() > widths_.size()) throw Error("A table row has more cells than columns.");
  cells.resize(widths_.size());
  rows_.push_back(std::move(cells));
  return *this;
}

// The function is kept, not run: cell_style applies it for each cell it is asked about.
Table& Table::command(CellRange range, std::function<void(CellStyle&)> apply) {
  commands_.push_back({range, std::move(apply)});
  return *this;
}

Table& Table::background(CellRange range, Color color) {
  return command(range, [color](CellStyle& s) { s.background = color; });
}
Table& Table::text_color(CellRange range, Color color) {
  return command(range, [color](CellStyle& s) { s.text_color = color; });
}
Table& Table::font(CellRange range, Font font) {
  return command(range, [font](CellStyle& s) { s.font = font; });
}
Table& Table::font_size(CellRange range, double size) {
  return command(range, [size](CellStyle& s) { s.font_size = size; });
}
Table& Table::valign(CellRange range, VAlign align) {
  return command(range, [align](CellStyle& s) { s.valign = align; });
}
Table& Table::padding(CellRange range, CellPadding padding) {
  return command(range, [padding](CellStyle& s) { s.padding = padding; });
}
Table& Table::padding_vertical(CellRange range, double top, double bottom) {
  // Changes two sides and leaves left and right as earlier commands set them, where padding
  // replaces all four.
  return command(range, [top, bottom](CellStyle& s) {
    s.padding.top = top;
    s.padding.bottom = bottom;
  });
}
Table& Table::inner_grid(CellRange range, double width, Color color) {
  rules_.push_back({range, width, color, false});
  return *this;
}
Table& Table::box(CellRange range, double width, Color color) {
  rules_.push_back({range, width, color, true});
  return *this;
}
Table& Table::merge_row(int row) {
  merged_rows_.push_back(row);
  return *this;
}
Table& Table::keep_with_next(int row) {
  kept_rows_.push_back(row);
  return *this;
}
Table& Table::repeat_rows(int count) {
  repeat_ = std::max(0, count);
  return *this;
}

namespace {
// With 5 rows, -1 gives 4. Nothing is clamped: -7 gives -2, which matches no cell.
int resolve(int index, std::size_t count) {
  return index < 0 ? static_cast<int>(count) + index : index;
}
}  // namespace

CellRange Table::resolved(CellRange range) const {
  return {resolve(range.first_col, widths_.size()), resolve(range.first_row, rows_.size()),
          resolve(range.last_col, widths_.size()), resolve(range.last_row, rows_.size())};
}

bool Table::contains(const CellRange& range, int col, int row) const {
  const CellRange r = resolved(range);
  // Both ends belong to the range; one whose first index lies past its last holds nothing.
  return col >= r.first_col && col <= r.last_col && row >= r.first_row && row <= r.last_row;
}

bool Table::is_merged(int row) const {
  return std::any_of(merged_rows_.begin(), merged_rows_.end(),
                     [&](int merged) { return resolve(merged, rows_.size()) == row; });
}

bool Table::keeps_with_next(int row) const {
  return std::any_of(kept_rows_.begin(), kept_rows_.end(),
                     [&](int kept) { return resolve(kept, rows_.size()) == row; });
}

// The 0.0 makes the sum a double; a plain 0 would cut each partial sum to an integer.
double Table::width() const { return std::accumulate(widths_.begin(), widths_.end(), 0.0); }

// Starts from the defaults and replays the commands in the order they were added, so where two set
// the same field for a cell the later one wins.
Table::CellStyle Table::cell_style(int col, int row) const {
  CellStyle style;
  for (const auto& command : commands_) {
    if (contains(command.range, col, row)) command.apply(style);
  }
  return style;
}

std::vector<char32_t> write_pdf(const std::vector<Block>& blocks, const PageSetup& setup,
                                const DocumentInfo& info, const std::string& path) {
  // One object serves the whole call: the layout measures with it, the renderer may borrow its
  // shaper, and the characters without a font are read from it last.
  const FontMetrics metrics;
  const std::vector<PageContent> pages = layout_pages(blocks, setup, metrics);
  // The shaper that laid out shaped text has its fonts open already.
  const bool shaped = std::any_of(pages.begin(), pages.end(), [](const PageContent& page) {
    return std::any_of(page.begin(), page.end(), [](const DrawOp& op) {
      const auto* text = std::get_if<TextOp>(&op);
      return text != nullptr && text->shaped;
    });
  });
  // The bytes are complete before the file is touched, so an error in layout or rendering leaves
  // the old file alone.
  const std::string bytes = render_pdf(pages, setup, info, shaped ? &metrics.shaper() : nullptr);

  // A full disk or a broken write leaves the file that was there as it was.
  replace_file(path, bytes);
  return metrics.missing();
}

}  // namespace orvanel::layout
