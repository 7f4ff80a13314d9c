#pragma once

#include <string_view>

namespace veridex::platform::gtk {

// Our own origin: the compiled-in content is served under it and nothing else runs there.
inline constexpr std::string_view kContentScheme = "veridex-app";
inline constexpr std::string_view kContentOrigin = "veridex-app://app";
inline constexpr std::string_view kEntryPage = "veridex-app://app/index.html";

// True for URLs of our own origin, including blob URLs that it made.
bool isOwnUrl(std::string_view url);

}  // namespace veridex::platform::gtk
