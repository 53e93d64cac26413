#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "index/database.h"
#include "index/indexing.h"

class QWidget;

// An indexing pass run off the user-interface thread: the pass works on its
// own thread and its own database connection, and everything it reports
// comes back to the window as queued signals.
namespace orvanel {

// What the window shows while a pass runs, behind an interface so that the
// window tests can script it (and press its Cancel button) without a dialog.
class IndexProgress {
 public:
  virtual ~IndexProgress() = default;
  // Shown as the pass starts; `cancel` is what the Cancel button does.
  virtual void open(std::function<void()> cancel) = 0;
  // The chart files read so far, the folder being read and the time since
  // the start; shown again at least a few times a second.
  virtual void update(long long charts_seen, const std::string& folder,
                      std::chrono::milliseconds elapsed) = 0;
  // Instead of update while another Orvanel window holds the index's write
  // lock and the pass waits for it.
  virtual void show_waiting(std::chrono::milliseconds elapsed) = 0;
  virtual void close() = 0;
};

// A dialog of its own beside the window (not modal: the window goes on
// answering), with the counts, the folder, the time and a Cancel button.
class QtIndexProgress : public IndexProgress {
 public:
  explicit QtIndexProgress(QWidget* parent) : parent_(parent) {}
  ~QtIndexProgress() override;

  void open(std::function<void()> cancel) override;
  void update(long long charts_seen, const std::string& folder,
              std::chrono::milliseconds elapsed) override;
  void show_waiting(std::chrono::milliseconds elapsed) override;
  void close() override;

 private:
  QWidget* parent_;
  QPointer<QProgressDialog> dialog_;
};

// The label of the progress dialog, counts grouped as the locale does.
QString index_progress_text(long long charts_seen, const std::string& folder,
                            std::chrono::milliseconds elapsed);
// ... while the pass waits for another window's lock.
QString index_waiting_text(std::chrono::milliseconds elapsed);

// How a pass in the background ended.
struct IndexOutcome {
  enum Kind { DONE, CANCELLED, IN_USE, FAILED } kind = DONE;
  IndexCounts counts;
  std::string message;  // the failure's text for IN_USE and FAILED
};

// One pass on a worker thread. Its own connection to the index file is opened
// here, before the thread starts, so a file that can't be opened fails at
// once. Destroying the worker stops the pass between two charts and waits for
// it: the pass then takes back everything it did, and nothing is reported.
class IndexWorker : public QObject {
  Q_OBJECT

 public:
  IndexWorker(const std::string& database_path, std::string folder, bool rebuild,
              QObject* parent = nullptr);
  ~IndexWorker() override;

  void start();
  // Asks the pass to stop before its next chart; `ended` follows.
  void cancel();
  // The pass's counts, once `ended` has been received.
  const IndexCounts& counts() const { return counts_; }

 signals:
  // A few times a second at most, from the worker thread.
  void progressed(qlonglong charts_seen, QString folder);
  // Another window holds the index's lock: true as the wait begins, false
  // once the pass has the lock.
  void waiting_for_lock(bool waiting);
  // The counts are counts() by then.
  void ended(int kind, QString message);

 private:
  void run(std::stop_token stop);

  Database database_;
  std::string folder_;
  bool rebuild_;
  IndexCounts counts_;     // written by the thread before `ended`
  std::stop_source stop_;  // may be asked before the thread starts
  std::thread thread_;
};

// A pass in the background as the window runs it: the worker, the progress
// display kept up to date on the user-interface thread, and the outcome handed
// to `on_end` once, on that thread. Destroyed before its end (the window
// closing), it stops the pass and drops the outcome.
class IndexRun : public QObject {
 public:
  IndexRun(const std::string& database_path, const std::string& folder, bool rebuild,
           IndexProgress& progress, std::function<void(const IndexOutcome&)> on_end,
           QObject* parent = nullptr);
  ~IndexRun() override;

  void cancel();

 private:
  void show_progress();
  void end(const IndexOutcome& outcome);

  IndexProgress& progress_;
  std::function<void(const IndexOutcome&)> on_end_;
  std::unique_ptr<IndexWorker> worker_;
  QElapsedTimer elapsed_;
  QTimer clock_;
  long long charts_seen_ = 0;
  std::string folder_;
  bool open_ = false;
  bool waiting_ = false;
};

}  // namespace orvanel
