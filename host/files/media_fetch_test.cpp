
/*
 * Drives media_fetch through a FileRoad against a loopback HTTP server. A good PNG comes back as
 * its bytes, fetched by GET with no Authorization header. Bad bodies, sizes and statuses come back
 * as the matching "media: ..." errors. URLs outside the storage origins never open a connection,
 * and twelve fetches never have more than kRunning requests in flight at once.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/base64.h"
#include "files/file_road.h"
#include "files/test_support.h"
#include "net/testing/loopback_server.h"
#include "store/test_vault.h"

namespace veridex::files {
namespace {

using namespace std::chrono_literals;
using net::testing::CannedResponse;
using net::testing::LoopbackServer;
using net::testing::ReceivedRequest;
using testing::Awaited;

// A body that starts as a PNG file does, with a few bytes more.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1", 20);

// The name is matched exactly, case included; "<absent>" stands for a header that was not sent.
std::string headerOf(const ReceivedRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

class Images : public ::testing::Test {
 protected:
  // Each call builds a fresh FileRoad with a 5 s bound and no dialog or event sink; the road goes
  // out of scope after the answer has arrived.
  CommandResult fetch(const std::vector<std::string>& targets, const std::string& url) {
    FileRoadOptions options;
    options.storageTargets = targets;
    options.dataDir = dir_.path();
    options.mediaBound = 5s;
    auto road = FileRoad::create(std::move(options), nullptr, nullptr);
    EXPECT_TRUE(road.has_value());
    Awaited awaited;
    (*road)->run("media_fetch", Json{{"url", url}}, awaited.reply());
    return awaited.get();
  }

  store::testing::TempDir dir_;
};

TEST_F(Images, AStorageImageComesAsItsBytes) {
  LoopbackServer server([](const ReceivedRequest&) {
    return CannedResponse::http(200, {{"Content-Type", "image/png"}}, kPng);
  });
  auto answer = fetch({server.origin()}, server.origin() + "/demo-storage/logo?sig=1");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ((*answer)["contentType"], "image/png");
  EXPECT_EQ(base64Decode((*answer)["bodyBase64"].get<std::string>()), kPng);
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].method, "GET");
  // Shows that the fetch carries no credentials of its own.
  EXPECT_EQ(headerOf(server.received()[0], "Authorization"), "<absent>");
}

struct ImageRefusal {
  const char* name;
  CannedResponse response;
  std::string error;
};

class ImageRefusals : public Images, public ::testing::WithParamInterface<ImageRefusal> {};

TEST_P(ImageRefusals, AreErrorsNotImages) {
  // GetParam is static, so the handler needs no capture.
  LoopbackServer server([](const ReceivedRequest&) { return GetParam().response; });
  auto answer = fetch({server.origin()}, server.origin() + "/img");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), GetParam().error);
}

// TooLargeDeclared sends a Content-Length over the limit; TooLargeUndeclared sends none and
// closes, so only onBody's running count can catch it. Html carries a PNG label over an HTML body;
// Redirect is reported as its status.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageRefusals,
    ::testing::Values(
        ImageRefusal{"Html", CannedResponse::http(200, {{"Content-Type", "image/png"}}, "<html>"),
                     "media: not an image"},
        ImageRefusal{"Svg",
                     CannedResponse::http(200, {{"Content-Type", "image/svg+xml"}}, "<svg/>"),
                     "media: not an image"},
        ImageRefusal{"TooLargeDeclared",
                     CannedResponse::http(200, {{"Content-Type", "image/png"}},
                                          kPng + std::string(2 * 1024 * 1024, 'x')),
                     "media: too large"},
        ImageRefusal{"TooLargeUndeclared",
                     CannedResponse{"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n" + kPng +
                                        std::string(2 * 1024 * 1024, 'x'),
                                    CannedResponse::Mode::AnswerThenClose},
                     "media: too large"},
        ImageRefusal{"NotFound", CannedResponse::http(404, {}, ""), "media: status 404"},
        ImageRefusal{"Redirect", CannedResponse::http(302, {{"Location", "/x"}}, ""),
                     "media: status 302"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Images, OnlyTheStorageOriginsAreAsked) {
  LoopbackServer server([](const ReceivedRequest&) { return CannedResponse::http(200, {}, ""); });
  // Port 1 is a different origin; a URL with user info, a file URL and a data URL are refused by
  // parseUrl before any origin check.
  for (const auto& [url, error] : std::vector<std::pair<std::string, std::string>>{
           {"http://127.0.0.1:1/x", "media: origin not allowed"},
           {"http://user@127.0.0.1:" + std::to_string(server.port()) + "/x",
            "media: url not allowed"},
           {"file:///etc/passwd", "media: url not allowed"},
           {"data:image/png;base64,AAAA", "media: url not allowed"}}) {
    auto answer = fetch({server.origin()}, url);
    ASSERT_FALSE(answer.has_value()) << url;
    EXPECT_EQ(answer.error(), error) << url;
  }
  // With no targets even the server's own origin is refused; none of these fetches opens a
  // connection.
  EXPECT_EQ(fetch({}, server.origin() + "/x").error(), "media: origin not allowed");
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(Images, AFewRunAtOnceAndTheRestWaitTheirTurn) {
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  int most = 0;
  bool open = false;
  // Every request blocks until open is set, while inside counts those in flight and most keeps the
  // peak.
  LoopbackServer server([&](const ReceivedRequest&) {
    std::unique_lock lock(mutex);
    most = std::max(most, ++inside);
    changed.notify_all();
    changed.wait_for(lock, 30s, [&] { return open; });
    --inside;
    return CannedResponse::http(200, {{"Content-Type", "image/png"}}, kPng);
  });
  FileRoadOptions options;
  options.storageTargets = {server.origin()};
  options.dataDir = dir_.path();
  auto road = FileRoad::create(std::move(options), nullptr, nullptr);
  ASSERT_TRUE(road.has_value());
  // Twelve is more than kRunning (4) but far below kWaiting (256), so none is refused as busy.
  std::vector<Awaited> answers(12);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    (*road)->run("media_fetch", Json{{"url", server.origin() + "/img/" + std::to_string(i)}},
                 answers[i].reply());
  }
  {
    std::unique_lock lock(mutex);
    // Waits until the first kRunning requests are all inside.
    changed.wait_for(lock, 20s, [&] { return inside >= static_cast<int>(MediaFetches::kRunning); });
  }
  // Time for the road to start more than its bound, if it would.
  std::this_thread::sleep_for(300ms);
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  for (auto& answer : answers) {
    auto result = answer.get();
    ASSERT_TRUE(result.has_value()) << result.error();
  }
  // The peak is exactly kRunning: all four ran in parallel and no fifth started early.
  EXPECT_EQ(most, static_cast<int>(MediaFetches::kRunning));
  // Every one of the twelve reached the server, so each waiting fetch started once a slot was
  // free.
  EXPECT_EQ(server.received().size(), answers.size());
}

}  // namespace
}  // namespace veridex::files
