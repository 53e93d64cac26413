/*
 * Exercises the file layer against real files in a temporary folder: reading, stat calls,
 * whole-file replacement, creation of new files, folder listings, path spelling and file identity.
 * Tests build their folder through the testing helpers, call the layer, then check the result by a
 * second route, such as std::filesystem's own listing or a fresh read. NAMES feeds the same
 * multi-script file names to several tests, so an encoding slip shows in more than one operation.
 * Platform branches cover what only one system has: pipes, links, modes and locks on POSIX, device
 * names, drive letters and lone surrogates on Windows.
 */
#include "base/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/system_path.h"
#include "testing/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#endif

namespace orvanel {
namespace {

using testing::child;
using testing::make_folder;
using testing::TempDir;
using testing::write_file;

// Names in several scripts, as an astrologer's library holds them.
const std::vector<std::string> NAMES = {
    "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE \xE0\xA4\xB6\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAE\xE0"
    "\xA4\xBE.jhd",                                       // राम शर्मा
    "Jos\xC3\xA9 Mar\xC3\xAD\xC3\xA3 M\xC3\xBCller.jhd",  // José Maríã Müller
    "\xC3\x85se \xC3\x98stb\xC3\xB8.JHD",                 // Åse Østbø
    "moon \xF0\x9F\x8C\x99 chart.jhd",
    "plain.txt",
};

// Reads up to chunk bytes at a time until read() gives 0, the end of the file. A failed read gives
// nullopt instead: it is recorded as a test failure and the bytes gathered so far are returned, so
// the caller's comparison still runs.
std::string read_all(InputFile& file, std::size_t chunk) {
  std::string out;
  std::string buffer(chunk, '\0');
  for (;;) {
    const std::optional<std::size_t> got = file.read(buffer.data(), buffer.size());
    if (!got) ADD_FAILURE() << file.error().message();
    if (!got || *got == 0) return out;
    // Only the first *got bytes are fresh. After a short read the rest of the buffer still holds
    // bytes of the previous chunk.
    out.append(buffer, 0, *got);
  }
}

// Every entry of a listing, with its kind.
std::vector<std::pair<std::string, EntryKind>> entries_of(const std::string& folder) {
  // The pairs hold strings of their own, so the result outlives both the entry and the listing it
  // came from.
  std::vector<std::pair<std::string, EntryKind>> entries;
  // A folder that can't be listed gives an empty result rather than a failure, as next() then
  // returns nothing at once.
  FolderListing listing(folder);
  while (const std::optional<FolderEntry> entry = listing.next())
    entries.emplace_back(entry->name, entry->kind);
  return entries;
}

// The order the system's own listing gives, read without the file layer.
std::vector<std::string> system_order(const std::string& folder) {
  // std::filesystem leaves out "." and "..", and its iterator throws when the folder can't be
  // opened, so a wrong path fails the test instead of passing as an empty folder.
  std::vector<std::string> names;
#ifdef _WIN32
  for (const auto& entry : std::filesystem::directory_iterator(testing::wide(folder))) {
    names.push_back(testing::narrow(entry.path().filename().wstring()));
  }
#else
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
#endif
  return names;
}

// A folder holding near.jhd and "linked", a link to a folder that holds
// far.jhd. Wine can make neither junctions nor symbolic links, but shows a
// Linux link to a folder as one: the Windows build prepares such a tree and
// names it in ORVANEL_FOLDER_LINK_TREE.
std::string linked_tree(const TempDir& dir) {
  // The target lies beside library, not inside it, so far.jhd can be reached from library only
  // through the link.
  make_folder(dir / "elsewhere");
  write_file(child(dir / "elsewhere", "far.jhd"), "far");
  make_folder(dir / "library");
  write_file(child(dir / "library", "near.jhd"), "near");
  if (testing::make_folder_link(child(dir / "library", "linked"), dir / "elsewhere")) {
    return dir / "library";
  }
  const char* prepared = std::getenv("ORVANEL_FOLDER_LINK_TREE");
  // A variable set to nothing counts as unset. The empty string returned below tells the caller
  // that no link could be had, and the caller must check for it before listing.
  if (prepared != nullptr && *prepared != '\0') return std::string(prepared) + "/library";
  return {};
}

TEST(InputFile, ReadsARegularFileWholeOrInChunks) {
  TempDir dir;
  std::string bytes;
  // The loop stops at the first line that brings the total to 200,000 bytes or more. The \r\n
  // endings would come back altered if the file were read in text mode.
  for (int i = 0; bytes.size() < 200'000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  // The length is spelled out because the text holds a NUL: 3 + 1 + 4 = 8 bytes. Built from the
  // literal alone, the string would end after "nul".
  bytes += std::string("nul\0byte", 8);
  write_file(dir / "big.jhd", bytes);
  write_file(dir / "empty.jhd", "");

  // Chunks of 65,536 bytes need four reads with data, since three reach only 196,608. Chunks of 7
  // split lines anywhere, and the last size takes in the whole file with room to spare.
  for (const std::size_t chunk : {std::size_t{1} << 16, std::size_t{7}, bytes.size() * 2}) {
    InputFile file(dir / "big.jhd");
    ASSERT_EQ(file.result(), OpenResult::OPENED);
    EXPECT_EQ(read_all(file, chunk), bytes) << "chunk " << chunk;
  }
  InputFile whole(dir / "big.jhd");
  EXPECT_EQ(whole.read_rest(), bytes);
  InputFile rest(dir / "big.jhd");
  char head[10];
  // read() and read_rest() share one position: after 10 bytes are taken here, read_rest() starts
  // at offset 10.
  ASSERT_EQ(rest.read(head, sizeof head), 10u);
  EXPECT_EQ(rest.read_rest(), bytes.substr(10));

  InputFile empty(dir / "empty.jhd");
  ASSERT_TRUE(empty.is_open());
  // The end of a file is a successful read of 0 bytes. A failed read would be nullopt, which
  // doesn't equal 0u, so this also shows that an empty file is no error.
  EXPECT_EQ(empty.read(head, sizeof head), 0u);
  EXPECT_EQ(empty.read_rest(), "");
}

TEST(InputFile, ReadsAtMostWhatIsAskedFor) {
  TempDir dir;
  write_file(dir / "note.txt", std::string(1000, 'a') + "tail");
  // The file is 1,004 bytes long. The limits ask for nothing, stop inside the run of a's, match
  // the length exactly, and go past it; for 5,000 both read_rest() and substr() stop at 1,004.
  for (const std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{999}, std::size_t{1004}, std::size_t{5000}}) {
    InputFile file(dir / "note.txt");
    const std::optional<std::string> read = file.read_rest(limit);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::string(1000, 'a') + "tail").substr(0, limit)) << limit;
  }
}

TEST(FileStat, TellsAChangeOfSizeOrTimeAndOnlyForRegularFiles) {
  TempDir dir;
  write_file(dir / "a.jhd", "one");
  const std::optional<FileStat> first = stat_file(dir / "a.jhd");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 3);
  // The whole stat is compared, not just the size: two looks at an untouched file must be equal,
  // or a caller would see a change where there is none.
  EXPECT_EQ(stat_file(dir / "a.jhd"), first);
  // The new text is one byte longer, so the change shows in the size even if both writes carry the
  // same time.
  write_file(dir / "a.jhd", "four");
  EXPECT_EQ(stat_file(dir / "a.jhd")->size, 4);
  EXPECT_EQ(stat_file(dir / "missing.jhd"), std::nullopt);
  make_folder(dir / "folder");
  // A folder gives the same answer as a missing file here. Code that must tell them apart needs
  // stat_path().
  EXPECT_EQ(stat_file(dir / "folder"), std::nullopt);
}

TEST(PathStat, TellsMissingFilesAndFoldersApartAndSeesAChange) {
  TempDir dir;
  EXPECT_EQ(stat_path(dir / "gone").kind, PathKind::MISSING);
  // A missing parent is reported like a missing file, so the caller needn't check the folders
  // above first.
  EXPECT_EQ(stat_path(child(dir / "gone", "below")).kind, PathKind::MISSING);
  EXPECT_EQ(stat_path("").kind, PathKind::MISSING);
  EXPECT_EQ(stat_path(dir.str()).kind, PathKind::FOLDER);
  write_file(dir / "fonts.conf", "one");
  const PathStat first = stat_path(dir / "fonts.conf");
  EXPECT_EQ(first.kind, PathKind::FILE);
  EXPECT_EQ(first.size, 3);
  EXPECT_EQ(stat_path(dir / "fonts.conf"), first);
  write_file(dir / "fonts.conf", "four");
  // The sizes 3 and 4 differ, so the inequality doesn't depend on how finely the system keeps file
  // times.
  EXPECT_NE(stat_path(dir / "fonts.conf"), first);
}

TEST(CreateFolders, MakesEveryMissingFolderAndKeepsOneThatIsThere) {
  TempDir dir;
  // Three folders are missing at this point, cache, orvanel and more, and a single call has to
  // make them from the top down.
  const std::string deep = child(child(dir / "cache", "orvanel"), "more");
  EXPECT_TRUE(create_folders(deep));
  EXPECT_EQ(stat_path(deep).kind, PathKind::FOLDER);
  // Success means that the folder is there afterwards, not that this call made it, so repeating
  // the call does no harm.
  EXPECT_TRUE(create_folders(deep));
  write_file(dir / "file", "x");
  // A regular file in the way is a failure both as the last name and as a parent, and so is an
  // empty path.
  EXPECT_FALSE(create_folders(dir / "file"));
  EXPECT_FALSE(create_folders(child(dir / "file", "below")));
  EXPECT_FALSE(create_folders(""));
}

TEST(FileReplacement, WritesANewFileOrReplacesAnOldOneWhole) {
  TempDir dir;
  // Closed before the next write: Windows replaces no file that is open.
  const auto contents = [&] { return InputFile(dir / "report.pdf").read_rest(); };
  replace_file(dir / "report.pdf", "first");
  EXPECT_EQ(contents(), "first");
  replace_file(dir / "report.pdf", "second, longer");
  EXPECT_EQ(contents(), "second, longer");
  EXPECT_EQ(system_order(dir.str()), std::vector<std::string>{"report.pdf"});  // nothing beside
  make_folder(dir / "folder.pdf");
  // A folder is not replaced by a file, and the folder above the target must exist already:
  // replace_file() throws rather than make it.
  EXPECT_THROW(replace_file(dir / "folder.pdf", "x"), Error);
  EXPECT_THROW(replace_file(child(dir / "missing", "a.pdf"), "x"), Error);
}

TEST(FileReplacement, TakesTheBytesInPiecesAndKeepsTheOldFileWhenTheWriterFails) {
  TempDir dir;
  const auto contents = [&] { return InputFile(dir / "ranking.csv").read_rest(); };
  // The writer form hands over a function that can be called many times, and the pieces are joined
  // in call order. An empty piece adds nothing and doesn't end the output.
  replace_file(dir / "ranking.csv", [](const FilePieces& put) {
    put("first");
    put("");
    put(", second");
  });
  EXPECT_EQ(contents(), "first, second");
  // The writer fails after it has already put some bytes. Its exception must reach the caller, the
  // old contents must stay whole, and the listing below shows that no partial file remains.
  EXPECT_THROW(replace_file(dir / "ranking.csv",
                            [](const FilePieces& put) {
                              put("half of it");
                              throw Error("out of charts");
                            }),
               Error);
  EXPECT_EQ(contents(), "first, second");
  EXPECT_EQ(system_order(dir.str()), std::vector<std::string>{"ranking.csv"});
}

TEST(FileReplacement, WritesIntoFoldersAndNamesInEveryScript) {
  TempDir dir;
  for (const std::string& name : NAMES) {
    SCOPED_TRACE(name);
    // The folder is named by what precedes the first dot: "plain.txt" goes into "plain". Searching
    // bytes is sound in UTF-8, where no byte of a multi-byte character can equal a dot.
    const std::string folder = dir / name.substr(0, name.find('.'));
    make_folder(folder);
    const std::string path = child(folder, name);
    // Two writes, because creating a file and replacing one are different cases, and each name has
    // to pass through both.
    replace_file(path, "first");
    replace_file(path, "second");
    EXPECT_EQ(InputFile(path).read_rest(), "second");
    EXPECT_EQ(system_order(folder), std::vector<std::string>{name});
  }
}

// A path in UTF-8 reaches std::filesystem and the narrow names of C
// libraries as the same file, never through the ANSI code page.
TEST(SystemPath, EveryScriptReachesTheSameFile) {
  TempDir dir;
  for (const std::string& name : NAMES) {
    SCOPED_TRACE(name);
    const std::string folder = dir / ("Kundli " + name.substr(0, name.find('.')));
    make_folder(folder);
    const std::string path = child(folder, name);
    write_file(path, "chart");

    const std::filesystem::path as_path = filesystem_path(path);
    // The round trip must give back the very same bytes, and the split into parent and name below
    // must fall at the right separator whatever the script.
    EXPECT_EQ(utf8_path(as_path), path);
    EXPECT_EQ(utf8_path(as_path.filename()), name);
    EXPECT_EQ(utf8_path(as_path.parent_path()), folder);
    std::error_code failed;
    EXPECT_TRUE(std::filesystem::is_regular_file(as_path, failed)) << failed.message();

    // What fontconfig and the Swiss Ephemeris are given opens with fopen,
    // and what they give back is a path the file layer opens.
    for (const std::string& reached : {path, folder}) {
      // The narrow form may be spelled differently from the path given, so it is judged by what it
      // opens and not by comparing text. An empty result means that no narrow spelling exists.
      const std::string narrow = narrow_system_path(reached);
      ASSERT_FALSE(narrow.empty());
      if (reached == path) {
        std::FILE* file = std::fopen(narrow.c_str(), "rb");
        EXPECT_NE(file, nullptr) << narrow;
        if (file != nullptr) std::fclose(file);
        EXPECT_EQ(InputFile(utf8_from_narrow_system_path(narrow)).read_rest(), "chart");
      } else {
        EXPECT_EQ(stat_path(utf8_from_narrow_system_path(narrow)).kind, PathKind::FOLDER);
      }
    }
  }
  const std::string missing = dir / "missing \xE0\xA4\xB0.jhd";
#ifdef _WIN32
  // No short form of what is not there, and the code page can't spell it.
  EXPECT_EQ(narrow_system_path(missing), ::GetACP() == CP_UTF8 ? missing : std::string());
#else
  EXPECT_EQ(narrow_system_path(missing), missing);
#endif
#ifdef _WIN32
  // A lone surrogate, which Windows allows in a name, comes back whole.
  const std::string surrogate =
      "a\xED\xA0\x80"
      "b.jhd";
  // The bytes ED A0 80 spell the single unit D800, which strict UTF-8 forbids. The literals are
  // split before "b" because a hex escape would otherwise take that letter as another digit.
  EXPECT_EQ(utf8_path(filesystem_path(surrogate)), surrogate);
  EXPECT_EQ(filesystem_path(surrogate).native(), std::wstring(L"a\xD800"
                                                              L"b.jhd"));
#endif
}

#ifndef _WIN32
TEST(FileReplacement, FollowsLinksKeepsTheModeAndRefusesWhatIsNoRegularFile) {
  namespace fs = std::filesystem;
  TempDir dir;
  make_folder(dir / "real");
  write_file(child(dir / "real", "report.pdf"), "old");
  ::chmod(child(dir / "real", "report.pdf").c_str(), 0600);
  // A relative link is resolved from the folder that holds the link, not from the working folder,
  // so this one points at real/report.pdf inside the temporary folder.
  fs::create_symlink("real/report.pdf", dir / "link.pdf");
  replace_file(dir / "link.pdf", "new");
  // Renaming a new file onto the link's own path would have turned the link into a regular file
  // and left the target old. The read below goes to the target directly to show where the bytes
  // went.
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  InputFile through(child(dir / "real", "report.pdf"));
  EXPECT_EQ(through.read_rest(), "new");
  struct stat info {};
  ASSERT_EQ(::stat(child(dir / "real", "report.pdf").c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission bits. A replacement made with
  // default permissions could open a private 0600 file to others.
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // A link to nothing yet: the file is made where it points.
  fs::create_symlink("real/later.pdf", dir / "dangling.pdf");
  replace_file(dir / "dangling.pdf", "made");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.pdf"));
  EXPECT_TRUE(fs::is_regular_file(child(dir / "real", "later.pdf")));

  // Nobody reads from this pipe, and an ordinary open for writing would wait for a reader. The
  // refusal therefore has to come without such an open.
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir / "null.pdf");
  // The three paths are a pipe, a link that leads to a device, and the device itself, so the kind
  // must be checked after links are followed.
  for (const std::string& path : {dir / "pipe.pdf", dir / "null.pdf", std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    try {
      replace_file(path, "pdf");
      ADD_FAILURE() << "written";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos);
    }
  }
  // The refusal must leave what was there in place. With enough rights, a rename over /dev/null
  // would succeed and put a plain file where the device was.
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.pdf"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(dir / "null.pdf"));
}
#endif

TEST(FileReplacement, ARefusedReadOnlyFileIsKeptAndAKilledWritesPartRemoved) {
  TempDir dir;
  write_file(dir / "r.pdf", "kept");
#ifdef _WIN32
  ::SetFileAttributesW(testing::wide(dir / "r.pdf").c_str(), FILE_ATTRIBUTE_READONLY);
#else
  ::chmod((dir / "r.pdf").c_str(), 0444);
#endif
  // On POSIX a rename needs write permission on the folder, not on the file it replaces, so the
  // read-only mode alone would not stop it. The refusal has to come from a check of the file
  // itself.
  try {
    replace_file(dir / "r.pdf", "new");
    ADD_FAILURE() << "replaced";
  } catch (const Error& error) {
    // The slash binds tighter than the plus, so the full path is built first and the sentence is
    // appended to it.
    EXPECT_EQ(std::string(error.what()), dir / "r.pdf" + " is read-only: nothing was written");
  }
  EXPECT_EQ(InputFile(dir / "r.pdf").read_rest(), "kept");

  // Part files a killed write left, of this target and of others.
  write_file(dir / "c.csv.abcdefgh.part", "half");
  // A part file is named after its target, then a dot, eight characters and ".part". With three
  // characters in the middle this one doesn't fit, and it must survive.
  write_file(dir / "c.csv.abc.part", "not one of its names");
  write_file(dir / "d.csv.abcdefgh.part", "another target's");
  replace_file(dir / "c.csv", "whole");
  const std::vector<std::string> left = system_order(dir.str());
  // Folder order differs between file systems, so the names are compared as a set. Only
  // c.csv.abcdefgh.part has gone.
  EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
            (std::set<std::string>{"r.pdf", "c.csv", "c.csv.abc.part", "d.csv.abcdefgh.part"}));
  // The leftover of d.csv outlived the write of c.csv, and goes now that its own target is
  // written. Creating a file clears up just as replacing one does.
  EXPECT_EQ(create_new_file(dir / "d.csv", "new"), CreateResult::CREATED);
  EXPECT_FALSE(path_exists(dir / "d.csv.abcdefgh.part"));
  // An existing file is an ordinary result, not an exception, and its contents stay as they were.
  EXPECT_EQ(create_new_file(dir / "d.csv", "again"), CreateResult::EXISTS);
  EXPECT_EQ(InputFile(dir / "d.csv").read_rest(), "new");
#ifdef _WIN32
  ::SetFileAttributesW(testing::wide(dir / "r.pdf").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST(FileReplacement, ManyNewFilesAreWrittenAsOneAtATimeWouldBe) {
  TempDir dir;
  const std::string other = dir / "other";
  make_folder(other);
  write_file(dir / "taken.jhd", "kept");
  write_file(dir / "a.jhd.abcdefgh.part", "half");          // a killed write's
  write_file(child(other, "b.txt.abcdefgh.part"), "half");  // in the other folder
  write_file(dir / "z.jhd.abcdefgh.part", "another target's");
  // Results come back in the order of the requests. The last entry repeats a.jhd, which the first
  // has made by then, so it gets EXISTS and "A" stays, just as with separate calls.
  const std::vector<CreateResult> made = create_new_files({{dir / "a.jhd", "A"},
                                                           {dir / "taken.jhd", "new"},
                                                           {child(other, "b.txt"), "B"},
                                                           {dir / "a.jhd", "again"}});
  EXPECT_EQ(made, (std::vector<CreateResult>{CreateResult::CREATED, CreateResult::EXISTS,
                                             CreateResult::CREATED, CreateResult::EXISTS}));
  EXPECT_EQ(InputFile(dir / "a.jhd").read_rest(), "A");
  EXPECT_EQ(InputFile(dir / "taken.jhd").read_rest(), "kept");
  EXPECT_EQ(InputFile(child(other, "b.txt")).read_rest(), "B");
  // The leftovers of a.jhd and b.txt are gone from both folders, while that of z.jhd stays because
  // z.jhd is no target of this batch.
  const std::vector<std::string> left = system_order(dir.str());
  EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
            (std::set<std::string>{"a.jhd", "taken.jhd", "other", "z.jhd.abcdefgh.part"}));
  EXPECT_EQ(system_order(other), std::vector<std::string>{"b.txt"});
  EXPECT_TRUE(create_new_files({}).empty());
}

#ifndef _WIN32
// A part file still being written is held by its writer, here another open
// file of this process: it stays.
TEST(FileReplacement, APartFileBeingWrittenIsLeftAlone) {
  TempDir dir;
  // "inflight" has eight letters, so the name fits the pattern of a leftover, and only the lock
  // below can save the file from removal.
  write_file(dir / "r.pdf.inflight.part", "being written");
  const int held = ::open((dir / "r.pdf.inflight.part").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file and not to the process, so another open of the same file
  // in this process still conflicts with it. A process-wide fcntl lock would not show that here.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  replace_file(dir / "r.pdf", "whole");
  EXPECT_TRUE(path_exists(dir / "r.pdf.inflight.part"));
  ::close(held);
  // Closing the descriptor gave up the lock, so the next write of the same target takes the file
  // for a leftover and removes it.
  replace_file(dir / "r.pdf", "again");
  EXPECT_FALSE(path_exists(dir / "r.pdf.inflight.part"));
}
#endif

// One file, one spelling: however a folder or a chart is typed, the same text.
TEST(CanonicalPath, EverySpellingOfAFolderOrAChartIsOne) {
  TempDir dir;
  make_folder(dir / "tree");
  write_file(child(dir / "tree", "boy.jhd"), "x");
  // The temporary folder may itself be reached through a link, so what follows is compared with
  // this resolved text and not with the path the test started from.
  const std::string real = canonical_path(dir / "tree");
  // A canonical path must come back unchanged, or the same file could end up under two spellings
  // after a second pass.
  EXPECT_EQ(canonical_path(real), real);
  const std::string boy = canonical_chart_path(child(real, "boy.jhd"));
  EXPECT_EQ(boy, child(real, "boy.jhd"));
  // The spellings add a trailing separator, a "." in the middle, and a detour through ".." that
  // leads back to the same folder.
  std::vector<std::string> spellings = {
      dir / "tree",
      dir / "tree" + std::string(1, testing::SEPARATOR),
      child(child(dir.str(), "."), "tree"),
      child(child(child(dir / "tree", ".."), "."), "tree"),
  };
#ifdef _WIN32
  // The result starts with an upper-case drive letter, a colon and a backslash, which also rules
  // out a "\\?\" prefix.
  EXPECT_TRUE(real.size() > 3 && real[0] >= 'A' && real[0] <= 'Z' && real.substr(1, 2) == ":\\")
      << real;
  EXPECT_EQ(real.find('/'), std::string::npos) << real;
  // The window's spelling, with forward slashes, a lower-case drive, other case.
  std::string forward = dir / "tree";
  std::replace(forward.begin(), forward.end(), '\\', '/');
  spellings.push_back(forward);
  std::string lower = dir / "TREE";
  lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
  spellings.push_back(lower);
  spellings.push_back(dir.str() + "/tree");
#else
  EXPECT_TRUE(real.starts_with('/')) << real;
  // A link to the folder, and the folder named from the working folder.
  ASSERT_TRUE(testing::make_folder_link(dir / "link", dir / "tree"));
  spellings.push_back(dir / "link");
  // The working folder belongs to the whole process. It is put back below so that later tests
  // don't start inside a folder that is about to be deleted; keep fatal assertions out of the
  // lines between.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(canonical_path("tree"), real);
  EXPECT_EQ(canonical_path("./tree/"), real);
  EXPECT_EQ(canonical_chart_path("tree/boy.jhd"), boy);
  EXPECT_EQ(canonical_chart_path("./tree/../tree/boy.jhd"), boy);
  std::filesystem::current_path(dir / "tree");
  EXPECT_EQ(canonical_chart_path("boy.jhd"), boy);
  std::filesystem::current_path(previous);
  // A link to a chart is a chart of its own name; its real path is the target's.
  ASSERT_EQ(::symlink("boy.jhd", child(dir / "tree", "alias.jhd").c_str()), 0);
  // canonical_chart_path() resolves the folder but keeps the last name, so link/alias.jhd becomes
  // tree/alias.jhd. canonical_path() follows the last name too and arrives at boy.jhd.
  EXPECT_EQ(canonical_chart_path(child(dir / "link", "alias.jhd")), child(real, "alias.jhd"));
  EXPECT_EQ(canonical_path(child(dir / "link", "alias.jhd")), boy);
#endif
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(canonical_path(spelling), real);
    EXPECT_EQ(canonical_chart_path(child(spelling, "boy.jhd")), boy);
    // A chart that is gone keeps its name after its folder's one spelling.
    EXPECT_EQ(canonical_chart_path(child(spelling, "gone.jhd")), child(real, "gone.jhd"));
    // Where the end of a path doesn't exist, the part that does is resolved and the missing names
    // are appended as they were typed, here two of them.
    EXPECT_EQ(canonical_path(child(child(spelling, "missing"), "gone.jhd")),
              child(child(real, "missing"), "gone.jhd"));
  }
  EXPECT_EQ(canonical_path(""), "");
}

TEST(InputFile, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  make_folder(dir / "folder.jhd");
  write_file(dir / "file.jhd", "x");
  struct Case {
    std::string path;
    OpenResult expected;
  };
  std::vector<Case> cases = {
      {dir / "folder.jhd", OpenResult::FOLDER},
      {dir / "missing.jhd", OpenResult::MISSING},
      {child(dir / "missing", "a.jhd"), OpenResult::MISSING},
      {child(dir / "file.jhd", "a.jhd"), OpenResult::MISSING},  // a file as a folder
      {"", OpenResult::MISSING},
  };
#ifdef _WIN32
  // A pipe that a server holds open, waiting: opening it must not wait.
  const std::string pipe = "\\\\.\\pipe\\orvanel-test-" + std::to_string(::GetCurrentProcessId());
  const HANDLE server = ::CreateNamedPipeW(testing::wide(pipe).c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  cases.push_back({pipe, OpenResult::NOT_A_FILE});
  cases.push_back({"\\\\.\\NUL", OpenResult::NOT_A_FILE});
#else
  ASSERT_EQ(::mkfifo((dir / "pipe.jhd").c_str(), 0600), 0);  // nobody writes: must not block
  cases.push_back({dir / "pipe.jhd", OpenResult::NOT_A_FILE});
  cases.push_back({"/dev/null", OpenResult::NOT_A_FILE});
#endif
  for (const Case& c : cases) {
    InputFile file(c.path);
    EXPECT_EQ(file.result(), c.expected) << c.path;
    EXPECT_FALSE(file.is_open()) << c.path;
    // Only a missing file is required to carry a system error. For a folder or a device the result
    // itself is the answer, and error() is left unchecked.
    if (c.expected == OpenResult::MISSING) {
      EXPECT_TRUE(file.error()) << c.path;
    }
  }
#ifdef _WIN32
  ::CloseHandle(server);
#endif
}

TEST(InputFile, NamesInEveryScriptAndPathsBeyond260Characters) {
  TempDir dir;
  std::string deep = dir.str();
  // Each level with its separator adds 32 bytes but only 24 UTF-16 units, the units in which
  // Windows counts its limit of 260. Stopping at 400 bytes leaves room for that difference.
  while (deep.size() < 400) {
    deep = child(deep, "\xE0\xA4\xB5\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xB7 folder of the year");
    make_folder(deep);
  }
  for (const std::string& folder : {dir.str(), deep}) {
    for (const std::string& name : NAMES) write_file(child(folder, name), "chart " + name);
    for (const std::string& name : NAMES) {
      InputFile file(child(folder, name));
      ASSERT_EQ(file.result(), OpenResult::OPENED) << file.error().message() << " " << name;
      EXPECT_EQ(file.read_rest(), "chart " + name);
      EXPECT_TRUE(path_exists(child(folder, name)));
    }
    std::set<std::string> listed;
    FolderListing listing(folder);
    ASSERT_TRUE(listing.is_open()) << folder.size();
    while (const std::optional<FolderEntry> entry = listing.next()) {
      // The short folder also holds the first of the nested folders, which is not one of NAMES and
      // must not be opened as a file.
      if (entry->kind != EntryKind::FILE) continue;
      listed.emplace(entry->name);
      // Files are opened while the listing is still being walked, so open_file() must not disturb
      // its position.
      InputFile beside = listing.open_file(std::string(entry->name));
      EXPECT_EQ(beside.read_rest(), "chart " + std::string(entry->name));
    }
    EXPECT_EQ(listed, std::set<std::string>(NAMES.begin(), NAMES.end()));
  }
  EXPECT_GT(child(deep, NAMES[0]).size(), 260u);
  EXPECT_TRUE(path_exists(deep));
}

// CON.jhd, NUL.jhd, COM1.jhd and AUX.txt name devices on Windows. Reached in
// "\\?\" form they are plain files, but every other program would reach a
// device through the same path: they are refused like pipes. Elsewhere they
// are ordinary names.
TEST(InputFile, NamesThatWindowsKeepsForDevices) {
  TempDir dir;
  // The lower-case "lpt1" checks that device names are recognised whatever their case.
  const std::vector<std::string> names = {"CON.jhd", "NUL.jhd", "COM1.jhd", "AUX.txt", "lpt1.JHD"};
#ifdef _WIN32
  const OpenResult present = OpenResult::NOT_A_FILE;
#else
  const OpenResult present = OpenResult::OPENED;
#endif
  for (const std::string& name : names) {
    // Before the file is written the name must count as missing on both systems, not as a device
    // that is already there.
    EXPECT_EQ(InputFile(dir / name).result(), OpenResult::MISSING) << name;
    EXPECT_FALSE(path_exists(dir / name)) << name;
    write_file(dir / name, "3\r\n5\r\n1990\r\n");
    EXPECT_EQ(InputFile(dir / name).result(), present) << name;
    // On Windows the two answers differ on purpose: path_exists() says that the name is taken,
    // while opening it is refused.
    EXPECT_TRUE(path_exists(dir / name)) << name;
  }
  FolderListing listing(dir.str());
  std::set<std::string> listed;
  while (const std::optional<FolderEntry> entry = listing.next()) {
    // The listing reports these entries as plain files on both systems, so a caller learns of the
    // refusal only on opening one.
    EXPECT_EQ(entry->kind, EntryKind::FILE) << entry->name;
    listed.emplace(entry->name);
    EXPECT_EQ(listing.open_file(std::string(entry->name)).result(), present) << entry->name;
  }
  EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
}

TEST(FolderListing, ListsInTheSystemsOrderWithKinds) {
  TempDir dir;
  // The names are written in no sorted order and with mixed case, so a listing that sorted them
  // itself could differ from the system's order checked below.
  for (const char* name : {"m.jhd", "b.txt", "y.jhd", "c", "k.JHD", "a"})
    write_file(dir / name, name);
  for (const char* name : {"msub", "bsub", "x.jhd"}) make_folder(dir / name);

  const std::vector<std::pair<std::string, EntryKind>> entries = entries_of(dir.str());
  std::vector<std::string> names;
  for (const auto& [name, kind] : entries) {
    names.push_back(name);
    // x.jhd is a folder with a chart's extension: the kind must come from the file system and not
    // from the name.
    const bool folder = name.ends_with("sub") || name == "x.jhd";
    EXPECT_EQ(kind, folder ? EntryKind::FOLDER : EntryKind::FILE) << name;
  }
  EXPECT_EQ(names, system_order(dir.str()));
  // Six files and three folders make nine.
  EXPECT_EQ(names.size(), 9u);  // neither "." nor ".."

  // A missing folder, a regular file and an empty path all give a listing that isn't open. Calling
  // next() on it is allowed and ends at once.
  for (const std::string& path : {dir / "missing", dir / "m.jhd", std::string()}) {
    FolderListing listing(path);
    EXPECT_FALSE(listing.is_open()) << path;
    EXPECT_EQ(listing.next(), std::nullopt) << path;
  }
}

TEST(FolderListing, LinksToFoldersAreToldApart) {
  TempDir dir;
  const std::string library = linked_tree(dir);
  ASSERT_FALSE(library.empty()) << "no way to make a folder link here";
  std::vector<std::pair<std::string, EntryKind>> expected = {{"linked", EntryKind::FOLDER_LINK},
                                                             {"near.jhd", EntryKind::FILE}};
#ifndef _WIN32
  // A link to a file is a file, and so is a link to nothing.
  ASSERT_EQ(::symlink((dir / "elsewhere/far.jhd").c_str(), (library + "/to-file.jhd").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (library + "/dangling.jhd").c_str()), 0);
  // A pipe is listed as FILE too, since the listing only sets folders and links to folders apart.
  // It is InputFile that refuses it, when it is opened.
  ASSERT_EQ(::mkfifo((library + "/pipe.jhd").c_str(), 0600), 0);
  expected.insert(expected.end(), {{"to-file.jhd", EntryKind::FILE},
                                   {"dangling.jhd", EntryKind::FILE},
                                   {"pipe.jhd", EntryKind::FILE}});
#endif
  std::vector<std::pair<std::string, EntryKind>> entries = entries_of(library);
  // The system's order can't be foretold, so both sides are sorted, by name first and then by
  // kind.
  std::sort(entries.begin(), entries.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
}

TEST(FolderListing, OpensFilesOfTheFolderByName) {
  TempDir dir;
  write_file(dir / "a.jhd", "chart");
  write_file(dir / "a.txt", "note\r\nline two");
  make_folder(dir / "b.txt");
  FolderListing listing(dir.str());
  ASSERT_TRUE(listing.is_open());
  EXPECT_EQ(listing.open_file("a.txt").read_rest(), "note\r\nline two");
  EXPECT_EQ(listing.open_file("b.txt").result(), OpenResult::FOLDER);
  EXPECT_EQ(listing.open_file("c.txt").result(), OpenResult::MISSING);
  // FAILED and not MISSING: the listing itself never opened, so nothing can be said about the
  // file. In the open folder above, an absent name gives MISSING.
  EXPECT_EQ(FolderListing(dir / "missing").open_file("a.txt").result(), OpenResult::FAILED);
}

TEST(FileStamp, GivesSizeTimesAndIdentityInEveryScript) {
  TempDir dir;
  make_folder(dir / "sub");
  // Taken before the files are written, so their times come slightly later. The hour allowed below
  // absorbs that and small clock differences, yet a wrong unit or a count from 1601, as Windows
  // keeps it, would miss by far.
  const auto now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // The files have the same size and contents, so only the pair of device and file number can tell
  // them apart. One pair for each name must be left in the set at the end.
  std::set<std::pair<std::uint64_t, std::uint64_t>> ids;
  for (const std::string& name : NAMES) {
    SCOPED_TRACE(name);
    const std::string path = child(dir / "sub", name);
    write_file(path, "twelve bytes");
    const std::optional<FileStamp> stamp = file_stamp(path);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->size, 12);
    // Nanoseconds since 1970, as the system clock counts them.
    EXPECT_LT(std::abs(stamp->mtime_ns - now_ns), std::int64_t{3600} * 1'000'000'000);
    EXPECT_LT(std::abs(stamp->ctime_ns - now_ns), std::int64_t{3600} * 1'000'000'000);
    // The same file however its path is written.
    const std::optional<FileStamp> again =
        file_stamp(child(child(child(dir / "sub", ".."), "sub"), name));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id, stamp->id);
    ids.insert({stamp->id.device, stamp->id.file});
  }
  EXPECT_EQ(ids.size(), NAMES.size());
  EXPECT_EQ(file_stamp(dir / "missing.jhd"), std::nullopt);
  EXPECT_EQ(file_stamp(child(dir / "missing", "a.jhd")), std::nullopt);
  EXPECT_EQ(file_stamp(""), std::nullopt);
}

}  // namespace
}  // namespace orvanel
