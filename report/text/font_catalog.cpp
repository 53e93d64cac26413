#include "report/text/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "base/file_system.h"
#include "base/system_path.h"
#include "report/text/font_cache.h"

#ifdef _WIN32
#include "base/windows_path.h"
#endif

namespace orvanel::script {

Coverage::Coverage(std::vector<std::pair<char32_t, char32_t>> ranges) {
  // A character map and the cache give them in order.
  if (!std::is_sorted(ranges.begin(), ranges.end())) std::sort(ranges.begin(), ranges.end());
  for (const auto& [first, last] : ranges) {
    if (first > last) continue;
    if (!ranges_.empty() && first <= ranges_.back().second + 1) {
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

bool FontCatalog::has_all(std::size_t family, std::u32string_view cluster) const {
  return std::all_of(cluster.begin(), cluster.end(), [&](char32_t c) { return has(family, c); });
}

std::optional<std::size_t> FontCatalog::find(std::u32string_view cluster) const {
  constexpr std::size_t CACHE_LIMIT = 4096;
  std::u32string key(cluster);
  {
    const std::lock_guard lock(cache_mutex_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  }
  const std::optional<std::size_t> found = search(cluster);
  const std::lock_guard lock(cache_mutex_);
  if (cache_.size() >= CACHE_LIMIT) cache_.clear();
  cache_.emplace(std::move(key), found);
  return found;
}

std::optional<std::size_t> FontCatalog::search(std::u32string_view cluster) const {
  if (cluster.empty()) return std::nullopt;
  const char32_t block = cluster.front() & ~char32_t{0x7F};
  for (const bool whole : {true, false}) {
    std::optional<std::size_t> best;
    std::tuple<int, std::size_t> best_key{};
    for (std::size_t i = 0; i < families_.size(); ++i) {
      if (whole ? !has_all(i, cluster) : !has(i, cluster.front())) continue;
      // Lower tier first, then more of the block.
      const std::tuple<int, std::size_t> key{
          families_[i].tier, SIZE_MAX - families_[i].regular.coverage.count(block, block + 0x7F)};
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

struct FcDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  void operator()(FcStrSet* set) const { FcStrSetDestroy(set); }
  void operator()(FcStrList* list) const { FcStrListDone(list); }
};
template <class T>
using FcPtr = std::unique_ptr<T, FcDeleter>;

// A 32-bit word of the map at a time: most are empty or full.
Coverage coverage_of(FcCharSet* charset) {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  const auto add = [&](char32_t first, char32_t last) {
    if (!ranges.empty() && ranges.back().second + 1 == first) {
      ranges.back().second = last;
    } else {
      ranges.emplace_back(first, last);
    }
  };
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  for (FcChar32 base = FcCharSetFirstPage(charset, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(charset, map, &next)) {
    for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
      const char32_t origin = base + static_cast<char32_t>(word * 32);
      std::uint32_t bits = map[word];
      int done = 0;  // bits below this are taken
      while (bits != 0) {
        const int start = std::countr_zero(bits);
        const int length = std::countr_one(bits >> start);
        add(origin + static_cast<char32_t>(done + start),
            origin + static_cast<char32_t>(done + start + length - 1));
        if (start + length == 32) break;
        bits >>= start + length;
        done += start + length;
      }
    }
  }
  return Coverage(std::move(ranges));
}

struct Candidate {
  std::string style;
  int weight = FC_WEIGHT_REGULAR;
  int width = FC_WIDTH_NORMAL;
  FontFile file;
  FcCharSet* charset = nullptr;  // owned by the font set
};

// Lower is preferred: Noto Sans, then its sister families for each script,
// then serif, the rest of Noto, anything else.
// The one family with CFF outlines that is listed.
constexpr const char* HELVETICA_LOOKALIKE = "Nimbus Sans";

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
std::optional<std::string> environment(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);
  if (value == nullptr || *value == L'\0') return std::nullopt;
  const std::wstring_view text(value);
  return windows_path::to_utf8(std::u16string(text.begin(), text.end()));
}

std::string xml_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Windows has no fontconfig set-up of its own: the fonts in the folder
// "fonts" beside the program, then Windows' fonts for all users and the
// user's own, with fontconfig's cache in the user's local application data.
// fontconfig opens them by narrow names, so each folder is named in the form
// that reaches it: its own words (CUSTOMFONTDIR and the like) would spell an
// install folder or a user name outside the code page with question marks.
FcConfig* load_font_config() {
  std::string folders;
  const auto add = [&](const char* element, const std::string& utf8, const char* otherwise) {
    const std::string narrow = utf8.empty() ? std::string() : narrow_system_path(utf8);
    if (!narrow.empty()) {
      folders += std::string("  <") + element + ">" + xml_text(narrow) + "</" + element + ">\n";
    } else if (otherwise != nullptr) {
      folders += std::string("  <") + element + ">" + otherwise + "</" + element + ">\n";
    }
  };
  const std::string program = running_program_folder();
  add("dir", program.empty() ? std::string() : program + "\\fonts", "CUSTOMFONTDIR");
  folders += "  <dir>WINDOWSFONTDIR</dir>\n";
  const std::optional<std::string> local = environment(L"LOCALAPPDATA");
  add("dir", local ? *local + "\\Microsoft\\Windows\\Fonts" : std::string(), nullptr);
  const std::string cache = local ? *local + "\\fontconfig\\cache" : std::string();
  if (!cache.empty()) create_folders(cache);
  add("cachedir", cache, "LOCAL_APPDATA_FONTCONFIG_CACHE");
  const std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n" + folders + "</fontconfig>\n";
  FcConfig* config = FcConfigCreate();
  if (config && (!FcConfigParseAndLoadFromMemory(
                     config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) ||
                 !FcConfigBuildFonts(config))) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}
#else
FcConfig* load_font_config() { return FcInitLoadConfigAndFonts(); }
#endif

enum class LanguageMatch { SAME, OTHER_TERRITORY, OTHER };

// How fontconfig compares two language tags such as "en" and "en-in": case
// aside; "und" (undetermined) is never the same.
LanguageMatch compare_languages(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  const auto language = [](std::string_view tag) { return tag.substr(0, tag.find('-')); };
  const auto same = [&](std::string_view x, std::string_view y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [&](char p, char q) { return lower(p) == lower(q); });
  };
  if (same(language(a), "und")) return LanguageMatch::OTHER;
  if (same(a, b)) return LanguageMatch::SAME;
  return same(language(a), language(b)) ? LanguageMatch::OTHER_TERRITORY : LanguageMatch::OTHER;
}

// Which of an object's values FcFontList puts first: the one in the default
// language, or else of that language elsewhere, or else in English, or else
// the first.
int value_in_language(FcPattern* font, const char* language_object, std::string_view language) {
  int other_territory = -1;
  int english = -1;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(font, language_object, i, &value) == FcResultMatch; ++i) {
    const std::string_view tag(reinterpret_cast<const char*>(value));
    const LanguageMatch match = compare_languages(tag, language);
    if (match == LanguageMatch::SAME) return i;
    if (match == LanguageMatch::OTHER_TERRITORY && other_territory < 0) other_territory = i;
    if (english < 0 && compare_languages(tag, "en") == LanguageMatch::SAME) english = i;
  }
  return other_territory > 0 ? other_territory : english > 0 ? english : 0;
}

// The fonts' own patterns, read where fontconfig keeps them: FcFontList
// would copy each one's character set first.
std::vector<FcPattern*> listed_fonts(FcConfig* config) {
  std::vector<FcPattern*> fonts;
  for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
    if (const FcFontSet* listed = FcConfigGetFonts(config, set)) {
      fonts.insert(fonts.end(), listed->fonts, listed->fonts + listed->nfont);
    }
  }
  return fonts;
}

// The configuration's files, the folders they are in, and the font folders
// with those below them (missing ones too): a change to any of them may
// change what fontconfig lists.
std::vector<std::string> configuration_paths(FcConfig* config) {
  std::vector<std::string> paths;
  const auto add_all = [&](FcStrList* list, bool with_parents) {
    if (list == nullptr) return;
    while (const FcChar8* path = FcStrListNext(list)) {
      std::string text = utf8_from_narrow_system_path(reinterpret_cast<const char*>(path));
      if (with_parents) {
        if (const std::size_t slash = text.find_last_of("/\\");
            slash != std::string::npos && slash > 0) {
          paths.push_back(text.substr(0, slash));
        }
      }
      paths.push_back(std::move(text));
    }
    FcStrListDone(list);
  };
  add_all(FcConfigGetConfigFiles(config), true);
  add_all(FcConfigGetConfigDirs(config), false);
  add_all(FcConfigGetFontDirs(config), false);
  return paths;
}

}  // namespace

InstalledFonts list_installed_families() {
  InstalledFonts installed;
  FcPtr<FcConfig> config(load_font_config());
  if (!config) return installed;
  installed.stamped_paths = configuration_paths(config.get());
  for (std::string& path : user_font_configuration_paths()) {
    installed.stamped_paths.push_back(std::move(path));
  }
  // FcFontList names a font in the first of the default languages.
  const FcPtr<FcStrSet> languages(FcGetDefaultLangs());
  std::string default_language = "en";
  if (const FcPtr<FcStrList> list(languages ? FcStrListCreate(languages.get()) : nullptr); list) {
    if (const FcChar8* first = FcStrListNext(list.get())) {
      default_language = reinterpret_cast<const char*>(first);
    }
  }

  std::map<std::string, std::vector<Candidate>> by_family;
  for (FcPattern* font : listed_fonts(config.get())) {
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(font, FC_FAMILY,
                           value_in_language(font, FC_FAMILYLANG, default_language),
                           &family) != FcResultMatch ||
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
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &flag) == FcResultMatch && !flag) continue;
    if (FcPatternGetBool(font, FC_COLOR, 0, &flag) == FcResultMatch && flag) continue;
    if (FcPatternGetBool(font, FC_VARIABLE, 0, &flag) == FcResultMatch && flag) continue;
    int value = 0;
    if (FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch && value != FC_SLANT_ROMAN)
      continue;

    Candidate candidate;
    // Another width only where a family has no normal one (Symbola, with
    // its symbols and emoji, is a little narrow).
    if (FcPatternGetInteger(font, FC_WIDTH, 0, &value) == FcResultMatch) candidate.width = value;
    candidate.file.path = utf8_from_narrow_system_path(reinterpret_cast<const char*>(file));
    candidate.file.truetype = font_format == "TrueType";
    if (FcPatternGetInteger(font, FC_INDEX, 0, &value) == FcResultMatch)
      candidate.file.index = value;
    // Named instances of a variable font carry the instance in the high bits.
    if (candidate.file.index > 0xFFFF) continue;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch) candidate.weight = value;
    FcChar8* style = nullptr;
    if (FcPatternGetString(font, FC_STYLE, value_in_language(font, FC_STYLELANG, default_language),
                           &style) == FcResultMatch) {
      candidate.style = reinterpret_cast<const char*>(style);
    }
    candidate.charset = charset;
    by_family[reinterpret_cast<const char*>(family)].push_back(std::move(candidate));
  }

  for (const auto& entry : by_family) {
    // Not a structured binding: clang 14 can't capture one in the lambda.
    const std::string& name = entry.first;
    const std::vector<Candidate>& candidates = entry.second;
    const auto pick = [&](int weight, bool bold, std::optional<int> width) -> const Candidate* {
      const Candidate* best = nullptr;
      const auto key = [&](const Candidate& c) {
        return std::make_tuple(c.width != FC_WIDTH_NORMAL, std::abs(c.weight - weight),
                               c.style != "Regular", c.file.path, c.file.index);
      };
      for (const Candidate& c : candidates) {
        const bool is_bold = c.weight >= FC_WEIGHT_DEMIBOLD;
        if (is_bold != bold || (!bold && c.weight < FC_WEIGHT_LIGHT)) continue;
        if (width && c.width != *width) continue;
        if (best == nullptr || key(c) < key(*best)) best = &c;
      }
      return best;
    };
    const Candidate* regular = pick(FC_WEIGHT_REGULAR, false, std::nullopt);
    if (regular == nullptr) continue;
    const int rank = family_rank(name);
    FontFamily family{name, regular->file, std::nullopt, rank < 0 ? -1 : rank < 4 ? 0 : 1};
    family.regular.coverage = coverage_of(regular->charset);
    if (const Candidate* bold = pick(FC_WEIGHT_BOLD, true, regular->width)) {
      family.bold = bold->file;
      family.bold->coverage = coverage_of(bold->charset);
    }
    installed.families.push_back(std::move(family));
  }
  std::stable_sort(
      installed.families.begin(), installed.families.end(),
      [](const auto& a, const auto& b) { return family_rank(a.name) < family_rank(b.name); });
  return installed;
}

namespace {

// Changes this close before the listing began may not be in it, though
// their stamps are: FAT keeps times to 2 s, and some clocks tick coarsely.
constexpr std::int64_t STAMP_MARGIN_NS = 2'000'000'000;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Goes up with any change to which fonts are listed, or how, so that no
// cache of an older listing is used.
constexpr int LISTING_VERSION = 2;

// The cache's key, with this listing's version and fontconfig's.
std::string listing_key() {
  return font_cache_key() + "listing=" + std::to_string(LISTING_VERSION) +
         "\nfontconfig=" + std::to_string(FcGetVersion()) + '\n';
}

std::vector<FontFamily> cached_or_listed_families() {
  const std::string path = font_cache_path();
  const std::string key = listing_key();
  if (!path.empty()) {
    if (std::optional<FontCache> cache = read_font_cache(path);
        cache && cache->key == key && stamps_current(cache->stamps)) {
      return std::move(cache->families);
    }
  }
  const std::int64_t listed_at = now_ns();
  InstalledFonts fonts = list_installed_families();
  if (path.empty() || fonts.families.empty()) return std::move(fonts.families);
  FontCache cache{key, stamp_paths(std::move(fonts.stamped_paths)), std::move(fonts.families)};
  if (stamps_before(cache.stamps, listed_at, STAMP_MARGIN_NS)) write_font_cache(path, cache);
  return std::move(cache.families);
}

}  // namespace

const FontCatalog& FontCatalog::installed() {
  static const FontCatalog catalog(cached_or_listed_families());
  return catalog;
}

}  // namespace orvanel::script
