#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

#include "base/error.h"
#include "base/file_system.h"

namespace orvanel {

namespace {

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

PathStat path_stat_of(const struct stat& info) {
  const PathKind kind = S_ISREG(info.st_mode)   ? PathKind::FILE
                        : S_ISDIR(info.st_mode) ? PathKind::FOLDER
                                                : PathKind::OTHER;
  return {kind, static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim)};
}

}  // namespace

struct FileSystemAccess {
  static InputFile failed(std::error_code error) {
    InputFile file;
    file.error_ = error;
    return file;
  }

  // O_NONBLOCK keeps a named pipe or a device from blocking the open; such
  // paths are refused right after.
  static InputFile open(int folder_fd, const char* name) {
    InputFile file;
    const int fd = ::openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      file.error_ = std::error_code(errno, std::generic_category());
      file.result_ = errno == ENOENT || errno == ENOTDIR ? OpenResult::MISSING : OpenResult::FAILED;
      return file;
    }
    file.native_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      file.error_ = std::error_code(errno, std::generic_category());
      file.result_ = OpenResult::UNREADABLE;
    } else if (S_ISDIR(info.st_mode)) {
      file.result_ = OpenResult::FOLDER;
    } else if (!S_ISREG(info.st_mode)) {
      file.result_ = OpenResult::NOT_A_FILE;
    } else {
      file.result_ = OpenResult::OPENED;
      file.size_ = static_cast<std::uint64_t>(info.st_size);
      file.mtime_ns_ = nanoseconds(info.st_mtim);
      return file;
    }
    file.close();
    return file;
  }
};

InputFile::InputFile(const std::string& path)
    : InputFile(FileSystemAccess::open(AT_FDCWD, path.c_str())) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, -1);
    result_ = other.result_;
    error_ = other.error_;
    size_ = other.size_;
    mtime_ns_ = other.mtime_ns_;
  }
  return *this;
}

void InputFile::close() {
  if (native_ >= 0) ::close(static_cast<int>(native_));
  native_ = -1;
}

std::optional<FileStat> InputFile::stat() const {
  if (result_ != OpenResult::OPENED) return std::nullopt;
  return FileStat{static_cast<std::int64_t>(size_), mtime_ns_};
}

std::optional<std::size_t> InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(native_), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      error_ = std::error_code(errno, std::generic_category());
      return std::nullopt;
    }
  }
}

struct FolderListing::State {
  DIR* dir = nullptr;

  explicit State(DIR* opened) : dir(opened) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { ::closedir(dir); }
};

FolderListing::FolderListing(const std::string& path) {
  // An empty path names no folder (opendir would fail anyway; be explicit).
  if (path.empty()) return;
  DIR* dir = ::opendir(path.c_str());
  if (dir != nullptr) state_ = std::make_shared<State>(dir);
}

FolderListing::FolderListing(FolderListing&&) noexcept = default;

FolderListing& FolderListing::operator=(FolderListing&&) noexcept = default;
FolderListing::~FolderListing() = default;

std::optional<FolderEntry> FolderListing::next() {
  if (!state_) return std::nullopt;
  const int folder_fd = ::dirfd(state_->dir);
  while (const dirent* entry = ::readdir(state_->dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      // Links to folders are neither followed nor files; other links are files.
      struct stat info {};
      if (type == DT_UNKNOWN) {
        if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode)) {
          type = DT_DIR;
        } else if (S_ISLNK(info.st_mode)) {
          type = DT_LNK;
        }
      }
      if (type == DT_LNK && ::fstatat(folder_fd, entry->d_name, &info, 0) == 0 &&
          S_ISDIR(info.st_mode)) {
        return FolderEntry{name, EntryKind::FOLDER_LINK};
      }
    }
    return FolderEntry{name, type == DT_DIR ? EntryKind::FOLDER : EntryKind::FILE};
  }
  return std::nullopt;
}

InputFile FolderListing::open_file(const std::string& name) const { return files().open(name); }

FolderListing::Files FolderListing::files() const {
  Files files;
  files.state_ = state_;
  return files;
}

// The descriptor is only read, never moved, so other threads may use it while
// the listing reads on.
InputFile FolderListing::Files::open(const std::string& name) const {
  if (!state_)
    return FileSystemAccess::failed(std::make_error_code(std::errc::bad_file_descriptor));
  return FileSystemAccess::open(::dirfd(state_->dir), name.c_str());
}

PathStat FolderListing::Files::stat(const std::string& name) const {
  struct stat info {};
  if (!state_ || ::fstatat(::dirfd(state_->dir), name.c_str(), &info, 0) != 0) return {};
  return path_stat_of(info);
}

void copy_access(const std::string& original, const std::string& temporary) {
  struct stat info {};
  if (::stat(original.c_str(), &info) != 0) return;
  // The owner first: changing it may clear the set-user-id bits.
  if (::chown(temporary.c_str(), info.st_uid, info.st_gid) != 0) {
    // Only the superuser may give a file away; the group may still be kept.
    (void)::chown(temporary.c_str(), static_cast<uid_t>(-1), info.st_gid);
  }
  (void)::chmod(temporary.c_str(), info.st_mode & 07777);
}

std::optional<FileStat> stat_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
#ifdef __APPLE__
  const struct timespec& mtime = info.st_mtimespec;
#else
  const struct timespec& mtime = info.st_mtim;
#endif
  return FileStat{static_cast<std::int64_t>(info.st_size),
                  static_cast<std::int64_t>(mtime.tv_sec) * 1'000'000'000 + mtime.tv_nsec};
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

CreateResult create_new_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return CreateResult::EXISTS;
    throw Error("Can't create " + path + ": " + std::generic_category().message(errno));
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int error = got < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(path.c_str());
      throw Error("Can't write " + path + ": " + std::generic_category().message(error));
    }
    written += static_cast<std::size_t>(got);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    throw Error("Can't write " + path + ": " + std::generic_category().message(error));
  }
  return CreateResult::CREATED;
}

std::string running_program_folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

PathStat stat_path(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return {};
  return path_stat_of(info);
}

std::optional<FileStamp> file_stamp(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{
      static_cast<std::int64_t>(info.st_size),
      nanoseconds(info.st_mtim),
      nanoseconds(info.st_ctim),
      {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}};
}

}  // namespace orvanel
