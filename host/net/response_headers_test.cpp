/*
 * Feeds raw header lines through ResponseHeaders and compares the JSON it produces.
 */
#include "net/response_headers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

namespace veridex::net {
namespace {

Json collect(std::initializer_list<std::string_view> lines) {
  ResponseHeaders headers;
  for (std::string_view line : lines) headers.onLine(line);
  return headers.toJson();
}

// Set-Cookie and Location are dropped; AUTHORIZATION is kept under its lower-case name.
TEST(ResponseHeaders, KeepsOnlyAllowedNamesInLowerCase) {
  EXPECT_EQ(
      collect({"HTTP/1.1 401 Unauthorized\r\n", "Retry-After: 120\r\n", "Set-Cookie: s=1\r\n",
               "Location: /x\r\n", "Content-Type: text/plain\r\n", "AUTHORIZATION: t\r\n", "\r\n"}),
      Json({{"authorization", "t"}, {"content-type", "text/plain"}, {"retry-after", "120"}}));
}

// The second content-type wins. The retry-after value holding byte 0x01 and the authorization
// value with non-ASCII bytes are left out, while the later authorization containing a tab is kept.
TEST(ResponseHeaders, LastValueWinsAndBadValuesAreLeftOut) {
  EXPECT_EQ(collect({"HTTP/1.1 200 OK\r\n", "content-type: a\r\n", "Content-Type: b\r\n",
                     "retry-after: \x01"
                     "5\r\n",
                     "authorization: caf\xC3\xA9\r\n", "authorization: x\ty z\r\n", "\r\n"}),
            Json({{"authorization", "x\ty z"}, {"content-type", "b"}}));
}

// The 103 headers vanish at the HTTP/2 status line, and retry-after after the blank line counts as
// a trailer.
TEST(ResponseHeaders, OnlyTheFinalResponseCounts) {
  EXPECT_EQ(collect({"HTTP/1.1 103 Early Hints\r\n", "content-type: early\r\n",
                     "retry-after: 1\r\n", "\r\n", "HTTP/2 200 \r\n", "content-type: final\r\n",
                     "\r\n", "retry-after: trailer\r\n"}),
            Json({{"content-type", "final"}}));
}

// The continuation removes content-type altogether; retry-after after it is unaffected.
TEST(ResponseHeaders, FoldedValueIsDropped) {
  EXPECT_EQ(collect({"HTTP/1.1 200 OK\r\n", "content-type: text/plain;\r\n", " charset=utf-8\r\n",
                     "retry-after: 3\r\n", "\r\n"}),
            Json({{"retry-after", "3"}}));
}

}  // namespace
}  // namespace veridex::net
