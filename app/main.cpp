#include <QApplication>
#include <QMainWindow>
#include <exception>
#include <iostream>

#include "app/common/qt_platform.h"
#include "app/common/styles.h"
#include "app/orvanel_app.h"
#include "chart/person_chart.h"

// The program takes no command-line arguments; Qt's own are all it reads.
int main(int argc, char* argv[]) {
#ifdef _WIN32
  // Qt's GDI font engine crashes while reading the character map of the font
  // it falls back to for the emoji on the search tab; DirectWrite reads it
  // well. A -platform argument or QT_QPA_PLATFORM still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
  }
#endif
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
  orvanel::use_platform_fonts();
  root.show();
  return QApplication::exec();
}
