#include "report/layout/page_flow.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/text.h"
#include "report/text/line_wrap.h"

namespace orvanel::layout {
namespace {

constexpr double TEXT_CELL_LEADING = 1.2;  // line height of plain text cells, per point of size
constexpr double INK_GAP = 0.05;  // kept between a grown line's ink and the next line, per point

// How far a line's shaped text reaches above and below its baseline.
struct Ink {
  double ascent = 0;
  double descent = 0;
};

Ink ink_of(const script::ShapedText* shaped, double size) {
  if (shaped == nullptr) return {};
  return {shaped->ascent(size), shaped->descent(size)};
}

Ink ink_of(const Line& line, double size) {
  Ink most;
  for (const auto& piece : line.pieces) {
    const Ink ink = ink_of(piece.shaped.get(), size);
    most = {std::max(most.ascent, ink.ascent), std::max(most.descent, ink.descent)};
  }
  return most;
}

// The boxes of lines set in one font and size, each `leading` tall with the
// font's ascent and descent centred in it. A line whose shaped text reaches
// beyond its box (below-base stacks run deep) grows by as much and a little
// gap, so no two lines' ink touches. A line without shaped text grows by
// exactly nothing, so it lies where it always has.
class LineBoxes {
 public:
  LineBoxes() = default;
  LineBoxes(const TextMetrics& metrics, Font font, double size, double leading,
            const std::vector<Ink>& inks)
      : leading_(leading) {
    const double ascent = metrics.ascent(font, size);
    const double descent = metrics.descent(font, size);
    offset_ = (leading - (ascent + descent)) / 2 + ascent;
    const double gap = INK_GAP * size;
    const auto growth = [gap](double ink, double room) {
      return ink > room ? ink + gap - room : 0.0;
    };
    for (const Ink& ink : inks) {
      growth_.push_back({growth(ink.ascent, offset_), growth(ink.descent, leading - offset_)});
    }
  }

  // What lines [first, last) grew by in all.
  double grown(std::size_t first, std::size_t last) const {
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += growth_[i].above + growth_[i].below;
    return sum;
  }
  // Down from the top of line `first` to the top of line `i`, which is also
  // the height of the lines between.
  double top(std::size_t first, std::size_t i) const {
    return static_cast<double>(i - first) * leading_ + grown(first, i);
  }
  // Line `i`'s baseline, its box's top edge at `line_top`.
  double baseline(double line_top, std::size_t i) const {
    return line_top - growth_[i].above - offset_;
  }

 private:
  struct Growth {
    double above = 0;
    double below = 0;
  };
  double leading_ = 0;
  double offset_ = 0;
  std::vector<Growth> growth_;
};

double aligned_x(Align align, double left, double width, double content_width) {
  switch (align) {
    case Align::CENTER:
      return left + (width - content_width) / 2;
    case Align::RIGHT:
      return left + width - content_width;
    case Align::LEFT:
      break;
  }
  return left;
}

void emit_line(PageContent& page, const Line& line, double x, double baseline, double size) {
  for (const auto& piece : line.pieces) {
    page.push_back(
        TextOp{x + piece.x, baseline, piece.font, size, piece.color, piece.text, piece.shaped});
  }
}

// A laid-out paragraph, placed as a whole or by line ranges.
struct WrappedParagraph {
  const ParagraphStyle* style;
  std::vector<Line> lines;
  double width;  // of the text column
  LineBoxes boxes;

  // Of lines [first, last).
  double height(std::size_t first, std::size_t last) const {
    if (first >= last) return 0;
    return boxes.top(first, last) + 2 * style->border_padding;
  }

  // Lines [first, last) with their top edge at `top`.
  void draw(PageContent& page, double left, double top, std::size_t first, std::size_t last) const {
    if (first >= last) return;
    const double pad = style->border_padding;
    if (style->background) {
      const double h = height(first, last);
      page.push_back(RectOp{left, top - h, width + 2 * pad, h, *style->background, 0});
    }
    for (std::size_t i = first; i < last; ++i) {
      const double line_top = top - pad - boxes.top(first, i);
      const double x = aligned_x(style->alignment, left + pad, width, lines[i].width);
      emit_line(page, lines[i], x, boxes.baseline(line_top, i), style->size);
    }
  }
};

WrappedParagraph wrap(const Paragraph& paragraph, double outer_width, const TextMetrics& metrics) {
  const ParagraphStyle& style = paragraph.style();
  const double width = outer_width - 2 * style.border_padding;
  std::vector<Line> lines = wrap_paragraph(paragraph, width, metrics);
  std::vector<Ink> inks;
  for (const Line& line : lines) inks.push_back(ink_of(line, style.size));
  LineBoxes boxes(metrics, style.font, style.size, style.leading, inks);
  return {&style, std::move(lines), width, std::move(boxes)};
}

// The content of one table cell, ready to draw in its box.
struct CellContent {
  std::optional<WrappedParagraph> paragraph;
  std::vector<PieceText> text_lines;
  LineBoxes text_boxes;  // of text_lines
  Table::CellStyle style;
  double x = 0;  // left edge of the cell
  double width = 0;

  double content_height() const {
    if (paragraph) return paragraph->height(0, paragraph->lines.size());
    return static_cast<double>(text_lines.size()) * style.font_size * TEXT_CELL_LEADING +
           text_boxes.grown(0, text_lines.size());
  }
  double height() const { return content_height() + style.padding.top + style.padding.bottom; }
};

std::vector<PieceText> split_text_lines(const std::string& utf8, Font font,
                                        const TextMetrics& metrics) {
  std::vector<PieceText> lines;
  for (const std::string_view line : split_lines(utf8)) {
    lines.push_back(piece_text(line, font, metrics));
  }
  return lines;
}

// Tables of this many rows (below their repeated ones) or fewer never break;
// every break leaves at least MIN_SPLIT rows, or lines, on each side.
constexpr std::size_t SMALL_TABLE_ROWS = 4;
constexpr std::size_t MIN_SPLIT = 2;

constexpr double RUNNING_GAP = 3;  // between a running line and its hairline, and on to the content
constexpr double RUNNING_RULE = 0.25;
constexpr double HEAD_GAP = 12;    // between the head's paragraphs
constexpr double UNWRAPPED = 1e9;  // a width no line reaches

class Flow {
 public:
  Flow(const PageSetup& setup, const TextMetrics& metrics)
      : metrics_(metrics),
        running_(setup.running),
        left_(setup.margin + setup.frame_padding),
        width_(setup.width - 2 * left_),
        top_(setup.height - setup.margin - setup.frame_padding),
        frame_bottom_(setup.margin + setup.frame_padding) {
    head_ = running_.head;
    if (head_.size() > 1) {
      double others = 0;
      for (std::size_t i = 1; i < head_.size(); ++i)
        others = std::max(others, line_width(head_[i]));
      head_.front() = shortened(head_.front(), width_ - others - HEAD_GAP);
    }
    head_band_ = band_height(head_);
    if (running_.foot) foot_band_ = band_height(running_.foot(1, 1));
    bottom_ = frame_bottom_ + foot_band_;
    new_page();
  }

  // Each block in turn; a heading first makes sure that what follows it
  // starts on the same page.
  void add_all(const std::vector<Block>& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (const auto* paragraph = std::get_if<Paragraph>(&blocks[i]);
          paragraph != nullptr && paragraph->style().keep_with_next && !page_empty_) {
        const WrappedParagraph wrapped = wrap(*paragraph, width_, metrics_);
        const double need = wrapped.height(0, wrapped.lines.size()) +
                            paragraph->style().space_after + lead_height(blocks, i + 1);
        if (need > y_ - bottom_ + EPSILON) new_page();
      }
      if (const auto* table = std::get_if<Table>(&blocks[i])) {
        add(*table, notes_height(blocks, i + 1));
        continue;
      }
      std::visit([&](const auto& b) { add(b); }, blocks[i]);
    }
  }

  // The running lines on every page, now that the pages are counted.
  void add_running_lines() {
    const int pages = static_cast<int>(pages_.size());
    for (int i = 0; i < pages; ++i) {
      PageContent& out = pages_[static_cast<std::size_t>(i)];
      if (i > 0 && head_band_ > 0) {
        // First on the page, so that it reads first.
        PageContent head;
        const double h = draw_band(head, head_, top_);
        const double rule = top_ - h - RUNNING_GAP;
        head.push_back(LineOp{left_, rule, left_ + width_, rule, RUNNING_RULE, LIGHTGREY});
        out.insert(out.begin(), head.begin(), head.end());
      }
      if (foot_band_ > 0) {
        const std::vector<Paragraph> foot = running_.foot(i + 1, pages);
        const double h = band_height(foot) - 2 * RUNNING_GAP;
        draw_band(out, foot, frame_bottom_ + h);
        const double rule = frame_bottom_ + h + RUNNING_GAP;
        out.push_back(LineOp{left_, rule, left_ + width_, rule, RUNNING_RULE, LIGHTGREY});
      }
    }
  }

  void add(const Paragraph& paragraph) {
    const ParagraphStyle& style = paragraph.style();
    const WrappedParagraph wrapped = wrap(paragraph, width_, metrics_);
    std::size_t next = 0;
    while (next < wrapped.lines.size()) {
      const std::size_t left = wrapped.lines.size() - next;
      std::size_t fit = lines_that_fit(wrapped, next);
      if (fit < left) {
        // No line left alone on either side of the break.
        std::size_t kept = std::min(fit, left >= MIN_SPLIT ? left - MIN_SPLIT : 0);
        if (kept < MIN_SPLIT) kept = 0;
        if (kept == 0 && page_empty_) kept = std::max<std::size_t>(fit, 1);
        fit = kept;
      }
      if (fit == 0) {
        new_page();
        continue;
      }
      const std::size_t last = next + fit;
      wrapped.draw(page(), left_, y_, next, last);
      y_ -= wrapped.height(next, last);
      page_empty_ = false;
      next = last;
    }
    y_ -= style.space_after;
  }

  void add(const Spacer& spacer) {
    if (!page_empty_) y_ -= spacer.height;
  }

  void add(const Table& table) { add(table, 0); }
  void add(const Table& table, double notes);

  void add(const PageBreak&) {
    if (!page_empty_) new_page();
  }

  void add(const Picture& picture) {
    if (!page_empty_ && picture.height > y_ - bottom_ + EPSILON) new_page();
    y_ -= picture.height;
    page().push_back(PictureOp{left_, y_, width_, picture.height,
                               std::make_shared<const PictureDraw>(picture.draw)});
    page_empty_ = false;
  }

  std::vector<PageContent> take() { return std::move(pages_); }

 private:
  PageContent& page() { return pages_.back(); }

  void new_page() {
    pages_.emplace_back();
    y_ = pages_.size() > 1 ? top_ - head_band_ : top_;
    page_empty_ = true;
  }

  // The widest of the paragraph's lines, set without wrapping.
  double line_width(const Paragraph& paragraph) const {
    double widest = 0;
    for (const Line& line : wrap_paragraph(paragraph, UNWRAPPED, metrics_))
      widest = std::max(widest, line.width);
    return widest;
  }

  // The paragraph with its shortenable spans cut, the longest first, until
  // it is at most `room` wide (or they are all gone).
  Paragraph shortened(const Paragraph& paragraph, double room) const {
    std::vector<Span> spans = paragraph.spans();
    std::vector<bool> cut(spans.size(), false);
    const auto build = [&] {
      Paragraph out(paragraph.style());
      for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& span = spans[i];
        const std::string text = span.text + (cut[i] ? "\u2026" : "");
        if (span.line_break) {
          out.line_break();
        } else if (span.indent > 0) {
          out.indent(span.indent);
        } else if (span.shortenable) {
          out.shortenable(text);
        } else if (span.bold) {
          out.bold(text, span.color);
        } else {
          out.text(text, span.color);
        }
      }
      return out;
    };
    const auto characters = [](const std::string& text) {
      return std::count_if(text.begin(), text.end(), [](char c) {
        return !is_utf8_continuation(static_cast<unsigned char>(c));
      });
    };
    Paragraph out = build();
    while (line_width(out) > room + EPSILON) {
      std::size_t longest = spans.size();
      for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!spans[i].shortenable || spans[i].text.empty()) continue;
        if (longest == spans.size() || characters(spans[i].text) > characters(spans[longest].text))
          longest = i;
      }
      if (longest == spans.size()) break;
      std::string& text = spans[longest].text;
      std::size_t end = text.size() - 1;
      while (end > 0 && is_utf8_continuation(static_cast<unsigned char>(text[end]))) --end;
      text.resize(end);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      cut[longest] = true;
      out = build();
    }
    return out;
  }

  // The tallest of the paragraphs and the gaps around the hairline; 0 for none.
  double band_height(const std::vector<Paragraph>& line) const {
    double h = 0;
    for (const Paragraph& p : line) {
      const WrappedParagraph wrapped = wrap(p, width_, metrics_);
      h = std::max(h, wrapped.height(0, wrapped.lines.size()));
    }
    return h > 0 ? h + 2 * RUNNING_GAP : 0;
  }

  double draw_band(PageContent& out, const std::vector<Paragraph>& line, double top) const {
    double h = 0;
    for (const Paragraph& p : line) {
      const WrappedParagraph wrapped = wrap(p, width_, metrics_);
      wrapped.draw(out, left_, top, 0, wrapped.lines.size());
      h = std::max(h, wrapped.height(0, wrapped.lines.size()));
    }
    return h;
  }

  // How much of the page the start of blocks[i] needs: two lines of a
  // paragraph (all of one of three lines or fewer), a table's repeated rows and the row after them,
  // a whole picture; spacers before it count too.
  double lead_height(const std::vector<Block>& blocks, std::size_t i) const {
    double spacers = 0;
    for (; i < blocks.size(); ++i) {
      const Block& block = blocks[i];
      if (const auto* spacer = std::get_if<Spacer>(&block)) {
        spacers += spacer->height;
        continue;
      }
      if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
        const WrappedParagraph wrapped = wrap(*paragraph, width_, metrics_);
        // Two lines, or all of one too short to split.
        const std::size_t lines = wrapped.lines.size();
        return spacers + wrapped.height(0, lines < 2 * MIN_SPLIT ? lines : MIN_SPLIT);
      }
      if (const auto* table = std::get_if<Table>(&block)) {
        const double table_left = left_ + (width_ - table->width()) / 2;
        const std::size_t count = table->rows().size();
        const std::size_t repeat =
            std::min(count, static_cast<std::size_t>(table->repeated_rows()));
        // A small table goes whole, with its notes; a longer one needs two
        // rows below its repeated ones.
        const bool whole = count - repeat <= SMALL_TABLE_ROWS;
        const std::size_t rows = whole ? count : repeat + MIN_SPLIT;
        double h = whole ? notes_height(blocks, i + 1) : 0;
        for (std::size_t row = 0; row < rows; ++row) {
          double row_height = 0;
          for (const auto& cell : row_cells(*table, row, table_left))
            row_height = std::max(row_height, cell.height());
          h += row_height;
        }
        return spacers + h;
      }
      if (const auto* picture = std::get_if<Picture>(&block)) return spacers + picture->height;
      return 0;  // a page break
    }
    return 0;
  }

  // The notes that follow a table, with the spacers before them; 0 for none.
  double notes_height(const std::vector<Block>& blocks, std::size_t i) const {
    double spacers = 0;
    double h = 0;
    for (; i < blocks.size(); ++i) {
      if (const auto* spacer = std::get_if<Spacer>(&blocks[i])) {
        spacers += spacer->height;
        continue;
      }
      const auto* paragraph = std::get_if<Paragraph>(&blocks[i]);
      if (paragraph == nullptr || !paragraph->style().keep_with_previous) break;
      const WrappedParagraph wrapped = wrap(*paragraph, width_, metrics_);
      h += spacers + wrapped.height(0, wrapped.lines.size()) + paragraph->style().space_after;
      spacers = 0;
    }
    return h;
  }

  // How many of the paragraph's lines from `next` fit in the rest of the page.
  std::size_t lines_that_fit(const WrappedParagraph& wrapped, std::size_t next) const {
    const ParagraphStyle& style = *wrapped.style;
    const double room = y_ - bottom_ - 2 * style.border_padding;
    std::size_t fit = room < style.leading - EPSILON
                          ? 0
                          : static_cast<std::size_t>((room + EPSILON) / style.leading);
    fit = std::min(fit, wrapped.lines.size() - next);
    // Lines that grew for their shaped text take more of the room.
    while (fit > 0 && wrapped.boxes.grown(next, next + fit) > 0 &&
           wrapped.boxes.top(next, next + fit) > room + EPSILON)
      --fit;
    return fit;
  }

  std::vector<CellContent> row_cells(const Table& table, std::size_t row, double table_left) const;
  void draw_part(const Table& table, const std::vector<std::size_t>& rows,
                 const std::vector<std::vector<CellContent>>& cells,
                 const std::vector<double>& heights, double table_left);

  const TextMetrics& metrics_;
  const RunningLines& running_;
  std::vector<Paragraph> head_;  // the running head, fitted to its room
  double left_;
  double width_;
  double top_;
  double frame_bottom_;
  double bottom_ = 0;  // above the running foot
  double head_band_ = 0;
  double foot_band_ = 0;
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
      content.text_lines = split_text_lines(*text, content.style.font, metrics_);
      const double size = content.style.font_size;
      std::vector<Ink> inks;
      for (const PieceText& line : content.text_lines)
        inks.push_back(ink_of(line.shaped.get(), size));
      content.text_boxes =
          LineBoxes(metrics_, content.style.font, size, size * TEXT_CELL_LEADING, inks);
    }
    out.push_back(std::move(content));
    if (merged) break;
    x += widths[col];
  }
  return out;
}

void Flow::add(const Table& table, double notes) {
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
  const bool whole = row_count - repeat <= SMALL_TABLE_ROWS;

  // Where to break before `end`, the first row that does not fit, when the
  // page's part began at `start`; `start` itself moves the part on whole.
  const auto break_before = [&](std::size_t start, std::size_t end) {
    if (whole) return start;
    std::size_t cut = std::min(end, row_count - MIN_SPLIT);
    // A heading row takes the row after it along.
    while (cut > start && table.keeps_with_next(static_cast<int>(cut) - 1)) --cut;
    return cut >= std::max(start, repeat) + MIN_SPLIT ? cut : start;
  };

  std::size_t start = 0;
  bool continued = false;
  while (start < row_count) {
    std::vector<std::size_t> part;
    double room = y_ - bottom_;
    if (continued && start >= repeat &&
        repeat_height + heights[start] <= top_ - bottom_ + EPSILON) {
      for (std::size_t r = 0; r < repeat; ++r) part.push_back(r);
      room -= repeat_height;
    }
    std::size_t end = start;
    double used = 0;
    while (end < row_count) {
      const double need = heights[end] + (end + 1 == row_count ? notes : 0);
      if (used + need > room + EPSILON) break;
      used += heights[end];
      ++end;
    }
    if (end < row_count) {
      std::size_t cut = break_before(start, end);
      if (cut == start && !page_empty_) {
        new_page();
        continue;
      }
      // A page that can't keep the rules takes what fits, at least a row.
      if (cut == start) cut = std::max(end, start + 1);
      end = cut;
    }
    for (std::size_t row = start; row < end; ++row) part.push_back(row);
    for (std::size_t i = 0; i < part.size(); ++i) y_ -= heights[part[i]];
    page_empty_ = false;
    draw_part(table, part, cells, heights, table_left);
    start = end;
    if (start < row_count) {
      new_page();
      continued = true;
    }
  }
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
        cell.paragraph->draw(out, inner_left, content_top, 0, cell.paragraph->lines.size());
        continue;
      }
      const double size = cell.style.font_size;
      for (std::size_t l = 0; l < cell.text_lines.size(); ++l) {
        const PieceText& line = cell.text_lines[l];
        if (line.text.empty()) continue;
        const double line_top = content_top - cell.text_boxes.top(0, l);
        out.push_back(TextOp{inner_left, cell.text_boxes.baseline(line_top, l), cell.style.font,
                             size, cell.style.text_color, line.text, line.shaped});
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
                                      const TextMetrics& metrics) {
  Flow flow(setup, metrics);
  flow.add_all(blocks);
  flow.add_running_lines();
  return flow.take();
}

}  // namespace orvanel::layout
