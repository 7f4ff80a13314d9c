/*
 * Tests checkUploadRequest from both sides. A parameterised table of requests must each be refused
 * with an exact error text, and one request carrying every allowed header kind at the maximum
 * length must pass. A call with no targets must refuse everything. request() builds args in the
 * shape the checks read, by default a PUT of 10 bytes with no headers.
 */
#include "files/upload_request.h"

#include <gtest/gtest.h>

namespace veridex::files {
namespace {

// The only origins the checks accept; cases with other hosts, ports or schemes must fail against
// these.
const std::vector<std::string> kTargets = {"https://svc.example.in", "https://files.example.in"};

// The defaults pass every check after the origin, so each case changes only the part it tests.
Json request(std::string url, std::string method = "PUT", Json headers = Json::object(),
             Json length = 10) {
  return Json{{"url", std::move(url)},
              {"method", std::move(method)},
              {"headers", std::move(headers)},
              {"length", std::move(length)}};
}

// name becomes the test's suffix through the name generator passed last to
// INSTANTIATE_TEST_SUITE_P.
struct RefusalCase {
  const char* name;
  Json args;
  std::string error;
};

class UploadRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Compares the whole text, so the order of checks and which header name is echoed are tested too.
TEST_P(UploadRefusals, AreRefusedBeforeAnythingIsSent) {
  auto checked = checkUploadRequest(GetParam().args, kTargets);
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error(), GetParam().error);
}

// Its origin is in kTargets; cases using it reach the method, header and length checks.
const std::string kOk = "https://files.example.in/b/k1?X-Amz-Signature=abc";

// Look-alike suffix or prefix hosts and another port parse but fail the origin match. Plain http,
// user info, a backslash and a missing scheme fail parsing instead. FirstInByteOrderIsNamed gives
// cookie before Authorization yet expects Authorization, the first in byte order. NameWithColon
// gets the bare text because the name isn't a token. SameNameTwice names "content-type", the later
// one after sorting. ValueWithNewline passes the name checks and fails on the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadRefusals,
    ::testing::Values(
        RefusalCase{"OtherOrigin", request("https://evil.example.in/x"),
                    "upload: origin not allowed"},
        RefusalCase{"LookAlikeSuffix", request("https://files.example.in.evil.in/x"),
                    "upload: origin not allowed"},
        RefusalCase{"LookAlikePrefix", request("https://xfiles.example.in/x"),
                    "upload: origin not allowed"},
        RefusalCase{"OtherPort", request("https://files.example.in:8443/x"),
                    "upload: origin not allowed"},
        RefusalCase{"PlainHttp", request("http://files.example.in/x"), "upload: url not allowed"},
        RefusalCase{"UserInfo", request("https://files.example.in@evil.example.in/x"),
                    "upload: url not allowed"},
        RefusalCase{"EmptyUserInfo", request("https://@files.example.in/x"),
                    "upload: url not allowed"},
        RefusalCase{"Backslash", request("https://files.example.in\\@evil.in/x"),
                    "upload: url not allowed"},
        RefusalCase{"NotAUrl", request("files.example.in/x"), "upload: url not allowed"},
        RefusalCase{"Get", request(kOk, "GET"), "upload: method not allowed"},
        RefusalCase{"LowerCasePut", request(kOk, "put"), "upload: method not allowed"},
        RefusalCase{"Patch", request(kOk, "PATCH"), "upload: method not allowed"},
        RefusalCase{"Authorization", request(kOk, "PUT", {{"Authorization", "Bearer t"}}),
                    "upload: header not allowed: Authorization"},
        RefusalCase{"Cookie", request(kOk, "PUT", {{"cookie", "a=b"}}),
                    "upload: header not allowed: cookie"},
        RefusalCase{"Host", request(kOk, "PUT", {{"Host", "evil.example.in"}}),
                    "upload: header not allowed: Host"},
        RefusalCase{"ProxyAuthorization", request(kOk, "PUT", {{"Proxy-Authorization", "x"}}),
                    "upload: header not allowed: Proxy-Authorization"},
        RefusalCase{"TransferEncoding", request(kOk, "PUT", {{"Transfer-Encoding", "chunked"}}),
                    "upload: header not allowed: Transfer-Encoding"},
        RefusalCase{"Connection", request(kOk, "PUT", {{"Connection", "close"}}),
                    "upload: header not allowed: Connection"},
        RefusalCase{"ContentLength", request(kOk, "PUT", {{"Content-Length", "1"}}),
                    "upload: header not allowed: Content-Length"},
        RefusalCase{"ClientHeader", request(kOk, "PUT", {{"X-Client-Version", "1.0.0"}}),
                    "upload: header not allowed: X-Client-Version"},
        RefusalCase{"BarePrefix", request(kOk, "PUT", {{"x-amz-", "1"}}),
                    "upload: header not allowed: x-amz-"},
        RefusalCase{"FirstInByteOrderIsNamed",
                    request(kOk, "PUT", {{"cookie", "a"}, {"Authorization", "b"}}),
                    "upload: header not allowed: Authorization"},
        RefusalCase{"NameWithColon", request(kOk, "PUT", {{"Content-Type:x", "a"}}),
                    "upload: header not allowed"},
        RefusalCase{"SameNameTwice",
                    request(kOk, "PUT", {{"Content-Type", "a"}, {"content-type", "b"}}),
                    "upload: header not allowed: content-type"},
        RefusalCase{"ValueWithNewline",
                    request(kOk, "PUT", {{"Content-Type", "a\r\nAuthorization: x"}}),
                    "upload: invalid header value"},
        RefusalCase{"NegativeLength", request(kOk, "PUT", Json::object(), -1),
                    "upload: invalid length"},
        RefusalCase{"OverLimit", request(kOk, "PUT", Json::object(), kMaxUploadBytes + 1),
                    "upload: too large"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UploadRequest, KeepsTheGrantsHeadersAndLength) {
  // Upper-case host, the default port 443 written out, and POST; every header kind is accepted,
  // one of them with an empty value.
  auto checked = checkUploadRequest(request("https://FILES.example.in:443/b/k1?sig=a%2Fb", "POST",
                                            {{"x-amz-meta-school", "sch_demo"},
                                             {"Content-Type", "image/png"},
                                             {"Cache-Control", "no-store"},
                                             {"x-goog-meta-a", ""},
                                             {"X-Ms-Blob-Type", "BlockBlob"},
                                             {"Content-MD5", "abc"},
                                             {"Content-Disposition", "inline"}},
                                            kMaxUploadBytes),
                                    kTargets);
  // On failure, the refusal text is printed with the assertion.
  ASSERT_TRUE(checked.has_value()) << checked.error();
  // The parsed origin drops the default port and lowercases the host, which is why it matched
  // kTargets.
  EXPECT_EQ(checked->url.origin, "https://files.example.in");
  EXPECT_EQ(checked->method, "POST");
  EXPECT_EQ(checked->length, kMaxUploadBytes);
  ASSERT_EQ(checked->headers.size(), 7u);
  // After sorting, "Cache-Control" is first: it ties with "Content-..." on 'C', then 'a' comes
  // before 'o', and upper-case names precede the "x-" ones.
  EXPECT_EQ(checked->headers.front(),
            (std::pair<std::string, std::string>{"Cache-Control", "no-store"}));
}

TEST(UploadRequest, NothingIsAllowedWithoutTargets) {
  // With an empty span, the URL still parses, so the origin check gives the refusal.
  auto checked = checkUploadRequest(request(kOk), {});
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error(), "upload: origin not allowed");
}

}  // namespace
}  // namespace veridex::files
