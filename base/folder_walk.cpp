/*
 * Walks a folder tree depth first and hands out one file per call. A folder's own files come
 * before those of its subfolders, whose names wait in a stack frame until that folder's listing
 * runs out. Folders that open and folders that don't are recorded separately, and a failure
 * doesn't stop the rest of the walk.
 */
#include "base/folder_walk.h"

#include <utility>

namespace orvanel {

std::string join_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
#ifdef _WIN32
  // A bare drive ("C:") stands for that drive's current folder.
  const bool ends_in_separator = !path.empty() && (path.back() == '\\' || path.back() == '/' ||
                                                   (path.size() == 2 && path.back() == ':'));
  // An empty folder gives the bare name, and "C:" with "x" gives "C:x".
  if (!path.empty() && !ends_in_separator) path += '\\';
#else
  if (!path.empty() && path.back() != '/') path += '/';
#endif
  path += name;
  return path;
}

FolderWalk::FolderWalk(std::string top) : top_(std::move(top)) {}

bool FolderWalk::next() {
  for (;;) {
    if (listing_) {
      while (const std::optional<FolderEntry> entry = listing_->next()) {
        switch (entry->kind) {
          case EntryKind::FOLDER:
            stack_.back().subfolders.emplace_back(entry->name);
            break;
          // Not entered, so a link to a parent folder can't make the walk endless.
          case EntryKind::FOLDER_LINK:
            break;
          case EntryKind::FILE:
            name_ = entry->name;
            return true;
        }
      }
      listing_.reset();
    }
    if (!enter_next_folder()) return false;
  }
}

bool FolderWalk::enter_next_folder() {
  if (!started_) {
    started_ = true;
    FolderListing listing(top_);
    if (!listing.is_open()) {
      // The stack stays empty, so later calls return false too.
      unlisted_.push_back(top_);
      return false;
    }
    listed_.push_back(top_);
    stack_.push_back(Frame{top_, {}, 0});
    listing_.emplace(std::move(listing));
    return true;
  }
  while (!stack_.empty()) {
    Frame& frame = stack_.back();
    if (frame.next == frame.subfolders.size()) {
      stack_.pop_back();
      continue;
    }
    // The index moves on before the listing is tried, so a folder that fails isn't tried again.
    std::string path = join_path(frame.path, frame.subfolders[frame.next++]);
    FolderListing listing(path);
    if (!listing.is_open()) {
      unlisted_.push_back(std::move(path));
      continue;
    }
    listed_.push_back(path);
    // This may reallocate the stack, so `frame` must not be used afterwards.
    stack_.push_back(Frame{std::move(path), {}, 0});
    listing_.emplace(std::move(listing));
    return true;
  }
  return false;
}

}  // namespace orvanel
