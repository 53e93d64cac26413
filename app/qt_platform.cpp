#include "app/qt_platform.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include "base/error.h"

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

namespace orvanel {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// "JHD files (*.jhd)", the form QFileDialog reads.
QString name_filter(const FileFilter& filter) {
  return q(filter.label) + QStringLiteral(" (") + q(filter.pattern) + QStringLiteral(")");
}

std::optional<std::string> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path_to_std(path);
}

}  // namespace

std::string path_to_std(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString path_from_std(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::optional<std::string> QtDialogs::open_file(const std::string& title,
                                                const FileFilter& filter) {
  return chosen(QFileDialog::getOpenFileName(parent_, q(title), QString(), name_filter(filter)));
}

std::optional<std::string> QtDialogs::save_file(const std::string& title, const FileFilter& filter,
                                                const std::string& default_suffix,
                                                const std::string& initial_name) {
  QFileDialog dialog(parent_, q(title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(name_filter(filter));
  QString suffix = q(default_suffix);
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(q(initial_name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosen(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtDialogs::choose_folder(const std::string& title) {
  return chosen(QFileDialog::getExistingDirectory(parent_, q(title)));
}

std::optional<std::string> QtDialogs::edit_text(const std::string& title, const std::string& label,
                                                const std::string& text) {
  bool ok = false;
  const QString edited = QInputDialog::getMultiLineText(parent_, q(title), q(label), q(text), &ok);
  if (!ok) return std::nullopt;
  return edited.toStdString();
}

void QtDialogs::show_info(const std::string& title, const std::string& text) {
  QMessageBox::information(parent_, q(title), q(text));
}

void QtDialogs::show_warning(const std::string& title, const std::string& text) {
  QMessageBox::warning(parent_, q(title), q(text));
}

void QtDialogs::show_error(const std::string& title, const std::string& text) {
  QMessageBox::critical(parent_, q(title), q(text));
}

bool QtDialogs::ask_yes_no(const std::string& title, const std::string& text) {
  return QMessageBox::question(parent_, q(title), q(text), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

QtSystemHandoff::QtSystemHandoff()
#ifdef Q_OS_MACOS
    : print_tool_(QStringLiteral("lpr"))
#else
    : print_tool_(QStringLiteral("lp"))
#endif
{
}

void QtSystemHandoff::open_url(const std::string& url) { QDesktopServices::openUrl(QUrl(q(url))); }

void QtSystemHandoff::open_in_viewer([[maybe_unused]] const std::string& path) {
#if defined(Q_OS_WIN)
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path_from_std(path)))) {
    throw Error("The system could not open " + path + " in a PDF viewer.");
  }
#elif defined(Q_OS_MACOS)
  // Run without a shell, waited for; how it ends is not examined.
  QProcess::execute(QStringLiteral("open"), {path_from_std(path)});
#endif
  // Elsewhere the file is only saved.
}

void QtSystemHandoff::print_file(const std::string& path) {
#ifdef Q_OS_WIN
  const std::wstring file = path_from_std(path).toStdWString();
  ShellExecuteW(nullptr, L"print", file.c_str(), nullptr, nullptr, SW_HIDE);
#else
  // An argument list, no shell: quotes, spaces and semicolons in the path are
  // just characters. A missing tool or a failing one goes unreported.
  QProcess::execute(print_tool_, {path_from_std(path)});
#endif
}

void QtSystemHandoff::start_program(const std::string& program,
                                    const std::vector<std::string>& arguments) {
  QStringList args;
  for (const auto& argument : arguments) args << path_from_std(argument);
  if (!QProcess::startDetached(path_from_std(program), args)) {
    throw Error("Could not start " + program + ".");
  }
}

}  // namespace orvanel
