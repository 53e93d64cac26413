#pragma once

#include <QDialog>

#include "app/settings.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace orvanel {

// The Settings dialog: one control per setting, its values taken on OK.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SettingsDialog(const WindowSettings& current, QWidget* parent = nullptr);

  WindowSettings chosen() const;

 private:
  QComboBox* koota_tables_;
  QCheckBox* report_dosha_exceptions_;
  QComboBox* year_days_;
  QSpinBox* sandhi_months_;
  QCheckBox* report_dasha_;
};

}  // namespace orvanel
