/*
 * Carries out the window's requests to the user and the operating system with Qt, and with the
 * Windows shell for printing there. The dialog methods run modally on `parent_` and block until
 * answered; where a cancel must be told apart, it comes back as an empty optional. The hand-off
 * methods open, print or start things outside the program and turn the failures they detect into
 * thrown errors. Text crosses between std::string and QString as UTF-8 through `q`, while paths
 * use the file-name encoding of `path_to_std` and `path_from_std`.
 */
#include "app/qt_platform.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <string>

#include "app/settings_dialog.h"
#include "base/error.h"

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace orvanel {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// "JHD files (*.jhd)", the form QFileDialog reads.
QString name_filter(const FileFilter& filter) {
  return q(filter.label) + QStringLiteral(" (") + q(filter.pattern) + QStringLiteral(")");
}

// Qt's file dialogs report a cancel as an empty path, which becomes an empty optional here.
std::optional<std::string> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path_to_std(path);
}

}  // namespace

// The inverse of `path_from_std`. A path turned into a std::string here must go back through that
// function and not `q`, which assumes UTF-8 where the system's file-name encoding may differ.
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
  // Built by hand because the static QFileDialog::getSaveFileName takes no default suffix.
  QFileDialog dialog(parent_, q(title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(name_filter(filter));
  QString suffix = q(default_suffix);
  // ".pdf" becomes "pdf"; a suffix given without the dot passes unchanged. Qt adds it when the
  // typed name has no suffix, so "report" comes back as "report.pdf".
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(q(initial_name));
  // The emptiness test also guards constFirst, which must not be called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosen(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtDialogs::choose_folder(const std::string& title) {
  return chosen(QFileDialog::getExistingDirectory(parent_, q(title)));
}

namespace {

// A message box that shows its text as plain text: Qt would read a file name
// such as "<u>Ravi<i>.jhd" in it as markup.
int run_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
            const std::string& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
  QMessageBox box(icon, q(title), q(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  // NoButton leaves the choice of default to Qt.
  if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
  return box.exec();
}

}  // namespace

std::optional<std::string> QtDialogs::edit_text(const std::string& title, const std::string& label,
                                                const std::string& text) {
  bool ok = false;
  const QString edited = QInputDialog::getMultiLineText(parent_, q(title), q(label), q(text), &ok);
  // `ok` is what separates a cancel from text the user cleared: the latter returns an empty
  // string, not an empty optional.
  if (!ok) return std::nullopt;
  return edited.toStdString();
}

std::optional<WindowSettings> QtDialogs::edit_settings(const WindowSettings& current) {
  SettingsDialog dialog(current, parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosen();
}

void QtDialogs::show_info(const std::string& title, const std::string& text) {
  run_box(parent_, QMessageBox::Information, title, text, QMessageBox::Ok);
}

void QtDialogs::show_warning(const std::string& title, const std::string& text) {
  run_box(parent_, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

// True only when the extra button was clicked. OK stays the default, so pressing Enter on opening
// doesn't take up the offer.
bool QtDialogs::show_info_offering(const std::string& title, const std::string& text,
                                   const std::string& offer) {
  QMessageBox box(QMessageBox::Information, q(title), q(text), QMessageBox::Ok, parent_);
  box.setTextFormat(Qt::PlainText);
  QPushButton* offered = box.addButton(q(offer), QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  // Buttons are told apart by pointer, since exec's return value is meaningful only for standard
  // buttons. The box owns `offered`, so the comparison has to happen while the box is alive.
  return box.clickedButton() == offered;
}

void QtDialogs::show_text(const std::string& title, const std::string& text) {
  QDialog dialog(parent_);
  dialog.setWindowTitle(q(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* view = new QPlainTextEdit(q(text), &dialog);
  view->setObjectName(QStringLiteral("shown_text"));
  view->setReadOnly(true);
  // Long lines keep their shape and scroll sideways instead of wrapping.
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // Close has the reject role, so it raises `rejected`, not `accepted`; without this connection
  // the button would not end the dialog.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(720, 420);
  dialog.exec();
}

void QtDialogs::show_error(const std::string& title, const std::string& text) {
  run_box(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

// Anything but a click on Yes counts as no. The default answer only decides which button Enter
// presses.
bool QtDialogs::ask_yes_no(const std::string& title, const std::string& text,
                           DefaultAnswer default_answer) {
  const auto chosen =
      run_box(parent_, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
              default_answer == DefaultAnswer::YES ? QMessageBox::Yes : QMessageBox::No);
  return chosen == QMessageBox::Yes;
}

// Returns the index into `choices` of the button clicked: for three choices, the second gives 1.
// Cancel gives an empty optional, and with no choices Cancel is the only button.
std::optional<std::size_t> QtDialogs::ask_choice(const std::string& title, const std::string& text,
                                                 const std::vector<std::string>& choices) {
  QMessageBox box(QMessageBox::Question, q(title), q(text), QMessageBox::Cancel, parent_);
  box.setTextFormat(Qt::PlainText);
  std::vector<QAbstractButton*> buttons;
  for (const std::string& choice : choices) {
    buttons.push_back(box.addButton(q(choice), QMessageBox::AcceptRole));
  }
  // The cast holds because addButton with a text creates a QPushButton.
  if (!buttons.empty()) box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
  box.exec();
  // `buttons` was filled in the order of `choices`, so positions match, and comparing pointers
  // keeps two choices with the same caption distinct.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return i;
  }
  return std::nullopt;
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

// Wine maps drive Z: to the root directory by default. The path is made absolute first, against
// the current directory, and its dot parts are resolved: "/home/a/../b/x.jhd" becomes
// "Z:\home\b\x.jhd".
std::string wine_drive_path(const std::string& path) {
  std::string windows = "Z:" + std::filesystem::absolute(path).lexically_normal().string();
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

void QtSystemHandoff::open_in_viewer(const std::string& path) {
#if defined(Q_OS_MACOS)
  // Run without a shell, waited for; how it ends is not examined.
  QProcess::execute(QStringLiteral("open"), {path_from_std(path)});
#else
  // The desktop's own opener (the shell on Windows, xdg-open or the desktop's
  // tool elsewhere), started without waiting for the viewer.
  const QUrl url = QUrl::fromLocalFile(path_from_std(path));
  if (QDesktopServices::openUrl(url)) return;
#ifndef Q_OS_WIN
  // A platform without desktop services (no display server, say) still has
  // the freedesktop opener.
  if (QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()})) return;
#endif
  throw Error("The system could not open " + path + " in a PDF viewer.");
#endif
}

#ifdef Q_OS_WIN
namespace {

// The system's own words for why the shell's action failed.
std::string windows_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, hence
  // the cast. IGNORE_INSERTS keeps placeholders such as %1 in a message from being looked up in
  // arguments that aren't passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  QString text = length > 0 ? QString::fromWCharArray(buffer, static_cast<int>(length)).trimmed()
                            : QStringLiteral("error %1").arg(code);
  // Freed only after `text` has copied it. If no message was found the pointer is still null,
  // which LocalFree accepts.
  LocalFree(buffer);
  return text.toStdString();
}

}  // namespace
#endif

// The result tells the caller how long the file is needed: after READ_LATER it must stay in place,
// after TAKEN it is no longer read.
PrintHandoff QtSystemHandoff::print_file(const std::string& path) {
#ifdef Q_OS_WIN
  const std::wstring file = path_from_std(path).toStdWString();
  // Above 32 means the shell has taken the job; it reads the file later.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"print", file.c_str(), nullptr, nullptr, SW_HIDE));
  if (result <= 32) {
    throw Error("The system could not print " + path + ": " + windows_error_text(GetLastError()));
  }
  return PrintHandoff::READ_LATER;
#else
  // An argument list, no shell: quotes, spaces and semicolons in the path are
  // just characters.
  QProcess tool;
  tool.start(print_tool_, {path_from_std(path)});
  const std::string name = print_tool_.toStdString();
  // -1 means no time limit, here and for the finish below, so the calling thread blocks until the
  // tool ends.
  if (!tool.waitForStarted(-1)) {
    throw Error("The print tool " + name +
                " could not be started: " + tool.errorString().toStdString());
  }
  // Gives the tool end-of-file on its standard input, so it can't sit waiting for input.
  tool.closeWriteChannel();
  tool.waitForFinished(-1);
  if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0) {
    return PrintHandoff::TAKEN;  // lp and lpr have copied the file to the spooler
  }
  // The tool's own words, or how it ended when it said nothing.
  const QString words = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
  if (!words.isEmpty()) throw Error(words.toStdString());
  // Tested before the exit code, which means nothing after a crash.
  if (tool.exitStatus() != QProcess::NormalExit)
    throw Error("The print tool " + name + " crashed.");
  throw Error("The print tool " + name + " ended with exit status " +
              std::to_string(tool.exitCode()) + ".");
#endif
}

void QtSystemHandoff::start_program(const std::string& program,
                                    const std::vector<std::string>& arguments) {
  QString executable = path_from_std(program);
  QStringList args;
#ifndef Q_OS_WIN
  // A Windows program runs through Wine, which reads its arguments' paths in
  // the Windows form it gives them.
  if (executable.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    // Thrown before anything is started, and as its own type, so a caller can tell a missing Wine
    // from a failed start.
    if (wine.isEmpty()) throw ToolMissing("Wine is needed to run jhora.exe on this system.");
    // The program's own path stays in the system's form, as Wine's first argument; only the
    // arguments after it are converted. "/opt/jhora.exe" with "/home/a/x.jhd" runs as wine
    // /opt/jhora.exe Z:\home\a\x.jhd.
    args << executable;
    for (const auto& argument : arguments) args << path_from_std(wine_drive_path(argument));
    executable = wine;
  } else {
    for (const auto& argument : arguments) args << path_from_std(argument);
  }
#else
  for (const auto& argument : arguments) args << path_from_std(argument);
#endif
  // An argument list, no shell.
  QProcess process;
  process.setProgram(executable);
  process.setArguments(args);
  // Reports only whether the program started; how it ends later is not seen here.
  if (!process.startDetached()) {
    const QString reason = process.errorString();
    throw Error("Could not start " + program +
                (reason.isEmpty() ? std::string(".") : ": " + reason.toStdString()));
  }
}

}  // namespace orvanel
