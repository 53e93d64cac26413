// The window's paths between Qt and the libraries, with names in other
// scripts: also built for Windows and run under Wine (docs/windows.md),
// where the local 8-bit code page is not UTF-8.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "app/common/qt_platform.h"
#include "base/file_system.h"
#include "base/system_path.h"

namespace orvanel {
namespace {

// A library as an astrologer in India keeps it: the folder, a subfolder and
// charts in Devanagari, Tamil and accented Latin.
const std::vector<QString> FOLDERS = {
    QStringLiteral("Kundli ज्योतिष"),
    QStringLiteral("Kundli ज्योतिष/José"),
    QStringLiteral("ஜாதகம் Łódź"),
};
const std::vector<QString> CHARTS = {
    QStringLiteral("राम शर्मा.jhd"),
    QStringLiteral("Łódź.jhd"),
    QStringLiteral("முருகன் & சீதா.jhd"),
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

TEST(PlatformPaths, QtAndTheLibrariesReachTheSameFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& folder_name : FOLDERS) {
    const QString folder = dir.path() + QLatin1Char('/') + folder_name;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& chart : CHARTS) {
      SCOPED_TRACE((folder_name + QLatin1Char('/') + chart).toStdString());
      const QString path = folder + QLatin1Char('/') + chart;
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(chart.toUtf8());
      file.close();

      // What a dialog gives reaches the file through the file layer, in
      // UTF-8 and the system's own separators, as the command line stores it.
      const std::string to_library = path_to_std(path);
      EXPECT_EQ(to_library, native(path).toStdString());
      EXPECT_EQ(InputFile(to_library).read_rest(), chart.toStdString());
      EXPECT_EQ(utf8_path(filesystem_path(to_library).filename()), chart.toStdString());
      EXPECT_EQ(path_from_std(to_library), native(path));
    }

    // What the folder walk finds shows in the window and opens again in Qt.
    const std::string listed_folder = path_to_std(folder);
    FolderListing listing(listed_folder);
    ASSERT_TRUE(listing.is_open());
    std::vector<QString> found;
    while (const std::optional<FolderEntry> entry = listing.next()) {
      if (entry->kind != EntryKind::FILE) continue;
      const std::string listed =
          listed_folder + QDir::separator().toLatin1() + std::string(entry->name);
      const QString shown = path_from_std(listed);
      EXPECT_TRUE(QFileInfo(shown).isFile()) << listed;
      found.push_back(QFileInfo(shown).fileName());
    }
    std::sort(found.begin(), found.end());
    std::vector<QString> expected = CHARTS;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

TEST(PlatformPaths, NamesThatAreNoPlainUnicodeKeepTheirForm) {
#ifdef Q_OS_WIN
  EXPECT_EQ(path_to_std(QStringLiteral("C:/Users/राम/Charts/boy.jhd")),
            "C:\\Users\\\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE\\Charts\\boy.jhd");
  // Windows allows a lone surrogate in a name; the file layer writes it in
  // three bytes, and the window gives the same name back.
  const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.jhd");
  EXPECT_EQ(path_to_std(lone),
            "a\xED\xA0\x80"
            "b.jhd");
  EXPECT_EQ(path_from_std(path_to_std(lone)), lone);
#else
  EXPECT_EQ(path_to_std(QStringLiteral("/home/राम/Charts/boy.jhd")),
            "/home/\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE/Charts/boy.jhd");
#endif
  // Bytes that are no UTF-8 never stop the window: they show as U+FFFD.
  EXPECT_EQ(path_from_std("bad \xFF.jhd"), QStringLiteral("bad \uFFFD.jhd"));
}

}  // namespace
}  // namespace orvanel
