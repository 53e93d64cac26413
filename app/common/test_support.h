#pragma once

// Shared set-up of the window tests: a fresh working directory per test (the
// index database lives there), the real window with scripted dialogs and
// hand-offs, and widgets found by object name.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>

#include "app/common/scripted_platform.h"
#include "app/orvanel_app.h"
#include "chart/person_chart.h"
#include "chart/tables.h"
#include "testing/chart_builder.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace orvanel::testing {

// A chart whose Moon stands at `moon` degrees, its sign and nakshatra counted
// as for a chart file; the score of a couple depends on the two Moons only,
// the other bodies fill the grid's other rows.
inline PersonChart chart_with_moon(const std::string& file, double moon) {
  // Sun, Moon, Mars, Mercury, Jupiter, Venus, Saturn, Ascendant.
  return ChartBuilder()
      .file(file)
      .positions({10.5, moon, 100.25, 20.75, 200.5, 40.125, 300.5, 5.5})
      .place(17.385, 78.4867, -5.5)
      .born({1990, 3, 5, 14, 30, 0})
      .build();
}

// Lines 1 to 7 are what the chart computation reads, 13 and 14 what the
// index stores.
inline void write_chart_file(const std::filesystem::path& path, int month, int day, int year,
                             const std::string& time, const std::string& place,
                             const std::string& country) {
  write_file(path, decimal_text(month) + '\n' + decimal_text(day) + '\n' + decimal_text(year) +
                       '\n' + time + "\n-5.500000\n-78.486700\n17.385000\n0\n0\n1\n0\n105\n" +
                       place + '\n' + country + '\n');
}

class Window {
 public:
  // Charts listed in `charts` are served without reading a file; every other
  // path goes to the real chart computation.
  std::map<std::string, PersonChart> charts;
  ScriptedDialogs dialogs;
  ScriptedSystemHandoff system;
  ScriptedIndexProgress progress;
  QMainWindow root;
  std::unique_ptr<OrvanelApp> app;

  explicit Window(SystemHandoff* handoff = nullptr) {
    SystemHandoff& used = handoff ? *handoff : static_cast<SystemHandoff&>(system);
    app = std::make_unique<OrvanelApp>(root, dialogs, used, [this](const std::string& path) {
      auto found = charts.find(path);
      return found != charts.end() ? found->second : compute_person_chart(path);
    });
    app->use_index_progress(progress);
    // New Chart is cancelled unless a test fills it in, as an unanswered dialog is.
    app->run_new_chart_dialog = [](NewChartDialog&) { return 0; };
    root.show();
    if (!QTest::qWaitForWindowExposed(&root)) qFatal("window not exposed");
  }

  // The window's event loop runs until the pass in the background has ended.
  void wait_for_indexing() {
    if (!QTest::qWaitFor([this] { return !app->indexing(); }, 120000)) qFatal("pass never ended");
  }

  // The event loop runs until the print tool has ended.
  void wait_for_printing() {
    if (!QTest::qWaitFor([this] { return !app->printing(); }, 30000)) qFatal("print never ended");
  }

  template <class T>
  T* find(const char* name) {
    T* widget = root.findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no widget named %s", name);
    return widget;
  }

  void click(const char* name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }
};

// Each test runs in its own empty working directory.
class WorkingDirectory {
 public:
  WorkingDirectory() : previous_(QDir::currentPath()) {
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path())) qFatal("no working directory");
  }
  ~WorkingDirectory() { QDir::setCurrent(previous_); }
  std::filesystem::path path() const { return dir_.path().toStdString(); }

 private:
  QString previous_;
  QTemporaryDir dir_;
};

// While it lives no file may grow past `bytes`, as on a full disk: every
// write beyond that fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the process
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

// Lets posted layout requests run, so geometries are those the user sees.
inline void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
}

// What is wrong with the layout of a page as it stands: a widget smaller
// than it needs to show itself whole (text cut), one that sticks out of its
// parent, and two that overlap. Only the widgets the page builds count, not
// the inner parts of lists, tables and text boxes.
inline QStringList layout_faults(QWidget* page) {
  const auto counts = [page](QWidget* w) {
    if (!w->isVisibleTo(page)) return false;
    for (QWidget* up = w->parentWidget(); up && up != page; up = up->parentWidget()) {
      if (qobject_cast<QAbstractScrollArea*>(up)) return false;
    }
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
           qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
           qobject_cast<QGroupBox*>(w);
  };
  const auto name = [](QWidget* w) {
    QString text = w->objectName();
    if (auto* label = qobject_cast<QLabel*>(w)) text += QStringLiteral(" '%1'").arg(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      text += QStringLiteral(" '%1'").arg(button->text());
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) text += QStringLiteral(" '%1'").arg(box->title());
    return text;
  };
  QStringList faults;
  QList<QWidget*> widgets;
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (counts(w)) widgets.push_back(w);
  }
  for (QWidget* w : widgets) {
    // As Qt's layouts reckon it: a least size set on the widget, else its hint.
    // A label that leaves out part of its text on purpose needs only its least size.
    const bool whole_text = qobject_cast<QLabel*>(w) && !w->property("elidesText").toBool();
    QSize need = whole_text ? w->sizeHint() : w->minimumSizeHint();
    if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) need.setWidth(0);
    if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored) need.setHeight(0);
    if (w->minimumWidth() > 0) need.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0) need.setHeight(w->minimumHeight());
    if (w->width() < need.width() || w->height() < need.height()) {
      faults << QStringLiteral("%1 is %2x%3, needs %4x%5")
                    .arg(name(w))
                    .arg(w->width())
                    .arg(w->height())
                    .arg(need.width())
                    .arg(need.height());
    }
    if (!w->parentWidget()->rect().contains(w->geometry())) {
      faults << name(w) + QStringLiteral(" sticks out of its parent");
    }
    for (QWidget* other : widgets) {
      if (other < w && other->parentWidget() == w->parentWidget() &&
          other->geometry().intersects(w->geometry())) {
        faults << name(w) + QStringLiteral(" overlaps ") + name(other);
      }
    }
  }
  return faults;
}

inline std::string testdata(const char* name) {
  return std::string(ORVANEL_TESTDATA_DIR) + "/" + name;
}

}  // namespace orvanel::testing
