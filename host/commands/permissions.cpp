/*
 * Builds once a registry of every command the page may name, from four family tables, and answers
 * permission and argument questions from it. Each family adds its rules to one flat list and its
 * names to a Grant keyed by the family's permission; families with the same permission share one
 * Grant, which is how the store's commands join the command table's under "allow-app-commands".
 * grantedBy tries family permissions first and then a command's own grant, and permitted asks it
 * about each of the main window's three permissions.
 */
#include "commands/permissions.h"

#include <algorithm>
#include <array>
#include <vector>

#include "commands/command_table.h"
#include "commands/shell_operations.h"
#include "files/file_road.h"
#include "store/store_service.h"

namespace veridex::commands {
namespace {

// What the main window holds. No other window holds anything.
constexpr std::array<std::string_view, 3> kMainWindowPermissions = {
    "allow-app-commands", "allow-file-commands", "allow-shell-operations"};

struct Grant {
  std::string_view permission;
  std::vector<std::string_view> names;  // in table order
};

// Every command the page may name, read once from the families' tables.
struct Registry {
  std::vector<const CommandRule*> commands;
  std::vector<Grant> grants;  // one per family permission

  template <class Handler>
  void add(const CommandFamily<Handler>& family) {
    auto grant = std::find_if(grants.begin(), grants.end(),
                              [&](const Grant& g) { return g.permission == family.permission; });
    // insert may reallocate grants, so grant is taken from insert's return value rather than kept
    // from before.
    if (grant == grants.end()) grant = grants.insert(grants.end(), Grant{family.permission, {}});
    for (const auto& spec : family.commands) {
      commands.push_back(&spec);
      grant->names.push_back(spec.name);
    }
  }
};

// Built on first use; a function-local static is initialised once even with concurrent callers.
// The order of adds fixes name order, so the command table's commands come before the store's.
const Registry& registry() {
  static const Registry built = [] {
    Registry r;
    r.add(CommandTable::commands());
    r.add(store::storeCommands());
    r.add(files::FileRoad::commands());
    r.add(shellOperations());
    return r;
  }();
  return built;
}

const CommandRule* find(std::string_view command) {
  const auto& commands = registry().commands;
  const auto it = std::find_if(commands.begin(), commands.end(),
                               [&](const CommandRule* rule) { return rule->name == command; });
  return it == commands.end() ? nullptr : *it;
}

bool contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::span<const std::string_view> hostCommands() {
  return grantedBy(CommandTable::commands().permission);
}

std::span<const std::string_view> fileCommands() {
  return grantedBy(files::FileRoad::commands().permission);
}

bool isFileCommand(std::string_view command) { return contains(fileCommands(), command); }

bool isHostCommand(std::string_view command) {
  return contains(hostCommands(), command) || isFileCommand(command);
}

bool takesBytes(std::string_view command) {
  const auto* rule = find(command);
  return rule != nullptr && veridex::takesBytes(*rule);
}

bool isShellOperation(std::string_view command) {
  return contains(grantedBy(shellOperations().permission), command);
}

std::span<const std::string_view> grantedBy(std::string_view permission) {
  // Without this, an empty permission would match the first rule whose own grant is empty in the
  // loop below.
  if (permission.empty()) return {};
  for (const auto& grant : registry().grants) {
    if (grant.permission == permission) return grant.names;
  }
  for (const auto* rule : registry().commands) {
    // A span of one over the rule's own name, for example "allow-open-web" gives {"open_web"}.
    if (rule->grant == permission) return {&rule->name, 1};
  }
  return {};
}

bool permitted(std::string_view window, std::string_view command) {
  // Exact comparison, so "Main", "main " or "main" with a trailing NUL hold nothing.
  if (window != kMainWindow) return false;
  return std::any_of(
      kMainWindowPermissions.begin(), kMainWindowPermissions.end(),
      [&](std::string_view permission) { return contains(grantedBy(permission), command); });
}

std::expected<void, std::string> checkArguments(std::string_view command, const Json& args) {
  const auto* rule = find(command);
  // A name of no family needs no argument; the caller refuses the name itself.
  if (rule == nullptr) return veridex::checkArguments(CommandRule{command, {}, {}}, args);
  return veridex::checkArguments(*rule, args);
}

}  // namespace veridex::commands
