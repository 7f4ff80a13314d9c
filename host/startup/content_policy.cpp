/*
 * Builds the served page's content security policy from a per-launch nonce, script hash sources
 * and the byte road's address, checking each against a strict form and dropping what fails; it
 * also makes the nonce and the hash sources it takes.
 */
#include "startup/content_policy.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/base64.h"
#include "core/text.h"

namespace veridex::startup {
namespace {

std::string base64(const unsigned char* data, std::size_t size) {
  // Reinterprets the raw bytes as chars so the shared text encoder can take them.
  return base64Encode(std::string_view(reinterpret_cast<const char*>(data), size));
}

bool isHashSource(std::string_view source) {
  constexpr std::string_view prefix = "'sha256-";
  if (!source.starts_with(prefix) || !source.ends_with('\'')) return false;
  // The part between the prefix and the closing quote must pass the nonce check; for "'sha256-ab'"
  // (11 characters) that is substr(8, 2), "ab".
  return isNonceText(source.substr(prefix.size(), source.size() - prefix.size() - 1));
}

// scheme://host/path/ of ASCII letters, digits and "-._/" alone: nothing that could end the
// source or add another.
bool isPathSource(std::string_view source) {
  const auto scheme = source.find("://");
  if (scheme == std::string_view::npos || scheme == 0 || !source.ends_with('/')) return false;
  const auto path = source.find('/', scheme + 3);
  if (path == std::string_view::npos || path == scheme + 3) return false;
  return std::all_of(source.begin(), source.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '/' || c == ':';
  });
}

}  // namespace

std::string newNonce() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::fputs("error while running Veridex: no secure random source for the page nonce\n", stderr);
    std::abort();
  }
  return base64(bytes.data(), bytes.size());
}

std::string sha256Source(std::string_view scriptText) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(scriptText.data()), scriptText.size(),
         digest.data());
  // A SHA-256 digest is 32 bytes, so its base64 is 44 characters ending in one '='.
  return "'sha256-" + base64(digest.data(), digest.size()) + "'";
}

std::string contentSecurityPolicy(std::string_view nonce,
                                  std::span<const std::string> scriptHashSources,
                                  std::string_view bytesSource) {
  std::string scripts = "'self'";
  // Each hash source is checked on its own; a rejected one is skipped, not fatal.
  for (const auto& source : scriptHashSources) {
    if (isHashSource(source)) scripts += " " + source;
  }
  std::string styles = "'self' 'unsafe-inline'";
  if (isNonceText(nonce)) styles += " 'nonce-" + std::string(nonce) + "'";

  // An empty or malformed address yields 'none', so the page may fetch nowhere.
  const std::string connect = isPathSource(bytesSource) ? std::string(bytesSource) : "'none'";

  return "default-src 'self'; script-src " + scripts + "; style-src " + styles +
         "; img-src 'self' data: blob:; font-src 'self'; media-src 'self'; connect-src " + connect +
         "; frame-src https://www.youtube-nocookie.com https://player.vimeo.com; "
         "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

}  // namespace veridex::startup
