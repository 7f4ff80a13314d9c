#include "store/held_key.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veridex::store {
namespace {

TEST(HeldKey, HoldsACopyAndWipesItWhenDropped) {
  HeldKey held;
  EXPECT_EQ(held.get(), nullptr);
  VaultKey key;
  std::fill(key.data(), key.data() + kVaultKeyBytes, 0xab);
  held.hold(key);
  ASSERT_NE(held.get(), nullptr);
  EXPECT_NE(held.get(), &key);
  EXPECT_TRUE(std::equal(key.data(), key.data() + kVaultKeyBytes, held.get()->data()));

  const unsigned char* bytes = held.get()->data();
  held.drop();
  EXPECT_EQ(held.get(), nullptr);
  EXPECT_TRUE(std::all_of(bytes, bytes + kVaultKeyBytes, [](unsigned char b) { return b == 0; }));
}

TEST(HeldKey, ThePageIsLockedInMemory) {
  // One page fits any RLIMIT_MEMLOCK a desktop gives (the default is 64 KiB or more).
  HeldKey held;
  EXPECT_TRUE(held.locked());
}

}  // namespace
}  // namespace veridex::store
