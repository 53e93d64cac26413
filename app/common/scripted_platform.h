#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "app/common/platform.h"
#include "app/library/index_worker.h"

// Test doubles: answers are queued before an action runs, and everything
// shown or handed off is recorded. A dialog without a queued answer is
// cancelled (and still recorded), so a test never blocks.
namespace orvanel {

struct ShownMessage {
  std::string kind;  // "info", "warning", "error" or "question"
  std::string title;
  std::string text;

  friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

struct FileDialogRequest {
  std::string kind;  // "open", "save" or "folder"
  std::string title;
  FileFilter filter;
  std::string default_suffix;
  std::string initial_name;
  std::string folder;  // the folder it started in; empty: the working folder
};

class ScriptedDialogs : public Dialogs {
 public:
  std::deque<std::optional<std::string>> file_answers;    // open, save and folder dialogs
  std::deque<bool> yes_no_answers;                        // "no" when empty
  std::deque<std::optional<std::string>> text_answers;    // text dialogs
  std::deque<std::optional<std::size_t>> choice_answers;  // Cancel when empty
  std::vector<std::vector<std::string>> choices_offered;  // one per ask_choice, in order
  std::deque<bool> offer_answers;                         // OK when empty

  struct TextRequest {
    std::string title;
    std::string label;
    std::string text;  // what the dialog started from
  };
  std::vector<TextRequest> text_requests;
  std::deque<std::optional<WindowSettings>> settings_answers;  // the Settings dialog
  std::vector<WindowSettings> settings_requests;               // what it started from

  std::vector<ShownMessage> messages;
  std::vector<FileDialogRequest> file_requests;
  std::vector<DefaultAnswer> question_defaults;  // one per question, in order
  std::string start_folder;                      // as last set by start_in

  void start_in(const std::string& folder) override { start_folder = folder; }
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
  // Recorded as "info" with the offer after the text, in brackets; pressed
  // when offer_answers says so.
  bool show_info_offering(const std::string& title, const std::string& text,
                          const std::string& offer) override;
  // Recorded as "text".
  void show_text(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;
  bool ask_yes_no(const std::string& title, const std::string& text,
                  DefaultAnswer default_answer) override;
  // Recorded as a message of kind "choice".
  std::optional<std::size_t> ask_choice(const std::string& title, const std::string& text,
                                        const std::vector<std::string>& choices) override;

 private:
  std::optional<std::string> next_file_answer();
};

struct StartedProgram {
  std::string program;
  std::vector<std::string> arguments;
};

class ScriptedSystemHandoff : public SystemHandoff {
 public:
  std::vector<std::string> opened_urls;
  std::vector<std::string> viewed_files;
  std::vector<std::string> printed_files;
  std::vector<StartedProgram> started_programs;
  bool fail_to_start = false;  // start_program throws, as a program that is gone does
  // start_program throws ToolMissing with this text, as without Wine.
  std::optional<std::string> tool_missing;
  // A print ends with this failure, as a print tool that fails does.
  std::optional<std::string> print_failure;
  PrintHandoff print_handoff = PrintHandoff::TAKEN;
  // open_in_viewer throws this text, as on a system without a viewer.
  std::optional<std::string> viewer_failure;
  // A print then runs until finish_print(), as a slow print tool does;
  // otherwise it ends on the event loop's next turn.
  bool hold_print = false;
  void finish_print();

  void open_url(const std::string& url) override;
  void open_in_viewer(const std::string& path) override;
  std::unique_ptr<PrintJob> print_file(const std::string& path,
                                       std::function<void(const PrintOutcome&)> done) override;
  void start_program(const std::string& program,
                     const std::vector<std::string>& arguments) override;

 private:
  std::function<void()> held_print_;
};

struct ProgressUpdate {
  long long charts_seen;
  std::string folder;
  std::chrono::milliseconds elapsed;
};

// The progress display of a pass: records what it is shown and presses
// Cancel when told to.
class ScriptedIndexProgress : public IndexProgress {
 public:
  // Cancel is pressed as soon as this many charts are reported read (0: as the
  // display opens); never when empty.
  std::optional<long long> cancel_at;

  int opened = 0;
  int closed = 0;
  bool cancel_pressed = false;
  std::vector<ProgressUpdate> updates;
  int updates_while_closed = 0;  // a display shown to after it closed
  int waiting_shown = 0;         // show_waiting calls
  // How many updates had come when show_waiting was first called.
  std::optional<std::size_t> updates_before_waiting;

  bool is_open() const { return opened > closed; }
  // Presses Cancel now.
  void press_cancel();

  void open(std::function<void()> cancel) override;
  void update(long long charts_seen, const std::string& folder,
              std::chrono::milliseconds elapsed) override;
  void show_waiting(std::chrono::milliseconds elapsed) override;
  void close() override;

 private:
  std::function<void()> cancel_;
};

}  // namespace orvanel
