#pragma once

#include <QObject>
#include <QString>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "import/birth_rows.h"
#include "import/import_charts.h"
#include "index/database.h"

// Writing imported charts off the user-interface thread: on a thread and a
// database connection of its own, reporting back as queued signals.
namespace orvanel {

class ImportWorker : public QObject {
  Q_OBJECT

 public:
  // The connection is opened here, so a database that can't be opened fails
  // at once (orvanel::Error). `rows` are the rows to write, none held.
  ImportWorker(const std::string& database_path, std::vector<BirthRow> rows, std::string folder,
               QObject* parent = nullptr);
  // Stops between two rows and waits: what was written stays, indexed.
  ~ImportWorker() override;

  void start();
  // Asks it to stop before its next row; `ended` follows.
  void cancel();
  // Once `ended` has been received.
  const ImportOutcome& outcome() const { return outcome_; }

 signals:
  // From the worker thread, after each batch of rows.
  void progressed(qulonglong done, qulonglong total);
  // outcome() is whole by then; `failure` is empty unless it stopped on one.
  void ended(QString failure);

 private:
  void run(std::stop_token stop);

  Database database_;
  std::vector<BirthRow> rows_;
  std::string folder_;
  ImportOutcome outcome_;  // written by the thread before `ended`
  std::stop_source stop_;
  std::thread thread_;
};

}  // namespace orvanel
