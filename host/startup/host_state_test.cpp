/*
 * Drives buildHostState through a RelaySpy factory, so no real client is built except in the last
 * test. Each test that needs a data directory points HOME or XDG_DATA_HOME into a TempDir, so the
 * private directory is created there. The parameterised cases pair a service URL and key with the
 * expected API origin, where nothing means demo mode. Other tests cover the storage targets,
 * directory permissions, the order in which failures arise, and the two failure prefixes.
 */
#include "startup/host_state.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include "startup/test_support.h"

namespace veridex::startup {
namespace {

using testing::fakeEnvironment;
using testing::TempDir;

// "pk_test_" and the base64 of "clerk.example.com$".
const std::string kKey = "pk_test_Y2xlcmsuZXhhbXBsZS5jb20k";

// Records what the start-up step asked of the relay; the real client needs no network here.
struct RelaySpy {
  // Recorded before the failure check, so a test can see what was asked even when the factory
  // fails.
  std::optional<net::RelayOptions> options;
  // Empty means succeed; any text is returned as the factory's error.
  std::string failure;

  // The lambda captures this, so the spy must outlive every buildHostState call that uses the
  // factory.
  RelayFactory factory() {
    return
        [this](net::RelayOptions given) -> std::expected<std::shared_ptr<net::Relay>, std::string> {
          options = std::move(given);
          if (!failure.empty()) return std::unexpected(failure);
          // A null relay counts as success; state->http stays null in tests that use the spy.
          return std::shared_ptr<net::Relay>{};
        };
  }
};

struct ConfigCase {
  const char* name;
  BuildSettings settings;
  std::optional<std::string> apiBaseUrl;  // nothing: demo mode
};

class HostStateConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(HostStateConfig, DerivesConfigurationOrDemoMode) {
  TempDir temp;
  RelaySpy relay;
  auto state =
      buildHostState(GetParam().settings, fakeEnvironment({{"HOME", temp.path().string()}}),
                     std::chrono::milliseconds{1234}, relay.factory());
  ASSERT_TRUE(state.has_value()) << failureMessage(state.error());
  ASSERT_TRUE(relay.options.has_value());
  EXPECT_EQ(relay.options->timeout, std::chrono::milliseconds{1234});
  // These pass only when the test build compiles in "1.0.0" and "linux" as the version and
  // platform.
  EXPECT_EQ(state->version, "1.0.0");
  EXPECT_EQ(state->platform, "linux");
  EXPECT_EQ(state->apiBaseUrl, GetParam().apiBaseUrl);
  if (GetParam().apiBaseUrl) {
    EXPECT_FALSE(state->demoMode());
    EXPECT_EQ(state->publishableKey, GetParam().settings.publishableKey);
    EXPECT_EQ(state->clerkFrontendApi, "https://clerk.example.com");
    // The order is the API origin first, then the Frontend API origin taken from kKey.
    EXPECT_EQ(relay.options->allowedOrigins,
              (std::vector<std::string>{*GetParam().apiBaseUrl, "https://clerk.example.com"}));
  } else {
    EXPECT_TRUE(state->demoMode());
    EXPECT_EQ(state->publishableKey, std::nullopt);
    EXPECT_EQ(state->clerkFrontendApi, std::nullopt);
    EXPECT_TRUE(relay.options->allowedOrigins.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HostStateConfig,
    ::testing::Values(
        ConfigCase{"httpsOrigin", {"https://api.example.com", kKey}, "https://api.example.com"},
        ConfigCase{"pathDropped",
                   {"https://api.example.com/v1/base/?q=1#f", kKey},
                   "https://api.example.com"},
        ConfigCase{
            "portKept", {"https://api.example.com:8443/x", kKey}, "https://api.example.com:8443"},
        ConfigCase{"loopbackHttp", {"http://localhost:8787/api", kKey}, "http://localhost:8787"},
        ConfigCase{"loopbackIpHttp", {"http://127.0.0.1:3000", kKey}, "http://127.0.0.1:3000"},
        ConfigCase{"remoteHttp", {"http://api.example.com", kKey}, std::nullopt},
        ConfigCase{"userInfo", {"https://user:pw@api.example.com", kKey}, std::nullopt},
        ConfigCase{"notAUrl", {"api.example.com", kKey}, std::nullopt},
        ConfigCase{"noServiceUrl", {"", kKey}, std::nullopt},
        ConfigCase{"noKey", {"https://api.example.com", ""}, std::nullopt},
        ConfigCase{"badKey", {"https://api.example.com", "pk_test_bm8tZG9sbGFy"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostState, StorageTargetsFollowTheServiceOrigin) {
  TempDir temp;
  RelaySpy relay;
  const auto env = fakeEnvironment({{"HOME", temp.path().string()}});
  const BuildSettings configured{"https://api.example.com/v1", kKey,
                                 "https://files.example.com/b, https://0x7f.1"};
  auto state = buildHostState(configured, env, std::chrono::milliseconds{30000}, relay.factory());
  ASSERT_TRUE(state.has_value()) << failureMessage(state.error());
  // The service origin comes first and "/b" is dropped from the files origin; the second
  // configured entry contributes no target.
  EXPECT_EQ(state->storageTargets,
            (std::vector<std::string>{"https://api.example.com", "https://files.example.com"}));
  // The relay's own list does not grow with the storage origins.
  EXPECT_EQ(relay.options->allowedOrigins,
            (std::vector<std::string>{"https://api.example.com", "https://clerk.example.com"}));

  // An empty service URL means demo mode, which ignores configured storage origins entirely.
  auto demo = buildHostState({"", kKey, "https://files.example.com"}, env,
                             std::chrono::milliseconds{30000}, relay.factory());
  ASSERT_TRUE(demo.has_value());
  EXPECT_TRUE(demo->storageTargets.empty());
}

TEST(HostState, DataDirectoryIsPrivateAndVaultIsNotCreated) {
  TempDir temp;
  RelaySpy relay;
  const auto xdg = temp.path() / "xdg";
  auto state = buildHostState(
      {}, fakeEnvironment({{"XDG_DATA_HOME", xdg.string()}, {"HOME", "/nonexistent"}}),
      std::chrono::milliseconds{30000}, relay.factory());
  ASSERT_TRUE(state.has_value()) << failureMessage(state.error());
  EXPECT_EQ(state->dataDir, xdg / "app.veridex.desktop");
  EXPECT_EQ(state->vaultDir, xdg / "app.veridex.desktop" / "vault");
  struct stat info {};
  ASSERT_EQ(::stat(state->dataDir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // Only the data directory is created; the vault path is left for later code.
  EXPECT_FALSE(std::filesystem::exists(state->vaultDir));
}

TEST(HostState, NoHomeIsAStartupErrorBeforeTheRelayIsBuilt) {
  RelaySpy relay;
  // Without HOME the data directory cannot be resolved.
  auto state = buildHostState({"https://api.example.com", kKey}, fakeEnvironment({}),
                              std::chrono::milliseconds{30000}, relay.factory());
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error().kind, StartupErrorKind::DataDirectory);
  EXPECT_TRUE(failureMessage(state.error()).starts_with("error while running Veridex: "));
  // No recorded options shows that the factory was never called.
  EXPECT_FALSE(relay.options.has_value());
}

TEST(HostState, RelayFailureIsReportedAsHttpClient) {
  TempDir temp;
  RelaySpy relay;
  relay.failure = "no TLS backend";
  // Demo settings still build a relay, so its failure is reached.
  auto state = buildHostState({}, fakeEnvironment({{"HOME", temp.path().string()}}),
                              std::chrono::milliseconds{30000}, relay.factory());
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error().kind, StartupErrorKind::HttpClient);
  EXPECT_EQ(failureMessage(state.error()), "http client: no TLS backend");
  // Also calls failureMessage directly, independent of buildHostState.
  EXPECT_EQ(failureMessage({StartupErrorKind::HttpClient, "no TLS backend"}),
            "http client: no TLS backend");
}

TEST(HostState, DefaultStepBuildsTheRealHttpClient) {
  TempDir temp;
  // Uses the overload with net::Relay::create and the default 30-second timeout.
  auto state = buildHostState({"https://api.example.com", kKey},
                              fakeEnvironment({{"HOME", temp.path().string()}}));
  ASSERT_TRUE(state.has_value()) << failureMessage(state.error());
  EXPECT_NE(state->http, nullptr);
}

}  // namespace
}  // namespace veridex::startup
