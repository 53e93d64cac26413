#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The file access of the chart readers and the indexing pass, with one
// implementation per system (POSIX calls, or the wide-character Win32 API).
// Paths are UTF-8 everywhere else; on Windows they are converted to UTF-16
// only in here, and always opened in their "\\?\" form, so that long paths
// work and a name such as CON.jhd never reaches a device.
namespace orvanel {

// How opening a file for reading ended.
enum class OpenResult {
  OPENED,      // a regular file, ready to read
  MISSING,     // nothing of that name, or a part of the path is not a folder
  FOLDER,      // a folder
  NOT_A_FILE,  // a pipe, a device, a socket, or a name Windows keeps for a device
  UNREADABLE,  // opened, but what it is could not be found out
  FAILED,      // any other reason, such as no permission
};

// What tells a file's version apart without reading it.
struct FileStat {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;  // modification time, nanoseconds since 1970

  friend bool operator==(const FileStat&, const FileStat&) = default;
};

// A regular file opened for reading. Opening never blocks, and anything else
// is refused at once, so a named pipe or a device in a chart's place can't
// hang a pass.
class InputFile {
 public:
  // `path` in UTF-8, used as given (relative to the working folder or not).
  explicit InputFile(const std::string& path);
  InputFile(InputFile&& other) noexcept { *this = std::move(other); }
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  OpenResult result() const { return result_; }
  bool is_open() const { return result_ == OpenResult::OPENED; }
  // Why opening (MISSING, UNREADABLE, FAILED) or the last read failed.
  const std::error_code& error() const { return error_; }

  // Reads up to `size` bytes, as many as the file still holds: fewer only at
  // its end, 0 there. Nothing when the read fails.
  std::optional<std::size_t> read(char* buffer, std::size_t size);
  // The rest of the file, or its next `at_most` bytes when it holds more;
  // nothing when a read fails. Reads and holds no more than that.
  std::optional<std::string> read_rest(std::size_t at_most = SIZE_MAX);
  // The size and modification time it had when opened; nothing unless opened.
  std::optional<FileStat> stat() const;

 private:
  friend struct FileSystemAccess;  // each implementation's opening code
  InputFile() = default;
  void close();

  std::intptr_t native_ = -1;  // a file descriptor, or a Windows HANDLE; -1 when closed
  OpenResult result_ = OpenResult::FAILED;
  std::error_code error_;
  std::uint64_t size_ = 0;  // when opened: where reading the rest starts its buffer
  std::int64_t mtime_ns_ = 0;
};

enum class EntryKind {
  FOLDER,
  FOLDER_LINK,  // a symbolic link or a junction to a folder: never followed
  FILE,         // anything else: files, links to them, broken links, pipes, devices
};

struct FolderEntry {
  std::string_view name;  // UTF-8; valid until the listing moves on
  EntryKind kind;
};

// What is at a path: nothing, a file, a folder, or something else (a pipe,
// a device, a socket).
enum class PathKind { MISSING, FILE, FOLDER, OTHER };

struct PathStat {
  PathKind kind = PathKind::MISSING;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;  // modification time, nanoseconds since 1970

  friend bool operator==(const PathStat&, const PathStat&) = default;
};

// A folder's entries, in the order the system lists them (no sorting).
class FolderListing {
  struct State;

 public:
  // Lists nothing when `path` is empty or names no folder that can be listed.
  explicit FolderListing(const std::string& path);
  FolderListing(FolderListing&&) noexcept;
  FolderListing& operator=(FolderListing&&) noexcept;
  ~FolderListing();

  bool is_open() const { return state_ != nullptr; }
  // The next entry other than "." and "..".
  std::optional<FolderEntry> next();
  // Opens a file of this folder by its name, without walking the folder's
  // path again.
  InputFile open_file(const std::string& name) const;

  // The folder's files by their names, for other threads: the folder stays
  // open while a copy is kept, after the listing has moved on or gone.
  class Files {
   public:
    InputFile open(const std::string& name) const;
    // What is there by that name (links followed); MISSING also when it
    // can't be stat'ed.
    PathStat stat(const std::string& name) const;

   private:
    friend class FolderListing;
    std::shared_ptr<const State> state_;
  };
  Files files() const;

 private:
  std::shared_ptr<State> state_;
};

// Whether anything (a file, a folder, a device) is there.
bool path_exists(const std::string& path);

// How writing a new file ended.
enum class CreateResult {
  CREATED,  // written whole
  EXISTS,   // something of that name was there already: it was left untouched
};

// Creates the file only when nothing of that name exists, so a file made
// meanwhile by someone else is never overwritten: the bytes go into a part
// file beside it ("<name>.<8 letters>.part"), are synced, and the part is
// linked in under the name without replacing anything, so that a kill or a
// power cut leaves no file or a whole one. Throws orvanel::Error (with the
// system's words) when it can't be created or written.
CreateResult create_new_file(const std::string& path, std::string_view bytes);

struct NewFile {
  std::string path;
  std::string bytes;
};

// create_new_file for each file, with the costly steps shared: the part
// files left in each folder are looked for in one listing, the new parts are
// synced together (on Linux one sync of the file system), and each folder
// once after the links. Per file, CREATED or EXISTS. Throws orvanel::Error
// naming a file that can't be written; the files before it in the list may
// be in place, none after.
std::vector<CreateResult> create_new_files(const std::vector<NewFile>& files);

// The folder of the running program's executable (UTF-8); empty when the
// system can't tell.
std::string running_program_folder();

// Writes `bytes` as the whole file at `path` so that a failure at any point
// (a full disk, a broken write, a kill, a power cut) leaves what was there as
// it was: into a part file beside it, synced, renamed over it once complete,
// and (POSIX) the folder synced after. A part file that a killed write left
// is removed by the next write to the same target. A symbolic link is
// followed and its target replaced, the link kept; a file that was there
// keeps its permissions (and its owner where the system allows). A file the
// user may not write ("r.pdf is read-only: nothing was written") and anything
// that is not a regular file (a folder, a named pipe, a device, a socket) are
// refused untouched. Throws orvanel::Error with a text that names the path.
void replace_file(const std::string& path, std::string_view bytes);
// The same with the bytes given piece by piece: `write` is called once with a
// function that appends a piece, so that a large file is never held whole. An
// exception from `write` leaves what was there as it was, and goes on.
using FilePieces = std::function<void(std::string_view piece)>;
void replace_file(const std::string& path, const std::function<void(const FilePieces&)>& write);

// For replace_file, on each system: gives the new file `temporary` the
// permissions and owner of `original`, as far as allowed.
void copy_access(const std::string& original, const std::string& temporary);

// The kind, size and modification time of whatever is at `path` (links
// followed); MISSING also when it can't be stat'ed.
PathStat stat_path(const std::string& path);

// The one spelling of a path, so that one file or folder is one row however
// it was typed ("tree", "./tree", "/home/a/tree"): on POSIX the real path
// (absolute, links resolved); on Windows the native form
// ("C:\Charts\boy.jhd", separators, the names' case and the drive letter as
// the system gives them). What does not exist is kept as written after the
// canonical form of the part that does. Empty stays empty.
std::string canonical_path(const std::string& path);

// A chart's path in that form with its own name kept: the canonical folder
// and the name, as the folder walk lists a link to a chart file, under its
// own name.
std::string canonical_chart_path(const std::string& path);

// Whether the file at `path` is one replace_file refuses: there, and this
// user may not write it, or no one may (a chmod 444 file, or one marked
// read-only on Windows, which the superuser would otherwise ignore).
bool is_read_only(const std::string& path);

// Whether this user may write the file or folder at `path` (the superuser
// may write anything that is there).
bool may_write(const std::string& path);

// Creates the folder and any missing folders above it; true when it is there
// afterwards. Never throws.
bool create_folders(const std::string& path);

// The stat of a regular file (links followed); nothing for anything else or
// when it can't be had.
std::optional<FileStat> stat_file(const std::string& path);

// Which file it is, however its path is written: its device (volume) and its
// number there.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t file = 0;

  friend bool operator==(const FileId&, const FileId&) = default;
};

// What a file looks like without reading it; any later difference means it
// changed. The change time and the identity catch a file put back with its
// old size and modification time (a copy that keeps times, a rename over it).
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;  // modification time, nanoseconds since 1970
  std::int64_t ctime_ns = 0;  // change (POSIX) or attribute change (Windows) time
  FileId id;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of whatever is at `path` (links followed); nothing when nothing
// is there or it can't be had.
std::optional<FileStamp> file_stamp(const std::string& path);

}  // namespace orvanel
