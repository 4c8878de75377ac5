#include "content/content_map.hpp"

#include "test_content.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace morvane::content {
namespace {

using testing::brotli;
using testing::TestContent;
using testing::text_of;

TEST(ContentMap, DecodesEntriesOfAnySizeAndTreatsBrokenOnesAsAbsent) {
  std::string large;
  for (int i = 0; i < 5000; ++i) large += std::to_string(i) + ",";  // well past one decode chunk
  const TestContent content({{"/small.txt", brotli("hi")},
                             {"/large.txt", brotli(large)},
                             {"/empty.txt", brotli("")},
                             {"/broken.html", testing::undecodable()},
                             {"/garbage", {'n', 'o', 't', ' ', 'b', 'r'}}});
  const ContentMap map = content.map();

  EXPECT_EQ(text_of(map.get("/small.txt").value()), "hi");
  EXPECT_EQ(text_of(map.get("/large.txt").value()), large);
  EXPECT_EQ(text_of(map.get("/empty.txt").value()), "");
  EXPECT_FALSE(map.get("/broken.html"));
  EXPECT_FALSE(map.get("/garbage"));
  EXPECT_FALSE(map.get("/missing"));
  EXPECT_FALSE(map.get("small.txt"));  // keys match exactly
}

TEST(ContentMap, EmbedsTheFallbackPage) {
  const auto page = ContentMap().get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_TRUE(text_of(*page).starts_with("<!DOCTYPE html>"));
}

}  // namespace
}  // namespace morvane::content

namespace morvane::content {
namespace {

// The build finds the content itself: a file added under dist/ is served without anyone listing
// it, and nothing else is embedded.
TEST(EmbeddedContent, HoldsEveryFileUnderDistAndNothingElse) {
  const std::filesystem::path dist = MORVANE_DIST_DIR;
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist))
    if (entry.is_regular_file()) files.insert("/" + std::filesystem::relative(entry.path(), dist).generic_string());
  std::set<std::string> keys;
  const ContentMap map;
  for (const auto& entry : embedded_content()) {
    keys.insert(std::string(entry.key));
    EXPECT_TRUE(map.get(entry.key)) << entry.key << " does not decode";
  }
  EXPECT_FALSE(files.empty());
  EXPECT_EQ(keys, files);
}

}  // namespace
}  // namespace morvane::content
