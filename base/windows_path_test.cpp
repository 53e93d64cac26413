/*
 * Holds the path rules to tables of literal text: conversion between UTF-8 and UTF-16, the long
 * form, absoluteness and device names. Conversions are checked as round trips and also against
 * exact units, since two matching mistakes would cancel out in a round trip. The long-form table
 * compares its results after to_utf8, so it leans on the conversion tests above it. The tests
 * share no state and touch no files.
 */
#include "base/windows_path.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel::windows_path {
namespace {

// Unit strings are easier to read in a failure message as UTF-8.
std::string shown(const std::u16string& text) { return to_utf8(text); }

TEST(WindowsPath, UnicodeNamesConvertBothWaysExactly) {
  const std::string names[] = {
      "",
      "plain.jhd",
      "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE.jhd",  // Devanagari
      "Jos\xC3\xA9 M\xC3\xBCller \xC3\x85se.jhd",  // accented Latin
      "moon \xF0\x9F\x8C\x99.txt",                 // beyond the first plane
      "\xED\xA0\x80lone high.jhd",                 // U+D800 alone
      "lone low \xED\xBF\xBF.jhd",                 // U+DFFF alone
      "\xED\xB0\x80\xED\xA0\x80 low before high",  // no pair in that order
      "high at the end \xED\xAF\xBF",              // U+DBFF alone
  };
  for (const std::string& name : names) {
    // ASSERT rather than EXPECT: the next line dereferences the optional, which must not be empty.
    const std::optional<std::u16string> wide = to_utf16(name);
    ASSERT_TRUE(wide) << name;
    EXPECT_EQ(to_utf8(*wide), name);
  }
  EXPECT_EQ(to_utf16("\xE0\xA4\xB0"), std::u16string(u"\u0930"));
  EXPECT_EQ(to_utf16("\xF0\x9F\x8C\x99"), std::u16string(u"\U0001F319"));
  EXPECT_EQ(to_utf16("\xED\xA0\x80"), std::u16string(1, char16_t{0xD800}));
}

TEST(WindowsPath, UnpairedSurrogatesFromAListingKeepTheirOwnBytes) {
  const std::u16string high_alone = {u'a', 0xD83C, u'b'};
  // The literal is split because "b" is a hex digit: written in one piece, the escape \xBC would
  // run on into it.
  EXPECT_EQ(to_utf8(high_alone),
            "a\xED\xA0\xBC"
            "b");
  const std::u16string low_alone = {0xDF19};
  EXPECT_EQ(to_utf8(low_alone), "\xED\xBC\x99");
  const std::u16string pair = {0xD83C, 0xDF19};
  EXPECT_EQ(to_utf8(pair), "\xF0\x9F\x8C\x99");
  // Low before high is no pair, so each half takes three bytes and both are read back. The same
  // halves in pair order are refused in the next test.
  const std::u16string reversed = {0xDF19, 0xD83C};
  EXPECT_EQ(to_utf16(to_utf8(reversed)), reversed);
}

TEST(WindowsPath, IllFormedUtf8HasNoWindowsName) {
  // Refusing the pair spelled as two halves keeps names one to one: read as D83C DF19, it would be
  // written back as the four bytes F0 9F 8C 99, another name. Likewise C0 AF would decode to a
  // plain "/".
  const char* bad[] = {
      "bad\xFF\xFE name",          // not UTF-8 at all
      "\xC0\xAF",                  // overlong
      "\xE2\x82",                  // cut short
      "\xF4\x90\x80\x80",          // above U+10FFFF
      "\xED\xA0\xBC\xED\xBC\x99",  // a pair spelled as two halves
      "\xED\xA0",                  // a half cut short
  };
  for (const char* text : bad) EXPECT_EQ(to_utf16(text), std::nullopt) << text;
}

TEST(WindowsPath, LongForm) {
  struct Case {
    const char16_t* path;
    // Empty where the path is absolute or already prefixed, and so must not need a folder.
    const char16_t* current;
    const char16_t* expected;
  };
  // Some rows rest on what counts as the root. In "//server/share/../a.jhd" the ".." can't remove
  // the share, and "\charts\a.jhd" from a network folder starts below its share. "d:a.jhd" matches
  // the current drive D: in either case and takes the folder's spelling, while "E:a.jhd" has no
  // known folder and starts at the root of E:.
  const Case cases[] = {
      {u"C:\\charts\\a.jhd", u"", u"\\\\?\\C:\\charts\\a.jhd"},
      {u"C:/charts/sub/a.jhd", u"", u"\\\\?\\C:\\charts\\sub\\a.jhd"},
      {u"C:/charts\\sub\\a.jhd", u"", u"\\\\?\\C:\\charts\\sub\\a.jhd"},  // as Qt joins on Windows
      {u"C:\\charts\\\\sub\\.\\x\\..\\a.jhd", u"", u"\\\\?\\C:\\charts\\sub\\a.jhd"},
      {u"C:\\..\\..\\a.jhd", u"", u"\\\\?\\C:\\a.jhd"},  // no higher than the root
      {u"C:\\", u"", u"\\\\?\\C:\\"},
      {u"c:\\charts\\", u"", u"\\\\?\\c:\\charts"},
      {u"C:\\charts\\CON.jhd", u"", u"\\\\?\\C:\\charts\\CON.jhd"},  // taken literally
      {u"C:\\charts\\a.jhd.", u"", u"\\\\?\\C:\\charts\\a.jhd."},    // names kept exactly
      {u"\\\\server\\share\\charts\\a.jhd", u"", u"\\\\?\\UNC\\server\\share\\charts\\a.jhd"},
      {u"//server/share/../a.jhd", u"", u"\\\\?\\UNC\\server\\share\\a.jhd"},
      {u"\\\\?\\C:\\already\\..\\long", u"", u"\\\\?\\C:\\already\\..\\long"},
      {u"\\\\.\\pipe\\orvanel", u"", u"\\\\.\\pipe\\orvanel"},
      {u"a.jhd", u"D:\\work", u"\\\\?\\D:\\work\\a.jhd"},
      {u"..\\lib/./a.jhd", u"D:\\work\\here", u"\\\\?\\D:\\work\\lib\\a.jhd"},
      {u"", u"D:\\work", u"\\\\?\\D:\\work"},
      {u"\\charts\\a.jhd", u"D:\\work", u"\\\\?\\D:\\charts\\a.jhd"},
      {u"\\charts\\a.jhd", u"\\\\server\\share\\work", u"\\\\?\\UNC\\server\\share\\charts\\a.jhd"},
      {u"d:a.jhd", u"D:\\work", u"\\\\?\\D:\\work\\a.jhd"},
      {u"E:a.jhd", u"D:\\work", u"\\\\?\\E:\\a.jhd"},
      {u"a.jhd", u"\\\\?\\D:\\long\\work", u"\\\\?\\D:\\long\\work\\a.jhd"},
      {u"a.jhd", u"\\\\?\\UNC\\server\\share", u"\\\\?\\UNC\\server\\share\\a.jhd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(long_form(c.path, c.current)), shown(c.expected))
        << shown(c.path) << " from " << shown(c.current);
  }
  // Far beyond 260 characters, the path is still only prefixed.
  std::u16string deep = u"C:";
  // Each round adds 8 units, so the path is 2 + 40 * 8 = 322 units long before the prefix.
  for (int i = 0; i < 40; ++i)
    deep += u"\\folder" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
  EXPECT_EQ(long_form(deep, u""), u"\\\\?\\" + deep);
}

TEST(WindowsPath, AbsolutePaths) {
  EXPECT_TRUE(is_absolute(u"C:\\x"));
  EXPECT_TRUE(is_absolute(u"c:/x"));
  EXPECT_TRUE(is_absolute(u"\\\\server\\share"));
  EXPECT_TRUE(is_absolute(u"\\\\?\\C:\\x"));
  // A drive without a separator and a separator without a drive both still depend on the current
  // folder.
  EXPECT_FALSE(is_absolute(u"C:x"));
  EXPECT_FALSE(is_absolute(u"\\x"));
  EXPECT_FALSE(is_absolute(u"x\\y"));
  EXPECT_FALSE(is_absolute(u""));
}

TEST(WindowsPath, ReservedDeviceNames) {
  // The extension starts at the first dot, so "nul.tar.gz" is NUL. The bytes C2 B9 and C2 B3 are
  // the superscript digits ¹ and ³.
  const char* reserved[] = {
      "CON",         "con.jhd", "NUL.jhd",     "nul.tar.gz", "AUX.txt",  "PRN",
      "COM1.jhd",    "com9",    "COM0.jhd",    "LPT1.txt",   "lpt9.jhd", "COM\xC2\xB9.jhd",
      "LPT\xC2\xB3", "CONIN$",  "conout$.jhd", "NUL .jhd",   "CON:",     "AUX:stream",
  };
  for (const char* name : reserved) EXPECT_TRUE(is_reserved_device_name(name)) << name;
  // Near misses: COM and LPT need exactly one digit, a leading space or dot counts as part of the
  // name, and C2 B4 is an accent, not a superscript digit.
  const char* ordinary[] = {
      "CONSOLE.jhd", "nul_note.jhd",    "COM10.jhd",        "LPT.jhd",
      "COM",         "xCON.jhd",        "AUX1.txt",         ".CON",
      " CON.jhd",    "COM\xC2\xB4.jhd", "\xE0\xA4\xB0.jhd", "",
  };
  for (const char* name : ordinary) EXPECT_FALSE(is_reserved_device_name(name)) << name;
}

}  // namespace
}  // namespace orvanel::windows_path
