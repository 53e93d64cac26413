#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The installed outline fonts that text outside the standard fonts' WinAnsi
// set is printed in, and which characters each one has.
namespace orvanel::script {

// A set of code points, kept as sorted, disjoint, non-touching ranges.
class Coverage {
 public:
  Coverage() = default;
  // Ranges in any order; overlapping or touching ones are joined.
  explicit Coverage(std::vector<std::pair<char32_t, char32_t>> ranges);

  bool has(char32_t c) const;
  // How many of first..last it has.
  std::size_t count(char32_t first, char32_t last) const;
  bool empty() const { return ranges_.empty(); }
  const std::vector<std::pair<char32_t, char32_t>>& ranges() const { return ranges_; }

  friend bool operator==(const Coverage&, const Coverage&) = default;

 private:
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

// One face of a font file (a collection holds several).
struct FontFile {
  std::string path;
  int index = 0;
  Coverage coverage;  // the characters its character map has
  // TrueType outlines; otherwise CFF, which only the Helvetica lookalike
  // is listed in.
  bool truetype = true;

  friend bool operator==(const FontFile&, const FontFile&) = default;
};

struct FontFamily {
  std::string name;
  FontFile regular;
  std::optional<FontFile> bold;
  int tier = 0;  // a lower tier is preferred whatever the coverage

  friend bool operator==(const FontFamily&, const FontFamily&) = default;
};

// What fontconfig lists, and the paths whose change may change it: the
// configuration's files and their folders, the font folders and those below
// them, and the places of a user's own configuration, missing ones included.
struct InstalledFonts {
  std::vector<FontFamily> families;  // in FontCatalog's order
  std::vector<std::string> stamped_paths;
};

// The families of FontCatalog::installed(), listed through fontconfig (see
// there), whatever is cached.
InstalledFonts list_installed_families();

// Families in order of preference. A character goes to a family whose
// regular face has it, with the marks that follow it: of those, the lowest
// tier, then the one with most of the character's Unicode block (the 128 code
// points around it), so that a script's own font wins over another script's
// font that borrows a few of its letters; then the first in order.
class FontCatalog {
 public:
  FontCatalog() = default;
  explicit FontCatalog(std::vector<FontFamily> families) : families_(std::move(families)) {}
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // The upright TrueType-outline fonts that fontconfig knows of (on
  // Windows: those in the folder "fonts" beside the program, then Windows'
  // own), each family in its normal width, or another where it has none
  // (Symbola); colour and variable fonts are left out, since their glyphs
  // can't be embedded as plain outlines. URW's Nimbus Sans (CFF outlines),
  // drawn like Helvetica and measured like it, comes first in a tier of its
  // own (-1), so that Latin, Greek and Cyrillic beyond WinAnsi read as the
  // Helvetica around them. Then Noto Sans, the other Noto Sans families, Noto
  // Serif, the rest of Noto, all in tier 0; anything else is tier 1. Read once
  // per process, from the disk cache of font_cache.h while none of the paths
  // it was listed from has changed (then fontconfig is not started at all).
  static const FontCatalog& installed();

  const std::vector<FontFamily>& families() const { return families_; }
  const FontFamily& family(std::size_t index) const { return families_.at(index); }

  // The family for a character and the marks after it (see above); when no
  // family has them all, the one for the character alone.
  std::optional<std::size_t> find(char32_t c) const { return find(std::u32string_view(&c, 1)); }
  // Safe to call from several threads.
  std::optional<std::size_t> find(std::u32string_view cluster) const;
  bool has_all(std::size_t family, std::u32string_view cluster) const;
  bool has(std::size_t family, char32_t c) const {
    return families_[family].regular.coverage.has(c);
  }

 private:
  std::optional<std::size_t> search(std::u32string_view cluster) const;

  std::vector<FontFamily> families_;
  // A search looks at every family; text repeats its clusters.
  mutable std::mutex cache_mutex_;
  mutable std::unordered_map<std::u32string, std::optional<std::size_t>> cache_;
};

}  // namespace orvanel::script
