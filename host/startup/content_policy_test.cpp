/*
 * Checks the exact policy text for valid input, that malformed nonces and sources are dropped
 * rather than widening it, the byte road's address check, the hash format and nonce freshness.
 */
#include "startup/content_policy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace veridex::startup {
namespace {

TEST(ContentPolicy, CarriesNonceAndScriptHashes) {
  const std::vector<std::string> hashes = {sha256Source("window.a=1"), sha256Source("b()")};
  // With no byte road address, connect-src falls back to 'none'.
  const std::string policy = contentSecurityPolicy("AAAAAAAAAAAAAAAAAAAAAA==", hashes);
  EXPECT_EQ(policy,
            "default-src 'self'; script-src 'self' " + hashes[0] + " " + hashes[1] +
                "; style-src 'self' 'unsafe-inline' 'nonce-AAAAAAAAAAAAAAAAAAAAAA=='; "
                "img-src 'self' data: blob:; font-src 'self'; media-src 'self'; "
                "connect-src 'none'; "
                "frame-src https://www.youtube-nocookie.com https://player.vimeo.com; "
                "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

TEST(ContentPolicy, LeavesOutSourcesThatCouldWidenIt) {
  const std::vector<std::string> hashes = {"'unsafe-eval'", "'sha256-abc' 'unsafe-eval'",
                                           "https://evil.example"};
  // The nonce carries a quote and a whole directive; it must vanish entirely, leaving style-src
  // without any nonce.
  const std::string policy = contentSecurityPolicy("x'; script-src *", hashes);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(policy.find("evil"), std::string::npos);
  EXPECT_EQ(policy.find("nonce-"), std::string::npos);
  // script-src keeps only 'self', since none of the three entries has the hash form.
  EXPECT_NE(policy.find("script-src 'self'; "), std::string::npos);
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline'; "), std::string::npos);
}

TEST(ContentPolicy, ConnectsOnlyToTheByteRoad) {
  const std::string policy =
      contentSecurityPolicy("AAAAAAAAAAAAAAAAAAAAAA==", {}, "veridex-app://app/.bytes/");
  EXPECT_NE(policy.find("; connect-src veridex-app://app/.bytes/; "), std::string::npos) << policy;
  // The first fails only on its space; each of the others lacks "://" or a trailing slash.
  for (const char* widening :
       {"veridex-app://app/.bytes/ https://evil.example/", "veridex-app://app/; script-src *", "*",
        "'self'", "veridex-app://app", "https://evil.example/x"}) {
    const std::string refused = contentSecurityPolicy("AAAAAAAAAAAAAAAAAAAAAA==", {}, widening);
    EXPECT_NE(refused.find("; connect-src 'none'; "), std::string::npos) << widening;
  }
}

TEST(ContentPolicy, HashSourceIsSha256InBase64) {
  // Fixed inputs pin both the digest and its encoding, including the '+' and '/' of the standard
  // base64 alphabet.
  EXPECT_EQ(sha256Source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256Source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(ContentPolicy, NonceIsFresh128BitBase64) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string nonce = newNonce();
    // 16 bytes encode as 22 characters plus "==" padding, 24 in all.
    EXPECT_EQ(nonce.size(), 24u);
    EXPECT_TRUE(nonce.ends_with("=="));
    EXPECT_TRUE(isNonceText(nonce));
    seen.insert(nonce);
  }
  // Any repeat among 64 draws of 128 random bits would point to a broken random source.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace veridex::startup
