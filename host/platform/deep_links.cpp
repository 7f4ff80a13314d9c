/*
 * Picks deep links out of launch arguments. isDeepLink checks the length, a "veridex:" prefix in
 * any case, and that every byte is printable ASCII. deepLinksFrom keeps the matching arguments in
 * order, up to kMaxDeepLinks.
 */
#include "platform/deep_links.h"

#include <algorithm>

namespace veridex::platform {

namespace {
constexpr std::string_view kScheme = "veridex:";

bool startsWithScheme(std::string_view text) {
  if (text.size() < kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), text.begin(), [](char want, char got) {
    // Only the given text is lowercased; kScheme is already lowercase, so "VERIDEX:" matches.
    return want == (got >= 'A' && got <= 'Z' ? static_cast<char>(got - 'A' + 'a') : got);
  });
}
}  // namespace

bool isDeepLink(std::string_view text) {
  if (text.size() <= kScheme.size() || text.size() > kMaxDeepLinkLength) return false;
  if (!startsWithScheme(text)) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f;
  });
}

std::vector<std::string> deepLinksFrom(std::span<const std::string> arguments) {
  std::vector<std::string> links;
  for (const auto& argument : arguments) {
    if (links.size() == kMaxDeepLinks) break;
    if (isDeepLink(argument)) links.push_back(argument);
  }
  return links;
}

}  // namespace veridex::platform
