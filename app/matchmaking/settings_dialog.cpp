/*
 * Builds the settings dialog and turns its controls back into a WindowSettings. The constructor
 * calls one function per group box, and each shows the current values and keeps pointers to its
 * controls in members. The dialog never writes to the settings it was given: OK and Cancel only
 * close it, and chosen() reads the controls afresh. Fixed choices travel as item data, so labels
 * can be reworded without changing what is read back. The two lists of rule boxes are matched to
 * their rule tables by position, so filling and reading must follow the same order.
 */
#include "app/matchmaking/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvanel {

namespace {

// Returns the box without a parent; the form row it is added to gives it an owner.
QCheckBox* check_box(const char* text, const char* name, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(text));
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

// Looks the item up by its data, not its position. If no item carries the value, findData gives -1
// and the box is left with nothing selected, which porutham_box tests for.
void select_data(QComboBox* box, int value) { box->setCurrentIndex(box->findData(value)); }

// A rule that traditions count differently: its stored name, its title, a
// line of what it changes, and each value's word and label, the default first.
struct CountingRule {
  // Ties the row to the stored settings: counts_box finds the current value under this name, and
  // chosen() hands the same name to set_rule.
  const char* name;
  const char* title;
  const char* note;
  // The first of each pair is the word that is stored, the second the text the user reads.
  // Position 0 has a meaning of its own: counts_box falls back to it when the stored word is not
  // in the list.
  std::vector<std::pair<const char*, const char*>> values;
};

// The table is built on the first call and then shared, so the reference stays valid and the order
// never changes while the program runs. Both counts_box and chosen() walk it by index, so a rule
// added here gets its control and is read back without further code.
const std::vector<CountingRule>& counting_rules() {
  static const std::vector<CountingRule> rules = {
      {TARA_COUNT_KEY,
       "Tara",
       "Counted both ways for 1.5 each, or from her star alone for 3.",
       {{"both", "Both ways"}, {"from_girl", "From the girl's star only"}}},
      {VASHYA_SIGNS_KEY,
       "Vashya",
       "By half signs Sagittarius and Capricorn change at 15°.",
       {{"whole", "Whole signs"}, {"half", "Half signs"}}},
      {GANA_TABLE_KEY,
       "Gana",
       "The boy's row: Deva boy 6 with Manushya girl, 0 with Rakshasa.",
       {{"symmetric", "Symmetric table"}, {"boy_row", "The boy's gana as the row"}}},
      {MANGAL_HOUSES_KEY,
       "Mangal houses",
       "2, 4, 7, 8, 12 is the verse South Indian practice follows.",
       {{"1,4,7,8,12", "1, 4, 7, 8, 12"},
        {"2,4,7,8,12", "2, 4, 7, 8, 12"},
        {"1,2,4,7,8,12", "1, 2, 4, 7, 8, 12"}}},
      {MANGAL_FROM_KEY,
       "Mangal counted from",
       "Mars's houses counted from each of these.",
       {{"lagna_moon", "Lagna and Moon"}, {"lagna_moon_venus", "Lagna, Moon and Venus"}}},
      {DOSHA_POINTS_KEY,
       "Lifted doshas",
       "Restored: a Nadi or Bhakoota an exception lifts scores its 8 or 7 again.",
       {{"kept", "Points kept at 0"}, {"restored", "Points restored"}}},
      {GANA_EXCEPTION_AFTER_KEY,
       "Gana exception (G1)",
       "The girl's star lifts a Gana dosha beyond this count from his.",
       {{"13", "Beyond the 13th star"},
        {"12", "Beyond the 12th star"},
        {"14", "Beyond the 14th star"}}},
      {VEDHA_PAIRS_KEY,
       "Vedha",
       "Thirteen pairs: Mrigashira with Dhanishta, Chitra with none.",
       {{"with_triad", "Mrigashira, Chitra, Dhanishta"}, {"thirteen", "Thirteen pairs"}}},
  };
  return rules;
}

}  // namespace

// Every box function must run here, because the control pointers have no value until then and
// chosen() follows them unchecked. Widgets and inner layouts are created without parents; they
// come to belong to the dialog when the outer layout, installed on it, takes in the columns.
SettingsDialog::SettingsDialog(const WindowSettings& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Settings"));
  setObjectName(QStringLiteral("settings_dialog"));
  auto* left = new QVBoxLayout;
  left->addWidget(ashtakoota_box(current));
  left->addWidget(dasha_box(current));
  left->addWidget(porutham_box(current));
  left->addWidget(counts_box(current));
  auto* right = new QVBoxLayout;
  right->addWidget(report_box(current));
  right->addWidget(wedding_box(current));
  // Takes up the spare height when the left column is the taller one, so the two boxes above keep
  // their size and stay at the top.
  right->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(button_box());
}

// Fills koota_tables_, which chosen() reads back through the item data.
QGroupBox* SettingsDialog::ashtakoota_box(const WindowSettings& current) {
  koota_tables_ = new QComboBox;
  koota_tables_->setObjectName(QStringLiteral("koota_tables_box"));
  // The enumerator goes in as an int, and chosen() casts it back to KootaTables. The order of the
  // items therefore doesn't matter.
  koota_tables_->addItem(QStringLiteral("Classical"), static_cast<int>(KootaTables::CLASSICAL));
  koota_tables_->addItem(QStringLiteral("Tables of Orvanel 0.1"),
                         static_cast<int>(KootaTables::ORVANEL_0_1));
  // Has to come after the addItem calls, as only items already in the box can be found.
  select_data(koota_tables_, static_cast<int>(current.rules.koota_tables));
  koota_tables_->setToolTip(
      QStringLiteral("Orvanel 0.1 gave six stars the wrong Nadi and most stars the wrong Rajju. "
                     "Choose its tables only to reproduce the numbers it gave."));
  auto* box = new QGroupBox(QStringLiteral("Ashtakoota"));
  auto* form = new QFormLayout(box);
  form->addRow(QStringLiteral("Nadi and Rajju tables:"), koota_tables_);
  return box;
}

QGroupBox* SettingsDialog::dasha_box(const WindowSettings& current) {
  year_days_ = new QComboBox;
  year_days_->setObjectName(QStringLiteral("dasha_year_days_box"));
  // Each length is kept as a double beside its text, so chosen() takes the exact number and never
  // parses the label.
  for (double days : DASHA_YEAR_DAYS_CHOICES) {
    year_days_->addItem(QString::fromStdString(dasha_year_days_name(days) + " days"), days);
  }
  // A stored length that is not among the choices gives -1, which max raises to 0, so the first
  // choice is shown instead of an empty box.
  year_days_->setCurrentIndex(std::max(0, year_days_->findData(current.rules.dasha_year_days)));
  year_days_->setToolTip(
      QStringLiteral("Sources disagree on the length of a dasha year: 365.2425 days (the "
                     "Gregorian year) is what several chart programs use."));
  sandhi_months_ = new QSpinBox;
  sandhi_months_->setObjectName(QStringLiteral("dasha_sandhi_months_box"));
  // The range must be set before the value. A spin box starts with 0 to 99, so a stored 110 set
  // first would be cut to 99. With this range 110 stays, 0 becomes 1 and 200 becomes 120.
  sandhi_months_->setRange(1, 120);
  sandhi_months_->setSuffix(QStringLiteral(" months"));
  sandhi_months_->setValue(current.rules.dasha_sandhi_months);
  sandhi_months_->setToolTip(
      QStringLiteral("Both partners' mahadasha changes this close together are told as "
                     "coinciding (dasha sandhi)."));
  auto* box = new QGroupBox(QStringLiteral("Vimshottari dasha"));
  auto* form = new QFormLayout(box);
  form->addRow(QStringLiteral("Dasha year:"), year_days_);
  form->addRow(QStringLiteral("Coinciding dasha changes within:"), sandhi_months_);
  return box;
}

// Joins two kinds of setting: the tradition to show, which belongs to the rules as a whole, and
// the variants held in their porutham part. chosen() writes them back to the same two places.
QGroupBox* SettingsDialog::porutham_box(const WindowSettings& current) {
  tradition_ = new QComboBox;
  tradition_->setObjectName(QStringLiteral("tradition_box"));
  tradition_->addItem(QStringLiteral("North Indian: Ashtakoota"),
                      static_cast<int>(MatchingTradition::NORTH));
  tradition_->addItem(QStringLiteral("South Indian: Poruthams beside the Ashtakoota"),
                      static_cast<int>(MatchingTradition::SOUTH));
  tradition_->addItem(QStringLiteral("Both"), static_cast<int>(MatchingTradition::BOTH));
  select_data(tradition_, static_cast<int>(current.rules.tradition));

  const PoruthamRules& rules = current.rules.porutham;
  dina_rule_ = new QComboBox;
  dina_rule_->setObjectName(QStringLiteral("dina_rule_box"));
  // The label names only the start of the list; what is stored is the enumerator.
  dina_rule_->addItem(QStringLiteral("Listed stars (2, 4, 6, 8, 9, 11, 13 ...)"),
                      static_cast<int>(DinaRule::STAR_LIST));
  dina_rule_->addItem(QStringLiteral("Count modulo 9 is 2, 4, 6, 8 or 0"),
                      static_cast<int>(DinaRule::MOD_NINE));
  select_data(dina_rule_, static_cast<int>(rules.dina));
  manushya_rakshasa_ = check_box("Manushya girl with Rakshasa boy: Madhyamam in Gana",
                                 "manushya_rakshasa_box", rules.manushya_rakshasa_madhyamam);
  rasi_twelfth_ = check_box("Boy's sign 12th from the girl's: Madhyamam in Rasi",
                            "rasi_twelfth_box", rules.rasi_twelfth_madhyamam);
  vasya_either_way_ = check_box("Vasya either way", "vasya_either_way_box", rules.vasya_either_way);
  rajju_exception_ = check_box("Same Rajju allowed when one star ascends and one descends",
                               "rajju_exception_box", rules.rajju_ascending_descending);
  // A list, not a spin box: a typed 4 would be taken as the last number that fitted.
  porutham_minimum_ = new QComboBox;
  porutham_minimum_->setObjectName(QStringLiteral("porutham_minimum_box"));
  // The number itself is the item data, so "5 of 10" carries 5 and chosen() needs no offset from
  // the index.
  for (int least = 5; least <= 7; ++least) {
    porutham_minimum_->addItem(QStringLiteral("%1 of 10").arg(least), least);
  }
  select_data(porutham_minimum_, rules.minimum);
  // A stored minimum outside 5 to 7 leaves the box unselected. A stored 4, for example, gives
  // index -1 here, and the box then shows "6 of 10".
  if (porutham_minimum_->currentIndex() < 0) select_data(porutham_minimum_, 6);

  auto* box = new QGroupBox(QStringLiteral("Porutham (South Indian matching)"));
  auto* form = new QFormLayout(box);
  form->addRow(QStringLiteral("Show:"), tradition_);
  form->addRow(QStringLiteral("Dina:"), dina_rule_);
  // The empty label puts the check box in the field column, in line with the boxes above, as its
  // own text already says what it does.
  form->addRow(QString(), manushya_rakshasa_);
  form->addRow(QString(), rasi_twelfth_);
  form->addRow(QString(), vasya_either_way_);
  form->addRow(QString(), rajju_exception_);
  form->addRow(QStringLiteral("Agrees with at least:"), porutham_minimum_);
  auto* note = new QLabel(QStringLiteral(
      "The Porutham rules vary by family tradition; these settings hold the variants. "
      "Rajju and Vedha must agree whatever the count."));
  // Without wrapping, the long note would force the whole dialog to the width of its text.
  note->setWordWrap(true);
  form->addRow(note);
  return box;
}

// Where traditions count differently, each with what it changes under it.
QGroupBox* SettingsDialog::counts_box(const WindowSettings& current) {
  auto* counts = new QGroupBox(QStringLiteral("Counts that traditions differ on"));
  auto* counts_form = new QFormLayout(counts);
  // Keyed by name because the stored rules need not come in the order of counting_rules(), and may
  // include names that have no box here.
  std::map<std::string, std::string> stored;
  for (const RuleSetting& rule : rule_settings(current.rules)) {
    stored[std::string(rule.name)] = rule.value;
  }
  for (const CountingRule& rule : counting_rules()) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(rule.name) + QStringLiteral("_box"));
    for (const auto& [value, label] : rule.values) {
      // The stored word is the item data. For Vashya the user sees "Half signs" while the box
      // holds "half".
      box->addItem(QString::fromUtf8(label), QString::fromLatin1(value));
    }
    // A word the list does not offer gives -1, which becomes 0, the rule's default. A stored "12"
    // for the Gana exception is found at index 1 and shows "Beyond the 12th star".
    box->setCurrentIndex(std::max(0, box->findData(QString::fromStdString(stored[rule.name]))));
    auto* line = new QLabel(QString::fromUtf8(rule.note));
    line->setStyleSheet(QStringLiteral("color: #566573;"));
    counts_form->addRow(QString::fromUtf8(std::string(rule.title) + ":"), box);
    counts_form->addRow(QString(), line);
    // Pushed once per rule and in table order, since chosen() pairs box i with rule i. Skipping a
    // rule here would shift every later value onto the wrong name.
    counting_boxes_.push_back(box);
  }
  return counts;
}

// These three flags sit directly in WindowSettings, not in its rules: they choose what a report
// contains.
QGroupBox* SettingsDialog::report_box(const WindowSettings& current) {
  report_dosha_exceptions_ = check_box("Dosha Exceptions section", "report_dosha_exceptions_box",
                                       current.report_dosha_exceptions);
  report_dasha_ = check_box("Dasha section", "report_dasha_box", current.report_dasha);
  signature_line_ = check_box("Signature line under a letterhead", "signature_line_box",
                              current.report_signature_line);
  signature_line_->setToolTip(
      QStringLiteral("Ends a report that has a letterhead with lines for Signature, Date and "
                     "Place."));
  auto* box = new QGroupBox(QStringLiteral("Report"));
  auto* form = new QFormLayout(box);
  form->addRow(QStringLiteral("Sections:"), report_dosha_exceptions_);
  form->addRow(QString(), report_dasha_);
  form->addRow(QString(), signature_line_);
  return box;
}

// The wedding dates' rules, each with what it decides under it.
QGroupBox* SettingsDialog::wedding_box(const WindowSettings& current) {
  auto* wedding = new QGroupBox(QStringLiteral("Wedding dates (muhurta)"));
  auto* wedding_form = new QFormLayout(wedding);
  // Read by position below: entry i must be the value of settings[i], so this list needs the same
  // order and at least the same length as muhurta_settings().
  const auto chosen_values = muhurta::rule_values(current.muhurta);
  const std::vector<muhurta::RuleSetting>& settings = muhurta::muhurta_settings();
  for (std::size_t i = 0; i < settings.size(); ++i) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromUtf8(std::string(settings[i].name) + "_box"));
    for (const muhurta::RuleValue& value : settings[i].values) {
      // The value's note is what the user reads, and its short value is kept as the data that
      // chosen() returns.
      box->addItem(QString::fromUtf8(std::string(value.note)),
                   QString::fromUtf8(std::string(value.value)));
    }
    // As with the counting rules, an unlisted value selects the first entry.
    box->setCurrentIndex(
        std::max(0, box->findData(QString::fromStdString(chosen_values[i].second))));
    auto* note = new QLabel(QString::fromUtf8(std::string(settings[i].note)));
    note->setStyleSheet(QStringLiteral("color: #566573;"));
    wedding_form->addRow(QString::fromUtf8(std::string(settings[i].title) + ":"), box);
    wedding_form->addRow(QString(), note);
    // The order of pushing is what lets chosen() find each box's rule name again by index.
    muhurta_boxes_.push_back(box);
  }
  return wedding;
}

QDialogButtonBox* SettingsDialog::button_box() {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Both buttons only close the dialog and set its result code. The caller has to check that code
  // before using chosen(), which answers the same way after Cancel.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return buttons;
}

// Starts from a default WindowSettings, not from the one the constructor received. A control added
// to the dialog must therefore also be read here, or its choice is lost.
WindowSettings SettingsDialog::chosen() const {
  WindowSettings settings;
  settings.rules.koota_tables = static_cast<KootaTables>(koota_tables_->currentData().toInt());
  settings.report_dosha_exceptions = report_dosha_exceptions_->isChecked();
  settings.rules.tradition = static_cast<MatchingTradition>(tradition_->currentData().toInt());
  PoruthamRules& rules = settings.rules.porutham;
  rules.dina = static_cast<DinaRule>(dina_rule_->currentData().toInt());
  rules.manushya_rakshasa_madhyamam = manushya_rakshasa_->isChecked();
  rules.rasi_twelfth_madhyamam = rasi_twelfth_->isChecked();
  rules.vasya_either_way = vasya_either_way_->isChecked();
  rules.rajju_ascending_descending = rajju_exception_->isChecked();
  // The item data is the count itself, so this is 5, 6 or 7.
  rules.minimum = porutham_minimum_->currentData().toInt();
  settings.rules.dasha_year_days = year_days_->currentData().toDouble();
  settings.rules.dasha_sandhi_months = sandhi_months_->value();
  for (std::size_t i = 0; i < counting_boxes_.size(); ++i) {
    // Passes the stored word, not the label: with "Thirteen pairs" selected, the rule named by
    // VEDHA_PAIRS_KEY is given "thirteen".
    set_rule(settings.rules, counting_rules()[i].name,
             counting_boxes_[i]->currentData().toString().toStdString());
  }
  settings.report_dasha = report_dasha_->isChecked();
  settings.report_signature_line = signature_line_->isChecked();
  // The map shares its name with the muhurta namespace. Lookup before :: ignores variables, so the
  // muhurta:: calls below still reach the namespace.
  std::map<std::string, std::string> muhurta;
  const std::vector<muhurta::RuleSetting>& rules_known = muhurta::muhurta_settings();
  for (std::size_t i = 0; i < muhurta_boxes_.size(); ++i) {
    muhurta[std::string(rules_known[i].name)] =
        muhurta_boxes_[i]->currentData().toString().toStdString();
  }
  // The rules are built in one go from the complete map of names and values, so this must follow
  // the loop.
  settings.muhurta = muhurta::muhurta_rules_from(muhurta);
  return settings;
}

}  // namespace orvanel
