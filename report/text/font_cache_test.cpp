/*
 * Tests the cache's text form, its file, the path stamps and the places it looks in. One sample
 * cache, built to hold awkward values, is written and read back, then cut, damaged or altered so
 * that each refusal can be seen. The stamp tests change real files in temporary folders, a fresh
 * one for each change, and the environment tests set variables and put them back. The last test
 * lists the machine's own fonts, so it needs at least one there that the listing accepts.
 */
#include "report/text/font_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "report/text/font_catalog.h"
#include "testing/temp_dir.h"

namespace orvanel::script {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Holds values that could upset the text form: a path with a blank, one with a colon and a line
// end, a negative time, a non-ASCII name, a face without characters, the last Unicode code point,
// and families with and without bold in the three tiers.
FontCache sample_cache() {
  FontCache cache;
  cache.key = "FONTCONFIG_FILE\nLANG=en_IN.UTF-8\n";
  cache.stamps = {
      {"/etc/fonts/fonts.conf", {PathKind::FILE, 2'711, 1'700'000'000'123'456'789}},
      {"/home/a b/.fonts", {PathKind::MISSING, 0, 0}},
      {"/usr/share/fonts", {PathKind::FOLDER, 4'096, -5}},
      {"/dev/fonts:odd\nname", {PathKind::OTHER, 0, 1}},
  };
  FontFamily lookalike{
      "Nimbus Sans",
      {"/usr/share/fonts/NimbusSans-Regular.otf", 0, Coverage({{0x20, 0x7E}, {0xA0, 0x17F}}),
       false},
      FontFile{"/usr/share/fonts/NimbusSans-Bold.otf", 0, Coverage({{0x20, 0x7E}}), false},
      -1};
  FontFamily tamil{"Noto Sans Tamil",
                   {"/usr/share/fonts/Noto Sans: Tamil.ttc", 3,
                    Coverage({{0xB82, 0xB83}, {0xB85, 0xB8A}, {0x10FFFF, 0x10FFFF}}), true},
                   std::nullopt,
                   0};
  // 65,535 is the highest face index the parser takes; the empty Coverage is written as a range
  // count of 0.
  FontFamily other{"Ünïcode 名前", {"/f.ttf", 65'535, Coverage(), true}, std::nullopt, 1};
  cache.families = {lookalike, tamil, other};
  return cache;
}

TEST(FontCache, KeepsEveryFieldThroughTheFile) {
  const FontCache cache = sample_cache();
  EXPECT_EQ(parse_font_cache(font_cache_text(cache)), cache);

  const TempDir dir;
  const std::string path = dir / "not/yet/made/fonts.cache";
  ASSERT_TRUE(write_font_cache(path, cache));
  EXPECT_EQ(read_font_cache(path), cache);
  // Replaced whole, with nothing left beside it.
  FontCache fewer = cache;
  fewer.families.pop_back();
  ASSERT_TRUE(write_font_cache(path, fewer));
  EXPECT_EQ(read_font_cache(path), fewer);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "not/yet/made"), {}), 1);
}

TEST(FontCache, RefusesATruncatedOrDamagedFile) {
  const std::string text = font_cache_text(sample_cache());
  for (std::size_t size = 0; size < text.size(); ++size) {
    EXPECT_EQ(parse_font_cache(text.substr(0, size)), std::nullopt) << "cut at " << size;
  }
  // Flipping this bit can leave a readable character, '0' becoming '4' and 'a' becoming 'e', so
  // some of these texts still have the right form and fail on the checksum alone.
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string damaged = text;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x04);
    EXPECT_EQ(parse_font_cache(damaged), std::nullopt) << "byte " << i;
  }
  // The checksum still fits here; what refuses these two is the text after the last line.
  EXPECT_EQ(parse_font_cache(text + "\n"), std::nullopt);
  EXPECT_EQ(parse_font_cache(text + text), std::nullopt);

  // Sound files (their checksums fit) that hold what no listing gives.
  const std::vector<std::pair<std::string, std::function<void(FontCache&)>>> unsound = {
      {"tier 2", [](FontCache& c) { c.families[0].tier = 2; }},
      {"tier -2", [](FontCache& c) { c.families[1].tier = -2; }},
      {"a negative face index", [](FontCache& c) { c.families[1].regular.index = -1; }},
      {"an instance in the index", [](FontCache& c) { c.families[1].regular.index = 0x10000; }},
      {"a family without a name", [](FontCache& c) { c.families[2].name.clear(); }},
      {"a face without a path", [](FontCache& c) { c.families[0].bold->path.clear(); }},
      {"a stamp without a path", [](FontCache& c) { c.stamps[1].path.clear(); }},
      {"a character beyond Unicode",
       [](FontCache& c) {
         // One past the last code point. Coverage doesn't limit its ranges, so the value reaches
         // the text and the parser has to refuse it.
         c.families[2].regular.coverage = Coverage({{0x41, 0x110000}});
       }},
  };
  // font_cache_text computes the checksum after the change, so it fits and the parser's own limits
  // are what refuse. Each case starts from a fresh sample, so one fault can't hide another.
  for (const auto& [what, change] : unsound) {
    FontCache cache = sample_cache();
    change(cache);
    EXPECT_EQ(parse_font_cache(font_cache_text(cache)), std::nullopt) << what;
  }
  std::string other_version = text;
  other_version.replace(0, text.find('\n'), "orvanel fonts cache 2");
  EXPECT_EQ(parse_font_cache(other_version), std::nullopt);
}

TEST(FontCache, ReadsNothingFromWhatIsNoCacheFile) {
  const TempDir dir;
  EXPECT_EQ(read_font_cache(dir / "missing"), std::nullopt);
  EXPECT_EQ(read_font_cache(dir.str()), std::nullopt);
  EXPECT_EQ(read_font_cache(dir.write("empty", "")), std::nullopt);
  // The length promises 99,999,999 bytes and none follow; it is refused before a copy of that size
  // is tried.
  EXPECT_EQ(read_font_cache(dir.write("garbage", "orvanel fonts cache 1\nkey 99999999:")),
            std::nullopt);
}

TEST(FontCache, WritingWhereItCantFailsQuietly) {
  const TempDir dir;
  const std::string file = dir.write("a-file", "x");
  EXPECT_FALSE(write_font_cache(file + "/orvanel/fonts.cache", sample_cache()));
  fs::create_directories(dir / "cache/fonts.cache");
  // Here the folder exists, but the target's own name is taken by another folder.
  EXPECT_FALSE(write_font_cache(dir / "cache/fonts.cache", sample_cache()));
  EXPECT_FALSE(write_font_cache("fonts.cache", sample_cache()));
  // The folder in the target's place is still the one entry: the failed write leaves no temporary
  // file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "cache"), {}), 1);
}

// A file, a folder holding a file, and a missing path, each with an old time
// so that a change within the clock's resolution still shows.
struct StampedPlace {
  // Declared first because the members below use it as they are initialised, in order of
  // declaration.
  TempDir dir;
  std::string file = dir.write("fonts.conf", "<fontconfig/>");
  std::string folder = dir / "fonts";
  std::string missing = dir / "home/.fonts";
  std::vector<PathStamp> stamps;

  // The folder's time is set back after a.ttf is written, since adding a file renews it. The
  // stamps come last, with the file given twice to show that repeats are dropped.
  StampedPlace() {
    fs::create_directories(folder);
    dir.write("fonts/a.ttf", "font");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, old);
    fs::last_write_time(folder, old);
    stamps = stamp_paths({folder, file, missing, file});
  }
};

TEST(FontCacheStamps, AnyChangeToAStampedPathInvalidates) {
  {
    // An untouched place has to pass first, or the failures below would prove nothing.
    const StampedPlace place;
    ASSERT_EQ(place.stamps.size(), 3U);  // once each
    EXPECT_TRUE(stamps_current(place.stamps));
  }
  const std::vector<std::pair<std::string, std::function<void(const StampedPlace&)>>> changes = {
      {"the file touched",
       [](const StampedPlace& p) {
         fs::last_write_time(p.file, fs::file_time_type::clock::now());
       }},
      {"the file rewritten at its old time",
       [](const StampedPlace& p) {
         // With the time put back, the size still shows the change: 13 bytes before, 37 after.
         const auto time = fs::last_write_time(p.file);
         p.dir.write("fonts.conf", "<fontconfig><dir>x</dir></fontconfig>");
         fs::last_write_time(p.file, time);
       }},
      {"the file removed", [](const StampedPlace& p) { fs::remove(p.file); }},
      {"a file added to the folder",
       [](const StampedPlace& p) { p.dir.write("fonts/b.ttf", "b"); }},
      {"a file removed from the folder",
       [](const StampedPlace& p) { fs::remove(p.dir / "fonts/a.ttf"); }},
      {"the missing folder made", [](const StampedPlace& p) { fs::create_directories(p.missing); }},
      {"a file in the missing folder's place",
       [](const StampedPlace& p) { p.dir.write("home/.fonts", ""); }},
  };
  for (const auto& [what, change] : changes) {
    const StampedPlace place;
    change(place);
    EXPECT_FALSE(stamps_current(place.stamps)) << what;
  }
}

TEST(FontCacheStamps, ATimeCloseToTheListingIsNotTrusted) {
  const std::vector<PathStamp> stamps = {{"/a", {PathKind::FILE, 1, 1'000}},
                                         {"/b", {PathKind::MISSING, 0, 0}},
                                         {"/c", {PathKind::FOLDER, 1, 5'000}}};
  // The limit is 8,000 - 2,000 = 6,000 and the latest time 5,000. The missing path isn't compared.
  EXPECT_TRUE(stamps_before(stamps, 8'000, 2'000));
  // Now the limit is 5,000, and a time equal to it doesn't pass.
  EXPECT_FALSE(stamps_before(stamps, 7'000, 2'000));
  EXPECT_FALSE(stamps_before(stamps, 4'000, 0));
  // With no stamps there is nothing to refuse, even with a limit below zero.
  EXPECT_TRUE(stamps_before({}, 0, 2'000));
}

#ifndef _WIN32
// Sets or unsets variables for one test and puts them back after it.
class Environment {
 public:
  // A null value unsets the variable. The old value is copied into saved_ before the change, since
  // the text getenv points to may not outlast it.
  Environment& set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
    return *this;
  }
  // Undone in reverse, so a variable set twice ends with the value it had before the first.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(FontCachePlaces, FollowTheBaseDirectoriesAndNeedAHome) {
  struct Case {
    const char* home;
    const char* cache_home;
    const char* config_home;
    std::string cache;
    std::vector<std::string> configuration;
  };
  // A null pointer means unset. In the last case HOME is empty and counts as none, yet absolute
  // base directories still give a place, without the two paths under HOME.
  const std::vector<Case> cases = {
      {"/home/a",
       nullptr,
       nullptr,
       "/home/a/.cache/orvanel/fonts.cache",
       {"/home/a/.config/fontconfig", "/home/a/.fonts.conf", "/home/a/.fonts.conf.d"}},
      {"/home/a",
       "/var/c",
       "/etc/u",
       "/var/c/orvanel/fonts.cache",
       {"/etc/u/fontconfig", "/home/a/.fonts.conf", "/home/a/.fonts.conf.d"}},
      // A relative base directory is ignored.
      {"/home/a",
       "cache",
       "config",
       "/home/a/.cache/orvanel/fonts.cache",
       {"/home/a/.config/fontconfig", "/home/a/.fonts.conf", "/home/a/.fonts.conf.d"}},
      {nullptr, nullptr, nullptr, "", {}},
      {"", "/var/c", "/etc/u", "/var/c/orvanel/fonts.cache", {"/etc/u/fontconfig"}},
  };
  for (const Case& c : cases) {
    // Lives for one turn, so its destructor restores the variables before the next case.
    Environment environment;
    environment.set("HOME", c.home)
        .set("XDG_CACHE_HOME", c.cache_home)
        .set("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(font_cache_path(), c.cache) << (c.home ? c.home : "no HOME");
    EXPECT_EQ(user_font_configuration_paths(), c.configuration) << (c.home ? c.home : "no HOME");
  }
}

TEST(FontCachePlaces, TheKeyChangesWithWhatPointsFontconfigElsewhere) {
  const std::string key = font_cache_key();
  EXPECT_EQ(font_cache_key(), key);
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG"}) {
    Environment environment;
    environment.set(name, "/elsewhere");
    EXPECT_NE(font_cache_key(), key) << name;
  }
}
#endif

TEST(FontCacheOnThisMachine, TheCachedCatalogueIsTheListedOne) {
  InstalledFonts fonts = list_installed_families();
  ASSERT_FALSE(fonts.families.empty());
  // Copied here because the families are moved into the cache below.
  const std::vector<FontFamily> listed = fonts.families;
  const FontCache cache{font_cache_key(), stamp_paths(std::move(fonts.stamped_paths)),
                        std::move(fonts.families)};
  EXPECT_TRUE(stamps_current(cache.stamps));
  const TempDir dir;
  ASSERT_TRUE(write_font_cache(dir / "fonts.cache", cache));
  const std::optional<FontCache> read = read_font_cache(dir / "fonts.cache");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->families, listed);
  EXPECT_TRUE(stamps_current(read->stamps));
  // Through the cache of the test run or through fontconfig: the same.
  EXPECT_EQ(FontCatalog::installed().families(), listed);
}

}  // namespace
}  // namespace orvanel::script
