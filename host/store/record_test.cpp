/*
 * Tests the record format on its own, using keys filled with one repeated byte and a fixed nonce.
 * It checks the byte layout, that a record opens only under its own key and name, that flipping
 * any single bit fails as NotAuthentic, and how lengths around the nonce and tag sizes are
 * classed.
 */
#include "store/record.h"

#include <gtest/gtest.h>

namespace veridex::store {
namespace {

VaultKey keyFilledWith(unsigned char b) {
  VaultKey key;
  std::fill(key.data(), key.data() + kVaultKeyBytes, b);
  return key;
}

const Nonce kNonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(Record, LayoutIsNonceCiphertextTag) {
  const auto record = sealRecord(keyFilledWith(7), kNonce, "vx.locale", "mr");
  ASSERT_TRUE(record);
  // A 2-byte value gives a 30-byte record: 12 nonce, 2 ciphertext, 16 tag.
  ASSERT_EQ(record->size(), kNonceBytes + 2 + kTagBytes);
  EXPECT_EQ(record->substr(0, kNonceBytes), std::string(kNonce.begin(), kNonce.end()));
  EXPECT_EQ(openRecord(keyFilledWith(7), "vx.locale", *record), "mr");
}

TEST(Record, OpensOnlyUnderItsOwnKeyAndName) {
  const auto record = sealRecord(keyFilledWith(7), kNonce, "vx.a", "value");
  ASSERT_TRUE(record);
  EXPECT_EQ(openRecord(keyFilledWith(8), "vx.a", *record),
            std::unexpected(OpenFailure::NotAuthentic));
  EXPECT_EQ(openRecord(keyFilledWith(7), "vx.b", *record),
            std::unexpected(OpenFailure::NotAuthentic));
}

TEST(Record, EveryDamagedByteFailsAuthentication) {
  const auto record = sealRecord(keyFilledWith(7), kNonce, "vx.a", "value");
  ASSERT_TRUE(record);
  for (std::size_t i = 0; i < record->size(); ++i) {
    std::string damaged = *record;
    // Flips the lowest bit of byte i, so the loop covers the nonce, the ciphertext and the tag in
    // turn.
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    EXPECT_EQ(openRecord(keyFilledWith(7), "vx.a", damaged),
              std::unexpected(OpenFailure::NotAuthentic))
        << "byte " << i;
  }
}

TEST(Record, ShortRecords) {
  const auto key = keyFilledWith(7);
  // 11 bytes is one short of a nonce, the only range classed TooShort.
  EXPECT_EQ(openRecord(key, "vx.a", std::string(11, 'x')), std::unexpected(OpenFailure::TooShort));
  // A nonce but not a whole tag can never authenticate.
  EXPECT_EQ(openRecord(key, "vx.a", std::string(12, 'x')),
            std::unexpected(OpenFailure::NotAuthentic));
  // 27 bytes is one short of nonce plus tag.
  EXPECT_EQ(openRecord(key, "vx.a", std::string(27, 'x')),
            std::unexpected(OpenFailure::NotAuthentic));
  // An empty plaintext seals to exactly nonce plus tag, 28 bytes, and still opens.
  const auto empty = sealRecord(key, kNonce, "vx.a", "");
  ASSERT_TRUE(empty);
  EXPECT_EQ(openRecord(key, "vx.a", *empty), "");
}

}  // namespace
}  // namespace veridex::store
