#include "commands/permissions.h"

#include <algorithm>
#include <array>

#include "net/request_checks.h"

namespace veridex::commands {
namespace {

constexpr std::array<std::string_view, 8> kHostCommands = {
    "app_config", "store_get",  "store_set", "store_remove",
    "store_keys", "store_wipe", "net_fetch", "open_web"};

// The file road: uploads, storage images, saving files.
constexpr std::array<std::string_view, 6> kFileCommands = {
    "upload_begin", "upload_chunk", "upload_finish", "upload_abort", "media_fetch", "save_file"};

constexpr std::array<std::string_view, 5> kShellOperations = {
    "shell:current_deep_links", "shell:is_fullscreen", "shell:set_fullscreen", "shell:focus",
    "shell:start_drag"};

struct Permission {
  std::string_view name;
  std::span<const std::string_view> commands;
};

constexpr std::array<Permission, 11> kPermissions = {{
    {"allow-app-commands", kHostCommands},
    {"allow-app-config", std::span(kHostCommands).subspan(0, 1)},
    {"allow-store-get", std::span(kHostCommands).subspan(1, 1)},
    {"allow-store-set", std::span(kHostCommands).subspan(2, 1)},
    {"allow-store-remove", std::span(kHostCommands).subspan(3, 1)},
    {"allow-store-keys", std::span(kHostCommands).subspan(4, 1)},
    {"allow-store-wipe", std::span(kHostCommands).subspan(5, 1)},
    {"allow-net-fetch", std::span(kHostCommands).subspan(6, 1)},
    {"allow-open-web", std::span(kHostCommands).subspan(7, 1)},
    {"allow-file-commands", kFileCommands},
    {"allow-shell-operations", kShellOperations},
}};

// What the main window holds. No other window holds anything.
constexpr std::array<std::string_view, 3> kMainWindowPermissions = {
    "allow-app-commands", "allow-file-commands", "allow-shell-operations"};

bool contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

enum class Kind { String, Boolean, Object, Integer };

struct Argument {
  std::string_view name;
  Kind kind;
};

bool hasKind(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::String:
      return value.is_string();
    case Kind::Boolean:
      return value.is_boolean();
    case Kind::Object:
      return value.is_object();
    case Kind::Integer:
      return value.is_number_integer();
  }
  return false;
}

std::string missing(std::string_view name) {
  return "bridge: missing argument " + std::string(name);
}
std::string invalid(std::string_view name) {
  return "bridge: invalid argument " + std::string(name);
}

std::span<const Argument> requiredArguments(std::string_view command) {
  static constexpr std::array<Argument, 1> key = {{{"key", Kind::String}}};
  static constexpr std::array<Argument, 2> keyValue = {
      {{"key", Kind::String}, {"value", Kind::String}}};
  static constexpr std::array<Argument, 1> request = {{{"request", Kind::Object}}};
  static constexpr std::array<Argument, 1> path = {{{"path", Kind::String}}};
  static constexpr std::array<Argument, 1> fullscreen = {{{"fullscreen", Kind::Boolean}}};
  static constexpr std::array<Argument, 4> uploadBegin = {{{"url", Kind::String},
                                                           {"method", Kind::String},
                                                           {"headers", Kind::Object},
                                                           {"length", Kind::Integer}}};
  static constexpr std::array<Argument, 2> uploadChunk = {
      {{"uploadId", Kind::String}, {"offset", Kind::Integer}}};
  static constexpr std::array<Argument, 1> uploadId = {{{"uploadId", Kind::String}}};
  static constexpr std::array<Argument, 1> url = {{{"url", Kind::String}}};
  static constexpr std::array<Argument, 3> saveFile = {
      {{"suggestedName", Kind::String}, {"contentType", Kind::String}, {"text", Kind::String}}};
  if (command == "store_get" || command == "store_remove") return key;
  if (command == "store_set") return keyValue;
  if (command == "net_fetch") return request;
  if (command == "open_web") return path;
  if (command == "shell:set_fullscreen") return fullscreen;
  if (command == "upload_begin") return uploadBegin;
  if (command == "upload_chunk") return uploadChunk;
  if (command == "upload_finish" || command == "upload_abort") return uploadId;
  if (command == "media_fetch") return url;
  if (command == "save_file") return saveFile;
  return {};
}

}  // namespace

std::span<const std::string_view> hostCommands() { return kHostCommands; }

std::span<const std::string_view> fileCommands() { return kFileCommands; }

bool isFileCommand(std::string_view command) { return contains(kFileCommands, command); }

bool isHostCommand(std::string_view command) {
  return contains(kHostCommands, command) || isFileCommand(command);
}

bool takesBytes(std::string_view command) { return command == "upload_chunk"; }

bool isShellOperation(std::string_view command) { return contains(kShellOperations, command); }

std::span<const std::string_view> grantedBy(std::string_view permission) {
  for (const auto& entry : kPermissions) {
    if (entry.name == permission) return entry.commands;
  }
  return {};
}

bool permitted(std::string_view window, std::string_view command) {
  if (window != kMainWindow) return false;
  return std::any_of(
      kMainWindowPermissions.begin(), kMainWindowPermissions.end(),
      [&](std::string_view permission) { return contains(grantedBy(permission), command); });
}

std::expected<void, std::string> checkArguments(std::string_view command, const Json& args) {
  // The page may omit args; the bridge then hands over null.
  if (args.is_null()) {
    const auto required = requiredArguments(command);
    if (!required.empty()) return std::unexpected(missing(required.front().name));
    return {};
  }
  if (!args.is_object()) return std::unexpected(invalid("args"));
  for (const auto& argument : requiredArguments(command)) {
    const auto value = args.find(argument.name);
    if (value == args.end()) return std::unexpected(missing(argument.name));
    if (!hasKind(*value, argument.kind)) return std::unexpected(invalid(argument.name));
  }
  if (command == "net_fetch") return net::checkRequestShape(args.at("request"));
  return {};
}

}  // namespace veridex::commands
