/*
 * Checks a page's command arguments against a CommandRule: each required non-byte argument must be
 * present with its JSON kind, then the rule's own check runs. takesBytes tells which commands
 * bring their bytes as a request body.
 */
#include "core/command_entry.h"

namespace veridex {
namespace {

bool hasKind(const Json& value, ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::String:
      return value.is_string();
    case ArgumentKind::Boolean:
      return value.is_boolean();
    case ArgumentKind::Object:
      return value.is_object();
    case ArgumentKind::Integer:
      // This is nlohmann's integer test: 3 passes, while 3.0 and "3" do not.
      return value.is_number_integer();
    case ArgumentKind::Bytes:
      return true;
  }
  return false;
}

std::string missing(std::string_view name) {
  return "bridge: missing argument " + std::string(name);
}

std::string invalid(std::string_view name) {
  return "bridge: invalid argument " + std::string(name);
}

}  // namespace

bool takesBytes(const CommandRule& rule) {
  for (const auto& argument : rule.arguments) {
    if (argument.kind == ArgumentKind::Bytes) return true;
  }
  return false;
}

std::expected<void, std::string> checkArguments(const CommandRule& rule, const Json& args) {
  // The page may omit args; the bridge then hands over null.
  if (args.is_null()) {
    // Null passes only when every argument is of kind Bytes, and rule.check is not called then;
    // upload_begin with null fails as "bridge: missing argument url".
    for (const auto& argument : rule.arguments) {
      if (argument.kind != ArgumentKind::Bytes) return std::unexpected(missing(argument.name));
    }
    return {};
  }
  if (!args.is_object()) return std::unexpected(invalid("args"));
  // Arguments are checked in rule order, and only the first failure is reported.
  for (const auto& argument : rule.arguments) {
    if (argument.kind == ArgumentKind::Bytes) continue;
    const auto value = args.find(argument.name);
    if (value == args.end()) return std::unexpected(missing(argument.name));
    if (!hasKind(*value, argument.kind)) return std::unexpected(invalid(argument.name));
  }
  if (rule.check != nullptr) return rule.check(args);
  return {};
}

}  // namespace veridex
