/*
 * Tests the host side of the bridge. parseBridgeMessage is checked for framing, the secret, the
 * document name and the size and depth bounds. encodeReply is checked for its [ok, value] text,
 * and newBridgeKeys and bridgeScript for fresh keys and filled placeholders. readBytesRequest is
 * checked for refusing anything without the body key before any other check. Every refusal is
 * compared by its exact error string, because the two parsers use only a few fixed messages.
 */
#include "platform/bridge_script.h"

#include <gtest/gtest.h>

namespace veridex::platform {
namespace {

// 64 lowercase hex characters, the length newBridgeKeys gives each key (randomHex(32) writes two
// digits per byte).
constexpr std::string_view kSecret =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// 32 lowercase hex characters, a form isDocumentId accepts, as the first test shows.
constexpr std::string_view kDocument = "00112233445566778899aabbccddeeff";

// "s" must come first and "c" second, because the parser checks that fixed prefix before parsing;
// "d" and "a" may follow in any order.
TEST(BridgeMessage, ReadsTheFrameTheScriptSends) {
  const std::string frame = R"({"s":")" + std::string(kSecret) + R"(","c":"store_get","d":")" +
                            std::string(kDocument) + R"(","a":{"key":"vx.locale"}})";
  const auto message = parseBridgeMessage(frame, kSecret);
  ASSERT_TRUE(message) << message.error();
  EXPECT_EQ(message->command, "store_get");
  EXPECT_EQ(message->args, Json({{"key", "vx.locale"}}));
  EXPECT_EQ(message->document, kDocument);
}

TEST(BridgeMessage, RefusesAFrameThatDoesNotNameItsDocument) {
  const std::string head = R"({"s":")" + std::string(kSecret) + R"(","c":"upload_begin",)";
  // Each frame passes the secret prefix and fails only on "d": it is missing, null, empty, 31
  // characters, 32 characters with uppercase hex, or wrapped in an array.
  const std::string frames[] = {
      head + R"("a":{}})",
      head + R"("d":null,"a":{}})",
      head + R"("d":"","a":{}})",
      head + R"("d":")" + std::string(kDocument.substr(1)) + R"(","a":{}})",
      head + R"("d":"0011223344556677889AABBCCDDEEFF0","a":{}})",
      head + R"("d":["00112233445566778899aabbccddeeff"],"a":{}})",
  };
  for (const auto& frame : frames) {
    const auto message = parseBridgeMessage(frame, kSecret);
    ASSERT_FALSE(message) << frame;
    EXPECT_EQ(message.error(), "bridge: message refused") << frame;
  }
}

TEST(BridgeMessage, RefusesFramesWithoutThisLaunchsSecret) {
  const std::string other(kSecret.size(), 'f');
  // These fail at different stages with the same message. A wrong or one-character-short secret
  // fails the byte comparison at the fixed offset; in the short case, the 64 bytes compared take
  // in the closing quote. Frames without the "s" prefix fail the opening check, and a "c" array
  // passes the prefix but fails after parsing.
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

// The explicit empty-secret check is what refuses this, because an empty secret would otherwise
// make the prefix {"s":"","c": match and the zero-length comparison succeed.
TEST(BridgeMessage, AnEmptySecretNeverMatches) {
  EXPECT_FALSE(parseBridgeMessage(R"({"s":"","c":"app_config","a":{}})", ""));
}

// args is inserted unescaped, so tests can place malformed, deeply nested or huge text where the
// arguments go.
std::string framed(std::string_view secret, std::string_view args) {
  return R"({"s":")" + std::string(secret) + R"(","c":"store_set","d":")" + std::string(kDocument) +
         R"(","a":)" + std::string(args) + "}";
}

// For example, nested(3) is "[[[]]]".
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
  // The padding alone equals kMaxBridgeMessage, so the framed message exceeds it; size is checked
  // before depth and parsing.
  const std::string padding(kMaxBridgeMessage, ' ');
  // The frame counts as one level and the limit passed is kMaxBridgeDepth + 1. The first case has
  // 64 array levels plus the frame, which is 65 and accepted. The second has 66 and is too deep.
  // For nested(100000), counting stops once depth passes the limit.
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
      // Only the first 80 characters are printed, since the arguments can be megabytes long.
      EXPECT_TRUE(message) << c.args.substr(0, 80) << ": " << message.error();
    } else {
      ASSERT_FALSE(message) << c.args.substr(0, 80);
      EXPECT_EQ(message.error(), c.error);
    }
  }
}

TEST(BridgeReply, EncodesSuccessAndErrorDistinctly) {
  // A success dumps the value after true; an error string becomes a JSON string after false.
  EXPECT_EQ(encodeReply(Json({{"platform", "linux"}})), R"([true,{"platform":"linux"}])");
  EXPECT_EQ(encodeReply(Json(nullptr)), "[true,null]");
  EXPECT_EQ(encodeReply(std::unexpected(std::string("vault: invalid key"))),
            R"([false,"vault: invalid key"])");
  // A command result carrying invalid UTF-8 must still produce an answer.
  EXPECT_NO_THROW(encodeReply(Json(std::string("\xff\xfe"))));
}

// Each key is 64 characters, and two launches never share one here. The script must contain every
// key and the message limit. No '@' may remain, since every placeholder starts with one.
TEST(BridgeScript, CarriesFreshKeysAndNamesTheHandler) {
  const BridgeKeys first = newBridgeKeys();
  const BridgeKeys second = newBridgeKeys();
  EXPECT_EQ(first.secret.size(), 64u);
  EXPECT_NE(first.secret, second.secret);
  EXPECT_NE(first.secret, first.eventKey);

  EXPECT_EQ(first.bodyKey.size(), 64u);
  EXPECT_NE(first.bodyKey, first.secret);
  EXPECT_NE(first.bodyKey, second.bodyKey);

  const std::string script = bridgeScript(first);
  EXPECT_NE(script.find(first.secret), std::string::npos);
  EXPECT_NE(script.find(first.eventKey), std::string::npos);
  EXPECT_NE(script.find(first.bodyKey), std::string::npos);
  EXPECT_NE(script.find(std::to_string(kMaxBridgeMessage)), std::string::npos);
  EXPECT_NE(script.find("messageHandlers[\"veridex\"]"), std::string::npos);
  EXPECT_EQ(script.find('@'), std::string::npos) << "a placeholder was left unfilled";
  EXPECT_NE(eventDispatchBody().find(kEventDispatcherName), std::string::npos);
}

TEST(BytesRequest, ReadsTheCommandAndItsArgumentsFromTheHead) {
  const std::string key(64, 'k');
  // The query decodes to the JSON object asserted below, and the header key and body key are the
  // same 64 'k's.
  const auto request = readBytesRequest(
      "POST", "/.bytes/upload_chunk",
      "a=%7B%22uploadId%22%3A%22up_1%22%2C%22offset%22%3A4194304%7D", key, key, kDocument);
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->command, "upload_chunk");
  EXPECT_EQ(request->args, (Json{{"uploadId", "up_1"}, {"offset", 4194304}}));
  EXPECT_EQ(request->document, kDocument);
}

TEST(BytesRequest, RefusesEverythingWithoutTheKeyOrOutOfShape) {
  const std::string key(64, 'k');
  const std::string args = "a=%7B%7D";
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    std::string query;
    std::optional<std::string> given;
    // By default a case expects a refusal and sends a valid document, so each case changes only
    // the field under test.
    std::string error = "bridge: message refused";
    std::optional<std::string> document = std::string(kDocument);
  };
  // "a=" plus 18 escaped characters, 4096 'y's and 6 more is 4122 bytes, within the raw bound of 2
  // + 3 × 4096 = 12290. Decoded, it is 4104 bytes, over the 4096-byte limit.
  const std::string tooLong =
      "a=%7B%22x%22%3A%22" + std::string(kMaxBytesArguments, 'y') + "%22%7D";
  // noCommand leaves an empty name, and oddCommand contains '.' and '/'; isCommandName allows only
  // lowercase letters and '_'. brokenEscape has a '%' without two following characters.
  // tooLongEscaped is 12291 bytes raw and is refused before decoding is tried. tooLongWithoutKey
  // is refused rather than too large, because the key is checked first.
  const Case cases[] = {
      {"noKey", "POST", "/.bytes/upload_chunk", args, std::nullopt},
      {"otherKey", "POST", "/.bytes/upload_chunk", args, std::string(64, 'x')},
      {"shortKey", "POST", "/.bytes/upload_chunk", args, key.substr(1)},
      {"get", "GET", "/.bytes/upload_chunk", args, key},
      {"otherPath", "POST", "/index.html", args, key},
      {"noCommand", "POST", "/.bytes/", args, key},
      {"oddCommand", "POST", "/.bytes/../index.html", args, key},
      {"noArguments", "POST", "/.bytes/upload_chunk", "", key},
      {"brokenEscape", "POST", "/.bytes/upload_chunk", "a=%7", key},
      {"notAnObject", "POST", "/.bytes/upload_chunk", "a=%5B1%5D", key},
      {"notJson", "POST", "/.bytes/upload_chunk", "a=%7B", key},
      // With the key, the page's bridge is told what is wrong rather than left without an answer.
      {"tooLong", "POST", "/.bytes/upload_chunk", tooLong, key, "bridge: arguments too large"},
      {"tooLongEscaped", "POST", "/.bytes/upload_chunk",
       "a=" + std::string(3 * kMaxBytesArguments + 1, '%'), key, "bridge: arguments too large"},
      {"tooLongWithoutKey", "POST", "/.bytes/upload_chunk", tooLong, std::string(64, 'x')},
      {"noDocument", "POST", "/.bytes/upload_chunk", args, key, "bridge: message refused",
       std::nullopt},
      {"oddDocument", "POST", "/.bytes/upload_chunk", args, key, "bridge: message refused",
       std::string(kDocument) + "0"},
  };
  for (const Case& c : cases) {
    // The optional strings are turned into optional views that point into the case, which outlives
    // the call.
    const auto request =
        readBytesRequest(c.method, c.path, c.query,
                         c.given ? std::optional<std::string_view>(*c.given) : std::nullopt, key,
                         c.document ? std::optional<std::string_view>(*c.document) : std::nullopt);
    ASSERT_FALSE(request) << c.name;
    EXPECT_EQ(request.error(), c.error) << c.name;
  }
  // An empty key never matches, not even an empty header.
  EXPECT_FALSE(readBytesRequest("POST", "/.bytes/upload_chunk", args, "", "", kDocument));
}

}  // namespace
}  // namespace veridex::platform
