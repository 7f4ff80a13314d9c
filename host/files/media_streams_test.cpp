/*
 * Tests the media paths against a loopback server. Images runs media_fetch through a FileRoad and
 * checks image bytes and refusals. Ranges checks forwardedRange on a table of values. The
 * MediaStreams tests mint an address, open it with and without a range, read the pipe and check
 * which headers passed and what the server received. The last test opens more streams than the
 * limit to show that finished ones free their slots.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "files/file_road.h"
#include "files/media_streams.h"
#include "files/test_support.h"
#include "net/testing/loopback_server.h"
#include "store/base64.h"
#include "store/test_vault.h"

namespace veridex::files {
namespace {

using namespace std::chrono_literals;
using net::testing::CannedResponse;
using net::testing::LoopbackServer;
using net::testing::ReceivedRequest;
using testing::Awaited;

// The length 20 is given because the literal holds NUL bytes, where a plain char* constructor
// would stop.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1", 20);

// Returns "<absent>" so a missing header is told apart from an empty one.
std::string headerOf(const ReceivedRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

class Images : public ::testing::Test {
 protected:
  // Each call builds a fresh FileRoad on the test's directory and blocks until media_fetch
  // replies.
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
  EXPECT_EQ(store::base64Decode((*answer)["bodyBase64"].get<std::string>()), kPng);
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].method, "GET");
  // Besides the bytes, it checks that one GET went out and that it carried no Authorization
  // header.
  EXPECT_EQ(headerOf(server.received()[0], "Authorization"), "<absent>");
}

struct ImageRefusal {
  const char* name;
  CannedResponse response;
  std::string error;
};

class ImageRefusals : public Images, public ::testing::WithParamInterface<ImageRefusal> {};

TEST_P(ImageRefusals, AreErrorsNotImages) {
  LoopbackServer server([](const ReceivedRequest&) { return GetParam().response; });
  auto answer = fetch({server.origin()}, server.origin() + "/img");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), GetParam().error);
}

// The Html case declares image/png but sends markup, so the body is checked, not only the header.
// TooLargeUndeclared sends no Content-Length, so the size can only be found while reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageRefusals,
    ::testing::Values(
        ImageRefusal{"Html", CannedResponse::http(200, {{"Content-Type", "image/png"}}, "<html>"),
                     "media: not an image"},
        ImageRefusal{"Svg", CannedResponse::http(200, {{"Content-Type", "image/svg+xml"}}, "<svg/>"),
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

// server.connections() staying 0 shows that every refusal happens before any connection. Port 1
// makes an origin that differs from the server's, and user info or non-http schemes fail parsing.
TEST_F(Images, OnlyTheStorageOriginsAreAsked) {
  LoopbackServer server([](const ReceivedRequest&) { return CannedResponse::http(200, {}, ""); });
  for (const auto& [url, error] : std::vector<std::pair<std::string, std::string>>{
           {"http://127.0.0.1:1/x", "media: origin not allowed"},
           {"http://user@127.0.0.1:" + std::to_string(server.port()) + "/x", "media: url not allowed"},
           {"file:///etc/passwd", "media: url not allowed"},
           {"data:image/png;base64,AAAA", "media: url not allowed"}}) {
    auto answer = fetch({server.origin()}, url);
    ASSERT_FALSE(answer.has_value()) << url;
    EXPECT_EQ(answer.error(), error) << url;
  }
  // With no targets, even the server's own origin is refused.
  EXPECT_EQ(fetch({}, server.origin() + "/x").error(), "media: origin not allowed");
  EXPECT_EQ(server.connections(), 0);
}

struct RangeCase {
  std::string given;
  std::optional<std::string> sent;
};

class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, OnlyOneSimpleByteRangeIsPassedOn) {
  EXPECT_EQ(forwardedRange(GetParam().given), GetParam().sent);
}

// The CR/LF case shows that header injection is refused, and the 20-digit first position shows
// that overflow is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ranges,
    ::testing::Values(RangeCase{"bytes=0-", "bytes=0-"}, RangeCase{"bytes=100-199", "bytes=100-199"},
                      RangeCase{" bytes=5-9 ", "bytes=5-9"}, RangeCase{"", std::nullopt},
                      RangeCase{"bytes=-500", std::nullopt}, RangeCase{"bytes=9-5", std::nullopt},
                      RangeCase{"bytes=0-1,5-6", std::nullopt}, RangeCase{"items=0-1", std::nullopt},
                      RangeCase{"bytes=0-1\r\nCookie: a", std::nullopt},
                      RangeCase{"bytes=99999999999999999999-", std::nullopt}));

// Reads a stream's pipe to its end.
std::string drain(int fd) {
  std::string body;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return body;
}

// The promise is shared, so the callback stays valid even if it fires after the 20-second wait
// gave up.
std::expected<platform::MediaHead, std::string> openAndWait(MediaStreams& streams, std::string_view path,
                                                           std::string_view range) {
  auto promise = std::make_shared<std::promise<std::expected<platform::MediaHead, std::string>>>();
  auto future = promise->get_future();
  streams.open(path, range, [promise](auto head) { promise->set_value(std::move(head)); });
  if (future.wait_for(20s) != std::future_status::ready) return std::unexpected("test: no head");
  return future.get();
}

TEST(MediaStreams, AnAddressStreamsTheVideoWithThePlayersRange) {
  const std::string video(300000, 'v');
  LoopbackServer server([&](const ReceivedRequest& request) {
    // Only the exact forwarded value "bytes=1000-" gets the partial answer; anything else gets the
    // whole video.
    if (headerOf(request, "Range") == "bytes=1000-") {
      return CannedResponse::http(206, {{"Content-Type", "video/webm"},
                                        {"Content-Range", "bytes 1000-299999/300000"},
                                        {"Set-Cookie", "a=b"}},
                                  video.substr(1000));
    }
    return CannedResponse::http(200, {{"Content-Type", "video/webm"}, {"Accept-Ranges", "bytes"}}, video);
  });
  MediaStreams streams({server.origin()});
  auto src = streams.mint(server.origin() + "/demo-storage/v1?sig=x");
  ASSERT_TRUE(src.has_value()) << src.error();
  ASSERT_TRUE(src->starts_with("veridex-media://media/v"));
  // The path keeps its leading slash, which open strips.
  const std::string path = src->substr(std::string("veridex-media://media").size());

  auto whole = openAndWait(streams, path, "");
  ASSERT_TRUE(whole.has_value()) << whole.error();
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->length, 300000);
  EXPECT_EQ(drain(whole->bodyFd), video);

  auto part = openAndWait(streams, path, "bytes=1000-");
  ASSERT_TRUE(part.has_value()) << part.error();
  EXPECT_EQ(part->status, 206);
  const auto& headers = part->headers;
  EXPECT_NE(std::find(headers.begin(), headers.end(),
                      std::pair<std::string, std::string>{"Content-Range", "bytes 1000-299999/300000"}),
            headers.end());
  // The server's Set-Cookie must never appear among the passed headers.
  for (const auto& [name, value] : headers) EXPECT_NE(name, "Set-Cookie");
  EXPECT_EQ(drain(part->bodyFd), video.substr(1000));

  const auto received = server.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].target, "/demo-storage/v1?sig=x");
  // An empty player range forwards nothing, so the first request carries no Range.
  EXPECT_EQ(headerOf(received[0], "Range"), "<absent>");
  EXPECT_EQ(headerOf(received[1], "Range"), "bytes=1000-");
}

TEST(MediaStreams, RefusesWhatIsNotAVideoFromStorage) {
  LoopbackServer server([](const ReceivedRequest& request) {
    if (request.target == "/page") return CannedResponse::http(200, {{"Content-Type", "text/html"}}, "<p>");
    return CannedResponse::http(404, {}, "");
  });
  MediaStreams streams({server.origin()});
  EXPECT_EQ(streams.mint("https://elsewhere.example.in/v").error(), "media: origin not allowed");
  EXPECT_EQ(streams.mint("javascript:alert(1)").error(), "media: url not allowed");
  EXPECT_EQ(openAndWait(streams, "/vunknown", "").error(), "media: unknown address");

  auto page = *streams.mint(server.origin() + "/page");
  EXPECT_EQ(openAndWait(streams, page.substr(21), "").error(), "media: not a video");
  auto missing = *streams.mint(server.origin() + "/missing");
  EXPECT_EQ(openAndWait(streams, missing.substr(21), "").error(), "media: status 404");
}

// Twelve opens against the eight-stream limit; each reads 16 bytes and closes the pipe, and the
// stream must notice and finish so reap frees its slot. Retries allow up to 40 waits of 50 ms.
TEST(MediaStreams, AReaderThatGoesAwayEndsTheStream) {
  const std::string video(8 * 1024 * 1024, 'v');
  LoopbackServer server([&](const ReceivedRequest&) {
    return CannedResponse::http(200, {{"Content-Type", "video/mp4"}}, video);
  });
  MediaStreams streams({server.origin()});
  auto src = *streams.mint(server.origin() + "/v");
  for (int i = 0; i < 12; ++i) {
    auto head = openAndWait(streams, src.substr(21), "");
    // More streams than the limit, one after another: each ends soon after its reader left.
    for (int wait = 0; wait < 40 && !head && head.error() == "media: too many streams"; ++wait) {
      std::this_thread::sleep_for(50ms);
      head = openAndWait(streams, src.substr(21), "");
    }
    ASSERT_TRUE(head.has_value()) << i << ": " << head.error();
    char first[16];
    // Reading 16 bytes shows the body is flowing before the reader leaves with most of the 8 MiB
    // unread.
    ASSERT_EQ(::read(head->bodyFd, first, sizeof first), 16);
    ::close(head->bodyFd);
  }
}

}  // namespace
}  // namespace veridex::files
