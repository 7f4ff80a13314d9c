#include "platform/bridge_script.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/bridge_js.h"
#include "platform/page_documents.h"

namespace veridex::platform {

namespace {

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
  std::string script(kBridgeScriptTemplate);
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
  const auto d = message.find("d");
  if (d == message.end() || !d->is_string() || !isDocumentId(d->get_ref<const std::string&>())) {
    return std::unexpected("bridge: message refused");
  }
  const auto a = message.find("a");
  return BridgeMessage{c->get<std::string>(), a == message.end() ? Json::object() : std::move(*a),
                       d->get<std::string>()};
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

std::expected<BytesRequest, std::string> readBytesRequest(
    std::string_view method, std::string_view path, std::string_view query,
    std::optional<std::string_view> key, std::string_view bodyKey,
    std::optional<std::string_view> document) {
  const auto refused = std::unexpected(std::string("bridge: message refused"));
  if (bodyKey.empty() || !key || key->size() != bodyKey.size() ||
      CRYPTO_memcmp(key->data(), bodyKey.data(), bodyKey.size()) != 0) {
    return refused;
  }
  if (method != "POST" || !path.starts_with(kBytesPath)) return refused;
  const std::string_view command = path.substr(kBytesPath.size());
  if (!isCommandName(command)) return refused;
  if (!document || !isDocumentId(*document)) return refused;
  if (!query.starts_with("a=")) return refused;
  const auto tooLarge = std::unexpected(std::string("bridge: arguments too large"));
  if (query.size() > 2 + 3 * kMaxBytesArguments) return tooLarge;
  auto text = percentDecoded(query.substr(2));
  if (!text) return refused;
  if (text->size() > kMaxBytesArguments) return tooLarge;
  if (nestingDepth(*text, kMaxBridgeDepth) > kMaxBridgeDepth) return refused;
  Json args = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) return refused;
  return BytesRequest{std::string(command), std::move(args), std::string(*document)};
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
