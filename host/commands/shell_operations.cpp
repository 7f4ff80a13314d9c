/*
 * Maps five page-callable shell commands to handlers over a ShellTarget and bundles them into one
 * family under a single permission name. Every handler except currentDeepLinks first goes through
 * readyWindow. When the window is still null, readyWindow sends the error reply itself, so a
 * handler only replies again when it got a window.
 */
#include "commands/shell_operations.h"

#include <array>
#include <utility>

namespace veridex::commands {
namespace {

// The shell's operations need the window, except the launch's deep links.
platform::WindowShell* readyWindow(const ShellTarget& target, Reply& reply) {
  // The error reply is sent here, so a caller must not reply again when this returns null; each
  // handler's if-statement keeps to that.
  if (target.window == nullptr) reply(std::unexpected(std::string("bridge: window not ready")));
  return target.window;
}

void currentDeepLinks(const ShellTarget& target, const Json&, Reply reply) {
  // No deep links at launch is answered with JSON null rather than an empty array; otherwise the
  // strings are copied out of the span into a JSON array.
  if (target.launchDeepLinks.empty()) return reply(Json(nullptr));
  reply(
      Json(std::vector<std::string>(target.launchDeepLinks.begin(), target.launchDeepLinks.end())));
}

void isFullscreen(const ShellTarget& target, const Json&, Reply reply) {
  if (auto* window = readyWindow(target, reply)) reply(Json(window->isFullscreen()));
}

void setFullscreen(const ShellTarget& target, const Json& args, Reply reply) {
  if (auto* window = readyWindow(target, reply)) {
    // The reply is moved into the completion callback, so the page hears back only once the window
    // reports the change done, not when it is merely asked.
    window->setFullscreen(args.at("fullscreen").get<bool>(),
                          [reply = std::move(reply)] { reply(Json(nullptr)); });
  }
}

void focus(const ShellTarget& target, const Json&, Reply reply) {
  if (auto* window = readyWindow(target, reply)) {
    window->present();
    reply(Json(nullptr));
  }
}

void startDrag(const ShellTarget& target, const Json&, Reply reply) {
  if (auto* window = readyWindow(target, reply)) {
    window->beginMoveDrag();
    reply(Json(nullptr));
  }
}

constexpr std::array<Argument, 1> kFullscreen = {{{"fullscreen", ArgumentKind::Boolean}}};

constexpr std::array<CommandSpec<ShellHandler>, 5> kOperations = {{
    {{"shell:current_deep_links", "", {}}, &currentDeepLinks},
    {{"shell:is_fullscreen", "", {}}, &isFullscreen},
    {{"shell:set_fullscreen", "", kFullscreen}, &setFullscreen},
    {{"shell:focus", "", {}}, &focus},
    {{"shell:start_drag", "", {}}, &startDrag},
}};

// The name given here is the one permission that grants all five commands of kOperations.
constexpr CommandFamily<ShellHandler> kFamily{"allow-shell-operations", kOperations};

}  // namespace

const CommandFamily<ShellHandler>& shellOperations() { return kFamily; }

}  // namespace veridex::commands
