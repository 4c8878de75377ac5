/*
 * Tests z85_encode on fixed inputs and its refusal of a three-byte input, and checks that
 * generate_invoke_key gives twenty characters from the Z85 alphabet.
 */
#include "app/invoke_key.hpp"
#include "app/z85.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace morvane::app {
namespace {

TEST(Z85, EncodesThePublishedVector) {
  // The test vector of the Z85 definition: 8 bytes -> "HelloWorld".
  const std::array<std::uint8_t, 8> hello{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  EXPECT_EQ(z85_encode(std::array<std::uint8_t, 4>{0, 0, 0, 0}), "00000");
  EXPECT_EQ(z85_encode(std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}), "%nSc0");
  EXPECT_FALSE(z85_encode(std::array<std::uint8_t, 3>{1, 2, 3}));
}

TEST(InvokeKey, IsTwentyZ85CharactersAndDiffersEachTime) {
  std::set<std::string> keys;
  for (int i = 0; i < 8; ++i) {
    const auto key = generate_invoke_key();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 20u);
    EXPECT_EQ(key->find_first_not_of(
                  "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#"),
              std::string::npos);
    keys.insert(*key);
  }
  // Eight distinct entries in the set mean no two of the eight calls returned the same key.
  EXPECT_EQ(keys.size(), 8u);
}

}  // namespace
}  // namespace morvane::app
