/*
 * Checks the byte format of the chart cache without a database or a chart file: everything here is
 * built and read as strings. An entry, made of a file's stamp with its chart or its error text, is
 * encoded under the file's name and reads back only under that name. Entries are then merged into
 * a row, kept in name order behind a four-byte tag, and a long row is cut into several rows. The
 * tests follow that path, and at each stage feed in damaged or impossible input, which has to give
 * nothing rather than a part of the data.
 */
#include "index/chart_cache_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace orvanel {
namespace {

// The longitudes are given in the order Moon, Mars, Ascendant, so the -0.0 is the Moon's, which
// the tests below rely on.
CacheEntry a_chart() {
  CacheEntry entry;
  entry.stamp = {1234, 1'700'000'000'123'456'789, 1'700'000'001'000'000'000, {2049, 77}};
  // -0.0 and the largest double below 360 are kept as they are.
  entry.chart = ComputedChart{
      {-0.0, 359.99999999999994, 123.456}, {1990, 3, 5, 6, 15, 0}, "Chennai", "India"};
  return entry;
}

// The other kind of entry: a file that gave no chart keeps the text of its error, and the chart
// stays unset.
CacheEntry an_error() {
  CacheEntry entry;
  entry.stamp = {10, 20, 30, {40, 50}};
  entry.error = "/lib/b.jhd: the month 13 is not a month (1 to 12)";
  return entry;
}

TEST(ChartCacheStore, AnEntryReadsBackAsWritten) {
  for (const CacheEntry& entry : {a_chart(), an_error()}) {
    const std::string bytes = encode_cache_entry("a.jhd", entry);
    const std::optional<CacheEntry> back = decode_cache_entry("a.jhd", bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, entry);
    // The stamp can be read from the bytes alone, without the file's name that decoding asks for.
    EXPECT_EQ(cache_entry_stamp(bytes), entry.stamp);
    // The comparison above can't tell -0.0 from 0.0, which are equal as doubles, so the Moon's
    // bits are compared too. An error entry has no chart to look into.
    if (entry.chart) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(back->chart->longitudes.moon),
                std::bit_cast<std::uint64_t>(-0.0));
    }
  }
}

// Each is refused, whether its checksum fits its bytes (values no chart file
// gives) or not (bytes changed after they were written).
TEST(ChartCacheStore, AnEntryThatNoChartFileGivesIsRefused) {
  // Encodes after the change, so the checksum fits the changed values and only a check of the
  // values themselves can refuse them.
  const auto with = [](void (*change)(ComputedChart&)) {
    CacheEntry entry = a_chart();
    change(*entry.chart);
    return encode_cache_entry("a.jhd", entry);
  };
  const std::string sound = encode_cache_entry("a.jhd", a_chart());
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"a Moon at 360", with([](ComputedChart& c) { c.longitudes.moon = 360; })},
      {"a negative Ascendant", with([](ComputedChart& c) { c.longitudes.ascendant = -1e-9; })},
      {"Mars NaN", with([](ComputedChart& c) {
         // NaN compares false with every number, so a test for "below 0 or from 360 up" alone
         // would let it pass.
         c.longitudes.mars = std::numeric_limits<double>::quiet_NaN();
       })},
      {"the date 99999-13-45", with([](ComputedChart& c) { c.local = {99999, 13, 45, 0, 0, 0}; })},
      {"the 29th of February 1900",
       with([](ComputedChart& c) { c.local = {1900, 2, 29, 0, 0, 0}; })},
      {"the year 0", with([](ComputedChart& c) { c.local.year = 0; })},
      {"the hour 24", with([](ComputedChart& c) { c.local.hour = 24; })},
      {"the second 60", with([](ComputedChart& c) { c.local.second = 60; })},
      {"a place of 5 MB", with([](ComputedChart& c) { c.place = std::string(5'000'000, 'x'); })},
      {"a country just too long",
       with([](ComputedChart& c) { c.country = std::string(CACHED_TEXT_MAX_BYTES + 1, 'x'); })},
      {"an error text too long",
       [] {
         CacheEntry entry = an_error();
         // One byte over the limit, in an entry of the error kind, which the helper above can't
         // make.
         entry.error = std::string(CACHED_ERROR_MAX_BYTES + 1, 'e');
         return encode_cache_entry("a.jhd", entry);
       }()},
      {"a flipped checksum byte",
       [&] {
         std::string bytes = sound;
         bytes[0] = static_cast<char>(bytes[0] ^ 0x80);
         return bytes;
       }()},
      {"a flipped byte of the Moon",
       [&] {
         std::string bytes = sound;
         // After the checksum (8), the stamp (40) and the kind (1) comes the Moon's double, lowest
         // byte first; its eighth byte, at 56, holds the sign and the upper exponent bits. The
         // flip turns 0x80 into 0xC0, so -0.0 becomes -2.0.
         bytes[8 + 40 + 1 + 7] = static_cast<char>(bytes[8 + 40 + 1 + 7] ^ 0x40);
         return bytes;
       }()},
      {"a byte more", sound + '\0'},
      {"a byte less", sound.substr(0, sound.size() - 1)},
      {"nothing", ""},
  };
  for (const auto& [what, bytes] : refused) {
    EXPECT_EQ(decode_cache_entry("a.jhd", bytes), std::nullopt) << what;
  }
  // Written for another file of the folder.
  EXPECT_EQ(decode_cache_entry("b.jhd", sound), std::nullopt);
  // Texts as long as a chart file's line are sound.
  CacheEntry longest = a_chart();
  // The limit itself is still allowed; the table above has the country one byte longer, which is
  // refused.
  longest.chart->place = std::string(CACHED_TEXT_MAX_BYTES, 'p');
  EXPECT_EQ(decode_cache_entry("a.jhd", encode_cache_entry("a.jhd", longest)), longest);
}

// Copies the names and bytes into strings, so the result can be compared after the row is gone. A
// row that doesn't parse fails the calling test but doesn't stop it.
std::vector<std::pair<std::string, std::string>> parsed(const std::string& row) {
  std::vector<CacheRowEntry> entries;
  EXPECT_TRUE(parse_cache_row(row, entries));
  std::vector<std::pair<std::string, std::string>> out;
  for (const CacheRowEntry& entry : entries) out.emplace_back(entry.name, entry.bytes);
  return out;
}

TEST(ChartCacheStore, MergingARowPutsInReplacesAndRemovesByName) {
  // The changes come as c, a, b; the row has them sorted, which parsing depends on.
  const std::string row = merge_cache_row("", {{"c.jhd", "C"}, {"a.jhd", "A"}, {"b.jhd", "B"}});
  EXPECT_EQ(parsed(row), (std::vector<std::pair<std::string, std::string>>{
                             {"a.jhd", "A"}, {"b.jhd", "B"}, {"c.jhd", "C"}}));
  // The last change of a name counts; empty bytes remove; the rest stay.
  const std::string merged =
      merge_cache_row(row, {{"b.jhd", "B1"}, {"d.jhd", "D"}, {"b.jhd", "B2"}, {"a.jhd", ""}});
  // From a, b, c: the empty bytes take a out, b gets B2 and not B1, c is untouched and d is new.
  EXPECT_EQ(parsed(merged), (std::vector<std::pair<std::string, std::string>>{
                                {"b.jhd", "B2"}, {"c.jhd", "C"}, {"d.jhd", "D"}}));
  // With its last entry gone the row is the empty string, not a tag with nothing behind it.
  EXPECT_EQ(merge_cache_row(merged, {{"b.jhd", ""}, {"c.jhd", ""}, {"d.jhd", ""}}), "");
  // A damaged old row counts as none.
  EXPECT_EQ(parsed(merge_cache_row(row.substr(0, row.size() - 1), {{"z.jhd", "Z"}})),
            (std::vector<std::pair<std::string, std::string>>{{"z.jhd", "Z"}}));
}

TEST(ChartCacheStore, ARowDamagedOrOutOfOrderGivesNothing) {
  const std::string row = merge_cache_row("", {{"a.jhd", "A"}, {"b.jhd", "B"}});
  const std::string tag = row.substr(0, 4);
  // Both entries have the same length: the name (4 + 5), the length of the bytes (4) and one byte,
  // 14 in all. So the row has 4 + 28 bytes and the half after the tag is exactly a's entry.
  const std::string a = row.substr(4, (row.size() - 4) / 2);
  const std::string b = row.substr(4 + a.size());
  // In turn: b before a, one name twice, no tag, a cut inside the first name (4 + 4 + 1 bytes), a
  // byte too many, and another tag before sound entries.
  for (const std::string& bad : {tag + b + a, tag + a + a, row.substr(4), row.substr(0, 9),
                                 row + "\1", std::string("KC2\n") + a + b}) {
    // Filled beforehand, to see that a refused row leaves the caller's vector with its one entry
    // instead of those parsed before the damage was met.
    std::vector<CacheRowEntry> entries = {{"kept", "as it was"}};
    EXPECT_FALSE(parse_cache_row(bad, entries));
    EXPECT_EQ(entries.size(), 1u);
  }
}

TEST(ChartCacheStore, ALongRowIsCutInEvenPartsInNameOrder) {
  std::vector<std::string> names, bytes;
  for (char c = 'a'; c <= 'e'; ++c) {
    names.push_back(std::string(1, c) + ".jhd");
    bytes.push_back("bytes of " + names.back());
  }
  std::vector<CacheRowEntry> changes;
  for (std::size_t i = 0; i < names.size(); ++i) changes.push_back({names[i], bytes[i]});
  const std::string row = merge_cache_row("", changes);
  using Parts = std::vector<std::vector<std::pair<std::string, std::string>>>;
  const auto parts_of = [](const std::vector<std::string>& rows) {
    Parts parts;
    for (const std::string& part : rows) parts.push_back(parsed(part));
    return parts;
  };
  const auto entry = [](const char* name) {
    return std::pair<std::string, std::string>{name, std::string("bytes of ") + name};
  };
  // Five entries at two a row need three rows. They are spread as 1, 2 and 2, so the sizes differ
  // by one at most, and each part is a complete row with its own tag, or parsing it would fail.
  EXPECT_EQ(parts_of(split_cache_row(row, 2)), (Parts{{entry("a.jhd")},
                                                      {entry("b.jhd"), entry("c.jhd")},
                                                      {entry("d.jhd"), entry("e.jhd")}}));
  // A row within the limit comes back byte for byte as its only part; an empty or damaged one,
  // further down, has no parts at all.
  EXPECT_EQ(split_cache_row(row, 5), std::vector<std::string>{row});
  EXPECT_EQ(split_cache_row(row, 1).size(), 5u);
  EXPECT_TRUE(split_cache_row("", 2).empty());
  EXPECT_TRUE(split_cache_row(row.substr(0, row.size() - 1), 2).empty());
}

TEST(ChartCacheStore, APathSplitsIntoFolderAndName) {
  using Split = std::pair<std::string_view, std::string_view>;
  EXPECT_EQ(split_chart_path("/lib/a/b.jhd"), (Split{"/lib/a", "b.jhd"}));
  // The root keeps its slash. Cut off like any other, it would leave an empty folder, the same as
  // that of the bare name in the next line.
  EXPECT_EQ(split_chart_path("/b.jhd"), (Split{"/", "b.jhd"}));
  EXPECT_EQ(split_chart_path("b.jhd"), (Split{"", "b.jhd"}));
  EXPECT_EQ(split_chart_path("lib/"), (Split{"lib", ""}));
}

}  // namespace
}  // namespace orvanel
