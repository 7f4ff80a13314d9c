#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veridex::platform {

// Name of the script message handler the page's bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "veridex";
// Global function through which the shell hands events to the page's listeners.
inline constexpr std::string_view kEventDispatcherName = "__veridexHostEvent";

// Fresh for every launch. The secret authenticates command messages and lives only inside the
// top-frame script's closure; the event key lets the shell, and nobody else, raise page events;
// the body key, sent in a header, lets the host read the body of a byte-road request.
struct BridgeKeys {
  std::string secret;
  std::string eventKey;
  std::string bodyKey;
};
BridgeKeys newBridgeKeys();

// Where the byte road's requests go on our own origin: this path, then the command's name, with
// the other arguments as JSON in the query's `a` (the bytes are the body).
inline constexpr std::string_view kBytesPath = "/.bytes/";

// The document-start script that defines window.veridexHost. It sends upload_chunk's `bytes` (an
// ArrayBuffer) by the byte road and everything else as a message of at most kMaxBridgeMessage.
std::string bridgeScript(const BridgeKeys& keys);

// Function body the shell runs (with arguments key, name, payload) to deliver one event.
std::string eventDispatchBody();

struct BridgeMessage {
  std::string command;
  Json args;
  std::string document;  // the page document that sent it (isDocumentId)
};

// Bounds of one message of the page. The largest honest message is a 32 MiB save_file text;
// JSON escaping may grow it. Honest arguments nest a few levels deep.
inline constexpr std::size_t kMaxBridgeMessage = std::size_t{64} << 20;
inline constexpr std::size_t kMaxBridgeDepth = 64;

// Reads one message of the page's bridge; refuses anything not framed by bridgeScript with this
// launch's secret before looking further into it, then anything over the bounds above, then one
// that does not name its document ("bridge: message refused").
std::expected<BridgeMessage, std::string> parseBridgeMessage(std::string_view frame,
                                                             std::string_view secret);

// One request of the byte road: the command and its arguments; the body is read apart.
struct BytesRequest {
  std::string command;
  Json args;
  std::string document;
};

// Reads the head of a request to our own origin that may carry bytes. `key` is the value of its
// X-Veridex-Key header (nothing when it has none): anything without this launch's body key is
// refused before any more of it is looked at ("bridge: message refused", and the request is not
// answered), and then anything but a POST to kBytesPath and a command name with a JSON object of
// at most kMaxBytesArguments bytes as `a` in the query ("bridge: arguments too large" beyond),
// sent by a document named in the X-Veridex-Document header (`document`).
std::expected<BytesRequest, std::string> readBytesRequest(std::string_view method,
                                                          std::string_view path,
                                                          std::string_view query,
                                                          std::optional<std::string_view> key,
                                                          std::string_view bodyKey,
                                                          std::optional<std::string_view> document);
inline constexpr std::size_t kMaxBytesArguments = 4096;
// The largest body of a byte-road request: the file road's chunk. The bridge script refuses a
// larger one before the web view copies it ("upload: chunk too large"), the host before reading it.
inline constexpr std::size_t kMaxBytesBody = std::size_t{4} << 20;

// The text the page's bridge decodes into a resolved or rejected promise.
std::string encodeReply(const CommandResult& result);

}  // namespace veridex::platform
