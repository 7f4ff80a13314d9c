/*
 * Drives the upload commands end to end through a FileRoad against loopback servers, checking that
 * a binary body reaches storage intact with only its own headers, that refused steps end an upload
 * and remove its spool, and that the concurrency bound, idle bound, sweeps, page loads and
 * shutdown each behave as the header describes. Road builds a FileRoad over a temporary data
 * directory and an event log and turns its asynchronous replies into blocking calls through
 * Awaited. Chunks go in through receive with a ByteSource body, while other commands go through
 * run. The spool is checked by listing the data directory's uploads folder, which holds one file
 * per live upload.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <random>
#include <thread>

#include "files/file_road.h"
#include "files/test_support.h"
#include "files/upload_request.h"
#include "net/testing/loopback_server.h"
#include "store/test_vault.h"

namespace veridex::files {
namespace {

using namespace std::chrono_literals;
using net::testing::CannedResponse;
using net::testing::LoopbackServer;
using net::testing::ReceivedRequest;
using testing::Awaited;
using testing::BodyOf;
using testing::bodyOf;
using testing::EventLog;

// Returns the raw digest bytes, not hex; comparing digests rather than bodies keeps a failed check
// from printing megabytes.
std::string sha256(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// Bytes that are not UTF-8 anywhere: a text road would have replaced them.
std::string binaryBytes(std::size_t size) {
  // A fixed seed gives the same bytes on every run, so a failure repeats.
  std::mt19937 random(2026);
  std::string bytes(size, '\0');
  // OR-ing with 0x80 sets the high bit of every byte.
  for (char& b : bytes) b = static_cast<char>(random() | 0x80);
  // Overwrites exactly four bytes in place, so the size stays as asked; every caller here asks for
  // far more than four.
  bytes.replace(0, 4, "\xff\xfe\xc0\x80", 4);
  return bytes;
}

// Owns one FileRoad with its own data directory and event log, and wraps each command as a
// blocking call.
class Road {
 public:
  // idle becomes the road's upload idle bound; adjust may change any other option before the road
  // is created.
  explicit Road(std::vector<std::string> targets, std::chrono::seconds idle = 60s,
                std::function<void(FileRoadOptions&)> adjust = nullptr) {
    FileRoadOptions options;
    options.storageTargets = std::move(targets);
    options.dataDir = dir_.path();
    options.uploadIdle = idle;
    if (adjust) adjust(options);
    auto road = FileRoad::create(std::move(options), nullptr, events_.sink());
    EXPECT_TRUE(road.has_value());
    road_ = std::move(*road);
  }

  // Blocks until the road answers the command.
  CommandResult call(std::string_view command, Json args) {
    Awaited awaited;
    road_->run(command, std::move(args), awaited.reply());
    return awaited.get();
  }

  // Returns at once; the caller keeps the Awaited and collects the answer later, so a step can
  // stay pending while the test does something else.
  void start(std::string_view command, Json args, Awaited& awaited) {
    road_->run(command, std::move(args), awaited.reply());
  }

  // Returns the new upload's id, or an empty string after a recorded failure; tests use empty() to
  // see whether a begin was refused.
  std::string begin(const std::string& url, std::uint64_t length,
                    Json headers = Json{{"Content-Type", "application/octet-stream"}},
                    std::string method = "PUT") {
    auto answer = call(
        "upload_begin",
        Json{
            {"url", url}, {"method", method}, {"headers", std::move(headers)}, {"length", length}});
    EXPECT_TRUE(answer.has_value()) << answer.error();
    return answer ? (*answer)["uploadId"].get<std::string>() : std::string();
  }

  CommandResult chunk(const std::string& id, std::uint64_t offset, std::string bytes) {
    return chunkFrom(id, offset, bodyOf(std::move(bytes)));
  }

  CommandResult chunkFrom(const std::string& id, std::uint64_t offset,
                          std::unique_ptr<ByteSource> body) {
    Awaited awaited;
    // Chunks go through receive rather than run because they carry a body as well as arguments.
    road_->receive("upload_chunk", Json{{"uploadId", id}, {"offset", offset}}, std::move(body),
                   awaited.reply());
    return awaited.get();
  }

  // Sends bytes in chunks of at most 4 MiB, as the client does.
  void sendAll(const std::string& id, std::string_view bytes) {
    // Each offset is where the previous chunk ended, and substr clips the last chunk to what
    // remains: with a 10-byte body and a bound of 4, chunks go at offsets 0, 4 and 8, the last
    // holding 2 bytes.
    for (std::size_t at = 0; at < bytes.size(); at += kMaxChunkBytes) {
      auto answer = chunk(id, at, std::string(bytes.substr(at, kMaxChunkBytes)));
      // An ASSERT in a helper returns only from sendAll; the calling test carries on after a
      // failed chunk.
      ASSERT_TRUE(answer.has_value()) << answer.error();
    }
  }

  void pageLoadStarted() { road_->pageLoadStarted(); }
  // Destroying the FileRoad is the shutdown path; road() must not be called afterwards.
  void close() { road_.reset(); }
  FileRoad& road() { return *road_; }

  // The error_code overload turns a missing uploads folder into an empty list instead of an
  // exception.
  std::vector<std::string> spooled() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "uploads", error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  EventLog& events() { return events_; }

 private:
  store::testing::TempDir dir_;
  EventLog events_;
  // Declared last, so the road is destroyed before the event log and the data directory it writes
  // to.
  std::unique_ptr<FileRoad> road_;
};

// Answers every request with the same canned response.
LoopbackServer::Handler always(CannedResponse response) {
  return [response](const ReceivedRequest&) { return response; };
}

// Sorted so the comparison ignores header order; values are not compared.
std::vector<std::string> headerNames(const ReceivedRequest& request) {
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Uploads, ABinaryFileArrivesByteForByteWithOnlyItsOwnHeaders) {
  LoopbackServer server(always(CannedResponse::http(201, {{"Set-Cookie", "a=b"}}, "<ok/>")));
  Road road({server.origin()});
  // Large enough to span several chunks and end on a partial one.
  const std::string bytes = binaryBytes(9 * 1024 * 1024 + 5);
  // The query, with its escaped slash, must reach the server unchanged.
  const std::string id =
      road.begin(server.origin() + "/demo-storage/k1?sig=a%2Fb&x=1", bytes.size(),
                 {{"Content-Type", "application/vnd.ms-excel"}, {"x-amz-meta-school", "sch_demo"}});
  road.sendAll(id, bytes);

  auto finished = road.call("upload_finish", Json{{"uploadId", id}});
  ASSERT_TRUE(finished.has_value()) << finished.error();
  // The answer carries only the status; the response body and its Set-Cookie are not passed on.
  EXPECT_EQ(*finished, (Json{{"status", 201}}));

  const auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "PUT");
  EXPECT_EQ(received[0].target, "/demo-storage/k1?sig=a%2Fb&x=1");
  EXPECT_EQ(received[0].body.size(), bytes.size());
  EXPECT_TRUE(sha256(received[0].body) == sha256(bytes));
  // No token, no client headers, no Accept or Expect of libcurl's own.
  EXPECT_EQ(headerNames(received[0]), (std::vector<std::string>{"Content-Length", "Content-Type",
                                                                "Host", "x-amz-meta-school"}));
  // A finished upload leaves no spool file.
  EXPECT_TRUE(road.spooled().empty());

  const auto events = road.events().events();
  ASSERT_FALSE(events.empty());
  // Every event is progress for this upload, sent rises strictly, and the last one equals the
  // total.
  std::int64_t last = -1;
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "upload_progress");
    EXPECT_EQ(payload["uploadId"], id);
    EXPECT_EQ(payload["total"], bytes.size());
    EXPECT_GT(payload["sent"].get<std::int64_t>(), last);
    last = payload["sent"].get<std::int64_t>();
  }
  EXPECT_EQ(last, static_cast<std::int64_t>(bytes.size()));

  // After finish the id is forgotten, so any later step on it is refused as unknown.
  EXPECT_EQ(road.chunk(id, 0, "A").error(), "upload: unknown upload");
  EXPECT_EQ(road.call("upload_finish", Json{{"uploadId", id}}).error(), "upload: unknown upload");
}

TEST(Uploads, PostAndARefusalAnswerTheStatus) {
  LoopbackServer server(always(CannedResponse::http(403, {}, "<Error>AccessDenied</Error>")));
  Road road({server.origin()});
  const std::string id =
      road.begin(server.origin() + "/up", 3, {{"Content-Type", "text/csv"}}, "POST");
  road.sendAll(id, "a,b");
  auto finished = road.call("upload_finish", Json{{"uploadId", id}});
  ASSERT_TRUE(finished.has_value()) << finished.error();
  EXPECT_EQ(*finished, (Json{{"status", 403}}));
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].method, "POST");
  EXPECT_EQ(server.received()[0].body, "a,b");
}

TEST(Uploads, ARedirectIsTheAnswerAndIsNotFollowed) {
  LoopbackServer server(always(CannedResponse::http(302, {{"Location", "/elsewhere"}}, "")));
  Road road({server.origin()});
  const std::string id = road.begin(server.origin() + "/up", 1);
  road.sendAll(id, "x");
  EXPECT_EQ(*road.call("upload_finish", Json{{"uploadId", id}}), (Json{{"status", 302}}));
  EXPECT_EQ(server.received().size(), 1u);
}

struct BadStep {
  const char* name;
  std::uint64_t offset;
  std::string bytes;  // a chunk, or "<finish>"
  std::string error;
  bool unreadable = false;
};

class UploadBadSteps : public ::testing::TestWithParam<BadStep> {};

// Each refused step ends the upload: storage never gets a whole request and its spool is gone.
TEST_P(UploadBadSteps, EndTheUploadWithoutAWholeRequest) {
  // Each case begins an 8-byte upload and sends its first 4 bytes, so the bad step acts on a
  // half-filled upload with one spool file.
  LoopbackServer server(always(CannedResponse::http(200, {}, "")));
  Road road({server.origin()});
  const std::string id = road.begin(server.origin() + "/up", 8);
  ASSERT_TRUE(road.chunk(id, 0, "abcd").has_value());
  ASSERT_EQ(road.spooled().size(), 1u);

  const BadStep& step = GetParam();
  // The step is a finish, a chunk whose source fails while being read, or a plain chunk.
  auto answer = step.bytes == "<finish>" ? road.call("upload_finish", Json{{"uploadId", id}})
                : step.unreadable
                    ? road.chunkFrom(id, step.offset, std::make_unique<BodyOf>(step.bytes, 2, true))
                    : road.chunk(id, step.offset, step.bytes);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), step.error);
  EXPECT_TRUE(road.spooled().empty());
  // The next in-order chunk is refused as unknown, showing the whole upload ended and not just the
  // one step.
  EXPECT_EQ(road.chunk(id, 4, "efgh").error(), "upload: unknown upload");
  EXPECT_TRUE(server.received().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadBadSteps,
    ::testing::Values(BadStep{"Repeated", 0, "abcd", "upload: chunk out of order"},
                      BadStep{"Gap", 6, "gh", "upload: chunk out of order"},
                      BadStep{"PastTheLength", 4, "efghi", "upload: past the length"},
                      BadStep{"Unreadable", 4, "ef", "upload: chunk unreadable", true},
                      BadStep{"FinishedEarly", 0, "<finish>", "upload: incomplete"}),
    [](const auto& info) { return std::string(info.param.name); });

// The chunk that would complete the body comes in pieces, and its last piece goes past the
// length after a pause, long enough for the request to send everything it was given.
class OverlongTail final : public ByteSource {
 public:
  // The first read gives "efgh", filling the upload to its length of 8; the second, after the
  // pause, gives one byte more, which is the ninth; every read after that is the end of data.
  long read(char* into, std::size_t size) override {
    // A read with room for fewer than four bytes also gets the end of data, without advancing the
    // steps.
    if (step_ == 2 || size < 4) return 0;
    if (step_++ == 1) {
      // The pause runs inside read, on whichever thread reads the chunk.
      std::this_thread::sleep_for(300ms);
      into[0] = 'i';
      return 1;
    }
    std::copy_n("efgh", 4, into);
    return 4;
  }

 private:
  int step_ = 0;
};

TEST(Uploads, ARefusedLastChunkNeverLetsStorageHaveTheWholeBody) {
  LoopbackServer server(always(CannedResponse::http(200, {}, "")));
  Road road({server.origin()});
  const std::string id = road.begin(server.origin() + "/up", 8);
  ASSERT_TRUE(road.chunk(id, 0, "abcd").has_value());
  // The chunk starts at offset 4, so its first piece completes the body before the extra byte is
  // seen.
  const auto answer = road.chunkFrom(id, 4, std::make_unique<OverlongTail>());
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "upload: past the length");
  EXPECT_TRUE(road.spooled().empty());
  // The streamed message is evaluated only when the check fails, that is, when received() holds a
  // request to index.
  EXPECT_TRUE(server.received().empty()) << "storage got " << server.received()[0].body;
}

TEST(Uploads, AChunkOverTheBoundIsRefused) {
  LoopbackServer server(always(CannedResponse::http(200, {}, "")));
  Road road({server.origin()});
  // The length allows three bounds' worth, so only the size of the single chunk is at fault.
  const std::string id = road.begin(server.origin() + "/up", 3 * kMaxChunkBytes);
  auto answer = road.chunk(id, 0, std::string(kMaxChunkBytes + 1, 'A'));
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "upload: chunk too large");
  EXPECT_TRUE(road.spooled().empty());
  EXPECT_TRUE(server.received().empty());
}

TEST(Uploads, UnknownUploadsAreRefused) {
  // Nothing listens here; the ids below were never issued, so no request is made.
  Road road({"http://127.0.0.1:9"});
  for (const char* command : {"upload_finish", "upload_abort"}) {
    auto answer = road.call(command, Json{{"uploadId", "up_0000"}});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "upload: unknown upload");
  }
  EXPECT_EQ(road.chunk("up_0000", 0, "A").error(), "upload: unknown upload");
}

TEST(Uploads, AtMostTwoRunAtOnce) {
  LoopbackServer server(always(CannedResponse::http(200, {}, "")));
  Road road({server.origin()});
  // Two uploads fill the default bound of two places.
  const std::string first = road.begin(server.origin() + "/1", 1);
  const std::string second = road.begin(server.origin() + "/2", 1);
  auto third = road.call("upload_begin", Json{{"url", server.origin() + "/3"},
                                              {"method", "PUT"},
                                              {"headers", Json::object()},
                                              {"length", 1}});
  ASSERT_FALSE(third.has_value());
  EXPECT_EQ(third.error(), "upload: too many uploads");
  // A begin creates its spool file before any chunk arrives.
  EXPECT_EQ(road.spooled().size(), 2u);

  // Aborting one makes room, and removes its spool file at once.
  EXPECT_EQ(*road.call("upload_abort", Json{{"uploadId", first}}), Json(nullptr));
  EXPECT_EQ(road.spooled().size(), 1u);
  EXPECT_FALSE(road.begin(server.origin() + "/3", 1).empty());
  // No chunk was sent, so no request to storage was started.
  EXPECT_EQ(server.connections(), 0);
}

TEST(Uploads, ARefusedBeginLeavesNoSpool) {
  // The host in the begin merely starts with the allowed host name, which is not the same origin.
  Road road({"https://files.example.in"});
  auto answer = road.call("upload_begin", Json{{"url", "https://files.example.in.evil.in/x"},
                                               {"method", "PUT"},
                                               {"headers", Json::object()},
                                               {"length", 1}});
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "upload: origin not allowed");
  EXPECT_TRUE(road.spooled().empty());
}

TEST(Uploads, AStalledServerFailsAfterTheIdleBound) {
  // The silent server takes the request but never answers, so only the idle bound can end the
  // finish.
  LoopbackServer server(always(CannedResponse{"", CannedResponse::Mode::Silent}));
  Road road({server.origin()}, 1s);
  const std::string bytes = binaryBytes(256 * 1024);
  const std::string id = road.begin(server.origin() + "/slow", bytes.size());
  road.sendAll(id, bytes);
  auto finished = road.call("upload_finish", Json{{"uploadId", id}});
  ASSERT_FALSE(finished.has_value());
  EXPECT_EQ(finished.error(), "upload: offline");
  EXPECT_TRUE(road.spooled().empty());
  // The whole body did go out: the bound is on silence, not on the upload's length.
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].body.size(), bytes.size());
}

TEST(Uploads, AbortWhileSendingEndsTheRequestAndRemovesTheSpool) {
  LoopbackServer server(always(CannedResponse{"", CannedResponse::Mode::Silent}));
  // A 30-second idle bound keeps the finish from failing as offline before the abort arrives.
  Road road({server.origin()}, 30s);
  const std::string id = road.begin(server.origin() + "/slow", 4);
  road.sendAll(id, "abcd");
  Awaited finished;
  road.start("upload_finish", Json{{"uploadId", id}}, finished);
  // Polls for up to 2 seconds until the request reaches the server, so the abort meets a running
  // request.
  for (int i = 0; i < 200 && server.received().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server.received().size(), 1u);

  // The abort is answered at once with null; the pending finish then gets its own answer as
  // aborted.
  EXPECT_EQ(*road.call("upload_abort", Json{{"uploadId", id}}), Json(nullptr));
  EXPECT_TRUE(road.spooled().empty());
  auto answer = finished.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "upload: aborted");
}

TEST(Uploads, AnUnreachableServerIsOffline) {
  // The server is destroyed at once, so its origin names a loopback port whose listener is gone.
  LoopbackServer* gone = new LoopbackServer(always(CannedResponse::http(200, {}, "")));
  const std::string origin = gone->origin();
  delete gone;
  Road road({origin});
  const std::string id = road.begin(origin + "/x", 1);
  road.sendAll(id, "x");
  auto finished = road.call("upload_finish", Json{{"uploadId", id}});
  ASSERT_FALSE(finished.has_value());
  EXPECT_EQ(finished.error(), "upload: offline");
  EXPECT_TRUE(road.spooled().empty());
}

TEST(Uploads, BytesLeaveWhileLaterChunksStillArrive) {
  LoopbackServer server(always(CannedResponse::http(201, {}, "")));
  Road road({server.origin()});
  const std::string bytes = binaryBytes(2 * kMaxChunkBytes);
  const std::string id = road.begin(server.origin() + "/up", bytes.size());
  ASSERT_TRUE(road.chunk(id, 0, bytes.substr(0, kMaxChunkBytes)).has_value());
  // The request starts with the first chunk, not once the last one is in.
  for (int i = 0; i < 2000 && server.connections() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server.connections(), 1);
  ASSERT_TRUE(road.chunk(id, kMaxChunkBytes, bytes.substr(kMaxChunkBytes)).has_value());
  auto finished = road.call("upload_finish", Json{{"uploadId", id}});
  ASSERT_TRUE(finished.has_value()) << finished.error();
  EXPECT_EQ(*finished, (Json{{"status", 201}}));
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_TRUE(sha256(server.received()[0].body) == sha256(bytes));
  EXPECT_TRUE(road.spooled().empty());
}

// Storage that answers as soon as it has read a request's head, and reads no byte of its body.
class EarlyAnswer {
 public:
  // Binding to port 0 lets the system choose a free port, which getsockname then reads back.
  EarlyAnswer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Serves one connection: reads the head, answers 403 without reading the body, then closes its
    // writing side.
    thread_ = std::thread([this] {
      connection_ = ::accept(listener_, nullptr, nullptr);
      if (connection_ < 0) return;
      std::string head;
      char buffer[1];
      // Reads one byte at a time so that no byte past the head's blank line is consumed.
      while (head.find("\r\n\r\n") == std::string::npos && ::recv(connection_, buffer, 1, 0) == 1) {
        head.push_back(buffer[0]);
      }
      const std::string answer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
      ::send(connection_, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::shutdown(connection_, SHUT_WR);
    });
  }
  // Shutting the listener down makes a still-blocked accept fail, so join cannot hang when no
  // request came.
  ~EarlyAnswer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    if (connection_ >= 0) ::close(connection_);
    ::close(listener_);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int connection_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Storage answers 403 before taking the body, so the finish still reports that status.
TEST(Uploads, TheLastProgressSaysWhatWentOutWhenStorageAnswersEarly) {
  EarlyAnswer server;
  Road road({server.origin()});
  const std::string bytes = binaryBytes(kMaxChunkBytes);
  const std::string id = road.begin(server.origin() + "/up", bytes.size());
  ASSERT_TRUE(road.chunk(id, 0, bytes).has_value());
  auto finished = road.call("upload_finish", Json{{"uploadId", id}});
  ASSERT_TRUE(finished.has_value()) << finished.error();
  EXPECT_EQ(*finished, (Json{{"status", 403}}));
  const auto events = road.events().events();
  ASSERT_FALSE(events.empty());
  // The last progress reports what actually went out, which is below the total, while the total
  // stays the full length.
  EXPECT_LT(events.back().second["sent"].get<std::uint64_t>(), bytes.size());
  EXPECT_EQ(events.back().second["total"], bytes.size());
}

TEST(Uploads, APageLoadEndsItsUploadsAndFreesTheirPlaces) {
  // The silent server keeps the finished upload's request running until something cancels it.
  LoopbackServer server(always(CannedResponse{"", CannedResponse::Mode::Silent}));
  Road road({server.origin()});
  // One upload is still receiving chunks, and the other has all its bytes and a pending finish.
  const std::string receiving = road.begin(server.origin() + "/1", 8);
  ASSERT_TRUE(road.chunk(receiving, 0, "abcd").has_value());
  const std::string sending = road.begin(server.origin() + "/2", 4);
  ASSERT_TRUE(road.chunk(sending, 0, "abcd").has_value());
  Awaited finished;
  road.start("upload_finish", Json{{"uploadId", sending}}, finished);

  // The page load ends both uploads, cancelling the running request.
  road.pageLoadStarted();
  auto answer = finished.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "upload: aborted");
  // The new page may start two uploads at once again, and the old ones are gone with their spools.
  EXPECT_FALSE(road.begin(server.origin() + "/3", 1).empty());
  EXPECT_FALSE(road.begin(server.origin() + "/4", 1).empty());
  // The two spool files are the new uploads'; the old ones are gone.
  EXPECT_EQ(road.spooled().size(), 2u);
  EXPECT_EQ(road.chunk(receiving, 4, "efgh").error(), "upload: unknown upload");
}

// A begin from a page on its way out (a pagehide handler) comes after the load that ended the
// page's uploads, and no chunk ever follows: its place and spool go long before the idle bound.
TEST(Uploads, ABeginThatNoChunkFollowsIsGivenUpSoon) {
  LoopbackServer server(always(CannedResponse::http(200, {}, "")));
  Road road({server.origin()}, 60s, [](FileRoadOptions& options) {
    options.uploadUnstartedAfter = 1s;
    options.uploadSweepEvery = 50ms;
  });
  // The load comes first, so the begins below arrive after it, as a begin from a leaving page
  // would.
  road.pageLoadStarted();
  const std::string late = road.begin(server.origin() + "/late", 8);
  const std::string live = road.begin(server.origin() + "/live", 8);
  ASSERT_TRUE(road.chunk(live, 0, "abcd").has_value());
  // The late and the live uploads fill both places.
  EXPECT_EQ(road.call("upload_begin", Json{{"url", server.origin() + "/x"},
                                           {"method", "PUT"},
                                           {"headers", Json::object()},
                                           {"length", 1}})
                .error(),
            "upload: too many uploads");
  // Polls for up to 20 seconds until the sweep has given up the unstarted upload.
  for (int i = 0; i < 400 && road.spooled().size() > 1; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(road.spooled().size(), 1u);
  EXPECT_EQ(road.chunk(late, 0, "abcd").error(), "upload: unknown upload");
  EXPECT_FALSE(road.begin(server.origin() + "/next", 1).empty()) << "its place is free again";
  // The live upload's last chunk was moments ago, far inside the default abandoned bound.
  ASSERT_TRUE(road.chunk(live, 4, "efgh").has_value()) << "an upload under way is kept";
}

TEST(Uploads, AnAbandonedUploadIsSweptWithoutAnotherBegin) {
  LoopbackServer server(always(CannedResponse{"", CannedResponse::Mode::Silent}));
  // No chunk for 1 second gives the upload up, and the sweep looks every 50 milliseconds.
  Road road({server.origin()}, 60s, [](FileRoadOptions& options) {
    options.uploadAbandonedAfter = 1s;
    options.uploadSweepEvery = 50ms;
  });
  const std::string id = road.begin(server.origin() + "/up", 8);
  ASSERT_TRUE(road.chunk(id, 0, "abcd").has_value());
  ASSERT_EQ(road.spooled().size(), 1u);
  // No further call is made while waiting, so only the periodic sweep can remove the upload.
  for (int i = 0; i < 400 && !road.spooled().empty(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(road.spooled().empty());
  EXPECT_EQ(road.chunk(id, 4, "efgh").error(), "upload: unknown upload");
}

TEST(Uploads, TheStartUpSweepNeverFollowsALinkedSpoolDirectory) {
  store::testing::TempDir elsewhere;
  store::testing::writeBytes(elsewhere.path() / "notes.part", "someone's file");
  store::testing::TempDir data;
  // The uploads folder is a link to another directory holding a file that looks like a spool file.
  std::filesystem::create_directory_symlink(elsewhere.path(), data.path() / "uploads");
  FileRoadOptions options;
  options.storageTargets = {"http://127.0.0.1:9"};
  options.dataDir = data.path();
  auto road = FileRoad::create(std::move(options), nullptr, nullptr);
  ASSERT_TRUE(road.has_value());
  Awaited began;
  (*road)->run("upload_begin",
               Json{{"url", "http://127.0.0.1:9/x"},
                    {"method", "PUT"},
                    {"headers", Json::object()},
                    {"length", 1}},
               began.reply());
  auto answer = began.get();
  ASSERT_FALSE(answer.has_value());
  // The begin is refused instead of spooling into the linked directory.
  EXPECT_EQ(answer.error(), "upload: spool directory is not ours");
  // Destroying the road first means any sweep on teardown has also run before the file is read.
  road->reset();
  EXPECT_EQ(store::testing::readBytes(elsewhere.path() / "notes.part"), "someone's file");
}

// Shutting down while the queue still holds work: that work must never reach the worker, which
// is gone by then. The queue is held up inside a reply until the worker is being torn down.
TEST(FileRoadShutdown, QueuedWorkIsAnsweredAbortedAndStartsNothing) {
  LoopbackServer silent(always(CannedResponse{"", CannedResponse::Mode::Silent}));
  Road road({silent.origin()});
  // A zero-length upload needs no chunk, so its finish alone would start a request.
  const std::string empty = road.begin(silent.origin() + "/empty", 0);

  std::promise<void> workerEnding;
  auto held = workerEnding.get_future().share();
  // This reply waits on held, which only the media_fetch reply releases, so the queue stalls with
  // the finish still queued behind it.
  road.road().run("upload_begin",
                  Json{{"url", silent.origin() + "/other"},
                       {"method", "PUT"},
                       {"headers", Json::object()},
                       {"length", 1}},
                  [held](CommandResult) { held.wait(); });
  Awaited finished;
  road.road().run("upload_finish", Json{{"uploadId", empty}}, finished.reply());
  // The promise is move-only and std::function needs a copyable callable, so a shared_ptr carries
  // it into the lambda.
  auto ending = std::make_shared<std::promise<void>>(std::move(workerEnding));
  road.road().run("media_fetch", Json{{"url", silent.origin() + "/logo.png"}},
                  [ending](CommandResult) { ending->set_value(); });
  // Waits up to 20 seconds until the media request reaches the silent server, so it is in flight
  // when the road closes.
  for (int i = 0; i < 2000 && silent.received().empty(); ++i) std::this_thread::sleep_for(10ms);

  // Destroying the road while the queue is still held runs the shutdown with the finish unstarted.
  road.close();
  auto answer = finished.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "upload: aborted");
  // The one request is the media fetch; a second one would be the empty upload.
  EXPECT_EQ(silent.received().size(), 1u) << "the empty upload was sent after all";
}

}  // namespace
}  // namespace veridex::files
