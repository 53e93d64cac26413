#include "app/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvanel {

SettingsDialog::SettingsDialog(const WindowSettings& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Settings"));
  setObjectName(QStringLiteral("settings_dialog"));

  koota_tables_ = new QComboBox;
  koota_tables_->setObjectName(QStringLiteral("koota_tables_box"));
  koota_tables_->addItem(QStringLiteral("Classical"), static_cast<int>(KootaTables::CLASSICAL));
  koota_tables_->addItem(QStringLiteral("Tables of Orvanel 0.1"),
                         static_cast<int>(KootaTables::ORVANEL_0_1));
  koota_tables_->setCurrentIndex(koota_tables_->findData(static_cast<int>(current.koota_tables)));
  koota_tables_->setToolTip(
      QStringLiteral("Orvanel 0.1 gave six stars the wrong Nadi and most stars the wrong Rajju. "
                     "Choose its tables only to reproduce the numbers it gave."));

  report_dosha_exceptions_ = new QCheckBox(QStringLiteral("Dosha Exceptions section"));
  report_dosha_exceptions_->setObjectName(QStringLiteral("report_dosha_exceptions_box"));
  report_dosha_exceptions_->setChecked(current.report_dosha_exceptions);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Nadi and Rajju tables:"), koota_tables_);
  form->addRow(QStringLiteral("Report:"), report_dosha_exceptions_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

WindowSettings SettingsDialog::chosen() const {
  WindowSettings settings;
  settings.koota_tables = static_cast<KootaTables>(koota_tables_->currentData().toInt());
  settings.report_dosha_exceptions = report_dosha_exceptions_->isChecked();
  return settings;
}

}  // namespace orvanel
