/*
 * Assembles the shared HostState from the compiled settings and the environment, and reports
 * start-up failures. It works in two phases. buildHostStateWithoutHttp resolves and creates the
 * private data directory, then derives the service configuration and storage targets.
 * startHttpClient then builds the relay, limited to the API and Frontend API origins.
 * buildHostState runs both phases in order and stops at the first failure. Each StartupError
 * carries a kind, which failureMessage turns into the printed prefix.
 */
#include "startup/host_state.h"

#include "net/origin.h"
#include "startup/build_config.h"
#include "startup/storage_origins.h"

namespace veridex::startup {

BuildSettings compiledSettings() {
  return BuildSettings{VERIDEX_BUILD_SERVICE_URL, VERIDEX_BUILD_PUBLISHABLE_KEY,
                       VERIDEX_BUILD_STORAGE_ORIGINS};
}

ServiceConfig serviceConfig(const BuildSettings& settings) {
  auto apiBaseUrl = net::normaliseOrigin(settings.serviceUrl);
  auto frontendApi = frontendApiFromKey(settings.publishableKey);
  if (!apiBaseUrl || !frontendApi) return {};
  // The key is stored as given; only the service URL and the derived Frontend API are normalised
  // origins.
  return ServiceConfig{std::move(apiBaseUrl), settings.publishableKey, std::move(frontendApi)};
}

std::string failureMessage(const StartupError& error) {
  switch (error.kind) {
    case StartupErrorKind::HttpClient:
      return "http client: " + error.reason;
    case StartupErrorKind::DataDirectory:
      // DataDirectory shares the general prefix with any value outside the listed kinds, since the
      // return sits after the switch.
      break;
  }
  return "error while running Veridex: " + error.reason;
}

std::expected<HostState, StartupError> buildHostState(const BuildSettings& settings,
                                                      const GetEnv& getEnv,
                                                      std::chrono::milliseconds relayTimeout) {
  // The overload without a factory builds the real client through net::Relay::create.
  return buildHostState(settings, getEnv, relayTimeout, &net::Relay::create);
}

std::expected<HostState, StartupError> buildHostState(const BuildSettings& settings,
                                                      const GetEnv& getEnv,
                                                      std::chrono::milliseconds relayTimeout,
                                                      const RelayFactory& makeRelay) {
  // A data-directory failure returns here, before any relay is built.
  auto state = buildHostStateWithoutHttp(settings, getEnv);
  if (!state) return state;
  if (auto started = startHttpClient(*state, relayTimeout, makeRelay); !started) {
    // Only the error is passed on; a partly built state is never returned.
    return std::unexpected(started.error());
  }
  return state;
}

std::expected<HostState, StartupError> buildHostStateWithoutHttp(const BuildSettings& settings,
                                                                 const GetEnv& getEnv) {
  auto dataDir = resolveDataDir(getEnv);
  if (!dataDir)
    return std::unexpected(StartupError{StartupErrorKind::DataDirectory, dataDir.error()});
  // Resolution comes first, so this step only ever receives an absolute path.
  if (auto created = ensurePrivateDirectory(*dataDir); !created) {
    return std::unexpected(StartupError{StartupErrorKind::DataDirectory, created.error()});
  }

  ServiceConfig config = serviceConfig(settings);
  HostState state;
  state.version = VERIDEX_BUILD_VERSION;
  state.apiBaseUrl = std::move(config.apiBaseUrl);
  state.publishableKey = std::move(config.publishableKey);
  state.clerkFrontendApi = std::move(config.clerkFrontendApi);
  state.platform = VERIDEX_BUILD_PLATFORM;
  state.dataDir = *dataDir;
  // Only the path is derived; the vault directory is not created here.
  state.vaultDir = *dataDir / "vault";
  // Derived from the normalised API origin, so in demo mode it starts from nothing.
  state.storageTargets = storageTargets(state.apiBaseUrl, settings.storageOrigins);
  return state;
}

std::expected<void, StartupError> startHttpClient(HostState& state,
                                                  std::chrono::milliseconds relayTimeout,
                                                  const RelayFactory& makeRelay) {
  net::RelayOptions options;
  options.timeout = relayTimeout;
  // Both or neither: serviceConfig never leaves one of them alone.
  if (state.apiBaseUrl && state.clerkFrontendApi) {
    // Only these two origins are allowed; storage targets are never added to the relay's list. In
    // demo mode the list stays empty.
    options.allowedOrigins = {*state.apiBaseUrl, *state.clerkFrontendApi};
  }
  auto relay = makeRelay(std::move(options));
  if (!relay) return std::unexpected(StartupError{StartupErrorKind::HttpClient, relay.error()});
  // state.http is replaced only on success; on failure it keeps whatever it held before.
  state.http = std::move(*relay);
  return {};
}

}  // namespace veridex::startup
