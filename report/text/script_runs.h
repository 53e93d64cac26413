#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/text/font_catalog.h"

// Splitting text into runs that each print in one font and one script.
namespace orvanel::script {

// A piece of text in one font. A word whose characters are all in the
// WinAnsi set goes to the standard Helvetica (Helvetica-Bold when bold), so
// text without other scripts prints as it always has. Any other word goes to
// the catalogue's families, character by character: a character stays in the
// font of the one before it when that font has it, marks and joiners always
// do, and a space between two words in the same family joins their run.
struct TextRun {
  std::string text;                   // UTF-8
  std::optional<std::size_t> family;  // in the catalogue; none: the standard font
  bool bold = false;
  // The ISO 15924 tag of the run's script, as HarfBuzz spells it
  // (HB_TAG('D','e','v','a')); 0 in a standard-font run, which is not split
  // by script.
  std::uint32_t script = 0;

  bool standard() const { return !family; }
};

struct RunSplit {
  std::vector<TextRun> runs;
  // Characters no font has, each drawn as "?" in the standard font: each
  // listed once, in order of first appearance. A byte that is not UTF-8
  // counts as U+FFFD, and so does a control character.
  std::vector<char32_t> missing;
};

// Called only when a word needs a font beyond the standard ones, so text in
// the WinAnsi set never waits for the installed fonts to be listed.
using CatalogSource = std::function<const FontCatalog&()>;

// Tab, line feed and carriage return count as spaces; zero-width format
// characters are dropped from standard-font runs, where they have no glyph.
RunSplit split_runs(std::string_view utf8, bool bold, const CatalogSource& catalog);
inline RunSplit split_runs(std::string_view utf8, bool bold, const FontCatalog& catalog) {
  return split_runs(utf8, bold, [&catalog]() -> const FontCatalog& { return catalog; });
}

}  // namespace orvanel::script
