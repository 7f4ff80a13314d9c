#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veridex::commands {

// Everything here is read from the families' tables: the command table's own
// (CommandTable::commands()), the store's, the file road's and the shell's operations.

inline constexpr std::string_view kMainWindow = "main";

// The eight commands the host itself offers the page ("allow-app-commands"): the command
// table's own and the store's.
std::span<const std::string_view> hostCommands();
// The file road's commands ("allow-file-commands").
std::span<const std::string_view> fileCommands();
bool isFileCommand(std::string_view command);
// Either of the two: the names the command table answers itself.
bool isHostCommand(std::string_view command);
// A command whose bytes come as a request body on the byte road (upload_chunk), never inside a
// message: one with an argument of kind Bytes.
bool takesBytes(std::string_view command);

// The window shell's operations the page may use ("shell:focus", ...).
bool isShellOperation(std::string_view command);

// The commands a permission grants: a family's permission ("allow-app-commands",
// "allow-file-commands", "allow-shell-operations") all of its commands, a command's own grant
// ("allow-open-web") that one. Empty for any other name.
std::span<const std::string_view> grantedBy(std::string_view permission);

// The permission list: only the window "main", and only for what its permissions grant.
bool permitted(std::string_view window, std::string_view command);

// The command's argument check (see veridex::checkArguments). Errors are the bridge's refusal
// texts.
std::expected<void, std::string> checkArguments(std::string_view command, const Json& args);

}  // namespace veridex::commands
