#include "app/common/qt_platform.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <string>

#include "app/matchmaking/settings_dialog.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/system_path.h"
#include "base/windows_path.h"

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

// In the one spelling the index and the command line store (on Windows the
// system's own case and drive letter), so that a chart chosen here and found
// by a search is one file.
std::optional<std::string> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return canonical_chart_path(path_to_std(path));
}

}  // namespace

// UTF-8 on every system, never the local 8-bit code page (QFile::encodeName
// on Windows). On Windows the path is written with backslashes, as the file
// layer and the command line store it, and a lone surrogate (which Windows
// allows in a name and a QString holds) keeps the three bytes the file layer
// gives it.
std::string path_to_std(const QString& path) {
#ifdef Q_OS_WIN
  const QString native = QDir::toNativeSeparators(path);
  return windows_path::to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(native.utf16()), native.size()));
#else
  return path.toUtf8().toStdString();
#endif
}

QString path_from_std(const std::string& path) {
#ifdef Q_OS_WIN
  if (const std::optional<std::u16string> utf16 = windows_path::to_utf16(path)) {
    return QString::fromUtf16(utf16->data(), static_cast<qsizetype>(utf16->size()));
  }
#endif
  return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

void QtDialogs::start_in(const std::string& folder) { start_folder_ = path_from_std(folder); }

std::optional<std::string> QtDialogs::open_file(const std::string& title,
                                                const FileFilter& filter) {
  return chosen(
      QFileDialog::getOpenFileName(parent_, q(title), start_folder_, name_filter(filter)));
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
  if (!start_folder_.isEmpty()) dialog.setDirectory(start_folder_);
  dialog.selectFile(q(initial_name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosen(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtDialogs::choose_folder(const std::string& title) {
  const QString folder = QFileDialog::getExistingDirectory(parent_, q(title), start_folder_);
  if (folder.isEmpty()) return std::nullopt;
  return canonical_path(path_to_std(folder));
}

namespace {

// The title bar's icon and buttons, beside the title.
constexpr int TITLE_BAR_EXTRA = 160;

// A message box that shows its text as plain text: Qt would read a file name
// such as "<u>Ravi<i>.jhd" in it as markup.
int run_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
            const std::string& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
  QMessageBox box(icon, q(title), q(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  // A short text makes a box narrower than its title, which the title bar
  // then cuts ("Indexin... mplete"): room for the title and its buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int title_width =
        box.fontMetrics().horizontalAdvance(box.windowTitle()) + TITLE_BAR_EXTRA;
    grid->addItem(new QSpacerItem(title_width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
  return box.exec();
}

}  // namespace

std::optional<std::string> QtDialogs::edit_text(const std::string& title, const std::string& label,
                                                const std::string& text) {
  bool ok = false;
  const QString edited = QInputDialog::getMultiLineText(parent_, q(title), q(label), q(text), &ok);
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

bool QtDialogs::show_info_offering(const std::string& title, const std::string& text,
                                   const std::string& offer) {
  QMessageBox box(QMessageBox::Information, q(title), q(text), QMessageBox::Ok, parent_);
  box.setTextFormat(Qt::PlainText);
  QPushButton* offered = box.addButton(q(offer), QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == offered;
}

void QtDialogs::show_text(const std::string& title, const std::string& text) {
  QDialog dialog(parent_);
  dialog.setWindowTitle(q(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* view = new QPlainTextEdit(q(text), &dialog);
  view->setObjectName(QStringLiteral("shown_text"));
  view->setReadOnly(true);
  // A long path and its reason wrap rather than run off to the right.
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(720, 420);
  dialog.exec();
}

void QtDialogs::show_error(const std::string& title, const std::string& text) {
  run_box(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool QtDialogs::ask_yes_no(const std::string& title, const std::string& text,
                           DefaultAnswer default_answer) {
  const auto chosen =
      run_box(parent_, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
              default_answer == DefaultAnswer::YES ? QMessageBox::Yes : QMessageBox::No);
  return chosen == QMessageBox::Yes;
}

std::optional<std::size_t> QtDialogs::ask_choice(const std::string& title, const std::string& text,
                                                 const std::vector<std::string>& choices) {
  QMessageBox box(QMessageBox::Question, q(title), q(text), QMessageBox::Cancel, parent_);
  box.setTextFormat(Qt::PlainText);
  std::vector<QAbstractButton*> buttons;
  for (const std::string& choice : choices) {
    buttons.push_back(box.addButton(q(choice), QMessageBox::AcceptRole));
  }
  if (!buttons.empty()) box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
  box.exec();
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
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  QString text = length > 0 ? QString::fromWCharArray(buffer, static_cast<int>(length)).trimmed()
                            : QStringLiteral("error %1").arg(code);
  LocalFree(buffer);
  return text.toStdString();
}

// Why the shell's print action failed. Its own code says more than the
// thread's last error, which Wine leaves at an unrelated value.
std::string shell_failure_text(INT_PTR code, DWORD error) {
  if (code == SE_ERR_NOASSOC || code == SE_ERR_ASSOCINCOMPLETE || error == ERROR_NO_ASSOCIATION) {
    return "no program on this computer is set to print PDF files. Install a PDF viewer that "
           "prints (it gives PDF files their print action), or save the report with Save as "
           "PDF and print it from the viewer.";
  }
  if (code == SE_ERR_FNF || code == SE_ERR_PNF) {
    return "the program that prints PDF files, or the report itself, was not found.";
  }
  if (code == SE_ERR_DDEBUSY || code == SE_ERR_DDEFAIL || code == SE_ERR_DDETIMEOUT) {
    return "the program that prints PDF files did not answer.";
  }
  return windows_error_text(error);
}

}  // namespace
#endif

namespace {

// Calls `done` once, from the event loop, never from within print_file.
class PrintJobBase : public QObject, public PrintJob {
 public:
  explicit PrintJobBase(std::function<void(const PrintOutcome&)> done) : done_(std::move(done)) {}

 protected:
  void finish(PrintOutcome outcome) {
    if (finished_) return;
    finished_ = true;
    QTimer::singleShot(0, this, [this, outcome = std::move(outcome)] {
      const auto done = std::move(done_);
      done_ = nullptr;
      if (done) done(outcome);
    });
  }

 private:
  std::function<void(const PrintOutcome&)> done_;
  bool finished_ = false;
};

#ifdef Q_OS_WIN
// The shell takes the job at once; it reads the file after we return.
class ShellPrintJob : public PrintJobBase {
 public:
  ShellPrintJob(const std::string& path, std::function<void(const PrintOutcome&)> done)
      : PrintJobBase(std::move(done)) {
    const std::wstring file = path_from_std(path).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;  // the failure is said in our own box
    info.lpVerb = L"print";
    info.lpFile = file.c_str();
    info.nShow = SW_HIDE;
    PrintOutcome outcome{PrintHandoff::READ_LATER, {}};
    if (!ShellExecuteExW(&info)) {
      const DWORD error = GetLastError();
      outcome.failure = "The system could not print " + path + ": " +
                        shell_failure_text(reinterpret_cast<INT_PTR>(info.hInstApp), error);
    }
    finish(std::move(outcome));
  }
};
#else
// lp or lpr, run without a shell and without blocking: quotes, spaces and
// semicolons in the path are just characters.
class ToolPrintJob : public PrintJobBase {
 public:
  ToolPrintJob(const QString& tool, const std::string& path, std::chrono::milliseconds timeout,
               std::function<void(const PrintOutcome&)> done)
      : PrintJobBase(std::move(done)), name_(tool.toStdString()), timeout_(timeout) {
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart) {
        finish({PrintHandoff::TAKEN,
                no_print_tool_text(name_) + " (" + process_.errorString().toStdString() + ")"});
      }
    });
    connect(&process_, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { ended(code, status); });
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
      timed_out_ = true;
      process_.kill();
    });
    process_.start(tool, {path_from_std(path)});
    process_.closeWriteChannel();
    timer_.start(timeout);
  }

  ~ToolPrintJob() override {
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(1000);
    }
  }

 private:
  void ended(int code, QProcess::ExitStatus status) {
    timer_.stop();
    if (timed_out_) {
      finish(
          {PrintHandoff::TAKEN,
           "The print tool " + name_ + " had not finished after " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()) +
               " seconds and was stopped; the report may not have been printed."});
      return;
    }
    // lp and lpr have copied the file to the spooler.
    if (status == QProcess::NormalExit && code == 0) return finish({PrintHandoff::TAKEN, {}});
    // The tool's own words, or how it ended when it said nothing.
    const QString words = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    std::string failure = words.toStdString();
    if (failure.empty()) {
      failure =
          status != QProcess::NormalExit
              ? "The print tool " + name_ + " crashed."
              : "The print tool " + name_ + " ended with exit status " + std::to_string(code) + ".";
    }
    finish({PrintHandoff::TAKEN, std::move(failure)});
  }

  std::string name_;
  std::chrono::milliseconds timeout_;
  QProcess process_;
  QTimer timer_;
  bool timed_out_ = false;
};
#endif

}  // namespace

std::string no_print_tool_text(const std::string& tool) {
  return "No printing tool was found: Orvanel hands reports to the printer with \"" + tool +
         "\", which is not installed. Install the CUPS client programs (the package "
         "cups-client on Debian and Ubuntu) and try again.";
}

std::unique_ptr<PrintJob> QtSystemHandoff::print_file(
    const std::string& path, std::function<void(const PrintOutcome&)> done) {
#ifdef Q_OS_WIN
  return std::make_unique<ShellPrintJob>(path, std::move(done));
#else
  return std::make_unique<ToolPrintJob>(print_tool_, path, print_timeout_, std::move(done));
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
    if (wine.isEmpty()) throw ToolMissing("Wine is needed to run jhora.exe on this system.");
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
  if (!process.startDetached()) {
    const QString reason = process.errorString();
    throw Error("Could not start " + program +
                (reason.isEmpty() ? std::string(".") : ": " + reason.toStdString()));
  }
}

}  // namespace orvanel
