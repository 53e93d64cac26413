#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/settings.h"
#include "base/error.h"

// Everything the window asks of the user or of the operating system goes
// through these two interfaces, so tests can script the answers and record
// the hand-offs instead of opening modal windows or starting programs.
// Message texts are plain text: a file name such as "<u>Ravi<i>.jhd" is shown
// as it stands.
namespace orvanel {

// Which answer Enter (or Return) gives a question.
enum class DefaultAnswer { YES, NO };

// What became of a file handed to the printer.
enum class PrintHandoff {
  TAKEN,      // the print tool has read it: it may be removed now
  READ_LATER  // the system reads it after the call returns: leave it
};

// How a hand-off to the printer ended.
struct PrintOutcome {
  PrintHandoff handoff = PrintHandoff::TAKEN;
  // Empty when the printer has the file; else why not, in the tool's own
  // words where it gave any.
  std::string failure;
};

// A hand-off to the printer under way. Destroying it stops a print tool that
// still runs; its `done` is not called then.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
};

struct FileFilter {
  std::string label;    // "JHD files"
  std::string pattern;  // "*.jhd"
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The folder the next open, save and folder dialogs start in.
  virtual void start_in(const std::string& folder) = 0;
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

  // The Settings dialog, starting from `current`.
  virtual std::optional<WindowSettings> edit_settings(const WindowSettings& current) = 0;
  virtual void show_info(const std::string& title, const std::string& text) = 0;
  virtual void show_warning(const std::string& title, const std::string& text) = 0;
  virtual void show_error(const std::string& title, const std::string& text) = 0;
  // An information box with a button `offer` beside OK; true when it was pressed.
  virtual bool show_info_offering(const std::string& title, const std::string& text,
                                  const std::string& offer) = 0;
  // A long text, read only, in a window of its own that scrolls.
  virtual void show_text(const std::string& title, const std::string& text) = 0;
  virtual bool ask_yes_no(const std::string& title, const std::string& text,
                          DefaultAnswer default_answer) = 0;
  // A question with one button per choice (in that order) and Cancel: the
  // index of the choice pressed, nothing for Cancel.
  virtual std::optional<std::size_t> ask_choice(const std::string& title, const std::string& text,
                                                const std::vector<std::string>& choices) = 0;
};

// start_program's failure when the program needs a tool that is not
// installed (Wine, for a Windows program on another system); the user is told.
class ToolMissing : public Error {
 public:
  using Error::Error;
};

class SystemHandoff {
 public:
  virtual ~SystemHandoff() = default;
  // The default browser, in a new window where it can.
  virtual void open_url(const std::string& url) = 0;
  // The default PDF viewer where the system has one we hand files to; throws
  // orvanel::Error only when a hand-off that reports failure fails.
  virtual void open_in_viewer(const std::string& path) = 0;
  // The default printer, without waiting for a print tool: `done` is called
  // later, on this thread's event loop, once the tool has ended, could not be
  // started or has run longer than the hand-off allows it (it is stopped then).
  virtual std::unique_ptr<PrintJob> print_file(const std::string& path,
                                               std::function<void(const PrintOutcome&)> done) = 0;
  // Starts the program without waiting for it; throws orvanel::Error when it
  // can't be started, ToolMissing when what runs it is not installed.
  virtual void start_program(const std::string& program,
                             const std::vector<std::string>& arguments) = 0;
};

}  // namespace orvanel
