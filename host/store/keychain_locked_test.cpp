/*
 * Tests that an item in a locked secret-service collection reads as an error, not as missing.
 * LockedCollection talks to the service over the session bus directly: it opens a plain session
 * and creates a fresh collection with a master password. It then stores one item there through
 * libsecret and locks the collection; its destructor deletes the collection. The test reads and
 * removes the item through SecretServiceKeychain and expects both calls to fail.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/keychain_secret_service.h"

namespace veridex::platform {
namespace {

using namespace std::chrono_literals;

// gnome-keyring's own interface for making a collection without a password prompt.
constexpr const char* kGnomeKeyringInternal =
    "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";

// Makes one synchronous call to the secret service with a 5000 ms timeout and a checked reply
// type. On failure it records a non-fatal test failure and returns null; on success the caller
// owns the reply and must unref it.
GVariant* callService(GDBusConnection* bus, const char* path, const char* interface,
                      const char* method, GVariant* args, const char* replyType) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", path, interface,
                                                method, args, G_VARIANT_TYPE(replyType),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) {
    ADD_FAILURE() << method << ": " << error->message;
    g_clear_error(&error);
  }
  return reply;
}

// A collection of its own, locked, holding one item: the default collection, which other tests
// use, stays unlocked.
class LockedCollection {
 public:
  explicit LockedCollection(const KeychainItemId& item) {
    GError* error = nullptr;
    // Each failure below is reported with ADD_FAILURE and returns early. path_ stays empty unless
    // the collection was already made, so the destructor deletes only what exists.
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_ == nullptr) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
      return;
    }
    // The "plain" algorithm with an empty parameter sends secrets unencrypted; the session path it
    // returns is needed in the master secret below.
    GVariant* opened = callService(
        bus_, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
        g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    if (opened == nullptr) return;
    const char* session = nullptr;
    // The &o format borrows the session path from opened, so opened is released only after master
    // has copied that path.
    g_variant_get(opened, "(v&o)", nullptr, &session);

    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string("veridex lock test"));
    const char password[] = "lock-test";
    // The master secret is a (session, parameters, value, content type) struct. Parameters are
    // empty for a plain session, and sizeof password - 1 leaves out the terminating NUL.
    GVariant* master = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, sizeof password - 1, 1),
        "text/plain");
    GVariant* created = callService(bus_, "/org/freedesktop/secrets", kGnomeKeyringInternal,
                                    "CreateWithMasterPassword",
                                    g_variant_new("(a{sv}@(oayays))", &properties, master), "(o)");
    g_variant_unref(opened);
    if (created == nullptr) return;
    const char* path = nullptr;
    // path is borrowed from created, so it is copied into path_ before created is unreffed.
    g_variant_get(created, "(&o)", &path);
    path_ = path;
    g_variant_unref(created);

    // The item is stored with service and account attributes taken from item;
    // SECRET_SCHEMA_DONT_MATCH_NAME leaves the schema name out of lookups.
    static const SecretSchema schema = {"app.veridex.desktop.Password",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    // Passing the collection path stores the item in this collection rather than the default one.
    if (!secret_password_store_sync(&schema, path_.c_str(), "veridex lock test", "secret", nullptr,
                                    &error, "service", item.service.c_str(), "account",
                                    item.account.c_str(), nullptr)) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
      return;
    }
    const char* paths[] = {path_.c_str(), nullptr};
    // The Lock reply lists the locked objects and a prompt path; neither is needed, so it is only
    // freed.
    GVariant* locked =
        callService(bus_, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                    g_variant_new("(^ao)", paths), "(aoo)");
    if (locked != nullptr) g_variant_unref(locked);
    // Drop libsecret's cached view, which still has the item unlocked.
    secret_service_disconnect();
  }

  ~LockedCollection() {
    // Runs after a partial setup too, so a collection created before a later failure is still
    // deleted.
    if (!path_.empty()) {
      GVariant* deleted = callService(bus_, path_.c_str(), "org.freedesktop.Secret.Collection",
                                      "Delete", nullptr, "(o)");
      if (deleted != nullptr) g_variant_unref(deleted);
    }
    if (bus_ != nullptr) g_object_unref(bus_);
  }

 private:
  GDBusConnection* bus_ = nullptr;
  std::string path_;
};

// An item that exists behind a locked keyring must never read as absent: the store would make a
// new vault key and every record would be lost.
TEST(LockedKeyring, AnItemInALockedCollectionIsAnErrorNotAbsent) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    GTEST_FAIL() << "DBUS_SESSION_BUS_ADDRESS is not set: run under scripts/with-session.sh";
  }
  ::unsetenv("SECRET_SERVICE_BUS_NAME");
  secret_service_disconnect();
  // The process id in the service name keeps concurrent runs from finding each other's items.
  const KeychainItemId item{"app.veridex.desktop.locktest." + std::to_string(::getpid()),
                            "vault-key"};
  LockedCollection locked(item);
  // The constructor reports problems only as non-fatal failures, so this stops the test before it
  // runs against a half-made collection.
  ASSERT_FALSE(::testing::Test::HasFailure());

  // Without a display the unlock prompt fails at once; with one it waits for a person, until the
  // time-out. Either way the answer is an error.
  SecretServiceKeychain keychain(1500ms);
  const auto read = keychain.read(item);
  // The message after << is built only when the assertion fails, that is when read holds a value,
  // so read is dereferenced only then.
  ASSERT_FALSE(read) << "read as " << (read->has_value() ? "a secret" : "absent");
  const auto removed = keychain.remove(item);
  // remove must fail too: reporting the item gone would hide that it still exists behind the lock.
  EXPECT_FALSE(removed) << "a locked item was reported gone";
}

}  // namespace
}  // namespace veridex::platform
