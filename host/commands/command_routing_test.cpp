/*
 * Checks that CommandTable hands store and file commands to their services and returns their
 * refusals unchanged, and that a demo-mode relay refuses fetches. Every case goes through call(),
 * which turns the table's asynchronous reply into a plain result by waiting on a future. Store
 * cases build a fresh temporary directory in SetUp and remove it in TearDown, so no test sees
 * another's vault.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <future>

#include "commands/command_table.h"
#include "commands/test_support.h"
#include "files/file_road.h"
#include "net/relay.h"
#include "store/memory_keychain.h"
#include "store/store_service.h"

namespace veridex::commands {
namespace {

using testing::configuredState;
using testing::demoState;
using testing::RecordingOpener;

// Waits for the one answer a worker thread gives.
CommandResult call(CommandTable& table, std::string_view command, const Json& args) {
  // The promise is shared with the reply lambda, so it stays alive even if the reply arrives after
  // this function has given up waiting.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto answer = promise->get_future();
  table.invoke("main", command, args,
               [promise](CommandResult result) { promise->set_value(std::move(result)); });
  // After ten seconds without a reply the result becomes the error "<no answer>", so a lost reply
  // fails the test's checks instead of blocking the run.
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    return std::unexpected("<no answer>");
  }
  return answer.get();
}

class StoreRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-commands-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in pattern in place, which gives each test its own new
    // directory.
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(StoreRouting, StoreCommandsReachTheStoreInOrder) {
  // The store keeps its vault under the test's directory and uses a MemoryKeychain.
  auto store = std::make_shared<store::StoreService>(dir_ / "vault",
                                                     std::make_shared<store::MemoryKeychain>());
  CommandTable table(configuredState(), store, std::make_shared<RecordingOpener>());

  // Each call waits for its reply before the next starts, so set, get and keys reach the store in
  // this order: set answers null, get returns "mr", and keys then lists only vx.locale.
  const auto set = call(table, "store_set", Json{{"key", "vx.locale"}, {"value", "mr"}});
  ASSERT_TRUE(set.has_value()) << set.error();
  EXPECT_TRUE(set->is_null());
  const auto got = call(table, "store_get", Json{{"key", "vx.locale"}});
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(*got, Json("mr"));
  const auto keys = call(table, "store_keys", nullptr);
  ASSERT_TRUE(keys.has_value()) << keys.error();
  EXPECT_EQ(*keys, Json::array({"vx.locale"}));
  // The store's own refusals come back unchanged.
  const auto bad = call(table, "store_get", Json{{"key", "not-ours"}});
  ASSERT_FALSE(bad.has_value());
  // The store's own error text reaches the caller word for word, with nothing added by the table.
  EXPECT_EQ(bad.error(), "vault: invalid key");
}

TEST(FetchRouting, DemoModeRelayRefusesEveryUrl) {
  // The relay is built with default options and attached to demo state, and the table gets no
  // store.
  auto relay = net::Relay::create(net::RelayOptions{});
  ASSERT_TRUE(relay.has_value()) << relay.error();
  auto state = demoState();
  state.http = *relay;
  CommandTable table(state, nullptr, std::make_shared<RecordingOpener>());
  const auto answer =
      call(table, "net_fetch",
           Json{{"request", {{"url", "https://api.example.com/x"}, {"method", "GET"}}}});
  ASSERT_FALSE(answer.has_value());
  // Only the "net: " prefix is checked, not the rest of the relay's text.
  EXPECT_TRUE(answer.error().starts_with("net: ")) << answer.error();
}

// The file commands reach the file road with the host's storage targets: none in demo mode.
TEST_F(StoreRouting, FileCommandsUseTheHostsStorageTargets) {
  auto state = demoState();
  files::FileRoadOptions options;
  // The file road takes the demo state's storage targets, so no upload or media origin can match.
  options.storageTargets = state.storageTargets;
  options.dataDir = dir_;
  auto road = files::FileRoad::create(std::move(options), nullptr, nullptr);
  ASSERT_TRUE(road.has_value());
  CommandTable table(state, nullptr, std::make_shared<RecordingOpener>(),
                     std::shared_ptr<files::FileRoad>(std::move(*road)));
  const Json begin{{"url", "https://api.example.com/up"},
                   {"method", "PUT"},
                   {"headers", Json::object()},
                   {"length", 1}};
  // Both upload_begin and media_fetch get past the table's checks and are then refused by the file
  // road for their origin.
  EXPECT_EQ(call(table, "upload_begin", begin).error(), "upload: origin not allowed");
  EXPECT_EQ(call(table, "media_fetch", Json{{"url", "https://api.example.com/v"}}).error(),
            "media: origin not allowed");
}

}  // namespace
}  // namespace veridex::commands
