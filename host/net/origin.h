#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veridex::net {

// The ASCII origin ("scheme://host[:port]") of an absolute https URL, or of an http URL on
// "localhost" or "127.0.0.1"; nothing for anything else, including URLs with user info.
std::optional<std::string> normaliseOrigin(std::string_view text);

}  // namespace veridex::net
