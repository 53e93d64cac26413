// replace_file on Windows; the POSIX one is in file_system_posix.cpp.
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.h"
#include "base/file_system.h"

namespace orvanel {

namespace {

namespace fs = std::filesystem;

// A new, empty file beside `target` that no other writer uses, opened for
// writing; its name goes to `temporary`.
std::FILE* create_beside(const fs::path& target, fs::path& temporary) {
  static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device entropy;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof DIGITS - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = ".";
    for (int i = 0; i < 8; ++i) suffix += DIGITS[pick(entropy)];
    temporary = target;
    temporary += suffix + ".part";
    // "x": fails when the name is taken instead of sharing the file.
    if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Where a chain of symbolic links ends; the path itself when it is none.
fs::path link_target(const std::string& path) {
  fs::path target(path);
  for (int hops = 0;; ++hops) {
    std::error_code failed;
    if (!fs::is_symlink(fs::symlink_status(target, failed))) return target;
    if (hops == 40) {
      throw Error("Can't write the file " + path + ": " + std::strerror(ELOOP));
    }
    const fs::path next = fs::read_symlink(target, failed);
    if (failed) throw Error("Can't write the file " + path + ": " + failed.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

// Part files of the target left by a killed write. One still being written is
// open, and Windows deletes no open file: that one stays.
void remove_abandoned_parts(const fs::path& target) {
  const std::string name = target.filename().string();
  std::error_code failed;
  for (fs::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), failed),
       end;
       !failed && it != end; it.increment(failed)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() == name.size() + 14 && entry.starts_with(name + ".") &&
        entry.ends_with(".part")) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

void replace_file(const std::string& path, std::string_view bytes) {
  replace_file(path, [bytes](const FilePieces& put) { put(bytes); });
}

void replace_file(const std::string& path, const std::function<void(const FilePieces&)>& write) {
  const fs::path target = link_target(path);
  std::error_code ignored;
  const fs::file_status status = fs::status(target, ignored);
  const bool exists = fs::exists(status);
  if (!target.has_filename() || fs::is_directory(status)) {
    throw Error("Can't create the file " + path + ": " + std::strerror(EISDIR));
  }
  if (exists && !fs::is_regular_file(status)) {
    throw Error("Can't write the file " + path +
                ": it is not a regular file but a named pipe, a device or a socket; "
                "nothing was written");
  }
  if (exists && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
    throw Error(path + " is read-only: nothing was written");
  }
  remove_abandoned_parts(target);
  fs::path temporary;
  std::FILE* file = create_beside(target, temporary);
  if (file == nullptr) {
    throw Error("Can't create the file " + path + ": " + std::strerror(errno));
  }
  bool written = true;
  int write_errno = 0;
  try {
    write([&](std::string_view piece) {
      if (written && std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) {
        written = false;
        write_errno = errno;
      }
    });
  } catch (...) {
    std::fclose(file);
    std::remove(temporary.string().c_str());
    throw;
  }
  // On the disk before the rename: _commit is the system's flush of the file.
  if (written && (std::fflush(file) != 0 || ::_commit(::_fileno(file)) != 0)) {
    written = false;
    write_errno = errno;
  }
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int cause = written ? errno : write_errno;
    std::remove(temporary.string().c_str());
    throw Error("Can't write the file " + path + ": " + std::strerror(cause));
  }
  if (exists) copy_access(target.string(), temporary.string());
  std::error_code renamed;
  fs::rename(temporary, target, renamed);
  if (renamed) {
    std::remove(temporary.string().c_str());
    throw Error("Can't write the file " + path + ": " + renamed.message());
  }
}

}  // namespace orvanel
