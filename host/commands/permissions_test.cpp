/*
 * Pins the permission list and argument checks to exact tables. Permitted walks every command the
 * main window may use, names close to them that it may not, and windows that differ from "main" by
 * case, a trailing space or a NUL. The Permissions test fixes what each grant covers and the order
 * of the file family's names. CheckArguments maps JSON argument text for each command to
 * acceptance or the exact bridge refusal text.
 */
#include "commands/permissions.h"

#include <gtest/gtest.h>

#include <string>

namespace veridex::commands {
namespace {

struct PermissionCase {
  std::string window;
  std::string command;
  bool allowed;
};

class Permitted : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(Permitted, FollowsTheMainWindowList) {
  EXPECT_EQ(permitted(GetParam().window, GetParam().command), GetParam().allowed)
      << GetParam().window << " / " << GetParam().command;
}

// media_stream, upload_put, print and the plugin-style name belong to no family, and
// shell:open_url and shell:maximize are not among the shell operations granted, so all are
// refused. A permission's name is not a command, and command names are compared case-sensitively.
// The NUL window is built with an explicit length 5, since the literal alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Permitted,
    ::testing::Values(
        PermissionCase{"main", "app_config", true}, PermissionCase{"main", "store_get", true},
        PermissionCase{"main", "store_set", true}, PermissionCase{"main", "store_remove", true},
        PermissionCase{"main", "store_keys", true}, PermissionCase{"main", "store_wipe", true},
        PermissionCase{"main", "net_fetch", true}, PermissionCase{"main", "open_web", true},
        PermissionCase{"main", "shell:current_deep_links", true},
        PermissionCase{"main", "shell:is_fullscreen", true},
        PermissionCase{"main", "shell:set_fullscreen", true},
        PermissionCase{"main", "shell:focus", true},
        PermissionCase{"main", "shell:start_drag", true},
        PermissionCase{"main", "upload_begin", true}, PermissionCase{"main", "upload_chunk", true},
        PermissionCase{"main", "upload_finish", true}, PermissionCase{"main", "upload_abort", true},
        PermissionCase{"main", "media_fetch", true}, PermissionCase{"main", "media_stream", false},
        PermissionCase{"main", "save_file", true}, PermissionCase{"other", "save_file", false},
        PermissionCase{"main", "upload_put", false}, PermissionCase{"main", "print", false},
        PermissionCase{"main", "shell:open_url", false},
        PermissionCase{"main", "shell:maximize", false},
        PermissionCase{"main", "plugin:opener|open_url", false},
        PermissionCase{"main", "allow-app-commands", false},
        PermissionCase{"main", "APP_CONFIG", false}, PermissionCase{"main", "", false},
        PermissionCase{"other", "app_config", false}, PermissionCase{"other", "shell:focus", false},
        PermissionCase{"", "store_get", false}, PermissionCase{"Main", "app_config", false},
        PermissionCase{"main ", "app_config", false},
        PermissionCase{std::string("main\0", 5), "app_config", false}));

// The app grant covers exactly what hostCommands lists, the command table's own eight with the
// store's; open_web also has a grant of its own, and an unknown permission grants nothing.
TEST(Permissions, AppCommandsGrantExactlyTheEightHostCommands) {
  const auto granted = grantedBy("allow-app-commands");
  EXPECT_EQ(std::vector<std::string_view>(granted.begin(), granted.end()),
            std::vector<std::string_view>(hostCommands().begin(), hostCommands().end()));
  EXPECT_EQ(granted.size(), 8u);
  EXPECT_EQ(std::vector<std::string_view>(grantedBy("allow-open-web").begin(),
                                          grantedBy("allow-open-web").end()),
            std::vector<std::string_view>{"open_web"});
  EXPECT_TRUE(grantedBy("deny-open-web").empty());
  // The file family's names come in its table's order.
  const auto files = grantedBy("allow-file-commands");
  EXPECT_EQ(std::vector<std::string_view>(files.begin(), files.end()),
            (std::vector<std::string_view>{"upload_begin", "upload_chunk", "upload_finish",
                                           "upload_abort", "media_fetch", "save_file"}));
  // isHostCommand includes the file commands, while isFileCommand and isShellOperation keep to
  // their own families.
  EXPECT_TRUE(isHostCommand("save_file"));
  EXPECT_FALSE(isFileCommand("net_fetch"));
  EXPECT_FALSE(isShellOperation("app_config"));
  EXPECT_TRUE(isShellOperation("shell:start_drag"));
}

// One argument check: the command's name, its args as JSON text and the expected refusal text.
struct ArgumentCase {
  const char* name;
  std::string command;
  std::string args;   // JSON text
  std::string error;  // empty: accepted
};

class CheckArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CheckArguments, RefusesMissingAndMistypedArguments) {
  const auto result = checkArguments(GetParam().command, Json::parse(GetParam().args));
  if (GetParam().error.empty()) {
    EXPECT_TRUE(result.has_value()) << result.error();
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
  }
}

// Null args count as an empty object: app_config accepts null, and store_get with null reports the
// key missing. Arrays and strings as args are refused as "args", while extra members are ignored.
// A member that is present but null is invalid, not missing, except net_fetch's optional body.
// Nested members are named by path, such as request.url. String values may be empty, headers must
// be an object of strings, length and offset must be integers, so 3.5 and "3" are refused, and
// fullscreen must be a boolean.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckArguments,
    ::testing::Values(
        ArgumentCase{"appConfigEmpty", "app_config", "{}", ""},
        ArgumentCase{"appConfigNull", "app_config", "null", ""},
        ArgumentCase{"appConfigExtra", "app_config", R"({"x":1})", ""},
        ArgumentCase{"appConfigArray", "app_config", "[]", "bridge: invalid argument args"},
        ArgumentCase{"storeKeysString", "store_keys", R"("x")", "bridge: invalid argument args"},
        ArgumentCase{"getKey", "store_get", R"({"key":"vx.a"})", ""},
        ArgumentCase{"getNoKey", "store_get", "{}", "bridge: missing argument key"},
        ArgumentCase{"getNull", "store_get", "null", "bridge: missing argument key"},
        ArgumentCase{"getNumberKey", "store_get", R"({"key":5})", "bridge: invalid argument key"},
        ArgumentCase{"getNullKey", "store_get", R"({"key":null})", "bridge: invalid argument key"},
        ArgumentCase{"setBoth", "store_set", R"({"key":"vx.a","value":""})", ""},
        ArgumentCase{"setNoValue", "store_set", R"({"key":"vx.a"})",
                     "bridge: missing argument value"},
        ArgumentCase{"setObjectValue", "store_set", R"({"key":"vx.a","value":{}})",
                     "bridge: invalid argument value"},
        ArgumentCase{"removeArrayKey", "store_remove", R"({"key":["vx.a"]})",
                     "bridge: invalid argument key"},
        ArgumentCase{"openPath", "open_web", R"({"path":"/"})", ""},
        ArgumentCase{"openNoPath", "open_web", R"({"url":"/"})", "bridge: missing argument path"},
        ArgumentCase{"openBoolPath", "open_web", R"({"path":true})",
                     "bridge: invalid argument path"},
        ArgumentCase{"fetchMinimal", "net_fetch", R"({"request":{"url":"u","method":"GET"}})", ""},
        ArgumentCase{
            "fetchFull", "net_fetch",
            R"({"request":{"url":"u","method":"POST","headers":{"a":"b"},"body":"x","extra":1}})",
            ""},
        ArgumentCase{"fetchNullBody", "net_fetch",
                     R"({"request":{"url":"u","method":"GET","body":null}})", ""},
        ArgumentCase{"fetchNoRequest", "net_fetch", "{}", "bridge: missing argument request"},
        ArgumentCase{"fetchStringRequest", "net_fetch", R"({"request":"GET u"})",
                     "bridge: invalid argument request"},
        ArgumentCase{"fetchNoUrl", "net_fetch", R"({"request":{"method":"GET"}})",
                     "bridge: missing argument request.url"},
        ArgumentCase{"fetchNumberMethod", "net_fetch", R"({"request":{"url":"u","method":1}})",
                     "bridge: invalid argument request.method"},
        ArgumentCase{"fetchHeaderNumber", "net_fetch",
                     R"({"request":{"url":"u","method":"GET","headers":{"a":1}}})",
                     "bridge: invalid argument request.headers"},
        ArgumentCase{"fetchHeadersArray", "net_fetch",
                     R"({"request":{"url":"u","method":"GET","headers":[["a","b"]]}})",
                     "bridge: invalid argument request.headers"},
        ArgumentCase{"fetchBodyObject", "net_fetch",
                     R"({"request":{"url":"u","method":"GET","body":{}}})",
                     "bridge: invalid argument request.body"},
        ArgumentCase{"uploadBegin", "upload_begin",
                     R"({"url":"u","method":"PUT","headers":{},"length":3})", ""},
        ArgumentCase{"uploadBeginFloatLength", "upload_begin",
                     R"({"url":"u","method":"PUT","headers":{},"length":3.5})",
                     "bridge: invalid argument length"},
        ArgumentCase{"uploadBeginStringLength", "upload_begin",
                     R"({"url":"u","method":"PUT","headers":{},"length":"3"})",
                     "bridge: invalid argument length"},
        ArgumentCase{"uploadBeginNoHeaders", "upload_begin",
                     R"({"url":"u","method":"PUT","length":3})",
                     "bridge: missing argument headers"},
        ArgumentCase{"uploadChunk", "upload_chunk", R"({"uploadId":"up_1","offset":0})", ""},
        ArgumentCase{"uploadChunkStringOffset", "upload_chunk",
                     R"({"uploadId":"up_1","offset":"0"})", "bridge: invalid argument offset"},
        ArgumentCase{"uploadFinishNoId", "upload_finish", "{}",
                     "bridge: missing argument uploadId"},
        ArgumentCase{"mediaFetchNumberUrl", "media_fetch", R"({"url":1})",
                     "bridge: invalid argument url"},
        ArgumentCase{"saveFile", "save_file",
                     R"({"suggestedName":"a.csv","contentType":"text/csv","text":""})", ""},
        ArgumentCase{"saveFileNoText", "save_file",
                     R"({"suggestedName":"a.csv","contentType":"text/csv"})",
                     "bridge: missing argument text"},
        ArgumentCase{"fullscreenBool", "shell:set_fullscreen", R"({"fullscreen":false})", ""},
        ArgumentCase{"fullscreenString", "shell:set_fullscreen", R"({"fullscreen":"true"})",
                     "bridge: invalid argument fullscreen"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veridex::commands
