/*
 * Tests the single-instance socket from both sides inside one process. A first claimOrHandOver
 * becomes the running instance. A later claim runs on another thread through launchLater, while
 * awaitHandOver turns the default GLib main context that delivers the handed-over links to the
 * handler. Socket paths come from instanceSocketPath under one shared temporary runtime directory,
 * with a different data directory per test so the tests never share a name. Other tests speak raw
 * AF_UNIX to the socket, leave a bound socket nobody listens on, loosen the directory's
 * permissions, or, as root, try to take the name as another user.
 */
#include "platform/linux/single_instance_socket.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <optional>

namespace veridex::platform::posix {
namespace {

// A private runtime directory per test, as XDG_RUNTIME_DIR would be.
class RuntimeDir {
 public:
  // mkdtemp fills in the X's of pattern in place and creates the directory for the owner only;
  // path_ copies the result before pattern goes out of scope.
  RuntimeDir() {
    char pattern[] = "/tmp/vx-run-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~RuntimeDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Each test passes its own word, so the data directory /data/<test> and with it the socket path
// differ per test; that data directory need not exist, since instanceSocketPath creates nothing.
std::string uniqueName(const char* test) {
  static RuntimeDir* dir = new RuntimeDir();  // outlives every test of the process
  // The runtime directory is a short absolute /tmp path, so these sockets are expected under it
  // and not under the data directory.
  auto path =
      instanceSocketPath("app.veridex.test", std::string("/data/") + test, dir->path().string());
  EXPECT_TRUE(path) << path.error();
  return path->string();
}

using LaterLaunch = std::future<std::expected<bool, std::string>>;

// A later launch runs in another thread while this one keeps the running instance's main loop
// turning; it answers whether it handed over.
LaterLaunch launchLater(const std::string& name, std::vector<std::string> links) {
  // name and links are captured by value because the thread runs after launchLater returns; no
  // handler is passed, as this launch is expected to hand over rather than listen.
  return std::async(std::launch::async, [name, links] {
    const auto claim = claimOrHandOver(name, links, {});
    return claim ? std::expected<bool, std::string>(claim->handedOver())
                 : std::expected<bool, std::string>(std::unexpected(claim.error()));
  });
}

// Runs the default main loop until the running instance heard from a later launch, or gives up.
std::optional<std::vector<std::string>> awaitHandOver(
    std::optional<std::vector<std::string>>& received, LaterLaunch& later) {
  // Polls without blocking, sleeping 1 ms between rounds, so the deadline and the future are
  // checked often; it stops once the handler has run and the later launch has returned, or after 5
  // seconds.
  const gint64 deadline = g_get_monotonic_time() + 5 * G_TIME_SPAN_SECOND;
  while (g_get_monotonic_time() < deadline &&
         (!received || later.wait_for(std::chrono::seconds(0)) != std::future_status::ready)) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return received;
}

TEST(SingleInstance, ALaterLaunchHandsItsDeepLinksToTheRunningOne) {
  const std::string name = uniqueName("links");
  std::optional<std::vector<std::string>> received;
  // The handler runs on this thread, inside g_main_context_iteration, and copies the links into
  // received.
  auto first = claimOrHandOver(name, {}, [&](std::vector<std::string> links) { received = links; });
  ASSERT_TRUE(first) << first.error();
  ASSERT_FALSE(first->handedOver());

  // Query characters (?, &, =) check that a link crosses the socket unchanged, and two links check
  // that their order is kept.
  const std::vector<std::string> links{"veridex://auth/callback?sealed=a&state=b", "veridex://two"};
  auto later = launchLater(name, links);
  ASSERT_TRUE(awaitHandOver(received, later));
  const auto second = later.get();
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(*second);
  EXPECT_EQ(*received, links);
}

TEST(SingleInstance, ALaunchWithoutLinksOnlyActivates) {
  const std::string name = uniqueName("activate");
  std::optional<std::vector<std::string>> received;
  auto first = claimOrHandOver(name, {}, [&](std::vector<std::string> links) { received = links; });
  ASSERT_TRUE(first);
  auto later = launchLater(name, {});
  ASSERT_TRUE(awaitHandOver(received, later));
  const auto second = later.get();
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(*second);
  // An empty list still reaches the handler, as a plain activation.
  EXPECT_TRUE(received->empty());
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheRunningInstanceEnds) {
  const std::string name = uniqueName("release");
  {
    // This claim is destroyed at the end of the block; the next claim must then become the
    // instance again instead of handing over.
    auto first = claimOrHandOver(name, {}, {});
    ASSERT_TRUE(first);
  }
  auto again = claimOrHandOver(name, {}, {});
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->handedOver());
}

// What a foreign or careless peer may send: only veridex: links survive, and junk is ignored.
TEST(SingleInstance, FiltersWhatARawPeerSends) {
  const std::string name = uniqueName("raw");
  struct Case {
    std::string message;
    std::optional<std::vector<std::string>> expected;
  };
  // The first message starts with the header line and carries three links, of which only the
  // veridex: one should pass; the second lacks that header, so the handler should never run and
  // received stays empty.
  const Case cases[] = {
      {"veridex-handover 1\nveridex://ok\nhttps://evil.example/\nfile:///etc/passwd\n",
       std::vector<std::string>{"veridex://ok"}},
      {"hello\nveridex://ok\n", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<std::vector<std::string>> received;
    // Each case claims the same name afresh; the previous case's claim ended with its loop
    // iteration.
    auto first =
        claimOrHandOver(name, {}, [&](std::vector<std::string> links) { received = links; });
    ASSERT_TRUE(first);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address{} zeroes sun_path, so copying the name without its NUL still leaves it terminated
    // while the name is shorter than sun_path.
    std::memcpy(address.sun_path, name.data(), name.size());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(fd, c.message.data(), c.message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.message.size()));
    // Closing the write side lets the running instance see end of stream right after the message.
    shutdown(fd, SHUT_WR);
    // A good case ends as soon as the handler runs; the junk case waits the full second, and
    // silence in that time counts as rejected.
    const gint64 deadline = g_get_monotonic_time() + G_TIME_SPAN_SECOND;
    while (g_get_monotonic_time() < deadline && !received) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    close(fd);
    EXPECT_EQ(received, c.expected) << c.message;
  }
}

TEST(SingleInstance, PathDependsOnDataDirectoryAndFitsASocketAddress) {
  const std::string data = "/home/a/.local/share/app.veridex.desktop";
  const auto one = instanceSocketPath("app.veridex.desktop", data, "/run/user/1000");
  ASSERT_TRUE(one);
  // Under a runtime directory, the socket's directory is named after the application id.
  EXPECT_EQ(one->parent_path(), "/run/user/1000/app.veridex.desktop");
  EXPECT_EQ(one, instanceSocketPath("app.veridex.desktop", data, "/run/user/1000"));
  EXPECT_NE(one, instanceSocketPath("app.veridex.desktop", "/tmp/run/app.veridex.desktop",
                                    "/run/user/1000"));

  struct Case {
    std::optional<std::string> runtimeDir;
    std::string dataDir;
    std::string expectedDir;
  };
  const std::string deep = "/" + std::string(120, 'd');
  // A missing, a relative, or a too-deep runtime directory each falls back to <data>/run; "/" plus
  // 120 'd' is already 121 characters, more than sun_path holds once the rest is appended.
  const Case cases[] = {
      {std::nullopt, data, data + "/run"},
      {"relative", data, data + "/run"},
      {deep, data, data + "/run"},
      // Too long for an address, and still inside the data directory.
      {deep, deep, deep + "/run"},
  };
  for (const auto& c : cases) {
    const auto path = instanceSocketPath("app.veridex.desktop", c.dataDir, c.runtimeDir);
    ASSERT_TRUE(path) << c.dataDir;
    EXPECT_EQ(path->parent_path(), c.expectedDir) << c.dataDir;
  }
}

// Without a runtime directory and with a data directory too deep for a socket address, the
// socket still lives in the private data directory: nothing another user made in /tmp first
// stands in the way.
TEST(SingleInstance, ADeepDataDirectoryKeepsTheSocketInside) {
  RuntimeDir root;
  const auto data = root.path() / std::string(100, 'd') / "app.veridex.desktop";
  std::filesystem::create_directories(data);
  // A world-writable (0777) directory at this /tmp name is created only when absent and removed
  // again only then; the claim must succeed either way.
  const auto squatted = "/tmp/app.veridex.desktop-" + std::to_string(getuid());
  const bool made = !std::filesystem::exists(squatted);
  if (made) {
    std::filesystem::create_directory(squatted);
    std::filesystem::permissions(squatted, std::filesystem::perms::all);
  }
  const auto path = instanceSocketPath("app.veridex.desktop", data, std::nullopt);
  ASSERT_TRUE(path) << path.error();
  // Makes sure the case is real: the socket path is longer than sun_path, so the short-path
  // binding is what gets exercised.
  ASSERT_GT(path->native().size(), sizeof(sockaddr_un::sun_path));

  std::optional<std::vector<std::string>> received;
  auto claim =
      claimOrHandOver(*path, {}, [&](std::vector<std::string> links) { received = links; });
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_FALSE(claim->handedOver());
  // The socket file appears at the long path itself, where a later launch looks for it.
  EXPECT_TRUE(std::filesystem::is_socket(*path));
  auto later = launchLater(path->string(), {"veridex://open?x=1"});
  EXPECT_EQ(awaitHandOver(received, later), std::vector<std::string>{"veridex://open?x=1"});
  // later.get() is an expected<bool>; equal to true means the later launch succeeded and handed
  // over.
  EXPECT_EQ(later.get(), true);
  if (made) std::filesystem::remove_all(squatted);
}

TEST(SingleInstance, ASocketLeftByACrashDoesNotBlockTheNextStart) {
  const std::string name = uniqueName("stale");
  const auto dir = std::filesystem::path(name).parent_path();
  // The directory is made here because no claim has run for this name yet.
  std::filesystem::create_directories(dir);
  // Private, as the app makes it; created here under whatever umask the runner has.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  // A bound socket whose process is gone: the file stays, nobody listens.
  const int crashed = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  // bind creates the socket file, and close without listen or unlink leaves it behind with nobody
  // listening, as a crashed instance would.
  ASSERT_EQ(bind(crashed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(crashed);
  ASSERT_TRUE(std::filesystem::exists(name));

  auto claim = claimOrHandOver(name, {}, {});
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_FALSE(claim->handedOver());
}

TEST(SingleInstance, RefusesADirectoryOthersMayEnter) {
  RuntimeDir runtime;
  const auto path = instanceSocketPath("app.veridex.test", "/data/open", runtime.path().string());
  ASSERT_TRUE(path);
  std::filesystem::create_directory(path->parent_path());
  // owner_all plus others_exec is 0701: others may pass through, which the claim must refuse with
  // an error naming that rule.
  std::filesystem::permissions(
      path->parent_path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  const auto claim = claimOrHandOver(*path, {}, {});
  ASSERT_FALSE(claim);
  EXPECT_NE(claim.error().find("no one else may enter"), std::string::npos) << claim.error();
}

// The name a squatter would need is a file in a directory only we may enter; the abstract name an
// earlier build listened on means nothing any more.
TEST(SingleInstance, AnotherUserCannotTakeTheNameFirst) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string name = uniqueName("squat");
  // The claim is a temporary, so it creates the directory and releases the name within this line.
  ASSERT_TRUE(claimOrHandOver(name, {}, {}));  // creates the directory, then lets go
  const pid_t child = fork();
  if (child == 0) {
    // The group is changed before the user, since after setuid the process may no longer change
    // its group; exit code 2 marks that this step failed.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int lock = open((name + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    // Exits 0 only when neither the socket nor a .lock file beside it could be created; _exit
    // keeps the forked child from running the test framework's exit handlers.
    _exit(bound || lock >= 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another user could place the socket or its lock";
  // The name is still free for this user after the other user's attempt.
  auto claim = claimOrHandOver(name, {}, {});
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_FALSE(claim->handedOver());
}

}  // namespace
}  // namespace veridex::platform::posix
