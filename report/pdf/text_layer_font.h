#pragma once

#include <string>

// The font of the invisible text beneath drawn outlines: a TrueType program
// of two empty glyphs, every advance one em, made here rather than taken from
// an installed font, so that the PDF embeds a few hundred bytes and nothing
// builds a glyph map of a real font for text no one sees. Readers take the
// characters from the ToUnicode map and the widths from the PDF.
namespace orvanel::script {

inline constexpr const char* TEXT_LAYER_FONT_NAME = "InvisibleText";
inline constexpr int TEXT_LAYER_UNITS_PER_EM = 1000;
inline constexpr int TEXT_LAYER_ASCENT = 800;
inline constexpr int TEXT_LAYER_DESCENT = -200;

// The font file's bytes (the same each call).
const std::string& text_layer_font_program();

}  // namespace orvanel::script
