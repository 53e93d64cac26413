#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "report/text/font_catalog.h"

// The installed fonts' catalogue kept on disk, so that a process whose fonts
// and font configuration have not changed since the last run does not start
// fontconfig (which parses every configuration file it has each time).
namespace orvanel::script {

// What a path was when the catalogue was listed.
struct PathStamp {
  std::string path;
  PathStat stat;

  friend bool operator==(const PathStamp&, const PathStamp&) = default;
};

// Each path stat'ed, sorted, once each.
std::vector<PathStamp> stamp_paths(std::vector<std::string> paths);
// Whether every path is still what its stamp says.
bool stamps_current(const std::vector<PathStamp>& stamps);
// Whether every stamp's modification time is at least `margin_ns` before
// `listed_at_ns` (when the listing began): a change made while the fonts were
// listed, or within the clock's or the file system's resolution of it, might
// not be in the listing although its stamp is.
bool stamps_before(const std::vector<PathStamp>& stamps, std::int64_t listed_at_ns,
                   std::int64_t margin_ns);

struct FontCache {
  std::string key;  // see font_cache_key
  std::vector<PathStamp> stamps;
  std::vector<FontFamily> families;

  friend bool operator==(const FontCache&, const FontCache&) = default;
};

// The file's bytes: text lines, every string with its length before it,
// code points in hexadecimal, a checksum at the end.
std::string font_cache_text(const FontCache& cache);
// Nothing when the text is not a whole cache of this format: truncated,
// damaged anywhere (the checksum), or holding what no listing gives.
std::optional<FontCache> parse_font_cache(std::string_view text);

// Nothing when the file is missing, unreadable or not sound.
std::optional<FontCache> read_font_cache(const std::string& path);
// Writes the file whole or not at all (a new file renamed over the old one),
// making its folder first; false on any failure. Never throws.
bool write_font_cache(const std::string& path, const FontCache& cache);

// What else the listing depends on: the variables that point fontconfig
// elsewhere, those it takes the language of names from, and on Windows the
// program's folder (its fonts are beside it). The catalogue adds its
// listing's version and fontconfig's.
std::string font_cache_key();
// Where fontconfig looks for a user's own configuration, present or not:
// $XDG_CONFIG_HOME/fontconfig (or ~/.config/fontconfig), ~/.fonts.conf and
// ~/.fonts.conf.d. None on Windows, where the configuration is the program's.
std::vector<std::string> user_font_configuration_paths();

// $XDG_CACHE_HOME/orvanel/fonts.cache, ~/.cache/orvanel/fonts.cache, or on
// Windows %LOCALAPPDATA%\Orvanel\fonts.cache; empty when there is no such
// place.
std::string font_cache_path();

}  // namespace orvanel::script
