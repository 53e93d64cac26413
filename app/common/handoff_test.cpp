// The real hand-offs to the desktop, with fake tools placed first on PATH:
// the viewer opened after saving, and a Windows program started through Wine.
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "app/common/qt_platform.h"
#include "base/error.h"

using namespace orvanel;

namespace {

// A tool that writes its arguments, one a line, to `log` and exits at once.
void write_fake_tool(const QString& folder, const char* name, const QString& log) {
  const QString path = folder + QLatin1Char('/') + QLatin1String(name);
  std::ofstream out(path.toStdString());
  // "$@" is quoted, so an argument with spaces stays one line. The log's path stands in single
  // quotes and must not contain one.
  out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << log.toStdString()
      << "'\n";
  // Closed before the tool runs: the text must be flushed, and Linux refuses to execute a file
  // still open for writing.
  out.close();
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A log not yet written gives an empty list, so callers can poll. "a\nb\n" splits into "a", "b"
// and ""; the empty last piece is dropped.
QStringList logged(const QString& log) {
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// PATH holds only the given folder (the fake tools name their shell in full).
class PathOf {
 public:
  // Declare this after the QTemporaryDir it points at, so that PATH is restored before the folder
  // is removed.
  explicit PathOf(const QString& folder) : saved_(qgetenv("PATH")) {
    qputenv("PATH", folder.toUtf8());
  }
  ~PathOf() { qputenv("PATH", saved_); }

 private:
  QByteArray saved_;
};

}  // namespace

class HandoffTest : public QObject {
  Q_OBJECT

 private slots:
  void a_windows_program_starts_through_wine_with_the_charts_windows_path() {
    QTemporaryDir tools;
    const QString log = tools.path() + QStringLiteral("/wine.log");
    write_fake_tool(tools.path(), "wine", log);
    PathOf path(tools.path());
    QtSystemHandoff system;
    for (const char* program : {"/opt/JHora/jhora.exe", "/opt/JHora/JHORA.EXE"}) {
      // The tool appends, so the first round's lines would otherwise precede the second's.
      QFile::remove(log);
      system.start_program(program, {"/charts/a b;'c\".jhd"});
      // The start is detached, so the log is polled. Only the chart's path is rewritten to drive
      // Z, and its space, semicolon and quote arrive in one argument because no shell reads them.
      QTRY_COMPARE(logged(log), (QStringList{QString::fromLatin1(program),
                                             QStringLiteral("Z:\\charts\\a b;'c\".jhd")}));
    }
  }

  void without_wine_the_user_is_told_that_it_is_needed() {
    QTemporaryDir empty;
    PathOf path(empty.path());
    QtSystemHandoff system;
    try {
      // PATH names an empty folder, so the lookup of wine fails before a process is started.
      system.start_program("/opt/JHora/jhora.exe", {"/charts/a.jhd"});
      QFAIL("started without Wine");
    } catch (const ToolMissing& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("Wine is needed to run jhora.exe on this system."));
    }
  }

  void a_program_for_this_system_starts_directly() {
    QTemporaryDir tools;
    const QString log = tools.path() + QStringLiteral("/tool.log");
    write_fake_tool(tools.path(), "jhora", log);
    PathOf path(tools.path());
    QtSystemHandoff system;
    // Without an .exe ending the program bypasses Wine, and the chart keeps its slashes.
    system.start_program((tools.path() + QStringLiteral("/jhora")).toStdString(),
                         {"/charts/a b.jhd"});
    QTRY_COMPARE(logged(log), QStringList{QStringLiteral("/charts/a b.jhd")});
  }

  void wine_paths_use_drive_z() {
    QCOMPARE(wine_drive_path("/home/a/charts/x.jhd"), std::string("Z:\\home\\a\\charts\\x.jhd"));
    // Normalising drops "." and lets ".." cancel "b", which leaves "/a/c d.jhd" before the slashes
    // turn.
    QCOMPARE(wine_drive_path("/a/./b/../c d.jhd"), std::string("Z:\\a\\c d.jhd"));
    // A relative path is resolved against the working directory, so only the two ends are
    // predictable.
    const std::string relative = wine_drive_path("rel/x.jhd");
    QVERIFY(relative.starts_with("Z:\\"));
    QVERIFY(relative.ends_with("\\rel\\x.jhd"));
  }

  void a_saved_report_is_opened_by_the_desktops_opener() {
    QTemporaryDir tools;
    const QString log = tools.path() + QStringLiteral("/open.log");
    write_fake_tool(tools.path(), "xdg-open", log);
    PathOf path(tools.path());
    QtSystemHandoff system;
    const QString report = tools.path() + QStringLiteral("/My Report.pdf");
    QFile(report).open(QIODevice::WriteOnly);
    system.open_in_viewer(path_to_std(report));
    QTRY_COMPARE(logged(log), QStringList{QUrl::fromLocalFile(report).toString()});
  }

  void a_viewer_that_cannot_be_started_is_an_error() {
    QTemporaryDir empty;
    PathOf path(empty.path());
    QtSystemHandoff system;
    // With no xdg-open on PATH the last fallback fails too, and open_in_viewer throws.
    QVERIFY_THROWS_EXCEPTION(Error, system.open_in_viewer("/nowhere/report.pdf"));
  }
};

QTEST_MAIN(HandoffTest)
#include "handoff_test.moc"
