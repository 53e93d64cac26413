#include <windows.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/file_system.h"
#include "base/folder_walk.h"
#include "base/system_path.h"
#include "base/windows_path.h"

namespace orvanel {

namespace {

std::error_code last_error() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

// wchar_t holds UTF-16 on Windows.
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string current_folder() {
  std::wstring folder(::GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return std::u16string(folder.begin(), folder.end());
}

// The "\\?\" form of a UTF-8 path; nothing when the path is neither UTF-8
// nor a name with a lone surrogate as the listing writes it.
std::optional<std::wstring> long_path(const std::string& path) {
  const std::optional<std::u16string> utf16 = windows_path::to_utf16(path);
  if (!utf16) return std::nullopt;
  if (windows_path::is_absolute(*utf16)) return wide(windows_path::long_form(*utf16, u""));
  return wide(windows_path::long_form(*utf16, current_folder()));
}

// FILETIME counts 100 ns from 1601.
std::int64_t nanoseconds_since_1970(std::int64_t ticks) {
  constexpr std::int64_t TICKS_1601_TO_1970 = 116'444'736'000'000'000;
  return (ticks - TICKS_1601_TO_1970) * 100;
}

std::int64_t ticks_of(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

// What GetFileAttributesExW says is at a "\\?\" path.
PathStat path_stat_at(const std::wstring& long_form) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(long_form.c_str(), GetFileExInfoStandard, &data)) return {};
  const PathKind kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0      ? PathKind::OTHER
                        : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::FOLDER
                                                                                  : PathKind::FILE;
  const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return {kind, static_cast<std::int64_t>(size),
          nanoseconds_since_1970(ticks_of(data.ftLastWriteTime))};
}

std::string_view last_name_of(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

struct FileSystemAccess {
  static InputFile failed(OpenResult result, std::error_code error) {
    InputFile file;
    file.result_ = result;
    file.error_ = error;
    return file;
  }

  // `name` is the path's last part, tested for a device name.
  static InputFile open(const std::wstring& long_path, std::string_view name) {
    // Backup semantics let a folder open too, so that it is told apart from a
    // file that may not be read.
    const HANDLE handle = ::CreateFileW(
        long_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
                           code == ERROR_DIRECTORY || code == ERROR_BAD_NETPATH ||
                           code == ERROR_BAD_NET_NAME || code == ERROR_INVALID_DRIVE;
      return failed(missing ? OpenResult::MISSING : OpenResult::FAILED,
                    std::error_code(static_cast<int>(code), std::system_category()));
    }
    InputFile file;
    file.native_ = reinterpret_cast<std::intptr_t>(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    // The "\\?\" form opened a real file of that name; other programs would
    // reach a device through the same path, so it is refused like one.
    if (windows_path::is_reserved_device_name(name)) {
      file.result_ = OpenResult::NOT_A_FILE;
    } else if (const DWORD type = ::GetFileType(handle); type != FILE_TYPE_DISK) {
      file.result_ = type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR
                         ? OpenResult::UNREADABLE
                         : OpenResult::NOT_A_FILE;
      if (file.result_ == OpenResult::UNREADABLE) file.error_ = last_error();
    } else if (!::GetFileInformationByHandle(handle, &info)) {
      file.error_ = last_error();
      file.result_ = OpenResult::UNREADABLE;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      file.result_ = OpenResult::FOLDER;
    } else {
      file.result_ = OpenResult::OPENED;
      file.size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
      file.mtime_ns_ = nanoseconds_since_1970(ticks_of(info.ftLastWriteTime));
      return file;
    }
    file.close();
    return file;
  }
};

InputFile::InputFile(const std::string& path) {
  const std::optional<std::wstring> long_form = path.empty() ? std::nullopt : long_path(path);
  if (!long_form) {
    *this = FileSystemAccess::failed(
        path.empty() ? OpenResult::MISSING : OpenResult::FAILED,
        std::error_code(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION,
                        std::system_category()));
    return;
  }
  *this = FileSystemAccess::open(*long_form, last_name_of(path));
}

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
  if (native_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = -1;
}

std::optional<FileStat> InputFile::stat() const {
  if (result_ != OpenResult::OPENED) return std::nullopt;
  return FileStat{static_cast<std::int64_t>(size_), mtime_ns_};
}

std::optional<std::size_t> InputFile::read(char* buffer, std::size_t size) {
  // ReadFile takes at most 4 GiB at a time; keep reading to fill the request,
  // since a short read must mean the end of the file.
  constexpr std::size_t MAX_CALL = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < size) {
    const auto want = static_cast<DWORD>(std::min(size - done, MAX_CALL));
    DWORD got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(native_), buffer + done, want, &got, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      error_ = last_error();
      return std::nullopt;
    }
    done += got;
    if (got < want) break;
  }
  return done;
}

struct FolderListing::State {
  std::wstring folder;  // "\\?\" form, ending in a separator
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = false;  // `data` holds an entry not yet returned
  std::string name;      // the last entry's name in UTF-8

  ~State() {
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
  }
};

FolderListing::FolderListing(const std::string& path) {
  // An empty path names no folder.
  if (path.empty()) return;
  std::optional<std::wstring> folder = long_path(path);
  if (!folder) return;
  if (folder->back() != L'\\') *folder += L'\\';
  auto state = std::make_shared<State>();
  state->find = ::FindFirstFileExW((*folder + L"*").c_str(), FindExInfoBasic, &state->data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (state->find == INVALID_HANDLE_VALUE) {
    // A folder without even "." and ".." (a drive's root) lists nothing.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return;
  } else {
    state->pending = true;
  }
  state->folder = std::move(*folder);
  state_ = std::move(state);
}

FolderListing::FolderListing(FolderListing&&) noexcept = default;
FolderListing& FolderListing::operator=(FolderListing&&) noexcept = default;
FolderListing::~FolderListing() = default;

std::optional<FolderEntry> FolderListing::next() {
  if (!state_) return std::nullopt;
  State& s = *state_;
  for (;;) {
    if (!s.pending) {
      if (s.find == INVALID_HANDLE_VALUE || !::FindNextFileW(s.find, &s.data)) return std::nullopt;
    }
    s.pending = false;
    const std::wstring_view name = s.data.cFileName;
    if (name == L"." || name == L"..") continue;
    s.name = windows_path::to_utf8(std::u16string(name.begin(), name.end()));
    const DWORD attributes = s.data.dwFileAttributes;
    EntryKind kind = EntryKind::FILE;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // Junctions and symbolic links are name surrogates; other reparse
      // points (cloud placeholders and the like) are folders in place. Wine
      // shows a Linux link with no tag at all.
      const DWORD tag = s.data.dwReserved0;
      const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                        (tag == 0 || IsReparseTagNameSurrogate(tag));
      kind = link ? EntryKind::FOLDER_LINK : EntryKind::FOLDER;
    }
    return FolderEntry{s.name, kind};
  }
}

InputFile FolderListing::open_file(const std::string& name) const { return files().open(name); }

FolderListing::Files FolderListing::files() const {
  Files files;
  files.state_ = state_;
  return files;
}

// Only the folder's name is read, which the listing never changes.
PathStat FolderListing::Files::stat(const std::string& name) const {
  const std::optional<std::u16string> utf16 = windows_path::to_utf16(name);
  if (!state_ || !utf16) return {};
  return path_stat_at(state_->folder + wide(*utf16));
}

InputFile FolderListing::Files::open(const std::string& name) const {
  if (!state_) {
    return FileSystemAccess::failed(OpenResult::FAILED,
                                    std::error_code(ERROR_INVALID_HANDLE, std::system_category()));
  }
  const std::optional<std::u16string> utf16 = windows_path::to_utf16(name);
  if (!utf16) {
    return FileSystemAccess::failed(
        OpenResult::FAILED, std::error_code(ERROR_NO_UNICODE_TRANSLATION, std::system_category()));
  }
  return FileSystemAccess::open(state_->folder + wide(*utf16), name);
}

// A new file takes the rights its folder hands down, as the file it
// replaces did: nothing of its own to copy.
void copy_access(const std::string&, const std::string&) {}

std::optional<FileStat> stat_file(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::optional<std::wstring> long_form = long_path(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!long_form || !::GetFileAttributesExW(long_form->c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  const std::uint64_t size =
      (std::uint64_t{data.nFileSizeHigh} << 32) | std::uint64_t{data.nFileSizeLow};
  // 100-nanosecond ticks since 1601.
  const std::uint64_t ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                              std::uint64_t{data.ftLastWriteTime.dwLowDateTime};
  constexpr std::int64_t TICKS_1601_TO_1970 = 116444736000000000;
  return FileStat{static_cast<std::int64_t>(size),
                  (static_cast<std::int64_t>(ticks) - TICKS_1601_TO_1970) * 100};
}

namespace {

// The "\\?\" form without its prefix: "C:\x", or "\\server\share\x".
std::u16string without_long_prefix(std::u16string path) {
  if (path.starts_with(u"\\\\?\\UNC\\")) return u"\\\\" + path.substr(8);
  if (path.starts_with(u"\\\\?\\")) return path.substr(4);
  return path;
}

// The system's own name of what is at a "\\?\" path (links and junctions
// followed, each name in its stored case); for a path that is not there, the
// same of its folder and the rest as written.
std::u16string final_form(const std::u16string& long_form) {
  const HANDLE handle = ::CreateFileW(wide(long_form).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
      length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length < name.size()) break;
      name.resize(length + 1);
    }
    ::CloseHandle(handle);
    if (length > 0) return without_long_prefix(std::u16string(name.begin(), name.begin() + length));
  }
  const std::size_t separator = long_form.find_last_of(u'\\');
  // A drive's root, or a path with no folder above it: as it is.
  if (separator == std::u16string::npos || separator < 7) return without_long_prefix(long_form);
  std::u16string folder = final_form(long_form.substr(0, separator));
  if (!folder.ends_with(u'\\')) folder += u'\\';
  return folder + long_form.substr(separator + 1);
}

}  // namespace

std::string canonical_path(const std::string& path) {
  if (path.empty()) return path;
  const std::optional<std::u16string> utf16 = windows_path::to_utf16(path);
  if (!utf16) return path;
  const std::u16string long_form = windows_path::is_absolute(*utf16)
                                       ? windows_path::long_form(*utf16, u"")
                                       : windows_path::long_form(*utf16, current_folder());
  std::u16string canonical = final_form(long_form);
  // "C:\" keeps its separator; no other folder ends in one.
  while (canonical.size() > 3 && canonical.ends_with(u'\\')) canonical.pop_back();
  return windows_path::to_utf8(canonical);
}

std::string canonical_chart_path(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  if (name.empty() || name == "." || name == "..") return canonical_path(path);
  std::string folder =
      separator == std::string::npos ? std::string(".") : path.substr(0, separator);
  // "C:\x.jhd" is in the drive's root, not in its current folder ("C:").
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  if (folder.empty()) folder = "\\";
  return join_path(canonical_path(folder), name);
}

bool is_read_only(const std::string& path) {
  const std::optional<std::wstring> long_form = path.empty() ? std::nullopt : long_path(path);
  if (!long_form) return false;
  const DWORD attributes = ::GetFileAttributesW(long_form->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool may_write(const std::string& path) {
  if (path.empty()) return false;
  const std::optional<std::wstring> long_form = long_path(path);
  if (!long_form) return false;
  const DWORD attributes = ::GetFileAttributesW(long_form->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                                                   (attributes & FILE_ATTRIBUTE_READONLY) == 0);
}

bool path_exists(const std::string& path) {
  if (path.empty()) return false;
  const std::optional<std::wstring> long_form = long_path(path);
  return long_form && ::GetFileAttributesW(long_form->c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// Part files ("<name>.<8 letters>.part") a killed write left beside `target`
// (a "\\?\" path). One still being written is open, and Windows deletes no
// open file: that one stays.
void remove_abandoned_parts(const std::wstring& target) {
  const std::size_t separator = target.find_last_of(L'\\');
  const std::wstring folder = target.substr(0, separator + 1);
  const std::wstring name = target.substr(separator + 1);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((target + L".*.part").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring entry = found.cFileName;
    if (entry.size() == name.size() + 14) ::DeleteFileW((folder + entry).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

CreateResult create_new_file(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> long_form = path.empty() ? std::nullopt : long_path(path);
  if (!long_form) throw Error("Can't create " + path + ": the name is not valid UTF-8");
  // A device name (CON, NUL) is never created as a file.
  if (windows_path::is_reserved_device_name(last_name_of(path))) {
    throw Error("Can't create " + path + ": the name belongs to a device");
  }
  if (::GetFileAttributesW(long_form->c_str()) != INVALID_FILE_ATTRIBUTES) {
    return CreateResult::EXISTS;
  }
  remove_abandoned_parts(*long_form);
  // Written whole and flushed beside it, then moved in under its name without
  // replacing anything: a kill leaves no file or a whole one.
  const std::wstring part =
      *long_form + L"." +
      std::to_wstring(::GetCurrentProcessId() % 100000000 + 100000000).substr(1) + L".part";
  const HANDLE handle = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    throw Error("Can't create " + path + ": " + last_error().message());
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD got = 0;
    if (!::WriteFile(handle, bytes.data() + written, chunk, &got, nullptr) || got == 0) {
      const std::error_code error = last_error();
      ::CloseHandle(handle);
      ::DeleteFileW(part.c_str());
      throw Error("Can't write " + path + ": " + error.message());
    }
    written += got;
  }
  const bool flushed = ::FlushFileBuffers(handle);
  const std::error_code flush_error = last_error();
  if (!::CloseHandle(handle) || !flushed) {
    const std::error_code error = flushed ? last_error() : flush_error;
    ::DeleteFileW(part.c_str());
    throw Error("Can't write " + path + ": " + error.message());
  }
  if (!::MoveFileExW(part.c_str(), long_form->c_str(), MOVEFILE_WRITE_THROUGH)) {
    const std::error_code error = last_error();
    ::DeleteFileW(part.c_str());
    if (error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS) {
      return CreateResult::EXISTS;
    }
    throw Error("Can't create " + path + ": " + error.message());
  }
  return CreateResult::CREATED;
}

std::vector<CreateResult> create_new_files(const std::vector<NewFile>& files) {
  std::vector<CreateResult> results;
  results.reserve(files.size());
  for (const NewFile& file : files) results.push_back(create_new_file(file.path, file.bytes));
  return results;
}

std::string running_program_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (got == 0) return {};
    if (got < name.size()) {
      name.resize(got);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::string utf8 = windows_path::to_utf8(std::u16string(name.begin(), name.end()));
  const std::size_t separator = utf8.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : utf8.substr(0, separator);
}

PathStat stat_path(const std::string& path) {
  if (path.empty()) return {};
  const std::optional<std::wstring> long_form = long_path(path);
  return long_form ? path_stat_at(*long_form) : PathStat{};
}

std::optional<FileStamp> file_stamp(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::optional<std::wstring> long_form = long_path(path);
  if (!long_form) return std::nullopt;
  // Attributes only, shared with every other use; backup semantics let a
  // folder open too.
  const HANDLE handle = ::CreateFileW(long_form->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  const bool known = ::GetFileInformationByHandle(handle, &info) &&
                     ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileStamp{
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow),
      nanoseconds_since_1970(ticks_of(info.ftLastWriteTime)),
      nanoseconds_since_1970(basic.ChangeTime.QuadPart),
      {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow}};
}

}  // namespace orvanel

namespace orvanel {

namespace {

// `text` in the ANSI code page, when it holds every character.
std::optional<std::string> in_code_page(const std::wstring& text) {
  if (text.empty()) return std::string();
  const UINT code_page = ::GetACP();
  // UTF-8 takes neither the flag nor the question whether a character was
  // replaced: it spells every well-formed text.
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL replaced = FALSE;
  BOOL* ask = code_page == CP_UTF8 ? nullptr : &replaced;
  const int size = ::WideCharToMultiByte(code_page, flags, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0, nullptr, ask);
  if (size <= 0 || replaced) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(code_page, flags, text.data(), static_cast<int>(text.size()), narrow.data(),
                        size, nullptr, ask);
  if (replaced) return std::nullopt;
  return narrow;
}

}  // namespace

std::string narrow_system_path(const std::string& utf8) {
  const std::optional<std::u16string> utf16 = windows_path::to_utf16(utf8);
  if (!utf16) return {};
  const std::wstring path = wide(*utf16);
  if (std::optional<std::string> narrow = in_code_page(path)) return *narrow;
  // The short name of each part that has one, made by the system in
  // characters of its code page.
  std::wstring short_path(::GetShortPathNameW(path.c_str(), nullptr, 0), L'\0');
  if (short_path.empty()) return {};
  short_path.resize(
      ::GetShortPathNameW(path.c_str(), short_path.data(), static_cast<DWORD>(short_path.size())));
  if (short_path.empty()) return {};
  return in_code_page(short_path).value_or(std::string());
}

std::string utf8_from_narrow_system_path(std::string_view narrow) {
  if (narrow.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  std::u16string utf16(static_cast<std::size_t>(std::max(size, 0)), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()),
                        reinterpret_cast<wchar_t*>(utf16.data()), size);
  return windows_path::to_utf8(utf16);
}

}  // namespace orvanel

namespace orvanel {

namespace {

// The file a path ends at, links followed, in "\\?\" form; the path itself
// when nothing is there yet. Throws when what is there is no regular file.
std::wstring replacement_target(const std::string& path, const std::wstring& long_form) {
  const HANDLE handle =
      ::CreateFileW(long_form.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return long_form;
  BY_HANDLE_FILE_INFORMATION info{};
  const DWORD type = ::GetFileType(handle);
  const bool known = ::GetFileInformationByHandle(handle, &info);
  std::wstring final_path(::GetFinalPathNameByHandleW(handle, nullptr, 0, VOLUME_NAME_DOS), L'\0');
  if (!final_path.empty()) {
    final_path.resize(::GetFinalPathNameByHandleW(
        handle, final_path.data(), static_cast<DWORD>(final_path.size()), VOLUME_NAME_DOS));
  }
  ::CloseHandle(handle);
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw Error("Can't create the file " + path + ": it is a folder");
  }
  if (type != FILE_TYPE_DISK) {
    throw Error("Can't write the file " + path +
                ": it is not a regular file but a named pipe, a device or a socket; "
                "nothing was written");
  }
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw Error(path + " is read-only: nothing was written");
  }
  return final_path.empty() ? long_form : final_path;
}

// A new file beside `target` that no other writer uses, opened for writing.
HANDLE create_beside(const std::wstring& target, std::wstring& temporary) {
  static constexpr wchar_t DIGITS[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device entropy;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(DIGITS) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + L".";
    for (int i = 0; i < 8; ++i) temporary += DIGITS[pick(entropy)];
    temporary += L".part";
    const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

void replace_file(const std::string& path, std::string_view bytes) {
  replace_file(path, [bytes](const FilePieces& put) { put(bytes); });
}

void replace_file(const std::string& path, const std::function<void(const FilePieces&)>& write) {
  const std::optional<std::wstring> long_form = path.empty() ? std::nullopt : long_path(path);
  if (!long_form) throw Error("Can't create the file " + path + ": the name is not valid UTF-8");
  if (last_name_of(path).empty() || long_form->back() == L'\\') {
    throw Error("Can't create the file " + path + ": it is a folder");
  }
  if (windows_path::is_reserved_device_name(last_name_of(path))) {
    throw Error("Can't write the file " + path + ": the name belongs to a device");
  }
  const std::wstring target = replacement_target(path, *long_form);
  remove_abandoned_parts(target);
  std::wstring temporary;
  const HANDLE file = create_beside(target, temporary);
  if (file == INVALID_HANDLE_VALUE) {
    throw Error("Can't create the file " + path + ": " + last_error().message());
  }
  bool failed = false;
  try {
    write([&](std::string_view bytes) {
      std::size_t written = 0;
      while (written < bytes.size() && !failed) {
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD got = 0;
        failed = !::WriteFile(file, bytes.data() + written, chunk, &got, nullptr) || got == 0;
        written += got;
      }
    });
  } catch (...) {
    ::CloseHandle(file);
    ::DeleteFileW(temporary.c_str());
    throw;
  }
  // On the disk before it replaces the old file, as a rename alone is not.
  failed = failed || !::FlushFileBuffers(file);
  std::error_code error = failed ? last_error() : std::error_code();
  if (!::CloseHandle(file) && !failed) {
    failed = true;
    error = last_error();
  }
  if (!failed && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failed = true;
    error = last_error();
  }
  if (failed) {
    ::DeleteFileW(temporary.c_str());
    throw Error("Can't write the file " + path + ": " + error.message());
  }
}

}  // namespace orvanel
