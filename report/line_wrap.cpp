/*
 * Turns a paragraph's spans into finished lines in two passes. The first flattens the spans into
 * words, single spaces and forced breaks, each piece of text carrying its resolved font and
 * colour. The second feeds these to a builder that holds the line being filled and the lines
 * already closed. A space is held back until the next word is known to share its line, so wrapped
 * lines neither start nor end with one.
 */
#include "report/line_wrap.h"

#include "report/win_ansi.h"

namespace orvanel::layout {
namespace {

struct Fragment {
  std::string text;  // WinAnsi, no spaces
  Font font;
  Color color;
};

// Text between two spaces or breaks, whatever spans it came from: bold "ab" followed directly by
// plain "c" is one word of two fragments, so the change of font gives no place to wrap.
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
  // While this is true the last item is a WORD, which the append to items.back() below relies on;
  // spaces and breaks must therefore clear it.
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
        // A run of spaces keeps only its first, in that one's font and colour, even when the run
        // crosses spans.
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
  LineBuilder(double width, const TextMetrics& metrics, double size)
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
    // Moving from a Line leaves its width as it was, so without this reset the next line would
    // start with too little room.
    current_ = Line{};
  }

  std::vector<Line> take() {
    if (!empty()) finish();
    return std::move(lines_);
  }

 private:
  double width_;
  const TextMetrics& metrics_;
  double size_;
  Line current_;
  std::vector<Line> lines_;
};

}  // namespace

std::vector<Line> wrap_paragraph(const Paragraph& paragraph, double width,
                                 const TextMetrics& metrics) {
  const std::vector<Item> items = tokenize(paragraph);
  LineBuilder lines(width, metrics, paragraph.style().size);
  // Points into items, which stays unchanged for the whole loop.
  const Fragment* pending_space = nullptr;
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::BREAK:
        // Closes the line even when it is empty, so two breaks in a row give a blank line; a break
        // at the very end adds none after it.
        lines.finish();
        pending_space = nullptr;
        break;
      case Item::SPACE:
        if (!lines.empty()) pending_space = &item.space;
        break;
      case Item::WORD: {
        const double word_width = lines.measure(item.word);
        const double space_width = pending_space ? lines.measure(*pending_space) : 0;
        // With width 100, words of 40 and spaces of 5, two words fill 85; the third needs 45 but
        // has 15, so it starts a new line and the space is dropped.
        if (!lines.empty() && space_width + word_width > lines.room() + EPSILON) {
          lines.finish();
          pending_space = nullptr;
        }
        if (pending_space) lines.append(*pending_space);
        pending_space = nullptr;
        // Still too wide here means wider than a whole line; its last characters stay on the open
        // line, where the next word may follow.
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

}  // namespace orvanel::layout
