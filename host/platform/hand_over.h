#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/deep_links.h"

namespace veridex::platform {

// What a later launch sends the running instance: the greeting line, then one deep link per line,
// or the activation line alone when it has none.
inline constexpr std::string_view kHandOverGreeting = "veridex-handover 1";
inline constexpr std::string_view kHandOverActivate = "activate";
inline constexpr std::size_t kMaxHandOverMessage =
    kHandOverGreeting.size() + 1 + kMaxDeepLinks * (kMaxDeepLinkLength + 1);

// The deep links of a hand-over message, at most kMaxDeepLinks; lines that are not deep links
// are dropped, and a message without the greeting has none.
std::vector<std::string> parseHandOver(std::string_view message);

}  // namespace veridex::platform
