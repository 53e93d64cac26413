/*
 * Stands in for the user and the system: dialogs answer from queues filled beforehand, hand-offs
 * go into lists, and a progress display can press its own Cancel. A dialog that returns an answer
 * first records its request, then takes the front of its queue, so answers must be queued in the
 * order the dialogs will ask. Prints end through a callback, on the event loop's next turn or when
 * finish_print releases them. The records are not cleared here and grow with each use.
 */
#include "app/common/scripted_platform.h"

#include <QPointer>
#include <QTimer>
#include <utility>

#include "base/error.h"

namespace orvanel {

// Open, save and folder dialogs draw on this one queue, whatever their kind. A queued nullopt
// cancels a single dialog and leaves the answers behind it for the next ones.
std::optional<std::string> ScriptedDialogs::next_file_answer() {
  if (file_answers.empty()) return std::nullopt;
  auto answer = file_answers.front();
  file_answers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedDialogs::open_file(const std::string& title,
                                                      const FileFilter& filter) {
  file_requests.push_back({"open", title, filter, "", "", start_folder});
  return next_file_answer();
}

std::optional<std::string> ScriptedDialogs::save_file(const std::string& title,
                                                      const FileFilter& filter,
                                                      const std::string& default_suffix,
                                                      const std::string& initial_name) {
  file_requests.push_back({"save", title, filter, default_suffix, initial_name, start_folder});
  return next_file_answer();
}

std::optional<std::string> ScriptedDialogs::choose_folder(const std::string& title) {
  file_requests.push_back({"folder", title, {}, "", "", start_folder});
  return next_file_answer();
}

std::optional<std::string> ScriptedDialogs::edit_text(const std::string& title,
                                                      const std::string& label,
                                                      const std::string& text) {
  text_requests.push_back({title, label, text});
  if (text_answers.empty()) return std::nullopt;
  auto answer = text_answers.front();
  text_answers.pop_front();
  return answer;
}

std::optional<WindowSettings> ScriptedDialogs::edit_settings(const WindowSettings& current) {
  settings_requests.push_back(current);
  if (settings_answers.empty()) return std::nullopt;
  auto answer = settings_answers.front();
  settings_answers.pop_front();
  return answer;
}

void ScriptedDialogs::show_info(const std::string& title, const std::string& text) {
  messages.push_back({"info", title, text});
}

void ScriptedDialogs::show_warning(const std::string& title, const std::string& text) {
  messages.push_back({"warning", title, text});
}

bool ScriptedDialogs::show_info_offering(const std::string& title, const std::string& text,
                                         const std::string& offer) {
  messages.push_back({"info", title, text + " [" + offer + "]"});
  if (offer_answers.empty()) return false;
  const bool pressed = offer_answers.front();
  offer_answers.pop_front();
  return pressed;
}

void ScriptedDialogs::show_text(const std::string& title, const std::string& text) {
  messages.push_back({"text", title, text});
}

void ScriptedDialogs::show_error(const std::string& title, const std::string& text) {
  messages.push_back({"error", title, text});
}

bool ScriptedDialogs::ask_yes_no(const std::string& title, const std::string& text,
                                 DefaultAnswer default_answer) {
  messages.push_back({"question", title, text});
  // The default is only recorded: without a queued answer the result is no, whatever the default
  // was.
  question_defaults.push_back(default_answer);
  if (yes_no_answers.empty()) return false;
  bool answer = yes_no_answers.front();
  yes_no_answers.pop_front();
  return answer;
}

std::optional<std::size_t> ScriptedDialogs::ask_choice(const std::string& title,
                                                       const std::string& text,
                                                       const std::vector<std::string>& choices) {
  messages.push_back({"choice", title, text});
  choices_offered.push_back(choices);
  if (choice_answers.empty()) return std::nullopt;
  const std::optional<std::size_t> answer = choice_answers.front();
  choice_answers.pop_front();
  return answer;
}

void ScriptedSystemHandoff::open_url(const std::string& url) { opened_urls.push_back(url); }

void ScriptedSystemHandoff::open_in_viewer(const std::string& path) {
  // Recorded before the throw, so a failed view still counts as asked for; start_program throws
  // first and records only the starts that worked.
  viewed_files.push_back(path);
  if (viewer_failure) throw Error(*viewer_failure);
}

namespace {

// Ends when told to; destroyed first, it never calls back.
class ScriptedPrintJob : public QObject, public PrintJob {};

}  // namespace

std::unique_ptr<PrintJob> ScriptedSystemHandoff::print_file(
    const std::string& path, std::function<void(const PrintOutcome&)> done) {
  printed_files.push_back(path);
  auto job = std::make_unique<ScriptedPrintJob>();
  // The outcome is fixed as the print starts: changing print_handoff or print_failure while it is
  // held does not alter what done receives.
  const PrintOutcome outcome{print_handoff, print_failure.value_or("")};
  QPointer<ScriptedPrintJob> alive(job.get());
  // A held print has no timer tied to the job, so the QPointer is what keeps done from running
  // once the caller has destroyed the job.
  auto end = [alive, outcome, done = std::move(done)] {
    if (alive) done(outcome);
  };
  if (hold_print) {
    held_print_ = std::move(end);
  } else {
    // The zero timer lets print_file return first, so the caller can hold the job before done
    // runs. With the job as context object, Qt drops the call if the job is gone.
    QTimer::singleShot(0, job.get(), std::move(end));
  }
  return job;
}

void ScriptedSystemHandoff::finish_print() {
  // Emptied before the call, so that a new held print begun inside done is kept and not wiped.
  // With nothing held this does nothing.
  if (auto end = std::exchange(held_print_, nullptr)) end();
}

void ScriptedSystemHandoff::start_program(const std::string& program,
                                          const std::vector<std::string>& arguments) {
  if (tool_missing) throw ToolMissing(*tool_missing);
  if (fail_to_start) throw Error("Could not start " + program + ".");
  started_programs.push_back({program, arguments});
}

void ScriptedIndexProgress::press_cancel() {
  // Set before the callback, so that an update arriving from inside it does not press Cancel
  // again.
  cancel_pressed = true;
  if (cancel_) cancel_();
}

void ScriptedIndexProgress::open(std::function<void()> cancel) {
  ++opened;
  // Stored first, because a cancel_at of 0 presses Cancel at once and needs the callback. An empty
  // cancel_at does not equal 0 and presses nothing.
  cancel_ = std::move(cancel);
  if (cancel_at == 0) press_cancel();
}

void ScriptedIndexProgress::update(long long charts_seen, const std::string& folder,
                                   std::chrono::milliseconds elapsed) {
  if (!is_open()) ++updates_while_closed;
  updates.push_back({charts_seen, folder, elapsed});
  // Pressed at the first report that reaches the mark: with cancel_at 5, reports of 3, 6 and 9
  // press it at 6 only.
  if (cancel_at && !cancel_pressed && charts_seen >= *cancel_at) press_cancel();
}

void ScriptedIndexProgress::show_waiting(std::chrono::milliseconds) {
  if (!is_open()) ++updates_while_closed;
  if (!updates_before_waiting) updates_before_waiting = updates.size();
  ++waiting_shown;
}

void ScriptedIndexProgress::close() {
  ++closed;
  // A press after closing still sets cancel_pressed but reaches no callback.
  cancel_ = nullptr;
}

}  // namespace orvanel
