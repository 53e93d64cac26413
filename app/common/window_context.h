#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/common/platform.h"
#include "atlas/atlas.h"
#include "chart/person_chart.h"
#include "index/database.h"

class QWidget;

// What the window's controllers share: the dialogs, the hand-offs, the one
// database connection and the way a chart file is read.
namespace orvanel {

// Turns a chart file into a PersonChart; the window uses
// compute_person_chart.
using ChartLoader = std::function<PersonChart(const std::string& path)>;

struct WindowContext {
  Dialogs& dialogs;
  SystemHandoff& system;
  Database& database;
  std::string database_path;  // absolute: a worker opens its own connection to it
  ChartLoader load_chart;
  // Brings a tab's page to the front.
  std::function<void(QWidget* page)> show_page;

  // Runs one action; whatever it does not handle itself ends that action
  // only, in an error box titled after the action with the failure's text.
  void guarded(const char* title, const std::function<void()>& run) const noexcept;
  // The next file dialogs start where `path` is (a file's folder, or the
  // folder itself), from now on and after a restart.
  void remember_folder(const std::string& path, bool is_folder = false) const;
  // The save dialog, asked again while the name chosen is a file the user
  // may not write (said in a warning); with the suffix added when it has none.
  std::optional<std::string> choose_save_file(const std::string& title, const FileFilter& filter,
                                              const std::string& suffix,
                                              const std::string& initial_name) const;

  // The atlas of places, read at its first use (New Chart, the wedding's
  // place); when it can't be read, the problem is kept instead.
  std::shared_ptr<const Atlas> atlas;
  std::optional<std::string> atlas_problem;
  void read_atlas_once();
  // The atlas; throws with the reason it can't be read.
  const Atlas& loaded_atlas();
};

}  // namespace orvanel
