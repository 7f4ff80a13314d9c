/*
 * Runs frontendApiFromKey over a table of publishable keys, each built from an eight-character
 * prefix and encoded text. The table covers valid keys, trailing padding, a missing or misplaced
 * "$", forbidden host characters, bad base64 and short inputs. A separate test pins the strict
 * unpadded decoder the function relies on. The encode helper uses OpenSSL's EVP_EncodeBlock to
 * produce standard padded base64 for the table.
 */
#include "startup/publishable_key.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <optional>
#include <string>

#include "core/base64.h"

namespace veridex::startup {
namespace {

// Standard base64 with "=" padding, as real keys carry it.
std::string encode(const std::string& text) {
  // EVP_EncodeBlock writes 4 characters per started 3 bytes plus a terminating NUL. For 18 bytes
  // that is 4*((18+2)/3)+1 = 25 bytes, of which 24 are text.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  // Drops the NUL, keeping the returned length of text.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

struct KeyCase {
  const char* name;
  std::string key;
  std::optional<std::string> frontendApi;
};

class FrontendApiFromKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FrontendApiFromKey, FollowsTheKeyRule) {
  // Compares optionals, so a wrong origin and an unexpected nothing fail alike.
  EXPECT_EQ(frontendApiFromKey(GetParam().key), GetParam().frontendApi);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FrontendApiFromKey,
    ::testing::Values(
        // "clerk.example.com$" encodes to 24 characters: no padding needed.
        KeyCase{"valid", "pk_test_" + encode("clerk.example.com$"), "https://clerk.example.com"},
        // Padding is stripped before the strict unpadded decode.
        KeyCase{"padded", "pk_live_" + encode("clerk.veridex.app$"), "https://clerk.veridex.app"},
        KeyCase{"paddingTwice",
                "pk_live_" + encode("a-b.example.dev$") + "==", "https://a-b.example.dev"},
        KeyCase{"noDollar", "pk_test_" + encode("clerk.example.com"), std::nullopt},
        KeyCase{"emptyHost", "pk_test_" + encode("$"), std::nullopt},
        KeyCase{"dollarInside", "pk_test_" + encode("a$b.example.com$"), std::nullopt},
        KeyCase{"underscore", "pk_test_" + encode("clerk_x.example.com$"), std::nullopt},
        KeyCase{"slash", "pk_test_" + encode("evil.com/x$"), std::nullopt},
        KeyCase{"port", "pk_test_" + encode("clerk.example.com:444$"), std::nullopt},
        KeyCase{"userInfo", "pk_test_" + encode("u@evil.com$"), std::nullopt},
        KeyCase{"space", "pk_test_" + encode("clerk example.com$"), std::nullopt},
        KeyCase{"nonAscii", "pk_test_" + encode("cl\xc3\xa9rk.example.com$"), std::nullopt},
        KeyCase{"nulByte", "pk_test_" + encode(std::string("evil.com\0.x$", 11)), std::nullopt},
        KeyCase{"junkBase64", "pk_test_!!!!notbase64", std::nullopt},
        KeyCase{"urlSafeAlphabet", "pk_test_Pz8_Pz8k", std::nullopt},
        KeyCase{"paddingInside", "pk_test_YQ==JA", std::nullopt},
        KeyCase{"whitespace", "pk_test_" + encode("clerk.example.com$") + " ", std::nullopt},
        KeyCase{"prefixOnly", "pk_test_", std::nullopt},
        KeyCase{"shorterThanPrefix", "pk_tes", std::nullopt}, KeyCase{"empty", "", std::nullopt},
        KeyCase{"nonAsciiPrefix", "pk_t\xc3\xa9st" + encode("clerk.example.com$"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeBase64Unpadded, RefusesPaddingLengthAndStrayBits) {
  // Empty input decodes to empty text here; frontendApiFromKey rejects it afterwards by its length
  // check.
  EXPECT_EQ(base64DecodeUnpadded(""), "");
  EXPECT_EQ(base64DecodeUnpadded("YSQ"), "a$");
  EXPECT_EQ(base64DecodeUnpadded("YQ"), "a");
  EXPECT_EQ(base64DecodeUnpadded("YR"), std::nullopt);   // low bits set: not canonical
  EXPECT_EQ(base64DecodeUnpadded("YSR"), std::nullopt);  // low bits set: not canonical
  // The decoder accepts no padding at all; the caller trims it first.
  EXPECT_EQ(base64DecodeUnpadded("YQ=="), std::nullopt);
  // A single character cannot carry a whole byte, so the length is refused.
  EXPECT_EQ(base64DecodeUnpadded("Y"), std::nullopt);
  EXPECT_EQ(base64DecodeUnpadded("YWJj"), "abc");
}

}  // namespace
}  // namespace veridex::startup
