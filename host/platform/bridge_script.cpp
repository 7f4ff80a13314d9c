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
  const bodyKey = "@BODY_KEY@";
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
  const create = Object.create;
  const keysOf = Object.keys;
  const isArray = Array.isArray;
  const defineProperty = Object.defineProperty;
  const listeners = Object.create(null);
  const fetchBytes = window.fetch;
  const responseText = Response.prototype.text;
  const encodeArgs = encodeURIComponent;
  const byteLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "byteLength").get;
  const resizableOf = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "resizable");
  const isResizable = resizableOf ? resizableOf.get : null;
  const maxBytes = @MAX_BYTES@;
  const maxBytesArgs = @MAX_BYTES_ARGS@;
  const isWellFormed = String.prototype.isWellFormed;
  const toWellFormed = String.prototype.toWellFormed;
  const maxMessage = @MAX_MESSAGE@;

  // The host reads UTF-8: a lone surrogate becomes U+FFFD rather than failing the message.
  const wellFormed = (text) =>
    !isWellFormed || apply(isWellFormed, text, []) ? text : apply(toWellFormed, text, []);
  const field = (value) => ({ value, enumerable: true, writable: true, configurable: true });
  function wellFormedValue(name, value) {
    if (typeof value === "string") return wellFormed(value);
    if (value === null || typeof value !== "object" || isArray(value)) return value;
    const names = keysOf(value);
    let clean = true;
    for (let i = 0; i < names.length; i += 1) clean = clean && wellFormed(names[i]) === names[i];
    if (clean) return value;
    const copy = {};
    for (let i = 0; i < names.length; i += 1) {
      defineProperty(copy, wellFormed(names[i]), field(value[names[i]]));
    }
    return copy;
  }

  const settle = (text, resolve, reject) => {
    let answer;
    try {
      answer = parse(text);
    } catch (error) {
      reject("bridge: unreadable answer");
      return;
    }
    if (answer[0] === true) resolve(answer[1]);
    else reject(String(answer[1]));
  };

  // Bytes travel as a request body to our own origin, never as text inside a message. Only an
  // ArrayBuffer is sent: the web view's host side cannot take a Blob or File body. The key goes
  // in a header of an object the page never sees (no prototype, so no getter of the page's runs).
  const sendBytes = (command, args, resolve, reject) => {
    if (args === null || typeof args !== "object") {
      reject("bridge: arguments are not JSON");
      return;
    }
    const bytes = args.bytes;
    let size;
    try {
      size = apply(byteLength, bytes, []);
    } catch (error) {
      reject("bridge: bytes must be an ArrayBuffer");
      return;
    }
    // The web view sends a resizable buffer as the text "[object ArrayBuffer]".
    if (isResizable && apply(isResizable, bytes, [])) {
      reject("bridge: bytes must be an ArrayBuffer of fixed length");
      return;
    }
    // Refused before the web view copies the body to the host, which it would hold on to.
    if (size > maxBytes) {
      reject("upload: chunk too large");
      return;
    }
    // The web view sends no body at all for an empty one.
    if (size === 0) {
      reject("upload: empty chunk");
      return;
    }
    const rest = create(null);
    const names = keysOf(args);
    for (let i = 0; i < names.length; i += 1) {
      if (names[i] !== "bytes") defineProperty(rest, names[i], field(args[names[i]]));
    }
    let argsText;
    try {
      argsText = stringify(rest, wellFormedValue);
    } catch (error) {
      reject("bridge: arguments are not JSON");
      return;
    }
    // UTF-16 units: at most the UTF-8 bytes the host counts, so the host checks again.
    if (typeof argsText !== "string" || argsText.length > maxBytesArgs) {
      reject(typeof argsText === "string" ? "bridge: arguments too large" : "bridge: arguments are not JSON");
      return;
    }
    const headers = create(null);
    headers["X-Veridex-Key"] = bodyKey;
    const init = create(null);
    init.method = "POST";
    init.headers = headers;
    init.body = bytes;
    init.cache = "no-store";
    init.redirect = "error";
    let pending;
    try {
      // Relative to the page's own address; the page's policy lets nothing change its base.
      const url = "@BYTES_BASE@" + command + "?a=" + encodeArgs(argsText);
      pending = apply(fetchBytes, window, [url, init]);
    } catch (error) {
      reject("bridge: host unavailable");
      return;
    }
    apply(then, pending, [
      (response) => apply(then, apply(responseText, response, []), [
        (text) => settle(text, resolve, reject),
        () => reject("bridge: host unavailable"),
      ]),
      () => reject("bridge: host unavailable"),
    ]);
  };

  const invoke = (command, args) => new NativePromise((resolve, reject) => {
    if (typeof command !== "string") {
      reject("bridge: command must be a string");
      return;
    }
    if (command === "upload_chunk") {
      sendBytes(command, args, resolve, reject);
      return;
    }
    let argsText;
    try {
      argsText = args === undefined ? "{}" : stringify(args, wellFormedValue);
    } catch (error) {
      reject("bridge: arguments are not JSON");
      return;
    }
    if (typeof argsText !== "string") argsText = "null";
    const frame = '{"s":"' + secret + '","c":' + stringify(wellFormed(command)) + ',"a":' + argsText + "}";
    // Measured here, before the web view copies it to the host.
    if (frame.length > maxMessage) {
      reject("bridge: message too large");
      return;
    }
    let pending;
    try {
      pending = apply(post, handler, [frame]);
    } catch (error) {
      reject("bridge: host unavailable");
      return;
    }
    apply(then, pending, [
      (text) => settle(text, resolve, reject),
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

BridgeKeys newBridgeKeys() { return BridgeKeys{randomHex(32), randomHex(32), randomHex(32)}; }

std::string bridgeScript(const BridgeKeys& keys) {
  std::string script(kScriptTemplate);
  replaceAll(script, "@SECRET@", keys.secret);
  replaceAll(script, "@EVENT_KEY@", keys.eventKey);
  replaceAll(script, "@BODY_KEY@", keys.bodyKey);
  replaceAll(script, "@MAX_MESSAGE@", std::to_string(kMaxBridgeMessage));
  replaceAll(script, "@MAX_BYTES@", std::to_string(kMaxBytesBody));
  replaceAll(script, "@MAX_BYTES_ARGS@", std::to_string(kMaxBytesArguments));
  replaceAll(script, "@BYTES_BASE@", kBytesPath);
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

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding, strictly: a '%' not followed by two hex digits makes it fail.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

bool isCommandName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
  });
}

}  // namespace

std::expected<BytesRequest, std::string> readBytesRequest(std::string_view method,
                                                          std::string_view path,
                                                          std::string_view query,
                                                          std::optional<std::string_view> key,
                                                          std::string_view bodyKey) {
  const auto refused = std::unexpected(std::string("bridge: message refused"));
  if (bodyKey.empty() || !key || key->size() != bodyKey.size() ||
      CRYPTO_memcmp(key->data(), bodyKey.data(), bodyKey.size()) != 0) {
    return refused;
  }
  if (method != "POST" || !path.starts_with(kBytesPath)) return refused;
  const std::string_view command = path.substr(kBytesPath.size());
  if (!isCommandName(command)) return refused;
  if (!query.starts_with("a=")) return refused;
  const auto tooLarge = std::unexpected(std::string("bridge: arguments too large"));
  if (query.size() > 2 + 3 * kMaxBytesArguments) return tooLarge;
  auto text = percentDecoded(query.substr(2));
  if (!text) return refused;
  if (text->size() > kMaxBytesArguments) return tooLarge;
  if (nestingDepth(*text, kMaxBridgeDepth) > kMaxBridgeDepth) return refused;
  Json args = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) return refused;
  return BytesRequest{std::string(command), std::move(args)};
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
