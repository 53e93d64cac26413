#include "report/page_layout.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <system_error>
#include <type_traits>

#include "base/error.h"
#include "base/text.h"
#include "report/win_ansi.h"

namespace orvanel::layout {

const char* font_name(Font font) {
  return font == Font::HELVETICA_BOLD ? "Helvetica-Bold" : "Helvetica";
}

// ---------------------------------------------------------------------------
// libharu, reached only through this wrapper.

namespace {

struct HaruFault {
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

// libharu calls this from C code, so it must not throw: it keeps the first
// fault and the wrapper raises it once the call has returned.
void record_haru_fault(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) noexcept {
  auto* fault = static_cast<HaruFault*>(user_data);
  if (fault->error == HPDF_OK) {
    fault->error = error_no;
    fault->detail = detail_no;
  }
}

std::string hex_code(unsigned long value) {
  std::array<char, 16> buffer{};
  auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16).ptr;
  return "0x" + std::string(buffer.data(), end);
}

std::string describe_fault(HPDF_STATUS error, HPDF_STATUS detail) {
  std::string what;
  switch (error) {
    case HPDF_FAILD_TO_ALLOC_MEM:
      what = "out of memory";
      break;
    case HPDF_FILE_IO_ERROR:
    case HPDF_FILE_OPEN_ERROR:
      what = std::generic_category().message(static_cast<int>(detail));
      break;
    default:
      what = "error " + hex_code(error) + ", detail " + std::to_string(detail);
  }
  return "The PDF library failed: " + what + ".";
}

class HaruDoc {
 public:
  HaruDoc() : doc_(HPDF_New(record_haru_fault, &fault_)) {
    if (doc_ == nullptr) throw Error("The PDF library could not start: out of memory.");
  }
  ~HaruDoc() { HPDF_Free(doc_); }
  HaruDoc(const HaruDoc&) = delete;
  HaruDoc& operator=(const HaruDoc&) = delete;

  HPDF_Doc get() const { return doc_; }

  // Every libharu call goes through one of these.
  void check() const {
    if (fault_.error != HPDF_OK) raise(fault_.error, fault_.detail);
  }
  void ok(HPDF_STATUS status) const {
    if (status != HPDF_OK && fault_.error == HPDF_OK) raise(status, HPDF_GetErrorDetail(doc_));
    if (fault_.error != HPDF_OK) raise(fault_.error, fault_.detail);
  }
  template <class Handle>
  requires std::is_pointer_v<Handle> Handle ok(Handle handle)
  const {
    if (handle == nullptr && fault_.error == HPDF_OK)
      raise(HPDF_GetError(doc_), HPDF_GetErrorDetail(doc_));
    if (fault_.error != HPDF_OK) raise(fault_.error, fault_.detail);
    return handle;
  }

  HPDF_Font font(Font which) const {
    return ok(HPDF_GetFont(doc_, font_name(which), "WinAnsiEncoding"));
  }

 private:
  [[noreturn]] static void raise(HPDF_STATUS error, HPDF_STATUS detail) {
    throw Error(describe_fault(error, detail));
  }

  HaruFault fault_;  // declared first: the document reports into it
  HPDF_Doc doc_;
};

constexpr double EPSILON = 1e-9;

}  // namespace

struct FontMetrics::Impl {
  HaruDoc doc;
  HPDF_Font regular = doc.font(Font::HELVETICA);
  HPDF_Font bold = doc.font(Font::HELVETICA_BOLD);

  HPDF_Font get(Font font) const { return font == Font::HELVETICA_BOLD ? bold : regular; }
};

FontMetrics::FontMetrics() : impl_(std::make_unique<Impl>()) {}
FontMetrics::~FontMetrics() = default;

double FontMetrics::width(Font font, double size, std::string_view win_ansi) const {
  if (win_ansi.empty()) return 0;
  HPDF_TextWidth measured =
      HPDF_Font_TextWidth(impl_->get(font), reinterpret_cast<const HPDF_BYTE*>(win_ansi.data()),
                          static_cast<HPDF_UINT>(win_ansi.size()));
  impl_->doc.check();
  return measured.width * size / 1000.0;
}

double FontMetrics::ascent(Font font, double size) const {
  const HPDF_INT ascent = HPDF_Font_GetAscent(impl_->get(font));
  impl_->doc.check();
  return ascent * size / 1000.0;
}

double FontMetrics::descent(Font font, double size) const {
  const HPDF_INT descent = HPDF_Font_GetDescent(impl_->get(font));
  impl_->doc.check();
  return -descent * size / 1000.0;
}

// ---------------------------------------------------------------------------
// Blocks.

Paragraph& Paragraph::text(std::string_view utf8, std::optional<Color> color) {
  spans_.push_back(Span{std::string(utf8), false, color, false});
  return *this;
}

Paragraph& Paragraph::bold(std::string_view utf8, std::optional<Color> color) {
  spans_.push_back(Span{std::string(utf8), true, color, false});
  return *this;
}

Paragraph& Paragraph::line_break() {
  spans_.push_back(Span{{}, false, std::nullopt, true});
  return *this;
}

Table::Table(std::vector<double> column_widths) : widths_(std::move(column_widths)) {
  if (widths_.empty()) throw Error("A table needs at least one column.");
}

Table& Table::add_row(std::vector<Cell> cells) {
  if (cells.size() > widths_.size()) throw Error("A table row has more cells than columns.");
  cells.resize(widths_.size());
  rows_.push_back(std::move(cells));
  return *this;
}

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
Table& Table::repeat_rows(int count) {
  repeat_ = std::max(0, count);
  return *this;
}

namespace {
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
  return col >= r.first_col && col <= r.last_col && row >= r.first_row && row <= r.last_row;
}

bool Table::is_merged(int row) const {
  return std::any_of(merged_rows_.begin(), merged_rows_.end(),
                     [&](int merged) { return resolve(merged, rows_.size()) == row; });
}

double Table::width() const { return std::accumulate(widths_.begin(), widths_.end(), 0.0); }

Table::CellStyle Table::cell_style(int col, int row) const {
  CellStyle style;
  for (const auto& command : commands_) {
    if (contains(command.range, col, row)) command.apply(style);
  }
  return style;
}

// ---------------------------------------------------------------------------
// Wrapping.

namespace {

struct Fragment {
  std::string text;  // WinAnsi, no spaces
  Font font;
  Color color;
};

struct Word {
  std::vector<Fragment> fragments;
};

struct Item {
  enum Kind { WORD, SPACE, BREAK } kind = WORD;
  Word word;       // WORD
  Fragment space;  // SPACE: " " in its run's font and colour
};

std::vector<Item> tokenize(const Paragraph& paragraph) {
  const ParagraphStyle& style = paragraph.style();
  std::vector<Item> items;
  bool in_word = false;
  for (const Span& span : paragraph.spans()) {
    if (span.line_break) {
      items.push_back(Item{Item::BREAK, {}, {}});
      in_word = false;
      continue;
    }
    const Font font = span.bold ? Font::HELVETICA_BOLD : style.font;
    const Color color = span.color.value_or(style.color);
    for (char c : to_win_ansi(span.text)) {
      if (c == ' ') {
        if (items.empty() || items.back().kind != Item::SPACE) {
          items.push_back(Item{Item::SPACE, {}, Fragment{" ", font, color}});
        }
        in_word = false;
        continue;
      }
      if (!in_word) {
        items.push_back(Item{Item::WORD, {}, {}});
        in_word = true;
      }
      auto& fragments = items.back().word.fragments;
      if (fragments.empty() || fragments.back().font != font ||
          !(fragments.back().color == color)) {
        fragments.push_back(Fragment{{}, font, color});
      }
      fragments.back().text += c;
    }
  }
  return items;
}

class LineBuilder {
 public:
  LineBuilder(double width, const FontMetrics& metrics, double size)
      : width_(width), metrics_(metrics), size_(size) {}

  double measure(const Fragment& f) const { return metrics_.width(f.font, size_, f.text); }
  double measure(const Word& w) const {
    double total = 0;
    for (const auto& f : w.fragments) total += measure(f);
    return total;
  }
  bool empty() const { return current_.pieces.empty(); }
  double room() const { return width_ - current_.width; }

  void append(const Fragment& f) {
    const double w = measure(f);
    auto& pieces = current_.pieces;
    if (!pieces.empty() && pieces.back().font == f.font && pieces.back().color == f.color) {
      pieces.back().text += f.text;
      pieces.back().width += w;
    } else {
      pieces.push_back(LinePiece{f.text, f.font, f.color, current_.width, w});
    }
    current_.width += w;
  }

  // A word too wide for a whole line is cut between characters.
  void append_cut(const Word& word) {
    for (const auto& fragment : word.fragments) {
      for (char c : fragment.text) {
        Fragment one{std::string(1, c), fragment.font, fragment.color};
        if (!empty() && measure(one) > room() + EPSILON) finish();
        append(one);
      }
    }
  }

  void finish() {
    lines_.push_back(std::move(current_));
    current_ = Line{};
  }

  std::vector<Line> take() {
    if (!empty()) finish();
    return std::move(lines_);
  }

 private:
  double width_;
  const FontMetrics& metrics_;
  double size_;
  Line current_;
  std::vector<Line> lines_;
};

}  // namespace

std::vector<Line> wrap_paragraph(const Paragraph& paragraph, double width,
                                 const FontMetrics& metrics) {
  const std::vector<Item> items = tokenize(paragraph);
  LineBuilder lines(width, metrics, paragraph.style().size);
  const Fragment* pending_space = nullptr;
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::BREAK:
        lines.finish();
        pending_space = nullptr;
        break;
      case Item::SPACE:
        if (!lines.empty()) pending_space = &item.space;
        break;
      case Item::WORD: {
        const double word_width = lines.measure(item.word);
        const double space_width = pending_space ? lines.measure(*pending_space) : 0;
        if (!lines.empty() && space_width + word_width > lines.room() + EPSILON) {
          lines.finish();
          pending_space = nullptr;
        }
        if (pending_space) lines.append(*pending_space);
        pending_space = nullptr;
        if (word_width > lines.room() + EPSILON) {
          lines.append_cut(item.word);
        } else {
          for (const auto& f : item.word.fragments) lines.append(f);
        }
        break;
      }
    }
  }
  return lines.take();
}

// ---------------------------------------------------------------------------
// Pouring blocks down the pages.

namespace {

constexpr double TEXT_CELL_LEADING = 1.2;  // line height of plain text cells, per point of size

// Distance from the top of a line box to the baseline that centres the
// font's ascent and descent in the box.
double baseline_offset(const FontMetrics& metrics, Font font, double size, double leading) {
  const double ascent = metrics.ascent(font, size);
  const double descent = metrics.descent(font, size);
  return (leading - (ascent + descent)) / 2 + ascent;
}

double aligned_x(Align align, double left, double width, double content_width) {
  return align == Align::CENTER ? left + (width - content_width) / 2 : left;
}

void emit_line(PageContent& page, const Line& line, double x, double baseline, double size) {
  for (const auto& piece : line.pieces) {
    page.push_back(TextOp{x + piece.x, baseline, piece.font, size, piece.color, piece.text});
  }
}

// A laid-out paragraph, placed as a whole or by line ranges.
struct WrappedParagraph {
  const ParagraphStyle* style;
  std::vector<Line> lines;
  double width;  // of the text column

  double height(std::size_t count) const {
    if (count == 0) return 0;
    return count * style->leading + 2 * style->border_padding;
  }

  // Lines [first, last) with their top edge at `top`.
  void draw(PageContent& page, const FontMetrics& metrics, double left, double top,
            std::size_t first, std::size_t last) const {
    if (first >= last) return;
    const double pad = style->border_padding;
    if (style->background) {
      const double h = height(last - first);
      page.push_back(RectOp{left, top - h, width + 2 * pad, h, *style->background, 0});
    }
    const double offset = baseline_offset(metrics, style->font, style->size, style->leading);
    for (std::size_t i = first; i < last; ++i) {
      const double line_top = top - pad - (i - first) * style->leading;
      const double x = aligned_x(style->alignment, left + pad, width, lines[i].width);
      emit_line(page, lines[i], x, line_top - offset, style->size);
    }
  }
};

WrappedParagraph wrap(const Paragraph& paragraph, double outer_width, const FontMetrics& metrics) {
  const double width = outer_width - 2 * paragraph.style().border_padding;
  return {&paragraph.style(), wrap_paragraph(paragraph, width, metrics), width};
}

// The content of one table cell, ready to draw in its box.
struct CellContent {
  std::optional<WrappedParagraph> paragraph;
  std::vector<std::string> text_lines;  // WinAnsi
  Table::CellStyle style;
  double x = 0;  // left edge of the cell
  double width = 0;

  double content_height() const {
    if (paragraph) return paragraph->height(paragraph->lines.size());
    return text_lines.size() * style.font_size * TEXT_CELL_LEADING;
  }
  double height() const { return content_height() + style.padding.top + style.padding.bottom; }
};

std::vector<std::string> split_text_lines(const std::string& utf8) {
  std::vector<std::string> lines;
  for (const std::string_view line : split_lines(utf8)) lines.push_back(to_win_ansi(line));
  return lines;
}

class Flow {
 public:
  Flow(const PageSetup& setup, const FontMetrics& metrics)
      : metrics_(metrics),
        left_(setup.margin + setup.frame_padding),
        width_(setup.width - 2 * left_),
        top_(setup.height - setup.margin - setup.frame_padding),
        bottom_(setup.margin + setup.frame_padding) {
    new_page();
  }

  void add(const Paragraph& paragraph) {
    const ParagraphStyle& style = paragraph.style();
    const WrappedParagraph wrapped = wrap(paragraph, width_, metrics_);
    std::size_t next = 0;
    while (next < wrapped.lines.size()) {
      const double room = y_ - bottom_ - 2 * style.border_padding;
      std::size_t fit = room < style.leading - EPSILON
                            ? 0
                            : static_cast<std::size_t>((room + EPSILON) / style.leading);
      if (fit == 0) {
        if (!page_empty_) {
          new_page();
          continue;
        }
        fit = 1;  // a page too short for one line still shows it
      }
      const std::size_t last = std::min(wrapped.lines.size(), next + fit);
      wrapped.draw(page(), metrics_, left_, y_, next, last);
      y_ -= wrapped.height(last - next);
      page_empty_ = false;
      next = last;
    }
    y_ -= style.space_after;
  }

  void add(const Spacer& spacer) {
    if (!page_empty_) y_ -= spacer.height;
  }

  void add(const Table& table);

  std::vector<PageContent> take() { return std::move(pages_); }

 private:
  PageContent& page() { return pages_.back(); }

  void new_page() {
    pages_.emplace_back();
    y_ = top_;
    page_empty_ = true;
  }

  std::vector<CellContent> row_cells(const Table& table, std::size_t row, double table_left) const;
  void draw_part(const Table& table, const std::vector<std::size_t>& rows,
                 const std::vector<std::vector<CellContent>>& cells,
                 const std::vector<double>& heights, double table_left);

  const FontMetrics& metrics_;
  double left_;
  double width_;
  double top_;
  double bottom_;
  double y_ = 0;
  bool page_empty_ = true;
  std::vector<PageContent> pages_;
};

std::vector<CellContent> Flow::row_cells(const Table& table, std::size_t row,
                                         double table_left) const {
  const auto& widths = table.column_widths();
  const auto& cells = table.rows()[row];
  const bool merged = table.is_merged(static_cast<int>(row));
  std::vector<CellContent> out;
  double x = table_left;
  for (std::size_t col = 0; col < widths.size(); ++col) {
    CellContent content;
    content.style = table.cell_style(static_cast<int>(col), static_cast<int>(row));
    content.x = x;
    content.width = merged ? table.width() : widths[col];
    const double inner = content.width - content.style.padding.left - content.style.padding.right;
    if (const auto* paragraph = std::get_if<Paragraph>(&cells[col])) {
      content.paragraph = wrap(*paragraph, inner, metrics_);
    } else if (const auto* text = std::get_if<std::string>(&cells[col])) {
      content.text_lines = split_text_lines(*text);
    }
    out.push_back(std::move(content));
    if (merged) break;
    x += widths[col];
  }
  return out;
}

void Flow::add(const Table& table) {
  const std::size_t row_count = table.rows().size();
  if (row_count == 0) return;
  const double table_left = left_ + (width_ - table.width()) / 2;  // centred in the column

  std::vector<std::vector<CellContent>> cells;
  std::vector<double> heights;
  for (std::size_t row = 0; row < row_count; ++row) {
    cells.push_back(row_cells(table, row, table_left));
    double h = 0;
    for (const auto& cell : cells.back()) h = std::max(h, cell.height());
    if (h > top_ - bottom_ + EPSILON) {
      throw Error("A table row is too tall to fit on a page.");
    }
    heights.push_back(h);
  }

  // repeat_rows() keeps the count at zero or more.
  const std::size_t repeat = std::min(static_cast<std::size_t>(table.repeated_rows()), row_count);
  double repeat_height = 0;
  for (std::size_t row = 0; row < repeat; ++row) repeat_height += heights[row];

  // Keep the repeated rows together with at least one row after them.
  const double opening = repeat_height + (repeat < row_count ? heights[repeat] : 0);
  if (!page_empty_ && opening > y_ - bottom_ + EPSILON) new_page();

  std::vector<std::size_t> part;
  for (std::size_t row = 0; row < row_count; ++row) {
    if (heights[row] > y_ - bottom_ + EPSILON && !part.empty()) {
      draw_part(table, part, cells, heights, table_left);
      new_page();
      part.clear();
      if (row >= repeat && repeat_height + heights[row] <= top_ - bottom_ + EPSILON) {
        for (std::size_t r = 0; r < repeat; ++r) {
          part.push_back(r);
          y_ -= heights[r];
        }
      }
    }
    part.push_back(row);
    y_ -= heights[row];
    page_empty_ = false;
  }
  draw_part(table, part, cells, heights, table_left);
}

void Flow::draw_part(const Table& table, const std::vector<std::size_t>& rows,
                     const std::vector<std::vector<CellContent>>& cells,
                     const std::vector<double>& heights, double table_left) {
  // Row tops on this page: the part ends where y_ now stands.
  double part_height = 0;
  for (std::size_t row : rows) part_height += heights[row];
  std::vector<double> tops;
  double top = y_ + part_height;
  for (std::size_t row : rows) {
    tops.push_back(top);
    top -= heights[row];
  }

  PageContent& out = page();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const auto& cell : cells[rows[i]]) {
      if (cell.style.background) {
        out.push_back(RectOp{cell.x, tops[i] - heights[rows[i]], cell.width, heights[rows[i]],
                             *cell.style.background, 0});
      }
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double row_height = heights[rows[i]];
    for (const auto& cell : cells[rows[i]]) {
      const auto& pad = cell.style.padding;
      const double free = row_height - pad.top - pad.bottom - cell.content_height();
      double content_top = tops[i] - pad.top;
      if (cell.style.valign == VAlign::MIDDLE) content_top -= free / 2;
      const double inner_left = cell.x + pad.left;
      if (cell.paragraph) {
        cell.paragraph->draw(out, metrics_, inner_left, content_top, 0,
                             cell.paragraph->lines.size());
        continue;
      }
      const double size = cell.style.font_size;
      const double leading = size * TEXT_CELL_LEADING;
      const double offset = baseline_offset(metrics_, cell.style.font, size, leading);
      for (std::size_t l = 0; l < cell.text_lines.size(); ++l) {
        if (cell.text_lines[l].empty()) continue;
        out.push_back(TextOp{inner_left, content_top - l * leading - offset, cell.style.font, size,
                             cell.style.text_color, cell.text_lines[l]});
      }
    }
  }

  const auto& widths = table.column_widths();
  std::vector<double> edges{table_left};
  for (double w : widths) edges.push_back(edges.back() + w);
  for (bool boxes : {false, true}) {
    for (const auto& rule : table.rules()) {
      if (rule.box != boxes) continue;
      const CellRange range = table.resolved(rule.range);
      const int c0 = std::max(0, range.first_col);
      const int c1 = std::min(static_cast<int>(widths.size()) - 1, range.last_col);
      if (c0 > c1) continue;
      std::vector<std::size_t> inside;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(rows[i]);
        if (row >= range.first_row && row <= range.last_row) inside.push_back(i);
      }
      if (inside.empty()) continue;
      const auto first_col = static_cast<std::size_t>(c0);  // 0 <= c0 <= c1 here
      const auto last_col = static_cast<std::size_t>(c1);
      const double x0 = edges[first_col];
      const double x1 = edges[last_col + 1];
      if (rule.box) {
        const double y_top = tops[inside.front()];
        const double y_bottom = tops[inside.back()] - heights[rows[inside.back()]];
        out.push_back(RectOp{x0, y_bottom, x1 - x0, y_top - y_bottom, rule.color, rule.width});
        continue;
      }
      for (std::size_t k = 0; k < inside.size(); ++k) {
        const std::size_t i = inside[k];
        const double y_top = tops[i];
        const double y_bottom = y_top - heights[rows[i]];
        if (k + 1 < inside.size()) {
          out.push_back(LineOp{x0, y_bottom, x1, y_bottom, rule.width, rule.color});
        }
        if (table.is_merged(static_cast<int>(rows[i]))) continue;
        for (std::size_t c = first_col; c < last_col; ++c) {
          out.push_back(
              LineOp{edges[c + 1], y_top, edges[c + 1], y_bottom, rule.width, rule.color});
        }
      }
    }
  }
}

}  // namespace

std::vector<PageContent> layout_pages(const std::vector<Block>& blocks, const PageSetup& setup,
                                      const FontMetrics& metrics) {
  Flow flow(setup, metrics);
  for (const Block& block : blocks) {
    std::visit([&](const auto& b) { flow.add(b); }, block);
  }
  return flow.take();
}

// ---------------------------------------------------------------------------
// Rendering and writing.

namespace {

HPDF_Date creation_date_now() {
  const auto now = std::chrono::system_clock::now();
  const auto days = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date{days};
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(now - days)};
  HPDF_Date d{};
  d.year = static_cast<int>(date.year());
  d.month = static_cast<int>(static_cast<unsigned>(date.month()));
  d.day = static_cast<int>(static_cast<unsigned>(date.day()));
  d.hour = static_cast<int>(time.hours().count());
  d.minutes = static_cast<int>(time.minutes().count());
  d.seconds = static_cast<int>(time.seconds().count());
  d.ind = 'Z';
  return d;
}

}  // namespace

std::string render_pdf(const std::vector<PageContent>& pages, const PageSetup& setup,
                       const DocumentInfo& info) {
  HaruDoc doc;
  doc.ok(HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL));
  // Info strings are written as PDFDocEncoding, which agrees with WinAnsi on
  // the accented letters.
  doc.ok(HPDF_SetInfoAttr(doc.get(), HPDF_INFO_TITLE, to_win_ansi(info.title).c_str()));
  doc.ok(HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, to_win_ansi(info.creator).c_str()));
  doc.ok(HPDF_SetInfoDateAttr(doc.get(), HPDF_INFO_CREATION_DATE, creation_date_now()));
  const HPDF_Font regular = doc.font(Font::HELVETICA);
  const HPDF_Font bold = doc.font(Font::HELVETICA_BOLD);

  for (const PageContent& content : pages) {
    HPDF_Page page = doc.ok(HPDF_AddPage(doc.get()));
    doc.ok(HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(setup.width)));
    doc.ok(HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(setup.height)));
    doc.ok(HPDF_Page_SetLineCap(page, HPDF_PROJECTING_SCUARE_END));
    const auto f = [](double v) { return static_cast<HPDF_REAL>(v); };
    bool in_text = false;
    const auto leave_text = [&] {
      if (in_text) doc.ok(HPDF_Page_EndText(page));
      in_text = false;
    };
    for (const DrawOp& op : content) {
      if (const auto* text = std::get_if<TextOp>(&op)) {
        if (!in_text) doc.ok(HPDF_Page_BeginText(page));
        in_text = true;
        doc.ok(HPDF_Page_SetFontAndSize(page, text->font == Font::HELVETICA_BOLD ? bold : regular,
                                        f(text->size)));
        doc.ok(HPDF_Page_SetRGBFill(page, f(text->color.r), f(text->color.g), f(text->color.b)));
        doc.ok(HPDF_Page_TextOut(page, f(text->x), f(text->y), text->text.c_str()));
      } else if (const auto* rect = std::get_if<RectOp>(&op)) {
        leave_text();
        const Color& c = rect->color;
        if (rect->stroke_width > 0) {
          doc.ok(HPDF_Page_SetLineWidth(page, f(rect->stroke_width)));
          doc.ok(HPDF_Page_SetRGBStroke(page, f(c.r), f(c.g), f(c.b)));
          doc.ok(
              HPDF_Page_Rectangle(page, f(rect->x), f(rect->y), f(rect->width), f(rect->height)));
          doc.ok(HPDF_Page_Stroke(page));
        } else {
          doc.ok(HPDF_Page_SetRGBFill(page, f(c.r), f(c.g), f(c.b)));
          doc.ok(
              HPDF_Page_Rectangle(page, f(rect->x), f(rect->y), f(rect->width), f(rect->height)));
          doc.ok(HPDF_Page_Fill(page));
        }
      } else if (const auto* line = std::get_if<LineOp>(&op)) {
        leave_text();
        const Color& c = line->color;
        doc.ok(HPDF_Page_SetLineWidth(page, f(line->width)));
        doc.ok(HPDF_Page_SetRGBStroke(page, f(c.r), f(c.g), f(c.b)));
        doc.ok(HPDF_Page_MoveTo(page, f(line->x1), f(line->y1)));
        doc.ok(HPDF_Page_LineTo(page, f(line->x2), f(line->y2)));
        doc.ok(HPDF_Page_Stroke(page));
      }
    }
    leave_text();
  }

  doc.ok(HPDF_SaveToStream(doc.get()));
  const HPDF_UINT32 size = HPDF_GetStreamSize(doc.get());
  doc.check();
  std::string bytes(size, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    HPDF_UINT32 chunk = static_cast<HPDF_UINT32>(bytes.size() - filled);
    const HPDF_STATUS status =
        HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data() + filled), &chunk);
    if (status != HPDF_OK && status != HPDF_STREAM_EOF) doc.ok(status);
    if (chunk == 0) break;
    filled += chunk;
  }
  bytes.resize(filled);
  return bytes;
}

void write_pdf(const std::vector<Block>& blocks, const PageSetup& setup, const DocumentInfo& info,
               const std::string& path) {
  const FontMetrics metrics;
  const std::string bytes = render_pdf(layout_pages(blocks, setup, metrics), setup, info);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw Error("Can't create the file " + path + ": " + std::strerror(errno));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int cause = written ? errno : write_errno;
    std::remove(path.c_str());  // a half-written PDF is no use to anyone
    throw Error("Can't write the file " + path + ": " + std::strerror(cause));
  }
}

}  // namespace orvanel::layout
