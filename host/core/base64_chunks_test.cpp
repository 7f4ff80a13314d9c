/*
 * Tests the strict base64 decoder appendBase64 two ways. A table of texts, each marked valid or
 * not with the bytes it must yield, checks acceptance and refusal. Random byte strings are sent
 * through base64Encode and back. Each table case starts from a non-empty out, so a refusal can be
 * seen to leave it untouched.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/base64.h"

namespace veridex {
namespace {

struct Case {
  const char* text;
  bool valid;
  std::string bytes;
};

class ChunkBase64 : public ::testing::TestWithParam<Case> {};

TEST_P(ChunkBase64, AcceptsOnlyStrictBase64) {
  // Starts non-empty: a valid text must append after "kept", and a refused one must leave exactly
  // "kept".
  std::string out = "kept";
  const bool decoded = appendBase64(GetParam().text, out);
  EXPECT_EQ(decoded, GetParam().valid) << GetParam().text;
  EXPECT_EQ(out, decoded ? "kept" + GetParam().bytes : "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkBase64,
                         ::testing::Values(Case{"", true, ""}, Case{"QQ==", true, "A"},
                                           Case{"QUI=", true, "AB"}, Case{"QUJD", true, "ABC"},
                                           Case{"/+8A", true, std::string("\xff\xef\x00", 3)},
                                           Case{"QQ", false, ""},   // padding missing
                                           Case{"QQ=", false, ""},  // length not a multiple of four
                                           Case{"QR==", false, ""},      // unused bits set
                                           Case{"QUJ=", false, ""},      // unused bits set
                                           Case{"Q===", false, ""},      // too much padding
                                           Case{"====", false, ""},      // padding only
                                           Case{"QQ==QUJD", false, ""},  // padding inside
                                           Case{"QU JD", false, ""},     // whitespace
                                           Case{"QUJD\n", false, ""},    // trailing newline
                                           Case{"QUJ\nD", false, ""},    // newline inside
                                           Case{"QU-_", false, ""},      // URL alphabet
                                           Case{"QQ=A", false, ""}));    // data after padding

TEST(ChunkBase64Random, DecodesWhatTheEncoderWrites) {
  // A fixed seed makes every run decode the same strings.
  std::mt19937 random(7);
  // Sizes 0 to 299 cover every remainder modulo three, so each tail shape (no padding, one "=",
  // two) is decoded about a hundred times.
  for (int size = 0; size < 300; ++size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    std::string out;
    ASSERT_TRUE(appendBase64(base64Encode(bytes), out)) << size;
    ASSERT_EQ(out, bytes) << size;
  }
}

}  // namespace
}  // namespace veridex
