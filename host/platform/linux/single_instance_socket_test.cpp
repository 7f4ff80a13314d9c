#include "platform/linux/single_instance_socket.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <optional>

namespace veridex::platform::gtk {
namespace {

std::string uniqueName(const char* test) {
  return std::string("app.veridex.test.") + test + "." + std::to_string(getpid());
}

using LaterLaunch = std::future<std::expected<bool, std::string>>;

// A later launch runs in another thread while this one keeps the running instance's main loop
// turning; it answers whether it handed over.
LaterLaunch launchLater(const std::string& name, std::vector<std::string> links) {
  return std::async(std::launch::async, [name, links] {
    const auto claim = claimOrHandOver(name, links, {});
    return claim ? std::expected<bool, std::string>(claim->handedOver())
                 : std::expected<bool, std::string>(std::unexpected(claim.error()));
  });
}

// Runs the default main loop until the running instance heard from a later launch, or gives up.
std::optional<std::vector<std::string>> awaitHandOver(std::optional<std::vector<std::string>>& received,
                                                      LaterLaunch& later) {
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
  auto first = claimOrHandOver(name, {}, [&](std::vector<std::string> links) { received = links; });
  ASSERT_TRUE(first) << first.error();
  ASSERT_FALSE(first->handedOver());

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
  EXPECT_TRUE(received->empty());
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheRunningInstanceEnds) {
  const std::string name = uniqueName("release");
  {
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
  const Case cases[] = {
      {"veridex-handover 1\nveridex://ok\nhttps://evil.example/\nfile:///etc/passwd\n",
       std::vector<std::string>{"veridex://ok"}},
      {"hello\nveridex://ok\n", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<std::vector<std::string>> received;
    auto first = claimOrHandOver(name, {}, [&](std::vector<std::string> links) { received = links; });
    ASSERT_TRUE(first);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    ASSERT_EQ(send(fd, c.message.data(), c.message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.message.size()));
    shutdown(fd, SHUT_WR);
    const gint64 deadline = g_get_monotonic_time() + G_TIME_SPAN_SECOND;
    while (g_get_monotonic_time() < deadline && !received) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    close(fd);
    EXPECT_EQ(received, c.expected) << c.message;
  }
}

TEST(SingleInstance, NameDependsOnUserAndDataDirectory) {
  const auto one = instanceName("app.veridex.desktop", "/home/a/.local/share/app.veridex.desktop");
  EXPECT_TRUE(one.starts_with("app.veridex.desktop." + std::to_string(getuid()) + "."));
  EXPECT_EQ(one, instanceName("app.veridex.desktop", "/home/a/.local/share/app.veridex.desktop"));
  EXPECT_NE(one, instanceName("app.veridex.desktop", "/tmp/run/app.veridex.desktop"));
}

}  // namespace
}  // namespace veridex::platform::gtk
