/*
 * Runs the index database against real SQLite files, from creating the tables to locks, a crash in
 * mid-write and damaged pages. Each test works in temporary folders of its own, so the tests share
 * no files and can run in any order. Many open a second connection to the same path, because only
 * that shows what was really committed or how a held lock is met. Results are mostly read back
 * with plain SQL through two small helpers, and inner blocks close a connection before the next
 * step opens the file again. The crash test forks, and the refusal test uses device files, so a
 * POSIX system is needed.
 */
#include "index/database.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "index/indexing.h"
#include "index/row_writer.h"
#include "index/search.h"
#include "index/setting_keys.h"
#include "index/sqlite.h"
#include "testing/chart_text.h"
#include "testing/index_contents.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::TempDir;

// Keeps the order of the rows, and gives an empty list when there are none, so one comparison
// checks values, order and number together.
std::vector<std::string> column_strings(Database& db, const std::string& sql, int column = 0) {
  sqlite::Statement query = db.connection().prepare(sql);
  std::vector<std::string> values;
  while (query.step()) values.push_back(query.column_text(column));
  return values;
}

// EXPECT is used because gtest's ASSERT macros return without a value and don't compile in a
// function that returns an int. The SQL is printed to tell which query had no row.
std::int64_t single_int(Database& db, const std::string& sql) {
  sqlite::Statement query = db.connection().prepare(sql);
  EXPECT_TRUE(query.step()) << sql;
  return query.column_int(0);
}

// The last query leaves out the tables fts5 makes for its own use. In LIKE the underscore stands
// for any one character, so 'notes_fts_%' needs at least one more character after the name and
// notes_fts itself stays in the list.
TEST(IndexDatabase, SchemaHasTheThreeTablesWithTheirColumnsInOrder) {
  TempDir dir;
  Database db = open_index_database(dir / DB_NAME);
  create_db_tables(db);
  // A transaction left open here would keep other connections from writing until this one closed.
  EXPECT_FALSE(db.connection().in_transaction());

  // name, type, pk of each charts column
  sqlite::Statement info = db.connection().prepare("PRAGMA table_info(charts)");
  std::vector<std::string> columns;
  while (info.step()) {
    columns.push_back(info.column_text(1) + " " + info.column_text(2) +
                      (info.column_int(5) != 0 ? " pk" : ""));
  }
  EXPECT_EQ(columns,
            (std::vector<std::string>{
                "id INTEGER pk", "filename TEXT", "fullpath TEXT", "chartname TEXT", "day INTEGER",
                "month INTEGER", "year INTEGER", "hour INTEGER", "minute INTEGER", "place TEXT",
                "country TEXT", "file_size INTEGER", "file_mtime_ns INTEGER", "note_size INTEGER",
                "note_mtime_ns INTEGER", "can_calculate INTEGER"}));
  // The only index of charts is the unique one on fullpath.
  EXPECT_EQ(column_strings(db,
                           "SELECT name FROM pragma_index_info("
                           "(SELECT name FROM pragma_index_list('charts') WHERE \"unique\"))"),
            std::vector<std::string>{"fullpath"});

  // SQLite leaves IF NOT EXISTS out of the statement it stores, which is why the text differs from
  // the one create_db_tables runs.
  EXPECT_EQ(column_strings(db, "SELECT sql FROM sqlite_master WHERE name = 'notes_fts'"),
            std::vector<std::string>{
                "CREATE VIRTUAL TABLE notes_fts USING fts5(fullpath, note_content)"});
  EXPECT_EQ(column_strings(db, "SELECT name FROM pragma_table_info('notes_fts')"),
            (std::vector<std::string>{"fullpath", "note_content"}));

  sqlite::Statement config =
      db.connection().prepare(std::string("PRAGMA table_info(") + CONFIG_TABLE + ")");
  std::vector<std::string> config_columns;
  while (config.step()) {
    config_columns.push_back(config.column_text(1) + " " + config.column_text(2) +
                             (config.column_int(5) != 0 ? " pk" : ""));
  }
  EXPECT_EQ(config_columns, (std::vector<std::string>{"key TEXT pk", "value TEXT"}));

  // Nothing beyond the three tables and what SQLite makes for them.
  EXPECT_EQ(column_strings(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' "
                           "AND name NOT LIKE 'notes_fts_%' ORDER BY name"),
            (std::vector<std::string>{"app_config", "charts", "notes_fts"}));
}

// Tables made by someone else, or by hand, that lack what the index relies
// on are a damaged index; an index from before the file stamps gets them.
TEST(IndexDatabase, TablesThatDontMatchAreADamagedIndex) {
  // These three are valid. The charts table has no stamp columns, as in an older index, so it also
  // serves for the upgrade at the end of the test.
  const std::string charts =
      "CREATE TABLE charts (id INTEGER PRIMARY KEY, filename TEXT, fullpath TEXT UNIQUE, "
      "chartname TEXT, day INTEGER, month INTEGER, year INTEGER, hour INTEGER, minute INTEGER, "
      "place TEXT, country TEXT)";
  const std::string notes = "CREATE VIRTUAL TABLE notes_fts USING fts5(fullpath, note_content)";
  const std::string config = "CREATE TABLE app_config (key TEXT PRIMARY KEY, value TEXT)";
  struct Case {
    std::string name;
    std::string schema;
  };
  // Each schema breaks one rule of check_layout and leaves out the tables that don't matter to it,
  // since create_db_tables adds missing ones before checking. The plain notes table has the right
  // columns and fails only because its CREATE text doesn't name fts5.
  const std::vector<Case> bad = {
      {"no unique paths",
       "CREATE TABLE charts (id INTEGER PRIMARY KEY, filename TEXT, fullpath TEXT, chartname TEXT, "
       "day INTEGER, month INTEGER, year INTEGER, hour INTEGER, minute INTEGER, place TEXT, "
       "country TEXT)"},
      {"no place",
       "CREATE TABLE charts (id INTEGER PRIMARY KEY, filename TEXT, fullpath TEXT UNIQUE, "
       "chartname TEXT, day INTEGER, month INTEGER, year INTEGER, hour INTEGER, minute INTEGER, "
       "country TEXT)"},
      {"id no key",
       "CREATE TABLE charts (id TEXT, filename TEXT, fullpath TEXT UNIQUE, chartname TEXT, day "
       "INTEGER, month INTEGER, year INTEGER, hour INTEGER, minute INTEGER, place TEXT, country "
       "TEXT)"},
      {"notes a plain table",
       charts + "; CREATE TABLE notes_fts (fullpath TEXT, note_content TEXT)"},
      {"notes another column",
       charts + "; CREATE VIRTUAL TABLE notes_fts USING fts5(fullpath, body)"},
      {"settings without a key", charts + "; " + notes + "; CREATE TABLE app_config (key, value)"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      Database db = open_index_database(dir / DB_NAME);
      db.connection().exec(c.schema);
      db.connection().commit();
    }
    Database db = open_index_database(dir / DB_NAME);
    try {
      create_db_tables(db);
      // Reached only when nothing was thrown. An exception of another type isn't caught below and
      // fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const DamagedDatabase& error) {
      // The type alone would not be enough, as unreadable pages raise DamagedDatabase too; these
      // words come from wrong_layout.
      EXPECT_NE(std::string(error.what()).find("is not laid out as an Orvanel index"),
                std::string::npos)
          << error.what();
    }
  }

  TempDir dir;
  {
    Database db = open_index_database(dir / DB_NAME);
    // The row is there before the upgrade, to show that adding the columns keeps it.
    db.connection().exec(charts + "; " + notes + "; " + config +
                         "; INSERT INTO charts (fullpath) VALUES ('a.jhd')");
    db.connection().commit();
  }
  Database db = open_index_database(dir / DB_NAME);
  create_db_tables(db);
  // cid counts from 0, so the eleven columns of the old table are 0 to 10 and the added ones start
  // at 11, in the order of STAMP_COLUMNS.
  EXPECT_EQ(column_strings(db, "SELECT name FROM pragma_table_info('charts') WHERE cid >= 11"),
            (std::vector<std::string>{"file_size", "file_mtime_ns", "note_size", "note_mtime_ns",
                                      "can_calculate"}));
  // ADD COLUMN without a default gives existing rows NULL, which marks the stamps as unknown.
  EXPECT_EQ(single_int(db, "SELECT count(*) FROM charts WHERE file_size IS NULL"), 1);
}

TEST(IndexDatabase, BusyTimeoutIsFiveSeconds) {
  TempDir dir;
  Database db = open_index_database(dir / DB_NAME);
  // The timeout belongs to a connection and is not stored in the file, so it has to be asked of
  // this same connection.
  EXPECT_EQ(single_int(db, "PRAGMA busy_timeout"), 5000);
}

TEST(IndexDatabase, ReopeningUsesTheSameFileAndAnotherFolderStartsEmpty) {
  TempDir dir;
  {
    Database db = open_index_database(dir / DB_NAME);
    create_db_tables(db);
    write_setting(db, JHORA_PATH_KEY, "/opt/jhora.exe");
    RowWriter(db.connection())
        .add_chart({"x/a.jhd", "a.jhd", "a", 5, 3, 1990, 14, 30, "Pune", "India"});
    // write_setting commits by itself, but the chart row needs this: SQLite rolls back what is
    // uncommitted when a connection closes.
    db.connection().commit();
  }
  {
    Database again = open_index_database(dir / DB_NAME);
    // Running it on a finished index must change nothing, and the setting and the chart must
    // outlive it.
    create_db_tables(again);
    EXPECT_EQ(read_setting(again, JHORA_PATH_KEY), "/opt/jhora.exe");
    EXPECT_EQ(single_int(again, "SELECT count(*) FROM charts"), 1);
  }
  TempDir other;
  Database fresh = open_index_database(other / DB_NAME);
  create_db_tables(fresh);
  EXPECT_EQ(read_setting(fresh, JHORA_PATH_KEY), std::nullopt);
  EXPECT_EQ(single_int(fresh, "SELECT count(*) FROM charts"), 0);
}

TEST(IndexDatabase, WritingASettingTwiceKeepsOneRowWithTheSecondValueCommitted) {
  TempDir dir;
  Database db = open_index_database(dir / DB_NAME);
  create_db_tables(db);
  EXPECT_EQ(read_setting(db, JHORA_PATH_KEY), std::nullopt);
  write_setting(db, JHORA_PATH_KEY, "C:\\first\\jhora.exe");
  write_setting(db, JHORA_PATH_KEY, "C:\\second\\jhora.exe");
  write_setting(db, DEFAULT_FOLDER_KEY, "charts");
  EXPECT_FALSE(db.connection().in_transaction());

  // Another connection sees the values: each write was committed at once.
  Database reader = open_index_database(dir / DB_NAME);
  EXPECT_EQ(read_setting(reader, JHORA_PATH_KEY), "C:\\second\\jhora.exe");
  EXPECT_EQ(read_setting(reader, DEFAULT_FOLDER_KEY), "charts");
  // Reading the key would look right even with two rows, so the rows are counted.
  EXPECT_EQ(single_int(reader, "SELECT count(*) FROM app_config WHERE key = 'jhora_path'"), 1);
}

TEST(IndexDatabase, ChangesOpenATransactionThatOnlyCommitEnds) {
  TempDir dir;
  Database db = open_index_database(dir / DB_NAME);
  create_db_tables(db);
  // Opened after the tables were committed, so it can query charts from the start.
  Database other = open_index_database(dir / DB_NAME);
  sqlite::Connection& sql = db.connection();

  sqlite::Statement insert = sql.prepare("INSERT INTO charts (filename, fullpath) VALUES (?, ?)");
  insert.bind(1, std::string_view("a.jhd")).bind(2, std::string_view("f/a.jhd"));
  // step() tells whether there is a row to read, and an INSERT has none: false here means done,
  // not failed.
  EXPECT_FALSE(insert.step());
  EXPECT_TRUE(sql.in_transaction());
  // The writing connection sees its own pending row, while the other still reads the last
  // committed state: 1 against 0.
  EXPECT_EQ(single_int(db, "SELECT count(*) FROM charts"), 1);
  EXPECT_EQ(single_int(other, "SELECT count(*) FROM charts"), 0);

  // Reading does not end it.
  read_setting(db, JHORA_PATH_KEY);
  EXPECT_TRUE(sql.in_transaction());

  sql.commit();
  EXPECT_FALSE(sql.in_transaction());
  EXPECT_EQ(single_int(other, "SELECT count(*) FROM charts"), 1);
}

// SQLite binds NULL when it is handed a null pointer as text, and that is what a default
// string_view holds. A NULL would make typeof say "null" and the length NULL.
TEST(IndexDatabase, AnEmptyTextOrBlobIsBoundAsEmptyNeverAsNull) {
  TempDir dir;
  Database db = open_index_database(dir / DB_NAME);
  // A default view points nowhere, a view of "" somewhere: both are empty.
  for (const std::string_view empty : {std::string_view(), std::string_view("")}) {
    // ?1 appears twice but is one parameter, so two bindings fill all three expressions.
    sqlite::Statement kinds = db.connection().prepare("SELECT typeof(?1), typeof(?2), length(?1)");
    kinds.bind(1, empty).bind_blob(2, empty);
    ASSERT_TRUE(kinds.step());
    EXPECT_EQ(kinds.column_text(0), "text");
    EXPECT_EQ(kinds.column_text(1), "blob");
    EXPECT_EQ(kinds.column_int(2), 0);
  }
}

TEST(IndexDatabase, AStatementMeetingAnotherConnectionsLockFailsWithSqlitesText) {
  TempDir dir;
  Database db = open_index_database(dir / DB_NAME);
  create_db_tables(db);
  // holds the lock
  db.connection().exec("INSERT INTO charts (filename, fullpath) VALUES ('a.jhd', 'f/a.jhd')");

  // With 50 ms the write fails quickly; the default would hold the test up for five seconds.
  Database impatient(dir / DB_NAME, 50);
  try {
    write_setting(impatient, JHORA_PATH_KEY, "x");
    FAIL() << "the write went through a held lock";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos) << e.what();
  }
  db.connection().commit();
  // The same connection tries again, which shows that a failed write leaves it usable once the
  // lock is gone.
  write_setting(impatient, JHORA_PATH_KEY, "x");
  EXPECT_EQ(read_setting(db, JHORA_PATH_KEY), "x");
}

TEST(IndexDatabase, AFileThatIsNoDatabaseOrCannotBeCreatedFails) {
  TempDir dir;
  EXPECT_THROW(open_index_database(dir / "missing-folder/jhd_index.db"), Error);
  testing::write_file(dir / "junk.db", std::string(4096, 'x'));
  // Opening succeeds because SQLite doesn't read the file until a statement needs it. The bad
  // content shows in the first query of create_db_tables.
  Database junk = open_index_database(dir / "junk.db");
  EXPECT_THROW(create_db_tables(junk), Error);
}

// Another program's database, and what is no file at all, are refused before
// anything in them or beside them changes.
TEST(IndexDatabase, AForeignDatabaseOrADeviceIsRefusedUnchanged) {
  TempDir dir;
  const std::string other = dir / "other.db";
  {
    // Made through the bare connection, so that nothing of the index's own tables gets into the
    // file.
    sqlite::Connection foreign(other, 0);
    foreign.exec("CREATE TABLE customers (name TEXT); INSERT INTO customers VALUES ('Asha')");
    foreign.commit();
  }
  // The whole file is compared byte by byte later, so even a changed header would be noticed.
  const std::string before = testing::read_file(other);
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "to read" : "to index");
    try {
      if (read_only) {
        open_index_database_to_read(other);
      } else {
        Database db = open_index_database(other);
        create_db_tables(db);
      }
      ADD_FAILURE() << "opened as an index";
    } catch (const NotAnIndex& refused) {
      // The message names the file by its absolute path, as the connection reports it.
      EXPECT_EQ(std::string(refused.what()), std::filesystem::absolute(other).string() +
                                                 " is not an Orvanel index: nothing was changed.");
    }
    EXPECT_EQ(testing::read_file(other), before);
    EXPECT_FALSE(std::filesystem::exists(other + "-journal"));
  }
  // An empty database is no one's yet: it becomes an index.
  Database empty = open_index_database(dir / "empty.db");
  // With no tables at all, refuse_foreign counts 0 and lets the file through.
  EXPECT_NO_THROW(create_db_tables(empty));

  for (const std::string& device :
       {std::string("/dev/null"), std::string("/dev/full"), dir.str()}) {
    SCOPED_TRACE(device);
    try {
      open_index_database(device);
      ADD_FAILURE() << "opened";
    } catch (const Error& refused) {
      // The folder and the devices get different wording, so only the shared ending is compared.
      EXPECT_TRUE(std::string(refused.what()).ends_with(": nothing was changed."))
          << refused.what();
    }
    EXPECT_THROW(open_index_database_to_read(device), Error);
    EXPECT_FALSE(std::filesystem::exists(device + "-journal"));
  }
}

TEST(IndexDatabase, AnIndexOpenedToReadNeverChangesAndRollsBackWhatACrashLeft) {
  TempDir dir;
  const std::string path = dir / DB_NAME;
  {
    Database db = open_index_database(path);
    create_db_tables(db);
    write_setting(db, JHORA_PATH_KEY, "kept");
  }
  const auto stamp = file_stamp(path);
  {
    Database db = open_index_database_to_read(path);
    EXPECT_EQ(read_setting(db, JHORA_PATH_KEY), "kept");
    // The connection is read-only, so SQLite itself refuses the write.
    EXPECT_THROW(write_setting(db, JHORA_PATH_KEY, "changed"), Error);
  }
  EXPECT_EQ(file_stamp(path), stamp);
  // Counts the entries of the folder: the index alone, with no journal or other file left beside
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);

  // A writer that died in the middle of its commit leaves a journal.
  std::fflush(nullptr);
  // A child process plays the crash, since its death can leave the file half written without
  // ending the test. The earlier connections are closed by now and the child opens its own: an
  // SQLite connection must not be carried across a fork.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Database db = open_index_database(path);
    // With room for one page in the cache, SQLite has to write changed pages into the database
    // before the commit. The file then really holds unfinished changes that need the journal to
    // undo.
    db.connection().exec("PRAGMA cache_size = 1");
    // These rows are committed one by one and fill many pages, so that the DELETE below has more
    // to change than the cache can hold.
    for (int i = 0; i < 200; ++i)
      write_setting(db, "padding" + std::to_string(i), std::string(3000, 'x'));
    db.connection().exec("DELETE FROM app_config");
    db.connection().exec("INSERT INTO app_config VALUES ('padding', '" + std::string(3000, 'y') +
                         "')");
    ::_exit(0);  // without a commit or a rollback
  }
  int status = 0;
  // The child must be gone before the index is opened again: while its locks last, SQLite takes
  // the journal for one in use and not for a leftover.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
  // The first attempt inside meets the journal, a connection that may write rolls it back, and the
  // second attempt reads the restored index.
  Database db = open_index_database_to_read(path);
  EXPECT_EQ(read_setting(db, JHORA_PATH_KEY), "kept");
  // The 200 padding rows and the "kept" setting are back, and the uncommitted row 'padding' is
  // gone: 201.
  EXPECT_EQ(single_int(db, "SELECT count(*) FROM app_config"), 201);
}

// A window reading the index keeps a pass from saving: the text says who.
TEST(IndexDatabase, APassKeptFromSavingByAReaderSaysAnotherWindowHasTheIndex) {
  TempDir dir;
  testing::write_file(dir / "lib/a.jhd", testing::chart_text(1, 2, 1990, "1"));
  // A short timeout, because the pass is meant to run into the reader's lock.
  Database db(dir / DB_NAME, 100);
  create_db_tables(db);
  Database reader(dir / DB_NAME);
  // A plain BEGIN takes no lock yet. The first step of the SELECT takes the shared one, and the
  // open transaction then holds it, which keeps a writer from completing its commit.
  reader.connection().exec("BEGIN");
  sqlite::Statement reading = reader.connection().prepare("SELECT count(*) FROM charts");
  ASSERT_TRUE(reading.step());
  try {
    run_indexing_pass(db, dir / "lib", false);
    ADD_FAILURE() << "saved";
  } catch (const IndexNotSaved& refused) {
    EXPECT_NE(std::string(refused.what()).find("in use by another Orvanel window"),
              std::string::npos)
        << refused.what();
  }
  // The query is ended before its transaction. After the rollback the lock is free, and the same
  // connection can run the pass it was refused before.
  reading.reset();
  reader.connection().rollback();
  EXPECT_EQ(testing::totals(run_indexing_pass(db, dir / "lib", false)), (testing::Totals{1, 1, 0}));
}

// A file that is not a database, or one whose pages are damaged, fails with
// its own error type; one that merely can't be opened does not.
TEST(IndexDatabase, ADamagedFileIsToldApartFromOtherFailures) {
  TempDir dir;
  try {
    open_index_database(dir / "missing-folder/jhd_index.db");
    // DamagedDatabase derives from Error, so it has to be caught first; the plain Error is the
    // expected outcome and needs no check.
    ADD_FAILURE() << "a file in a missing folder opened";
  } catch (const DamagedDatabase& e) {
    ADD_FAILURE() << "not damaged, just not there: " << e.what();
  } catch (const Error&) {
  }

  testing::write_file(dir / "text.db", "Not a database, just a text file that was renamed.\n");
  Database text = open_index_database(dir / "text.db");
  EXPECT_THROW(create_db_tables(text), DamagedDatabase);

  // A real index whose table pages were overwritten.
  {
    Database db = open_index_database(dir / "cut.db");
    create_db_tables(db);
    for (int i = 0; i < 200; ++i)
      write_setting(db, "key" + std::to_string(i), std::string(100, 'v'));
  }
  {
    std::fstream file(dir / "cut.db", std::ios::binary | std::ios::in | std::ios::out);
    // Starts at byte 4096 and ends at 12288. The file header stays intact, so it still opens as a
    // database, and with pages of 4096 bytes it is the second and third that are ruined.
    file.seekp(4096);
    const std::string garbage(8192, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  Database cut = open_index_database(dir / "cut.db");
  // Which step first touches a ruined page depends on how SQLite laid out the file, so the layout
  // check, the reads of all the keys and a search stand together and any of them may throw.
  EXPECT_THROW(
      {
        create_db_tables(cut);
        for (int i = 0; i < 200; ++i) read_setting(cut, "key" + std::to_string(i));
        search(cut, {});
      },
      DamagedDatabase);
}

TEST(IndexDatabase, ADamagedFileIsSetAsideUnderANameThatSaysWhyAndWhen) {
  TempDir dir;
  const std::string path = dir / DB_NAME;
  const std::string junk = "Not a database.\n";
  testing::write_file(path, junk);
  testing::write_file(path + "-journal", "stale journal");
  const std::string before = dir / "jhd_index.damaged-";

  const std::string aside = set_aside_damaged_database(path);
  EXPECT_TRUE(aside.starts_with(before)) << aside;
  EXPECT_TRUE(aside.ends_with(".db")) << aside;
  // The date and time: "2025-03-05-143000".
  const std::string stamp = aside.substr(before.size(), aside.size() - before.size() - 3);
  EXPECT_EQ(stamp.size(), 17u) << stamp;
  // Three dashes, two within the date and one before the time: 4+1+2+1+2+1+6 makes the 17
  // characters.
  EXPECT_EQ(std::count_if(stamp.begin(), stamp.end(), [](char c) { return c == '-'; }), 3) << stamp;
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  EXPECT_EQ(testing::read_file(aside), junk);
  EXPECT_TRUE(std::filesystem::exists(aside + "-journal"));

  // A new index starts where the old one was.
  Database fresh = open_index_database(path);
  // Would fail if the old journal were still beside the path or the junk still in it.
  create_db_tables(fresh);
  EXPECT_EQ(search(fresh, {}), std::vector<SearchRow>{});

  // A second one set aside in the same second gets a name of its own.
  testing::write_file(dir / "again.db", junk);
  const std::string first = set_aside_damaged_database(dir / "again.db");
  testing::write_file(dir / "again.db", junk);
  const std::string second = set_aside_damaged_database(dir / "again.db");
  // Holds even if the clock moves on between the two calls: the names then differ by their stamps,
  // and otherwise by the "-2".
  EXPECT_NE(first, second);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));

  // Renaming a file that isn't there fails, and that must reach the caller as an Error.
  EXPECT_THROW(set_aside_damaged_database(dir / "gone.db"), Error);
}

TEST(IndexDatabase, FullTextQueryFindsAWordOfTheFolderName) {
  TempDir dir;
  Database db = open_index_database(dir / DB_NAME);
  create_db_tables(db);
  RowWriter(db.connection()).add_note("library/Clients2024/ravi.jhd", "met in March");
  db.connection().commit();
  // The default tokenizer of fts5 splits the path at the slashes and the dot and ignores case,
  // while letters and digits stay together: "Clients2024" is one word, found as 'clients2024'. The
  // note's own text doesn't contain it, so the match comes from the path.
  EXPECT_EQ(
      column_strings(db, "SELECT fullpath FROM notes_fts WHERE notes_fts MATCH 'clients2024'"),
      std::vector<std::string>{"library/Clients2024/ravi.jhd"});
}

}  // namespace
}  // namespace orvanel
