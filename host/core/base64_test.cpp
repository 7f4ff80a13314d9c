#include "core/base64.h"

#include <gtest/gtest.h>

namespace veridex {
namespace {

TEST(Base64, RoundTripsEveryTailLength) {
  const std::string bytes("\x00\xff\x10\x80\x7f\x01", 6);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::string part = bytes.substr(0, n);
    EXPECT_EQ(base64Decode(base64Encode(part)), part) << n;
  }
  EXPECT_EQ(base64Encode(std::string(32, '\0')).size(), 44u);
}

TEST(Base64, RefusesAnythingButCanonicalPaddedText) {
  const std::string key = base64Encode(std::string(32, 'k'));
  const std::string cases[] = {
      key.substr(0, 43),                         // padding dropped
      key + "=",                                 // too much padding
      key.substr(0, 20) + " " + key.substr(21),  // whitespace inside
      key.substr(0, 43) + "\n",                  // trailing newline
      std::string(" ").append(key, 1),           // leading space
      "AB=A",                                    // padding in the middle
      "A===",                                    // a lone character
      "QUJD-F8=",                                // URL-safe alphabet
      "QUI=QUI=",                                // padding before the end
      "QR==",                                    // unused bits set: not canonical
      "QUJ=",                                    // unused bits set: not canonical
  };
  for (const auto& text : cases) EXPECT_EQ(base64Decode(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace veridex
