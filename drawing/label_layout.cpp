/*
 * Turns a list of labels into positions and sizes inside a convex shape, without drawing them.
 * fit_labels walks down the trial sizes. For each one try_size measures the labels once, then
 * tries row counts and heights, and fill_rows either places the whole list or rejects the trial.
 * The first size with an accepted trial wins; if there is none, fit_labels builds a single row
 * itself at the last size tried.
 */
#include "drawing/label_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace orvanel::drawing {

namespace {

// Slack in surface units, so that rounding does not reject a row or block exactly as large as its
// room.
constexpr double EPSILON = 1e-9;
constexpr int POSITIONS = 32;         // trial heights of the block in the shape
constexpr double STEP = 0.94;         // from one trial size to the next
constexpr double BELOW_FLOOR = 0.25;  // the last resort, as a share of the floor

struct Measured {
  TextStyle style;
  std::vector<TextMetrics> metrics;
  double ascent = 0;
  double descent = 0;
  double gap = 0;
};

// metrics[i] belongs to labels[i]. The ascent and descent are the maxima over all labels, so every
// row gets the same height and its labels share a baseline.
Measured measure_all(const Surface& surface, const std::vector<std::string>& labels,
                     const LabelRules& rules, double size) {
  Measured m;
  m.style = {size, rules.weight, rules.color};
  m.gap = rules.gap * size;
  for (const auto& label : labels) {
    m.metrics.push_back(surface.measure(label, m.style));
    m.ascent = std::max(m.ascent, m.metrics.back().ascent);
    m.descent = std::max(m.descent, m.metrics.back().descent);
  }
  return m;
}

// Fills `rows` rows from `top` down, at most `per_row` labels each; nothing
// when some label is left over or does not fit.
std::optional<std::vector<PlacedText>> fill_rows(const Polygon& region,
                                                 const std::vector<std::string>& labels,
                                                 const Measured& m, double top, int rows,
                                                 std::size_t per_row, double pitch) {
  std::vector<PlacedText> placed;
  std::size_t next = 0;
  for (int row = 0; row < rows; ++row) {
    const double row_top = top + row * pitch;
    // The band has the common row height, so a label with a smaller ascent or descent stays within
    // it too.
    const auto span = band_span(region, row_top, row_top + m.ascent + m.descent);
    if (!span) return std::nullopt;
    const std::size_t first = next;
    double width = 0;
    while (next < labels.size() && next - first < per_row) {
      const double wanted = width + (next > first ? m.gap : 0) + m.metrics[next].width;
      if (wanted > span->width() + EPSILON) break;
      width = wanted;
      ++next;
    }
    // A row without a label rejects the trial, whether the next label is too wide or none are
    // left. Four labels in three rows at two per row give 2, 2, 0 and fail here.
    if (next == first) return std::nullopt;
    double x = span->left + (span->width() - width) / 2;
    const double baseline = row_top + m.ascent;
    for (std::size_t i = first; i < next; ++i) {
      const TextMetrics& t = m.metrics[i];
      placed.push_back(
          {labels[i], {x, baseline}, m.style, {x, baseline - t.ascent, t.width, t.height()}});
      x += t.width + m.gap;
    }
  }
  if (next != labels.size()) return std::nullopt;
  return placed;
}

std::optional<std::vector<PlacedText>> try_size(const Surface& surface, const Polygon& region,
                                                const std::vector<std::string>& labels,
                                                const LabelRules& rules, double size) {
  const Measured m = measure_all(surface, labels, rules, size);
  const Rect area = bounds(region);
  const double focus = centroid(region).y;
  const double row_height = m.ascent + m.descent;
  const double pitch = row_height * rules.leading;
  const std::size_t count = labels.size();
  // Fewest rows first; within a row count, rows of even length before rows
  // filled greedily, which suits shapes that narrow.
  for (std::size_t rows = 1; rows <= count; ++rows) {
    // Leading counts between rows but not after the last: three rows of height 10 at pitch 11.5
    // take 33.
    const double block = (rows - 1) * pitch + row_height;
    if (block > area.height + EPSILON) break;
    // Rounds up, so nine labels in two rows allow five per row.
    const std::size_t even = (count + rows - 1) / rows;
    for (const std::size_t per_row : {even, count}) {
      std::optional<std::vector<PlacedText>> best;
      double best_distance = std::numeric_limits<double>::infinity();
      for (int k = 0; k <= POSITIONS; ++k) {
        // Runs from the top of the bounds to the lowest place where the block still ends within
        // them.
        const double top = area.y + (area.height - block) * k / POSITIONS;
        auto placed = fill_rows(region, labels, m, top, static_cast<int>(rows), per_row, pitch);
        const double distance = std::abs(top + block / 2 - focus);
        // The strict comparison keeps the higher of two equally distant blocks.
        if (placed && distance < best_distance) {
          best = std::move(placed);
          best_distance = distance;
        }
      }
      if (best) return best;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<PlacedText> fit_labels(const Surface& surface, const Polygon& region,
                                   const std::vector<std::string>& labels,
                                   const LabelRules& rules) {
  // Written as a negation so that a NaN size is refused as well.
  if (labels.empty() || !(rules.largest_size > 0)) return {};
  const double floor = std::min(rules.smallest_size, rules.largest_size);
  // The second term keeps the limit above zero when the floor is zero or negative; otherwise
  // shrinking by a factor would hardly end.
  const double last = std::max(floor * BELOW_FLOOR, rules.largest_size * 1e-3);
  double size = rules.largest_size;
  for (;;) {
    if (auto placed = try_size(surface, region, labels, rules, size)) return *placed;
    // Tested after the trial, so the size that reaches the limit is still tried and is the one the
    // single row below uses.
    if (size <= last) break;
    const double next = size * STEP;
    // Stops at the floor itself before going below it: from 12 with a floor of 6, about 6.08 is
    // followed by 6, not 5.71.
    size = size > floor && next < floor ? floor : next;
  }
  // Nothing fits: one row centred on the shape, so at least it is all there.
  const Measured m = measure_all(surface, labels, rules, size);
  double width = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) width += (i > 0 ? m.gap : 0) + m.metrics[i].width;
  const Point centre = centroid(region);
  double x = centre.x - width / 2;
  // Puts the middle between ascent and descent on the centroid: with 7.5 and 2.5 the baseline lies
  // 2.5 below it.
  const double baseline = centre.y + (m.ascent - m.descent) / 2;
  std::vector<PlacedText> placed;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const TextMetrics& t = m.metrics[i];
    placed.push_back(
        {labels[i], {x, baseline}, m.style, {x, baseline - t.ascent, t.width, t.height()}});
    x += t.width + m.gap;
  }
  return placed;
}

}  // namespace orvanel::drawing
