#include "base/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace orvanel {
namespace {

using testing::child;
using testing::make_folder;
using testing::TempDir;
using testing::write_file;

// Runs a whole walk and returns the paths in the order they came, checking at each step that
// path() agrees with folder() and name().
std::vector<std::string> walked(const std::string& top) {
  std::vector<std::string> paths;
  FolderWalk walk(top);
  while (walk.next()) {
    EXPECT_EQ(walk.path(), join_path(walk.folder(), walk.name()));
    paths.push_back(walk.path());
  }
  return paths;
}

std::string name_of(const std::filesystem::directory_entry& entry) {
#ifdef _WIN32
  return testing::narrow(entry.path().filename().wstring());
#else
  return entry.path().filename().string();
#endif
}

// Files of a folder in the system's listing order, then each subfolder with
// all below it, read without the file layer.
void expected_walk(const std::string& folder, std::vector<std::string>& out) {
  std::vector<std::string> subfolders;
#ifdef _WIN32
  const std::filesystem::path native = testing::wide(folder);
#else
  const std::filesystem::path native = folder;
#endif
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(native)) {
    if (entry.is_directory() && !entry.is_symlink()) {
      subfolders.push_back(name_of(entry));
    } else {
      out.push_back(child(folder, name_of(entry)));
    }
  }
  for (const std::string& sub : subfolders) expected_walk(child(folder, sub), out);
}

TEST(FolderWalk, FilesFirstThenEachSubfolderDepthFirstInListingOrder) {
  TempDir dir;
  const std::string root = dir / "library";
  make_folder(root);
  // Enough names that the listing order is unlikely to be sorted.
  for (const char* name : {"m", "b", "y", "c", "k", "a"}) {
    const std::string sub = child(root, std::string(name) + "sub");
    write_file(child(root, std::string(name) + ".jhd"), "chart");
    make_folder(sub);
    write_file(child(sub, std::string(name) + "1.jhd"), "chart");
    make_folder(child(sub, "inner"));
    write_file(child(child(sub, "inner"), std::string(name) + "2.JHD"), "chart");
  }
  make_folder(child(root, "empty"));
  write_file(child(root, "notes-only.txt"), "a note");

  std::vector<std::string> expected;
  expected_walk(root, expected);
  EXPECT_EQ(expected.size(), 19u);
  EXPECT_EQ(walked(root), expected);
}

TEST(FolderWalk, LinksToFoldersAreNotFollowed) {
  TempDir dir;
  make_folder(dir / "elsewhere");
  write_file(child(dir / "elsewhere", "far.jhd"), "far");
  make_folder(dir / "library");
  write_file(child(dir / "library", "near.jhd"), "near");
  std::string library = dir / "library";
  if (!testing::make_folder_link(child(library, "linked"), dir / "elsewhere")) {
    // See linked_tree in the file layer's tests.
    const char* prepared = std::getenv("ORVANEL_FOLDER_LINK_TREE");
    ASSERT_TRUE(prepared != nullptr && *prepared != '\0') << "no way to make a folder link here";
    library = std::string(prepared) + "/library";
  }
  EXPECT_EQ(walked(library), std::vector<std::string>{join_path(library, "near.jhd")});
}

TEST(FolderWalk, AFolderThatCannotBeListedGivesNothing) {
  TempDir dir;
  write_file(dir / "a.jhd", "chart");
  EXPECT_EQ(walked(dir / "missing"), std::vector<std::string>{});
  EXPECT_EQ(walked(dir / "a.jhd"), std::vector<std::string>{});
  EXPECT_EQ(walked(""), std::vector<std::string>{});
}

TEST(FolderWalk, ReachesDeepFoldersAndOpensFilesBesideTheCurrentEntry) {
  TempDir dir;
  const std::string name = "\xE0\xA4\xB8\xE0\xA5\x80\xE0\xA4\xA4\xE0\xA4\xBE \xC3\xA9t\xC3\xA9";
  std::string deep = dir.str();
  while (deep.size() < 320) {
    deep = child(deep, "a folder named for the year " + std::to_string(deep.size()));
    make_folder(deep);
  }
  write_file(child(deep, name + ".jhd"), "chart");
  write_file(child(deep, name + ".txt"), "note beside\r\n");
  write_file(child(deep, "CON.jhd"), "chart");

  FolderWalk walk(dir.str());
  std::vector<std::string> names;
  std::optional<FolderListing::Files> kept;
  while (walk.next()) {
    names.emplace_back(walk.name());
    EXPECT_EQ(walk.folder(), deep);
    if (walk.name() == name + ".jhd") {
      const FolderListing::Files files = walk.folder_files();
      EXPECT_EQ(files.open(name + ".txt").read_rest(), "note beside\r\n");
      EXPECT_EQ(files.open("none.txt").result(), OpenResult::MISSING);
#ifdef _WIN32
      EXPECT_EQ(files.open("AUX.txt").result(), OpenResult::MISSING);
#endif
      kept = files;
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CON.jhd", name + ".jhd", name + ".txt"}));
  EXPECT_GT(child(deep, name + ".jhd").size(), 260u);

  // The reading threads use a folder after the walk has left it.
  ASSERT_TRUE(kept);
  InputFile chart = kept->open(name + ".jhd");
  EXPECT_EQ(chart.read_rest(), "chart");
  const PathStat stat = kept->stat(name + ".jhd");
  EXPECT_EQ(stat.kind, PathKind::FILE);
  EXPECT_EQ(stat, stat_path(child(deep, name + ".jhd")));
  ASSERT_TRUE(chart.stat());
  EXPECT_EQ(*chart.stat(), (FileStat{stat.size, stat.mtime_ns}));
  EXPECT_EQ(kept->stat("none.txt").kind, PathKind::MISSING);
}

TEST(FolderWalk, JoinsPathsLikeTheSystem) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
#ifdef _WIN32
      {"C:\\charts", "a.jhd", "C:\\charts\\a.jhd"},
      {"C:\\charts\\", "a.jhd", "C:\\charts\\a.jhd"},
      {"C:/charts", "a.jhd", "C:/charts\\a.jhd"},  // the folder dialog's separators stay
      {"C:/charts/", "a.jhd", "C:/charts/a.jhd"},
      {"C:", "a.jhd", "C:a.jhd"},
      {"\\\\server\\share", "a.jhd", "\\\\server\\share\\a.jhd"},
#else
      {"/charts", "a.jhd", "/charts/a.jhd"},
      {"/charts/", "a.jhd", "/charts/a.jhd"},
      {"lib//sub/..", "a.jhd", "lib//sub/../a.jhd"},  // nothing normalised
      {"/", "a.jhd", "/a.jhd"},
      {"charts\\", "a.jhd", "charts\\/a.jhd"},  // a backslash is part of a name
#endif
      {"", "a.jhd", "a.jhd"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_path(c.folder, c.name), c.joined) << c.folder;
}

}  // namespace
}  // namespace orvanel
