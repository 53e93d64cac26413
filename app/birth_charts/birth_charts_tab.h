#pragma once

#include <QFrame>
#include <chrono>
#include <string>
#include <vector>

#include "chart/birth_chart.h"
#include "chart/dasha.h"
#include "drawing/chart_drawing.h"
#include "match/couple_reading.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTreeWidget;

namespace orvanel {

class ChartPairView;

// The "Birth Charts" tab: the boy's and the girl's Rasi and Navamsa side by
// side, each person's positions table below, and the style switch. It shows
// what it is given and reports the switch as a signal.
class BirthChartsTab : public QFrame {
  Q_OBJECT

 public:
  explicit BirthChartsTab(drawing::ChartStyle style, QWidget* parent = nullptr);

  // Replaces both persons' pictures and tables; names are as the report has them.
  void show_charts(const BirthChart& boy, const std::string& boy_name, const BirthChart& girl,
                   const std::string& girl_name);
  // Another chart is chosen: the charts on show are no longer the couple's.
  void mark_out_of_date();
  // What the line above the charts says.
  QString hint() const;

  // The reading's dashas, as of today: each person's running periods and the
  // whole sequence as a tree (mahadashas, antardashas, pratyantardashas)
  // with the running ones opened; then the couple's coinciding changes,
  // found within `sandhi_months` of each other.
  void show_dashas(const CoupleDasha& dasha, int sandhi_months);

  drawing::ChartStyle chart_style() const { return style_; }

 signals:
  void chart_style_changed(orvanel::drawing::ChartStyle style);

 private:
  struct Person {
    ChartPairView* pictures = nullptr;
    QTableWidget* table = nullptr;
    QLabel* dasha_now = nullptr;
    QTreeWidget* dasha = nullptr;
  };
  QWidget* person_panel(const QString& side, Person& person);
  void show_person(Person& person, const BirthChart& chart, const std::string& name);
  void show_person_dasha(Person& person, const VimshottariDasha& dasha,
                         std::chrono::year_month_day today);
  void use_style(drawing::ChartStyle style);

  drawing::ChartStyle style_;
  QComboBox* style_box_ = nullptr;
  QLabel* hint_ = nullptr;
  QString couple_;  // of the charts on show
  Person boy_;
  Person girl_;
  QLabel* sandhi_ = nullptr;
};

}  // namespace orvanel
