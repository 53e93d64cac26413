/*
 * Gives tests a scratch folder and whole-file access over POSIX descriptors. TempDir creates its
 * folder in the constructor, hands out paths below it and deletes the tree in the destructor; its
 * write() goes through write_file. Failed system calls end in fail(), which turns errno into an
 * exception.
 */
#include "testing/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace orvanel::testing {

namespace fs = std::filesystem;

namespace {

// Reads errno on entry, so a caller that cleans up first has to put the original value back.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
  // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds the
  // real name.
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) fail("can't make the folder", pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overloads report failures without throwing, which a destructor must not do.
  std::error_code ignored;
  // A test may have taken away the write permission to see a write fail.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

// An absolute `relative` replaces the folder instead of going below it, as the standard path
// operator does.
std::string TempDir::operator/(std::string_view relative) const {
  return (path_ / relative).string();
}

std::string TempDir::write(std::string_view relative, std::string_view bytes) const {
  std::string path = *this / relative;
  write_file(path, bytes);
  return path;
}

void write_file(const std::string& path, std::string_view bytes) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("can't create", path);
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // close may overwrite errno, and the message should tell why the write failed.
      const int error = errno;
      ::close(fd);
      errno = error;
      fail("can't write", path);
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) fail("can't write", path);
}

std::string read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("can't open", path);
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      fail("can't read", path);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::string testdata(std::string_view name) {
  return (fs::path(ORVANEL_TESTDATA_DIR) / name).string();
}

}  // namespace orvanel::testing
