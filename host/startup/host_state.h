#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/relay.h"
#include "startup/data_dir.h"
#include "startup/publishable_key.h"

namespace veridex::startup {

// The deployment configuration compiled into the host.
struct BuildSettings {
  std::string serviceUrl;
  std::string publishableKey;
  std::string storageOrigins = {};  // comma-separated, besides the service origin
};

// VERIDEX_SERVICE_URL, VERIDEX_PUBLISHABLE_KEY and VERIDEX_STORAGE_ORIGINS of the CMake cache.
BuildSettings compiledSettings();

// The shared record every command reads; built once at start-up, never changed.
struct HostState {
  std::string version;
  // All three present, or none (demo mode).
  std::optional<std::string> apiBaseUrl;
  std::optional<std::string> publishableKey;
  std::optional<std::string> clerkFrontendApi;
  std::string platform;
  std::filesystem::path dataDir;
  std::filesystem::path vaultDir;
  std::shared_ptr<net::Relay> http;
  // Where uploads may go and storage images and videos may come from: the service origin and
  // the configured storage origins; empty in demo mode.
  std::vector<std::string> storageTargets;

  bool demoMode() const { return !apiBaseUrl.has_value(); }
};

// The three configuration values of HostState, or none of them.
struct ServiceConfig {
  std::optional<std::string> apiBaseUrl;
  std::optional<std::string> publishableKey;
  std::optional<std::string> clerkFrontendApi;
};

// Malformed settings are not an error: they give the empty (demo) configuration.
ServiceConfig serviceConfig(const BuildSettings& settings);

enum class StartupErrorKind {
  DataDirectory,  // reported as "error while running Veridex"
  HttpClient,     // reported as "http client"
};

struct StartupError {
  StartupErrorKind kind;
  std::string reason;
};

// The line the process prints before it exits with a failure status.
std::string failureMessage(const StartupError& error);

using RelayFactory =
    std::function<std::expected<std::shared_ptr<net::Relay>, std::string>(net::RelayOptions)>;

// The start-up step: resolves and creates the data directory (0700), derives the configuration
// and builds the one HTTP client, allowed to reach exactly the configured origins.
std::expected<HostState, StartupError> buildHostState(
    const BuildSettings& settings, const GetEnv& getEnv,
    std::chrono::milliseconds relayTimeout = std::chrono::milliseconds{30000});

// The same, with the relay built by makeRelay instead of net::Relay::create.
std::expected<HostState, StartupError> buildHostState(const BuildSettings& settings,
                                                      const GetEnv& getEnv,
                                                      std::chrono::milliseconds relayTimeout,
                                                      const RelayFactory& makeRelay);

// buildHostState in two halves, so the window can start loading between them: the state without
// its HTTP client (http stays empty), then the client. No command can reach the state before the
// main loop runs, and the client is in place by then.
std::expected<HostState, StartupError> buildHostStateWithoutHttp(const BuildSettings& settings,
                                                                 const GetEnv& getEnv);
std::expected<void, StartupError> startHttpClient(
    HostState& state, std::chrono::milliseconds relayTimeout = std::chrono::milliseconds{30000},
    const RelayFactory& makeRelay = &net::Relay::create);

}  // namespace veridex::startup
