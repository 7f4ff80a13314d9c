/*
 * Runs the page's side of the bridge in node and checks what the script refuses, what it sends and
 * which document name it attaches. kHarness imitates the web view's message handler, fetch and
 * window listeners. Each test joins kHarness, a bridgeScript with fresh keys and a JS call script,
 * runs the result through runNode and parses the single JSON line it prints. The harness logs
 * every post in `posted` and every fetch in `sent`, so a test can count what left the page.
 * Without node the output is not a JSON object, and the first ASSERT shows what was printed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/bridge_script.h"
#include "platform/page_documents.h"

namespace veridex::platform {
namespace {

// The page's side of the byte road, run in node with a stand-in for the web view: fetch() records
// what would be sent and answers as the host does. What the script refuses must never reach fetch,
// where the web view would copy it (a large body) or mangle it (a resizable buffer).
constexpr const char* kHarness = R"JS(
const sent = [];
const posted = [];
const listeners = [];
globalThis.window = globalThis;
window.webkit = { messageHandlers: { veridex: { postMessage: async (frame) => {
  posted.push(JSON.parse(frame));
  return "[true,null]";
} } } };
window.fetch = async (url, init) => {
  sent.push({ url, size: init.body.byteLength, document: init.headers["X-Veridex-Document"] });
  return new Response('[true,{"received":1}]');
};
// The window's listeners in the order they were added, as the web view runs them.
EventTarget.prototype.addEventListener = function (type, listener) {
  listeners.push({ type, listener });
};
window.addEventListener = EventTarget.prototype.addEventListener;
const fire = (type) => {
  for (const entry of listeners.slice()) if (entry.type === type) entry.listener({ type });
};
)JS";

// Each upload_chunk call records either { ok } or { error } under its own name, so one failing
// case does not hide the others. MAX is a bare token that the test swaps for numbers before node
// sees it.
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

// Returns an empty string when the temporary file cannot be made. mkstemp fills in the XXXXXX and
// creates the file; the descriptor is closed and the file is written again by path. Only node's
// stdout is read, in 4096-byte pieces, until fread returns 0. The file is unlinked whatever node
// printed.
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
  // The search includes the closing parenthesis, so it cannot match "MAX + 1". Only the three
  // letters are replaced. With kMaxBytesBody at 4 << 20 the two buffers become
  // ArrayBuffer(4194304) and ArrayBuffer(4194305).
  calls.replace(calls.find("MAX)"), 3, std::to_string(kMaxBytesBody));
  calls.replace(calls.find("MAX + 1"), 7, std::to_string(kMaxBytesBody + 1));
  const std::string out = runNode(kHarness + bridgeScript(newBridgeKeys()) + calls);
  const Json result = Json::parse(out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << "node (needed for this test) printed: " << out;

  const Json& answers = result["out"];
  // A buffer of exactly kMaxBytesBody bytes passes and gets the harness's fetch answer back.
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
  // Only the largest chunk reached fetch: every refused case was stopped before it, and the
  // recorded size is the full bound.
  ASSERT_EQ(result["sent"].size(), 1u) << result["sent"].dump();
  EXPECT_EQ(result["sent"][0]["size"], kMaxBytesBody);
}

// A page on its way out: its own pagehide and visibilitychange handlers call the host, as a page
// that starts an upload when it is hidden would. Nothing of that may leave the page.
constexpr const char* kLeaving = R"JS(
(async () => {
  const host = window.veridexHost;
  const out = { fromHandlers: [] };
  const attempt = (command, args) => host.invoke(command, args).then(
      () => "sent", (error) => String(error));
  const begin = { url: "https://storage.example/x", method: "PUT", headers: {}, length: 1 };
  const bytes = { uploadId: "up_1", offset: 0, bytes: new ArrayBuffer(1) };
  await attempt("app_config");
  await attempt("upload_chunk", bytes);
  window.addEventListener("pagehide", () => out.fromHandlers.push(attempt("upload_begin", begin)));
  window.addEventListener("visibilitychange", () => {
    out.fromHandlers.push(attempt("upload_begin", begin));
    out.fromHandlers.push(attempt("upload_chunk", bytes));
  });
  const before = { posted: posted.length, sent: sent.length };
  fire("pagehide");
  fire("visibilitychange");
  out.fromHandlers = await Promise.all(out.fromHandlers);
  out.leftWhileLeaving = { posted: posted.length - before.posted, sent: sent.length - before.sent };
  // Back from the back/forward cache: a new life under a new name.
  fire("pageshow");
  out.afterReturn = await attempt("app_config");
  await attempt("upload_chunk", bytes);
  console.log(JSON.stringify({ out, posted, sent }));
})();
)JS";

// The handlers are registered before the events fire. Each of their three calls must be rejected,
// and neither posted nor sent may grow while the page leaves. After pageshow, calls go out again.
TEST(BridgeScriptPage, NamesItsDocumentAndSendsNothingOnceThePageHides) {
  const std::string out = runNode(kHarness + bridgeScript(newBridgeKeys()) + kLeaving);
  const Json result = Json::parse(out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << "node (needed for this test) printed: " << out;
  const Json& answers = result["out"];
  EXPECT_EQ(
      answers["fromHandlers"],
      Json::array({"bridge: page unloading", "bridge: page unloading", "bridge: page unloading"}));
  EXPECT_EQ(answers["leftWhileLeaving"], (Json{{"posted", 0}, {"sent", 0}}));
  EXPECT_EQ(answers["afterReturn"], "sent");

  // Outside the command's arguments, the same for both roads until the page comes back.
  const Json& posted = result["posted"];
  const Json& sent = result["sent"];
  // Two posts, from app_config before leaving and after returning, and two fetches, from
  // upload_chunk at the same two points; the handlers added none.
  ASSERT_EQ(posted.size(), 2u) << posted.dump();
  ASSERT_EQ(sent.size(), 2u) << sent.dump();
  const Json first = posted[0]["d"];
  ASSERT_TRUE(first.is_string());
  EXPECT_TRUE(isDocumentId(first.get<std::string>())) << first;
  // app_config is invoked without arguments, yet the frame still carries an empty object as "a".
  EXPECT_EQ(posted[0]["a"], Json::object());
  // Within one life, both roads carry the same document name.
  EXPECT_EQ(sent[0]["document"], first);
  EXPECT_TRUE(isDocumentId(posted[1]["d"].get<std::string>())) << posted[1]["d"];
  // After pageshow the name changes, and the fetch made after returning carries the new name.
  EXPECT_NE(posted[1]["d"], first);
  EXPECT_EQ(sent[1]["document"], posted[1]["d"]);
}

// The same script text, run in two node processes, gives two different names, so the name is not
// fixed by bridgeScript's output.
TEST(BridgeScriptPage, EachDocumentHasItsOwnName) {
  const std::string call = R"JS(
window.veridexHost.invoke("app_config").then(() => console.log(JSON.stringify(posted[0].d)));
)JS";
  const std::string script = bridgeScript(newBridgeKeys());
  const Json first = Json::parse(runNode(kHarness + script + call), nullptr, false);
  const Json second = Json::parse(runNode(kHarness + script + call), nullptr, false);
  ASSERT_TRUE(first.is_string() && second.is_string()) << first << second;
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace veridex::platform
