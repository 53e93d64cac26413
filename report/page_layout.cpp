/*
 * Holds the content of a report as callers build it, and writes the finished PDF to disk.
 * Paragraph and Table only record what they are given; style commands, rules and merged rows are
 * stored unresolved and worked out when the layout asks through cell_style(), resolved() and
 * is_merged(). write_pdf() runs the whole job: it lays out the pages, renders them to bytes in
 * memory, writes those to a temporary file and renames that over the target.
 */
#include "report/page_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <system_error>

#include "base/error.h"
#include "report/page_flow.h"
#include "report/pdf_backend.h"

namespace orvanel::layout {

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
  // Fills a short row with empty cells, so the layout can index any row by column. The check above
  // means this never cuts cells off.
  cells.resize(widths_.size());
  rows_.push_back(std::move(cells));
  return *this;
}

Table& Table::command(CellRange range, std::function<void(CellStyle&)> apply) {
  // Commands are replayed in call order, so where ranges overlap the later call wins, and only for
  // the fields it sets.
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
  // Leaves the left and right padding as earlier commands set them, while padding() replaces all
  // four sides.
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
  // The layout converts the count to an unsigned type, where a negative one would turn into a huge
  // number of rows.
  repeat_ = std::max(0, count);
  return *this;
}

namespace {
int resolve(int index, std::size_t count) {
  // With 5 rows, -1 gives 4 and -7 gives -2. Nothing is clamped, so callers must cope with an
  // index outside the table.
  return index < 0 ? static_cast<int>(count) + index : index;
}
}  // namespace

CellRange Table::resolved(CellRange range) const {
  // Counts the rows present at the time of the call. A range ending at -1 can thus be given before
  // the rows are added and still reach the last one.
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

namespace {

// A new, empty file beside `target` that no other writer uses, opened for
// writing; its name goes to `temporary`.
std::FILE* create_beside(const std::filesystem::path& target, std::filesystem::path& temporary) {
  static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device entropy;
  // `sizeof` counts the closing zero and the upper bound is inclusive, so 37 - 2 = 35 is the index
  // of the last character.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof DIGITS - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = ".";
    for (int i = 0; i < 8; ++i) suffix += DIGITS[pick(entropy)];
    temporary = target;
    // A target of report.pdf becomes, for example, report.pdf.k3x9a0bq.part.
    temporary += suffix + ".part";
    // "x": fails when the name is taken instead of sharing the file.
    if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx")) return file;
    // Only a taken name is worth another try. Any other cause would most likely recur, and errno
    // is left for the caller's message.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

std::vector<char32_t> write_pdf(const std::vector<Block>& blocks, const PageSetup& setup,
                                const DocumentInfo& info, const std::string& path) {
  const FontMetrics metrics;
  // Layout and rendering finish before any file is created, so an error thrown by either leaves
  // nothing on disk.
  const std::vector<PageContent> pages = layout_pages(blocks, setup, metrics);
  // The shaper that laid out shaped text has its fonts open already.
  const bool shaped = std::any_of(pages.begin(), pages.end(), [](const PageContent& page) {
    return std::any_of(page.begin(), page.end(), [](const DrawOp& op) {
      const auto* text = std::get_if<TextOp>(&op);
      return text != nullptr && text->shaped;
    });
  });
  const std::string bytes = render_pdf(pages, setup, info, shaped ? &metrics.shaper() : nullptr);

  // The report goes to a file of its own in the same folder and replaces the
  // old one only once it is complete: a full disk or a broken write then
  // leaves the file that was there as it was.
  const std::filesystem::path target(path);
  std::error_code ignored;
  // A target that does not exist yet also sets the error code, but is then simply not a directory,
  // so the code can be ignored.
  if (!target.has_filename() || std::filesystem::is_directory(target, ignored)) {
    throw Error("Can't create the file " + path + ": " + std::strerror(EISDIR));
  }
  std::filesystem::path temporary;
  std::FILE* file = create_beside(target, temporary);
  if (file == nullptr) {
    throw Error("Can't create the file " + path + ": " + std::strerror(errno));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved at once, because fclose() may change errno.
  const int write_errno = errno;
  // fclose() writes out what is still buffered, so a full disk may show up only here, even after
  // fwrite() reported success.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int cause = written ? errno : write_errno;
    std::remove(temporary.string().c_str());
    throw Error("Can't write the file " + path + ": " + std::strerror(cause));
  }
  std::error_code renamed;
  // The overload with an error code does not throw for a failed rename, which leaves the chance to
  // remove the temporary file first.
  std::filesystem::rename(temporary, path, renamed);
  if (renamed) {
    std::remove(temporary.string().c_str());
    throw Error("Can't write the file " + path + ": " + renamed.message());
  }
  // Has to come from the same metrics object that laid out the pages.
  return metrics.missing();
}

}  // namespace orvanel::layout
