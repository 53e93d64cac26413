#pragma once

#include <QDialog>
#include <vector>

#include "app/common/settings.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QSpinBox;

namespace orvanel {

// The Settings dialog: one control per setting, its values taken on OK.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SettingsDialog(const WindowSettings& current, QWidget* parent = nullptr);

  WindowSettings chosen() const;

 private:
  // The dialog's parts: a column of the match's rules, one of the report's
  // and the wedding dates', then the buttons.
  QGroupBox* ashtakoota_box(const WindowSettings& current);
  QGroupBox* dasha_box(const WindowSettings& current);
  QGroupBox* porutham_box(const WindowSettings& current);
  QGroupBox* counts_box(const WindowSettings& current);
  QGroupBox* report_box(const WindowSettings& current);
  QGroupBox* wedding_box(const WindowSettings& current);
  QDialogButtonBox* button_box();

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
