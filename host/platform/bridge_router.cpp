#include "platform/bridge_router.h"

#include <utility>

#include "commands/command_table.h"
#include "commands/permissions.h"

namespace veridex::platform {

BridgeRouter::BridgeRouter(std::string window, std::vector<std::string> launchDeepLinks,
                           HostCommands hostCommands, HostByteCommands hostByteCommands)
    : window_(std::move(window)),
      launchDeepLinks_(std::move(launchDeepLinks)),
      hostCommands_(std::move(hostCommands)),
      hostByteCommands_(std::move(hostByteCommands)) {}

void BridgeRouter::routeBytes(const std::string& command, const Json& args,
                              std::unique_ptr<ByteSource> body, Reply reply) {
  if (commands::isShellOperation(command) || !hostByteCommands_) {
    reply(std::unexpected(commands::unknownCommandText(command)));
    return;
  }
  hostByteCommands_(window_, command, args, std::move(body), std::move(reply));
}

void BridgeRouter::route(const std::string& command, const Json& args, Reply reply) {
  if (!commands::isShellOperation(command)) {
    hostCommands_(window_, command, args, std::move(reply));
    return;
  }
  if (!commands::permitted(window_, command)) {
    reply(std::unexpected("bridge: command not allowed: " + command));
    return;
  }
  if (auto checked = commands::checkArguments(command, args); !checked) {
    reply(std::unexpected(checked.error()));
    return;
  }
  if (command == "shell:set_fullscreen" && shell_ != nullptr) {
    shell_->setFullscreen(args.at("fullscreen").get<bool>(),
                          [reply = std::move(reply)] { reply(Json(nullptr)); });
    return;
  }
  reply(runShellOperation(command));
}

CommandResult BridgeRouter::runShellOperation(std::string_view command) {
  if (command == "shell:current_deep_links") {
    if (launchDeepLinks_.empty()) return Json(nullptr);
    return Json(launchDeepLinks_);
  }
  if (shell_ == nullptr) return std::unexpected("bridge: window not ready");
  if (command == "shell:is_fullscreen") return Json(shell_->isFullscreen());
  if (command == "shell:focus") {
    shell_->present();
    return Json(nullptr);
  }
  if (command == "shell:start_drag") {
    shell_->beginMoveDrag();
    return Json(nullptr);
  }
  return std::unexpected(commands::unknownCommandText(command));
}

}  // namespace veridex::platform
