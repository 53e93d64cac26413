#include "base/byte_order.h"

#include <algorithm>
#include <cstdint>

namespace orvanel {

namespace {

// Eight bytes from `offset` as one big-endian number, zeros past the end: a
// text that ends sorts before one that goes on, since no text here ends in a
// zero byte that matters (see sort_from).
std::uint64_t key_at(std::string_view text, std::size_t offset) {
  std::uint64_t key = 0;
  for (std::size_t b = 0; b < 8; ++b) {
    const std::size_t at = offset + b;
    const std::uint64_t byte = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    key = (key << 8) | byte;
  }
  return key;
}

struct Keyed {
  std::uint64_t key;
  std::size_t index;
};

// Sorts [first, last), whose texts agree before `offset`, by the eight bytes
// from `offset`, then each run that agrees on them by the next eight.
void sort_from(const std::vector<std::string_view>& texts, std::vector<Keyed>& items,
               std::size_t first, std::size_t last, std::size_t offset) {
  for (std::size_t i = first; i < last; ++i) items[i].key = key_at(texts[items[i].index], offset);
  std::sort(items.begin() + static_cast<std::ptrdiff_t>(first),
            items.begin() + static_cast<std::ptrdiff_t>(last), [](const Keyed& a, const Keyed& b) {
              return a.key != b.key ? a.key < b.key : a.index < b.index;
            });
  for (std::size_t run = first; run < last;) {
    std::size_t end = run + 1;
    while (end < last && items[end].key == items[run].key) ++end;
    if (end - run > 1) {
      // A zero byte inside a text and the end of a shorter one look alike;
      // only texts that all reach past these eight bytes go on to the next.
      bool all_longer = true;
      for (std::size_t i = run; i < end && all_longer; ++i) {
        all_longer = texts[items[i].index].size() > offset + 8;
      }
      if (all_longer) {
        sort_from(texts, items, run, end, offset + 8);
      } else {
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(run),
                         items.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](const Keyed& a, const Keyed& b) {
                           return texts[a.index].substr(offset) < texts[b.index].substr(offset);
                         });
      }
    }
    run = end;
  }
}

}  // namespace

std::vector<std::size_t> byte_order(const std::vector<std::string_view>& texts) {
  std::vector<std::size_t> order(texts.size());
  if (texts.empty()) return order;
  // The beginning they all share decides nothing.
  std::size_t shared = texts[0].size();
  for (const std::string_view text : texts) {
    const auto [a, b] =
        std::mismatch(texts[0].begin(),
                      texts[0].begin() + static_cast<std::ptrdiff_t>(std::min(shared, text.size())),
                      text.begin());
    shared = static_cast<std::size_t>(a - texts[0].begin());
  }
  std::vector<Keyed> items(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) items[i] = {0, i};
  sort_from(texts, items, 0, items.size(), shared);
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
  return order;
}

std::vector<std::size_t> byte_order(const std::vector<std::string>& texts) {
  return byte_order(std::vector<std::string_view>(texts.begin(), texts.end()));
}

}  // namespace orvanel
