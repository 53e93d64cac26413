#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas.h"
#include "index/added_charts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStringListModel;

namespace orvanel {

class Dialogs;
struct NewChart;

// What the New Chart dialog offers and where it writes.
struct NewChartSources {
  std::shared_ptr<const Atlas> atlas;  // nothing when it couldn't be read ...
  std::string atlas_problem;           // ... and why
  std::vector<IndexedPlace> indexed;   // the places of the charts in the index
  std::string zoneinfo_folder;
  std::string folder;  // where the chart goes unless another is chosen
};

// New Chart: name, date, time and place typed in, a chart file out. The
// place is suggested from the atlas and from the index's places, or its
// latitude and longitude are typed; the zone in force there and then is shown
// and can be set by hand. A clock time that a change skipped or repeated is
// asked about through Dialogs. Nothing is written until Create Chart, and
// nothing then when a detail is refused (the reason is shown).
class NewChartDialog : public QDialog {
  Q_OBJECT

 public:
  NewChartDialog(NewChartSources sources, Dialogs& dialogs, QWidget* parent = nullptr);
  ~NewChartDialog() override;

  // The chart written, once Create Chart has succeeded (the dialog is then
  // accepted).
  const std::string& written_path() const { return written_path_; }
  // What was written, for the confirmation: the place, the coordinates and
  // the zone, and the file name when the name had to be changed to make one.
  const std::string& written_summary() const { return written_summary_; }
  std::string folder() const;

  // Create Chart.
  void create();
  // The place as typed, looked up (the suggestion picked, or the text).
  void take_place(const QString& text);
  // The suggestions for the place typed so far.
  QStringList suggestions(const QString& typed);

 private:
  struct Suggestion;
  void refresh_zone();
  std::optional<std::int64_t> zone_of_birth(const NewChart& chart);
  std::string zone_name_for(double lat, double lon_east) const;
  // The place typed is another now: what stood for the last one goes.
  void forget_place();

  NewChartSources sources_;
  Dialogs& dialogs_;
  std::string written_path_;
  std::string written_summary_;
  const Place* taken_ = nullptr;         // the atlas place the fields show
  bool coordinates_from_place_ = false;  // not typed by hand

  // What the place field stands for once taken.
  std::string place_name_, country_;
  std::string zone_name_;               // IANA name, empty when unknown
  std::optional<double> file_tz_west_;  // of an index chart, without an atlas
  std::vector<Suggestion> shown_;

  QLineEdit* name_edit_ = nullptr;
  QSpinBox* day_spin_ = nullptr;
  QComboBox* month_combo_ = nullptr;
  QSpinBox* year_spin_ = nullptr;
  QSpinBox* hour_spin_ = nullptr;
  QSpinBox* minute_spin_ = nullptr;
  QSpinBox* second_spin_ = nullptr;
  QLineEdit* place_edit_ = nullptr;
  QStringListModel* suggestion_model_ = nullptr;
  QLabel* place_note_ = nullptr;
  QLineEdit* lat_edit_ = nullptr;
  QLineEdit* lon_edit_ = nullptr;
  QLabel* zone_label_ = nullptr;
  QCheckBox* zone_by_hand_ = nullptr;
  QLineEdit* zone_edit_ = nullptr;
  QLineEdit* folder_edit_ = nullptr;
};

}  // namespace orvanel
