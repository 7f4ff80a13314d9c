/*
 * Tests the key rule and the file-name mapping in both directions, including names the store never
 * writes.
 */
#include "store/store_key.h"

#include <gtest/gtest.h>

namespace veridex::store {
namespace {

TEST(StoreKey, Check) {
  struct Case {
    std::string key;
    bool valid;
  };
  // The bounds sit at the prefix alone (3 bytes) and at 3 + 157 = 160 bytes. The later cases cover
  // a space, a wrong or upper-case prefix, a path separator, a non-ASCII letter and an embedded
  // NUL, whose length has to be given for the string to keep it.
  const Case cases[] = {
      {"vx.", true},
      {"vx.desktop.clerkClient", true},
      {"vx.answers.A-b_9", true},
      {"vx." + std::string(157, 'a'), true},   // 160 bytes
      {"vx." + std::string(158, 'a'), false},  // 161 bytes
      {"vx", false},
      {"", false},
      {"vx.a b", false},
      {"ab.locale", false},
      {"VX.locale", false},
      {"vxa.b", false},
      {"vx.a/../b", false},
      {"vx.\xc3\xa9", false},
      {std::string("vx.a\0b", 6), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidStoreKey(c.key), c.valid) << '"' << c.key << '"';
}

TEST(StoreKey, RecordFileNameIsLowercaseHex) {
  EXPECT_EQ(recordFileName("vx.locale"), "76782e6c6f63616c65.bin");
  EXPECT_EQ(tempFileName("vx.locale"), "76782e6c6f63616c65.tmp");
}

TEST(StoreKey, KeyFromFileName) {
  struct Case {
    std::string name;
    std::optional<std::string> key;
  };
  // Each rejected name fails a different step: the suffix, the parity, a non-hex digit, the
  // decoded key's check, or UTF-8 of the name or of the decoded bytes.
  const Case cases[] = {
      {"76782e6c6f63616c65.bin", "vx.locale"},
      {"76782E6C6F63616C65.bin", std::nullopt},  // upper case: never written, never read
      {"76782e.bin", "vx."},
      {"76782e6c6f63616c65.tmp", std::nullopt},
      {"76782e6c6f63616c6.bin", std::nullopt},  // odd length
      {"76782e6c6f63616c65.bin.bak", std::nullopt},
      {"76782e6c6f63616g65.bin", std::nullopt},  // not hex
      {"7678.bin", std::nullopt},                // "vx": fails the key check
      {"76782e20.bin", std::nullopt},            // "vx. ": fails the key check
      {"76782ec3a9.bin", std::nullopt},          // "vx.é"
      {"76782eff.bin", std::nullopt},            // not UTF-8 once decoded
      {"\xff\xfe.bin", std::nullopt},            // name not UTF-8
      {".bin", std::nullopt},
      {"notes.txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keyFromRecordFileName(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace veridex::store
