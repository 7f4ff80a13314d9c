#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace veridex::startup {

inline constexpr const char* kApplicationId = "app.veridex.desktop";

using GetEnv = std::function<std::optional<std::string>(const char*)>;

// The variables of the process environment.
GetEnv processEnvironment();

// $XDG_DATA_HOME/app.veridex.desktop when XDG_DATA_HOME is absolute, else
// $HOME/.local/share/app.veridex.desktop. Fails without an absolute HOME.
std::expected<std::filesystem::path, std::string> resolveDataDir(const GetEnv& getEnv);

// Creates the directory and any missing parents with mode 0700, and narrows an existing
// directory to 0700: the web view keeps the page's storage under it.
std::expected<void, std::string> ensurePrivateDirectory(const std::filesystem::path& dir);

}  // namespace veridex::startup
