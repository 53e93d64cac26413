#pragma once

// Real files for the tests of the file layer and of the chart readers, made
// with each system's own calls (on Windows the wide-character API in "\\?\"
// form, so that long paths and device names work), not with the code under
// test.
#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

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

// The test folders are absolute with backslashes, so the long form is only
// a prefix.
inline std::wstring long_form(const std::string& path) { return L"\\\\?\\" + wide(path); }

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
#endif

inline void make_folder(const std::string& path) {
#ifdef _WIN32
  if (!::CreateDirectoryW(long_form(path).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    std::abort();
  }
#else
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) std::abort();
#endif
}

inline void write_file(const std::string& path, std::string_view bytes) {
#ifdef _WIN32
  const HANDLE file = ::CreateFileW(long_form(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
#else
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
#endif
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

// A new, empty folder under the system's temporary folder, removed with all
// it holds at the end.
class TempFolder {
 public:
  TempFolder() {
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
      path_ = child(temp, "orvanel-files-" + std::to_string(random()));
#ifdef _WIN32
      if (::CreateDirectoryW(long_form(path_).c_str(), nullptr)) break;
      if (::GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
#else
      if (::mkdir(path_.c_str(), 0700) == 0) break;
      if (errno != EEXIST) std::abort();
#endif
    }
  }
  ~TempFolder() {
#ifdef _WIN32
    remove_tree(long_form(path_));
#else
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
#endif
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return child(path_, name); }

 private:
  std::string path_;
};

}  // namespace orvanel::testing
