/*
 * Turns a font listing, a key and stamps of the paths it came from into checksummed text, and
 * reads that text back strictly. Writing goes from font_cache_text through replace_file; reading
 * goes from a size-limited read to parse_font_cache, whose fields pass through a Reader that
 * remembers a failure. The put functions and the Reader's calls mirror each other, so a change of
 * form has to be made on both sides. A parsed cache is merely well formed: the caller still
 * compares its key and calls stamps_current before using the families.
 */
#include "report/text/font_cache.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#ifdef _WIN32
#include "base/windows_path.h"
#endif

// The file, one item a line:
//   orvanel fonts cache 1
//   key <string>
//   stamps <count>
//   <kind: - f d o> <size> <mtime_ns> <path>          (count times)
//   families <count>
//   family <tier> <name>                               (count times, each followed by)
//   regular <truetype 0|1> <index> <path> <ranges>[ <first>-<last>]...
//   bold ...                                           (when the family has one)
//   end <FNV-1a of everything before this line, 16 hexadecimal digits>
// A <string> is its length in bytes, a colon and the bytes, so any path fits;
// code points are hexadecimal.
namespace orvanel::script {

namespace {

constexpr std::string_view HEADER = "orvanel fonts cache 1\n";
// No listing comes near these; they bound what a damaged file can make us hold.
constexpr std::uint64_t MAX_ITEMS = 1'000'000;
constexpr std::size_t MAX_FILE_BYTES = std::size_t{64} << 20;
constexpr char32_t LAST_CODE_POINT = 0x10FFFF;

// 64-bit FNV-1a with its standard starting value and prime. The cast keeps bytes from 0x80 up, as
// in UTF-8 names, from being sign-extended into the hash's upper bits where char is signed.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return hash;
}

// The longest text is the lowest 64-bit number in decimal, 20 characters with its sign, so 24 are
// enough and the result needs no error check. to_chars ignores the locale and writes lower-case
// hexadecimal, the form Reader::number demands.
template <class T>
void put_number(std::string& out, T value, int base = 10) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, base);
  out.append(digits, result.ptr);
}

void put_string(std::string& out, std::string_view text) {
  put_number(out, text.size());
  out += ':';
  out += text;
}

char kind_letter(PathKind kind) {
  switch (kind) {
    case PathKind::MISSING:
      return '-';
    case PathKind::FILE:
      return 'f';
    case PathKind::FOLDER:
      return 'd';
    case PathKind::OTHER:
      break;
  }
  return 'o';
}

// One line for one face. A TrueType face at index 0 of /f.ttf that covers 20-7e and a0-17f gives,
// after its label, " 1 0 6:/f.ttf 2 20-7e a0-17f". The casts are there because to_chars takes no
// char32_t.
void put_face(std::string& out, std::string_view label, const FontFile& face) {
  out += label;
  out += face.truetype ? " 1 " : " 0 ";
  put_number(out, face.index);
  out += ' ';
  put_string(out, face.path);
  out += ' ';
  put_number(out, face.coverage.ranges().size());
  for (const auto& [first, last] : face.coverage.ranges()) {
    out += ' ';
    put_number(out, static_cast<std::uint32_t>(first), 16);
    out += '-';
    put_number(out, static_cast<std::uint32_t>(last), 16);
  }
  out += '\n';
}

// Reads the text front to back; once anything fails, every later read fails.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return position_; }
  bool at_end() const { return position_ >= text_.size(); }
  std::size_t left() const { return text_.size() - position_; }

  bool literal(std::string_view expected) {
    if (ok_ && text_.substr(position_).starts_with(expected)) {
      position_ += expected.size();
    } else {
      ok_ = false;
    }
    return ok_;
  }

  bool peek(std::string_view expected) const {
    return ok_ && text_.substr(position_).starts_with(expected);
  }

  // from_chars skips no blanks, takes no plus sign, and refuses a minus for unsigned types and a
  // value too large for T. A failed read may return zero or the refused value, so callers rely on
  // ok() and not on the number.
  template <class T>
  T number(int base = 10) {
    T value{};
    if (!ok_) return value;
    const char* begin = text_.data() + position_;
    const char* end = text_.data() + text_.size();
    const auto result = std::from_chars(begin, end, value, base);
    if (result.ec != std::errc()) {
      ok_ = false;
      return value;
    }
    // Only the writer's own form: no leading zero, no "-0", lower case.
    const char* digits = begin + (*begin == '-' ? 1 : 0);
    // "0" passes, while "007" fails for its length and "-0" for being a signed zero.
    if ((*digits == '0' && result.ptr - digits > 1) || (digits != begin && value == T{}) ||
        (base == 16 &&
         std::any_of(digits, result.ptr, [](char c) { return c >= 'A' && c <= 'F'; }))) {
      ok_ = false;
      return value;
    }
    position_ += static_cast<std::size_t>(result.ptr - begin);
    return value;
  }

  // Exactly `count` hexadecimal digits, leading zeros and all.
  std::uint64_t fixed_hex(std::size_t count) {
    std::uint64_t value = 0;
    if (!ok_ || text_.size() - position_ < count) {
      ok_ = false;
      return value;
    }
    const char* begin = text_.data() + position_;
    const auto result = std::from_chars(begin, begin + count, value, 16);
    const bool lower =
        std::none_of(begin, begin + count, [](char c) { return c >= 'A' && c <= 'F'; });
    if (result.ec != std::errc() || result.ptr != begin + count || !lower) {
      ok_ = false;
    } else {
      position_ += count;
    }
    return value;
  }

  std::string string() {
    const auto size = number<std::uint64_t>();
    // The colon is taken first, so the bytes left are counted after it. Comparing the length with
    // them before copying means a damaged length allocates nothing, and avoids a sum that could
    // overflow.
    if (!literal(":") || size > text_.size() - position_) {
      ok_ = false;
      return {};
    }
    std::string value(text_.substr(position_, static_cast<std::size_t>(size)));
    position_ += static_cast<std::size_t>(size);
    return value;
  }

  std::uint64_t count() {
    const auto value = number<std::uint64_t>();
    if (value > MAX_ITEMS) ok_ = false;
    return value;
  }

  char letter() {
    if (!ok_ || at_end()) {
      ok_ = false;
      return '\0';
    }
    return text_[position_++];
  }

  void fail() { ok_ = false; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

std::optional<PathKind> kind_of(char letter) {
  switch (letter) {
    case '-':
      return PathKind::MISSING;
    case 'f':
      return PathKind::FILE;
    case 'd':
      return PathKind::FOLDER;
    case 'o':
      return PathKind::OTHER;
    default:
      return std::nullopt;
  }
}

// Reads what put_face wrote after the label, which the caller has already consumed. The fields are
// read without a check on each, since a failed Reader stays failed; one test before the face is
// completed covers them together.
std::optional<FontFile> read_face(Reader& in) {
  FontFile face;
  in.literal(" ");
  const auto truetype = in.number<unsigned>();
  in.literal(" ");
  face.index = in.number<int>();
  in.literal(" ");
  face.path = in.string();
  in.literal(" ");
  const std::uint64_t count = in.count();
  std::vector<std::pair<char32_t, char32_t>> ranges;
  // Each takes at least four bytes (" 0-0"): a damaged count reserves no more.
  ranges.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, in.left() / 4)));
  for (std::uint64_t i = 0; i < count && in.ok(); ++i) {
    in.literal(" ");
    const auto first = static_cast<char32_t>(in.number<std::uint32_t>(16));
    in.literal("-");
    const auto last = static_cast<char32_t>(in.number<std::uint32_t>(16));
    // Sorted, apart and within Unicode, as a listing writes them.
    if (first > last || last > LAST_CODE_POINT ||
        (!ranges.empty() && first <= ranges.back().second + 1)) {
      // Touching ranges fail as well: Coverage would have joined 20-7e and 7f-90 into 20-90, so no
      // listing writes them apart.
      in.fail();
    }
    ranges.emplace_back(first, last);
  }
  in.literal("\n");
  // A larger index would carry a variable font's named instance in its high bits, and the listing
  // leaves those out. An empty coverage is accepted.
  if (!in.ok() || truetype > 1 || face.index < 0 || face.index > 0xFFFF || face.path.empty()) {
    return std::nullopt;
  }
  face.truetype = truetype == 1;
  face.coverage = Coverage(std::move(ranges));
  return face;
}

#ifdef _WIN32
std::optional<std::string> environment(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = ::_wgetenv(wide_name.c_str());
  if (value == nullptr) return std::nullopt;
  const std::wstring_view text(value);
  return windows_path::to_utf8(std::u16string(text.begin(), text.end()));
}
#else
// A variable set to nothing gives an empty string, not nullopt; font_cache_key tells the two
// apart.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}
#endif

}  // namespace

// Sorting brings repeats together for unique to drop. A path that doesn't exist gets its stamp
// too, so that its later appearance counts as a change.
std::vector<PathStamp> stamp_paths(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::vector<PathStamp> stamps;
  stamps.reserve(paths.size());
  for (std::string& path : paths) {
    const PathStat stat = stat_path(path);
    stamps.push_back({std::move(path), stat});
  }
  return stamps;
}

bool stamps_current(const std::vector<PathStamp>& stamps) {
  return std::all_of(stamps.begin(), stamps.end(),
                     [](const PathStamp& stamp) { return stat_path(stamp.path) == stamp.stat; });
}

// The comparison is strict: listed at 7000 with a margin of 2000, a time of 4999 passes and 5000
// doesn't. A missing path has no time to compare and passes.
bool stamps_before(const std::vector<PathStamp>& stamps, std::int64_t listed_at_ns,
                   std::int64_t margin_ns) {
  return std::all_of(stamps.begin(), stamps.end(), [&](const PathStamp& stamp) {
    return stamp.stat.kind == PathKind::MISSING || stamp.stat.mtime_ns < listed_at_ns - margin_ns;
  });
}

// Writes the fields in the order parse_font_cache reads them, without checking them: a value the
// parser refuses, such as tier 2, still gets a line and a fitting checksum.
std::string font_cache_text(const FontCache& cache) {
  std::string out(HEADER);
  out += "key ";
  put_string(out, cache.key);
  out += "\nstamps ";
  put_number(out, cache.stamps.size());
  out += '\n';
  for (const PathStamp& stamp : cache.stamps) {
    out += kind_letter(stamp.stat.kind);
    out += ' ';
    put_number(out, stamp.stat.size);
    out += ' ';
    put_number(out, stamp.stat.mtime_ns);
    out += ' ';
    put_string(out, stamp.path);
    out += '\n';
  }
  out += "families ";
  put_number(out, cache.families.size());
  out += '\n';
  for (const FontFamily& family : cache.families) {
    out += "family ";
    put_number(out, family.tier);
    out += ' ';
    put_string(out, family.name);
    out += '\n';
    put_face(out, "regular", family.regular);
    if (family.bold) put_face(out, "bold", *family.bold);
  }
  // Taken before "end " is added, since the parser hashes the text up to that word.
  const std::uint64_t checksum = fnv1a(out);
  out += "end ";
  const std::size_t digits_at = out.size();
  put_number(out, checksum, 16);
  // Pads to the 16 digits fixed_hex expects: a checksum written with 14 digits gets two zeros
  // between "end " and its first digit.
  out.insert(digits_at, 16 - (out.size() - digits_at), '0');
  out += '\n';
  return out;
}

// One pass in the writer's order. Failures inside a literal or number are left to the Reader and
// settled at the end; the loops test ok() so that a failure stops them instead of adding empty
// entries up to the count.
std::optional<FontCache> parse_font_cache(std::string_view text) {
  Reader in(text);
  FontCache cache;
  in.literal(HEADER);
  in.literal("key ");
  cache.key = in.string();
  in.literal("\nstamps ");
  const std::uint64_t stamps = in.count();
  in.literal("\n");
  for (std::uint64_t i = 0; i < stamps && in.ok(); ++i) {
    PathStamp stamp;
    const std::optional<PathKind> kind = kind_of(in.letter());
    if (!kind) return std::nullopt;
    stamp.stat.kind = *kind;
    in.literal(" ");
    stamp.stat.size = in.number<std::int64_t>();
    in.literal(" ");
    stamp.stat.mtime_ns = in.number<std::int64_t>();
    in.literal(" ");
    stamp.path = in.string();
    in.literal("\n");
    if (stamp.path.empty()) in.fail();
    cache.stamps.push_back(std::move(stamp));
  }
  in.literal("families ");
  const std::uint64_t families = in.count();
  in.literal("\n");
  for (std::uint64_t i = 0; i < families && in.ok(); ++i) {
    FontFamily family;
    in.literal("family ");
    family.tier = in.number<int>();
    in.literal(" ");
    family.name = in.string();
    in.literal("\nregular");
    std::optional<FontFile> regular = read_face(in);
    if (!regular || family.name.empty() || family.tier < -1 || family.tier > 1) {
      return std::nullopt;
    }
    family.regular = std::move(*regular);
    // The bold line is optional, so it is looked for before being read. A bad one refuses the
    // cache; left empty, it would pass for a family without bold.
    if (in.peek("bold")) {
      in.literal("bold");
      family.bold = read_face(in);
      if (!family.bold) return std::nullopt;
    }
    cache.families.push_back(std::move(family));
  }
  const std::size_t end_at = in.position();
  in.literal("end ");
  const std::uint64_t checksum = in.fixed_hex(16);
  in.literal("\n");
  if (!in.ok() || !in.at_end() || checksum != fnv1a(text.substr(0, end_at))) return std::nullopt;
  return cache;
}

std::optional<FontCache> read_font_cache(const std::string& path) {
  InputFile file(path);
  if (!file.is_open()) return std::nullopt;
  const std::optional<std::string> text = file.read_rest(MAX_FILE_BYTES);
  // A text as long as the limit may have been cut there, so it isn't parsed.
  if (!text || text->size() == MAX_FILE_BYTES) return std::nullopt;
  return parse_font_cache(*text);
}

bool write_font_cache(const std::string& path, const FontCache& cache) {
  const std::size_t separator = path.find_last_of("/\\");
  // A bare name has no folder to make, and "/fonts.cache" would have an empty one; both are
  // refused, as is the empty path font_cache_path gives when it finds no place.
  if (separator == std::string::npos || separator == 0) return false;
  if (!create_folders(path.substr(0, separator))) return false;
  try {
    replace_file(path, font_cache_text(cache));
    return true;
  } catch (...) {
    // A cache that can't be written only costs the next process the listing.
    return false;
  }
}

// The name is written even when the variable is unset, so the three states differ: "LANG", "LANG="
// and "LANG=C" each give another line.
std::string font_cache_key() {
  std::string key;
  for (const char* name :
       {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
        "XDG_DATA_HOME", "FC_LANG", "LC_ALL", "LC_CTYPE", "LANG"}) {
    key += name;
    if (const std::optional<std::string> value = environment(name)) {
      key += '=';
      key += *value;
    }
    key += '\n';
  }
#ifdef _WIN32
  key += "program=" + running_program_folder() + '\n';
#endif
  return key;
}

std::vector<std::string> user_font_configuration_paths() {
#ifdef _WIN32
  return {};
#else
  std::vector<std::string> paths;
  const std::optional<std::string> home = environment("HOME");
  const bool has_home = home && !home->empty();
  if (const std::optional<std::string> config = environment("XDG_CONFIG_HOME");
      config && config->starts_with('/')) {
    paths.push_back(*config + "/fontconfig");
  } else if (has_home) {
    paths.push_back(*home + "/.config/fontconfig");
  }
  if (has_home) {
    paths.push_back(*home + "/.fonts.conf");
    paths.push_back(*home + "/.fonts.conf.d");
  }
  return paths;
#endif
}

// The caller takes an empty result as no cache: it then lists the fonts without reading or writing
// a file.
std::string font_cache_path() {
#ifdef _WIN32
  const std::optional<std::string> local = environment("LOCALAPPDATA");
  if (!local || local->empty()) return {};
  return *local + "\\Orvanel\\fonts.cache";
#else
  // A relative cache folder is no place to trust: fall back to the home one.
  if (const std::optional<std::string> cache = environment("XDG_CACHE_HOME");
      cache && cache->starts_with('/')) {
    return *cache + "/orvanel/fonts.cache";
  }
  const std::optional<std::string> home = environment("HOME");
  if (!home || home->empty()) return {};
  return *home + "/.cache/orvanel/fonts.cache";
#endif
}

}  // namespace orvanel::script
