// The window's passes in the background: progress while the pass runs, the
// search tab disabled meanwhile, Cancel, another copy's lock, and a window
// closed in the middle of a pass.
#include "app/library/index_worker.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <semaphore>
#include <thread>

#include "app/common/test_support.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"

using namespace orvanel;
using namespace orvanel::testing;
namespace fs = std::filesystem;

namespace {

// Enough charts that a pass lasts well beyond the first progress report.
constexpr int LARGE = 4000;

// `charts` charts in folders of 100, every other one with a note.
fs::path make_library(const fs::path& root, const char* name, int charts) {
  const fs::path library = root / name;
  for (int i = 0; i < charts; ++i) {
    // A hundred charts to a folder: chart 250 goes to f2/c250.jhd, and LARGE charts fill f0 to
    // f39.
    const fs::path folder = library / ("f" + std::to_string(i / 100));
    // Numbers up to 12 and 28 with a year from 1950 to 2009 give a date that exists in every
    // month: chart 250 gets 11, 27 and 1960.
    write_chart_file(folder / ("c" + std::to_string(i) + ".jhd"), 1 + i % 12, 1 + i % 28,
                     1950 + i % 60, "6.5", "Pune", "India");
    if (i % 2 == 0) write_file(folder / ("c" + std::to_string(i) + ".txt"), "a note");
  }
  return library;
}

// An empty filter leaves no chart out. The paths are sorted, so that two states of the index
// compare equal whatever order the search gives.
std::vector<std::string> indexed_paths(Database& db) {
  std::vector<std::string> paths;
  for (const SearchRow& row : search(db, {})) paths.push_back(row.fullpath);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The answers are queued before the click, because the handler asks for them while the click is
// being handled; a rebuild also has to be confirmed, hence the extra yes. The pass may still be
// running when this returns, so callers follow it with wait_for_indexing or watch w.progress.
void start_pass(Window& w, const fs::path& library, bool rebuild = false) {
  w.dialogs.file_answers.push_back(library.string());
  if (rebuild) {
    w.dialogs.yes_no_answers.push_back(true);
    w.click("rebuild_btn");
  } else {
    w.click("index_btn");
  }
}

}  // namespace

// Each test that works on an index declares its WorkingDirectory first, so it is destroyed last,
// after the windows and connections. Where another copy is needed, a thread calls
// run_indexing_pass directly and is held in the middle by semaphores.
class IndexWorkerTest : public QObject {
  Q_OBJECT

 private slots:
  // Counts are grouped as the locale does; these tests read them in English.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void the_pass_runs_in_the_background_and_the_search_tab_waits_for_it() {
    WorkingDirectory cwd;
    const fs::path library = make_library(cwd.path(), "large", LARGE);
    Window w;
    start_pass(w, library);
    QVERIFY(w.app->indexing());
    QCOMPARE(w.progress.opened, 1);
    QVERIFY(!w.app->search_tab().isEnabled());
    // The window answers input meanwhile; a second pass is not started.
    auto* notebook = w.find<QTabWidget>("notebook");
    notebook->setCurrentIndex(0);
    QTest::mouseClick(w.find<QPushButton>("index_btn"), Qt::LeftButton);
    // Still the one request of the first click: the second click asked for no folder, so it
    // started nothing.
    QCOMPARE(w.dialogs.file_requests.size(), std::size_t{1});
    w.wait_for_indexing();

    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{{"info", "Indexing Complete",
                                         "Total .jhd files: 4,000\nIndexed: 4,000 new, 0 "
                                         "updated, 0 removed, 0 unchanged; Failed: 0"}}));
    QVERIFY(w.app->search_tab().isEnabled());
    QCOMPARE(w.progress.closed, 1);
    QCOMPARE(w.progress.updates_while_closed, 0);
    // Progress came while the pass ran: counts that grow, folders of the
    // library, and a clock that never goes back.
    QVERIFY(!w.progress.updates.empty());
    QVERIFY(std::any_of(w.progress.updates.begin(), w.progress.updates.end(),
                        [](const ProgressUpdate& u) { return u.charts_seen > 0; }));
    for (std::size_t i = 1; i < w.progress.updates.size(); ++i) {
      QVERIFY(w.progress.updates[i].charts_seen >= w.progress.updates[i - 1].charts_seen);
      QVERIFY(w.progress.updates[i].elapsed >= w.progress.updates[i - 1].elapsed);
    }
    for (const ProgressUpdate& u : w.progress.updates) {
      QVERIFY(u.charts_seen <= LARGE);
      // Before the first report the display shows the library's own folder, which has no /f part,
      // so only later updates are checked for one.
      if (u.charts_seen > 0) QVERIFY(u.folder.starts_with(library.string() + "/f"));
    }
    QCOMPARE(indexed_paths(w.app->database()).size(), std::size_t{LARGE});
  }

  // An index of three charts is the state to come back to. Each case starts a pass over the large
  // library, cancels it at another moment and compares the paths; the last pass, without a cancel,
  // shows that the stopped ones left nothing behind that blocks it.
  void cancel_leaves_the_index_as_it_was_and_says_so() {
    WorkingDirectory cwd;
    const fs::path small = make_library(cwd.path(), "small", 3);
    const fs::path large = make_library(cwd.path(), "large", LARGE);
    struct Case {
      const char* what;
      bool rebuild;
      long long cancel_at;
    };
    // For 0 the request comes as the display opens, and IndexRun opens it before it starts the
    // worker: the pass must still see it.
    const Case cases[] = {
        {"pressed as the display opens", false, 0},
        {"pressed after the first report", false, 1},
        {"pressed during a rebuild", true, 1},
    };
    Window w;
    start_pass(w, small);
    w.wait_for_indexing();
    const std::vector<std::string> before = indexed_paths(w.app->database());
    QCOMPARE(before.size(), std::size_t{3});
    for (const Case& c : cases) {
      w.dialogs.messages.clear();
      // Assigned in place: the object keeps its address while its counts and flags start afresh.
      w.progress = ScriptedIndexProgress{};
      w.progress.cancel_at = c.cancel_at;
      start_pass(w, large, c.rebuild);
      w.wait_for_indexing();
      QVERIFY2(w.progress.cancel_pressed, c.what);
      QCOMPARE(w.progress.closed, 1);
      QVERIFY2(indexed_paths(w.app->database()) == before, c.what);
      // The rebuild's question, then only that the index is as it was.
      QCOMPARE(w.dialogs.messages.size(), std::size_t{c.rebuild ? 2u : 1u});
      QCOMPARE(w.dialogs.messages.back(),
               (ShownMessage{"info", c.rebuild ? "Rebuild Index" : "Index Charts",
                             c.rebuild ? "The rebuild was cancelled: the index was left as it was."
                                       : "Indexing was cancelled: the index was left as it was."}));
      QVERIFY(w.app->search_tab().isEnabled());
    }
    // And the next pass runs to its end.
    start_pass(w, large);
    w.wait_for_indexing();
    // 3 + 4000: every chart of the large library is new, since the cancelled passes kept none.
    QCOMPARE(indexed_paths(w.app->database()).size(), before.size() + LARGE);
  }

  // A second window on one index is told at once; while the other's pass
  // runs, its searches give the index of before, and say so.
  void a_second_window_is_told_and_a_search_meanwhile_says_its_results_are_old() {
    WorkingDirectory cwd;
    const fs::path small = make_library(cwd.path(), "small", 3);
    const fs::path other_library = make_library(cwd.path(), "other", 2);
    Window first;
    start_pass(first, small);
    first.wait_for_indexing();
    Window second;
    QCOMPARE(second.dialogs.messages.size(), std::size_t{1});
    QVERIFY(
        second.dialogs.messages[0].text.starts_with("Another Orvanel window has this index open"));
    second.click("search_btn");
    QCOMPARE(second.find<QLabel>("search_status")->text(), QStringLiteral("3 charts found"));

    // Both start at 0. The other pass releases holding at its first chart and then blocks on
    // release, so the test can act while that pass is half done and holds the write lock. The
    // thread is declared after the semaphores and so is joined before they go.
    std::binary_semaphore holding(0);
    std::binary_semaphore release(0);
    std::jthread other_pass([&] {
      Database other = open_index_database(DB_NAME);
      IndexingHooks hooks;
      hooks.progress = [&](long long seen, const std::string&) {
        // Only the first chart stops the pass; the second goes straight through.
        if (seen != 1) return;
        holding.release();
        release.acquire();
      };
      run_indexing_pass(other, other_library.string(), false, hooks);
    });
    // From here on the other pass has read a chart and is standing still, so what the search finds
    // does not depend on timing.
    holding.acquire();
    second.click("search_btn");
    const QString status = second.find<QLabel>("search_status")->text();
    QVERIFY2(status.startsWith(QStringLiteral("3 charts found\nAnother Orvanel window is updating "
                                              "the index: results as of ")),
             qPrintable(status));
    release.release();
    other_pass.join();
    // 3 + 2: the other pass has ended, so its charts show and the note about old results is gone.
    second.click("search_btn");
    QCOMPARE(second.find<QLabel>("search_status")->text(), QStringLiteral("5 charts found"));
    // Alone again, a window opens without a word.
    first.app.reset();
    second.app.reset();
    Window third;
    QVERIFY(third.dialogs.messages.empty());
  }

  // The other copy keeps the lock for longer than this pass is willing to wait, so the pass ends
  // as IN_USE. Only after that is the other one let go, and its two charts are then the whole
  // index.
  void a_lock_held_by_another_copy_is_reported_and_nothing_changes() {
    WorkingDirectory cwd;
    const fs::path small = make_library(cwd.path(), "small", 3);
    const fs::path other_library = make_library(cwd.path(), "other", 2);
    Window w;
    // Another copy in the middle of its own pass holds the write lock.
    std::binary_semaphore holding(0);
    std::binary_semaphore release(0);
    std::jthread other_copy([&] {
      Database other = open_index_database(DB_NAME);
      IndexingHooks hooks;
      hooks.progress = [&](long long seen, const std::string&) {
        if (seen != 1) return;
        holding.release();
        release.acquire();
      };
      run_indexing_pass(other, other_library.string(), false, hooks);
    });
    holding.acquire();
    start_pass(w, small);
    w.wait_for_indexing();
    QCOMPARE(w.dialogs.messages,
             (std::vector<ShownMessage>{{"error", "Indexing",
                                         "The index is in use by another Orvanel window. Try "
                                         "again when it has finished."}}));
    QVERIFY(w.app->search_tab().isEnabled());
    QCOMPARE(w.progress.closed, 1);
    // All the while the display said whom it waited for, never "Charts read: 0".
    QVERIFY(w.progress.updates_before_waiting.has_value());
    // The count of updates taken when waiting began is still the count at the end: none came
    // during the wait.
    QCOMPARE(w.progress.updates.size(), *w.progress.updates_before_waiting);
    // The display is redrawn every 250 ms and once as the wait begins, so ten showings mean a wait
    // of about two seconds or more.
    QVERIFY2(w.progress.waiting_shown >= 10, qPrintable(QString::number(w.progress.waiting_shown)));
    release.release();
    other_copy.join();
    QCOMPARE(indexed_paths(w.app->database()).size(), std::size_t{2});

    // Once the other copy is done, the pass runs.
    start_pass(w, small);
    w.wait_for_indexing();
    QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));
    QCOMPARE(indexed_paths(w.app->database()).size(), std::size_t{5});
  }

  // The other copy finishes while this pass waits: the display goes from
  // waiting to the pass's own progress, and the pass runs.
  void a_pass_waits_for_the_other_copy_and_says_so_until_it_runs() {
    WorkingDirectory cwd;
    const fs::path small = make_library(cwd.path(), "small", 3);
    const fs::path other_library = make_library(cwd.path(), "other", 2);
    Window w;
    std::binary_semaphore holding(0);
    std::binary_semaphore release(0);
    std::jthread other_copy([&] {
      Database other = open_index_database(DB_NAME);
      IndexingHooks hooks;
      hooks.progress = [&](long long seen, const std::string&) {
        if (seen != 1) return;
        holding.release();
        release.acquire();
      };
      run_indexing_pass(other, other_library.string(), false, hooks);
    });
    holding.acquire();
    start_pass(w, small);
    // Polls with the event loop running, which delivers the queued signals and the clock's ticks.
    // A second showing proves that the wait is kept up to date and not just announced.
    QTRY_VERIFY(w.progress.waiting_shown >= 2);
    QVERIFY(w.app->indexing());
    // Taken before the lock is freed; afterwards ordinary updates may be added.
    const std::size_t updates_while_waiting = w.progress.updates.size();
    release.release();
    other_copy.join();
    w.wait_for_indexing();
    QCOMPARE(w.dialogs.messages.back().title, std::string("Indexing Complete"));
    QCOMPARE(indexed_paths(w.app->database()).size(), std::size_t{5});
    QCOMPARE(updates_while_waiting, *w.progress.updates_before_waiting);
    QCOMPARE(index_waiting_text(std::chrono::milliseconds(7000)),
             QStringLiteral("Waiting for the other Orvanel window\u2026\nIt is writing to the "
                            "index; indexing starts here once it has finished.\nTime elapsed: "
                            "0:07\n\nThe search tab is unavailable until indexing has finished."));
  }

  void closing_the_window_during_a_pass_stops_it_and_drops_its_result() {
    WorkingDirectory cwd;
    const fs::path small = make_library(cwd.path(), "small", 3);
    const fs::path large = make_library(cwd.path(), "large", LARGE);
    std::vector<std::string> before;
    {
      // The block ends the window's life before the index is opened again below.
      Window w;
      start_pass(w, small);
      w.wait_for_indexing();
      before = indexed_paths(w.app->database());
      start_pass(w, large);
      // Let it get going, then the window goes with the pass still running.
      QTRY_VERIFY(!w.progress.updates.empty() && w.progress.updates.back().charts_seen > 0);
      QVERIFY(w.app->indexing());
      w.app.reset();
      // The one message is from the small library's pass; the stopped pass adds none.
      QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
      QCOMPARE(w.progress.closed, w.progress.opened);
    }
    // Delivers whatever might still be queued, so that a late signal from the stopped worker would
    // show up here.
    QCoreApplication::processEvents();
    Database db = open_index_database(DB_NAME);
    QCOMPARE(indexed_paths(db), before);
  }

  void the_progress_text_gives_the_counts_the_folder_and_the_time() {
    struct Case {
      long long charts;
      const char* folder;
      long long ms;
      const char* text;
    };
    // 65999 ms shows that seconds are cut and not rounded, 3725000 ms the hour form with padded
    // minutes, and 1234 the grouping set in initTestCase.
    const Case cases[] = {
        {0, "", 0, "Charts read: 0\nFolder: \nTime elapsed: 0:00"},
        {1234, "/charts/a b", 65999, "Charts read: 1,234\nFolder: /charts/a b\nTime elapsed: 1:05"},
        {7, "C:\\x", 3725000, "Charts read: 7\nFolder: C:\\x\nTime elapsed: 1:02:05"},
    };
    for (const Case& c : cases) {
      QCOMPARE(index_progress_text(c.charts, c.folder, std::chrono::milliseconds(c.ms)),
               QString::fromUtf8(c.text) +
                   QStringLiteral("\n\nThe search tab is unavailable until indexing has "
                                  "finished."));
    }
  }
};

QTEST_MAIN(IndexWorkerTest)
#include "index_worker_test.moc"
