#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/file_system.h"
#include "base/folder_walk.h"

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
  // The result stays at FAILED, the default of a new InputFile; only the reason is filled in.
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
    // A signal that interrupts the call before any byte is read is no failure: the loop reads
    // again.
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
  // The descriptor belongs to the stream and is only borrowed: closedir closes it.
  const int folder_fd = ::dirfd(state_->dir);
  while (const dirent* entry = ::readdir(state_->dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      // Links to folders are neither followed nor files; other links are files.
      struct stat info {};
      // Some file systems don't report a type. The entry itself is then examined without following
      // it, and a link found this way goes on to the check below.
      if (type == DT_UNKNOWN) {
        if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode)) {
          type = DT_DIR;
        } else if (S_ISLNK(info.st_mode)) {
          type = DT_LNK;
        }
      }
      // With flags 0 the link is followed. For a broken link the call fails, and the entry counts
      // as a FILE.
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

std::string canonical_path(const std::string& path) {
  if (path.empty()) return path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string canonical(real);
    std::free(real);
    return canonical;
  }
  // Not there (yet): the real path of what is, and the rest as written.
  namespace fs = std::filesystem;
  std::error_code failed;
  const fs::path absolute = fs::absolute(path, failed);
  if (failed) return path;
  std::string canonical = fs::weakly_canonical(absolute, failed).string();
  if (failed) return absolute.lexically_normal().string();
  while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  return canonical;
}

std::string canonical_chart_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return canonical_path(path);
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  return join_path(canonical_path(folder), name);
}

bool is_read_only(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool may_write(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// stat follows links, so a link whose target is gone counts as not there.
bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

namespace {

std::string system_text(int error) { return std::generic_category().message(error); }

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The one name pattern of a file being written: "<name>.<8 letters>.part".
constexpr std::size_t PART_TAG = 8;
constexpr std::string_view PART_END = ".part";

bool is_part_of(std::string_view entry, std::string_view name) {
  return entry.size() == name.size() + 1 + PART_TAG + PART_END.size() &&
         entry.substr(0, name.size()) == name && entry[name.size()] == '.' &&
         entry.ends_with(PART_END);
}

// A writer holds a lock on its part file until it closes it, and the system
// lets go of it when the writer dies: a part file nobody holds was left by a
// write that was killed, and is removed.
template <typename Ours>
void remove_abandoned_parts_if(const std::string& folder, const Ours& ours) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int folder_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!ours(std::string_view(entry->d_name))) continue;
    const int fd =
        ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      (void)::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

void remove_abandoned_parts(const std::string& folder, const std::string& name) {
  remove_abandoned_parts_if(folder,
                            [&](std::string_view entry) { return is_part_of(entry, name); });
}

// A new part file beside `target`, locked, under a name no other writer uses.
struct PartFile {
  int fd = -1;
  std::string path;
};

PartFile create_part(const std::string& target, mode_t mode) {
  static constexpr char LETTERS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Seeded once a thread: the system's entropy source is slow to draw from
  // for each of thousands of files, and O_EXCL settles any clash anyway.
  thread_local std::mt19937_64 engine(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof LETTERS - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tag;
    for (std::size_t i = 0; i < PART_TAG; ++i) tag += LETTERS[pick(engine)];
    PartFile part{-1, target + "." + tag + std::string(PART_END)};
    part.fd = ::open(part.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (part.fd < 0) {
      if (errno == EEXIST) continue;
      return part;
    }
    // Another writer's clean-up may have taken it between the open and the
    // lock: then it is no longer there under its name, and another is made.
    struct stat held {};
    struct stat named {};
    if (::flock(part.fd, LOCK_EX) == 0 && ::fstat(part.fd, &held) == 0 &&
        ::stat(part.path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      return part;
    }
    ::close(part.fd);
  }
  errno = EEXIST;
  return {};
}

// The bytes written and on the disk, or the errno of the failure.
int write_whole(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    written += static_cast<std::size_t>(got);
  }
  return 0;
}

int write_and_sync(int fd, std::string_view bytes) {
  if (const int error = write_whole(fd, bytes)) return error;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// So that the new name itself survives a power cut. A folder some file
// systems can't sync changes nothing about the file.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Where a chain of symbolic links ends; the path itself when it is none.
std::string link_target(const std::string& path) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    if (hops == 40) throw Error("Can't write the file " + path + ": " + system_text(ELOOP));
    std::string next(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = ::readlink(target.c_str(), next.data(), next.size());
    if (length < 0) throw Error("Can't write the file " + path + ": " + system_text(errno));
    next.resize(static_cast<std::size_t>(length));
    target = next.starts_with('/') ? next : folder_of(target) + "/" + next;
  }
}

}  // namespace

CreateResult create_new_file(const std::string& path, std::string_view bytes) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return CreateResult::EXISTS;
  const std::string folder = folder_of(path);
  remove_abandoned_parts(folder, name_of(path));
  // Written whole beside it first, then linked in under its name, which fails
  // when the name is taken: a kill at any point leaves no file or a whole one.
  PartFile part = create_part(path, 0644);
  if (part.fd < 0) throw Error("Can't create " + path + ": " + system_text(errno));
  const auto give_up = [&](int error) {
    ::unlink(part.path.c_str());
    ::close(part.fd);
    throw Error("Can't write " + path + ": " + system_text(error));
  };
  if (const int error = write_and_sync(part.fd, bytes)) give_up(error);
  if (::link(part.path.c_str(), path.c_str()) != 0) {
    int error = errno;
    // A file system without hard links may still rename without replacing.
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS) {
      error =
          ::renameat2(AT_FDCWD, part.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0
              ? 0
              : errno;
    }
    if (error == EEXIST) {
      ::unlink(part.path.c_str());
      ::close(part.fd);
      return CreateResult::EXISTS;
    }
    if (error != 0) give_up(error);
  }
  ::unlink(part.path.c_str());
  ::close(part.fd);
  sync_folder(folder);
  return CreateResult::CREATED;
}

std::vector<CreateResult> create_new_files(const std::vector<NewFile>& files) {
  std::vector<CreateResult> results(files.size(), CreateResult::EXISTS);
  // Each folder's abandoned parts of these names, looked for in one listing.
  std::map<std::string, std::set<std::string, std::less<>>> names;
  for (const NewFile& file : files) names[folder_of(file.path)].insert(name_of(file.path));
  for (const auto& [folder, folder_names] : names) {
    // clang 14 can't capture a structured binding in a lambda.
    const auto& ours = folder_names;
    remove_abandoned_parts_if(folder, [&](std::string_view entry) {
      if (entry.size() <= 1 + PART_TAG + PART_END.size() || !entry.ends_with(PART_END)) {
        return false;
      }
      const std::string_view name = entry.substr(0, entry.size() - 1 - PART_TAG - PART_END.size());
      return ours.contains(name) && is_part_of(entry, name);
    });
  }
  std::vector<PartFile> parts(files.size());
  const auto give_up = [&](std::size_t failed, int error, const char* doing) {
    for (PartFile& part : parts) {
      if (part.fd < 0) continue;
      ::unlink(part.path.c_str());
      ::close(part.fd);
    }
    throw Error(std::string(doing) + files[failed].path + ": " + system_text(error));
  };
  // Written whole beside their names first, synced together, then linked in.
  for (std::size_t i = 0; i < files.size(); ++i) {
    struct stat info {};
    if (::lstat(files[i].path.c_str(), &info) == 0) continue;
    parts[i] = create_part(files[i].path, 0644);
    if (parts[i].fd < 0) give_up(i, errno, "Can't create ");
    if (const int error = write_whole(parts[i].fd, files[i].bytes))
      give_up(i, error, "Can't write ");
  }
#ifdef __linux__
  // One sync of the file system instead of one per file.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].fd >= 0) {
      if (::syncfs(parts[i].fd) != 0) give_up(i, errno, "Can't write ");
      break;
    }
  }
#else
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].fd >= 0 && ::fsync(parts[i].fd) != 0) give_up(i, errno, "Can't write ");
  }
#endif
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PartFile& part = parts[i];
    if (part.fd < 0) continue;
    int error = ::link(part.path.c_str(), files[i].path.c_str()) == 0 ? 0 : errno;
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS) {
      error = ::renameat2(AT_FDCWD, part.path.c_str(), AT_FDCWD, files[i].path.c_str(),
                          RENAME_NOREPLACE) == 0
                  ? 0
                  : errno;
    }
    if (error != 0 && error != EEXIST) give_up(i, error, "Can't write ");
    results[i] = error == 0 ? CreateResult::CREATED : CreateResult::EXISTS;
    ::unlink(part.path.c_str());
    ::close(part.fd);
    part.fd = -1;
  }
  for (const auto& [folder, ours] : names) sync_folder(folder);
  return results;
}

void replace_file(const std::string& path, std::string_view bytes) {
  replace_file(path, [bytes](const FilePieces& put) { put(bytes); });
}

void replace_file(const std::string& path, const std::function<void(const FilePieces&)>& write) {
  const std::string target = link_target(path);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (target.empty() || target.ends_with('/') || (exists && S_ISDIR(info.st_mode))) {
    throw Error("Can't create the file " + path + ": " + system_text(EISDIR));
  }
  if (exists && !S_ISREG(info.st_mode)) {
    throw Error("Can't write the file " + path +
                ": it is not a regular file but a named pipe, a device or a socket; "
                "nothing was written");
  }
  if (exists && is_read_only(target)) {
    throw Error(path + " is read-only: nothing was written");
  }
  const std::string folder = folder_of(target);
  remove_abandoned_parts(folder, name_of(target));
  PartFile part = create_part(target, 0666);
  if (part.fd < 0) throw Error("Can't create the file " + path + ": " + system_text(errno));
  const auto give_up = [&](int error) {
    ::unlink(part.path.c_str());
    ::close(part.fd);
    throw Error("Can't write the file " + path + ": " + system_text(error));
  };
  if (exists) copy_access(target, part.path);
  int error = 0;
  try {
    write([&](std::string_view piece) {
      if (error == 0) error = write_whole(part.fd, piece);
    });
  } catch (...) {
    ::unlink(part.path.c_str());
    ::close(part.fd);
    throw;
  }
  // Synced before the rename, so that a power cut after it finds the new
  // bytes under the name, never an empty file.
  if (error == 0 && ::fsync(part.fd) != 0) error = errno;
  if (error != 0) give_up(error);
  if (::rename(part.path.c_str(), target.c_str()) != 0) give_up(errno);
  ::close(part.fd);
  sync_folder(folder);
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
