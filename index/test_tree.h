/*
 * Gives a test a scratch folder on disk that lives as long as one object, and fills it with files.
 * A test joins a relative name to the folder with operator/, hands the resulting path to
 * write_file, and takes the bytes of a chart from chart_text. The object must outlive every use of
 * those paths, since its destructor deletes the whole tree.
 */
#pragma once

// Helpers for the index tests: a temporary folder with chart and note files.
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace orvanel::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvanel-index-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own buffer; path_ is taken
    // from the pattern only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same folder a second time, while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string operator/(std::string_view rel) const { return (path_ / rel).string(); }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Binary mode keeps the "\r\n" of chart_text as written on every platform.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string number_text(long long value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buffer.data(), result.ptr);
}

// A chart file in the layout the index reader expects: month, day, year and
// decimal hours first, place and country on lines 13 and 14.
inline std::string chart_text(int month, int day, int year, std::string_view hours,
                              std::string_view place = "Chennai",
                              std::string_view country = "India") {
  std::string text;
  const auto line = [&](std::string_view s) {
    text += s;
    text += "\r\n";
  };
  line(number_text(month));
  line(number_text(day));
  line(number_text(year));
  line(hours);
  line("-5.5");
  line("-80.27");
  line("13.08");
  for (int i = 8; i <= 12; ++i) line("0");
  line(place);
  line(country);
  return text;
}

}  // namespace orvanel::test
