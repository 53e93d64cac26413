/*
 * Runs the New Chart dialog and then carries the written chart into the index, the library view
 * and, when a side was given, the Matchmaking tab. The atlas is read on the first use and shared
 * with later dialogs.
 */
#include <QCoreApplication>
#include <QMainWindow>

#include "app/common/qt_platform.h"
#include "app/library/new_chart_dialog.h"
#include "app/orvanel_app.h"
#include "atlas/data_folders.h"
#include "index/setting_keys.h"

namespace orvanel {

// Success and failure are both remembered, so a failed read is not tried again and its text goes
// to every later dialog.
void OrvanelApp::read_atlas_once(const PlaceData& data) {
  if (atlas_ || atlas_problem_) return;
  try {
    atlas_ = std::make_shared<const Atlas>(read_atlas(data.atlas_file));
  } catch (const Error& error) {
    atlas_problem_ = error.what();
  }
}

void OrvanelApp::new_chart(std::optional<Side> side) {
  const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
  read_atlas_once(data);
  NewChartSources sources;
  sources.atlas = atlas_;
  sources.atlas_problem = atlas_problem_.value_or(std::string());
  sources.indexed = indexed_places(*database_);
  sources.zoneinfo_folder = data.zoneinfo_folder;
  // The folder written to last, also before a restart; at first the library's.
  sources.folder = read_setting(*database_, NEW_CHART_FOLDER_KEY)
                       .value_or(read_setting(*database_, DEFAULT_FOLDER_KEY).value_or(""));

  NewChartDialog dialog(std::move(sources), dialogs_, root_);
  if (side) {
    dialog.setWindowTitle(side == Side::BOY ? QStringLiteral("New Chart: Boy")
                                            : QStringLiteral("New Chart: Girl"));
  }
  const int result = run_new_chart_dialog ? run_new_chart_dialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted || dialog.written_path().empty()) return;
  const std::string& path = dialog.written_path();
  write_setting(*database_, NEW_CHART_FOLDER_KEY, dialog.folder());

  // The chart file exists by now, so an index failure changes this sentence and does not stop the
  // steps after it.
  std::string indexed = "It is in the index now.";
  try {
    if (!add_chart_file(*database_, path)) indexed = "The index could not read it.";
  } catch (const Error& error) {
    indexed = std::string("It could not be added to the index: ") + error.what();
  }
  show_pool();  // one chart more in the library
  if (side) matchmaking_tab_->choose_chart_file(*side, path);
  const std::string text =
      "The chart was written to " + path + ".\n" + dialog.written_summary() + "\n" + indexed;
  // The sentence itself decides between information and warning, so its wording here has to stay
  // equal to the initial value above.
  if (indexed == "It is in the index now.") {
    dialogs_.show_info("New Chart", text);
  } else {
    dialogs_.show_warning("New Chart", text);
  }
}

}  // namespace orvanel
