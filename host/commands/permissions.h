#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veridex::commands {

inline constexpr std::string_view kMainWindow = "main";

// The eight commands the host itself offers the page ("allow-app-commands").
std::span<const std::string_view> hostCommands();
// The file road's commands ("allow-file-commands"): upload_begin, upload_chunk, upload_finish,
// upload_abort, media_fetch, save_file.
std::span<const std::string_view> fileCommands();
bool isFileCommand(std::string_view command);
// Either of the two: the names the command table answers itself.
bool isHostCommand(std::string_view command);
// The command whose bytes come as a request body on the byte road (upload_chunk), never inside
// a message.
bool takesBytes(std::string_view command);

// The window shell's operations the page may use ("shell:focus", ...).
bool isShellOperation(std::string_view command);

// The commands a permission grants: "allow-app-commands" grants all eight host commands,
// "allow-<command-with-hyphens>" one of them, "allow-file-commands" the file road's commands,
// "allow-shell-operations" the shell's operations.
// Empty for any other name.
std::span<const std::string_view> grantedBy(std::string_view permission);

// The permission list: only the window "main", and only for what its permissions grant.
bool permitted(std::string_view window, std::string_view command);

// Checks that args is an object holding each required argument with the right JSON type
// (null stands for no arguments). Errors are the bridge's refusal texts.
std::expected<void, std::string> checkArguments(std::string_view command, const Json& args);

}  // namespace veridex::commands
