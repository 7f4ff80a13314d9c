/*
 * Table-driven tests of checkRequest: each refusal row names the one error expected, and the
 * positive tests pin down header sorting, origin matching with default ports, optional members and
 * the header-value rule. RefusalTest runs each row against its own allow list, so a row can model
 * an empty list.
 */
#include "net/request_checks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace veridex::net {
namespace {

// Origins written without a path or port; DefaultPortIsTheSameOrigin relies on explicit :80 and
// :443 URLs matching these entries.
const std::vector<std::string> kAllowed = {"https://api.example.com", "http://127.0.0.1",
                                           "https://clerk.example.com"};

// Always sets headers, by default to an empty object, so a row built with it passes the headers
// shape check unless it supplies a bad headers value.
Json request(std::string url, std::string method = "GET", Json headers = Json::object()) {
  return Json{
      {"url", std::move(url)}, {"method", std::move(method)}, {"headers", std::move(headers)}};
}

// One row of the refusal table; allowed defaults to kAllowed, and DemoMode overrides it with an
// empty list so no origin passes.
struct RefusalCase {
  std::string name;
  Json request;
  std::string error;
  std::vector<std::string> allowed = kAllowed;
};

// Lets gtest print a failing row by its name instead of dumping the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Only the first error is observable, since checkRequest returns at the first broken rule.
TEST_P(RefusalTest, FailsWithTheFirstBrokenRule) {
  auto result = checkRequest(GetParam().request, GetParam().allowed);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), GetParam().error);
}

// Rows follow the order of the checks: URL, origin, method, header names, header values, then
// shape. Rows such as BadUrlFirst also carry a lower-case method and a cookie header, so they
// prove the earlier rule is the one reported. The final lambda makes each row's name the test-name
// suffix, so names must stay unique and usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusalTest,
    ::testing::Values(
        // Each case breaks every later rule as well, so the order shows.
        RefusalCase{"BadUrlFirst", request("ftp://api.example.com/", "get", {{"cookie", "a"}}),
                    "net: url not allowed"},
        RefusalCase{"UserInfo", request("https://u:p@api.example.com/"), "net: url not allowed"},
        RefusalCase{"PlainHttpElsewhere", request("http://api.example.com/"),
                    "net: url not allowed"},
        RefusalCase{"OriginBeforeMethod",
                    request("https://other.example.com/", "get", {{"cookie", "a"}}),
                    "net: origin not allowed"},
        RefusalCase{"OtherPort", request("http://127.0.0.1:8080/"), "net: origin not allowed"},
        RefusalCase{"DemoMode", request("https://api.example.com/"), "net: origin not allowed", {}},
        RefusalCase{"MethodBeforeHeaders",
                    request("https://api.example.com/", "get", {{"cookie", "a"}}),
                    "net: method not allowed"},
        RefusalCase{"Head", request("https://api.example.com/", "HEAD"), "net: method not allowed"},
        RefusalCase{"Options", request("https://api.example.com/", "OPTIONS"),
                    "net: method not allowed"},
        RefusalCase{"Cookie", request("https://api.example.com/", "GET", {{"cookie", "a=1"}}),
                    "net: header not allowed: cookie"},
        // "Host" < "X-Forwarded-For" < "accept" < "cookie" in byte order.
        RefusalCase{
            "FirstInByteOrder",
            request("https://api.example.com/", "GET",
                    {{"cookie", "a"}, {"accept", "*/*"}, {"X-Forwarded-For", "1"}, {"Host", "x"}}),
            "net: header not allowed: Host"},
        RefusalCase{"NotAToken", request("https://api.example.com/", "GET", {{"accept\r\nx", "1"}}),
                    "net: header not allowed: accept\r\nx"},
        // Names pass, but the value cannot be sent: nothing leaves the host.
        RefusalCase{
            "ValueWithNewline",
            request("https://api.example.com/", "GET", {{"authorization", "a\r\nCookie: b"}}),
            "net: offline"},
        RefusalCase{
            "ValueWithNul",
            request("https://api.example.com/", "GET", {{"accept", std::string("a\0b", 3)}}),
            "net: offline"},
        RefusalCase{"ValueWithEscape",
                    request("https://api.example.com/", "GET", {{"accept", "\x1b"}}),
                    "net: offline"},
        // Shapes the bridge would refuse anyway.
        RefusalCase{"NotAnObject", Json::array(), "bridge: invalid argument request"},
        RefusalCase{"MissingUrl", Json{{"method", "GET"}}, "bridge: missing argument request.url"},
        RefusalCase{"NumberMethod", Json{{"url", "https://api.example.com/"}, {"method", 1}},
                    "bridge: invalid argument request.method"},
        RefusalCase{"HeaderNotString", request("https://api.example.com/", "GET", {{"accept", 1}}),
                    "bridge: invalid argument request.headers"},
        RefusalCase{"HeadersArray", request("https://api.example.com/", "GET", Json::array()),
                    "bridge: invalid argument request.headers"},
        RefusalCase{"BodyNumber",
                    Json{{"url", "https://api.example.com/"}, {"method", "POST"}, {"body", 3}},
                    "bridge: invalid argument request.body"}),
    [](const auto& info) { return info.param.name; });

// Sorting is by bytes, so the expected order is Accept, Authorization, CONTENT-TYPE,
// X-Client-Platform, idempotency-key, with upper-case first letters ahead of lower-case. Names
// keep their given case, and the Accept value keeps its leading tab and trailing space.
TEST(CheckRequest, AcceptsAllowedHeadersInAnyCaseAndKeepsThemAsGiven) {
  auto result = checkRequest(request("https://api.example.com/api/v1/me?x=1", "PATCH",
                                     {{"Authorization", "Bearer t"},
                                      {"X-Client-Platform", "linux"},
                                      {"idempotency-key", "k"},
                                      {"CONTENT-TYPE", "application/json"},
                                      {"Accept", "\t*/* "}}),
                             kAllowed);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->url.origin, "https://api.example.com");
  EXPECT_EQ(result->method, "PATCH");
  std::vector<std::pair<std::string, std::string>> expected = {{"Accept", "\t*/* "},
                                                               {"Authorization", "Bearer t"},
                                                               {"CONTENT-TYPE", "application/json"},
                                                               {"X-Client-Platform", "linux"},
                                                               {"idempotency-key", "k"}};
  EXPECT_EQ(result->headers, expected);
  // No body member means no body, not an empty one.
  EXPECT_FALSE(result->body.has_value());
}

// Explicit default ports, :80 for http and :443 for https, must match the allowed origins written
// without a port.
TEST(CheckRequest, DefaultPortIsTheSameOrigin) {
  for (const char* url : {"http://127.0.0.1:80/x", "https://api.example.com:443/x"}) {
    auto result = checkRequest(request(url), kAllowed);
    EXPECT_TRUE(result.has_value()) << url;
  }
}

// Leaves out headers entirely and adds an unknown member, extra, which the checks ignore.
TEST(CheckRequest, HeadersAndBodyAreOptional) {
  auto result = checkRequest(Json{{"url", "https://clerk.example.com/v1/client"},
                                  {"method", "DELETE"},
                                  {"body", "x"},
                                  {"extra", {1, 2}}},
                             kAllowed);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(result->headers.empty());
  EXPECT_EQ(result->body, "x");

  // A null body is accepted by the shape check but produces no body.
  auto nullBody = checkRequest(
      Json{{"url", "https://api.example.com/"}, {"method", "POST"}, {"body", nullptr}}, kAllowed);
  ASSERT_TRUE(nullBody.has_value());
  EXPECT_FALSE(nullBody->body.has_value());
}

// Tab, the UTF-8 bytes C3 A9 and the empty string pass; of these inputs only DEL is refused.
TEST(CheckRequest, ValuesWithTabsAndNonAsciiBytesAreLegal) {
  EXPECT_TRUE(isLegalHeaderValue("a\tb c"));
  EXPECT_TRUE(isLegalHeaderValue("caf\xC3\xA9"));
  EXPECT_TRUE(isLegalHeaderValue(""));
  EXPECT_FALSE(isLegalHeaderValue("a\x7f"));
}

}  // namespace
}  // namespace veridex::net
