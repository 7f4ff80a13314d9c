#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veridex::startup {

// The identity provider's Frontend API origin ("https://" and its host) encoded in a publishable
// key, already passed through origin normalisation; nothing when the key is malformed.
std::optional<std::string> frontendApiFromKey(std::string_view publishableKey);

}  // namespace veridex::startup
