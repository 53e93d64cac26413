/*
 * Runs one import on its own thread: start() launches run(), which writes the rows and emits
 * `ended` last, whether it finished, was cancelled or threw.
 */
#include "app/library/import_worker.h"

#include <exception>

namespace orvanel {

ImportWorker::ImportWorker(const std::string& database_path, std::vector<BirthRow> rows,
                           std::string folder, QObject* parent)
    : QObject(parent),
      database_(open_index_database(database_path)),
      rows_(std::move(rows)),
      folder_(std::move(folder)) {}

ImportWorker::~ImportWorker() {
  stop_.request_stop();
  // Destroying a joinable thread ends the program, and run() uses the members. Without start()
  // there is nothing to join.
  if (thread_.joinable()) thread_.join();
}

void ImportWorker::start() {
  thread_ = std::thread([this, stop = stop_.get_token()] { run(stop); });
}

void ImportWorker::cancel() { stop_.request_stop(); }

void ImportWorker::run(std::stop_token stop) {
  std::vector<const BirthRow*> rows;
  // These point into rows_, which must not change while the thread runs.
  for (const BirthRow& row : rows_) rows.push_back(&row);
  ImportHooks hooks;
  hooks.cancelled = [&stop] { return stop.stop_requested(); };
  hooks.progress = [this](std::size_t done, std::size_t total) { emit progressed(done, total); };
  QString failure;
  try {
    outcome_ = write_imported_charts(rows, folder_, database_, hooks);
    failure = QString::fromStdString(outcome_.failure);
  } catch (const std::exception& error) {
    // An exception leaving the thread's function would end the program, so it is reported as text.
    failure = QString::fromUtf8(error.what());
  }
  emit ended(failure);
}

}  // namespace orvanel
