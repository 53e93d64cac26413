/*
 * Takes a CSV import from the choice of the file to the list of new charts in the search tab. The
 * table, the atlas, the folders and the database path are gathered into ImportSources, which the
 * dialog takes over. Afterwards the charts the dialog reports as written are read back from their
 * files and shown.
 */
#include <QCoreApplication>
#include <QMainWindow>

#include "app/common/qt_platform.h"
#include "app/library/import_dialog.h"
#include "app/orvanel_app.h"
#include "atlas/data_folders.h"
#include "chart/chart_file.h"
#include "index/setting_keys.h"

namespace orvanel {

void OrvanelApp::import_birth_details() {
  const std::optional<std::string> csv =
      dialogs_.open_file("Import Birth Details", {"CSV files", "*.csv"});
  if (!csv) return;
  // Remembered before the file is read, so the next file dialog starts here even if reading it
  // throws.
  remember_folder(*csv);
  const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
  read_atlas_once(data);
  if (!atlas_) throw Error("The atlas of places can't be read: " + atlas_problem_.value_or(""));

  ImportSources sources;
  sources.csv_path = *csv;
  sources.table = read_csv_file(*csv);
  sources.atlas = atlas_;
  sources.zoneinfo_folder = data.zoneinfo_folder;
  // As for New Chart: the folder written to last, also before a restart; at first the library's.
  sources.folder = read_setting(*database_, NEW_CHART_FOLDER_KEY)
                       .value_or(read_setting(*database_, DEFAULT_FOLDER_KEY).value_or(""));
  sources.database_path = database_path_;

  ImportDialog dialog(std::move(sources), dialogs_, root_);
  run_import_dialog ? run_import_dialog(dialog) : dialog.exec();
  // The dialog's result code is not used: an import cancelled halfway still has charts to list,
  // and imported() tells of them.
  if (dialog.imported().empty()) return;
  write_setting(*database_, NEW_CHART_FOLDER_KEY, dialog.folder());

  // The search lists what was imported; the ranking's pool is the index.
  clear_search_results();
  std::vector<ChartListing> charts;
  charts.reserve(dialog.imported().size());
  for (const ImportedChart& chart : dialog.imported()) {
    // A chart whose file gives no record is left out of the list, without ending the action.
    if (std::optional<ChartIndexRecord> record = read_chart_file(chart.chart_path).record) {
      charts.push_back(std::move(*record));
    }
  }
  search_tab_->show_results(std::move(charts));
}

}  // namespace orvanel
