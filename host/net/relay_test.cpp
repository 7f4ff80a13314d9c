/*
 * End-to-end tests of Relay against a local server that records what it receives. Each test builds
 * a relay allowing the server's origin, sends through fetch, waits for the single reply under a
 * hang guard, and compares the reply or error text with what the server saw. They cover what is
 * sent byte for byte, how answers are filtered and decoded, refusals made before any connection,
 * timeouts and broken answers, TLS, concurrency, shutdown, and the response size bounds.
 */
#include "net/relay.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/testing/loopback_server.h"
#include "net/testing/tls_server.h"

namespace veridex::net {
namespace {

using namespace std::chrono_literals;
using testing::CannedResponse;
using testing::LoopbackServer;
using testing::ReceivedRequest;

// A guard against hangs only; no test depends on how long a request takes.
constexpr auto kHangGuard = 20s;

// Only the origins and the timeout are set; maxResponseBody keeps its default.
std::shared_ptr<Relay> makeRelay(std::vector<std::string> origins,
                                 std::chrono::milliseconds timeout = 30000ms) {
  auto relay = Relay::create(RelayOptions{std::move(origins), timeout});
  EXPECT_TRUE(relay.has_value());
  return *relay;
}

// The promise is shared with the reply, so a reply arriving after the hang guard has given up
// still finds a live promise to fill.
CommandResult fetchAndWait(Relay& relay, const Json& request) {
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto future = promise->get_future();
  relay.fetch(request, [promise](CommandResult result) { promise->set_value(std::move(result)); });
  if (future.wait_for(kHangGuard) != std::future_status::ready) {
    ADD_FAILURE() << "no reply";
    return std::unexpected(std::string("no reply"));
  }
  return future.get();
}

// Names come in the order the server received them, with duplicates kept, so tests can pin both
// order and count.
std::vector<std::string> headerNames(const ReceivedRequest& request) {
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  return names;
}

// Returns the first match only, compared case-sensitively. "<absent>" tells a missing header apart
// from one sent with an empty value.
std::string headerValue(const ReceivedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

// Handler that answers every request with the same canned response, whatever was asked.
LoopbackServer::Handler answer(CannedResponse response) {
  return [response](const ReceivedRequest&) { return response; };
}

TEST(Relay, SendsPathAndQueryUnchangedAndAddsOnlyAccept) {
  LoopbackServer server(
      answer(CannedResponse::http(200, {{"Content-Type", "application/json"}}, "{\"ok\":true}")));
  auto relay = makeRelay({server.origin()});

  auto result = fetchAndWait(
      *relay,
      {{"url", server.origin() + "/api/v1/schools/s1?a=1&b=%20c&c=d%2Fe"}, {"method", "GET"}});

  ASSERT_TRUE(result.has_value()) << result.error();
  // Member order as documented; the page's reply is written in this order.
  EXPECT_EQ(
      result->dump(),
      R"({"status":200,"headers":{"content-type":"application/json"},"body":"{\"ok\":true}"})");
  auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].target, "/api/v1/schools/s1?a=1&b=%20c&c=d%2Fe");
  EXPECT_EQ(headerNames(received[0]), (std::vector<std::string>{"Host", "Accept"}));
  EXPECT_EQ(headerValue(received[0], "Accept"), "*/*");
}

TEST(Relay, SendsHeadersAsGivenAndTheBodyByteExact) {
  LoopbackServer server(answer(CannedResponse::http(201, {}, "")));
  auto relay = makeRelay({server.origin()});
  // Large enough that libcurl would ask for "Expect: 100-continue" on its own.
  std::string body = std::string("{\"a\":\"\0\xC3\xA9\"}", 10) + std::string(2 << 20, 'x');

  // The body is 10 bytes holding a NUL and non-ASCII bytes, plus 2 << 20 = 2,097,152 filler bytes,
  // and it must arrive unchanged. The list below allows no Expect header, the empty
  // idempotency-key is still sent, and the page's Accept replaces the default.
  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/x"},
                                      {"method", "POST"},
                                      {"headers",
                                       {{"authorization", "Bearer t0k"},
                                        {"Accept", "application/json"},
                                        {"X-Client-Version", "1.0.0"},
                                        {"idempotency-key", ""}}},
                                      {"body", body}});

  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ((*result)["status"], 201);
  auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, body);
  // The expected list is the order the server saw, not the order written above. Host leads, and
  // Content-Length, added for the body, comes last.
  EXPECT_EQ(headerNames(received[0]),
            (std::vector<std::string>{"Host", "Accept", "X-Client-Version", "authorization",
                                      "idempotency-key", "Content-Length"}));
  EXPECT_EQ(headerValue(received[0], "Accept"), "application/json");
  EXPECT_EQ(headerValue(received[0], "authorization"), "Bearer t0k");
  EXPECT_EQ(headerValue(received[0], "idempotency-key"), "");
}

TEST(Relay, EveryMethodCarriesItsBodyWhenGiven) {
  LoopbackServer server(answer(CannedResponse::http(200, {}, "")));
  auto relay = makeRelay({server.origin()});
  struct Case {
    const char* method;
    Json body;
    const char* sentBody;
    const char* contentLength;
  };
  // A given body goes out with any method, GET included; "{\"reason\":\"x\"}" is 14 bytes, so
  // Content-Length is 14. A null body sends nothing: PATCH and POST still declare a length of 0,
  // while DELETE and GET send no Content-Length at all.
  for (const Case& c : {Case{"GET", "q", "q", "1"},
                        Case{"DELETE", "{\"reason\":\"x\"}", "{\"reason\":\"x\"}", "14"},
                        Case{"PUT", "put", "put", "3"}, Case{"PATCH", nullptr, "", "0"},
                        Case{"POST", nullptr, "", "0"}, Case{"DELETE", nullptr, "", "<absent>"},
                        Case{"GET", nullptr, "", "<absent>"}}) {
    // Counting before each request lets every case find its own request at the back of the one
    // shared server log.
    auto before = server.received().size();
    auto result = fetchAndWait(*relay, {{"url", server.origin() + "/m"},
                                        {"method", c.method},
                                        {"headers", {{"content-type", "application/json"}}},
                                        {"body", c.body}});
    ASSERT_TRUE(result.has_value()) << c.method << ": " << result.error();
    auto received = server.received();
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_EQ(received.back().method, c.method);
    EXPECT_EQ(received.back().body, c.sentBody) << c.method;
    EXPECT_EQ(headerValue(received.back(), "Content-Length"), c.contentLength) << c.method;
    EXPECT_EQ(headerValue(received.back(), "content-type"), "application/json") << c.method;
  }
}

TEST(Relay, AnswersARedirectAsItIs) {
  LoopbackServer server(answer(CannedResponse::http(302, {{"Location", "/elsewhere"}}, "moved")));
  auto relay = makeRelay({server.origin()});

  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/start"}, {"method", "GET"}});

  ASSERT_TRUE(result.has_value()) << result.error();
  // The 302 comes back as the answer with its Location header filtered out. The server sees only
  // one request, so nothing followed the redirect.
  EXPECT_EQ(Json(*result), (Json{{"status", 302}, {"headers", Json::object()}, {"body", "moved"}}));
  EXPECT_EQ(server.received().size(), 1u);
}

TEST(Relay, PassesRetryAfterAndDropsSetCookie) {
  LoopbackServer server(answer(CannedResponse::http(
      401, {{"Retry-After", "120"}, {"Set-Cookie", "s=1"}, {"WWW-Authenticate", "Bearer"}}, "{}")));
  auto relay = makeRelay({server.origin()});

  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}});

  ASSERT_TRUE(result.has_value()) << result.error();
  // Of the three response headers only Retry-After survives, lowercased; Set-Cookie and
  // WWW-Authenticate are left out of the page's reply.
  EXPECT_EQ(Json(*result),
            (Json{{"status", 401}, {"headers", {{"retry-after", "120"}}}, {"body", "{}"}}));
}

TEST(Relay, ReplacesInvalidUtf8InTheBody) {
  LoopbackServer server(answer(CannedResponse::http(200, {}, "ok \xFF\xE2\x82 \xE0\xA4\xAE")));
  auto relay = makeRelay({server.origin()});

  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}});

  ASSERT_TRUE(result.has_value()) << result.error();
  // The broken sequences near the start are replaced and the valid multi-byte sequence at the end
  // is kept, so dump must not throw.
  EXPECT_EQ((*result)["body"], "ok \xEF\xBF\xBD\xEF\xBF\xBD \xE0\xA4\xAE");
  EXPECT_NO_THROW((void)result->dump());
}

TEST(Relay, NoContentHasAnEmptyBody) {
  LoopbackServer server(answer(CannedResponse::http(204, {}, "")));
  auto relay = makeRelay({server.origin()});

  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "DELETE"}});

  ASSERT_TRUE(result.has_value()) << result.error();
  // A 204 still carries a body member, the empty string, and an empty headers object.
  EXPECT_EQ(Json(*result), (Json{{"status", 204}, {"headers", Json::object()}, {"body", ""}}));
}

TEST(Relay, RefusedRequestsNeverReachTheServer) {
  LoopbackServer server(answer(CannedResponse::http(200, {}, "")));
  auto relay = makeRelay({server.origin()});
  std::string port = std::to_string(server.port());
  struct Case {
    Json request;
    const char* error;
  };
  for (const Case& c : {
           Case{{{"url", "http://localhost:" + port + "/"}, {"method", "GET"}},
                "net: origin not allowed"},
           Case{{{"url", "http://u:p@127.0.0.1:" + port + "/"}, {"method", "GET"}},
                "net: url not allowed"},
           Case{{{"url", server.origin() + "/"}, {"method", "HEAD"}}, "net: method not allowed"},
           Case{{{"url", server.origin() + "/"}, {"method", "GET"}, {"headers", {{"Cookie", "a"}}}},
                "net: header not allowed: Cookie"},
           Case{{{"url", server.origin() + "/"},
                 {"method", "GET"},
                 {"headers", {{"authorization", "t\r\nX-Injected: 1"}}}},
                "net: offline"},
       }) {
    auto result = fetchAndWait(*relay, c.request);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
  // Refusals happen before any connection is opened, so after every case the server has counted
  // none.
  EXPECT_EQ(server.connections(), 0);
}

TEST(Relay, DemoModeRefusesEverything) {
  LoopbackServer server(answer(CannedResponse::http(200, {}, "")));
  auto relay = makeRelay({});

  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}});

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: origin not allowed");
  // An empty origin list refuses even the server's own origin, again without opening a connection.
  EXPECT_EQ(server.connections(), 0);
}

TEST(Relay, SilentServerIsOfflineAtTheBound) {
  LoopbackServer server(answer(CannedResponse{"", CannedResponse::Mode::Silent}));
  auto relay = makeRelay({server.origin()}, 1000ms);

  // With a 1000 ms bound, a server that sends nothing must end as net: offline rather than leave
  // the reply pending.
  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}});

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: offline");
}

TEST(Relay, StalledBodyIsOfflineAtTheBound) {
  LoopbackServer server(answer(CannedResponse{
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\npartial",
      CannedResponse::Mode::AnswerThenStall}));
  // The head and part of a 100-byte body arrive, then nothing more. The whole-request bound still
  // applies, so an answer that has started also ends offline.
  auto relay = makeRelay({server.origin()}, 1000ms);

  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}});

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: offline");
}

TEST(Relay, BrokenAnswersAreOffline) {
  // Four broken answers must each come back as net: offline, with no partial answer reaching the
  // page: a first line that is not HTTP, a body cut short of its Content-Length, a chunk size that
  // is not hex, and a connection closed with nothing sent.
  for (const char* raw : {"hello\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort",
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", ""}) {
    LoopbackServer server(answer(CannedResponse{raw, CannedResponse::Mode::AnswerThenClose}));
    auto relay = makeRelay({server.origin()});

    auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}});

    ASSERT_FALSE(result.has_value()) << raw;
    EXPECT_EQ(result.error(), "net: offline");
  }
}

TEST(Relay, HttpsNeverFallsBackToPlainText) {
  // A plain HTTP server where TLS is expected: the handshake never completes.
  LoopbackServer server(answer(CannedResponse::http(200, {}, "not tls")));
  // The origin is https on the plain server's port. The handshake fails and the server logs no
  // request, so nothing fell back to plain text.
  std::string origin = "https://127.0.0.1:" + std::to_string(server.port());
  auto relay = makeRelay({origin}, 1000ms);

  auto result = fetchAndWait(*relay, {{"url", origin + "/"}, {"method", "GET"}});

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: offline");
  EXPECT_TRUE(server.received().empty());
}

TEST(Relay, UntrustedCertificateIsOffline) {
  testing::SelfSignedTlsServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  std::string origin = "https://127.0.0.1:" + std::to_string(server.port());

  // Without verification the same server answers, so only the certificate stands in the way.
  CURL* unchecked = curl_easy_init();
  // This control transfer runs with verification off. It proves the server answers, and it counts
  // as the server's first connection and only request.
  curl_easy_setopt(unchecked, CURLOPT_URL, (origin + "/").c_str());
  curl_easy_setopt(unchecked, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(unchecked, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(unchecked, CURLOPT_PROXY, "");
  curl_easy_setopt(
      unchecked, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
  ASSERT_EQ(curl_easy_perform(unchecked), CURLE_OK);
  curl_easy_cleanup(unchecked);
  ASSERT_EQ(server.requests(), 1);

  auto relay = makeRelay({origin});
  auto result = fetchAndWait(*relay, {{"url", origin + "/"}, {"method", "GET"}});

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: offline");
  // Two connections, the control one and the relay's, but still one request: the relay gave up at
  // certificate verification before sending anything.
  EXPECT_EQ(server.connections(), 2);
  EXPECT_EQ(server.requests(), 1);
}

TEST(Relay, ClosedPortIsOffline) {
  std::string origin;
  {
    // The inner scope destroys the server, so its port is closed by the time the relay connects.
    LoopbackServer gone(answer(CannedResponse::http(200, {}, "")));
    origin = gone.origin();
  }
  auto relay = makeRelay({origin});

  auto result = fetchAndWait(*relay, {{"url", origin + "/"}, {"method", "GET"}});

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: offline");
}

TEST(Relay, FetchReturnsBeforeTheAnswer) {
  LoopbackServer server(answer(CannedResponse{"", CannedResponse::Mode::Silent}));
  auto relay = makeRelay({server.origin()}, 1000ms);
  std::atomic<bool> replied{false};
  std::promise<void> done;

  // The server never answers and the bound is 1000 ms, so the reply cannot have run yet when fetch
  // returns. replied is atomic because the reply runs on a relay thread.
  relay->fetch({{"url", server.origin() + "/"}, {"method", "GET"}}, [&](CommandResult) {
    replied = true;
    done.set_value();
  });

  EXPECT_FALSE(replied.load());
  ASSERT_EQ(done.get_future().wait_for(kHangGuard), std::future_status::ready);
}

TEST(Relay, ManyRequestsInFlightAllComplete) {
  LoopbackServer server(
      [](const ReceivedRequest& request) { return CannedResponse::http(200, {}, request.target); });
  auto relay = makeRelay({server.origin()});
  constexpr int kCount = 50;
  std::vector<std::promise<CommandResult>> promises(kCount);
  for (int i = 0; i < kCount; ++i) {
    // All 50 fetches start before any reply is awaited, so they are in flight together on the one
    // worker.
    relay->fetch(
        {{"url", server.origin() + "/n/" + std::to_string(i)}, {"method", "GET"}},
        [&promises, i](CommandResult result) { promises[i].set_value(std::move(result)); });
  }
  for (int i = 0; i < kCount; ++i) {
    auto future = promises[i].get_future();
    ASSERT_EQ(future.wait_for(kHangGuard), std::future_status::ready) << i;
    auto result = future.get();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ((*result)["body"], "/n/" + std::to_string(i));
  }
  EXPECT_EQ(server.received().size(), static_cast<std::size_t>(kCount));
}

TEST(Relay, ReusesConnections) {
  LoopbackServer server(answer(CannedResponse::http(200, {}, "x")));
  auto relay = makeRelay({server.origin()});

  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(
        fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}}).has_value());
  }

  // Three requests in a row must share a single kept-alive connection.
  EXPECT_EQ(server.connections(), 1);
}

TEST(Relay, StoppingAnswersPendingRequestsOffline) {
  LoopbackServer server(answer(CannedResponse{"", CannedResponse::Mode::Silent}));
  auto relay = makeRelay({server.origin()});
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto future = promise->get_future();
  relay->fetch({{"url", server.origin() + "/"}, {"method", "GET"}},
               [promise](CommandResult result) { promise->set_value(std::move(result)); });

  // Dropping the only owner runs ~Relay while the request is still pending; the reply must still
  // come, as net: offline.
  relay.reset();

  ASSERT_EQ(future.wait_for(kHangGuard), std::future_status::ready);
  auto result = future.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: offline");
}

TEST(Relay, LastOwnerMayLetGoInsideAReply) {
  LoopbackServer server(answer(CannedResponse::http(200, {}, "")));
  auto relay = makeRelay({server.origin()});
  std::promise<void> done;
  Relay& raw = *relay;
  raw.fetch({{"url", server.origin() + "/"}, {"method", "GET"}},
            [&, owner = std::move(relay)](CommandResult) mutable {
              owner.reset();
              done.set_value();
            });

  EXPECT_EQ(done.get_future().wait_for(kHangGuard), std::future_status::ready);
}

// The head of an answer whose body ends when the server closes, so no length warns the relay.
CannedResponse endlessBody(std::size_t bytes, char filler = 'x') {
  CannedResponse response{
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n",
      CannedResponse::Mode::AnswerThenClose};
  // The tests expect a body of exactly streamBytes filler bytes after this head.
  response.streamBytes = bytes;
  response.filler = filler;
  return response;
}

TEST(Relay, AHugeAnswerIsCutOffWhileOtherRequestsGoOn) {
  std::promise<void> streaming;
  std::atomic<bool> started{false};
  LoopbackServer server([&](const ReceivedRequest& request) {
    // Only /huge streams; any other path gets a small answer at once.
    if (request.target != "/huge") return CannedResponse::http(200, {}, "small");
    // exchange lets only the first /huge request fulfil the promise, since a second set_value
    // would throw.
    if (!started.exchange(true)) streaming.set_value();
    // Control bytes: each one grows sixfold in JSON, the worst case for the bridge.
    return endlessBody(std::size_t{256} << 20, '\x01');
  });
  auto relay = makeRelay({server.origin()});
  auto huge = std::make_shared<std::promise<CommandResult>>();
  auto hugeAnswer = huge->get_future();
  relay->fetch({{"url", server.origin() + "/huge"}, {"method", "GET"}},
               [huge](CommandResult result) { huge->set_value(std::move(result)); });
  ASSERT_EQ(streaming.get_future().wait_for(kHangGuard), std::future_status::ready);

  // The small request is sent once the 256 << 20 = 268,435,456-byte body has started and must
  // succeed. The huge one then ends as net: response too large.
  auto small = fetchAndWait(*relay, {{"url", server.origin() + "/small"}, {"method", "GET"}});
  ASSERT_TRUE(small.has_value()) << small.error();
  EXPECT_EQ((*small)["body"], "small");

  ASSERT_EQ(hugeAnswer.wait_for(kHangGuard), std::future_status::ready);
  auto result = hugeAnswer.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: response too large");
}

TEST(Relay, TheBodyLimitIsInclusive) {
  struct Case {
    const char* name;
    CannedResponse response;
    bool fits;
  };
  const Case cases[] = {
      {"declared, at the limit", CannedResponse::http(200, {}, std::string(1000, 'a')), true},
      {"declared, one over", CannedResponse::http(200, {}, std::string(1001, 'a')), false},
      {"undeclared, at the limit", endlessBody(1000), true},
      {"undeclared, one over", endlessBody(1001), false},
  };
  for (const Case& c : cases) {
    LoopbackServer server(answer(c.response));
    // maxResponseBody is 1000 here. 1000 bytes fit and 1001 do not, whether Content-Length
    // declares the length or it is known only when the server closes.
    auto relay = Relay::create(RelayOptions{{server.origin()}, 30000ms, 1000});
    ASSERT_TRUE(relay.has_value());
    auto result = fetchAndWait(**relay, {{"url", server.origin() + "/"}, {"method", "GET"}});
    if (c.fits) {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
      EXPECT_EQ((*result)["body"].get<std::string>().size(), 1000u) << c.name;
    } else {
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), "net: response too large") << c.name;
    }
  }
}

TEST(Relay, ASlowReplyDoesNotHoldUpOtherTransfers) {
  LoopbackServer server(
      [](const ReceivedRequest& request) { return CannedResponse::http(200, {}, request.target); });
  auto relay = makeRelay({server.origin()});
  std::promise<void> firstAnswered;
  std::promise<void> release;
  // Shared, so the reply lambda can hold its own copy and wait on it.
  auto released = release.get_future().share();
  relay->fetch({{"url", server.origin() + "/first"}, {"method", "GET"}},
               [&, released](CommandResult) {
                 // The first reply then blocks, standing in for slow work on the thread that
                 // delivers it.
                 firstAnswered.set_value();
                 // Stands in for the bridge encoding a large answer on the thread that delivers it.
                 released.wait_for(kHangGuard);
               });
  ASSERT_EQ(firstAnswered.get_future().wait_for(kHangGuard), std::future_status::ready);

  // The second request must reach the server while the first reply still blocks. This holds
  // because replies run on answerer threads, not on the worker that drives transfers.
  relay->fetch({{"url", server.origin() + "/second"}, {"method", "GET"}}, [](CommandResult) {});
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  // Polls every 5 ms up to the guard instead of sleeping a fixed time, so the test passes as soon
  // as the request arrives.
  while (server.received().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(server.received().size(), 2u);
  // Releasing the first reply lets its answerer finish; otherwise destroying the relay would wait
  // on it until the 20 s wait_for ran out.
  release.set_value();
}

TEST(Relay, AnAnswerThatWouldSwellPastTheBoundAsTextIsTooLarge) {
  // Under the body bound, but control bytes grow sixfold as the page's JSON text.
  LoopbackServer server(answer(endlessBody(std::size_t{31} << 20, '\x01')));
  auto relay = makeRelay({server.origin()});
  auto result = fetchAndWait(*relay, {{"url", server.origin() + "/"}, {"method", "GET"}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "net: response too large");

  // Plain text of the same size is an answer.
  LoopbackServer plain(answer(endlessBody(std::size_t{31} << 20, 'a')));
  auto relayPlain = makeRelay({plain.origin()});
  auto text = fetchAndWait(*relayPlain, {{"url", plain.origin() + "/"}, {"method", "GET"}});
  ASSERT_TRUE(text.has_value()) << text.error();
  // The same number of 'a' bytes does not grow as text, so the whole body is delivered.
  EXPECT_EQ((*text)["body"].get<std::string>().size(), std::size_t{31} << 20);
}

TEST(Relay, ASmallAnswerNeverWaitsBehindALargeOne) {
  LoopbackServer server([](const ReceivedRequest& request) {
    // 2 << 20 = 2,097,152 bytes makes /large the big answer; /small is five bytes.
    if (request.target == "/large") return CannedResponse::http(200, {}, std::string(2 << 20, 'a'));
    return CannedResponse::http(200, {}, "small");
  });
  auto relay = makeRelay({server.origin()});
  std::promise<void> largeAnswering;
  std::promise<void> release;
  auto released = release.get_future().share();
  relay->fetch({{"url", server.origin() + "/large"}, {"method", "GET"}},
               [&, released](CommandResult) {
                 // This reply blocks, with no timeout, until release is set.
                 largeAnswering.set_value();
                 // Stands in for a large answer that takes long to turn into text; let go
                 // only once the small answer came or was given up.
                 released.wait();
               });
  ASSERT_EQ(largeAnswering.get_future().wait_for(kHangGuard), std::future_status::ready);

  auto small = std::make_shared<std::promise<CommandResult>>();
  auto smallAnswer = small->get_future();
  // The small answer must arrive while the large reply still blocks. relay.cpp allows this by
  // handing transfers that answer quickly to an answerer of their own.
  relay->fetch({{"url", server.origin() + "/small"}, {"method", "GET"}},
               [small](CommandResult result) { small->set_value(std::move(result)); });
  const bool answered = smallAnswer.wait_for(kHangGuard) == std::future_status::ready;
  // release is set before the assertion, so a failure does not leave the large reply blocked
  // forever and the relay's destruction hung on it.
  release.set_value();
  ASSERT_TRUE(answered) << "the small answer waited behind the large one";
  auto result = smallAnswer.get();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ((*result)["body"], "small");
}

}  // namespace
}  // namespace veridex::net
