/*
 * Builds the settings form from a given record and gives the edited values back as a new one. The
 * constructor fills the controls from the current settings, and chosen() reads them again after
 * the dialog was accepted. Nothing is stored here: that is left to the caller, so Cancel needs no
 * undoing.
 */
#include "app/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace orvanel {

SettingsDialog::SettingsDialog(const WindowSettings& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Settings"));
  setObjectName(QStringLiteral("settings_dialog"));

  koota_tables_ = new QComboBox;
  koota_tables_->setObjectName(QStringLiteral("koota_tables_box"));
  koota_tables_->addItem(QStringLiteral("Classical"), static_cast<int>(KootaTables::CLASSICAL));
  koota_tables_->addItem(QStringLiteral("Tables of Orvanel 0.1"),
                         static_cast<int>(KootaTables::ORVANEL_0_1));
  // The item's data holds the enum value as an int, and chosen() casts it back, so items can be
  // reordered or reworded without changing what is saved.
  koota_tables_->setCurrentIndex(koota_tables_->findData(static_cast<int>(current.koota_tables)));
  koota_tables_->setToolTip(
      QStringLiteral("Orvanel 0.1 gave six stars the wrong Nadi and most stars the wrong Rajju. "
                     "Choose its tables only to reproduce the numbers it gave."));

  report_dosha_exceptions_ = new QCheckBox(QStringLiteral("Dosha Exceptions section"));
  report_dosha_exceptions_->setObjectName(QStringLiteral("report_dosha_exceptions_box"));
  report_dosha_exceptions_->setChecked(current.report_dosha_exceptions);

  year_days_ = new QComboBox;
  year_days_->setObjectName(QStringLiteral("dasha_year_days_box"));
  for (double days : DASHA_YEAR_DAYS_CHOICES) {
    // The exact number travels as the item's data; the text is for reading and is never parsed.
    year_days_->addItem(QString::fromStdString(dasha_year_days_name(days) + " days"), days);
  }
  // findData() gives -1 for a value that is not among the choices, which would leave the box
  // blank; max() turns that into the first choice.
  year_days_->setCurrentIndex(std::max(0, year_days_->findData(current.dasha_year_days)));
  year_days_->setToolTip(
      QStringLiteral("Sources disagree on the length of a dasha year: 365.2425 days (the "
                     "Gregorian year) is what several chart programs use."));

  sandhi_months_ = new QSpinBox;
  sandhi_months_->setObjectName(QStringLiteral("dasha_sandhi_months_box"));
  // The range has to come before the value: a new spin box stops at 99, so a stored 110 set first
  // would be cut to 99.
  sandhi_months_->setRange(1, 120);
  sandhi_months_->setSuffix(QStringLiteral(" months"));
  sandhi_months_->setValue(current.dasha_sandhi_months);
  sandhi_months_->setToolTip(
      QStringLiteral("Both partners' mahadasha changes this close together are told as "
                     "coinciding (dasha sandhi)."));

  report_dasha_ = new QCheckBox(QStringLiteral("Dasha section"));
  report_dasha_->setObjectName(QStringLiteral("report_dasha_box"));
  report_dasha_->setChecked(current.report_dasha);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Nadi and Rajju tables:"), koota_tables_);
  form->addRow(QStringLiteral("Dasha year:"), year_days_);
  form->addRow(QStringLiteral("Coinciding dasha changes within:"), sandhi_months_);
  form->addRow(QStringLiteral("Report:"), report_dosha_exceptions_);
  // The empty label lines this box up under the one above, so both read as belonging to "Report:".
  form->addRow(QString(), report_dasha_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Installing the layout on the dialog makes it the parent of the controls created above without
  // one, so they are deleted with it.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Starts from a default record and copies each control into it; a new control must be filled in
// the constructor and read here.
WindowSettings SettingsDialog::chosen() const {
  WindowSettings settings;
  settings.koota_tables = static_cast<KootaTables>(koota_tables_->currentData().toInt());
  settings.report_dosha_exceptions = report_dosha_exceptions_->isChecked();
  settings.dasha_year_days = year_days_->currentData().toDouble();
  settings.dasha_sandhi_months = sandhi_months_->value();
  settings.report_dasha = report_dasha_->isChecked();
  return settings;
}

}  // namespace orvanel
