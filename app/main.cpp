#include <QApplication>
#include <QMainWindow>
#include <exception>
#include <iostream>

#include "app/orvanel_app.h"
#include "app/qt_platform.h"
#include "chart/person_chart.h"

// The program takes no command-line arguments; Qt's own are all it reads.
int main(int argc, char* argv[]) {
  // The toolkit first, so that any later start-up failure can be shown in a
  // box; when no window can be shown at all, Qt itself says why and ends.
  QApplication application(argc, argv);
  QMainWindow root;
  orvanel::QtDialogs dialogs(&root);
  try {
    orvanel::setup_ephemeris();
  } catch (const std::exception& e) {
    std::cerr << "orvanel: " << e.what() << '\n';
    dialogs.show_error("Orvanel", std::string("Orvanel could not start:\n") + e.what());
    return 1;
  }
  orvanel::QtSystemHandoff system;
  const auto app = orvanel::OrvanelApp::start(root, dialogs, system);
  if (!app) return 1;
  root.show();
  return QApplication::exec();
}
