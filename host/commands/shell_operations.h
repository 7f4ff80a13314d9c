#pragma once

#include <span>
#include <string>

#include "core/command_entry.h"
#include "core/result.h"
#include "platform/window_shell.h"

namespace veridex::commands {

// What a shell operation acts on: the window (null until it exists) and the launch's deep links.
struct ShellTarget {
  platform::WindowShell* window = nullptr;
  std::span<const std::string> launchDeepLinks;
};

// Called on the main thread after the permission list and the argument check passed.
using ShellHandler = void (*)(const ShellTarget& target, const Json& args, Reply reply);

// The window shell's operations the page may use ("shell:focus", ...), granted by
// "allow-shell-operations".
const CommandFamily<ShellHandler>& shellOperations();

}  // namespace veridex::commands
