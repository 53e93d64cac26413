/*
 * Lists the fonts fontconfig finds, keeps a regular and, where there is one, a bold face for each
 * usable family, and picks the family that can show a given piece of text. installed() builds the
 * catalog once; the character sets are turned into sorted ranges at that point, so lookups no
 * longer need fontconfig. find() answers from a cache guarded by a mutex and falls back on
 * search(). The order of the families matters, since lookups return positions in it and settle
 * ties by it.
 */
#include "report/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

namespace orvanel::script {

// Leaves ranges_ sorted, disjoint and with a gap between neighbours, which the binary searches in
// has() and count() rely on. Ranges that overlap or touch are joined: {5, 9} and {1, 4} become {1,
// 9}. A range whose ends are reversed is dropped.
Coverage::Coverage(std::vector<std::pair<char32_t, char32_t>> ranges) {
  std::sort(ranges.begin(), ranges.end());
  for (const auto& [first, last] : ranges) {
    if (first > last) continue;
    if (!ranges_.empty() && first <= ranges_.back().second + 1) {
      // The maximum is needed because a range may lie inside the one before it: {3, 4} after {1,
      // 9} must not shorten it.
      ranges_.back().second = std::max(ranges_.back().second, last);
    } else {
      ranges_.emplace_back(first, last);
    }
  }
}

bool Coverage::has(char32_t c) const {
  // The first range that ends at or after c.
  auto it =
      std::lower_bound(ranges_.begin(), ranges_.end(), c,
                       [](const auto& range, char32_t value) { return range.second < value; });
  return it != ranges_.end() && it->first <= c;
}

// Adds up the overlap of [first, last], both ends included, with the ranges it meets. With
// 0x41-0x5A and 0x61-0x7A, count(0x50, 0x65) is 11 + 5 = 16.
std::size_t Coverage::count(char32_t first, char32_t last) const {
  std::size_t total = 0;
  auto it =
      std::lower_bound(ranges_.begin(), ranges_.end(), first,
                       [](const auto& range, char32_t value) { return range.second < value; });
  for (; it != ranges_.end() && it->first <= last; ++it) {
    total += std::min(it->second, last) - std::max(it->first, first) + 1;
  }
  return total;
}

// True for an empty cluster, so callers that mind must test for that themselves, as search() does.
bool FontCatalog::has_all(std::size_t family, std::u32string_view cluster) const {
  return std::all_of(cluster.begin(), cluster.end(), [&](char32_t c) { return has(family, c); });
}

// Takes the first match in catalog order, without weighing tiers or block coverage as search()
// does. The regular face alone is checked.
std::optional<std::size_t> FontCatalog::find_embeddable(std::u32string_view text) const {
  for (std::size_t i = 0; i < families_.size(); ++i) {
    if (families_[i].regular.truetype && has_all(i, text)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> FontCatalog::find(std::u32string_view cluster) const {
  constexpr std::size_t CACHE_LIMIT = 4096;
  std::u32string key(cluster);
  {
    // The lock is let go before the search, so a slow search does not hold up other threads. Two
    // threads may then search for the same cluster; both reach the same answer, and emplace()
    // keeps the first.
    const std::lock_guard lock(cache_mutex_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  }
  const std::optional<std::size_t> found = search(cluster);
  const std::lock_guard lock(cache_mutex_);
  // Dropping everything at the limit bounds the memory without tracking use. Failed searches are
  // stored too, so text no family covers is not searched for again while its entry lasts.
  if (cache_.size() >= CACHE_LIMIT) cache_.clear();
  cache_.emplace(std::move(key), found);
  return found;
}

std::optional<std::size_t> FontCatalog::search(std::u32string_view cluster) const {
  if (cluster.empty()) return std::nullopt;
  // Clears the low seven bits to get the start of a 128-character block: 0x0915 gives 0x0900, and
  // coverage is counted over 0x0900-0x097F.
  const char32_t block = cluster.front() & ~char32_t{0x7F};
  // The first pass wants a family with the whole cluster; the second settles for one that has its
  // first character.
  for (const bool whole : {true, false}) {
    std::optional<std::size_t> best;
    std::tuple<int, std::size_t> best_key{};
    for (std::size_t i = 0; i < families_.size(); ++i) {
      if (whole ? !has_all(i, cluster) : !has(i, cluster.front())) continue;
      // Lower tier first, then more of the block.
      const std::tuple<int, std::size_t> key{
          families_[i].tier, SIZE_MAX - families_[i].regular.coverage.count(block, block + 0x7F)};
      // Taking the count from SIZE_MAX makes fuller coverage the smaller key. The strict
      // comparison leaves a tie with the earlier family, so the catalog's order decides.
      if (!best || key < best_key) {
        best = i;
        best_key = key;
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

namespace {

// One overload for each fontconfig type, so that FcPtr frees whichever it holds with the matching
// call.
struct FcDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
template <class T>
using FcPtr = std::unique_ptr<T, FcDeleter>;

Coverage coverage_of(FcCharSet* charset) {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  // A page is 256 characters, held as one bit each in 32-bit words.
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  for (FcChar32 base = FcCharSetFirstPage(charset, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(charset, map, &next)) {
    for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
      for (int bit = 0; bit < 32; ++bit) {
        if ((map[word] >> bit) & 1U) {
          // For base 0x0900, word 1, bit 5 this is 0x0900 + 37 = 0x0925.
          const char32_t c = base + static_cast<char32_t>(word * 32 + bit);
          // Pages and bits come in rising order, so a run can be extended in place, even across a
          // page boundary.
          if (!ranges.empty() && ranges.back().second + 1 == c) {
            ranges.back().second = c;
          } else {
            ranges.emplace_back(c, c);
          }
        }
      }
    }
  }
  return Coverage(std::move(ranges));
}

struct Candidate {
  std::string style;
  int weight = FC_WEIGHT_REGULAR;
  FontFile file;
  FcCharSet* charset = nullptr;  // owned by the font set
};

// Lower is preferred: Noto Sans, then its sister families for each script,
// then serif, the rest of Noto, anything else.
// The one family with CFF outlines that is listed.
constexpr const char* HELVETICA_LOOKALIKE = "Nimbus Sans";

// The order of the tests counts: "Noto Sans Mono" begins like a script family but is a variant, so
// it falls through to 3.
int family_rank(const std::string& name) {
  const auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  if (name == HELVETICA_LOOKALIKE) return -1;
  const bool variant = name.find(" UI") != std::string::npos ||
                       name.find(" Mono") != std::string::npos ||
                       name.find(" Display") != std::string::npos;
  if (name == "Noto Sans") return 0;
  if (starts("Noto Sans ") && !variant) return 1;
  if ((name == "Noto Serif" || starts("Noto Serif ")) && !variant) return 2;
  if (starts("Noto ")) return 3;
  return 4;
}

#ifdef _WIN32
// Windows has no fontconfig set-up of its own: the fonts in the folder
// "fonts" beside the program, then Windows' fonts for all users and the
// user's own, with fontconfig's cache in the user's local application data.
FcConfig* load_font_config() {
  static constexpr const char* CONFIG = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>CUSTOMFONTDIR</dir>
  <dir>WINDOWSFONTDIR</dir>
  <dir>WINDOWSUSERFONTDIR</dir>
  <cachedir>LOCAL_APPDATA_FONTCONFIG_CACHE</cachedir>
</fontconfig>)";
  FcConfig* config = FcConfigCreate();
  if (config &&
      (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(CONFIG), FcTrue) ||
       !FcConfigBuildFonts(config))) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}
#else
// The caller owns the result and must destroy it; null means that loading failed.
FcConfig* load_font_config() { return FcInitLoadConfigAndFonts(); }
#endif

std::vector<FontFamily> list_installed_families() {
  FcPtr<FcConfig> config(load_font_config());
  if (!config) return {};
  // An empty pattern matches every font; the filtering is done in the loop below.
  FcPtr<FcPattern> pattern(FcPatternCreate());
  // The listed patterns carry just these properties, so one read below must also be named here.
  FcPtr<FcObjectSet> objects(FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT,
                                              FC_SLANT, FC_WIDTH, FC_FONTFORMAT, FC_COLOR,
                                              FC_VARIABLE, FC_SCALABLE, FC_CHARSET, nullptr));
  FcPtr<FcFontSet> fonts(FcFontList(config.get(), pattern.get(), objects.get()));
  if (!fonts) return {};

  // The map's order by name, not fontconfig's listing order, is what the final sort starts from.
  std::map<std::string, std::vector<Candidate>> by_family;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) {
      continue;
    }
    // The PDF embeds TrueType outlines only; the Helvetica lookalike's CFF
    // outlines are drawn, its text laid beneath in another face.
    const std::string font_format = reinterpret_cast<const char*>(format);
    const bool lookalike =
        std::string(reinterpret_cast<const char*>(family)) == HELVETICA_LOOKALIKE;
    if (font_format != "TrueType" && !(lookalike && font_format == "CFF")) continue;
    FcBool flag = FcFalse;
    // A property the font does not state counts as acceptable here and in the checks that follow.
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &flag) == FcResultMatch && !flag) continue;
    if (FcPatternGetBool(font, FC_COLOR, 0, &flag) == FcResultMatch && flag) continue;
    if (FcPatternGetBool(font, FC_VARIABLE, 0, &flag) == FcResultMatch && flag) continue;
    int value = 0;
    if (FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch && value != FC_SLANT_ROMAN)
      continue;
    if (FcPatternGetInteger(font, FC_WIDTH, 0, &value) == FcResultMatch && value != FC_WIDTH_NORMAL)
      continue;

    Candidate candidate;
    candidate.file.path = reinterpret_cast<const char*>(file);
    candidate.file.truetype = font_format == "TrueType";
    if (FcPatternGetInteger(font, FC_INDEX, 0, &value) == FcResultMatch)
      candidate.file.index = value;
    // Named instances of a variable font carry the instance in the high bits.
    if (candidate.file.index > 0xFFFF) continue;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch) candidate.weight = value;
    FcChar8* style = nullptr;
    if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch) {
      candidate.style = reinterpret_cast<const char*>(style);
    }
    candidate.charset = charset;
    by_family[reinterpret_cast<const char*>(family)].push_back(std::move(candidate));
  }

  std::vector<FontFamily> families;
  for (const auto& entry : by_family) {
    // Not a structured binding: clang 14 can't capture one in the lambda.
    const std::string& name = entry.first;
    const std::vector<Candidate>& candidates = entry.second;
    // The nearest weight wins, then a style named "Regular"; path and index make the choice
    // repeatable when those are equal. Weights of demibold and up count as bold, and those below
    // light are never taken as regular.
    const auto pick = [&](int weight, bool bold) -> const Candidate* {
      const Candidate* best = nullptr;
      const auto key = [&](const Candidate& c) {
        return std::make_tuple(std::abs(c.weight - weight), c.style != "Regular", c.file.path,
                               c.file.index);
      };
      for (const Candidate& c : candidates) {
        const bool is_bold = c.weight >= FC_WEIGHT_DEMIBOLD;
        if (is_bold != bold || (!bold && c.weight < FC_WEIGHT_LIGHT)) continue;
        if (best == nullptr || key(c) < key(*best)) best = &c;
      }
      return best;
    };
    const Candidate* regular = pick(FC_WEIGHT_REGULAR, false);
    // A family without a usable regular face is left out, even if it has a bold one.
    if (regular == nullptr) continue;
    const int rank = family_rank(name);
    // Ranks 0 to 3 share tier 0, so among Noto families search() goes by block coverage before
    // rank. The lookalike gets -1 and other families 1.
    FontFamily family{name, regular->file, std::nullopt, rank < 0 ? -1 : rank < 4 ? 0 : 1};
    // The charset is borrowed from `fonts`, so it has to be converted before this function
    // returns.
    family.regular.coverage = coverage_of(regular->charset);
    if (const Candidate* bold = pick(FC_WEIGHT_BOLD, true)) {
      family.bold = bold->file;
      family.bold->coverage = coverage_of(bold->charset);
    }
    families.push_back(std::move(family));
  }
  // Being stable, the sort keeps families of equal rank in name order.
  std::stable_sort(families.begin(), families.end(), [](const auto& a, const auto& b) {
    return family_rank(a.name) < family_rank(b.name);
  });
  return families;
}

}  // namespace

// The list is made on the first call, which is thread-safe for a local static, and then kept:
// fonts installed later are not seen until the program restarts.
const FontCatalog& FontCatalog::installed() {
  static const FontCatalog catalog(list_installed_families());
  return catalog;
}

}  // namespace orvanel::script
