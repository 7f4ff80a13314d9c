#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "platform/window_shell.h"

namespace veridex::platform {

// The host's own commands (CommandTable::invoke).
using HostCommands = std::function<void(std::string_view window, std::string_view command,
                                        const Json& args, Reply reply)>;
// The host's commands that came with a body (CommandTable::invokeWithBytes).
using HostByteCommands =
    std::function<void(std::string_view window, std::string_view command, const Json& args,
                       std::unique_ptr<ByteSource> body, Reply reply)>;

// Routes one bridge message of a window: the shell's own operations run here, after the
// permission list and the argument check; everything else goes to the host's command table,
// which applies the same checks to its commands.
class BridgeRouter {
 public:
  BridgeRouter(std::string window, std::vector<std::string> launchDeepLinks,
               HostCommands hostCommands, HostByteCommands hostByteCommands = nullptr);

  // The window the shell operations act on; until then they are refused.
  void attach(WindowShell* shell) { shell_ = shell; }

  void route(const std::string& command, const Json& args, Reply reply);
  // A byte-road request: only ever a host command; the shell's operations take no bytes.
  void routeBytes(const std::string& command, const Json& args, std::unique_ptr<ByteSource> body,
                  Reply reply);

 private:
  std::string window_;
  std::vector<std::string> launchDeepLinks_;
  HostCommands hostCommands_;
  HostByteCommands hostByteCommands_;
  WindowShell* shell_ = nullptr;
};

}  // namespace veridex::platform
