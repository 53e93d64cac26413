/*
 * Drives NewChartDialog through its named widgets and checks what it shows, what it asks and which
 * chart file it writes. A test usually changes a few fields of a Details, lets fill() enter them,
 * calls create() and reads the file back. dialogs_ records the messages and choices raised and
 * supplies queued answers, so no real message box is waited on. init() renews it and the temporary
 * folder before each test. The last test goes through the main window instead, from the button to
 * the index and the remembered folder.
 */
#include "app/library/new_chart_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "app/common/test_support.h"
#include "chart/chart_file.h"
#include "index/added_charts.h"
#include "index/search.h"

using namespace orvanel;
using namespace orvanel::testing;
namespace fs = std::filesystem;

namespace {

// The fields of a row are separated by tabs. Latitude and longitude count north and east as
// positive, so New York's longitude is negative. Only Chennai has a last field with another name,
// Madras, and the tests of former names rest on it.
const char* const SMALL_ATLAS =
    "Chennai\tTamil Nadu\tIndia\tIN\t13.08784\t80.27847\t4681087\tAsia/Kolkata\tMadras\n"
    "New York\tNew York\tUnited States of America\tUS\t40.71427\t-74.00597\t8804190\t"
    "America/New_York\n"
    "Sydney\tNew South Wales\tAustralia\tAU\t-33.86785\t151.20732\t4627345\tAustralia/Sydney\n";

// The defaults make a complete birth that create() accepts, so a test sets only what it is about.
// The date matters: in June 1943 Indian clocks stood at UTC+06:30, not today's +05:30, so a dialog
// that used the present offset would fail.
struct Details {
  QString name = QStringLiteral("Lakshmi Iyer");
  int day = 1, month = 6, year = 1943;
  int hour = 4, minute = 7, second = 9;
  QString place = QStringLiteral("Chennai");
  QString lat, lon;
  QString zone;  // set by hand when not empty
};

// findChild gives null unless both the type and the object name match. qFatal ends the run at once
// and names the widget, so callers use the result without checking it.
template <class T>
T* part(QWidget& dialog, const char* name) {
  T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
  if (!widget) qFatal("no widget named %s", name);
  return widget;
}

// Types the details as a user does, field by field.
void fill(NewChartDialog& dialog, const Details& d) {
  part<QLineEdit>(dialog, "name_edit")->setText(d.name);
  part<QSpinBox>(dialog, "day_spin")->setValue(d.day);
  // The combo box counts from 0, so June, month 6, is index 5.
  part<QComboBox>(dialog, "month_combo")->setCurrentIndex(d.month - 1);
  part<QSpinBox>(dialog, "year_spin")->setValue(d.year);
  part<QSpinBox>(dialog, "hour_spin")->setValue(d.hour);
  part<QSpinBox>(dialog, "minute_spin")->setValue(d.minute);
  part<QSpinBox>(dialog, "second_spin")->setValue(d.second);
  // The place goes in before the coordinates because taking it fills the latitude and longitude
  // itself; done later, it could replace the ones typed. An empty place is skipped and leaves the
  // field untouched.
  if (!d.place.isEmpty()) dialog.take_place(d.place);
  if (!d.lat.isEmpty()) part<QLineEdit>(dialog, "lat_edit")->setText(d.lat);
  if (!d.lon.isEmpty()) part<QLineEdit>(dialog, "lon_edit")->setText(d.lon);
  if (!d.zone.isEmpty()) {
    // The box is ticked before the zone is typed, as a user would have to choose setting it by
    // hand first.
    part<QCheckBox>(dialog, "zone_by_hand")->setChecked(true);
    part<QLineEdit>(dialog, "zone_edit")->setText(d.zone);
  }
}

}  // namespace

// Qt Test runs the private slots as tests, apart from init(), which it calls before each of them.
// The dialogs keep a reference to dialogs_, so that object must outlive them; init() assigns to it
// rather than replacing it.
class NewChartDialogTest : public QObject {
  Q_OBJECT

  ScriptedDialogs dialogs_;
  // Owns the folder the charts are written to; the folder is deleted from disk when this is
  // replaced or destroyed.
  std::unique_ptr<QTemporaryDir> dir_;

  // Builds a fresh set for one dialog, with the small atlas and whatever index places the test
  // passes. It needs dir_, so it can be called only once init() has run.
  NewChartSources sources(std::vector<IndexedPlace> indexed = {}) {
    NewChartSources s;
    s.atlas = std::make_shared<const Atlas>(parse_atlas(SMALL_ATLAS, "test"));
    s.indexed = std::move(indexed);
    s.zoneinfo_folder = "/usr/share/zoneinfo";
    s.folder = dir_->path().toStdString();
    return s;
  }
  std::string folder() const { return dir_->path().toStdString(); }

 private slots:
  // Messages, queued answers and files of one test must not reach the next, since tests count
  // messages and look for files by name.
  void init() {
    dialogs_ = ScriptedDialogs();
    dir_ = std::make_unique<QTemporaryDir>();
  }

  void an_atlas_place_gives_coordinates_and_the_zone_then_in_force() {
    NewChartDialog dialog(sources(), dialogs_);
    fill(dialog, Details{});
    QCOMPARE(part<QLineEdit>(dialog, "place_edit")->text(),
             QStringLiteral("Chennai, Tamil Nadu, India"));
    // The offset is the one of the birth date, and the zone's abbreviation is itself +0630, which
    // is why the number appears twice.
    QCOMPARE(part<QLabel>(dialog, "zone_label")->text(),
             QStringLiteral("UTC+06:30 +0630, summer time (Asia/Kolkata)"));
    dialog.create();
    // The message text is read only when there is one, so a failure prints the dialog's reason for
    // refusing.
    QVERIFY2(dialogs_.messages.empty(),
             dialogs_.messages.empty() ? "" : dialogs_.messages[0].text.c_str());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.written_path(), folder() + "/Lakshmi Iyer.jhd");
    const BirthData birth = read_birth_data(dialog.written_path());
    // The chart file counts west as positive, the reverse of the atlas and the screen: UTC+06:30
    // is stored as -6.5 and 80.27847 E as -80.27847.
    QCOMPARE(birth.tz_west, -6.5);
    QCOMPARE(birth.lon_west, -80.27847);
    QCOMPARE(birth.lat, 13.08784);
    QCOMPARE(birth.clock, (ClockTime{4, 7, 9}));
    // The country is read back through the indexer, which shows that the file written is one the
    // index can take in.
    QCOMPARE(process_file_indexing(dialog.written_path())->country, std::string("India"));
  }

  void suggestions_come_from_the_index_and_the_atlas() {
    const fs::path chart = fs::path(folder()) / "old.jhd";
    write_chart_file(chart, 1, 2, 1980, "10.0", "Madras", "India");
    NewChartDialog dialog(sources({{"Madras", "India", chart.string()}}), dialogs_);
    // Sydney is not offered although its region is New South Wales: the region's name doesn't
    // count as a match.
    QCOMPARE(dialog.suggestions(QStringLiteral("new")),
             QStringList{"New York, United States of America"});
    // The index's place comes before the atlas's, and each label says where it came from, so the
    // two places called Madras can be told apart.
    QCOMPARE(
        dialog.suggestions(QStringLiteral("ma")),
        (QStringList{"Madras, India (from your charts)", "Madras (Chennai, Tamil Nadu, India)"}));
    // The chart's coordinates differ from Chennai's 13.08784, so the values below can't have come
    // from the atlas by way of its other name for the city.
    dialog.take_place(QStringLiteral("Madras, India (from your charts)"));
    // The chart born there gives the coordinates; its nearest atlas place the zone.
    QCOMPARE(part<QLineEdit>(dialog, "lat_edit")->text(), QStringLiteral("17.385"));
    QCOMPARE(part<QLineEdit>(dialog, "lon_edit")->text(), QStringLiteral("78.4867"));
    QVERIFY(part<QLabel>(dialog, "zone_label")->text().endsWith("(Asia/Kolkata)"));
  }

  // Without an atlas an index place still gives coordinates and its chart's
  // zone, and a place typed by hand needs its zone set by hand.
  void without_an_atlas() {
    // The index entry points at this file, so it has to exist before the place is taken: the
    // coordinates and the zone are read from it.
    const fs::path chart = fs::path(folder()) / "old.jhd";
    write_chart_file(chart, 1, 2, 1980, "10.0", "Hyderabad", "India");
    NewChartSources s = sources({{"Hyderabad", "India", chart.string()}});
    s.atlas.reset();
    s.atlas_problem = "The atlas of places is missing: /nowhere/cities.tsv";
    NewChartDialog dialog(std::move(s), dialogs_);
    QVERIFY(part<QLabel>(dialog, "place_note")->text().startsWith("No atlas: The atlas of places"));
    QCOMPARE(dialog.suggestions(QStringLiteral("hy")),
             QStringList{"Hyderabad, India (from your charts)"});
    Details d;
    d.name = QStringLiteral("From Index");
    d.place = QStringLiteral("Hyderabad, India (from your charts)");
    fill(dialog, d);
    // The label has no IANA name, because without an atlas only the chart's own offset is known.
    // It is used as it stands: the birth is in June 1943, yet the zone stays at +05:30 where the
    // atlas would have given +06:30.
    QCOMPARE(part<QLabel>(dialog, "zone_label")->text(),
             QStringLiteral("UTC+05:30 (from the chart)"));
    dialog.create();
    QCOMPARE(read_birth_data(dialog.written_path()).tz_west, -5.5);

    // The second dialog has neither atlas nor index places, so coordinates typed by hand leave the
    // zone unknown and create() must refuse.
    NewChartSources bare = sources();
    bare.atlas.reset();
    NewChartDialog typed(std::move(bare), dialogs_);
    d.name = QStringLiteral("By Hand");
    d.place = QStringLiteral("Somewhere");
    d.lat = QStringLiteral("10");
    d.lon = QStringLiteral("20");
    fill(typed, d);
    typed.create();
    // Both dialogs report to the same dialogs_, so a count of one also shows that the first
    // create() raised nothing.
    QCOMPARE(dialogs_.messages.size(), std::size_t{1});
    QCOMPARE(
        dialogs_.messages[0].text,
        std::string("Set the zone by hand: without an atlas the zone of the place is not known."));
    QVERIFY(typed.written_path().empty());
  }

  // New York's clocks went back from 02:00 to 01:00 on 7 November 2021, so 01:30 came first at
  // UTC-04:00 and again an hour later at UTC-05:00.
  void a_repeated_clock_time_asks_which_is_meant() {
    NewChartDialog dialog(sources(), dialogs_);
    Details d;
    d.place = QStringLiteral("New York");
    d.year = 2021, d.month = 11, d.day = 7, d.hour = 1, d.minute = 30, d.second = 0;
    fill(dialog, d);
    QVERIFY(part<QLabel>(dialog, "zone_label")->text().startsWith("This clock time came twice"));

    dialog.create();  // no answer queued: Cancel, nothing written
    QCOMPARE(dialogs_.choices_offered.size(), std::size_t{1});
    QCOMPARE(dialogs_.choices_offered[0],
             (std::vector<std::string>{"The first: UTC-04:00 EDT, summer time",
                                       "The second: UTC-05:00 EST"}));
    QVERIFY(!fs::exists(fs::path(folder()) / "Lakshmi Iyer.jhd"));

    // Answers are indexes into the choices offered, so 1 is the second, UTC-05:00, stored as 5.0.
    // The same dialog is used again: a cancelled question leaves the details in place for another
    // try.
    dialogs_.choice_answers.push_back(1);
    dialog.create();
    QCOMPARE(read_birth_data(dialog.written_path()).tz_west, 5.0);
  }

  // Sydney's clocks jumped from 02:00 to 03:00 on 4 October 2020, so 02:30 never showed. The first
  // choice reads it in the zone before the change, UTC+10:00, stored as -10.0.
  void a_skipped_clock_time_asks_which_zone_it_was_read_in() {
    NewChartDialog dialog(sources(), dialogs_);
    Details d;
    d.place = QStringLiteral("Sydney");
    d.year = 2020, d.month = 10, d.day = 4, d.hour = 2, d.minute = 30, d.second = 0;
    fill(dialog, d);
    dialogs_.choice_answers.push_back(0);
    dialog.create();
    // A question is recorded among the messages too, so one message of the kind "choice" means
    // that it was asked and nothing was refused.
    QCOMPARE(dialogs_.messages.size(), std::size_t{1});
    QCOMPARE(dialogs_.messages[0].kind, std::string("choice"));
    QCOMPARE(read_birth_data(dialog.written_path()).tz_west, -10.0);
  }

  // With no place taken, south and west are typed as negative numbers. The file turns the
  // longitude round, -70.5 to 70.5, and UTC-04:00 becomes 4.0. The coordinates themselves then
  // serve as the place's name.
  void coordinates_and_zone_typed_by_hand() {
    NewChartDialog dialog(sources(), dialogs_);
    Details d;
    d.place = QString();
    d.lat = QStringLiteral("-33.9");
    d.lon = QStringLiteral("-70.5");
    d.zone = QStringLiteral("-04:00");
    fill(dialog, d);
    dialog.create();
    const BirthData birth = read_birth_data(dialog.written_path());
    QCOMPARE(birth.tz_west, 4.0);
    QCOMPARE(birth.lon_west, 70.5);
    QCOMPARE(process_file_indexing(dialog.written_path())->place, std::string("33.9 S, 70.5 W"));
  }

  void refused_details_say_why_and_write_nothing() {
    // Each case starts from the valid defaults and spoils one thing, so the reason expected can
    // have no other cause. The texts are compared whole, wording and number format included.
    const struct {
      Details details;
      const char* reason;
    } cases[] = {
        {[] {
           Details d;
           // The day box accepts 29 whatever the month is; the date as a whole is judged in
           // create().
           d.year = 2001, d.month = 2, d.day = 29;
           return d;
         }(),
         "2001-02-29 is not a date: February 2001 has 28 days."},
        {[] {
           Details d;
           d.name = QStringLiteral("  ");
           return d;
         }(),
         "Give the person's name."},
        {[] {
           Details d;
           // The refusal has two parts: the reason from create() and, on the next line, the note
           // that the failed lookup left under the place.
           d.place = QStringLiteral("Atlantis");
           return d;
         }(),
         "Choose a place, or type its latitude and longitude.\nNot in the atlas. The nearest "
         "names: Chennai, Tamil Nadu, India; Sydney, New South Wales, Australia; New York, "
         "United States of America. Or type the latitude and longitude."},
        {[] {
           Details d;
           d.place = QString();
           d.lat = QStringLiteral("91");
           d.lon = QStringLiteral("10");
           return d;
         }(),
         "The latitude 91.0 is beyond ±90 degrees."},
        {[] {
           Details d;
           d.place = QString();
           d.lat = QStringLiteral("10");
           d.lon = QStringLiteral("180.5");
           return d;
         }(),
         "The longitude 180.5 is beyond ±180 degrees."},
        {[] {
           Details d;
           // +15:30 is read as 15.5 hours, just past the limit of 15.
           d.zone = QStringLiteral("+15:30");
           return d;
         }(),
         "The zone of 15.5 hours is beyond ±15 hours of Greenwich."},
    };
    for (const auto& c : cases) {
      // init() runs once for the whole table, so the record is emptied here to count the messages
      // of one case. The folder is not renewed, and a file written by any earlier case would still
      // be found below.
      dialogs_ = ScriptedDialogs();
      NewChartDialog dialog(sources(), dialogs_);
      fill(dialog, c.details);
      dialog.create();
      QCOMPARE(dialogs_.messages.size(), std::size_t{1});
      QCOMPARE(dialogs_.messages[0].text, std::string(c.reason));
      QVERIFY(dialog.written_path().empty());
      QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
    }
  }

  // The coordinates and the zone follow the place: a place typed again
  // drops the last one's at once, and takes its own.
  void the_fields_follow_the_place_typed() {
    NewChartDialog dialog(sources(), dialogs_);
    fill(dialog, Details{});
    auto* place = part<QLineEdit>(dialog, "place_edit");
    auto* lat = part<QLineEdit>(dialog, "lat_edit");
    auto* zone = part<QLabel>(dialog, "zone_label");
    QCOMPARE(lat->text(), QStringLiteral("13.08784"));
    place->selectAll();
    // Real key events are sent because setText() doesn't emit textEdited, the signal that marks a
    // user's typing. With everything selected, the first key replaces the old text.
    QTest::keyClicks(place, "New Y");
    // The old coordinates must be gone while the name is still half typed; otherwise Create Chart
    // could pair a new name with Chennai's position.
    QCOMPARE(lat->text(), QString());
    QCOMPARE(zone->text(), QStringLiteral("Choose a place, or set the zone by hand."));
    QTest::keyClicks(place, "ork");
    dialog.take_place(place->text());
    QCOMPARE(place->text(), QStringLiteral("New York, United States of America"));
    QCOMPARE(lat->text(), QStringLiteral("40.71427"));
    QCOMPARE(part<QLineEdit>(dialog, "lon_edit")->text(), QStringLiteral("-74.00597"));
    QVERIFY2(zone->text().endsWith(QStringLiteral("(America/New_York)")), qPrintable(zone->text()));
    // A place the atlas lacks leaves no other place's coordinates behind.
    place->selectAll();
    QTest::keyClicks(place, "Atlantis");
    dialog.take_place(place->text());
    QCOMPARE(lat->text(), QString());
    QVERIFY(part<QLabel>(dialog, "place_note")->text().startsWith("Not in the atlas."));
    // Coordinates typed by hand stay when the place is typed again.
    lat->setText(QStringLiteral("10.5"));
    // The key press makes this a latitude typed by hand, and it turns 10.5 into 10.50. The next
    // key, in the place field, must then leave it alone.
    QTest::keyClicks(lat, "0");
    QTest::keyClicks(place, "x");
    QCOMPARE(lat->text(), QStringLiteral("10.50"));
  }

  // A city's other name finds it, and the dialog says which city it is.
  void a_former_name_finds_the_city() {
    NewChartDialog dialog(sources(), dialogs_);
    QCOMPARE(dialog.suggestions(QStringLiteral("madr")),
             QStringList{"Madras (Chennai, Tamil Nadu, India)"});
    // A suggestion's whole label is accepted as the place, and the field then shows the city's
    // present name.
    dialog.take_place(QStringLiteral("Madras (Chennai, Tamil Nadu, India)"));
    QCOMPARE(part<QLineEdit>(dialog, "place_edit")->text(),
             QStringLiteral("Chennai, Tamil Nadu, India"));
    QCOMPARE(part<QLineEdit>(dialog, "lat_edit")->text(), QStringLiteral("13.08784"));
    QCOMPARE(part<QLabel>(dialog, "place_note")->text(),
             QString::fromUtf8("\u201CMadras\u201D is Chennai, Tamil Nadu, India in the atlas."));
    NewChartDialog typed(sources(), dialogs_);
    // The bare former name is enough, in any case of letters tried here: "madras" finds the entry
    // spelled Madras.
    typed.take_place(QStringLiteral("madras"));
    QCOMPARE(part<QLineEdit>(typed, "lat_edit")->text(), QStringLiteral("13.08784"));
  }

  void an_existing_chart_is_never_overwritten() {
    // The file has the name the dialog would choose, and its contents are no chart, so any write
    // to it would show.
    write_file(fs::path(folder()) / "Lakshmi Iyer.jhd", "kept");
    NewChartDialog dialog(sources(), dialogs_);
    fill(dialog, Details{});
    dialog.create();
    QCOMPARE(dialogs_.messages.size(), std::size_t{1});
    QVERIFY(dialogs_.messages[0].text.find("exists already") != std::string::npos);
    QFile kept(dir_->path() + "/Lakshmi Iyer.jhd");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
  }

  // The whole road: the button beside the girl's file choice, the dialog, the
  // index, and the chart chosen for her.
  void the_new_chart_is_indexed_and_chosen_for_its_side() {
    WorkingDirectory cwd;
    Window w;
    // This hook takes the place of showing the dialog and waiting for a user. It returns the
    // dialog's result, by which the application learns whether a chart was written.
    w.app->run_new_chart_dialog = [this](NewChartDialog& dialog) {
      part<QLineEdit>(dialog, "folder_edit")->setText(dir_->path());
      fill(dialog, Details{});
      dialog.create();
      return dialog.result();
    };
    w.find<QPushButton>("girl_new_chart")->click();
    const std::string path = folder() + "/Lakshmi Iyer.jhd";
    QCOMPARE(w.app->matchmaking_tab().chart_file(Side::GIRL), path);
    // The confirmation names what was written.
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(w.dialogs.messages[0].text,
             "The chart was written to " + path +
                 ".\nPlace: Chennai, Tamil Nadu, India\nCoordinates: 13.08784 N, 80.27847 E\n"
                 "Zone: UTC+06:30 +0630, summer time (Asia/Kolkata)\nIt is in the index now.");
    // Emptied so that the count after the second chart covers that chart alone.
    w.dialogs.messages.clear();
    SearchFilters filters;
    filters.chartname = "Lakshmi";
    const std::vector<SearchRow> found = search(w.app->database(), filters);
    QCOMPARE(found.size(), std::size_t{1});
    QCOMPARE(found[0].fullpath, path);

    // From the search tab: the folder is the one written to last, and a name
    // a file can't hold is said to have been changed.
    QString started_in;
    w.app->run_new_chart_dialog = [&](NewChartDialog& dialog) {
      started_in = part<QLineEdit>(dialog, "folder_edit")->text();
      Details d;
      // The slash can't be part of a file name, so the file becomes Second_Third.jhd. The default
      // date falls in the war, hence the zone UTC-04:00 EWT for New York.
      d.name = QStringLiteral("Second/Third");
      d.place = QStringLiteral("New York");
      fill(dialog, d);
      dialog.create();
      return dialog.result();
    };
    w.find<QPushButton>("new_chart_btn")->click();
    QCOMPARE(started_in, dir_->path());
    QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
    QVERIFY2(w.dialogs.messages[0].text ==
                 "The chart was written to " + folder() +
                     "/Second_Third.jhd.\nPlace: New York, United States of America\n"
                     "Coordinates: 40.71427 N, 74.00597 W\nZone: UTC-04:00 EWT, summer time "
                     "(America/New_York)\n"
                     "The file is named Second_Third.jhd: a file name can't hold \"Second/Third\" "
                     "as it is.\nIt is in the index now.",
             w.dialogs.messages[0].text.c_str());
    // Remembered after a restart too.
    w.app.reset();
    Window again;
    again.app->run_new_chart_dialog = [&](NewChartDialog& dialog) {
      started_in = part<QLineEdit>(dialog, "folder_edit")->text();
      return int(QDialog::Rejected);
    };
    // Cleared so that the value left by the earlier dialog can't satisfy the comparison.
    started_in.clear();
    again.find<QPushButton>("new_chart_btn")->click();
    QCOMPARE(started_in, dir_->path());
  }
};

// Supplies main() and runs the class. The moc file included after it is needed because a class
// with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(NewChartDialogTest)
#include "new_chart_dialog_test.moc"
