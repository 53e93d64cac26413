#include "base/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace orvanel {
namespace {

// What the order must be: a stable sort by std::string's comparison, which
// compares bytes as unsigned.
std::vector<std::size_t> reference_order(const std::vector<std::string>& texts) {
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
  return order;
}

TEST(ByteOrder, AgreesWithComparingTheTexts) {
  using namespace std::string_literals;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      {"b", "a", "c"},
      // A text before the longer ones it begins, whatever their next byte.
      {"/lib/ab", "/lib/a", "/lib/abc", "/lib/", "/lib/a\x01"},
      // Bytes above 0x7F after the ASCII ones; upper case before lower.
      {"/c/\xC3\xA9.jhd", "/c/z.jhd", "/c/Z.jhd", "/c/a.jhd", "/c/\xFF"},
      // Equal texts keep their order (the indices show it).
      {"same", "other", "same", "same"},
      // Long shared beginnings, differing only far in.
      {"/home/astrologer/charts/clients/2024/march/Ravi_Sharma_17.jhd",
       "/home/astrologer/charts/clients/2024/march/Ravi_Sharma_1.jhd",
       "/home/astrologer/charts/clients/2024/march/Ravi_Sharma_170.jhd",
       "/home/astrologer/charts/clients/2024/march/Ravi_Sharma_17.jhd",
       "/home/astrologer/charts/clients/2024/april/Ravi_Sharma_17.jhd"},
      // A zero byte inside against the end of a shorter text.
      {"ab\0"s, "ab", "ab\0\0"s, "ab\0c"s, "ab\0\0\0\0\0\0\0\0\0"s, "ab\0\0\0\0\0\0\0\0"s},
      // Exactly eight and sixteen bytes past the shared beginning.
      {"xx12345678", "xx1234567", "xx123456789", "xx1234567812345678", "xx1234567812345677"},
      {"", "a", ""},
  };
  for (const std::vector<std::string>& texts : cases) {
    EXPECT_EQ(byte_order(texts), reference_order(texts)) << texts.size() << " texts";
  }
}

TEST(ByteOrder, AgreesForALibraryOfPaths) {
  // Folders of twenty charts, names with numbers that don't sort as numbers.
  std::vector<std::string> paths;
  for (int i = 0; i < 5000; ++i) {
    const int folder = (i * 7919) % 250;
    paths.push_back("/srv/charts/d" + std::to_string(folder / 10) + "/f" +
                    std::to_string(folder % 10) + "/" + (i % 3 == 0 ? "Meera_" : "Ravi_") +
                    std::to_string(i % 1300) + ".jhd");
  }
  EXPECT_EQ(byte_order(paths), reference_order(paths));
}

}  // namespace
}  // namespace orvanel
