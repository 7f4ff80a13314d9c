#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/single_instance.h"

namespace veridex::platform::posix {

// Where the instance socket of this data directory lives: two launches that would share storage
// are one instance; another data directory (a test run) is another. The socket sits in a
// directory only this user may enter: under runtimeDir (XDG_RUNTIME_DIR) when it is given and the
// path fits a socket address, else under the data directory (claimOrHandOver binds a path too
// long for an address through a short one). Nothing is created here.
std::expected<std::filesystem::path, std::string> instanceSocketPath(
    std::string_view applicationId, const std::filesystem::path& dataDir,
    std::optional<std::string_view> runtimeDir);

// Becomes the running instance, listening on the default GLib main context, or hands deepLinks
// (or a plain activation when empty) to the instance that runs already. onHandOver is called on
// the main loop with the links another launch of the same user sent. Creates the socket's
// directory (0700) when missing and refuses one that others may enter or that belongs to someone
// else; a socket left by a crashed instance is replaced.
std::expected<InstanceClaim, std::string> claimOrHandOver(const std::filesystem::path& socketPath,
                                                          std::span<const std::string> deepLinks,
                                                          HandOverHandler onHandOver);

}  // namespace veridex::platform::posix
