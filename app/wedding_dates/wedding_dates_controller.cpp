/*
 * Runs the search for wedding dates between the tab, a background worker and the PDF report. A
 * click checks the input, builds a self-contained search and starts the worker, whose signals
 * update the tab; when it ends, its result becomes shown_, which is what gets printed. A worker
 * held in worker_ means that a search is running, and that one pointer is what blocks a second
 * search or a PDF meanwhile.
 */
#include "app/wedding_dates/wedding_dates_controller.h"

#include <QCoreApplication>
#include <filesystem>

#include "app/common/qt_platform.h"
#include "app/common/settings.h"
#include "app/matchmaking/matchmaking_tab.h"
#include "app/wedding_dates/wedding_dates_tab.h"
#include "app/wedding_dates/wedding_dates_worker.h"
#include "atlas/data_folders.h"
#include "base/error.h"
#include "base/system_path.h"
#include "chart/chart_file.h"
#include "index/setting_keys.h"
#include "muhurta/site.h"
#include "report/sections/wedding_dates_report.h"

namespace orvanel {

namespace {

// Empty stays empty, which the tab shows as "not chosen".
QString file_label(const std::string& path) {
  return path.empty() ? QString() : path_from_std(file_name_of(path));
}

}  // namespace

WeddingDatesController::WeddingDatesController(WindowContext& context, WeddingDatesTab& tab,
                                               const MatchmakingTab& couple)
    : context_(context), tab_(tab), couple_(couple) {
  connect_tab();
}

// Defined here because the header just declares WeddingDatesWorker, and unique_ptr needs the
// complete type to delete it.
WeddingDatesController::~WeddingDatesController() = default;

// Each action runs inside guarded() under the title of its button, including those that load files
// or write the PDF.
void WeddingDatesController::connect_tab() {
  connect(&tab_, &WeddingDatesTab::find_clicked, this,
          [this] { context_.guarded("Find Wedding Dates", [this] { find_wedding_dates(); }); });
  connect(&tab_, &WeddingDatesTab::cancel_clicked, this,
          [this] { context_.guarded("Cancel", [this] { cancel(); }); });
  connect(&tab_, &WeddingDatesTab::save_pdf_clicked, this,
          [this] { context_.guarded("Save as PDF", [this] { save_pdf(); }); });
}

void WeddingDatesController::show_couple() {
  tab_.show_couple(file_label(couple_.chart_file(Side::BOY)),
                   file_label(couple_.chart_file(Side::GIRL)));
}

void WeddingDatesController::find_wedding_dates() {
  if (finding()) return;
  const std::string& boy_file = couple_.chart_file(Side::BOY);
  const std::string& girl_file = couple_.chart_file(Side::GIRL);
  // Refreshed before the checks, so the label agrees with the files this search will use.
  tab_.show_couple(file_label(boy_file), file_label(girl_file));
  if (boy_file.empty() || girl_file.empty()) {
    context_.dialogs.show_warning("Missing Data",
                                  "Please choose both the boy's and the girl's JHD files on the "
                                  "Matchmaking tab first.");
    return;
  }
  if (tab_.place().empty()) {
    context_.dialogs.show_warning("Missing Data",
                                  "Please type the place of the wedding (City, Country).");
    return;
  }
  muhurta::check_search_range(tab_.from(), tab_.to());
  const PlaceData data = place_data_for(path_to_std(QCoreApplication::applicationDirPath()));
  // Place, range and rules are gathered now, so later edits on the tab or in the settings do not
  // touch a running search.
  muhurta::WeddingSearch search{
      muhurta::site_at_place(context_.loaded_atlas(), data.zoneinfo_folder, tab_.place()),
      tab_.from(), tab_.to(), read_window_settings(context_.database).muhurta};
  worker_ = std::make_unique<WeddingDatesWorker>(context_.load_chart(boy_file),
                                                 context_.load_chart(girl_file), std::move(search));
  WeddingDatesWorker* worker = worker_.get();
  // The worker is the connections' context: pending reports go with it.
  connect(worker, &WeddingDatesWorker::progressed, worker,
          [this](int done, int total) { tab_.show_progress(done, total); });
  connect(worker, &WeddingDatesWorker::ended, worker,
          [this] { context_.guarded("Find Wedding Dates", [this] { ended(); }); });
  tab_.search_started();
  worker->start();
}

void WeddingDatesController::cancel() {
  // Asks the worker to stop but keeps it; ended() still follows and clears worker_.
  if (worker_) worker_->cancel();
}

void WeddingDatesController::ended() {
  // Taking the worker out of worker_ first makes finding() false before any dialog opens, while
  // the local pointer keeps the outcome alive until the function returns.
  std::unique_ptr<WeddingDatesWorker> worker = std::move(worker_);
  if (!worker) return;
  WeddingDatesOutcome& outcome = worker->outcome();
  if (outcome.kind == WeddingDatesOutcome::FAILED) {
    tab_.search_stopped(QStringLiteral("The search failed."));
    context_.dialogs.show_error("Find Wedding Dates",
                                "The wedding dates could not be found.\n" + outcome.message);
    return;
  }
  if (outcome.kind == WeddingDatesOutcome::CANCELLED) {
    tab_.search_stopped(QStringLiteral("Cancelled; the dates shown before are kept."));
    return;
  }
  auto dates = std::make_shared<const muhurta::WeddingDates>(std::move(outcome.dates));
  // Charts and search are kept with the dates, so the PDF matches the table even if another couple
  // or place has been chosen since.
  shown_ = ShownWeddingDates{worker->boy(), worker->girl(), worker->search(), dates};
  const std::size_t days = dates->days.size();
  // With 12 days kept and 353 rejected this reads "12 of 365 days pass at" and the place.
  const QString status = QStringLiteral("%1 of %2 days pass at %3")
                             .arg(days)
                             .arg(days + dates->rejected.size())
                             .arg(QString::fromStdString(worker->search().site.label));
  tab_.show_dates(dates, worker->search().site, status);
}

void WeddingDatesController::save_pdf() {
  if (!shown_ || finding()) return;
  const ShownWeddingDates& shown = *shown_;
  std::optional<std::string> path =
      context_.dialogs.save_file("Save Wedding Dates", {"PDF files", "*.pdf"}, ".pdf",
                                 std::string(DEFAULT_WEDDING_DATES_NAME));
  if (!path) return;
  // "dates" becomes "dates.pdf", while a name that already has an extension, such as "dates.v2",
  // is left as typed.
  if (!filesystem_path(*path).has_extension()) *path += ".pdf";
  // Couple, site, range and rules come from the search on show; the letterhead is read now, so a
  // change to it needs no new search.
  WeddingDatesReport report{
      shown.boy,         shown.girl,
      shown.search.site, shown.search.from,
      shown.search.to,   shown.search.rules,
      *shown.dates,      read_setting(context_.database, REPORT_LETTERHEAD_KEY).value_or(""),
      std::nullopt};
  write_wedding_dates_pdf(report, *path);
  context_.remember_folder(*path);
  context_.dialogs.show_info("Save as PDF",
                             "The wedding dates were saved as:\n" + absolute_path(*path));
}

}  // namespace orvanel
