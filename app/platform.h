#pragma once

#include <optional>
#include <string>
#include <vector>

// Everything the window asks of the user or of the operating system goes
// through these two interfaces, so tests can script the answers and record
// the hand-offs instead of opening modal windows or starting programs.
namespace orvanel {

struct FileFilter {
  std::string label;    // "JHD files"
  std::string pattern;  // "*.jhd"
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Each returns nothing when the user cancels.
  virtual std::optional<std::string> open_file(const std::string& title,
                                               const FileFilter& filter) = 0;
  // default_suffix is ".pdf"; the caller adds it when the chosen name has none.
  virtual std::optional<std::string> save_file(const std::string& title, const FileFilter& filter,
                                               const std::string& default_suffix,
                                               const std::string& initial_name) = 0;
  virtual std::optional<std::string> choose_folder(const std::string& title) = 0;
  // Several lines of text, starting from `text`.
  virtual std::optional<std::string> edit_text(const std::string& title, const std::string& label,
                                               const std::string& text) = 0;

  virtual void show_info(const std::string& title, const std::string& text) = 0;
  virtual void show_warning(const std::string& title, const std::string& text) = 0;
  virtual void show_error(const std::string& title, const std::string& text) = 0;
  virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
};

class SystemHandoff {
 public:
  virtual ~SystemHandoff() = default;
  // The default browser, in a new window where it can.
  virtual void open_url(const std::string& url) = 0;
  // The default PDF viewer where the system has one we hand files to; throws
  // orvanel::Error only when a hand-off that reports failure fails.
  virtual void open_in_viewer(const std::string& path) = 0;
  // The default printer; waits for the print tool and never reports how it ended.
  virtual void print_file(const std::string& path) = 0;
  // Starts the program without waiting for it; throws orvanel::Error when it
  // can't be started.
  virtual void start_program(const std::string& program,
                             const std::vector<std::string>& arguments) = 0;
};

}  // namespace orvanel
