#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <thread>

#include "core/base64.h"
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
using testing::EventLog;
using veridex::base64Encode;

std::string sha256(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// Bytes that are not UTF-8 anywhere: a text road would have replaced them.
std::string binaryBytes(std::size_t size) {
  std::mt19937 random(2026);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random() | 0x80);
  bytes.replace(0, 4, "\xff\xfe\xc0\x80", 4);
  return bytes;
}

class Road {
 public:
  explicit Road(std::vector<std::string> targets, std::chrono::seconds idle = 60s) {
    FileRoadOptions options;
    options.storageTargets = std::move(targets);
    options.dataDir = dir_.path();
    options.uploadIdle = idle;
    auto road = FileRoad::create(std::move(options), nullptr, events_.sink());
    EXPECT_TRUE(road.has_value());
    road_ = std::move(*road);
  }

  CommandResult call(std::string_view command, Json args) {
    Awaited awaited;
    road_->run(command, std::move(args), awaited.reply());
    return awaited.get();
  }

  void start(std::string_view command, Json args, Awaited& awaited) {
    road_->run(command, std::move(args), awaited.reply());
  }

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

  CommandResult chunk(const std::string& id, std::uint64_t offset, std::string text) {
    return call("upload_chunk",
                Json{{"uploadId", id}, {"offset", offset}, {"dataBase64", std::move(text)}});
  }

  // Sends bytes in chunks of at most 4 MiB, as the client does.
  void sendAll(const std::string& id, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kMaxChunkBytes) {
      auto answer = chunk(id, at, base64Encode(bytes.substr(at, kMaxChunkBytes)));
      ASSERT_TRUE(answer.has_value()) << answer.error();
    }
  }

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
  std::unique_ptr<FileRoad> road_;
};

LoopbackServer::Handler always(CannedResponse response) {
  return [response](const ReceivedRequest&) { return response; };
}

std::vector<std::string> headerNames(const ReceivedRequest& request) {
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Uploads, ABinaryFileArrivesByteForByteWithOnlyItsOwnHeaders) {
  LoopbackServer server(always(CannedResponse::http(201, {{"Set-Cookie", "a=b"}}, "<ok/>")));
  Road road({server.origin()});
  const std::string bytes = binaryBytes(9 * 1024 * 1024 + 5);
  const std::string id =
      road.begin(server.origin() + "/demo-storage/k1?sig=a%2Fb&x=1", bytes.size(),
                 {{"Content-Type", "application/vnd.ms-excel"}, {"x-amz-meta-school", "sch_demo"}});
  road.sendAll(id, bytes);
  EXPECT_TRUE(server.received().empty()) << "bytes left before the upload was finished";

  auto finished = road.call("upload_finish", Json{{"uploadId", id}});
  ASSERT_TRUE(finished.has_value()) << finished.error();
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
  EXPECT_TRUE(road.spooled().empty());

  const auto events = road.events().events();
  ASSERT_FALSE(events.empty());
  std::int64_t last = -1;
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "upload_progress");
    EXPECT_EQ(payload["uploadId"], id);
    EXPECT_EQ(payload["total"], bytes.size());
    EXPECT_GT(payload["sent"].get<std::int64_t>(), last);
    last = payload["sent"].get<std::int64_t>();
  }
  EXPECT_EQ(last, static_cast<std::int64_t>(bytes.size()));

  EXPECT_EQ(road.chunk(id, 0, "QQ==").error(), "upload: unknown upload");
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
  std::string text;  // a chunk, or "<finish>"
  std::string error;
};

class UploadBadSteps : public ::testing::TestWithParam<BadStep> {};

// Each refused step ends the upload: nothing is sent and its spool file is gone.
TEST_P(UploadBadSteps, EndTheUploadWithNothingSent) {
  LoopbackServer server(always(CannedResponse::http(200, {}, "")));
  Road road({server.origin()});
  const std::string id = road.begin(server.origin() + "/up", 8);
  ASSERT_TRUE(road.chunk(id, 0, base64Encode("abcd")).has_value());
  ASSERT_EQ(road.spooled().size(), 1u);

  const BadStep& step = GetParam();
  auto answer = step.text == "<finish>" ? road.call("upload_finish", Json{{"uploadId", id}})
                                        : road.chunk(id, step.offset, step.text);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), step.error);
  EXPECT_TRUE(road.spooled().empty());
  EXPECT_EQ(road.chunk(id, 4, base64Encode("efgh")).error(), "upload: unknown upload");
  EXPECT_EQ(server.connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadBadSteps,
    ::testing::Values(BadStep{"Repeated", 0, base64Encode("abcd"), "upload: chunk out of order"},
                      BadStep{"Gap", 6, base64Encode("gh"), "upload: chunk out of order"},
                      BadStep{"PastTheLength", 4, base64Encode("efghi"), "upload: past the length"},
                      BadStep{"Whitespace", 4, "ZW Zn", "upload: invalid base64"},
                      BadStep{"Newline", 4, "ZWZn\n", "upload: invalid base64"},
                      BadStep{"BadPadding", 4, "ZQ=", "upload: invalid base64"},
                      BadStep{"UnusedBits", 4, "ZR==", "upload: invalid base64"},
                      BadStep{"TooLarge", 4, std::string(kMaxChunkBytes / 3 * 4 + 8, 'A'),
                              "upload: chunk too large"},
                      BadStep{"FinishedEarly", 0, "<finish>", "upload: incomplete"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Uploads, UnknownUploadsAreRefused) {
  Road road({"http://127.0.0.1:9"});
  for (const char* command : {"upload_finish", "upload_abort"}) {
    auto answer = road.call(command, Json{{"uploadId", "up_0000"}});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "upload: unknown upload");
  }
  EXPECT_EQ(road.chunk("up_0000", 0, "QQ==").error(), "upload: unknown upload");
}

TEST(Uploads, AtMostTwoRunAtOnce) {
  LoopbackServer server(always(CannedResponse::http(200, {}, "")));
  Road road({server.origin()});
  const std::string first = road.begin(server.origin() + "/1", 1);
  const std::string second = road.begin(server.origin() + "/2", 1);
  auto third = road.call("upload_begin", Json{{"url", server.origin() + "/3"},
                                              {"method", "PUT"},
                                              {"headers", Json::object()},
                                              {"length", 1}});
  ASSERT_FALSE(third.has_value());
  EXPECT_EQ(third.error(), "upload: too many uploads");
  EXPECT_EQ(road.spooled().size(), 2u);

  // Aborting one makes room, and removes its spool file at once.
  EXPECT_EQ(*road.call("upload_abort", Json{{"uploadId", first}}), Json(nullptr));
  EXPECT_EQ(road.spooled().size(), 1u);
  EXPECT_FALSE(road.begin(server.origin() + "/3", 1).empty());
  EXPECT_EQ(server.connections(), 0);
}

TEST(Uploads, ARefusedBeginLeavesNoSpool) {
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
  Road road({server.origin()}, 30s);
  const std::string id = road.begin(server.origin() + "/slow", 4);
  road.sendAll(id, "abcd");
  Awaited finished;
  road.start("upload_finish", Json{{"uploadId", id}}, finished);
  for (int i = 0; i < 200 && server.received().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server.received().size(), 1u);

  EXPECT_EQ(*road.call("upload_abort", Json{{"uploadId", id}}), Json(nullptr));
  EXPECT_TRUE(road.spooled().empty());
  auto answer = finished.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "upload: aborted");
}

TEST(Uploads, AnUnreachableServerIsOffline) {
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

}  // namespace
}  // namespace veridex::files
