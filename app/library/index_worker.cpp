/*
 * Runs an indexing pass on a thread of its own and keeps a progress display current meanwhile.
 * IndexRun lives on the window's thread: it opens the display, starts the IndexWorker and takes
 * the worker's signals from the event queue into its own fields, from which show_progress draws.
 * The worker's thread uses the database connection, the counts and the signals, and leaves the
 * fields of IndexRun alone. At the end run emits ended, the queued handler builds an IndexOutcome,
 * and end closes the display before it calls on_end_.
 */
#include "app/library/index_worker.h"

#include <QProgressDialog>
#include <QWidget>
#include <exception>
#include <utility>

#include "app/common/locale_text.h"
#include "app/common/qt_platform.h"
#include "base/numbers.h"

namespace orvanel {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Often enough for the display, rarely enough that a fast pass does not fill
// the window's event queue.
constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(50);

std::string two_digits(long long value) { return format_integer(value, 2); }

// Whole seconds, cut off and not rounded: 65999 ms gives 65 s and so 1:05. From 3600 s on, the
// hour goes in front and the minutes are taken modulo 60: 3725 s gives 1, 62 % 60 = 2 and 5, shown
// as 1:02:05.
std::string elapsed_text(std::chrono::milliseconds elapsed) {
  const long long seconds = elapsed.count() / 1000;
  std::string time =
      seconds >= 3600 ? format_integer(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":"
                      : format_integer(seconds / 60) + ":";
  return time + two_digits(seconds % 60);
}

}  // namespace

QString index_progress_text(long long charts_seen, const std::string& folder,
                            std::chrono::milliseconds elapsed) {
  return QStringLiteral("Charts read: ") + count_text(charts_seen) + QStringLiteral("\nFolder: ") +
         path_from_std(folder) +
         q("\nTime elapsed: " + elapsed_text(elapsed) +
           "\n\nThe search tab is unavailable until indexing has finished.");
}

QString index_waiting_text(std::chrono::milliseconds elapsed) {
  return QStringLiteral("Waiting for the other Orvanel window\u2026\n") +
         q("It is writing to the index; indexing starts here once it has finished.\nTime "
           "elapsed: " +
           elapsed_text(elapsed) +
           "\n\nThe search tab is unavailable until indexing has finished.");
}

QtIndexProgress::~QtIndexProgress() { close(); }

void QtIndexProgress::open(std::function<void()> cancel) {
  // A second open replaces the first dialog; without this the old one would stay behind as a child
  // of the window.
  close();
  auto* dialog = new QProgressDialog(parent_);
  dialog->setObjectName(QStringLiteral("index_progress"));
  dialog->setWindowTitle(QStringLiteral("Indexing"));
  dialog->setCancelButtonText(QStringLiteral("Cancel"));
  dialog->setRange(0, 0);  // no known end: the walk finds the charts as it goes
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumDuration(0);
  dialog->setWindowModality(Qt::NonModal);
  dialog->setMinimumWidth(420);
  dialog->setLabelText(index_progress_text(0, "", std::chrono::milliseconds(0)));
  QObject::connect(dialog, &QProgressDialog::canceled, dialog, std::move(cancel));
  dialog->show();
  dialog_ = dialog;
}

void QtIndexProgress::update(long long charts_seen, const std::string& folder,
                             std::chrono::milliseconds elapsed) {
  if (dialog_ && !dialog_->wasCanceled()) {
    dialog_->setLabelText(index_progress_text(charts_seen, folder, elapsed));
  }
}

void QtIndexProgress::show_waiting(std::chrono::milliseconds elapsed) {
  if (dialog_ && !dialog_->wasCanceled()) dialog_->setLabelText(index_waiting_text(elapsed));
}

void QtIndexProgress::close() {
  // The dialog is the window's child: the window may have deleted it already,
  // and then the guarded pointer is null.
  const bool was_open = !dialog_.isNull();
  delete dialog_.data();
  dialog_ = nullptr;
  // Back to the window, which the dialog took the focus from.
  if (was_open && parent_) parent_->window()->activateWindow();
}

// Opening the connection in the initializer list lets a failure throw out of the constructor,
// before there is a thread to stop or a display to take down.
IndexWorker::IndexWorker(const std::string& database_path, std::string folder, bool rebuild,
                         QObject* parent)
    : QObject(parent),
      database_(open_index_database(database_path)),
      folder_(std::move(folder)),
      rebuild_(rebuild) {}

IndexWorker::~IndexWorker() {
  // Both steps come before the members are destroyed: the thread still uses database_, and a
  // std::thread destroyed while joinable ends the program.
  stop_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void IndexWorker::start() {
  thread_ = std::thread([this, stop = stop_.get_token()] { run(stop); });
}

void IndexWorker::cancel() { stop_.request_stop(); }

void IndexWorker::run(std::stop_token stop) {
  // One interval back, so that the first report passes the check below.
  auto last_report = std::chrono::steady_clock::now() - PROGRESS_INTERVAL;
  IndexingHooks hooks;
  hooks.stop = stop;
  hooks.progress = [&](long long charts_seen, const std::string& folder) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_report < PROGRESS_INTERVAL) return;
    last_report = now;
    emit progressed(charts_seen, path_from_std(folder));
  };
  hooks.lock_wait = [this](bool waiting) { emit waiting_for_lock(waiting); };
  IndexOutcome::Kind kind = IndexOutcome::DONE;
  QString message;
  // An exception that left the thread's function would end the program, so failures become a kind
  // and a message. counts_ then keeps its initial value.
  try {
    counts_ = run_indexing_pass(database_, folder_, rebuild_, hooks);
    if (counts_.cancelled) kind = IndexOutcome::CANCELLED;
  } catch (const IndexInUse& e) {
    kind = IndexOutcome::IN_USE;
    message = q(e.what());
  } catch (const std::exception& e) {
    kind = IndexOutcome::FAILED;
    message = q(e.what());
  }
  emit ended(kind, message);
}

IndexRun::IndexRun(const std::string& database_path, const std::string& folder, bool rebuild,
                   IndexProgress& progress, std::function<void(const IndexOutcome&)> on_end,
                   QObject* parent)
    : QObject(parent),
      progress_(progress),
      on_end_(std::move(on_end)),
      worker_(std::make_unique<IndexWorker>(database_path, folder, rebuild)),
      folder_(folder) {
  // The queue hands each signal to this object's thread, so charts_seen_, folder_ and waiting_
  // need no lock. The connections are made before start(), so no signal is missed.
  connect(
      worker_.get(), &IndexWorker::progressed, this,
      [this](qlonglong charts_seen, const QString& folder) {
        charts_seen_ = charts_seen;
        folder_ = path_to_std(folder);
        show_progress();
      },
      Qt::QueuedConnection);
  connect(
      worker_.get(), &IndexWorker::waiting_for_lock, this,
      [this](bool waiting) {
        waiting_ = waiting;
        show_progress();
      },
      Qt::QueuedConnection);
  connect(
      worker_.get(), &IndexWorker::ended, this,
      [this](int kind, const QString& message) {
        IndexOutcome outcome;
        outcome.kind = static_cast<IndexOutcome::Kind>(kind);
        outcome.counts = worker_->counts();
        outcome.counts.cancelled = kind == IndexOutcome::CANCELLED;
        outcome.message = message.toStdString();
        end(outcome);
      },
      Qt::QueuedConnection);
  // The time goes on even while one slow file holds the pass.
  connect(&clock_, &QTimer::timeout, this, [this] { show_progress(); });
  elapsed_.start();
  // Cancel may be pressed while open() is still running: worker_ exists by then, and its stop
  // request holds until the thread starts and sees it.
  progress_.open([this] { cancel(); });
  open_ = true;
  clock_.start(250);
  worker_->start();
}

IndexRun::~IndexRun() {
  // The thread is joined first; signals still queued for this object are dropped with it, so
  // on_end_ is not called.
  worker_.reset();
  if (open_) progress_.close();
}

void IndexRun::cancel() {
  if (worker_) worker_->cancel();
}

void IndexRun::show_progress() {
  if (!open_) return;
  const std::chrono::milliseconds elapsed(elapsed_.elapsed());
  if (waiting_) {
    progress_.show_waiting(elapsed);
  } else {
    progress_.update(charts_seen_, folder_, elapsed);
  }
}

void IndexRun::end(const IndexOutcome& outcome) {
  clock_.stop();
  if (open_) progress_.close();
  open_ = false;
  // Last, since the callback may schedule this object for deletion; the display is already closed
  // when the callback shows a message.
  on_end_(outcome);
}

}  // namespace orvanel
