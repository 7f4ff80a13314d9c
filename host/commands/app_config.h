#pragma once

#include <nlohmann/json.hpp>

#include "startup/host_state.h"

namespace veridex::commands {

// The answer of app_config: apiBaseUrl, publishableKey, clerkFrontendApi, version, platform,
// in that order; the first three null in demo mode.
nlohmann::ordered_json hostConfig(const startup::HostState& state);

}  // namespace veridex::commands
