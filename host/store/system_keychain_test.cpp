/*
 * Runs the keychain and the store against a live Secret Service on the session bus. Each test
 * starts from a fresh libsecret connection, with the test item and the vault key item removed. The
 * tests cover plain item round trips, the store's use of the vault key, and where libsecret files
 * that item. The last one runs the service end to end.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <future>

#include "core/base64.h"
#include "platform/linux/keychain_secret_service.h"
#include "store/key_loading.h"
#include "store/secure_store.h"
#include "store/store_service.h"
#include "store/test_vault.h"

namespace veridex::store {
namespace {

using namespace std::chrono_literals;

// These run against the session's real Secret Service (scripts/with-session.sh starts one).
class SystemKeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Failing rather than skipping keeps a missing session bus from passing silently.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_FAIL() << "DBUS_SESSION_BUS_ADDRESS is not set: run under scripts/with-session.sh";
    }
    ::unsetenv("SECRET_SERVICE_BUS_NAME");
    // Drops libsecret's cached service connection so that state from an earlier test is not
    // reused.
    secret_service_disconnect();
    ASSERT_TRUE(keychain->remove(testItem));
    ASSERT_TRUE(keychain->remove(vaultKeyItem()));
  }
  void TearDown() override {
    // Cleanup touches the keychain only when a bus exists, since SetUp fails without one.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
      (void)keychain->remove(testItem);
      (void)keychain->remove(vaultKeyItem());
    }
  }

  std::optional<std::string> secretOf(const platform::KeychainItemId& item) {
    auto read = keychain->read(item);
    EXPECT_TRUE(read) << read.error();
    // On a failed read a placeholder text comes back, so the caller's comparison fails as well as
    // the expectation above.
    return read.value_or(std::optional<std::string>("(error)"));
  }

  const platform::KeychainItemId testItem{"app.veridex.desktop.test", "item"};
  std::shared_ptr<platform::Keychain> keychain = makeSystemKeychain(5000ms);
  testing::TempDir tmp;
};

TEST_F(SystemKeychainTest, ReadWriteRemoveOneItem) {
  EXPECT_EQ(secretOf(testItem), std::nullopt);
  ASSERT_TRUE(keychain->write(testItem, "first"));
  // Writing twice checks that the second write replaces the first rather than adding another item.
  ASSERT_TRUE(keychain->write(testItem, "second"));
  EXPECT_EQ(secretOf(testItem), "second");
  EXPECT_EQ(secretOf(vaultKeyItem()), std::nullopt) << "another account";
  EXPECT_EQ(keychain->remove(testItem), platform::Removal::Removed);
  EXPECT_EQ(keychain->remove(testItem), platform::Removal::WasAbsent);
  EXPECT_EQ(secretOf(testItem), std::nullopt);
}

TEST_F(SystemKeychainTest, StoreRoundTrip) {
  SecureStore store(tmp.path() / "vault", keychain);
  EXPECT_EQ(store.get("vx.locale"), Json(nullptr));
  EXPECT_EQ(secretOf(vaultKeyItem()), std::nullopt) << "a read creates no key";
  ASSERT_TRUE(store.set("vx.locale", "mr"));
  ASSERT_TRUE(store.set("vx.membership", "m-1"));
  EXPECT_EQ(store.get("vx.locale"), Json("mr"));
  EXPECT_EQ(store.keys(), Json::array({"vx.locale", "vx.membership"}));
  ASSERT_TRUE(store.wipe());
  EXPECT_EQ(store.keys(), Json::array());
  // After wipe the vault key item is gone, not only the records.
  EXPECT_EQ(secretOf(vaultKeyItem()), std::nullopt);
  EXPECT_EQ(store.get("vx.locale"), Json(nullptr));
}

TEST_F(SystemKeychainTest, TheVaultKeyItemInTheDefaultCollection) {
  SecureStore store(tmp.path() / "vault", keychain);
  ASSERT_TRUE(store.set("vx.locale", "mr"));

  GError* error = nullptr;
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  // The table has no free functions, so the literals are never freed; the casts only satisfy the
  // gpointer parameters.
  g_hash_table_insert(attributes, const_cast<char*>("service"),
                      const_cast<char*>("app.veridex.desktop"));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>("vault-key"));
  // SECRET_SEARCH_ALL returns every match rather than the first, so the count check below catches
  // duplicates. SECRET_SEARCH_LOAD_SECRETS lets secret_item_get_secret return the value without a
  // separate load.
  GList* items = secret_service_search_sync(
      nullptr, nullptr, attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &error);
  g_hash_table_unref(attributes);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_EQ(g_list_length(items), 1u);
  auto* item = SECRET_ITEM(items->data);

  SecretValue* value = secret_item_get_secret(item);
  ASSERT_NE(value, nullptr);
  const std::string secret = secret_value_get_text(value);
  secret_value_unref(value);
  // 32 bytes in base64 take 4 × 11 = 44 characters, with one '=' for the two bytes of the last
  // group.
  EXPECT_EQ(secret.size(), 44u);
  EXPECT_EQ(secret.back(), '=');
  EXPECT_EQ(base64Decode(secret).value_or("").size(), 32u);

  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr) << error->message;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  const std::string collectionPath = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection));
  const std::string itemPath = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
  // rfind at position 0 is a prefix test: the item's object path must lie under the default
  // collection's path.
  EXPECT_EQ(itemPath.rfind(collectionPath + "/", 0), 0u)
      << itemPath << " not in " << collectionPath;
  g_object_unref(collection);
  g_object_unref(service);
  g_list_free_full(items, g_object_unref);
}

TEST_F(SystemKeychainTest, TheServiceRunsCommandsWithTheRealKeychain) {
  std::promise<CommandResult> set;
  std::promise<CommandResult> got;
  {
    StoreService service(tmp.path() / "vault", keychain);
    service.run("store_set", {{"key", "vx.k"}, {"value", "v"}},
                [&](CommandResult r) { set.set_value(std::move(r)); });
    service.run("store_get", {{"key", "vx.k"}},
                [&](CommandResult r) { got.set_value(std::move(r)); });
  }
  // The futures are read after the service is destroyed, and destruction has already answered both
  // tasks.
  EXPECT_EQ(set.get_future().get(), Json(nullptr));
  EXPECT_EQ(got.get_future().get(), Json("v"));
}

}  // namespace
}  // namespace veridex::store
