// The font catalogue's cache file on arbitrary bytes, as they are and with a
// checksum that fits them (a file damaged before it was written): reading
// never fails but by refusing, and a file that is read at all is one the
// writer writes, byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "report/text/font_cache.h"

using namespace orvanel::script;

namespace {

std::string with_checksum(std::string_view body) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : body) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text(body);
  text += "end ";
  for (int shift = 60; shift >= 0; shift -= 4) text += DIGITS[(hash >> shift) & 0xF];
  text += '\n';
  return text;
}

void check(std::string_view text) {
  if (const std::optional<FontCache> cache = parse_font_cache(text)) {
    if (font_cache_text(*cache) != text) orvanel::fuzz::fail("a cache not as written");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  check(with_checksum(bytes));
  return 0;
}
