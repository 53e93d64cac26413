#pragma once

#include <QString>
#include <QStringList>

#include "app/platform.h"

class QWidget;

// The real dialogs and hand-offs, over QMessageBox, QFileDialog, QProcess and
// QDesktopServices.
namespace orvanel {

// Paths cross into the libraries as the bytes the file system uses.
std::string path_to_std(const QString& path);
QString path_from_std(const std::string& path);

// The path Wine gives a file of this system: its drive Z: is the root folder,
// so an absolute path is "Z:" with backslashes (a relative one is made
// absolute first).
std::string wine_drive_path(const std::string& path);

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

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
};

class QtSystemHandoff : public SystemHandoff {
 public:
  // The print tool of this system ("lp", or "lpr" on macOS); tests pass their own.
  QtSystemHandoff();
  explicit QtSystemHandoff(QString print_tool) : print_tool_(std::move(print_tool)) {}

  void open_url(const std::string& url) override;
  void open_in_viewer(const std::string& path) override;
  PrintHandoff print_file(const std::string& path) override;
  void start_program(const std::string& program,
                     const std::vector<std::string>& arguments) override;

 private:
  QString print_tool_;
};

}  // namespace orvanel
