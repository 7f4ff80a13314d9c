/*
 * Checks decodeUtf8Lossy against a table of byte inputs, each paired with the exact text it must
 * decode to, and runs one parameterized test per row.
 */
#include "net/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace veridex::net {
namespace {

// This is the same three-byte replacement sequence the decoder writes, so each expected text holds
// one R for each replaced subpart.
const std::string R = "\xEF\xBF\xBD";

struct Utf8Case {
  std::string bytes;
  std::string text;
};

// Prints a case as hex bytes, so a failing row shows up readably in googletest's output instead of
// as raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) {
  static const char* hex = "0123456789ABCDEF";
  *out << "bytes";
  for (unsigned char ch : c.bytes) *out << '_' << hex[ch >> 4] << hex[ch & 15];
}

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, ReplacesEachMaximalInvalidSubpart) {
  EXPECT_EQ(decodeUtf8Lossy(GetParam().bytes), GetParam().text);
}

// Rows run from empty and plain text, through valid multi-byte text, to stray, malformed and
// truncated bytes. The number of R in each expected text shows how many subparts that input splits
// into.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Test,
    ::testing::Values(Utf8Case{"", ""}, Utf8Case{"plain {\"a\":1}", "plain {\"a\":1}"},
                      Utf8Case{"\xE0\xA4\xAE\xF0\x9F\x98\x80", "\xE0\xA4\xAE\xF0\x9F\x98\x80"},
                      Utf8Case{"a\xFF"
                               "b",
                               "a" + R + "b"},
                      Utf8Case{"\x80\xBF", R + R},
                      // Overlong forms, surrogates and values above U+10FFFF.
                      Utf8Case{"\xC0\xAF", R + R}, Utf8Case{"\xE0\x80\xAF", R + R + R},
                      Utf8Case{"\xED\xA0\x80", R + R + R},
                      Utf8Case{"\xF4\x90\x80\x80", R + R + R + R},
                      // A truncated sequence is one replacement, and the next byte is read afresh.
                      Utf8Case{"\xE2\x82"
                               "A",
                               R + "A"},
                      Utf8Case{"\xF0\x9F\x98", R},
                      Utf8Case{"\xF0\x9F\xE2\x82\xAC", R + "\xE2\x82\xAC"},
                      // The sequence from the Unicode standard's own example (U+0061 ... U+0062).
                      Utf8Case{"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                               "a" + R + R + R + "b" + R + "c" + R + R + "d"}));

}  // namespace
}  // namespace veridex::net
