#include <QApplication>
#include <QMainWindow>
#include <exception>
#include <iostream>

#include "app/orvanel_app.h"
#include "app/qt_platform.h"
#include "chart/person_chart.h"

// The program takes no command-line arguments; Qt's own are all it reads.
int main(int argc, char* argv[]) {
  try {
    orvanel::setup_ephemeris();
    QApplication application(argc, argv);
    QMainWindow root;
    orvanel::QtDialogs dialogs(&root);
    orvanel::QtSystemHandoff system;
    orvanel::OrvanelApp app(root, dialogs, system);
    root.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::cerr << "orvanel: " << e.what() << '\n';
    return 1;
  }
}
