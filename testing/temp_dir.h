#pragma once

// Temporary folders and whole files for every test. They are made with each
// system's own calls (on Windows the wide-character API in "\\?\" form, so
// that long paths and device names work), never with the file layer the
// tests check, so that the file layer's tests stand on something else. Header
// only, so that the core tests of the Windows build need no other library.
#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace orvanel::testing {

#ifdef _WIN32
inline constexpr char SEPARATOR = '\\';
#else
inline constexpr char SEPARATOR = '/';
#endif

inline std::string child(const std::string& folder, std::string_view name) {
  return folder + SEPARATOR + std::string(name);
}

#ifdef _WIN32
inline std::wstring wide(const std::string& utf8) {
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

inline std::string narrow(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

// The test folders are absolute, so the long form is only a prefix; it
// takes no forward slashes, which a test may write in a relative name.
inline std::wstring long_form(const std::string& path) {
  std::wstring native = wide(path);
  for (wchar_t& c : native)
    if (c == L'/') c = L'\\';
  return L"\\\\?\\" + native;
}

inline void remove_tree(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A link or junction goes by itself: what it leads to stays.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") remove_tree(path + L"\\" + name);
      } while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(path.c_str());
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::RemoveDirectoryW(path.c_str());
  } else {
    ::DeleteFileW(path.c_str());
  }
}

[[noreturn]] inline void fail(const std::string& what, const std::string& path) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                          what + " " + path);
}
#else
[[noreturn]] inline void fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}
#endif

// A folder, kept when it is there already. Throws std::system_error.
inline void make_folder(const std::string& path) {
#ifdef _WIN32
  if (!::CreateDirectoryW(long_form(path).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    fail("can't make the folder", path);
  }
#else
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail("can't make the folder", path);
#endif
}

// The folder and every missing folder on its way.
inline void make_folders(const std::string& path) {
#ifdef _WIN32
  if (::GetFileAttributesW(long_form(path).c_str()) != INVALID_FILE_ATTRIBUTES) return;
  const std::size_t cut = path.find_last_of("\\/");
  // Stop at the drive ("C:"), which is no folder to make.
  if (cut != std::string::npos && cut > 2) make_folders(path.substr(0, cut));
  make_folder(path);
#else
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw std::system_error(error, "can't make the folder " + path);
#endif
}

// Replaces the file's whole content with the bytes, making its folder first;
// a new file gets mode 0644 (less the umask). Throws std::system_error.
inline void write_file(const std::string& path, std::string_view bytes) {
  const std::size_t cut = path.find_last_of(SEPARATOR == '/' ? "/" : "\\/");
  if (cut != std::string::npos && cut > 0) make_folders(path.substr(0, cut));
#ifdef _WIN32
  const HANDLE file = ::CreateFileW(long_form(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("can't create", path);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(file);
      ::SetLastError(error);
      fail("can't write", path);
    }
    bytes.remove_prefix(written);
  }
  ::CloseHandle(file);
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("can't create", path);
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      fail("can't write", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0) fail("can't write", path);
#endif
}

// The file's whole content; throws std::system_error when it can't be read.
inline std::string read_file(const std::string& path) {
  std::string bytes;
  char buffer[65536];
#ifdef _WIN32
  const HANDLE file = ::CreateFileW(long_form(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("can't open", path);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(file);
      ::SetLastError(error);
      fail("can't read", path);
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  ::CloseHandle(file);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("can't open", path);
  for (;;) {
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
#endif
  return bytes;
}

// A link to a folder: a symbolic link on POSIX, a junction on Windows (which
// needs no privilege). False when the system can't make one (Wine).
inline bool make_folder_link(const std::string& link, const std::string& target) {
#ifdef _WIN32
  make_folder(link);
  const HANDLE handle =
      ::CreateFileW(long_form(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The mount point layout of a reparse buffer: the NT path, then the printed one.
  const std::wstring substitute = L"\\??\\" + wide(target);
  const std::wstring printed = wide(target);
  struct {
    DWORD tag;
    WORD data_length;
    WORD reserved;
    WORD substitute_offset, substitute_length, print_offset, print_length;
    WCHAR buffer[8192];
  } reparse{};
  const auto bytes = [](const std::wstring& s) { return static_cast<WORD>(s.size() * 2); };
  reparse.tag = IO_REPARSE_TAG_MOUNT_POINT;
  reparse.substitute_length = bytes(substitute);
  reparse.print_offset = static_cast<WORD>(reparse.substitute_length + 2);
  reparse.print_length = bytes(printed);
  std::memcpy(reparse.buffer, substitute.data(), reparse.substitute_length);
  std::memcpy(reinterpret_cast<char*>(reparse.buffer) + reparse.print_offset, printed.data(),
              reparse.print_length);
  reparse.data_length = static_cast<WORD>(8 + reparse.print_offset + reparse.print_length + 2);
  DWORD returned = 0;
  const BOOL made = ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &reparse,
                                      reparse.data_length + 8u, nullptr, 0, &returned, nullptr);
  ::CloseHandle(handle);
  if (!made) ::RemoveDirectoryW(long_form(link).c_str());
  return made != 0;
#else
  return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

// A new empty folder under the system's temporary folder, named
// "{prefix}-" and a random number; it goes, with everything below it, when
// the object does. Throws std::system_error when it can't be made.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "orvanel-test") {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH + 1];
    std::wstring base(buffer, ::GetTempPathW(MAX_PATH + 1, buffer));
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    const std::string temp = narrow(base);
#else
    const std::string temp = std::filesystem::temp_directory_path().string();
#endif
    std::random_device random;
    for (;;) {
      text_ = child(temp, std::string(prefix) + "-" + std::to_string(random()));
#ifdef _WIN32
      if (::CreateDirectoryW(long_form(text_).c_str(), nullptr)) break;
      if (::GetLastError() != ERROR_ALREADY_EXISTS) fail("can't make the folder", text_);
#else
      if (::mkdir(text_.c_str(), 0700) == 0) break;
      if (errno != EEXIST) fail("can't make the folder", text_);
#endif
    }
#ifdef _WIN32
    path_ = wide(text_);
#else
    path_ = text_;
#endif
  }
  ~TempDir() {
#ifdef _WIN32
    remove_tree(long_form(text_));
#else
    std::error_code ignored;
    // A test may have taken away the write permission to see a write fail.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
#endif
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as UTF-8 text, as the code under test takes it.
  const std::string& str() const { return text_; }
  // The path of an entry below the folder (an absolute one as it stands, as
  // std::filesystem joins them); nothing is created.
  std::string operator/(std::string_view relative) const {
#ifdef _WIN32
    return narrow((path_ / wide(std::string(relative))).wstring());
#else
    return (path_ / relative).string();
#endif
  }
  // Writes a file below the folder (making the folders on its way) and
  // returns its path.
  std::string write(std::string_view relative, std::string_view bytes) const {
    std::string path = *this / relative;
    write_file(path, bytes);
    return path;
  }

 private:
  std::string text_;
  std::filesystem::path path_;
};

// The path of a file in the test data folder.
std::string testdata(std::string_view name);

}  // namespace orvanel::testing
