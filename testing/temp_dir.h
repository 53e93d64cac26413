#pragma once

// Temporary folders and whole-file reads and writes for tests.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvanel::testing {

// A new empty folder under the system's temporary folder, named
// "{prefix}-XXXXXX"; it goes, with everything below it, when the object does.
// Throws std::system_error when it can't be made.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "orvanel-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // The path of an entry below the folder; nothing is created.
  std::string operator/(std::string_view relative) const;
  // Writes a file below the folder (making the folders on its way) and
  // returns its path.
  std::string write(std::string_view relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Replaces the file's whole content with the bytes, making its folder first;
// a new file gets mode 0644 (less the umask). Throws std::system_error.
void write_file(const std::string& path, std::string_view bytes);

// The file's whole content; throws std::system_error when it can't be read.
std::string read_file(const std::string& path);

// The path of a file in the test data folder.
std::string testdata(std::string_view name);

}  // namespace orvanel::testing
