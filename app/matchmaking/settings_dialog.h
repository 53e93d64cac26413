#pragma once

#include <QDialog>
#include <vector>

#include "app/common/settings.h"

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
  QComboBox* tradition_;
  QComboBox* dina_rule_;
  QCheckBox* manushya_rakshasa_;
  QCheckBox* rasi_twelfth_;
  QCheckBox* vasya_either_way_;
  QCheckBox* rajju_exception_;
  QComboBox* porutham_minimum_;
  QComboBox* year_days_;
  QSpinBox* sandhi_months_;
  QCheckBox* report_dasha_;
  QCheckBox* signature_line_;
  std::vector<QComboBox*> counting_boxes_;  // one per rule traditions count differently
  std::vector<QComboBox*> muhurta_boxes_;   // one per wedding-date rule, in their order
};

}  // namespace orvanel
