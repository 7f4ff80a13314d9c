#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/bridge_script.h"

namespace veridex::platform {
namespace {

// The page's side of the byte road, run in node with a stand-in for the web view: fetch() records
// what would be sent and answers as the host does. What the script refuses must never reach fetch,
// where the web view would copy it (a large body) or mangle it (a resizable buffer).
constexpr const char* kHarness = R"JS(
const sent = [];
globalThis.window = globalThis;
window.webkit = { messageHandlers: { veridex: { postMessage: async () => "[true,null]" } } };
window.fetch = async (url, init) => {
  sent.push({ url, size: init.body.byteLength });
  return new Response('[true,{"received":1}]');
};
)JS";

constexpr const char* kCalls = R"JS(
(async () => {
  const out = {};
  const chunk = async (name, args) => {
    try {
      out[name] = { ok: await window.veridexHost.invoke("upload_chunk", args) };
    } catch (error) {
      out[name] = { error: String(error) };
    }
  };
  const at = (bytes) => ({ uploadId: "up_1", offset: 0, bytes });
  await chunk("largest", at(new ArrayBuffer(MAX)));
  await chunk("overTheBound", at(new ArrayBuffer(MAX + 1)));
  await chunk("empty", at(new ArrayBuffer(0)));
  await chunk("resizable", at(new ArrayBuffer(4, { maxByteLength: 8 })));
  await chunk("typedArray", at(new Uint8Array(4)));
  await chunk("argumentsOver4KiB", { uploadId: "u".repeat(5000), offset: 0, bytes: new ArrayBuffer(4) });
  console.log(JSON.stringify({ out, sent }));
})();
)JS";

std::string runNode(const std::string& program) {
  char path[] = "/tmp/veridex-bridge-script-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return "";
  ::close(fd);
  std::ofstream(path) << program;
  std::string out;
  if (FILE* node = ::popen(("node " + std::string(path)).c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, node)) > 0;)
      out.append(buffer, n);
    ::pclose(node);
  }
  ::unlink(path);
  return out;
}

TEST(BridgeScriptPage, RefusesWhatTheByteRoadCannotCarryBeforeTheWebViewCopiesIt) {
  std::string calls = kCalls;
  calls.replace(calls.find("MAX)"), 3, std::to_string(kMaxBytesBody));
  calls.replace(calls.find("MAX + 1"), 7, std::to_string(kMaxBytesBody + 1));
  const std::string out = runNode(kHarness + bridgeScript(newBridgeKeys()) + calls);
  const Json result = Json::parse(out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << "node (needed for this test) printed: " << out;

  const Json& answers = result["out"];
  EXPECT_EQ(answers["largest"], (Json{{"ok", {{"received", 1}}}}));
  const std::pair<const char*, const char*> refused[] = {
      {"overTheBound", "upload: chunk too large"},
      {"empty", "upload: empty chunk"},
      {"resizable", "bridge: bytes must be an ArrayBuffer of fixed length"},
      {"typedArray", "bridge: bytes must be an ArrayBuffer"},
      {"argumentsOver4KiB", "bridge: arguments too large"},
  };
  for (const auto& [name, error] : refused) {
    EXPECT_EQ(answers[name], (Json{{"error", error}})) << name;
  }
  ASSERT_EQ(result["sent"].size(), 1u) << result["sent"].dump();
  EXPECT_EQ(result["sent"][0]["size"], kMaxBytesBody);
}

}  // namespace
}  // namespace veridex::platform
