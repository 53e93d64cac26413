/*
 * Tests the indexing commands against a real database and chart files in a temporary folder, with
 * the user's answers scripted. RecordingDialogs writes down each question, folder request and
 * plain message in one list, so a test can compare the whole conversation, order included. The
 * fixture supplies folders holding one chart, two charts and none; the tests then check what was
 * shown, which default folder is stored and which charts the index holds. The tests at the end
 * need no database and check the wording of reports from counts filled in by hand.
 */
#include "app/library/index_actions.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/common/scripted_platform.h"
#include "index/database.h"
#include "index/index_summary.h"
#include "index/indexing.h"
#include "index/search.h"
#include "index/setting_keys.h"
#include "testing/chart_text.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::chart_text;
using testing::TempDir;
using testing::write_file;

// The scripted dialogs, with everything asked and shown in one list, in the
// order it happened.
class RecordingDialogs : public ScriptedDialogs {
 public:
  // Texts start with their kind, as in "info Title: text"; a folder request is just "choose
  // folder".
  std::vector<std::string> shown;

  std::optional<std::string> choose_folder(const std::string& title) override {
    shown.push_back("choose folder");
    // Fails the test but lets it go on, so a dialog that should not have appeared is reported as
    // such. The tests that expect no folder dialog rely on this.
    if (file_answers.empty()) ADD_FAILURE() << "folder dialog shown without a scripted answer";
    return ScriptedDialogs::choose_folder(title);
  }
  bool ask_yes_no(const std::string& title, const std::string& text,
                  DefaultAnswer default_answer) override {
    shown.push_back("question " + title + ": " + text);
    return ScriptedDialogs::ask_yes_no(title, text, default_answer);
  }
  void show_info(const std::string& title, const std::string& text) override {
    shown.push_back("info " + title + ": " + text);
    ScriptedDialogs::show_info(title, text);
  }
  void show_warning(const std::string& title, const std::string& text) override {
    shown.push_back("warning " + title + ": " + text);
    ScriptedDialogs::show_warning(title, text);
  }
};

class DefaultFolder : public ::testing::Test {
 protected:
  // The database file lives in the same temporary folder, beside the chart folders rather than
  // inside one.
  DefaultFolder() : db_(open_index_database(dir_ / DB_NAME)) {
    create_db_tables(db_);
    write_file(dir_ / "one/a.jhd", chart_text(1, 2, 1990, "1"));
    write_file(dir_ / "one/a.txt", "note of a");
    write_file(dir_ / "two/b.jhd", chart_text(1, 2, 1990, "1"));
    write_file(dir_ / "two/c.jhd", chart_text(1, 2, 1990, "1"));
    fs::create_directory(dir_ / "empty");
  }
  std::optional<std::string> stored() { return read_setting(db_, DEFAULT_FOLDER_KEY); }
  // Every chart in the index, sorted.
  std::vector<std::string> indexed_paths() {
    std::vector<std::string> paths;
    // An empty query matches every chart.
    for (const SearchRow& row : search(db_, {})) paths.push_back(row.fullpath);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Must stay declared before db_, one_ and two_, which are built from it; it is also destroyed
  // after them, so the folder outlives the connection.
  TempDir dir_;
  Database db_;
  RecordingDialogs dialogs_;
  const std::string one_ = dir_ / "one";
  const std::string two_ = dir_ / "two";
  // What a pass over one/ reports when its chart isn't in the index yet. A rebuild gives the same
  // text, since it starts from an empty index.
  const std::string INFO_1 =
      "info Indexing Complete: Total .jhd files: 1\nIndexed: 1 new, 0 updated, 0 removed, 0 "
      "unchanged; Failed: 0";
  const std::string INFO_2 =
      "info Indexing Complete: Total .jhd files: 2\nIndexed: 2 new, 0 updated, 0 removed, 0 "
      "unchanged; Failed: 0";
  // The rebuild question for an index of that many charts.
  static std::string question(std::size_t charts, const std::optional<std::string>& folder) {
    // Built with the real rebuild_question, so the tests check which count and folder it is given,
    // not its wording.
    return "question Rebuild Index: " + rebuild_question(charts, folder);
  }
};

TEST_F(DefaultFolder, TickedWithAStoredFolderThatExistsIndexesItWithoutAsking) {
  write_setting(db_, DEFAULT_FOLDER_KEY, one_);
  index_folder(db_, dialogs_, true);
  EXPECT_EQ(dialogs_.shown, std::vector<std::string>{INFO_1});

  dialogs_.shown.clear();
  dialogs_.yes_no_answers = {true};
  rebuild_index(db_, dialogs_, true);
  // The question counts the one chart from the first pass. The second report says 1 new, not 1
  // unchanged, which shows that the index was cleared in between.
  EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{question(1, one_), INFO_1}));
  EXPECT_EQ(indexed_paths(), std::vector<std::string>{one_ + "/a.jhd"});
  EXPECT_TRUE(dialogs_.file_requests.empty());
}

TEST_F(DefaultFolder, TickedWithoutAStoredFolderAsksAndStoresTheChoice) {
  dialogs_.file_answers = {two_};
  index_folder(db_, dialogs_, true);
  EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{"choose folder", INFO_2}));
  EXPECT_EQ(stored(), two_);
  ASSERT_EQ(dialogs_.file_requests.size(), 1u);
  EXPECT_EQ(dialogs_.file_requests[0].kind, "folder");
  EXPECT_EQ(dialogs_.file_requests[0].title, "Select Folder with JHD Charts");
}

TEST_F(DefaultFolder, TickedWithAStoredFolderThatIsGoneAsksAndReplacesIt) {
  // This folder is never created, so the stored setting points at nothing.
  write_setting(db_, DEFAULT_FOLDER_KEY, dir_ / "vanished");
  dialogs_.file_answers = {one_};
  index_folder(db_, dialogs_, true);
  EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{"choose folder", INFO_1}));
  EXPECT_EQ(stored(), one_);
}

TEST_F(DefaultFolder, UntickedAlwaysAsksAndNeverStores) {
  write_setting(db_, DEFAULT_FOLDER_KEY, one_);
  // One answer for the plain pass and one for the rebuild, since neither may fall back on the
  // stored folder.
  dialogs_.file_answers = {two_, two_};
  dialogs_.yes_no_answers = {true};
  index_folder(db_, dialogs_, false);
  rebuild_index(db_, dialogs_, false);
  // The question counts the two charts just indexed and names no folder: with the box unticked the
  // stored one is ignored, although it exists.
  EXPECT_EQ(dialogs_.shown,
            (std::vector<std::string>{"choose folder", INFO_2, question(2, std::nullopt),
                                      "choose folder", INFO_2}));
  EXPECT_EQ(stored(), one_);

  // Without any stored folder, nothing gets stored either.
  Database fresh = open_index_database(dir_ / "other.db");
  create_db_tables(fresh);
  dialogs_.file_answers = {one_};
  index_folder(fresh, dialogs_, false);
  EXPECT_EQ(read_setting(fresh, DEFAULT_FOLDER_KEY), std::nullopt);
}

TEST_F(DefaultFolder, CancellingTheDialogChangesNothingEvenDuringARebuild) {
  // Puts a chart in the index, so that losing it would show.
  run_indexing_pass(db_, one_, false);
  // An empty answer is a cancelled dialog; there is one for each command.
  dialogs_.file_answers = {std::nullopt, std::nullopt};
  dialogs_.yes_no_answers = {true};
  index_folder(db_, dialogs_, true);
  rebuild_index(db_, dialogs_, true);
  EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{"choose folder", question(1, std::nullopt),
                                                      "choose folder"}));
  EXPECT_EQ(stored(), std::nullopt);
  // The rebuild got its yes, but clearing belongs to the pass, which never ran without a folder.
  EXPECT_EQ(indexed_paths(), std::vector<std::string>{one_ + "/a.jhd"});
}

TEST_F(DefaultFolder, AnsweringNoToTheRebuildQuestionDoesNothing) {
  run_indexing_pass(db_, one_, false);
  // No folder answer is scripted, so opening the folder dialog after a no would fail the test.
  dialogs_.yes_no_answers = {false};
  rebuild_index(db_, dialogs_, false);
  EXPECT_EQ(dialogs_.shown, std::vector<std::string>{question(1, std::nullopt)});
  EXPECT_EQ(indexed_paths(), std::vector<std::string>{one_ + "/a.jhd"});
}

TEST_F(DefaultFolder, AFolderWithoutChartsWarnsAndIsStoredAllTheSame) {
  run_indexing_pass(db_, one_, false);
  // Checked first, so that the missing note at the end proves it was removed and not that it never
  // existed.
  ASSERT_EQ(lookup_note(db_, one_ + "/a.jhd"), "note of a");
  dialogs_.file_answers = {dir_ / "empty"};
  dialogs_.yes_no_answers = {true};
  rebuild_index(db_, dialogs_, true);
  EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{
                                question(1, std::nullopt), "choose folder",
                                "warning Indexing: No .jhd files found in the selected folder."}));
  EXPECT_EQ(stored(), dir_ / "empty");
  // The rebuild drops the old charts even though the new folder has none to replace them.
  EXPECT_EQ(indexed_paths(), std::vector<std::string>{});
  EXPECT_EQ(lookup_note(db_, one_ + "/a.jhd"), std::nullopt);
}

TEST_F(DefaultFolder, TheRebuildQuestionDefaultsToNoAndTellsWhetherAPassRan) {
  // Three answers for three rebuilds. The folder answers serve only the second and third, as the
  // first stops at the question.
  dialogs_.yes_no_answers = {false, true, true};
  dialogs_.file_answers = {std::nullopt, one_};
  EXPECT_FALSE(rebuild_index(db_, dialogs_, false));  // no
  EXPECT_FALSE(rebuild_index(db_, dialogs_, false));  // yes, then the folder dialog cancelled
  EXPECT_TRUE(rebuild_index(db_, dialogs_, false));
  EXPECT_EQ(dialogs_.question_defaults, std::vector<DefaultAnswer>(3, DefaultAnswer::NO));
  dialogs_.file_answers = {std::nullopt, two_};
  EXPECT_FALSE(index_folder(db_, dialogs_, false));
  EXPECT_TRUE(index_folder(db_, dialogs_, false));
}

TEST(IndexReport, NoChartIsAWarningAndAnyChartGivesWhatThePassDid) {
  // Counts left at their defaults have a total of zero, which is what makes the report a warning.
  const IndexReport none = index_report(IndexCounts{});
  EXPECT_TRUE(none.warning);
  EXPECT_EQ(none.title, "Indexing");
  EXPECT_EQ(none.text, "No .jhd files found in the selected folder.");

  IndexCounts counts;
  // The figures agree with each other: 1242 new, 3 updated and 17004 unchanged make 18249 indexed,
  // and 5 failed bring the total to 18254. Removed files are outside that sum.
  counts.total = 18254;
  counts.indexed = 18249;
  counts.failed = 5;
  counts.added = 1242;
  counts.updated = 3;
  counts.removed = 2;
  counts.unchanged = 17004;
  counts.not_calculable = 8;
  counts.failures.assign(5, IndexFailure{"a.jhd", "not a chart file that can be read"});
  // A sixth entry beside five failed files: `failed` counts files only, and this one is reported
  // on the line for folders.
  counts.failures.push_back({"deep", "the folder can't be opened"});
  // The window groups counts as the user's locale does; the command line's
  // lines (index_summary alone) do not.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const IndexReport done = index_report(counts);
  EXPECT_FALSE(done.warning);
  EXPECT_EQ(done.title, "Indexing Complete");
  EXPECT_EQ(done.text,
            "Total .jhd files: 18,254\n"
            "Indexed: 1,242 new, 3 updated, 2 removed, 17,004 unchanged; Failed: 5\n"
            "8 indexed but can't be calculated\n"
            "Folders that can't be opened: 1");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_TRUE(index_report(counts).text.starts_with("Total .jhd files: 18.254\n"));
  // The default locale is shared by the whole process, so it is put back for the tests that
  // follow.
  QLocale::setDefault(before);
  // Without a formatter, index_summary writes plain digits.
  EXPECT_TRUE(index_summary(counts).starts_with("Total .jhd files: 18254\n"));
}

// Charts that can't be calculated are offered with the failed files, and
// alone when nothing failed to read.
TEST(IndexReport, ChartsThatCantBeCalculatedAreListedWithTheFailedFiles) {
  IndexCounts counts;
  counts.total = 3;
  counts.indexed = 3;
  counts.added = 3;
  counts.not_calculable = 1;
  counts.not_calculable_charts = {{"/lib/m.jhd", "the month 13 is not a month (1 to 12)"}};
  ScriptedDialogs dialogs;
  // Accepts the offer to see the failed files, which leads to the second message.
  dialogs.offer_answers.push_back(true);
  show_index_report(dialogs, counts);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_TRUE(dialogs.messages[0].text.ends_with("[Show Failed Files]"))
      << dialogs.messages[0].text;
  // With no failed files the list opens directly with the heading, without a blank line above it.
  EXPECT_EQ(dialogs.messages[1],
            (ShownMessage{"text", "Failed Files",
                          "Indexed but can't be calculated:\n"
                          "/lib/m.jhd: the month 13 is not a month (1 to 12)\n"}));
  // Adding a failed file puts it first, with a blank line before the charts that can't be
  // calculated.
  counts.failed = 1;
  counts.failures = {{"/lib/x.jhd", "not a chart file that can be read"}};
  EXPECT_EQ(failures_text(counts),
            "/lib/x.jhd: not a chart file that can be read\n\n"
            "Indexed but can't be calculated:\n"
            "/lib/m.jhd: the month 13 is not a month (1 to 12)\n");
}

}  // namespace
}  // namespace orvanel
