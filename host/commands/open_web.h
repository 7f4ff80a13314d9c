#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/opener.h"

namespace veridex::commands {

// The page of the hosted web application at path: apiBaseUrl followed by path, when the path is
// one the page may open ("demo mode" or "open: invalid path" otherwise).
std::expected<std::string, std::string> webPageUrl(const std::optional<std::string>& apiBaseUrl,
                                                   std::string_view path);

// Opens that page in the user's browser; the opener receives exactly the checked URL text.
std::expected<void, std::string> openWeb(const std::optional<std::string>& apiBaseUrl,
                                         platform::Opener* opener, std::string_view path);

}  // namespace veridex::commands
