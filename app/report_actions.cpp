#include <QDir>
#include <QTemporaryFile>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/orvanel_app.h"
#include "app/qt_platform.h"
#include "base/error.h"
#include "report/match_report.h"

namespace orvanel {

namespace {

// The save dialog's default extension, for dialogs that leave it to us.
std::string with_default_suffix(const std::string& path, const std::string& suffix) {
  if (std::filesystem::path(path).has_extension()) return path;
  return path + suffix;
}

}  // namespace

void OrvanelApp::export_pdf() {
  // A result withdrawn by a newly chosen chart is another couple's.
  if (!current_ || !matchmaking_tab_->result_is_current()) return;
  try {
    auto chosen = dialogs_.save_file("Save Professional Report", {"PDF files", "*.pdf"}, ".pdf",
                                     DEFAULT_REPORT_NAME);
    if (!chosen) return;
    const std::string path = with_default_suffix(*chosen, ".pdf");
    generate_pdf_report(*current_, matchmaking_tab_->remarks(), path, report_charts());
    const std::string absolute = std::filesystem::absolute(path).string();
    dialogs_.show_info("Success", "Professional PDF Report saved:\n" + absolute);
    system_.open_in_viewer(absolute);
  } catch (const std::exception& e) {
    dialogs_.show_error("Export Error", std::string("PDF generation failed:\n") + e.what());
  }
}

void OrvanelApp::print_directly() {
  if (!current_ || !matchmaking_tab_->result_is_current()) return;
  try {
    std::string path;
    std::error_code ignored;
    {
      QTemporaryFile file(QDir::tempPath() + QStringLiteral("/orvanel_report_XXXXXX.pdf"));
      file.setAutoRemove(false);  // removed below once the printer has it
      if (!file.open()) {
        throw Error("Could not create a temporary file: " + file.errorString().toStdString());
      }
      path = path_to_std(file.fileName());
      file.close();
    }
    PrintHandoff handoff = PrintHandoff::TAKEN;
    try {
      generate_pdf_report(*current_, matchmaking_tab_->remarks(), path, report_charts());
      handoff = system_.print_file(path);
    } catch (...) {
      std::filesystem::remove(path, ignored);  // nothing will read it
      throw;
    }
    // Once the tool has taken its copy the file is of no more use; the
    // Windows shell reads it after we return, so it stays there.
    if (handoff == PrintHandoff::TAKEN) std::filesystem::remove(path, ignored);
    dialogs_.show_info("Print Job Sent", "The report has been sent to your default printer.");
  } catch (const std::exception& e) {
    dialogs_.show_error("Print Error", std::string("Failed to print the document:\n") + e.what());
  }
}

}  // namespace orvanel
