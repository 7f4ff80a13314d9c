#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veridex::platform {

// Name of the script message handler the page's bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "veridex";
// Global function through which the shell hands events to the page's listeners.
inline constexpr std::string_view kEventDispatcherName = "__veridexHostEvent";

// Fresh for every launch. The secret authenticates command messages and lives only inside the
// top-frame script's closure; the event key lets the shell, and nobody else, raise page events.
struct BridgeKeys {
  std::string secret;
  std::string eventKey;
};
BridgeKeys newBridgeKeys();

// The document-start script that defines window.veridexHost.
std::string bridgeScript(const BridgeKeys& keys);

// Function body the shell runs (with arguments key, name, payload) to deliver one event.
std::string eventDispatchBody();

struct BridgeMessage {
  std::string command;
  Json args;
};

// Bounds of one message of the page. The largest honest message is a 32 MiB save_file text;
// JSON escaping may grow it. Honest arguments nest a few levels deep.
inline constexpr std::size_t kMaxBridgeMessage = std::size_t{64} << 20;
inline constexpr std::size_t kMaxBridgeDepth = 64;

// Reads one message of the page's bridge; refuses anything not framed by bridgeScript with this
// launch's secret before looking further into it, then anything over the bounds above.
std::expected<BridgeMessage, std::string> parseBridgeMessage(std::string_view frame,
                                                             std::string_view secret);

// The text the page's bridge decodes into a resolved or rejected promise.
std::string encodeReply(const CommandResult& result);

}  // namespace veridex::platform
