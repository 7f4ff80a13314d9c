#include "platform/bridge_script.h"

#include <gtest/gtest.h>

namespace veridex::platform {
namespace {

constexpr std::string_view kSecret =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(BridgeMessage, ReadsTheFrameTheScriptSends) {
  const std::string frame =
      R"({"s":")" + std::string(kSecret) + R"(","c":"store_get","a":{"key":"vx.locale"}})";
  const auto message = parseBridgeMessage(frame, kSecret);
  ASSERT_TRUE(message) << message.error();
  EXPECT_EQ(message->command, "store_get");
  EXPECT_EQ(message->args, Json({{"key", "vx.locale"}}));
}

TEST(BridgeMessage, RefusesFramesWithoutThisLaunchsSecret) {
  const std::string other(kSecret.size(), 'f');
  const std::string frames[] = {
      R"({"s":")" + other + R"(","c":"app_config","a":{}})",
      R"({"s":")" + std::string(kSecret.substr(1)) + R"(","c":"app_config","a":{}})",
      R"({"c":"app_config","a":{}})",
      R"({"s":7,"c":"app_config","a":{}})",
      R"({"s":")" + std::string(kSecret) + R"(","c":["app_config"],"a":{}})",
      R"(["app_config"])",
      "not json",
      "",
  };
  for (const auto& frame : frames) {
    const auto message = parseBridgeMessage(frame, kSecret);
    ASSERT_FALSE(message) << frame;
    EXPECT_EQ(message.error(), "bridge: message refused");
  }
}

TEST(BridgeMessage, AnEmptySecretNeverMatches) {
  EXPECT_FALSE(parseBridgeMessage(R"({"s":"","c":"app_config","a":{}})", ""));
}

std::string framed(std::string_view secret, std::string_view args) {
  return R"({"s":")" + std::string(secret) + R"(","c":"store_set","a":)" + std::string(args) + "}";
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeMessage, RefusesAStrangersMessageWithoutReadingIt) {
  // Neither valid JSON nor small: only the secret at its fixed place is looked at.
  const std::string huge = framed(std::string(kSecret.size(), 'f'), std::string(80u << 20, '['));
  const auto message = parseBridgeMessage(huge, kSecret);
  ASSERT_FALSE(message);
  EXPECT_EQ(message.error(), "bridge: message refused");
}

TEST(BridgeMessage, BoundsSizeAndNesting) {
  struct Case {
    std::string args;
    const char* error;  // nullptr: accepted
  };
  const std::string padding(kMaxBridgeMessage, ' ');
  const Case cases[] = {
      {"[" + nested(kMaxBridgeDepth - 1) + "]", nullptr},
      {"[" + nested(kMaxBridgeDepth) + "]", "bridge: message too deep"},
      {nested(100000), "bridge: message too deep"},
      // Brackets inside strings are text, not nesting.
      {R"({"value":")" + std::string(1000, '[') + R"(\"]"})", nullptr},
      {"{}" + padding, "bridge: message too large"},
  };
  for (const Case& c : cases) {
    const auto message = parseBridgeMessage(framed(kSecret, c.args), kSecret);
    if (c.error == nullptr) {
      EXPECT_TRUE(message) << c.args.substr(0, 80) << ": " << message.error();
    } else {
      ASSERT_FALSE(message) << c.args.substr(0, 80);
      EXPECT_EQ(message.error(), c.error);
    }
  }
}

TEST(BridgeReply, EncodesSuccessAndErrorDistinctly) {
  EXPECT_EQ(encodeReply(Json({{"platform", "linux"}})), R"([true,{"platform":"linux"}])");
  EXPECT_EQ(encodeReply(Json(nullptr)), "[true,null]");
  EXPECT_EQ(encodeReply(std::unexpected(std::string("vault: invalid key"))),
            R"([false,"vault: invalid key"])");
  // A command result carrying invalid UTF-8 must still produce an answer.
  EXPECT_NO_THROW(encodeReply(Json(std::string("\xff\xfe"))));
}

TEST(BridgeScript, CarriesFreshKeysAndNamesTheHandler) {
  const BridgeKeys first = newBridgeKeys();
  const BridgeKeys second = newBridgeKeys();
  EXPECT_EQ(first.secret.size(), 64u);
  EXPECT_NE(first.secret, second.secret);
  EXPECT_NE(first.secret, first.eventKey);

  const std::string script = bridgeScript(first);
  EXPECT_NE(script.find(first.secret), std::string::npos);
  EXPECT_NE(script.find(first.eventKey), std::string::npos);
  EXPECT_NE(script.find("messageHandlers.veridex"), std::string::npos);
  EXPECT_EQ(script.find('@'), std::string::npos) << "a placeholder was left unfilled";
  EXPECT_NE(eventDispatchBody().find(kEventDispatcherName), std::string::npos);
}

}  // namespace
}  // namespace veridex::platform
