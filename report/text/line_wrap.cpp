#include "report/text/line_wrap.h"

#include <algorithm>
#include <optional>

#include "report/text/win_ansi.h"

namespace orvanel::layout {

PieceText piece_text(std::string_view utf8, Font font, const TextMetrics& metrics) {
  std::string win_ansi = to_win_ansi(utf8);
  // Only a "?" that was typed as one: anything else turned into "?" needs
  // another font (or is missing from every font, which shaping records).
  if (std::count(win_ansi.begin(), win_ansi.end(), '?') ==
      std::count(utf8.begin(), utf8.end(), '?')) {
    return {std::move(win_ansi), nullptr};
  }
  return {std::string(utf8), std::make_shared<const script::ShapedText>(
                                 metrics.shape(utf8, font == Font::HELVETICA_BOLD))};
}

double piece_width(const PieceText& text, Font font, double size, const TextMetrics& metrics) {
  return text.shaped ? text.shaped->width(size) : metrics.width(font, size, text.text);
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Fragment {
  PieceText text;  // no spaces
  Font font;
  Color color;
};

struct Word {
  std::vector<Fragment> fragments;
};

struct Item {
  enum Kind { WORD, SPACE, BREAK, INDENT } kind = WORD;
  Word word;          // WORD
  Fragment space;     // SPACE: " " in its run's font and colour
  double indent = 0;  // INDENT
};

// A hyphen or a slash ends a part of a word that a line may break after; so
// does an underscore, which chart file names use between words.
bool breaks_after(char c) { return c == '-' || c == '/' || c == '_'; }

// A web address breaks as typesetters break one, after a slash and before a
// hyphen, dot or underscore, so that no break reads as a hyphenated word
// and a copy of it is the address.
bool is_web_address(const Word& word) {
  std::string text;
  for (const Fragment& fragment : word.fragments) text += fragment.text.text;
  return text.find("://") != std::string::npos || text.starts_with("www.");
}

// Whether a part may end between text[i - 1] and text[i].
bool breaks_between(const std::string& text, std::size_t i, bool web_address) {
  if (!web_address) return breaks_after(text[i - 1]);
  if (text[i - 1] == '/') return text[i] != '/';
  return (text[i] == '-' || text[i] == '.' || text[i] == '_') && text[i - 1] != '/';
}

// The word in parts at the places a line may break (the last part ends with
// the word); shaped fragments are never split.
std::vector<Word> break_parts(const Word& word) {
  const bool web_address = is_web_address(word);
  std::vector<Word> parts(1);
  for (const Fragment& fragment : word.fragments) {
    if (fragment.text.shaped) {
      parts.back().fragments.push_back(fragment);
      continue;
    }
    const std::string& text = fragment.text.text;
    std::size_t start = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (!breaks_between(text, i, web_address)) continue;
      parts.back().fragments.push_back(
          Fragment{{text.substr(start, i - start), nullptr}, fragment.font, fragment.color});
      parts.emplace_back();
      start = i;
    }
    parts.back().fragments.push_back(
        Fragment{{text.substr(start), nullptr}, fragment.font, fragment.color});
  }
  return parts;
}

std::vector<Item> tokenize(const Paragraph& paragraph, const TextMetrics& metrics) {
  const ParagraphStyle& style = paragraph.style();
  std::vector<Item> items;
  bool in_word = false;
  for (const Span& span : paragraph.spans()) {
    if (span.line_break) {
      items.push_back(Item{Item::BREAK, {}, {}});
      in_word = false;
      continue;
    }
    if (span.indent > 0) {
      items.push_back(Item{Item::INDENT, {}, {}, span.indent});
      in_word = false;
      continue;
    }
    const Font font = span.bold ? Font::HELVETICA_BOLD : style.font;
    const Color color = span.color.value_or(style.color);
    const std::string_view text = span.text;
    std::size_t pos = 0;
    while (pos < text.size()) {
      if (is_space(text[pos])) {
        if (items.empty() || items.back().kind != Item::SPACE) {
          items.push_back(Item{Item::SPACE, {}, Fragment{{" ", nullptr}, font, color}});
        }
        in_word = false;
        ++pos;
        continue;
      }
      std::size_t end = pos;
      while (end < text.size() && !is_space(text[end])) ++end;
      PieceText piece = piece_text(text.substr(pos, end - pos), font, metrics);
      pos = end;
      if (!in_word) {
        items.push_back(Item{Item::WORD, {}, {}});
        in_word = true;
      }
      auto& fragments = items.back().word.fragments;
      // WinAnsi pieces of one word in one font and colour join up, as they
      // always have; shaped pieces stay apart.
      if (!piece.shaped && !fragments.empty() && !fragments.back().text.shaped &&
          fragments.back().font == font && fragments.back().color == color) {
        fragments.back().text.text += piece.text;
      } else {
        fragments.push_back(Fragment{std::move(piece), font, color});
      }
    }
  }
  return items;
}

class LineBuilder {
 public:
  LineBuilder(double width, const TextMetrics& metrics, double size)
      : width_(width), metrics_(metrics), size_(size) {}

  double measure(const Fragment& f) const { return piece_width(f.text, f.font, size_, metrics_); }
  double measure(const Word& w) const {
    double total = 0;
    for (const auto& f : w.fragments) total += measure(f);
    return total;
  }
  bool empty() const { return current_.pieces.empty(); }
  double room() const { return width_ - current_.width; }

  // The start of the current line, if it is still empty, and of the lines
  // that follow; never more than half the width.
  void set_indent(double indent) {
    indent_ = std::clamp(indent, 0.0, width_ / 2);
    if (empty()) current_.width = indent_;
  }

  // A word wider than a whole line: broken after its hyphens and slashes
  // first, and a part still too wide between characters.
  void append_breaking(const Word& word) {
    for (const Word& part : break_parts(word)) {
      const double w = measure(part);
      if (w > room() + EPSILON && !empty()) finish();
      if (w > room() + EPSILON) {
        append_cut(part);
      } else {
        for (const auto& f : part.fragments) append(f);
      }
    }
  }

  void append(const Fragment& f) {
    const double w = measure(f);
    auto& pieces = current_.pieces;
    if (!f.text.shaped && !pieces.empty() && !pieces.back().shaped &&
        pieces.back().font == f.font && pieces.back().color == f.color) {
      pieces.back().text += f.text.text;
      pieces.back().width += w;
    } else {
      pieces.push_back(LinePiece{f.text.text, f.font, f.color, current_.width, w, f.text.shaped});
    }
    current_.width += w;
  }

  // A word too wide for a whole line is cut between characters, or between
  // glyph clusters where it is shaped, so no syllable is split.
  void append_cut(const Word& word) {
    for (const auto& fragment : word.fragments) {
      if (fragment.text.shaped) {
        append_cut_shaped(fragment);
        continue;
      }
      for (char c : fragment.text.text) {
        Fragment one{{std::string(1, c), nullptr}, fragment.font, fragment.color};
        if (!empty() && measure(one) > room() + EPSILON) finish();
        append(one);
      }
    }
  }

  void finish() {
    lines_.push_back(std::move(current_));
    current_ = Line{};
    current_.width = indent_;
  }

  std::vector<Line> take() {
    if (!empty()) finish();
    return std::move(lines_);
  }

 private:
  void append_cut_shaped(const Fragment& fragment) {
    // The places between clusters, as offsets in the runs' texts joined up.
    std::string joined;
    std::vector<std::size_t> cuts;
    for (const auto& shaped : fragment.text.shaped->runs) {
      const std::string& text = shaped.run.text;
      const std::size_t base = joined.size();
      if (shaped.run.standard()) {
        for (std::size_t i = 1; i < text.size(); ++i) {
          if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(base + i);
        }
      } else {
        for (const auto& glyph : shaped.glyphs) {
          if (glyph.cluster > 0 && glyph.cluster < text.size())
            cuts.push_back(base + glyph.cluster);
        }
      }
      joined += text;
      cuts.push_back(joined.size());
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    const auto part = [&](std::size_t from, std::size_t to) {
      const std::string_view text = std::string_view(joined).substr(from, to - from);
      return Fragment{{std::string(text), std::make_shared<const script::ShapedText>(metrics_.shape(
                                              text, fragment.font == Font::HELVETICA_BOLD))},
                      fragment.font,
                      fragment.color};
    };
    std::size_t start = 0;
    std::optional<Fragment> fitted;  // from start to fitted_end
    std::size_t fitted_end = 0;
    for (const std::size_t cut : cuts) {
      Fragment candidate = part(start, cut);
      if (measure(candidate) > room() + EPSILON) {
        if (fitted) {
          append(*fitted);
          finish();
          start = fitted_end;
          candidate = part(start, cut);
        } else if (!empty()) {
          finish();
        }
      }
      fitted = std::move(candidate);
      fitted_end = cut;
    }
    if (fitted) append(*fitted);
  }

  double width_;
  const TextMetrics& metrics_;
  double size_;
  Line current_;
  std::vector<Line> lines_;
  double indent_ = 0;
};

}  // namespace

std::vector<Line> wrap_paragraph(const Paragraph& paragraph, double width,
                                 const TextMetrics& metrics) {
  const std::vector<Item> items = tokenize(paragraph, metrics);
  LineBuilder lines(width, metrics, paragraph.style().size);
  const Fragment* pending_space = nullptr;
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::BREAK:
        lines.finish();
        lines.set_indent(0);
        pending_space = nullptr;
        break;
      case Item::INDENT:
        lines.set_indent(item.indent);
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
          lines.append_breaking(item.word);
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
