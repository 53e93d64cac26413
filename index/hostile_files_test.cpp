// An indexing pass over a library full of files that no chart program wrote,
// and searches with texts that look like SQL or full-text query syntax in
// every field: no crash, no hang, nothing but the good charts indexed, and
// no search ever changes the index.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "chart/chart_file.h"
#include "index/database.h"
#include "index/indexing.h"
#include "index/search.h"
#include "index/search_fields.h"
#include "index/sqlite.h"
#include "testing/chart_text.h"
#include "testing/child_process.h"
#include "testing/index_contents.h"
#include "testing/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using testing::chart_text;
using testing::integrity;
using testing::TempDir;
using testing::write_file;

constexpr std::size_t MB = std::size_t{1} << 20;

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and a
// failure can be repeated.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The result of step() is not looked at, so this suits only queries that give a row whatever the
// table holds, as SELECT count(*) does.
std::int64_t count(Database& db, const std::string& sql) {
  sqlite::Statement query = db.connection().prepare(sql);
  query.step();
  return query.column_int(0);
}

// A set drops order and duplicates: two rows with one file name in different folders would count
// as one, so the libraries written here give each chart a name of its own.
std::set<std::string> names_of(const std::vector<SearchRow>& rows) {
  std::set<std::string> names;
  for (const SearchRow& row : rows) names.insert(row.filename);
  return names;
}

// Names, places and notes that are SQL or full-text query syntax.
struct Tricky {
  const char* name;  // the chart file's name without ".jhd"
  const char* place;
  const char* country;
  const char* note;
};
// The names become real file names, so none may hold a slash. A new entry changes the expected
// total of 4 in the search test, and must not contain the fragments that test expects in one chart
// only, such as "%" in a name.
const Tricky TRICKY[] = {
    {"O'Brien; DROP TABLE charts;--", "St. John's", "Ireland; --",
     "said \"DROP TABLE charts\" twice"},
    {"100%_sure", "50%_off", "a_b", "percent % and under_score _"},
    {"\"quoted\" name", "\"Pune\"", "'India'", "NEAR(marriage 2015) OR * ^start col:on"},
    {"Robert'); DROP TABLE notes_fts;--", "x' OR '1'='1", "\\", "') OR 1=1; -- {fullpath}: x"},
};

// Adds the names to `indexed` rather than replacing it, so a caller can gather them with those of
// other charts. The year 2001 is the one the search loop below fills in.
void write_tricky_charts(const std::string& folder, std::set<std::string>& indexed) {
  for (const Tricky& t : TRICKY) {
    write_file(folder + "/" + t.name + ".jhd", chart_text(7, 8, 2001, "6.5", t.place, t.country));
    write_file(folder + "/" + t.name + ".txt", t.note);
    indexed.insert(std::string(t.name) + ".jhd");
  }
}

class HostileLibrary : public ::testing::Test {
 protected:
  // Fills the sets and the count the test compares with, next to the files they describe. ASSERT_
  // macros only return from this function, so the caller has to check for a fatal failure itself.
  void write_library() {
    const std::string lib = dir_ / "library";
    const std::string good = chart_text(3, 5, 1990, "14.5", "Hyderabad", "India");
    fs::create_directories(lib);

    // Chart files that can't be used: each is counted and fails.
    write_file(lib + "/empty.jhd", "");
    write_file(lib + "/huge.jhd", "");
    // Growing a file with truncate writes no data, so the 200 MB cost almost no time, and the
    // added range reads as NUL bytes.
    ASSERT_EQ(::truncate((lib + "/huge.jhd").c_str(), off_t{200} * MB), 0);  // 200 MB of NUL bytes
    write_file(lib + "/random.jhd", random_bytes(MB, 11));
    // Begins with the same kind of short lines as a good chart, so the trouble comes only at the
    // fifth line, 2 MB long.
    write_file(lib + "/long_line.jhd", "3\n5\n1990\n14.5\n" + std::string(2 * MB, '7') + "\n");
    // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo((lib + "/pipe.jhd").c_str(), 0600), 0);
    // On Linux this opens like a regular file, but reading from its start fails because nothing is
    // mapped at address 0. It stands for an error that comes after a successful open.
    ASSERT_EQ(::symlink("/proc/self/mem", (lib + "/read_fails.jhd").c_str()), 0);
    // The link points to itself, so opening it fails although the folder lists the name.
    ASSERT_EQ(::symlink("loop.jhd", (lib + "/loop.jhd").c_str()), 0);
    // One for each file above: empty, huge, random, long_line, pipe, read_fails and loop. Adding
    // or removing one means changing this number.
    unusable_charts_ = 7;

    // Charts that are fine however odd the file around them.
    write_file(lib + "/chart_then_200mb.jhd", good);
    // The good chart text stays at the front and NUL bytes follow it, so the chart has to be taken
    // from the start of the file.
    ASSERT_EQ(::truncate((lib + "/chart_then_200mb.jhd").c_str(), off_t{200} * MB), 0);
    write_file(lib + "/nul_place.jhd",
               chart_text(3, 5, 1990, "14.5", std::string("Hyder\0abad", 10), "India"));
    write_file(lib + "/x.jhd/inside.jhd", good);  // a folder named like a chart file is walked into
    indexed_ = {"chart_then_200mb.jhd", "nul_place.jhd", "inside.jhd"};

    // Notes of every kind beside good charts.
    huge_note_.reserve(8 * MB);
    // One round of word0 to word4999 takes 43,890 bytes, so the first MiB holds more than twenty
    // full rounds, while "lastword" comes after 8 MiB and can be found only if the note was read
    // past the limit.
    for (int i = 0; huge_note_.size() < 8 * MB; ++i)
      huge_note_ += "word" + testing::decimal_text(i % 5000) + " ";
    huge_note_ += "lastword";
    // Exactly 1 MiB, the most that is read of a note, so it must not count as cut short.
    binary_note_ = random_bytes(MB, 12);
    for (const auto& [name, note] : std::vector<std::pair<std::string, std::string>>{
             {"huge_note", huge_note_},
             {"binary_note", binary_note_},
             {"invalid_utf8_note", "na\xffme \xc0\xaf bad \xed\xa0\x80 end\r\nline two\rthree"},
             {"nul_note", std::string("before\0after\0", 13)}}) {
      write_file(lib + "/notes/" + name + ".jhd", good);
      write_file(lib + "/notes/" + name + ".txt", note);
      indexed_.insert(name + ".jhd");
    }
    // Notes that exist but can't be read: the chart row stays, the file fails.
    for (const char* name : {"pipe_note", "folder_note", "unreadable_note"}) {
      write_file(lib + "/bad_notes/" + name + ".jhd", good);
      // Kept apart from indexed_ because these charts count as failed and yet have a row that a
      // search finds.
      charts_without_usable_note_.insert(std::string(name) + ".jhd");
    }
    ASSERT_EQ(::mkfifo((lib + "/bad_notes/pipe_note.txt").c_str(), 0600), 0);
    fs::create_directories(lib + "/bad_notes/folder_note.txt");
    ASSERT_EQ(::symlink("/proc/self/mem", (lib + "/bad_notes/unreadable_note.txt").c_str()), 0);
    write_tricky_charts(lib + "/tricky", indexed_);
    // File names that are not UTF-8 or hold a line break are stored as they are.
    for (const std::string name : {"bad\xff\xfe name", "line\nbreak"}) {
      write_file(lib + "/names/" + name + ".jhd", good);
      write_file(lib + "/names/" + name + ".txt", "note of an oddly named chart");
      indexed_.insert(name + ".jhd");
    }
  }

  TempDir dir_;
  std::set<std::string> indexed_;
  std::set<std::string> charts_without_usable_note_;
  long long unusable_charts_ = 0;
  std::string huge_note_;
  std::string binary_note_;
};

TEST_F(HostileLibrary, PassIndexesOnlyTheUsableChartsAndStoresNotesIntact) {
  // Without this wrapper, a fatal failure while writing the files would let the test run on
  // against half a library.
  ASSERT_NO_FATAL_FAILURE(write_library());
  const std::string db_path = dir_ / DB_NAME;
  const std::string lib = dir_ / "library";
  // In a child with a time limit, so that a reader blocking on the pipe or
  // reading a huge file whole fails the test instead of hanging it.
  const testing::ChildOutcome outcome = testing::run_in_child([&] {
    Database db = open_index_database(db_path);
    create_db_tables(db);
    const IndexCounts c = run_indexing_pass(db, lib, false);
    return testing::decimal_text(c.total) + " " + testing::decimal_text(c.indexed) + " " +
           testing::decimal_text(c.failed);
  });
  // The parent opens the index only after this check, when the child is done with it. The counts
  // come back as text because the child's memory is its own.
  ASSERT_TRUE(outcome.finished) << outcome.how << "\n" << outcome.output;
  const long long indexed = static_cast<long long>(indexed_.size());
  const long long failed =
      unusable_charts_ + static_cast<long long>(charts_without_usable_note_.size());
  // With the files above, 13 charts are indexed and 7 + 3 fail, so the child must answer "23 13
  // 10".
  EXPECT_EQ(outcome.output, testing::decimal_text(indexed + failed) + " " +
                                testing::decimal_text(indexed) + " " +
                                testing::decimal_text(failed));

  Database db = open_index_database(db_path);
  EXPECT_EQ(integrity(db), "ok");
  std::set<std::string> expected_rows = indexed_;
  expected_rows.insert(charts_without_usable_note_.begin(), charts_without_usable_note_.end());
  // Empty filters match every row, so this finds the 13 indexed charts and the 3 whose note can't
  // be read, and would show a row left by an unusable file.
  EXPECT_EQ(names_of(search(db, {})), expected_rows);

  sqlite::Statement place =
      db.connection().prepare("SELECT place FROM charts WHERE filename = 'nul_place.jhd'");
  ASSERT_TRUE(place.step());
  EXPECT_EQ(place.column_text(0), std::string("Hyder\0abad", 10));

  const std::string notes = lib + "/notes/";
  const std::optional<std::string> huge = lookup_note(db, notes + "huge_note.jhd");
  // Only its first MiB is read, indexed and shown.
  EXPECT_TRUE(huge && *huge == huge_note_.substr(0, NOTE_TEXT_LIMIT))
      << "the 8 MB note came back as " << (huge ? huge->size() : 0) << " bytes";
  EXPECT_TRUE(note_cut_short(db, notes + "huge_note.jhd"));
  // The limit counts bytes of the file: converted to UTF-8, this note's text is longer than 1 MiB,
  // and it is still complete.
  EXPECT_FALSE(note_cut_short(db, notes + "binary_note.jhd"));
  SearchFilters word;
  word.notes = "lastword";
  EXPECT_TRUE(search(db, word).empty());
  word.notes = "word17";
  EXPECT_EQ(names_of(search(db, word)), std::set<std::string>{"huge_note.jhd"});
  const std::optional<std::string> binary = lookup_note(db, notes + "binary_note.jhd");
  ASSERT_TRUE(binary);
  // Random bytes are not valid UTF-8, so the whole note is taken as Windows-1252 and its line ends
  // become line feeds.
  EXPECT_EQ(*binary, normalize_line_ends(windows_1252_to_utf8(binary_note_)));
  // Lossy decoding leaves valid UTF-8 as it is, so an unchanged text proves the stored one valid.
  EXPECT_EQ(decode_utf8_lossy(*binary), *binary) << "a stored note is not valid UTF-8";
  // One bad sequence makes the whole note Windows-1252: byte FF becomes U+00FF and byte 80 the
  // euro sign, while CR LF and a lone CR each become one line feed.
  EXPECT_EQ(lookup_note(db, notes + "invalid_utf8_note.jhd"),
            "na\u00ffme \u00c0\u00af bad \u00ed\u00a0\u20ac end\nline two\nthree");
  EXPECT_EQ(lookup_note(db, notes + "nul_note.jhd"), std::string("before\0after\0", 13));
  SearchFilters oddly;
  oddly.notes = "oddly";
  EXPECT_EQ(names_of(search(db, oddly)),
            (std::set<std::string>{"bad\xff\xfe name.jhd", "line\nbreak.jhd"}));
  EXPECT_EQ(lookup_note(db, lib + "/names/bad\xff\xfe name.jhd"), "note of an oddly named chart");
  for (const std::string& name : charts_without_usable_note_) {
    // No value at all, which differs from a note that is there but empty.
    EXPECT_EQ(lookup_note(db, lib + "/bad_notes/" + name), std::nullopt) << name;
  }
}

TEST(HostileSearch, TextsThatLookLikeQueriesNeverChangeTheIndex) {
  TempDir dir;
  std::set<std::string> tricky;
  write_tricky_charts(dir / "tricky", tricky);
  Database db = open_index_database(dir / DB_NAME);
  create_db_tables(db);
  EXPECT_EQ(testing::totals(run_indexing_pass(db, dir / "tricky", false)),
            (testing::Totals{4, 4, 0}));
  EXPECT_EQ(names_of(search(db, {})), tricky);
  // Taken before the searches and compared again after them, so a dropped table or a lost row
  // shows up.
  const std::int64_t charts = count(db, "SELECT count(*) FROM charts");
  const std::int64_t notes = count(db, "SELECT count(*) FROM notes_fts");
  ASSERT_EQ(charts, 4);

  // The lengths given to std::string keep the NUL inside "a\0b". The last text is longer than the
  // 50,000 bytes SQLite allows a LIKE pattern by default.
  std::vector<std::string> texts = {"'",
                                    "\"",
                                    ";",
                                    "%",
                                    "_",
                                    "\\",
                                    "--",
                                    "/*",
                                    "*/",
                                    "(",
                                    ")",
                                    "*",
                                    "^",
                                    ":",
                                    "-",
                                    "+",
                                    "{",
                                    "}",
                                    "AND",
                                    "OR",
                                    "NOT",
                                    "NEAR",
                                    "NEAR(a b)",
                                    "\"unclosed",
                                    "x' OR '1'='1",
                                    "'; DROP TABLE charts; --",
                                    "\"; DROP TABLE notes_fts; --",
                                    "1) OR (1=1",
                                    "fullpath:jhd",
                                    "{fullpath note_content}: x",
                                    "note_content:*",
                                    "%' --",
                                    "_%_",
                                    "\xff\xfe",
                                    std::string("a\0b", 3),
                                    std::string(100000, '%')};
  // These texts occur in the index itself, so some searches return rows instead of only coming
  // back empty.
  for (const Tricky& t : TRICKY) {
    texts.push_back(t.name);
    texts.push_back(t.note);
  }
  for (const SearchField& field : SEARCH_FIELDS) {
    for (const std::string& text : texts) {
      SearchFilters f;
      // Sets the one field under test through its member pointer. The lines below fill a field
      // only when it is still empty, so they never replace the text being tried.
      f.*field.member = text;
      f.year_search = f.year_search.empty() ? "2001" : f.year_search;  // so that a month is read
      f.time_to = f.time_to.empty() ? "23:59" : f.time_to;
      f.time_from = f.time_from.empty() ? "00:00" : f.time_from;
      try {
        // What matches is not checked here, only that each row's file name belongs to its own
        // path. An exception other than Error would leave the loop and fail the test.
        for (const SearchRow& row : search(db, f))
          EXPECT_EQ(row.filename, file_name_of(row.fullpath));
      } catch (const Error&) {
        // Refused as no number or no valid full-text query: fine, as long as nothing changed.
      }
    }
  }
  EXPECT_EQ(count(db, "SELECT count(*) FROM charts"), charts);
  EXPECT_EQ(count(db, "SELECT count(*) FROM notes_fts"), notes);
  // A search that began a transaction and left it open would hold up later writes.
  EXPECT_FALSE(db.connection().in_transaction());
  EXPECT_EQ(integrity(db), "ok");

  // The texts are matched as they stand, quotes and semicolons included.
  const auto found = [&](std::string SearchFilters::*field, const std::string& text) {
    SearchFilters f;
    f.*field = text;
    return names_of(search(db, f));
  };
  EXPECT_EQ(found(&SearchFilters::chartname, "O'Brien; DROP TABLE charts;--"),
            std::set<std::string>{"O'Brien; DROP TABLE charts;--.jhd"});
  // Part of a name is enough: the quotes are searched for as characters, not taken as marks around
  // a phrase.
  EXPECT_EQ(found(&SearchFilters::chartname, "\"quoted\""),
            std::set<std::string>{"\"quoted\" name.jhd"});
  EXPECT_EQ(found(&SearchFilters::place, "x' OR '1'='1"),
            std::set<std::string>{"Robert'); DROP TABLE notes_fts;--.jhd"});
  EXPECT_EQ(found(&SearchFilters::country, "; --"),
            std::set<std::string>{"O'Brien; DROP TABLE charts;--.jhd"});
  EXPECT_EQ(found(&SearchFilters::country, "\\"),
            std::set<std::string>{"Robert'); DROP TABLE notes_fts;--.jhd"});
  // % and _ match themselves, not any run or any one character.
  EXPECT_EQ(found(&SearchFilters::chartname, "%"), std::set<std::string>{"100%_sure.jhd"});
  EXPECT_EQ(found(&SearchFilters::chartname, "0%_s"), std::set<std::string>{"100%_sure.jhd"});
  // As a wildcard the percent sign would let this match "100%_sure", where an underscore stands
  // between % and s; taken literally, "0%s" occurs nowhere.
  EXPECT_EQ(found(&SearchFilters::chartname, "0%s").size(), 0u);
  EXPECT_EQ(found(&SearchFilters::place, "50%_off"), std::set<std::string>{"100%_sure.jhd"});
  // With wildcards, _ would stand for the 0 and this would find "50%_off".
  EXPECT_EQ(found(&SearchFilters::place, "5_%off").size(), 0u);
  EXPECT_EQ(found(&SearchFilters::country, "a_b"), std::set<std::string>{"100%_sure.jhd"});
  EXPECT_EQ(found(&SearchFilters::country, "a%b").size(), 0u);
  // A quoted phrase is a full-text query like any other.
  EXPECT_EQ(found(&SearchFilters::notes, "\"DROP TABLE charts\""),
            std::set<std::string>{"O'Brien; DROP TABLE charts;--.jhd"});
  // A broken full-text query is reported as an error and not as an empty result.
  EXPECT_THROW(found(&SearchFilters::notes, "\"unclosed"), Error);
  // The number at the front is not enough: the whole text must be a year.
  EXPECT_THROW(found(&SearchFilters::year_from, "1990; DROP TABLE charts"), Error);
}

}  // namespace
}  // namespace orvanel
