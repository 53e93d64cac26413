#pragma once

#include <QFrame>
#include <string>

#include "chart/birth_chart.h"
#include "drawing/chart_drawing.h"

class QComboBox;
class QLabel;
class QTableWidget;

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

  drawing::ChartStyle chart_style() const { return style_; }

 signals:
  void chart_style_changed(orvanel::drawing::ChartStyle style);

 private:
  struct Person {
    ChartPairView* pictures = nullptr;
    QTableWidget* table = nullptr;
  };
  QWidget* person_panel(const QString& side, Person& person);
  void show_person(Person& person, const BirthChart& chart, const std::string& name);
  void use_style(drawing::ChartStyle style);

  drawing::ChartStyle style_;
  QComboBox* style_box_ = nullptr;
  Person boy_;
  Person girl_;
};

}  // namespace orvanel
