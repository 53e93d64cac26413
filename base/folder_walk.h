#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace orvanel {

// A folder's path joined with a name the way the system does it: with the
// system's separator (on Windows, after either separator no other is added),
// nothing doubled, nothing normalised.
std::string join_path(const std::string& folder, std::string_view name);

// A folder tree, visited depth first: a folder's entries in the order the
// system lists them, then each of its subfolders with everything below it
// before the next subfolder. Links to folders are not followed, and folders
// that can't be listed are skipped without notice. It yields every entry that
// is not a folder; what to make of it is the caller's affair.
class FolderWalk {
 public:
  // `top` as given; every path below it is joined from it.
  explicit FolderWalk(std::string top);

  // Moves to the next entry that is not a folder; false when the walk is over.
  bool next();

  // The folder being listed and the current entry's name in it.
  const std::string& folder() const { return stack_.back().path; }
  std::string_view name() const { return name_; }
  std::string path() const { return join_path(folder(), name_); }

  // The files of the folder being listed by their names (a chart, the note
  // beside it), also for other threads once the walk has moved on.
  FolderListing::Files folder_files() const { return listing_->files(); }

  // The folders listed so far, and those found that could not be listed (the
  // top among them when it can't be).
  const std::vector<std::string>& listed_folders() const { return listed_; }
  const std::vector<std::string>& unlisted_folders() const { return unlisted_; }

 private:
  struct Frame {
    std::string path;
    std::vector<std::string> subfolders;
    std::size_t next = 0;
  };
  // Opens the next folder to list; false when none is left.
  bool enter_next_folder();

  std::string top_;
  bool started_ = false;
  std::vector<Frame> stack_;
  std::optional<FolderListing> listing_;  // of the folder on top of the stack
  std::string_view name_;
  std::vector<std::string> listed_;
  std::vector<std::string> unlisted_;
};

}  // namespace orvanel
