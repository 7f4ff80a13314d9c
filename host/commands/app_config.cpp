#include "commands/app_config.h"

namespace veridex::commands {
namespace {

nlohmann::ordered_json orNull(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json hostConfig(const startup::HostState& state) {
  nlohmann::ordered_json config = nlohmann::ordered_json::object();
  // Demo mode is all three or none; never hand the page a partial configuration.
  const bool configured = state.apiBaseUrl && state.publishableKey && state.clerkFrontendApi;
  config["apiBaseUrl"] = configured ? orNull(state.apiBaseUrl) : nullptr;
  config["publishableKey"] = configured ? orNull(state.publishableKey) : nullptr;
  config["clerkFrontendApi"] = configured ? orNull(state.clerkFrontendApi) : nullptr;
  config["version"] = state.version;
  config["platform"] = state.platform;
  return config;
}

}  // namespace veridex::commands
