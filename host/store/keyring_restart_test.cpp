#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "store/key_loading.h"
#include "store/secure_store.h"
#include "store/store_service.h"
#include "store/test_vault.h"

namespace veridex::store {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs argv to its end (the daemons fork and their first process exits); its standard output.
std::string run(const char* const* argv, const char* input = nullptr) {
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  std::string command;
  if (input != nullptr) {
    // printf, not echo: the password goes in without a newline, as gnome-keyring wants it.
    command = std::string("printf '%s' '") + input + "' | " + argv[0];
    for (const char* const* arg = argv + 1; *arg != nullptr; ++arg)
      command += std::string(" ") + *arg;
    const char* shell[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    argv = shell;
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                 &out, nullptr, &status, &error);
  } else {
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                 &out, nullptr, &status, &error);
  }
  if (error != nullptr) {
    ADD_FAILURE() << argv[0] << ": " << error->message;
    g_clear_error(&error);
  }
  std::string text = out != nullptr ? out : "";
  g_free(out);
  return text;
}

// A session bus and an unlocked keyring daemon of this test's own, so restarting the daemon
// disturbs no other test. Must be made before anything in the process uses the session bus.
class PrivateKeyring {
 public:
  explicit PrivateKeyring(const fs::path& home) {
    fs::create_directories(home / "run");
    ::chmod((home / "run").c_str(), 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::unsetenv("SECRET_SERVICE_BUS_NAME");
    const char* bus[] = {"dbus-daemon",       "--session",     "--fork",
                         "--print-address=1", "--print-pid=1", nullptr};
    const std::string printed = run(bus);
    const auto newline = printed.find('\n');
    if (newline == std::string::npos) {
      ADD_FAILURE() << "dbus-daemon did not start: " << printed;
      return;
    }
    address_ = printed.substr(0, newline);
    busPid_ = std::atoi(printed.c_str() + newline + 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    GError* error = nullptr;
    watcher_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (watcher_ == nullptr) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
      return;
    }
    startDaemon();
  }

  ~PrivateKeyring() {
    stopDaemon();
    if (watcher_ != nullptr) g_object_unref(watcher_);
    if (busPid_ > 0) ::kill(busPid_, SIGTERM);
  }

  // What a lab machine's keyring does: it dies and comes back (unlocked at login again).
  void restartDaemon() {
    stopDaemon();
    startDaemon();
  }

 private:
  void startDaemon() {
    const char* daemon[] = {"gnome-keyring-daemon", "--unlock", "--components=secrets", nullptr};
    run(daemon, "vx-test");
    for (int i = 0; i < 100 && daemonPid() == 0; ++i) std::this_thread::sleep_for(50ms);
    if (daemonPid() == 0) ADD_FAILURE() << "the keyring daemon did not start";
  }

  void stopDaemon() {
    const unsigned pid = daemonPid();
    if (pid == 0) return;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    for (int i = 0; i < 100 && daemonPid() != 0; ++i) std::this_thread::sleep_for(50ms);
  }

  unsigned daemonPid() {
    if (watcher_ == nullptr) return 0;
    GVariant* reply = g_dbus_connection_call_sync(
        watcher_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply == nullptr) return 0;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid;
  }

  std::string address_;
  int busPid_ = 0;
  GDBusConnection* watcher_ = nullptr;
};

// The keyring daemon restarts mid-test (it also restarts by itself after dying under a prompt):
// libsecret's cached session is gone with it. Writes and reads go on with the key read at start,
// a later run reads what was written, and the keychain calls still needed reconnect.
TEST(KeyringRestart, WritesGoOnAndKeychainCallsReconnect) {
  testing::TempDir tmp;
  PrivateKeyring keyring(tmp.path() / "home");
  ASSERT_FALSE(::testing::Test::HasFailure());
  const fs::path vault = tmp.path() / "vault";
  auto keychain = makeSystemKeychain(5000ms);

  SecureStore store(vault, keychain);
  ASSERT_EQ(store.set("vx.answers.a1", "before"), Json(nullptr));
  const auto key = keychain->read(vaultKeyItem());
  ASSERT_TRUE(key && key->has_value());

  keyring.restartDaemon();
  EXPECT_EQ(store.set("vx.answers.a1", "typed after the restart"), Json(nullptr));
  EXPECT_EQ(store.get("vx.answers.a1"), Json("typed after the restart"));

  // The next run of the app reads the key from the restarted daemon.
  const auto again = keychain->read(vaultKeyItem());
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, *key);
  SecureStore nextRun(vault, keychain);
  EXPECT_EQ(nextRun.get("vx.answers.a1"), Json("typed after the restart"));

  keyring.restartDaemon();
  ASSERT_EQ(nextRun.wipe(), Json(nullptr));
  const auto gone = keychain->read(vaultKeyItem());
  ASSERT_TRUE(gone) << gone.error();
  EXPECT_EQ(*gone, std::nullopt);
  keyring.restartDaemon();
  EXPECT_EQ(nextRun.set("vx.locale", "mr"), Json(nullptr)) << "a new key after the wipe";
}

}  // namespace
}  // namespace veridex::store
