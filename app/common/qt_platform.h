#pragma once

#include <QString>
#include <QStringList>

#include "app/common/platform.h"

class QWidget;

// The real dialogs and hand-offs, over QMessageBox, QFileDialog, QProcess and
// QDesktopServices.
namespace orvanel {

// Paths cross into the libraries in UTF-8 (on Windows with backslashes),
// whatever the system's 8-bit code page.
std::string path_to_std(const QString& path);
QString path_from_std(const std::string& path);

// The path Wine gives a file of this system: its drive Z: is the root folder,
// so an absolute path is "Z:" with backslashes (a relative one is made
// absolute first).
std::string wine_drive_path(const std::string& path);

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

  void start_in(const std::string& folder) override;
  std::optional<std::string> open_file(const std::string& title, const FileFilter& filter) override;
  std::optional<std::string> save_file(const std::string& title, const FileFilter& filter,
                                       const std::string& default_suffix,
                                       const std::string& initial_name) override;
  std::optional<std::string> choose_folder(const std::string& title) override;
  std::optional<std::string> edit_text(const std::string& title, const std::string& label,
                                       const std::string& text) override;
  std::optional<WindowSettings> edit_settings(const WindowSettings& current) override;
  void show_info(const std::string& title, const std::string& text) override;
  void show_warning(const std::string& title, const std::string& text) override;
  bool show_info_offering(const std::string& title, const std::string& text,
                          const std::string& offer) override;
  void show_text(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;
  bool ask_yes_no(const std::string& title, const std::string& text,
                  DefaultAnswer default_answer) override;
  std::optional<std::size_t> ask_choice(const std::string& title, const std::string& text,
                                        const std::vector<std::string>& choices) override;

 private:
  QWidget* parent_;
  QString start_folder_;  // empty: the working folder
};

class QtSystemHandoff : public SystemHandoff {
 public:
  // How long a print tool may run before it is stopped and the print reported
  // as failed: lp and lpr only hand the file to the spooler.
  static constexpr std::chrono::milliseconds PRINT_TIMEOUT{60000};

  // The print tool of this system ("lp", or "lpr" on macOS); tests pass their own.
  QtSystemHandoff();
  explicit QtSystemHandoff(QString print_tool,
                           std::chrono::milliseconds print_timeout = PRINT_TIMEOUT)
      : print_tool_(std::move(print_tool)), print_timeout_(print_timeout) {}

  void open_url(const std::string& url) override;
  void open_in_viewer(const std::string& path) override;
  std::unique_ptr<PrintJob> print_file(const std::string& path,
                                       std::function<void(const PrintOutcome&)> done) override;
  void start_program(const std::string& program,
                     const std::vector<std::string>& arguments) override;

 private:
  QString print_tool_;
  std::chrono::milliseconds print_timeout_ = PRINT_TIMEOUT;
};

// What a user is told when the system has no print tool to run.
std::string no_print_tool_text(const std::string& tool);

}  // namespace orvanel
