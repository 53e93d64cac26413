// Renders the tabs of the real window after a calculation and a search,
// for the README: orvanel-screenshots <output folder>.
// The dialogs are scripted; the charts come from the test data folder.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/common/scripted_platform.h"
#include "app/orvanel_app.h"
#include "chart/person_chart.h"

namespace fs = std::filesystem;
using namespace orvanel;

namespace {

// The stream is a temporary, so the file is closed when the statement ends. Binary mode keeps each
// line break a single byte on every system.
void write_note(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A small library: charts from the test data in two folders, some with notes.
fs::path make_library(const fs::path& root) {
  const fs::path data = ORVANEL_TESTDATA_DIR;
  const fs::path library = root / "Charts";
  fs::create_directories(library / "Clients 2024");
  fs::create_directories(library / "Family");
  // The copies get the names the pictures will show. main later looks up some of these files by
  // name, so a rename here has to be made there too.
  fs::copy_file(data / "boy_hyderabad.jhd", library / "Clients 2024" / "Arjun Rao.jhd");
  fs::copy_file(data / "girl_chennai.jhd", library / "Clients 2024" / "Meera Iyer.jhd");
  fs::copy_file(data / "new_york.jhd", library / "Clients 2024" / "Daniel Brooks.jhd");
  fs::copy_file(data / "leap_day_2000.jhd", library / "Family" / "Leap Baby.jhd");
  fs::copy_file(data / "polar_longyearbyen.jhd", library / "Family" / "Ingrid.jhd");
  // A note lies beside its chart under the same name, with .txt for .jhd.
  write_note(library / "Clients 2024" / "Arjun Rao.txt",
             "Software engineer, asked about marriage timing.\nFollow-up after Jupiter transit.");
  write_note(library / "Clients 2024" / "Meera Iyer.txt",
             "Family proposal via Arjun Rao's parents.\nRequested a full Ashtakoota report.");
  return library;
}

// More clients for the ranking: a chart file as the chart program writes it.
void write_client(const fs::path& path, int month, int day, int year, double hour,
                  const char* place, double lat, double lon_west, double zone_west) {
  // The order of the lines is the file's, not the parameters': longitude comes before latitude.
  // Numbers print with the stream's default six significant digits, enough for values like 77.21;
  // finer coordinates would be rounded.
  std::ofstream(path, std::ios::binary) << month << '\n'
                                        << day << '\n'
                                        << year << '\n'
                                        << hour << "\n"
                                        << zone_west << '\n'
                                        << lon_west << '\n'
                                        << lat << "\n0\n0\n1\n0\n105\n"
                                        << place << "\nIndia\n";
}

// main calls this only after the first three pictures, so those show the small library alone.
void add_clients(const fs::path& library) {
  const fs::path folder = library / "Clients 2025";
  fs::create_directories(folder);
  // The longitude here is in degrees east, the opposite of what write_client takes.
  struct Client {
    const char* name;
    int month, day, year;
    double hour;
    const char* place;
    double lat, lon;
  };
  const Client clients[] = {
      {"Ananya Sharma", 7, 14, 1993, 6.25, "Delhi", 28.61, 77.21},
      {"Priya Nair", 11, 2, 1994, 22.5, "Kochi", 9.93, 76.27},
      {"Kavya Reddy", 1, 23, 1992, 9.75, "Hyderabad", 17.39, 78.49},
      {"Divya Menon", 4, 8, 1995, 15.0, "Thrissur", 10.53, 76.21},
      {"Lakshmi Subramanian", 9, 30, 1991, 4.5, "Madurai", 9.93, 78.12},
      {"Sneha Kulkarni", 2, 17, 1996, 12.25, "Pune", 18.52, 73.86},
      {"Riya Banerjee", 6, 5, 1993, 18.0, "Kolkata", 22.57, 88.36},
      {"Pooja Iyer", 12, 12, 1990, 7.5, "Chennai", 13.08, 80.27},
      {"Aishwarya Rao", 3, 28, 1994, 20.75, "Mysuru", 12.30, 76.64},
      {"Meenakshi Pillai", 8, 19, 1992, 1.25, "Trivandrum", 8.52, 76.94},
      {"Nandini Joshi", 10, 9, 1995, 11.0, "Nashik", 20.00, 73.79},
  };
  for (const Client& c : clients) {
    // The file counts west as positive, so eastern values change sign: 77.21 east is written as
    // -77.21, and the zone 5.5 hours ahead of UTC as -5.5.
    write_client(folder / (std::string(c.name) + ".jhd"), c.month, c.day, c.year, c.hour, c.place,
                 c.lat, -c.lon, -5.5);
  }
}

// Saves the window as it looks now. Waiting events are handled first, so that changes just made by
// clicks and typing are in the picture. The folder must exist already.
bool save(QWidget& window, const fs::path& file) {
  QApplication::processEvents();
  if (!window.grab().save(QString::fromStdString(file.string()))) {
    std::cerr << "could not write " << file << '\n';
    return false;
  }
  std::cout << file.string() << '\n';
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  // --smallest: the window at its least size, to see that nothing is cut.
  const bool smallest = argc == 3 && std::string(argv[1]) == "--smallest";
  if (argc != 2 && !smallest) {
    std::cerr << "usage: orvanel-screenshots [--smallest] <output folder>\n";
    return 2;
  }
  // The folder is the last argument in both forms. It is made absolute before the working
  // directory moves to the temporary folder below; otherwise a relative path would land in there
  // and be deleted with it.
  const fs::path out = fs::absolute(argv[argc - 1]);
  setup_ephemeris();
  QApplication application(argc, argv);
  QTemporaryDir work;
  QDir::setCurrent(work.path());
  const fs::path library = make_library(work.path().toStdString());

  QMainWindow root;
  // Both are declared before the app that is given them, so they are destroyed after it.
  ScriptedDialogs dialogs;
  ScriptedSystemHandoff system;
  OrvanelApp app(root, dialogs, system);
  // Read after the app is built on the window, so that a minimum size set while building counts.
  if (smallest) root.resize(root.minimumSize());
  root.show();
  if (!QTest::qWaitForWindowExposed(&root)) return 1;

  // Looks a widget up by its object name and ends the program when there is none, so callers use
  // the result unchecked. The static_casts below rely on each name belonging to a widget of that
  // type.
  auto find = [&root](const char* name) {
    QWidget* widget = root.findChild<QWidget*>(QString::fromLatin1(name));
    if (!widget) {
      std::cerr << "no widget " << name << '\n';
      std::exit(1);
    }
    return widget;
  };
  auto click = [&](const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); };
  // Each page sits in a scroll area, which is the notebook's page.
  auto show_tab = [&](const char* page) {
    auto* notebook = static_cast<QTabWidget*>(find("notebook"));
    // A scroll area holds its page inside a viewport, so the area is two parents up.
    QWidget* area = find(page)->parentWidget()->parentWidget();
    notebook->setCurrentWidget(area);
    // setCurrentWidget changes nothing when the widget isn't one of the tabs, so a wrong page
    // would otherwise go unnoticed and the wrong tab be saved.
    if (notebook->currentWidget() != area) {
      std::cerr << "no tab holds " << page << '\n';
      std::exit(1);
    }
  };

  // The answer is queued before the click, because no user is there to give one once the dialog
  // asks.
  dialogs.file_answers.push_back((library / "Clients 2024" / "Arjun Rao.jhd").string());
  click("boy_browse");
  dialogs.file_answers.push_back((library / "Clients 2024" / "Meera Iyer.jhd").string());
  click("girl_browse");
  click("calculate_btn");
  QTest::keyClicks(find("notes_text"),
                   "Strong Nadi and Rajju agreement. Suggest a muhurta after "
                   "the coming Jupiter transit.");
  // Messages go to the console, since no dialog appears to show them; they don't stop the run.
  // Nothing here clears the list, so the later loops can print them again.
  for (const auto& message : dialogs.messages) {
    std::cerr << message.title << ": " << message.text << '\n';
  }
  // Needed before the first save, which makes no folders itself.
  fs::create_directories(out);
  if (!save(root, out / "matchmaking_tab.png")) return 1;

  show_tab("tab_search");
  dialogs.file_answers.push_back(library.string());
  click("index_btn");
  // qWaitFor keeps handling events while it waits, so the app can go on working. After 60 seconds
  // the run gives up with 1.
  if (!QTest::qWaitFor([&app] { return !app.indexing(); }, 60000)) return 1;
  QTest::keyClicks(find("country"), "India");
  click("search_btn");
  auto* results = static_cast<QTableView*>(find("results"));
  for (int row = 0; row < results->model()->rowCount(); ++row) {
    const QModelIndex name = results->model()->index(row, 0);
    // Rows are matched by the file name in the first column, so their order doesn't matter. With
    // no match nothing is clicked, and the picture is saved all the same.
    if (name.data().toString() == QStringLiteral("Meera Iyer.jhd")) {
      // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
      // the table around it.
      QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                        results->visualRect(name).center());
    }
  }
  if (!save(root, out / "search_tab.png")) return 1;

  show_tab("tab_charts");
  if (!save(root, out / "birth_charts_tab.png")) return 1;

  // Arjun Rao's partners among every chart of the index, with more clients
  // indexed and one of them since moved away.
  add_clients(library);
  show_tab("tab_search");
  dialogs.file_answers.push_back(library.string());
  click("index_btn");
  if (!QTest::qWaitFor([&app] { return !app.indexing(); }, 60000)) return 1;
  // The country typed for the first search is still in the field and would narrow the pool.
  static_cast<QLineEdit*>(find("country"))->clear();
  // Deleted only once the indexing is over: the index then still lists a chart whose file is gone,
  // and the ranking has to deal with it.
  fs::remove(library / "Clients 2025" / "Nandini Joshi.jhd");
  click("search_btn");  // the pool: every chart the search finds
  show_tab("tab_rank");
  click("rank_btn");  // the Matchmaking tab's boy among the charts listed
  if (!QTest::qWaitFor([&app] { return !app.ranking(); }, 60000)) return 1;
  // Selects the first row of the finished ranking, so this has to follow the wait.
  static_cast<QTableView*>(find("rank_table"))->selectRow(0);
  for (const auto& message : dialogs.messages) {
    std::cerr << message.title << ": " << message.text << '\n';
  }
  if (!save(root, out / "partner_ranking_tab.png")) return 1;

  // The couple's wedding dates for a year at Bengaluru.
  show_tab("tab_wedding_dates");
  // setText and setDate replace what the fields hold, where typed keys would add to it.
  static_cast<QLineEdit*>(find("wedding_place"))->setText(QStringLiteral("Bengaluru, India"));
  static_cast<QDateEdit*>(find("wedding_from"))->setDate(QDate(2027, 1, 1));
  static_cast<QDateEdit*>(find("wedding_to"))->setDate(QDate(2028, 12, 31));
  click("wedding_find_btn");
  // The search for dates also goes on after the click returns, so the picture has to wait for it.
  if (!QTest::qWaitFor([&app] { return !app.finding_wedding_dates(); }, 60000)) return 1;
  for (const auto& message : dialogs.messages) {
    std::cerr << message.title << ": " << message.text << '\n';
  }
  if (!save(root, out / "wedding_dates_tab.png")) return 1;
  return 0;
}
