/*
 * Dispatches one window's bridge commands. A name in the shell operation table runs against the
 * attached window, after a per-window permission check and then an argument check. Every other
 * name goes to the host's handlers, together with the window label.
 */
#include "platform/bridge_router.h"

#include <utility>

#include "commands/command_table.h"
#include "commands/permissions.h"
#include "commands/shell_operations.h"

namespace veridex::platform {

BridgeRouter::BridgeRouter(std::string window, std::vector<std::string> launchDeepLinks,
                           HostCommands hostCommands, HostByteCommands hostByteCommands)
    : window_(std::move(window)),
      launchDeepLinks_(std::move(launchDeepLinks)),
      hostCommands_(std::move(hostCommands)),
      hostByteCommands_(std::move(hostByteCommands)) {}

void BridgeRouter::routeBytes(const std::string& command, const Json& args,
                              std::unique_ptr<ByteSource> body, Reply reply) {
  // Shell operation names are refused as unknown even when a byte handler exists. With no byte
  // handler, every byte command is refused.
  if (commands::isShellOperation(command) || !hostByteCommands_) {
    reply(std::unexpected(commands::unknownCommandText(command)));
    return;
  }
  hostByteCommands_(window_, command, args, std::move(body), std::move(reply));
}

void BridgeRouter::route(const std::string& command, const Json& args, Reply reply) {
  const auto* operation = commands::shellOperations().find(command);
  if (operation == nullptr) {
    hostCommands_(window_, command, args, std::move(reply));
    return;
  }
  // Permission is checked before the arguments, so a window without access gets the same refusal
  // whatever it sends.
  if (!commands::permitted(window_, command)) {
    reply(std::unexpected("bridge: command not allowed: " + command));
    return;
  }
  if (auto checked = checkArguments(*operation, args); !checked) {
    reply(std::unexpected(checked.error()));
    return;
  }
  operation->run(commands::ShellTarget{shell_, launchDeepLinks_}, args, std::move(reply));
}

}  // namespace veridex::platform
