#include <QDir>
#include <QTemporaryFile>
#include <exception>
#include <filesystem>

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
  if (!current_) return;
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
  if (!current_) return;
  try {
    std::string path;
    {
      QTemporaryFile file(QDir::tempPath() + QStringLiteral("/orvanel_report_XXXXXX.pdf"));
      file.setAutoRemove(false);  // the print spooler may read it after we return
      if (!file.open()) {
        throw Error("Could not create a temporary file: " + file.errorString().toStdString());
      }
      path = path_to_std(file.fileName());
      file.close();
    }
    generate_pdf_report(*current_, matchmaking_tab_->remarks(), path, report_charts());
    system_.print_file(path);
    dialogs_.show_info("Print Job Sent", "The report has been sent to your default printer.");
  } catch (const std::exception& e) {
    dialogs_.show_error("Print Error", std::string("Failed to print the document:\n") + e.what());
  }
}

}  // namespace orvanel
