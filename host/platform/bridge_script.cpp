#include "platform/bridge_script.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace veridex::platform {

namespace {

// Everything the bridge needs is captured before any page script runs, so a page that later
// replaces JSON, Reflect or Promise methods never sees the secret.
constexpr std::string_view kScriptTemplate = R"JS((() => {
  "use strict";
  const secret = "@SECRET@";
  const eventKey = "@EVENT_KEY@";
  const messageHandlers = window.webkit && window.webkit.messageHandlers;
  const handler = messageHandlers && messageHandlers.@HANDLER@;
  if (!handler) return;
  const post = handler.postMessage;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const then = Promise.prototype.then;
  const NativePromise = Promise;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const listeners = Object.create(null);

  const invoke = (command, args) => new NativePromise((resolve, reject) => {
    if (typeof command !== "string") {
      reject("bridge: command must be a string");
      return;
    }
    let argsText;
    try {
      argsText = args === undefined ? "{}" : stringify(args);
    } catch (error) {
      reject("bridge: arguments are not JSON");
      return;
    }
    if (typeof argsText !== "string") argsText = "null";
    const frame = '{"s":"' + secret + '","c":' + stringify(command) + ',"a":' + argsText + "}";
    let pending;
    try {
      pending = apply(post, handler, [frame]);
    } catch (error) {
      reject("bridge: host unavailable");
      return;
    }
    apply(then, pending, [
      (text) => {
        let answer;
        try {
          answer = parse(text);
        } catch (error) {
          reject("bridge: unreadable answer");
          return;
        }
        if (answer[0] === true) resolve(answer[1]);
        else reject(String(answer[1]));
      },
      () => reject("bridge: host unavailable"),
    ]);
  });

  // Events nobody listens for yet wait for the first listener: the host may raise one (a deep
  // link from a second launch) before the client has subscribed. Deep links always wait; other
  // events only while few are waiting.
  const held = [];
  const push = Array.prototype.push;
  const splice = Array.prototype.splice;
  const resolved = NativePromise.resolve();

  const deliver = (entry, payloadText) => {
    try {
      entry.handlerFn(parse(payloadText));
    } catch (error) {
      console.error(error);
    }
  };

  const listen = (event, handlerFn) => {
    if (typeof event !== "string" || typeof handlerFn !== "function") {
      throw new TypeError("bridge: listen needs an event name and a function");
    }
    const list = listeners[event] || (listeners[event] = []);
    const entry = { handlerFn };
    apply(push, list, [entry]);
    const waiting = [];
    for (let i = 0; i < held.length; ) {
      if (held[i].name === event) apply(push, waiting, apply(splice, held, [i, 1]));
      else i += 1;
    }
    if (waiting.length > 0) {
      apply(then, resolved, [() => {
        for (const item of waiting) deliver(entry, item.payloadText);
      }]);
    }
    return () => {
      const at = list.indexOf(entry);
      if (at >= 0) apply(splice, list, [at, 1]);
    };
  };

  const dispatch = (key, name, payloadText) => {
    if (key !== eventKey || typeof name !== "string") return false;
    const list = listeners[name];
    if (!list || list.length === 0) {
      if (name === "deep_link" || held.length < 64) apply(push, held, [{ name, payloadText }]);
      return true;
    }
    for (const entry of list.slice()) deliver(entry, payloadText);
    return true;
  };

  defineProperty(window, "veridexHost", {
    value: freeze({ invoke, listen }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
  defineProperty(window, "@DISPATCHER@", {
    value: freeze(dispatch),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

std::string randomHex(std::size_t bytes) {
  std::array<unsigned char, 64> buffer{};
  // The kernel's source directly: the keys are made before the window opens, and starting the
  // crypto library's generator there would delay it.
  if (bytes > buffer.size() || getentropy(buffer.data(), bytes) != 0) {
    // Without a random source the bridge cannot be protected; refusing to start is the only safe
    // answer, and it can only happen when the OS entropy source is broken.
    std::abort();
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    text.push_back(kDigits[buffer[i] >> 4]);
    text.push_back(kDigits[buffer[i] & 0x0f]);
  }
  return text;
}

void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

BridgeKeys newBridgeKeys() { return BridgeKeys{randomHex(32), randomHex(32)}; }

std::string bridgeScript(const BridgeKeys& keys) {
  std::string script(kScriptTemplate);
  replaceAll(script, "@SECRET@", keys.secret);
  replaceAll(script, "@EVENT_KEY@", keys.eventKey);
  replaceAll(script, "@HANDLER@", kBridgeHandlerName);
  replaceAll(script, "@DISPATCHER@", kEventDispatcherName);
  return script;
}

std::string eventDispatchBody() {
  return "const dispatch = window." + std::string(kEventDispatcherName) +
         ";\nreturn typeof dispatch === \"function\" ? dispatch(key, name, payload) : false;";
}

namespace {

// How deep arrays and objects nest in a JSON text, counting no further than limit + 1. Copies of
// parsed JSON recurse once per level, so depth must be known before parsing.
std::size_t nestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::expected<BridgeMessage, std::string> parseBridgeMessage(std::string_view frame,
                                                             std::string_view secret) {
  // The bridge script writes the secret first, so a stranger's message is refused before any of
  // it is parsed, whatever its size.
  constexpr std::string_view kOpen = R"({"s":")";
  constexpr std::string_view kClose = R"(","c":)";
  if (secret.empty() || frame.size() < kOpen.size() + secret.size() + kClose.size() ||
      !frame.starts_with(kOpen) ||
      CRYPTO_memcmp(frame.data() + kOpen.size(), secret.data(), secret.size()) != 0 ||
      frame.substr(kOpen.size() + secret.size(), kClose.size()) != kClose) {
    return std::unexpected("bridge: message refused");
  }
  if (frame.size() > kMaxBridgeMessage) return std::unexpected("bridge: message too large");
  // The frame itself is one level.
  if (nestingDepth(frame, kMaxBridgeDepth + 1) > kMaxBridgeDepth + 1) {
    return std::unexpected("bridge: message too deep");
  }
  Json message = Json::parse(frame, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::unexpected("bridge: message refused");
  const auto s = message.find("s");
  const auto c = message.find("c");
  if (s == message.end() || !s->is_string() || c == message.end() || !c->is_string()) {
    return std::unexpected("bridge: message refused");
  }
  const auto& given = s->get_ref<const std::string&>();
  if (given.size() != secret.size() ||
      CRYPTO_memcmp(given.data(), secret.data(), secret.size()) != 0) {
    return std::unexpected("bridge: message refused");
  }
  const auto a = message.find("a");
  return BridgeMessage{c->get<std::string>(), a == message.end() ? Json::object() : std::move(*a)};
}

std::string encodeReply(const CommandResult& result) {
  // Written by hand around the result so a large answer is not copied once more.
  if (!result) {
    return "[false," +
           Answer(result.error()).dump(-1, ' ', false, Answer::error_handler_t::replace) + "]";
  }
  return "[true," + result->dump(-1, ' ', false, Answer::error_handler_t::replace) + "]";
}

}  // namespace veridex::platform
