#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/linux/keychain_secret_service.h"
#include "store/key_loading.h"
#include "store/secure_store.h"
#include "store/store_key.h"
#include "store/store_service.h"
#include "store/test_vault.h"

namespace veridex::store {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A bus name that is owned but never answers: its objects are served from a main context that
// nobody iterates, so every call to it waits forever. This is what a keyring stuck on a prompt
// looks like from outside.
class SilentService {
 public:
  SilentService() : name_("app.veridex.test.Silent" + std::to_string(::getpid())) {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ == nullptr) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
      return;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name_.c_str(), 4u /* do not queue */), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
      return;
    }
    g_variant_unref(reply);

    static const GDBusSubtreeVTable vtable = {
        [](GDBusConnection*, const char*, const char*, gpointer) -> char** { return nullptr; },
        [](GDBusConnection*, const char*, const char*, const char*,
           gpointer) -> GDBusInterfaceInfo** { return nullptr; },
        [](GDBusConnection*, const char*, const char*, const char*, const char*, gpointer*,
           gpointer) -> const GDBusInterfaceVTable* { return nullptr; },
        {}};
    deaf_ = g_main_context_new();
    g_main_context_push_thread_default(deaf_);
    g_dbus_connection_register_subtree(connection_, "/org/freedesktop/secrets", &vtable,
                                       G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, nullptr,
                                       nullptr, nullptr);
    g_main_context_pop_thread_default(deaf_);
  }
  ~SilentService() {
    if (connection_ != nullptr) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    if (deaf_ != nullptr) g_main_context_unref(deaf_);
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  GDBusConnection* connection_ = nullptr;
  GMainContext* deaf_ = nullptr;
};

class KeychainOutageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_FAIL() << "DBUS_SESSION_BUS_ADDRESS is not set: run under scripts/with-session.sh";
    }
  }
  void TearDown() override {
    ::unsetenv("SECRET_SERVICE_BUS_NAME");
    secret_service_disconnect();
  }
  // libsecret reads the bus name when it first connects; start it over on the new name.
  void pointLibsecretAt(const std::string& busName) {
    ::setenv("SECRET_SERVICE_BUS_NAME", busName.c_str(), 1);
    secret_service_disconnect();
  }

  testing::TempDir tmp;
};

TEST_F(KeychainOutageTest, ASilentServiceTimesOut) {
  SilentService silent;
  pointLibsecretAt(silent.name());
  auto keychain = makeSystemKeychain(300ms);

  const auto read = keychain->read(vaultKeyItem());
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("no answer"), std::string::npos) << read.error();

  SecureStore store(tmp.path() / "vault", keychain);
  const auto set = store.set("vx.k", "v");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().rfind("keychain: unavailable: no answer", 0), 0u) << set.error();
  EXPECT_FALSE(fs::exists(tmp.path() / "vault" / recordFileName("vx.k")));
  EXPECT_FALSE(store.wipe());
}

TEST_F(KeychainOutageTest, AMissingServiceIsAnErrorNotAnEmptyKeychain) {
  // Write a record through the real service first.
  auto keychain = makeSystemKeychain(5000ms);
  SecureStore store(tmp.path() / "vault", keychain);
  ASSERT_TRUE(store.set("vx.k", "kept"));

  // A run that starts without a keyring names it, and never takes it for an empty one.
  pointLibsecretAt("app.veridex.test.NobodyHere" + std::to_string(::getpid()));
  SecureStore nextRun(tmp.path() / "vault", keychain);
  const auto got = nextRun.get("vx.k");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().rfind("keychain: unavailable: ", 0), 0u) << got.error();
  const auto set = nextRun.set("vx.other", "v");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().rfind("keychain: unavailable: ", 0), 0u) << set.error();
  // The run that read the key at its start goes on without the keyring.
  EXPECT_TRUE(store.set("vx.k", "kept without a keyring"));

  ::unsetenv("SECRET_SERVICE_BUS_NAME");
  secret_service_disconnect();
  EXPECT_EQ(nextRun.get("vx.k"), Json("kept without a keyring"));
  EXPECT_TRUE(store.wipe());
}

}  // namespace
}  // namespace veridex::store
