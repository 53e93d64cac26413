/*
 * Collects one person's birth details, settles the place and its UTC offset, and writes the chart
 * file. Typing a place rebuilds the suggestion list; picking an entry or leaving the field takes
 * the place, which fills the coordinates and the zone name, and the zone label then shows the
 * offset for the date and time set. Creating the chart reads the fields afresh, checks them and
 * works out the offset again instead of trusting the label. Place name, country, zone name and a
 * chart's own offset are shared state that must change together. Longitudes and offsets are typed
 * east positive but kept west positive in the chart.
 */
#include "app/library/new_chart_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/common/platform.h"
#include "atlas/time_zone.h"
#include "base/numbers.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "chart/chart_writer.h"
#include "chart/person_chart.h"

namespace orvanel {

namespace {

constexpr const char* TITLE = "New Chart";
// Passed to suggest_places as its limit; up to five places from the index come ahead of these in
// the list.
constexpr std::size_t SUGGESTIONS = 15;
// The order matters: the combo box's index plus 1 is the month number, so March at index 2 is
// month 3.
const char* const MONTHS[] = {"January",   "February", "March",    "April",
                              "May",       "June",     "July",     "August",
                              "September", "October",  "November", "December"};

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string trimmed(const QString& text) {
  return std::string(trim_unicode_space(text.toStdString()));
}

// The range must be set before the value, because a spin box clamps to its present range: 2000 set
// against Qt's default of 0 to 99 would become 99. The box has no parent here; the layout it is
// added to hands it to the dialog.
QSpinBox* spin(const char* name, int least, int most, int value) {
  auto* box = new QSpinBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(least, most);
  box->setValue(value);
  return box;
}

}  // namespace

// One entry of the list shown under the place field. The label is the key by which take_place
// finds the entry again, and one of the two pointers is set. They point into the sources the
// dialog holds, so those must not change while entries exist.
struct NewChartDialog::Suggestion {
  QString label;
  const Place* place = nullptr;           // from the atlas ...
  const IndexedPlace* indexed = nullptr;  // ... or from the index
  std::string other_name;                 // of the atlas place, as typed ("Madras")
};

// Builds the widgets first and connects them last, so that filling the month box or setting first
// values calls no slot while later fields are still null. The closing refresh_zone then brings the
// zone label in line with the starting values.
NewChartDialog::NewChartDialog(NewChartSources sources, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("new_chart_dialog"));
  setWindowTitle(QString::fromLatin1(TITLE));
  auto* page = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  page->addLayout(form);

  name_edit_ = new QLineEdit;
  name_edit_->setObjectName(QStringLiteral("name_edit"));
  form->addRow(QStringLiteral("Name:"), name_edit_);

  auto* date = new QHBoxLayout;
  // Allows 31 in any month; a date such as 31 February is left to check_new_chart, in refresh_zone
  // for the label and in create before writing.
  day_spin_ = spin("day_spin", 1, 31, 1);
  month_combo_ = new QComboBox;
  month_combo_->setObjectName(QStringLiteral("month_combo"));
  for (const char* month : MONTHS) month_combo_->addItem(QString::fromLatin1(month));
  year_spin_ = spin("year_spin", 1, 9999, 2000);
  date->addWidget(day_spin_);
  date->addWidget(month_combo_);
  date->addWidget(year_spin_);
  date->addStretch(1);
  form->addRow(QStringLiteral("Date (day, month, year):"), date);

  auto* time = new QHBoxLayout;
  hour_spin_ = spin("hour_spin", 0, 23, 12);
  minute_spin_ = spin("minute_spin", 0, 59, 0);
  second_spin_ = spin("second_spin", 0, 59, 0);
  for (QSpinBox* box : {hour_spin_, minute_spin_, second_spin_}) {
    box->setDisplayIntegerBase(10);
    box->setMinimumWidth(60);
  }
  time->addWidget(hour_spin_);
  time->addWidget(new QLabel(QStringLiteral(":")));
  time->addWidget(minute_spin_);
  time->addWidget(new QLabel(QStringLiteral(":")));
  time->addWidget(second_spin_);
  time->addWidget(new QLabel(QStringLiteral("(seconds optional; local clock time)")));
  time->addStretch(1);
  form->addRow(QStringLiteral("Time (hours, minutes, seconds):"), time);

  place_edit_ = new QLineEdit;
  place_edit_->setObjectName(QStringLiteral("place_edit"));
  place_edit_->setPlaceholderText(QStringLiteral("City, or City, Country"));
  suggestion_model_ = new QStringListModel(this);
  auto* completer = new QCompleter(suggestion_model_, this);
  // The list is made for what is typed; the completer only shows it.
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  place_edit_->setCompleter(completer);
  form->addRow(QStringLiteral("Place:"), place_edit_);
  place_note_ = new QLabel;
  place_note_->setObjectName(QStringLiteral("place_note"));
  place_note_->setTextFormat(Qt::PlainText);
  place_note_->setWordWrap(true);
  if (!sources_.atlas) {
    place_note_->setText(q("No atlas: " + sources_.atlas_problem +
                           "\nType the latitude, the longitude and the zone."));
  }
  form->addRow(QString(), place_note_);
  // Must follow addRow: until the layout gives the label a parent, showing it would open it as a
  // window of its own.
  place_note_->setVisible(!place_note_->text().isEmpty());

  lat_edit_ = new QLineEdit;
  lat_edit_->setObjectName(QStringLiteral("lat_edit"));
  lat_edit_->setPlaceholderText(QStringLiteral("degrees, north positive"));
  lon_edit_ = new QLineEdit;
  lon_edit_->setObjectName(QStringLiteral("lon_edit"));
  lon_edit_->setPlaceholderText(QStringLiteral("degrees, east positive"));
  form->addRow(QStringLiteral("Latitude:"), lat_edit_);
  form->addRow(QStringLiteral("Longitude:"), lon_edit_);

  zone_label_ = new QLabel;
  zone_label_->setObjectName(QStringLiteral("zone_label"));
  zone_label_->setTextFormat(Qt::PlainText);
  zone_label_->setWordWrap(true);
  // Room for a change's two offsets, so the dialog need not grow as it is typed in.
  zone_label_->setMinimumHeight(2 * zone_label_->fontMetrics().lineSpacing());
  form->addRow(QStringLiteral("Zone:"), zone_label_);
  auto* by_hand = new QHBoxLayout;
  zone_by_hand_ = new QCheckBox(QStringLiteral("Set by hand:"));
  zone_by_hand_->setObjectName(QStringLiteral("zone_by_hand"));
  zone_edit_ = new QLineEdit;
  zone_edit_->setObjectName(QStringLiteral("zone_edit"));
  zone_edit_->setPlaceholderText(QStringLiteral("±HH:MM east of Greenwich, India +05:30"));
  // Matches the unticked box; from then on the box's toggled signal enables and disables the
  // field.
  zone_edit_->setEnabled(false);
  by_hand->addWidget(zone_by_hand_);
  by_hand->addWidget(zone_edit_, 1);
  form->addRow(QString(), by_hand);

  auto* folder_row = new QHBoxLayout;
  folder_edit_ = new QLineEdit(q(sources_.folder));
  folder_edit_->setObjectName(QStringLiteral("folder_edit"));
  auto* choose = new QPushButton(QStringLiteral("Choose..."));
  choose->setObjectName(QStringLiteral("folder_button"));
  folder_row->addWidget(folder_edit_, 1);
  folder_row->addWidget(choose);
  form->addRow(QStringLiteral("Folder:"), folder_row);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* create_button = new QPushButton(QStringLiteral("Create Chart"));
  create_button->setObjectName(QStringLiteral("create_button"));
  create_button->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  buttons->addWidget(create_button);
  buttons->addWidget(cancel);
  page->addLayout(buttons);
  setMinimumWidth(560);

  // textEdited comes from the user's typing and not from setText, so the text take_place writes
  // into this field doesn't make the dialog forget the place just taken.
  connect(place_edit_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    forget_place();
    suggestion_model_->setStringList(suggestions(typed));
  });
  // Typed by hand: they are no longer a place's, and a new place may replace them.
  for (QLineEdit* edit : {lat_edit_, lon_edit_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] { coordinates_from_place_ = false; });
  }
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& label) { take_place(label); });
  connect(place_edit_, &QLineEdit::editingFinished, this,
          [this] { take_place(place_edit_->text()); });
  for (QSpinBox* box : {day_spin_, year_spin_, hour_spin_, minute_spin_, second_spin_}) {
    connect(box, &QSpinBox::valueChanged, this, [this] { refresh_zone(); });
  }
  connect(month_combo_, &QComboBox::currentIndexChanged, this, [this] { refresh_zone(); });
  // Coordinates refresh the zone when editing ends, not at each key, so a half-typed number isn't
  // looked up. setText doesn't emit editingFinished, which is why take_place and forget_place call
  // refresh_zone themselves.
  connect(lat_edit_, &QLineEdit::editingFinished, this, [this] { refresh_zone(); });
  connect(lon_edit_, &QLineEdit::editingFinished, this, [this] { refresh_zone(); });
  connect(zone_by_hand_, &QCheckBox::toggled, zone_edit_, &QLineEdit::setEnabled);
  connect(choose, &QPushButton::clicked, this, [this] {
    if (auto chosen = dialogs_.choose_folder("Folder for the New Chart")) {
      folder_edit_->setText(q(*chosen));
    }
  });
  connect(create_button, &QPushButton::clicked, this, [this] { create(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  refresh_zone();
}

// Defined here, where Suggestion is a complete type, as destroying the list of suggestions needs.
NewChartDialog::~NewChartDialog() = default;

std::string NewChartDialog::folder() const { return trimmed(folder_edit_->text()); }

// Rebuilds shown_ along with the labels returned, so that take_place can turn a label back into
// its place. Empty input leaves both empty, and entries of an earlier text can't be picked any
// more.
QStringList NewChartDialog::suggestions(const QString& typed) {
  std::vector<Suggestion>& shown = shown_;
  shown.clear();
  const std::string text = fold_name(typed.toStdString());
  QStringList labels;
  if (text.empty()) return labels;
  // The user's own places first: their charts were born there.
  for (const IndexedPlace& place : sources_.indexed) {
    const std::string label =
        place.country.empty() ? place.place : place.place + ", " + place.country;
    // Compares the start of the folded label, country included, so a place still matches while the
    // user types on into its country.
    if (fold_name(label).compare(0, text.size(), text) != 0) continue;
    shown.push_back({q(label + " (from your charts)"), nullptr, &place, {}});
    if (shown.size() == 5) break;
  }
  if (sources_.atlas) {
    for (const PlaceSuggestion& suggestion :
         suggest_places(*sources_.atlas, typed.toStdString(), SUGGESTIONS)) {
      shown.push_back(
          {q(suggestion_label(suggestion)), suggestion.place, nullptr, suggestion.other_name});
    }
  }
  for (const Suggestion& suggestion : shown) labels.push_back(suggestion.label);
  return labels;
}

// Takes the place for a label picked from the list or for the text left in the field. An exact
// label among the shown suggestions wins; otherwise the typed text is looked up in the atlas.
// There are four outcomes: an atlas place, a place from an indexed chart, a name the atlas doesn't
// hold, and plain text when there is no atlas or nothing was typed.
void NewChartDialog::take_place(const QString& text) {
  const std::string typed = trimmed(text);
  const Suggestion* chosen = nullptr;
  for (const Suggestion& suggestion : shown_) {
    if (suggestion.label == text) chosen = &suggestion;
  }
  const Place* place = chosen ? chosen->place : nullptr;
  std::string other_name = chosen ? chosen->other_name : std::string();
  if (!chosen && sources_.atlas && !typed.empty()) {
    place = find_place(*sources_.atlas, typed);
    if (place) other_name = other_name_typed(*sources_.atlas, *place, typed);
  }
  // A place taken again (focus leaving the field) changes nothing.
  if (place != nullptr && place == taken_ && !chosen) return;
  // A chart's own offset belongs to the place taken before; left set, refresh_zone would show it
  // ahead of the new place's zone.
  file_tz_west_.reset();
  // The note row shows only while it says something.
  struct ShowNote {
    QLabel* note;
    ~ShowNote() {
      note->setVisible(!note->text().isEmpty());
      // A note of several lines must not be cut by the dialog's first height.
      // Once the layout has taken the new text in.
      if (QWidget* dialog = note->window(); dialog->isVisible()) {
        QTimer::singleShot(0, dialog, [dialog] {
          dialog->layout()->activate();
          dialog->resize(
              dialog->width(),
              std::max(dialog->height(), dialog->layout()->totalHeightForWidth(dialog->width())));
        });
      }
    }
  } show_note{place_note_};
  if (place != nullptr) {
    place_name_ = place->name;
    country_ = place->country;
    zone_name_ = place->zone;
    lat_edit_->setText(q(format_shortest(place->lat)));
    lon_edit_->setText(q(format_shortest(place->lon)));
    coordinates_from_place_ = true;
    place_edit_->setText(q(place_label(*place)));
    taken_ = place;
    place_note_->clear();
    if (!other_name.empty()) {
      place_note_->setText(
          q("\u201C" + other_name + "\u201D is " + place_label(*place) + " in the atlas."));
    }
  } else if (chosen && chosen->indexed) {
    // The chart born there gives the coordinates; the zone's history comes
    // from the atlas place nearest to them when there is an atlas.
    const IndexedPlace& indexed = *chosen->indexed;
    try {
      // Read before any field is touched: when the chart can't be read, the name and coordinates
      // stay as they were and the note tells why.
      const BirthData birth = read_birth_data(indexed.fullpath);
      place_name_ = indexed.place;
      country_ = indexed.country;
      lat_edit_->setText(q(format_shortest(birth.lat)));
      lon_edit_->setText(q(format_shortest(0.0 - birth.lon_west)));
      coordinates_from_place_ = true;
      zone_name_ = zone_name_for(birth.lat, 0.0 - birth.lon_west);
      // With no zone name to be had, the offset stored in that chart stands in. It is a fixed
      // offset and doesn't follow the date typed here.
      if (zone_name_.empty()) file_tz_west_ = birth.tz_west;
      place_edit_->setText(
          q(indexed.country.empty() ? indexed.place : indexed.place + ", " + indexed.country));
      place_note_->setText(q("Coordinates from " + file_name_of(indexed.fullpath)));
    } catch (const Error& error) {
      place_note_->setText(q(error.what()));
    }
  } else if (!typed.empty() && sources_.atlas) {
    // Must come before the name is set, since it clears place_name_. Coordinates typed by hand
    // survive it, so a place outside the atlas can still be used with them.
    forget_place();
    place_name_ = typed;
    std::string names;
    for (const std::string& name : nearest_place_names(*sources_.atlas, typed, 5)) {
      names += (names.empty() ? "" : "; ") + name;
    }
    place_note_->setText(q("Not in the atlas. The nearest names: " + names +
                           ". Or type the latitude and longitude."));
  } else {
    place_name_ = typed;
    country_.clear();
  }
  refresh_zone();
}

// Drops what the last place supplied as soon as the place text is edited, so a chart can't combine
// a new name with the old country, zone or coordinates.
void NewChartDialog::forget_place() {
  place_name_.clear();
  country_.clear();
  zone_name_.clear();
  file_tz_west_.reset();
  taken_ = nullptr;
  // Another place's coordinates must not stand for the one typed now.
  if (coordinates_from_place_) {
    lat_edit_->clear();
    lon_edit_->clear();
    coordinates_from_place_ = false;
  }
  refresh_zone();
}

// Gives the zone of the atlas place nearest to the coordinates, or an empty name when there is no
// atlas or no nearest place. The longitude is east positive, so callers holding a chart's lon_west
// negate it first.
std::string NewChartDialog::zone_name_for(double lat, double lon_east) const {
  if (!sources_.atlas) return {};
  const Place* nearest = nearest_place(*sources_.atlas, lat, lon_east);
  return nearest ? nearest->zone : std::string();
}

// Shows the offset for the present fields and changes no other state. A taken place's zone name
// comes first; failing that, a chart's own offset is shown, or else the zone of the place nearest
// to the coordinates. Errors appear in the label, not in a dialog, because this runs while the
// user is still typing.
void NewChartDialog::refresh_zone() {
  const std::optional<double> lat = parse_decimal_number(trimmed(lat_edit_->text()));
  const std::optional<double> lon = parse_decimal_number(trimmed(lon_edit_->text()));
  std::string zone_name = zone_name_;
  if (zone_name.empty() && lat && lon && !file_tz_west_) zone_name = zone_name_for(*lat, *lon);
  if (file_tz_west_) {
    zone_label_->setText(
        q("UTC" + format_utc_offset(std::llround(-*file_tz_west_ * 3600)) + " (from the chart)"));
    return;
  }
  if (zone_name.empty()) {
    zone_label_->setText(QStringLiteral("Choose a place, or set the zone by hand."));
    return;
  }
  const int month = month_combo_->currentIndex() + 1;
  NewChart moment;
  moment.year = year_spin_->value();
  moment.month = month;
  moment.day = day_spin_->value();
  // Only the date matters here and the name field may still be empty, so a dash fills the name for
  // the check.
  moment.name = "-";
  try {
    check_new_chart(moment);
    const ZoneHistory zone = read_zone_history(sources_.zoneinfo_folder, zone_name);
    // A zone can be known before a longitude is typed, in which case 0 is passed.
    const LocalTimeZone local =
        zone_at_birth(zone, moment.year, month, moment.day, hour_spin_->value(),
                      minute_spin_->value(), second_spin_->value(), lon.value_or(0));
    std::string text;
    switch (local.kind) {
      case LocalTimeZone::Kind::UNIQUE:
        text = zone_offset_words(local.first);
        break;
      // For example 02:30 on a night when the clocks go from 02:00 straight to 03:00.
      case LocalTimeZone::Kind::SKIPPED:
        text = "This clock time was skipped: the clocks went from " +
               zone_offset_words(local.first) + " to " + zone_offset_words(local.second);
        break;
      // For example 01:30 on a night when the clocks go back from 02:00 to 01:00.
      case LocalTimeZone::Kind::REPEATED:
        text = "This clock time came twice: " + zone_offset_words(local.first) + ", then " +
               zone_offset_words(local.second);
        break;
    }
    zone_label_->setText(q(text + " (" + zone_name + ")"));
  } catch (const Error& error) {
    zone_label_->setText(q(error.what()));
  }
}

// Returns the offset in seconds east of UTC, or nothing when the user cancels the question about a
// doubtful clock time. Throws Error when neither a zone name nor a chart's own offset is known.
std::optional<std::int64_t> NewChartDialog::zone_of_birth(const NewChart& chart) {
  std::string zone_name = zone_name_;
  if (zone_name.empty()) zone_name = zone_name_for(chart.lat, 0.0 - chart.lon_west);
  if (zone_name.empty()) {
    // Turns hours west into seconds east: -5.5 gives 19800. Rounding matters for offsets that
    // decimals can't hold exactly: -5.333333 gives 19199.9988, which becomes 19200.
    if (file_tz_west_) return std::llround(-*file_tz_west_ * 3600);
    throw Error("Set the zone by hand: without an atlas the zone of the place is not known.");
  }
  const ZoneHistory zone = read_zone_history(sources_.zoneinfo_folder, zone_name);
  const LocalTimeZone local = zone_at_birth(zone, chart.year, chart.month, chart.day, chart.hour,
                                            chart.minute, chart.second, 0.0 - chart.lon_west);
  const std::optional<ClockTimeDoubt> doubt = clock_time_doubt(
      local, zone_name, chart.year, chart.month, chart.day, chart.hour, chart.minute, chart.second);
  if (!doubt) return local.first.utc_offset;
  const std::optional<std::size_t> answer = dialogs_.ask_choice(
      TITLE, doubt->what + "\n" + doubt->question, {doubt->choices[0], doubt->choices[1]});
  if (!answer) return std::nullopt;
  return doubt->offsets[*answer == 0 ? 0 : 1];
}

// Checks run from the cheapest to the last before writing, and the file is written only once each
// has passed. An Error from any step is shown as a warning and the dialog stays open with its
// fields intact; accept() is reached only after the path and the summary are set.
void NewChartDialog::create() {
  try {
    NewChart chart;
    chart.name = trimmed(name_edit_->text());
    chart.year = year_spin_->value();
    chart.month = month_combo_->currentIndex() + 1;
    chart.day = day_spin_->value();
    chart.hour = hour_spin_->value();
    chart.minute = minute_spin_->value();
    chart.second = second_spin_->value();
    const std::string lat_text = trimmed(lat_edit_->text());
    const std::string lon_text = trimmed(lon_edit_->text());
    const std::optional<double> lat = parse_decimal_number(lat_text);
    const std::optional<double> lon = parse_decimal_number(lon_text);
    if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) {
      // The place note may already say why there are no coordinates, such as the nearest names or
      // the missing atlas, so it is added when both fields are empty.
      std::string why = place_note_->text().toStdString();
      throw Error(lat_text.empty() && lon_text.empty()
                      ? "Choose a place, or type its latitude and longitude." +
                            (why.empty() ? std::string() : "\n" + why)
                      : "Type the latitude and the longitude in degrees, such as 13.08 and "
                        "80.27 (north and east positive).");
    }
    chart.lat = *lat;
    chart.lon_west = 0.0 - *lon;  // 0.0 - x: a longitude of 0 stays 0, not -0
    // place_name_ is empty once the text has been edited and not yet taken; the text in the field
    // is then used as it stands.
    chart.place = place_name_.empty() ? trimmed(place_edit_->text()) : place_name_;
    chart.country = country_;
    std::optional<std::int64_t> offset;
    if (zone_by_hand_->isChecked()) {
      offset = parse_utc_offset(trimmed(zone_edit_->text()));
      if (!offset) throw Error("Type the zone as ±HH:MM east of Greenwich, such as +05:30.");
      // Seconds east become hours west: +05:30 is 19800, stored as -5.5.
      chart.tz_west = -static_cast<double>(*offset) / 3600;
    }
    // Every detail typed is checked before the zone is looked up.
    check_new_chart(chart);
    // Comes before the zone lookup, so the user isn't asked about a doubtful clock time only to be
    // refused for an empty folder.
    if (folder().empty()) throw Error("Choose the folder for the new chart.");
    if (!offset) {
      offset = zone_of_birth(chart);
      if (!offset) return;  // the question was cancelled
      chart.tz_west = -static_cast<double>(*offset) / 3600;
    }
    check_new_chart_computes(chart);
    written_path_ = write_new_chart(chart, folder());
    const double lon_east = 0.0 - chart.lon_west;
    std::string zone = "UTC" + format_utc_offset(*offset);
    if (!zone_by_hand_->isChecked()) {
      const std::string shown = zone_label_->text().toStdString();
      // The label is used only when it states an offset. For a skipped or repeated time it begins
      // with "This clock time" instead, and the summary keeps the plain offset the user chose.
      if (shown.starts_with("UTC")) zone = shown;  // with its name and abbreviation
    }
    // The sign becomes a letter: latitude 13.08 with lon_west -80.27 reads as 13.08 N, 80.27 E.
    written_summary_ = "Place: " + trimmed(place_edit_->text()) +
                       "\nCoordinates: " + format_shortest(std::fabs(chart.lat)) +
                       (chart.lat < 0 ? " S, " : " N, ") + format_shortest(std::fabs(lon_east)) +
                       (lon_east < 0 ? " W" : " E") + "\nZone: " + zone;
    const std::string file_name = chart_file_name(chart.name);
    if (file_name != chart.name + ".jhd") {
      written_summary_ += "\nThe file is named " + file_name + ": a file name can't hold \"" +
                          chart.name + "\" as it is.";
    }
    accept();
  } catch (const Error& error) {
    dialogs_.show_warning(TITLE, error.what());
  }
}

}  // namespace orvanel
