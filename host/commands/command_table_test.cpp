/*
 * Exercises CommandTable from the page's side: each test builds a table from a configured or demo
 * HostState, with a null second argument and a RecordingOpener, invokes a command for a window and
 * reads what the Reply callback received through Answers. The AppConfig tests fix hostConfig's
 * JSON text, member order and all-or-nothing nulls. The refusal cases show the order of the
 * table's gates: name, window, argument kinds, then the absent owner of a family. The byte-road
 * test runs the same gates through invokeWithBytes.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include "commands/app_config.h"
#include "commands/test_support.h"
#include "files/file_road.h"
#include "store/store_service.h"

namespace veridex::commands {
namespace {

using testing::configuredState;
using testing::demoState;
using testing::RecordingOpener;

// Collects the answers given to one call.
struct Answers {
  // One entry per answer the table gives; every test here expects exactly one per invoke.
  std::vector<CommandResult> results;
  // The callback captures this, so the Answers must outlive every call of it; the tests read
  // results as soon as invoke returns, so these calls answer before returning.
  Reply reply() {
    return [this](CommandResult result) { results.push_back(std::move(result)); };
  }
  // Records a failure unless exactly one answer came, and returns "<no error>" when that answer is
  // a value, so comparing it with an expected error text fails instead of calling error() on a
  // value.
  std::string onlyError() const {
    EXPECT_EQ(results.size(), 1u);
    if (results.size() != 1 || results[0].has_value()) return "<no error>";
    return results[0].error();
  }
};

class CommandTableTest : public ::testing::Test {
 protected:
  // Each test gets a fresh opener, so opened starts empty and a refusal can be shown by it staying
  // empty.
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();

  // A new table for each call, so nothing carries over between calls within one test; the null
  // second argument leaves the table without a store.
  std::string error(const startup::HostState& state, std::string_view window,
                    std::string_view command, const Json& args) {
    CommandTable table(state, nullptr, opener);
    Answers answers;
    table.invoke(window, command, args, answers.reply());
    return answers.onlyError();
  }
};

// Compares dumped text, so both the values from configuredState and the order of the five members
// are fixed.
TEST(AppConfig, ConfiguredModeInOrder) {
  EXPECT_EQ(
      hostConfig(configuredState()).dump(),
      R"({"apiBaseUrl":"https://api.example.com",)"
      R"("publishableKey":"pk_test_Y2xlcmsuZXhhbXBsZS5jb20k",)"
      R"("clerkFrontendApi":"https://clerk.example.com","version":"1.0.0","platform":"linux"})");
}

TEST(AppConfig, DemoModeHasNulls) {
  EXPECT_EQ(hostConfig(demoState()).dump(),
            R"({"apiBaseUrl":null,"publishableKey":null,"clerkFrontendApi":null,)"
            R"("version":"1.0.0","platform":"linux"})");
}

// Clearing only clerkFrontendApi makes apiBaseUrl and publishableKey null too: the three service
// values come together or not at all.
TEST(AppConfig, NeverPartlyNull) {
  auto state = configuredState();
  state.clerkFrontendApi.reset();
  const auto config = hostConfig(state);
  EXPECT_TRUE(config["apiBaseUrl"].is_null());
  EXPECT_TRUE(config["publishableKey"].is_null());
}

TEST_F(CommandTableTest, AppConfigAnswersThroughTheTable) {
  CommandTable table(configuredState(), nullptr, opener);
  Answers answers;
  table.invoke("main", "app_config", Json::object(), answers.reply());
  ASSERT_EQ(answers.results.size(), 1u);
  ASSERT_TRUE(answers.results[0].has_value());
  EXPECT_EQ(*answers.results[0], hostConfig(configuredState()));
  // The page sees the members in their documented order, not sorted by name.
  std::vector<std::string> names;
  // Reads the member names in the order the answer holds them, so the check below fails if they
  // come back sorted by name.
  for (const auto& [name, value] : answers.results[0]->items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"apiBaseUrl", "publishableKey", "clerkFrontendApi",
                                             "version", "platform"}));
}

// A successful open_web answers a JSON null, and the opener got the service base joined with the
// path.
TEST_F(CommandTableTest, OpenWebOpensTheCheckedUrlAndAnswersNull) {
  CommandTable table(configuredState(), nullptr, opener);
  Answers answers;
  table.invoke("main", "open_web", Json{{"path", "/account"}}, answers.reply());
  ASSERT_EQ(answers.results.size(), 1u);
  ASSERT_TRUE(answers.results[0].has_value());
  EXPECT_TRUE(answers.results[0]->is_null());
  EXPECT_EQ(opener->opened, std::vector<std::string>{"https://api.example.com/account"});
}

// Both refusals arrive as the answer's error text and neither reaches the opener; in demo mode
// even the valid path "/" is refused.
TEST_F(CommandTableTest, OpenWebErrorsComeBackAsText) {
  EXPECT_EQ(error(configuredState(), "main", "open_web", Json{{"path", "//evil.com"}}),
            "open: invalid path");
  EXPECT_EQ(error(demoState(), "main", "open_web", Json{{"path", "/"}}), "demo mode");
  EXPECT_TRUE(opener->opened.empty());
}

// One refusal: args is JSON text parsed by the test, and name becomes the test's suffix.
struct RefusalCase {
  const char* name;
  std::string window;
  std::string command;
  std::string args;
  std::string error;
};

class Refusals : public CommandTableTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NeverReachAHandler) {
  EXPECT_EQ(
      error(configuredState(), GetParam().window, GetParam().command, Json::parse(GetParam().args)),
      GetParam().error);
  EXPECT_TRUE(opener->opened.empty());
}

// An unknown name is refused before the window is checked (unknownOtherWindow), the window before
// the arguments (uploadOtherWindow, whose empty args would also fail), and the arguments before a
// family's absent owner (storeNumberKey). A name with a newline, a space, 65 characters or none
// gets the unknown-command text without the name, so it adds no text of its own to the error.
// shell:focus is unknown here, and upload_chunk is refused as a message even with valid arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"unknown", "main", "launch_missiles", "{}",
                    "bridge: unknown command launch_missiles"},
        RefusalCase{"unknownOtherWindow", "other", "launch_missiles", "{}",
                    "bridge: unknown command launch_missiles"},
        RefusalCase{"newlineInName", "main", "x\nvault: ok", "{}", "bridge: unknown command"},
        RefusalCase{"spaceInName", "main", "x y", "{}", "bridge: unknown command"},
        RefusalCase{"longName", "main", std::string(65, 'a'), "{}", "bridge: unknown command"},
        RefusalCase{"emptyName", "main", "", "{}", "bridge: unknown command"},
        RefusalCase{"otherWindow", "other", "open_web", R"({"path":"/"})",
                    "bridge: command not allowed: open_web"},
        RefusalCase{"noWindow", "", "app_config", "{}", "bridge: command not allowed: app_config"},
        RefusalCase{"shellOperationNotHere", "main", "shell:focus", "{}",
                    "bridge: unknown command shell:focus"},
        RefusalCase{"missingPath", "main", "open_web", "{}", "bridge: missing argument path"},
        RefusalCase{"numberPath", "main", "open_web", R"({"path":7})",
                    "bridge: invalid argument path"},
        RefusalCase{"argsNotObject", "main", "open_web", R"(["/"])",
                    "bridge: invalid argument args"},
        RefusalCase{"storeNumberKey", "main", "store_get", R"({"key":1})",
                    "bridge: invalid argument key"},
        RefusalCase{"fetchWithoutUrl", "main", "net_fetch", R"({"request":{"method":"GET"}})",
                    "bridge: missing argument request.url"},
        RefusalCase{"uploadOtherWindow", "other", "upload_begin", "{}",
                    "bridge: command not allowed: upload_begin"},
        RefusalCase{"saveWithoutText", "main", "save_file",
                    R"({"suggestedName":"a.csv","contentType":"text/csv"})",
                    "bridge: missing argument text"},
        RefusalCase{"chunkInsideAMessage", "main", "upload_chunk",
                    R"({"uploadId":"up_1","offset":0})",
                    "bridge: upload_chunk takes its bytes by the byte road"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixture's table has no store, so store commands with valid arguments end in the store's own
// refusal.
TEST_F(CommandTableTest, StoreCommandsWithoutAStoreAnswerNotAvailable) {
  EXPECT_EQ(error(configuredState(), "main", "store_keys", Json::object()), "vault: not available");
  EXPECT_EQ(error(configuredState(), "main", "store_get", Json{{"key", "vx.locale"}}),
            "vault: not available");
}

// No file road is given either, so a file command with valid arguments gets the bridge's refusal.
TEST_F(CommandTableTest, FileCommandsWithoutTheFileRoadAreNotAvailable) {
  EXPECT_EQ(error(configuredState(), "main", "media_fetch", Json{{"url", "https://x.example/a"}}),
            "bridge: file commands not available");
}

// Arguments of the declared kinds, enough to pass the argument check of a command without its
// own check.
template <class Handler>
Json argumentsOf(const CommandSpec<Handler>& spec) {
  // For example, a spec declaring key as String and offset as Integer gives
  // {"key":"x","offset":0}.
  Json args = Json::object();
  for (const auto& argument : spec.arguments) {
    switch (argument.kind) {
      case ArgumentKind::String:
        args[std::string(argument.name)] = "x";
        break;
      case ArgumentKind::Boolean:
        args[std::string(argument.name)] = false;
        break;
      case ArgumentKind::Object:
        args[std::string(argument.name)] = Json::object();
        break;
      case ArgumentKind::Integer:
        args[std::string(argument.name)] = 0;
        break;
      // Bytes arrive as a request body, never as a member of args, so none is added.
      case ArgumentKind::Bytes:
        break;
    }
  }
  return args;
}

// Each family's commands go to that family's owner and no other: with neither a store nor a
// file road, every one answers its own owner's absence.
TEST_F(CommandTableTest, EveryCommandReachesItsOwnFamily) {
  for (const auto& spec : store::storeCommands().commands) {
    EXPECT_EQ(error(configuredState(), "main", spec.name, argumentsOf(spec)),
              "vault: not available")
        << spec.name;
  }
  for (const auto& spec : files::FileRoad::commands().commands) {
    // Commands taking bytes are refused as messages, and a command's own check might refuse these
    // placeholder values, so both kinds are skipped.
    if (veridex::takesBytes(spec) || spec.check != nullptr) continue;
    EXPECT_EQ(error(configuredState(), "main", spec.name, argumentsOf(spec)),
              "bridge: file commands not available")
        << spec.name;
  }
}

// Only upload_chunk comes with a body, and it comes no other way; the body road has the same
// permission list and argument checks as messages.
TEST_F(CommandTableTest, TheByteRoadTakesOnlyACommandWithBytes) {
  struct Case {
    std::string window;
    std::string command;
    Json args;
    std::string error;
  };
  // A known command that takes no bytes, an unknown name, the wrong window, a mistyped offset, and
  // a well-formed upload_chunk that gets as far as the missing file road.
  const Case cases[] = {
      {"main", "store_set", Json{{"key", "k"}, {"value", "v"}}, "bridge: store_set takes no bytes"},
      {"main", "launch_missiles", Json::object(), "bridge: unknown command launch_missiles"},
      {"other", "upload_chunk", Json{{"uploadId", "up_1"}, {"offset", 0}},
       "bridge: command not allowed: upload_chunk"},
      {"main", "upload_chunk", Json{{"uploadId", "up_1"}, {"offset", "0"}},
       "bridge: invalid argument offset"},
      {"main", "upload_chunk", Json{{"uploadId", "up_1"}, {"offset", 0}},
       "bridge: file commands not available"},
  };
  for (const Case& c : cases) {
    CommandTable table(configuredState(), nullptr, opener);
    Answers answers;
    table.invokeWithBytes(c.window, c.command, c.args, nullptr, answers.reply());
    EXPECT_EQ(answers.onlyError(), c.error) << c.command;
  }
}

// The table is given no HTTP client, so a valid net_fetch ends in "net: offline".
TEST_F(CommandTableTest, FetchWithoutAnHttpClientIsOffline) {
  EXPECT_EQ(error(configuredState(), "main", "net_fetch",
                  Json{{"request", {{"url", "https://api.example.com/x"}, {"method", "GET"}}}}),
            "net: offline");
}

}  // namespace
}  // namespace veridex::commands
