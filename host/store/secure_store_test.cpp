/*
 * Tests SecureStore against a real temporary directory and an in-memory keychain shared with the
 * store, so a test can make the keychain fail, plant items in it or count its writes. The
 * fixture's set asserts success. Its get records a failure but still returns a placeholder, so the
 * test goes on. Tests that need a store that has not yet read the key build a second SecureStore
 * on the same directory and keychain.
 */
#include "store/secure_store.h"

#include <gtest/gtest.h>

#include "core/base64.h"
#include "store/key_loading.h"
#include "store/memory_keychain.h"
#include "store/record.h"
#include "store/store_key.h"
#include "store/test_vault.h"

namespace veridex::store {
namespace {

namespace fs = std::filesystem;
using testing::permissionsOf;
using testing::readBytes;
using testing::writeBytes;

std::string errorOf(const CommandResult& result) {
  // Turns a success into text, so a comparison against an error string shows what actually came
  // back.
  return result ? "(ok: " + result->dump() + ")" : result.error();
}

class SecureStoreTest : public ::testing::Test {
 protected:
  fs::path dataDir() const { return tmp.path() / "app.veridex.desktop"; }
  fs::path vaultDir() const { return dataDir() / "vault"; }
  fs::path recordOf(std::string_view key) const { return vaultDir() / recordFileName(key); }

  void set(std::string_view key, std::string_view value) {
    const auto result = store.set(key, value);
    ASSERT_TRUE(result) << result.error();
  }
  Json get(std::string_view key) {
    const auto result = store.get(key);
    EXPECT_TRUE(result) << result.error();
    // A failed get yields the text "(error)", which no expected value here equals.
    return result.value_or(Json("(error)"));
  }

  testing::TempDir tmp;
  std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
  // Declared after tmp and keychain, so both are built first; vaultDir() reads tmp.
  SecureStore store{vaultDir(), keychain};
};

TEST_F(SecureStoreTest, SetThenGetGivesTheValueBack) {
  set("vx.locale", "mr");
  set("vx.membership", "\xe0\xa4\xae\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xa0\xe0\xa5\x80");
  set("vx.empty", "");
  set("vx.locale", "en");
  EXPECT_EQ(get("vx.locale"), "en");
  EXPECT_EQ(get("vx.membership"), "\xe0\xa4\xae\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xa0\xe0\xa5\x80");
  EXPECT_EQ(get("vx.empty"), "");
  // Listed in byte order, not in the order written.
  EXPECT_EQ(store.keys(), Json::array({"vx.empty", "vx.locale", "vx.membership"}));
  EXPECT_EQ(keychain->writeCount(), 1) << "one key, created on the first write";
}

TEST_F(SecureStoreTest, RecordsAndDirectoriesArePrivate) {
  set("vx.locale", "mr");
  // Fixes the exact file name the key maps to, so any change to the naming would leave existing
  // records unfound.
  EXPECT_TRUE(fs::exists(vaultDir() / "76782e6c6f63616c65.bin"));
  EXPECT_EQ(permissionsOf(recordOf("vx.locale")), 0600u);
  EXPECT_EQ(permissionsOf(vaultDir()), 0700u);
  EXPECT_EQ(permissionsOf(dataDir()), 0700u);
  // A 2-byte value makes a 30-byte file, so nothing but the record is written to it.
  EXPECT_EQ(fs::file_size(recordOf("vx.locale")), kNonceBytes + 2 + kTagBytes);
}

TEST_F(SecureStoreTest, EachWriteDrawsAFreshNonce) {
  set("vx.a", "same");
  const std::string first = readBytes(recordOf("vx.a"));
  set("vx.a", "same");
  // Same key and same value: only a new nonce makes the two records start differently.
  EXPECT_NE(readBytes(recordOf("vx.a")).substr(0, kNonceBytes), first.substr(0, kNonceBytes));
}

TEST_F(SecureStoreTest, GetOfANeverWrittenKeyIsNullAndCreatesNoKey) {
  EXPECT_EQ(get("vx.locale"), nullptr);
  set("vx.other", "x");
  (void)keychain->remove(vaultKeyItem());
  // No record exists, so get answers null without reading the keychain or recreating the removed
  // key.
  EXPECT_EQ(get("vx.locale"), nullptr);
  EXPECT_EQ(keychain->peek(vaultKeyItem()), std::nullopt);
  EXPECT_EQ(keychain->writeCount(), 1);
  EXPECT_EQ(store.keys(), Json::array({"vx.other"}));
}

TEST_F(SecureStoreTest, InvalidKeysAreRefusedByEveryCommand) {
  // Each breaks a different rule: the prefix without its dot, too long, a space, another prefix, a
  // slash, and empty.
  const std::string keys[] = {"vx", "vx." + std::string(158, 'a'), "vx.a b", "ab.locale", "vx.a/b",
                              ""};
  for (const auto& key : keys) {
    EXPECT_EQ(errorOf(store.set(key, "v")), "vault: invalid key") << key;
    EXPECT_EQ(errorOf(store.get(key)), "vault: invalid key") << key;
    EXPECT_EQ(errorOf(store.remove(key)), "vault: invalid key") << key;
  }
  // Refused commands create no directory and no key.
  EXPECT_FALSE(fs::exists(vaultDir()));
  EXPECT_EQ(keychain->writeCount(), 0);
  set("vx.", "bare prefix");
  // The prefix alone is a valid key.
  EXPECT_EQ(get("vx."), "bare prefix");
}

TEST_F(SecureStoreTest, ValueSizeLimitIsCheckedFirst) {
  const std::string largest(kMaxValueBytes, 'v');
  EXPECT_EQ(errorOf(store.set("vx.big", largest + "v")), "vault: value too large");
  // Even an invalid key name gets the size error, which shows the order of the checks.
  EXPECT_EQ(errorOf(store.set("no", largest + "v")), "vault: value too large");
  EXPECT_EQ(keychain->writeCount(), 0);
  set("vx.big", largest);
  // A value of exactly kMaxValueBytes is accepted and read back.
  EXPECT_EQ(get("vx.big"), largest);
}

TEST_F(SecureStoreTest, ARecordMovedToAnotherKeyReadsAsNullAndIsDeleted) {
  set("vx.a", "written for a");
  set("vx.b", "written for b");
  // The bytes stay authentic but now sit under another key's name, so the additional data no
  // longer matches.
  fs::rename(recordOf("vx.a"), recordOf("vx.b"));
  EXPECT_EQ(get("vx.b"), nullptr);
  EXPECT_FALSE(fs::exists(recordOf("vx.b")));
  // Both keys are gone: vx.a was renamed away and vx.b's file was deleted as not authentic.
  EXPECT_EQ(store.keys(), Json::array());
}

// deleted is true for every case that opens as not authentic. Only inputs shorter than a nonce
// stay on disk.
TEST_F(SecureStoreTest, DamagedRecords) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
    bool deleted;
  };
  const Case cases[] = {
      {"nonce byte flipped",
       [](std::string r) {
         r[0] ^= 1;
         return r;
       },
       true},
      {"ciphertext byte flipped",
       [](std::string r) {
         r[kNonceBytes] ^= 1;
         return r;
       },
       true},
      {"tag byte flipped",
       [](std::string r) {
         r.back() ^= 1;
         return r;
       },
       true},
      {"tag cut short", [](std::string r) { return r.substr(0, r.size() - 1); }, true},
      {"nonce only", [](std::string r) { return r.substr(0, kNonceBytes); }, true},
      {"shorter than a nonce", [](std::string r) { return r.substr(0, kNonceBytes - 1); }, false},
      {"empty", [](std::string) { return std::string(); }, false},
      {"foreign bytes", [](std::string) { return std::string(100, 'x'); }, true},
      {"longer than any record",
       [](std::string r) { return r + std::string(kMaxRecordBytes, 'x'); }, true},
  };
  set("vx.bystander", "untouched");
  // Each case rewrites the victim first, so one case's deletion does not carry into the next.
  for (const auto& c : cases) {
    set("vx.victim", "original");
    writeBytes(recordOf("vx.victim"), c.damage(readBytes(recordOf("vx.victim"))));
    EXPECT_EQ(get("vx.victim"), nullptr) << c.name;
    EXPECT_EQ(fs::exists(recordOf("vx.victim")), !c.deleted) << c.name;
  }
  // Deleting damaged records leaves other records alone.
  EXPECT_EQ(get("vx.bystander"), "untouched");
}

TEST_F(SecureStoreTest, WipeRemovesRecordsAndKey) {
  set("vx.a", "1");
  const std::string oldRecord = readBytes(recordOf("vx.a"));
  const auto oldKey = keychain->peek(vaultKeyItem());
  ASSERT_TRUE(store.wipe());
  EXPECT_EQ(store.keys(), Json::array());
  EXPECT_FALSE(fs::exists(vaultDir()));
  EXPECT_EQ(keychain->peek(vaultKeyItem()), std::nullopt);
  EXPECT_TRUE(store.wipe()) << "wiping an empty store is fine";

  set("vx.b", "2");
  // The key after the wipe is a new one, so the old record copied back below no longer
  // authenticates and is deleted.
  EXPECT_NE(keychain->peek(vaultKeyItem()), oldKey);
  writeBytes(recordOf("vx.a"), oldRecord);
  EXPECT_EQ(get("vx.a"), nullptr);
  EXPECT_FALSE(fs::exists(recordOf("vx.a")));
  EXPECT_EQ(get("vx.b"), "2");
}

TEST_F(SecureStoreTest, KeysListsOnlyRecordsSortedByByteValue) {
  set("vx.b", "1");
  set("vx.B", "2");
  set("vx.a", "3");
  const std::string junk[] = {
      tempFileName("vx.c"), "notes.txt", "76782e6.bin",
      "7678.bin",           "zz.bin",    "76782E61.bin" /* vx.a again, upper case */};
  for (const auto& name : junk) writeBytes(vaultDir() / name, "junk");
  // None of the junk names is what recordFileName gives for a key, so each is skipped, the
  // upper-case spelling of an existing record included.
  EXPECT_EQ(store.keys(), Json::array({"vx.B", "vx.a", "vx.b"}));
}

TEST_F(SecureStoreTest, AKeyListedCanBeReadAndRemoved) {
  set("vx.a", "1");
  // The same record under an upper-case name, as a copy tool or another store might leave it.
  fs::copy_file(recordOf("vx.a"), vaultDir() / "76782E61.bin");
  // remove deletes only the exact name, so a listed upper-case copy could be neither read nor
  // removed.
  ASSERT_TRUE(store.remove("vx.a"));
  EXPECT_EQ(store.keys(), Json::array()) << "what is listed must be readable and removable";
  EXPECT_EQ(get("vx.a"), nullptr);
}

// Each case starts the store afresh (a new run of the app), since a running store reads the key
// once and holds it.
TEST_F(SecureStoreTest, CorruptKeychainItem) {
  set("vx.a", "1");
  const std::string valid = *keychain->peek(vaultKeyItem());
  // Not base64, truncated, a trailing newline, and a space in the middle.
  const std::string corrupt[] = {"not base64!", valid.substr(0, 43), valid + "\n",
                                 valid.substr(0, 10) + " " + valid.substr(11)};
  for (const auto& item : corrupt) {
    keychain->plant(vaultKeyItem(), item);
    SecureStore next(vaultDir(), keychain);
    // set does not replace a corrupt item with a new key; it answers the same error.
    EXPECT_EQ(errorOf(next.get("vx.a")), "keychain: corrupt key") << item;
    EXPECT_EQ(errorOf(next.set("vx.a", "2")), "keychain: corrupt key") << item;
    EXPECT_EQ(next.get("vx.never"), Json(nullptr)) << "no record, no keychain read";
  }
  keychain->plant(vaultKeyItem(), valid);
  SecureStore next(vaultDir(), keychain);
  EXPECT_EQ(next.get("vx.a"), Json("1")) << "the record survived the corrupt item";
}

TEST_F(SecureStoreTest, KeychainItemOfTheWrongLength) {
  set("vx.a", "1");
  // Valid base64, but none of these decoded lengths is accepted as a key.
  for (const auto& bytes : {std::string(16, 'k'), std::string(33, 'k'), std::string()}) {
    keychain->plant(vaultKeyItem(), base64Encode(bytes));
    SecureStore next(vaultDir(), keychain);
    EXPECT_EQ(errorOf(next.get("vx.a")), "vault: bad key length");
    EXPECT_EQ(errorOf(next.set("vx.a", "2")), "vault: bad key length");
  }
  EXPECT_TRUE(fs::exists(recordOf("vx.a")));
}

TEST_F(SecureStoreTest, AKeychainErrorNeverCreatesANewKey) {
  set("vx.a", "1");
  keychain->failWith("the keyring is locked");
  {
    SecureStore next(vaultDir(), keychain);
    EXPECT_EQ(errorOf(next.loadKey()), "keychain: the keyring is locked");
    EXPECT_EQ(errorOf(next.get("vx.a")), "keychain: the keyring is locked");
    EXPECT_EQ(errorOf(next.set("vx.b", "2")), "keychain: the keyring is locked");
    // wipe removes the vault directory before the keychain refuses, so the records are already
    // gone here and only the key survives.
    EXPECT_EQ(errorOf(next.wipe()), "keychain: the keyring is locked");
  }
  keychain->failWith(std::nullopt);
  // No call under the failing keychain wrote a key.
  EXPECT_EQ(keychain->writeCount(), 1);
  EXPECT_TRUE(keychain->peek(vaultKeyItem()));

  (void)keychain->remove(vaultKeyItem());
  keychain->failWith("prompt dismissed");
  SecureStore next(vaultDir(), keychain);
  // With the key truly absent set would create one, but a keychain error is returned instead and
  // no key is written.
  EXPECT_EQ(errorOf(next.set("vx.b", "2")), "keychain: prompt dismissed");
  EXPECT_EQ(keychain->writeCount(), 1);
}

// The keyring daemon restarting, locking or going away mid-test costs no write and no read.
TEST_F(SecureStoreTest, TheKeyIsReadOnceAndHeldWhateverTheKeychainDoesLater) {
  set("vx.a", "1");
  // From here the key is held, so the outages below change nothing.
  ASSERT_TRUE(store.loadKey());
  for (const char* outage : {"The session does not exist", "the keyring is locked"}) {
    keychain->failWith(outage);
    set("vx.a", outage);
    EXPECT_EQ(get("vx.a"), outage);
    set("vx.new", "typed meanwhile");
    EXPECT_EQ(get("vx.new"), "typed meanwhile");
    ASSERT_TRUE(store.remove("vx.new"));
  }
  keychain->failWith(std::nullopt);
  EXPECT_EQ(keychain->writeCount(), 1);
  SecureStore next(vaultDir(), keychain);
  // A fresh store reads the last value written during the outage, under the same key.
  EXPECT_EQ(next.get("vx.a"), Json("the keyring is locked")) << "the next run reads them";
}

TEST_F(SecureStoreTest, AKeyThatCouldNotBeReadAtStartIsReadWhenTheKeychainRecovers) {
  set("vx.a", "kept");
  keychain->failWith("unavailable: no Secret Service");
  SecureStore next(vaultDir(), keychain);
  EXPECT_EQ(errorOf(next.loadKey()), "keychain: unavailable: no Secret Service");
  EXPECT_EQ(errorOf(next.get("vx.a")), "keychain: unavailable: no Secret Service");
  EXPECT_EQ(errorOf(next.set("vx.a", "lost?")), "keychain: unavailable: no Secret Service");
  keychain->failWith(std::nullopt);
  // keyState_ was never set by the failures, so this get asks the keychain again and now holds the
  // key.
  EXPECT_EQ(next.get("vx.a"), Json("kept"));
  keychain->failWith("gone again");
  // The key is held since the get above, so this write needs no keychain.
  EXPECT_TRUE(next.set("vx.a", "written without the keychain"));
  EXPECT_EQ(keychain->writeCount(), 1);
}

TEST_F(SecureStoreTest, AStartWithoutAKeyCreatesItOnTheFirstWriteAndHoldsIt) {
  // With no key yet, loadKey succeeds and remembers the keychain as empty.
  ASSERT_TRUE(store.loadKey());
  EXPECT_EQ(get("vx.a"), nullptr);
  set("vx.a", "1");
  EXPECT_EQ(keychain->writeCount(), 1);
  keychain->failWith("gone");
  EXPECT_EQ(get("vx.a"), "1");
  // A wipe still has to reach the keychain; the key stays while it cannot.
  EXPECT_EQ(errorOf(store.wipe()), "keychain: gone");
  keychain->failWith(std::nullopt);
  ASSERT_TRUE(store.wipe());
  set("vx.b", "2");
  EXPECT_EQ(keychain->writeCount(), 2) << "a fresh key after the wipe";
}

TEST_F(SecureStoreTest, APlaintextThatIsNotUtf8) {
  set("vx.other", "x");
  // Seals a record by hand under the real key, so it authenticates but holds bytes that are not
  // UTF-8.
  const auto key = base64Decode(*keychain->peek(vaultKeyItem()));
  VaultKey vaultKey;
  std::copy(key->begin(), key->end(), vaultKey.data());
  const auto record = sealRecord(vaultKey, Nonce{}, "vx.a", "\xff\xfe");
  writeBytes(recordOf("vx.a"), *record);
  EXPECT_EQ(errorOf(store.get("vx.a")), "vault: not utf-8");
  // Unlike an unauthentic record, this one is kept.
  EXPECT_TRUE(fs::exists(recordOf("vx.a")));
}

TEST_F(SecureStoreTest, OnlyAnAbsentRecordOrDirectoryReadsAsEmpty) {
  EXPECT_EQ(store.keys(), Json::array());
  set("vx.a", "1");
  fs::remove(recordOf("vx.a"));
  fs::create_directory(recordOf("vx.a"));
  // A directory at the record's name is an error, not an absent record.
  EXPECT_EQ(errorOf(store.get("vx.a")), "vault: Is a directory");

  fs::remove_all(vaultDir());
  writeBytes(vaultDir(), "a file where the directory belongs");
  // A file where the vault directory belongs fails every command instead of reading as empty.
  EXPECT_EQ(errorOf(store.keys()), "vault: Not a directory");
  EXPECT_EQ(errorOf(store.get("vx.a")), "vault: Not a directory");
  EXPECT_EQ(errorOf(store.set("vx.a", "1")), "vault: Not a directory");
}

TEST_F(SecureStoreTest, AFailedWriteLeavesTheOlderRecord) {
  set("vx.a", "old");
  // A directory at the temporary name makes the write fail before the record is replaced.
  fs::create_directory(vaultDir() / tempFileName("vx.a"));
  EXPECT_EQ(errorOf(store.set("vx.a", "new")), "vault: Is a directory");
  EXPECT_EQ(get("vx.a"), "old");
}

TEST_F(SecureStoreTest, ALeftoverTemporaryFileIsReplaced) {
  set("vx.a", "old");
  const fs::path temp = vaultDir() / tempFileName("vx.a");
  writeBytes(temp, std::string(5000, 'x'));
  // The stale file's wide permissions must not carry over; the new record is still 0600.
  fs::permissions(temp, fs::perms::all);
  set("vx.a", "new");
  EXPECT_EQ(get("vx.a"), "new");
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(permissionsOf(recordOf("vx.a")), 0600u);
}

TEST_F(SecureStoreTest, AWriteNeverFollowsALinkAtTheTemporaryName) {
  set("vx.a", "old");
  const fs::path elsewhere = tmp.path() / "elsewhere";
  writeBytes(elsewhere, "keep me");
  fs::create_symlink(elsewhere, vaultDir() / tempFileName("vx.a"));
  // The write fails rather than going through the link; the link's target and the old record are
  // unchanged.
  EXPECT_FALSE(store.set("vx.a", "new"));
  EXPECT_EQ(readBytes(elsewhere), "keep me");
  EXPECT_EQ(get("vx.a"), "old");
}

TEST_F(SecureStoreTest, RemoveDeletesOneRecordAndKeepsTheKey) {
  EXPECT_TRUE(store.remove("vx.a")) << "nothing stored is fine";
  set("vx.a", "1");
  set("vx.b", "2");
  ASSERT_TRUE(store.remove("vx.a"));
  // Removing again still succeeds.
  EXPECT_TRUE(store.remove("vx.a"));
  EXPECT_EQ(get("vx.a"), nullptr);
  EXPECT_EQ(get("vx.b"), "2");
  EXPECT_TRUE(keychain->peek(vaultKeyItem()));

  fs::create_directory(recordOf("vx.c"));
  writeBytes(recordOf("vx.c") / "inside", "x");
  // A directory at a record's name is not removed; remove answers an error.
  EXPECT_EQ(errorOf(store.remove("vx.c")), "vault: Is a directory");
}

}  // namespace
}  // namespace veridex::store
