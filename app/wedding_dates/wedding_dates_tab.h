#pragma once

#include <QFrame>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "muhurta/panchanga.h"
#include "muhurta/wedding_dates.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace orvanel {

// The "Wedding Dates" tab: the couple of the Matchmaking tab, the place and
// the range, the search's progress with Cancel, the candidate days in a
// table (day, weekday, tithi, nakshatra, windows, remarks) and, in a pane
// beside it, the selected day's reasons or the rejected days. It shows what
// it is given and reports its controls as signals.
class WeddingDatesTab : public QFrame {
  Q_OBJECT

 public:
  explicit WeddingDatesTab(QWidget* parent = nullptr);

  // Names the couple the next search takes; empty names mean none chosen.
  void show_couple(const QString& boy, const QString& girl);
  std::string place() const;
  std::chrono::year_month_day from() const;
  std::chrono::year_month_day to() const;
  void set_range(std::chrono::year_month_day from, std::chrono::year_month_day to);
  void set_place(const QString& place);

  void search_started();
  void show_progress(int done, int total);
  // The days found, at the site they were reckoned at.
  void show_dates(std::shared_ptr<const muhurta::WeddingDates> dates, const muhurta::Site& site,
                  const QString& status);
  void search_stopped(const QString& status);

 signals:
  void find_clicked();
  void cancel_clicked();
  void save_pdf_clicked();

 private:
  void set_running(bool running);
  void show_reasons();

  QLabel* couple_label_ = nullptr;
  QLineEdit* place_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QPushButton* find_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QTableWidget* table_ = nullptr;
  QCheckBox* rejected_box_ = nullptr;
  QPlainTextEdit* reasons_ = nullptr;
  QPushButton* pdf_button_ = nullptr;
  std::shared_ptr<const muhurta::WeddingDates> dates_;
  std::optional<muhurta::Site> site_;
};

}  // namespace orvanel
