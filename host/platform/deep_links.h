#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veridex::platform {

inline constexpr std::size_t kMaxDeepLinkLength = 8192;
inline constexpr std::size_t kMaxDeepLinks = 16;

// A "veridex:" URL as a launch argument may carry it: the scheme (any case), something after it,
// printable ASCII only (no spaces or control characters), at most kMaxDeepLinkLength bytes.
bool isDeepLink(std::string_view text);

// The launch arguments that are deep links, in order, at most kMaxDeepLinks of them.
std::vector<std::string> deepLinksFrom(std::span<const std::string> arguments);

}  // namespace veridex::platform
