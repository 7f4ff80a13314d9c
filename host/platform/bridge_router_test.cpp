/*
 * Exercises BridgeRouter with a fake window and a host handler. The fake window counts every shell
 * call and can hold a fullscreen change until the test releases it. The host handler records the
 * forwarded window and command and answers "from host". The fixture's call helper routes a command
 * and expects the reply to have arrived before route returns. The tests cover forwarding, refusals
 * by name, window and argument, deep links, a delayed fullscreen change, and the byte road.
 */
#include "platform/bridge_router.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace veridex::platform {
namespace {

class FakeWindow final : public WindowShell {
 public:
  void emit(std::string_view, const Json&) override {}
  bool isFullscreen() const override { return fullscreen; }
  // The call is counted before it may be deferred, so calls shows the router reached the window
  // even while the state has not changed yet.
  void setFullscreen(bool value, std::function<void()> settled) override {
    ++calls;
    if (holdFullscreen) {
      // The lambda keeps value and settled. It applies the state and runs settled only when the
      // test calls held.
      held = [this, value, settled = std::move(settled)] {
        fullscreen = value;
        settled();
      };
      return;
    }
    fullscreen = value;
    settled();
  }
  void present() override { ++calls; }
  void beginMoveDrag() override { ++calls; }

  bool fullscreen = false;
  int calls = 0;
  // Models a window manager that applies the request later.
  bool holdFullscreen = false;
  std::function<void()> held;
};

struct Routed {
  std::string window;
  std::string command;
};

class BridgeRouterTest : public ::testing::Test {
 protected:
  BridgeRouter makeRouter(std::string window, std::vector<std::string> links = {}) {
    BridgeRouter router(std::move(window), std::move(links),
                        [this](std::string_view w, std::string_view c, const Json&, Reply reply) {
                          forwarded = Routed{std::string(w), std::string(c)};
                          reply(Json("from host"));
                        });
    // The shell is attached at once, so shell operations are not refused for lack of a window.
    router.attach(&shell);
    return router;
  }

  CommandResult call(BridgeRouter& router, const std::string& command, const Json& args) {
    std::optional<CommandResult> answer;
    // The reply must run during route; a deferred reply leaves answer empty and fails the check
    // below.
    router.route(command, args, [&answer](CommandResult result) { answer = std::move(result); });
    EXPECT_TRUE(answer.has_value()) << command << " was not answered";
    return answer.value_or(std::unexpected(std::string("no answer")));
  }

  FakeWindow shell;
  std::optional<Routed> forwarded;
};

TEST_F(BridgeRouterTest, HostCommandsGoToTheTableWithTheWindowLabel) {
  auto router = makeRouter("main");
  EXPECT_EQ(call(router, "app_config", Json::object()), Json("from host"));
  ASSERT_TRUE(forwarded);
  EXPECT_EQ(forwarded->window, "main");
  EXPECT_EQ(forwarded->command, "app_config");
}

// shell:open and the plugin name are not shell operations, so both go to the host table and the
// window is never called.
TEST_F(BridgeRouterTest, NamesOutsideTheShellOperationsNeverReachTheWindow) {
  auto router = makeRouter("main");
  call(router, "shell:open", Json::object());
  call(router, "plugin:opener|open_url", Json::object());
  EXPECT_EQ(shell.calls, 0);
}

TEST_F(BridgeRouterTest, CurrentDeepLinksAreNullWithoutLaunchLinks) {
  auto without = makeRouter("main");
  EXPECT_EQ(call(without, "shell:current_deep_links", Json::object()), Json(nullptr));
  auto with = makeRouter("main", {"veridex://auth/callback?state=s"});
  EXPECT_EQ(call(with, "shell:current_deep_links", Json::object()),
            Json::array({"veridex://auth/callback?state=s"}));
}

TEST_F(BridgeRouterTest, SetFullscreenChecksItsArgumentBeforeActing) {
  auto router = makeRouter("main");
  // A missing key, a string in place of a boolean, and an array in place of an object each fail
  // the argument check before the window is called.
  for (const Json& bad : {Json::object(), Json{{"fullscreen", "yes"}}, Json::array()}) {
    const auto answer = call(router, "shell:set_fullscreen", bad);
    ASSERT_FALSE(answer) << bad.dump();
    EXPECT_TRUE(answer.error().starts_with("bridge: ")) << answer.error();
  }
  EXPECT_EQ(shell.calls, 0);

  EXPECT_EQ(call(router, "shell:set_fullscreen", Json{{"fullscreen", true}}), Json(nullptr));
  EXPECT_EQ(call(router, "shell:is_fullscreen", Json::object()), Json(true));
}

TEST_F(BridgeRouterTest, SetFullscreenAnswersOnceTheWindowHasTheState) {
  auto router = makeRouter("main");
  shell.holdFullscreen = true;
  std::optional<CommandResult> answer;
  router.route("shell:set_fullscreen", Json{{"fullscreen", true}},
               [&answer](CommandResult result) { answer = std::move(result); });
  // Nothing is answered while the change is held; the answer arrives only once held runs settled.
  EXPECT_FALSE(answer.has_value());
  ASSERT_TRUE(shell.held);
  shell.held();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, Json(nullptr));
  EXPECT_EQ(call(router, "shell:is_fullscreen", Json::object()), Json(true));
}

// The settings window is not permitted shell operations, so shell:focus is refused before the
// window is called.
TEST_F(BridgeRouterTest, OtherWindowsMayNotUseShellOperations) {
  auto router = makeRouter("settings");
  const auto answer = call(router, "shell:focus", Json::object());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "bridge: command not allowed: shell:focus");
  EXPECT_EQ(shell.calls, 0);
}

TEST(BridgeRouterBytes, HostCommandsGetTheirBodyAndShellOperationsTakeNone) {
  std::vector<std::string> forwarded;
  BridgeRouter router(
      "main", {},
      [](std::string_view, std::string_view, const Json&, Reply reply) { reply(Json(nullptr)); },
      [&](std::string_view window, std::string_view command, const Json&,
          std::unique_ptr<ByteSource> body, Reply reply) {
        forwarded.push_back(std::string(window) + " " + std::string(command) +
                            (body ? " with bytes" : ""));
        reply(Json(nullptr));
      });
  struct NoBytes final : ByteSource {
    long read(char*, std::size_t) override { return 0; }
  };
  std::optional<CommandResult> answer;
  router.routeBytes("upload_chunk", Json::object(), std::make_unique<NoBytes>(),
                    [&](CommandResult result) { answer = std::move(result); });
  ASSERT_TRUE(answer && answer->has_value());
  // routeBytes refuses shell names outright, so only upload_chunk reaches the byte handler, with
  // its body.
  router.routeBytes("shell:focus", Json::object(), std::make_unique<NoBytes>(),
                    [&](CommandResult result) { answer = std::move(result); });
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error(), "bridge: unknown command shell:focus");
  EXPECT_EQ(forwarded, std::vector<std::string>{"main upload_chunk with bytes"});
}

}  // namespace
}  // namespace veridex::platform
