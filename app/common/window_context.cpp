/*
 * Wraps the window's actions so that a failure ends in an error box, and keeps what several of
 * them need: the folder file dialogs start in and the atlas of places. Asking for a save file
 * loops between the dialog and remember_folder until a name is usable or the user gives up. The
 * atlas is read on demand, and either it or the reason for its failure stays in the context for
 * later calls.
 */
#include "app/common/window_context.h"

#include <QCoreApplication>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/common/qt_platform.h"
#include "atlas/data_folders.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/system_path.h"
#include "chart/chart_file.h"
#include "index/setting_keys.h"

namespace orvanel {

void WindowContext::guarded(const char* title, const std::function<void()>& run) const noexcept {
  std::string text;
  try {
    run();
    return;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "An unexpected error ended this action.";
  }
  // Written to the error stream before the box is tried, so the failure leaves a trace even when
  // showing the box throws.
  std::cerr << "orvanel: " << title << ": " << text << '\n';
  try {
    dialogs.show_error(title, text);
  } catch (...) {
    // Nothing is left to tell the user with; the window goes on.
  }
}

void WindowContext::remember_folder(const std::string& path, bool is_folder) const {
  // Made absolute first: a bare name such as "a.csv" has an empty parent path, which would be
  // remembered as no folder.
  const std::filesystem::path chosen = filesystem_path(absolute_path(path));
  const std::string folder = utf8_path(is_folder ? chosen : chosen.parent_path());
  dialogs.start_in(folder);
  write_setting(database, LAST_FOLDER_KEY, folder);
}

std::optional<std::string> WindowContext::choose_save_file(const std::string& title,
                                                           const FileFilter& filter,
                                                           const std::string& suffix,
                                                           const std::string& initial_name) const {
  for (;;) {
    const std::optional<std::string> chosen =
        dialogs.save_file(title, filter, suffix, initial_name);
    if (!chosen) return std::nullopt;
    // The save dialog's default extension, for dialogs that leave it to us.
    const std::string path = filesystem_path(*chosen).has_extension() ? *chosen : *chosen + suffix;
    // Tested with the suffix already added, so the check is on the name the caller will write to.
    if (!is_read_only(path)) return path;
    dialogs.show_warning(title, file_name_of(path) +
                                    " is read-only: nothing was written. Choose another name "
                                    "or folder.");
    // The next round of the loop then opens in the folder of the refused file.
    remember_folder(path);
  }
}

void WindowContext::read_atlas_once() {
  // A failed read is not tried again while its reason is kept. Exceptions other than Error pass
  // through and leave both members unset, so a later call reads again.
  if (atlas || atlas_problem) return;
  const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
  try {
    atlas = std::make_shared<const Atlas>(read_atlas(data.atlas_file));
  } catch (const Error& error) {
    atlas_problem = error.what();
  }
}

const Atlas& WindowContext::loaded_atlas() {
  read_atlas_once();
  // When read_atlas_once returns, one of the two members is set, so the reason can be dereferenced
  // here.
  if (!atlas) throw Error("The atlas of places can't be read: " + *atlas_problem);
  return *atlas;
}

}  // namespace orvanel
