#pragma once

// Shared by the fuzz targets: a scratch file that each input is written to,
// since the readers and the report writer work on paths.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/temp_dir.h"

namespace orvanel::fuzz {

using testing::read_file;
using testing::write_file;

// Stops the run with a message: libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A private folder for the life of the process, removed at exit. Held on the
// heap so that it outlives the static objects that exit destroys first.
inline const testing::TempDir& scratch_dir() {
  static const testing::TempDir* const dir = [] {
    const auto* made = new testing::TempDir("orvanel-fuzz");
    std::atexit([] { delete &scratch_dir(); });
    return made;
  }();
  return *dir;
}

inline std::string scratch_path(std::string_view name) { return scratch_dir() / name; }

// The bytes as they would stand with `shift` bytes of blank text before them,
// so that the reader's 64 KB chunk boundary falls `shift` bytes into the data.
// Blanks before the first line change nothing the readers see.
inline std::string shifted_across_chunk(std::string_view data, std::size_t shift,
                                        bool as_empty_lines) {
  constexpr std::size_t CHUNK = 64 * 1024;
  std::string bytes(CHUNK - (shift % CHUNK), as_empty_lines ? '\n' : ' ');
  bytes.append(data);
  return bytes;
}

inline std::size_t mix(std::string_view data) {
  std::size_t hash = 1469598103934665603ULL;
  for (const char c : data) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

}  // namespace orvanel::fuzz

#include "base/text.h"
#include "chart/chart_file.h"

namespace orvanel::fuzz {

// The first `wanted` lines that reading the file whole gives, one per line
// (each line that is not UTF-8 read as Windows-1252): reading this text must
// give the readers exactly what the file gave them.
inline std::string whole_file_lines(std::string_view bytes, std::size_t wanted) {
  std::string text;
  std::size_t kept = 0;
  for (std::string_view line : split_lines(bytes)) {
    if (kept == wanted) break;
    const std::string decoded = text_from_file_bytes(line);
    const std::string_view trimmed = trim_unicode_space(decoded);
    if (trimmed.empty()) continue;
    text += trimmed;
    text += '\n';
    ++kept;
  }
  return text;
}

}  // namespace orvanel::fuzz
