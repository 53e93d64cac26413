// The Wedding Dates tab's operations of OrvanelApp.
#include <QCoreApplication>
#include <QTabWidget>
#include <filesystem>

#include "app/common/qt_platform.h"
#include "app/common/settings.h"
#include "app/orvanel_app.h"
#include "app/wedding_dates/wedding_dates_worker.h"
#include "atlas/data_folders.h"
#include "base/error.h"
#include "base/system_path.h"
#include "chart/chart_file.h"
#include "chart/dasha.h"
#include "index/setting_keys.h"
#include "muhurta/site.h"
#include "report/sections/wedding_dates_report.h"

namespace orvanel {

namespace {

// An empty path gives an empty label, which show_couple takes as no chart chosen.
QString file_label(const std::string& path) {
  return path.empty() ? QString() : path_from_std(file_name_of(path));
}

}  // namespace

// Each click runs inside guarded under its own title, so an error thrown on the way, such as a
// refused range, ends in a message box with that title.
void OrvanelApp::connect_wedding_dates_tab() {
  WeddingDatesTab* tab = wedding_tab_;
  connect(tab, &WeddingDatesTab::find_clicked, this,
          [this] { guarded("Find Wedding Dates", [this] { find_wedding_dates(); }); });
  connect(tab, &WeddingDatesTab::cancel_clicked, this,
          [this] { guarded("Cancel", [this] { cancel_wedding_dates(); }); });
  connect(tab, &WeddingDatesTab::save_pdf_clicked, this,
          [this] { guarded("Save as PDF", [this] { save_wedding_dates_pdf(); }); });
  // The couple is the Matchmaking tab's, whenever the tab is looked at.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    wedding_tab_->show_couple(file_label(matchmaking_tab_->chart_file(Side::BOY)),
                              file_label(matchmaking_tab_->chart_file(Side::GIRL)));
  });
}

// Reads the atlas when it is first needed and remembers either result. After a failure, later
// calls throw the same message without trying the file again.
const Atlas& OrvanelApp::loaded_atlas() {
  if (!atlas_ && !atlas_problem_) {
    const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
    try {
      atlas_ = std::make_shared<const Atlas>(read_atlas(data.atlas_file));
    } catch (const Error& error) {
      atlas_problem_ = error.what();
    }
  }
  // One of the two is set by now, so the problem's text exists whenever the atlas does not.
  if (!atlas_) throw Error("The atlas of places can't be read: " + *atlas_problem_);
  return *atlas_;
}

// The checks run before the charts are loaded, and the tab is switched to its running state last,
// so a refusal or a thrown error leaves its controls as they were.
void OrvanelApp::find_wedding_dates() {
  if (finding_wedding_dates()) return;
  const std::string& boy_file = matchmaking_tab_->chart_file(Side::BOY);
  const std::string& girl_file = matchmaking_tab_->chart_file(Side::GIRL);
  // The label otherwise changes only when the current tab does, and charts may have been chosen
  // since.
  wedding_tab_->show_couple(file_label(boy_file), file_label(girl_file));
  if (boy_file.empty() || girl_file.empty()) {
    dialogs_.show_warning("Missing Data",
                          "Please choose both the boy's and the girl's JHD files on the "
                          "Matchmaking tab first.");
    return;
  }
  if (wedding_tab_->place().empty()) {
    dialogs_.show_warning("Missing Data", "Please type the place of the wedding (City, Country).");
    return;
  }
  // Throws for a range such as 2027-01-01 to 2031-01-01, before the atlas is read.
  muhurta::check_search_range(wedding_tab_->from(), wedding_tab_->to());
  const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
  // The search carries its own site, range and rules, so edits to the tab or the settings while it
  // runs don't reach it.
  muhurta::WeddingSearch search{
      muhurta::site_at_place(loaded_atlas(), data.zoneinfo_folder, wedding_tab_->place()),
      wedding_tab_->from(), wedding_tab_->to(), read_window_settings(*database_).muhurta};
  wedding_worker_ = std::make_unique<WeddingDatesWorker>(load_chart_(boy_file),
                                                         load_chart_(girl_file), std::move(search));
  WeddingDatesWorker* worker = wedding_worker_.get();
  // The worker is the connections' context: pending reports go with it.
  connect(worker, &WeddingDatesWorker::progressed, worker,
          [this](int done, int total) { wedding_tab_->show_progress(done, total); });
  connect(worker, &WeddingDatesWorker::ended, worker,
          [this] { guarded("Find Wedding Dates", [this] { wedding_dates_ended(); }); });
  // The signals are connected before the thread starts, so no report is lost.
  wedding_tab_->search_started();
  worker->start();
}

// Only raises the worker's flag. The worker stays in place until its ended signal arrives, and
// with no search there is nothing to do.
void OrvanelApp::cancel_wedding_dates() {
  if (wedding_worker_) wedding_worker_->cancel();
}

void OrvanelApp::wedding_dates_ended() {
  // Taken out of the member first, so no search counts as running and each return below destroys
  // the worker. The outcome is a reference into it and lasts only as long as this local.
  std::unique_ptr<WeddingDatesWorker> worker = std::move(wedding_worker_);
  if (!worker) return;
  WeddingDatesOutcome& outcome = worker->outcome();
  // Failure and cancelling both return before wedding_shown_ is touched, so the dates of the last
  // finished search can still be saved.
  if (outcome.kind == WeddingDatesOutcome::FAILED) {
    wedding_tab_->search_stopped(QStringLiteral("The search failed."));
    dialogs_.show_error("Find Wedding Dates",
                        "The wedding dates could not be found.\n" + outcome.message);
    return;
  }
  if (outcome.kind == WeddingDatesOutcome::CANCELLED) {
    wedding_tab_->search_stopped(QStringLiteral("Cancelled; the dates shown before are kept."));
    return;
  }
  auto dates = std::make_shared<const muhurta::WeddingDates>(std::move(outcome.dates));
  // Keeps the couple and rules of this search for the PDF, whatever is chosen afterwards. The
  // dates are shared with the tab, not copied.
  wedding_shown_ = ShownWeddingDates{worker->boy(), worker->girl(), worker->search(), dates};
  const std::size_t days = dates->days.size();
  // With 20 days passing and 345 rejected this reads "20 of 365 days pass at", followed by the
  // site's label.
  const QString status = QStringLiteral("%1 of %2 days pass at %3")
                             .arg(days)
                             .arg(days + dates->rejected.size())
                             .arg(QString::fromStdString(worker->search().site.label));
  wedding_tab_->show_dates(dates, worker->search().site, status);
}

void OrvanelApp::save_wedding_dates_pdf() {
  if (!wedding_shown_ || finding_wedding_dates()) return;
  const ShownWeddingDates& shown = *wedding_shown_;
  std::optional<std::string> path =
      dialogs_.save_file("Save Wedding Dates", {"PDF files", "*.pdf"}, ".pdf",
                         std::string(DEFAULT_WEDDING_DATES_NAME));
  if (!path) return;
  // "dates" becomes "dates.pdf", while a name that already has some extension is kept.
  if (!filesystem_path(*path).has_extension()) *path += ".pdf";
  WeddingDatesReport report{
      shown.boy,         shown.girl,
      shown.search.site, shown.search.from,
      shown.search.to,   shown.search.rules,
      *shown.dates,      read_setting(*database_, REPORT_LETTERHEAD_KEY).value_or(""),
      std::nullopt};
  // Comes before the folder is remembered and the success box shown, so a write that throws does
  // neither.
  write_wedding_dates_pdf(report, *path);
  remember_folder(*path);
  dialogs_.show_info("Save as PDF", "The wedding dates were saved as:\n" + absolute_path(*path));
}

}  // namespace orvanel
