#include <QDir>
#include <QString>
#include <QTemporaryFile>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/common/qt_platform.h"
#include "app/common/settings.h"
#include "app/orvanel_app.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/system_path.h"
#include "chart/chart_file.h"
#include "chart/dasha.h"
#include "index/setting_keys.h"
#include "report/sections/match_report.h"

namespace orvanel {

namespace {

// The save dialog's default extension, for dialogs that leave it to us.
std::string with_default_suffix(const std::string& path, const std::string& suffix) {
  if (filesystem_path(path).has_extension()) return path;
  return path + suffix;
}

// "ज (U+091C)"; a code point the message box may not show either gets its
// number, and broken text its meaning.
std::string describe_character(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c == 0xFFFD) return std::string(code) + " (bytes that are not text, or a control character)";
  return "\u201C" + QString::fromUcs4(&c, 1).toStdString() + "\u201D (" + code + ")";
}

}  // namespace

std::string report_file_name(const std::string& boy_file, const std::string& girl_file) {
  std::string name =
      report_person_name(boy_file) + " & " + report_person_name(girl_file) + " - Match Report.pdf";
  // Names from one system may hold what another's file names can't.
  for (char& c : name) {
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  return name;
}

void OrvanelApp::write_report(const std::string& path) {
  ReportOptions options;
  options.letterhead = read_setting(*database_, REPORT_LETTERHEAD_KEY).value_or("");
  std::vector<char32_t> unprintable;
  options.unprintable = &unprintable;
  options.charts = report_charts();
  const WindowSettings settings = read_window_settings(*database_);
  options.dosha_exceptions = settings.report_dosha_exceptions;
  // The Poruthams as the result on show was read: its rules, not the stored ones.
  options.porutham = current_->rules().tradition != MatchingTradition::NORTH;
  if (settings.report_dasha) {
    const MatchRules& rules = current_->rules();
    options.dasha = DashaSection{today(), rules.dasha_year_days, rules.dasha_sandhi_months};
  }
  options.node_type =
      node_type_named(read_setting(*database_, NODE_TYPE_KEY).value_or(std::string()));
  options.signature_line = settings.report_signature_line;
  generate_pdf_report(*current_, matchmaking_tab_->remarks(), path, options);
  unprintable_ = std::move(unprintable);
}

void OrvanelApp::tell_unprintable() {
  if (unprintable_.empty()) return;
  std::string text =
      "No installed font has these characters, so the report shows \"?\" in their place:";
  for (const char32_t c : unprintable_) text += "\n" + describe_character(c);
  unprintable_.clear();
  dialogs_.show_warning("Characters Not Printed", text);
}

void OrvanelApp::edit_letterhead() {
  const std::string current = read_setting(*database_, REPORT_LETTERHEAD_KEY).value_or("");
  const auto edited = dialogs_.edit_text(
      "Report Letterhead",
      "Printed above the title of every report: your name (in bold), then address, phone, "
      "email, registration, one per line. Leave it empty for none.",
      current);
  if (!edited || *edited == current) return;
  write_setting(*database_, REPORT_LETTERHEAD_KEY, *edited);
}

std::optional<std::string> OrvanelApp::choose_save_file(const std::string& title,
                                                        const FileFilter& filter,
                                                        const std::string& suffix,
                                                        const std::string& initial_name) {
  for (;;) {
    const std::optional<std::string> chosen =
        dialogs_.save_file(title, filter, suffix, initial_name);
    if (!chosen) return std::nullopt;
    const std::string path = with_default_suffix(*chosen, suffix);
    if (!is_read_only(path)) return path;
    dialogs_.show_warning(title, file_name_of(path) +
                                     " is read-only: nothing was written. Choose another name "
                                     "or folder.");
    remember_folder(path);
  }
}

void OrvanelApp::export_pdf() {
  // A result withdrawn by a newly chosen chart is another couple's.
  if (!current_ || !matchmaking_tab_->result_is_current()) return;
  try {
    const std::optional<std::string> chosen =
        choose_save_file("Save Professional Report", {"PDF files", "*.pdf"}, ".pdf",
                         report_file_name(current_->boy.file, current_->girl.file));
    if (!chosen) return;
    const std::string& path = *chosen;
    write_report(path);
    remember_folder(path);
    const std::string absolute = absolute_path(path);
    bool viewed = true;
    try {
      system_.open_in_viewer(absolute);
    } catch (const std::exception&) {
      viewed = false;
    }
    // One box: the report is saved, and whether a viewer shows it.
    if (viewed) {
      dialogs_.show_info("Success", "Professional PDF Report saved:\n" + absolute);
    } else {
      dialogs_.show_warning(
          "No PDF Viewer",
          "No PDF viewer could be opened for the report. It is saved as:\n" + absolute);
    }
    tell_unprintable();
  } catch (const std::exception& e) {
    dialogs_.show_error("Export Error", std::string("PDF generation failed:\n") + e.what());
  }
}

void OrvanelApp::print_directly() {
  if (!current_ || !matchmaking_tab_->result_is_current() || printing()) return;
  std::string path;
  try {
    {
      QTemporaryFile file(QDir::tempPath() + QStringLiteral("/orvanel_report_XXXXXX.pdf"));
      file.setAutoRemove(false);  // removed once the printer has it
      if (!file.open()) {
        throw Error("Could not create a temporary file: " + file.errorString().toStdString());
      }
      path = path_to_std(file.fileName());
      file.close();
    }
    write_report(path);
  } catch (const std::exception& e) {
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove(filesystem_path(path), ignored);  // nothing will read it
    dialogs_.show_error("Print Error", std::string("Failed to print the document:\n") + e.what());
    return;
  }
  // The print tool runs on its own; the window answers meanwhile.
  matchmaking_tab_->set_printing(true);
  print_job_.reset();
  print_job_ = system_.print_file(path, [this, path](const PrintOutcome& outcome) {
    guarded("Print Directly", [&] { print_ended(path, outcome); });
  });
}

void OrvanelApp::print_ended(const std::string& path, const PrintOutcome& outcome) {
  matchmaking_tab_->set_printing(false);
  // Once the tool has taken its copy the file is of no more use; the
  // Windows shell reads it after we return, so it stays there.
  std::error_code ignored;
  if (!outcome.failure.empty() || outcome.handoff == PrintHandoff::TAKEN) {
    std::filesystem::remove(filesystem_path(path), ignored);
  }
  if (!outcome.failure.empty()) {
    unprintable_.clear();
    dialogs_.show_error("Print Error", "Failed to print the document:\n" + outcome.failure);
    return;
  }
  dialogs_.show_info("Print Job Sent", "The report has been sent to your default printer.");
  tell_unprintable();
}

}  // namespace orvanel
