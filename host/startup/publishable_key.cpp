#include "startup/publishable_key.h"

#include <cstdint>

#include "net/origin.h"

namespace veridex::startup {
namespace {

constexpr std::size_t kPrefixLength = 8;

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

bool isPrintableAscii(char c) { return c > 0x20 && c < 0x7f; }

}  // namespace

std::optional<std::string> decodeBase64Unpadded(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t pending = 0;
  int pendingBits = 0;
  for (const char c : text) {
    const int value = base64Value(c);
    if (value < 0) return std::nullopt;
    pending = (pending << 6) | static_cast<std::uint32_t>(value);
    pendingBits += 6;
    if (pendingBits >= 8) {
      pendingBits -= 8;
      out.push_back(static_cast<char>((pending >> pendingBits) & 0xffu));
      pending &= (1u << pendingBits) - 1u;
    }
  }
  // Left-over bits must be zero, or two different texts would decode to the same key.
  if (pending != 0) return std::nullopt;
  return out;
}

std::optional<std::string> frontendApiFromKey(std::string_view publishableKey) {
  if (publishableKey.size() < kPrefixLength) return std::nullopt;
  // The key is handed to the page as JSON text, so it must be plain ASCII throughout; the encoded
  // part is checked by the decoder, the environment prefix here.
  for (const char c : publishableKey.substr(0, kPrefixLength)) {
    if (!isPrintableAscii(c)) return std::nullopt;
  }
  std::string_view encoded = publishableKey.substr(kPrefixLength);
  while (!encoded.empty() && encoded.back() == '=') encoded.remove_suffix(1);
  const auto decoded = decodeBase64Unpadded(encoded);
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
