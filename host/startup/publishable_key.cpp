#include "startup/publishable_key.h"

#include <cstdint>

#include "core/base64.h"
#include "net/origin.h"

namespace veridex::startup {
namespace {

constexpr std::size_t kPrefixLength = 8;

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

bool isPrintableAscii(char c) { return c > 0x20 && c < 0x7f; }

}  // namespace

std::optional<std::string> frontendApiFromKey(std::string_view publishableKey) {
  if (publishableKey.size() < kPrefixLength) return std::nullopt;
  // The key is handed to the page as JSON text, so it must be plain ASCII throughout; the encoded
  // part is checked by the decoder, the environment prefix here.
  for (const char c : publishableKey.substr(0, kPrefixLength)) {
    if (!isPrintableAscii(c)) return std::nullopt;
  }
  std::string_view encoded = publishableKey.substr(kPrefixLength);
  while (!encoded.empty() && encoded.back() == '=') encoded.remove_suffix(1);
  const auto decoded = base64DecodeUnpadded(encoded);
  // Only ASCII host characters may precede the final "$", so the decoded text is UTF-8 by
  // construction once these checks pass.
  if (!decoded || decoded->size() < 2 || decoded->back() != '$') return std::nullopt;
  const std::string_view host = std::string_view(*decoded).substr(0, decoded->size() - 1);
  for (const char c : host) {
    if (!isHostCharacter(c)) return std::nullopt;
  }
  return net::normaliseOrigin("https://" + std::string(host));
}

}  // namespace veridex::startup
