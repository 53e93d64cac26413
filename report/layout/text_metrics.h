#pragma once

#include <string_view>

#include "report/layout/drawing.h"
#include "report/text/text_shaper.h"

namespace orvanel::layout {

// The sizes the layout measures text by. They come from the backend that
// draws the text, so lines are wrapped by the glyphs that will be shown.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;

  // Width in points of text in the backend's encoding (WinAnsi for the
  // standard fonts).
  virtual double width(Font font, double size, std::string_view text) const = 0;
  virtual double ascent(Font font, double size) const = 0;
  virtual double descent(Font font, double size) const = 0;  // positive, below the baseline
  // UTF-8 text with characters beyond WinAnsi, split into runs and shaped in
  // the fonts that will print it (see script::TextShaper::shape).
  virtual script::ShapedText shape(std::string_view utf8, bool bold) const = 0;

 protected:
  TextMetrics() = default;
  TextMetrics(const TextMetrics&) = default;
  TextMetrics& operator=(const TextMetrics&) = default;
};

}  // namespace orvanel::layout
