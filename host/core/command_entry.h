#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veridex {

// Bytes: an ArrayBuffer the bridge sends as the body of a byte-road request, never inside the
// JSON arguments; a command with such an argument comes by the byte road and no other way.
enum class ArgumentKind { String, Boolean, Object, Integer, Bytes };

// An argument the page must send with a command, and the JSON type it must have.
struct Argument {
  std::string_view name;
  ArgumentKind kind;
};

// A check of the arguments beyond their presence and type (net_fetch's request shape). Runs only
// after every required argument passed. Errors are the bridge's refusal texts.
using ArgumentCheck = std::expected<void, std::string> (*)(const Json& args);

// What the bridge checks of one command before any handler runs.
struct CommandRule {
  std::string_view name;
  // The permission that grants this command alone; empty when only its family's permission does.
  std::string_view grant;
  std::span<const Argument> arguments;  // required, checked in this order
  ArgumentCheck check = nullptr;
};

// One command of a family: its rule and its handler, in one row, so a command cannot be
// permitted without being handled or handled without being checked.
template <class Handler>
struct CommandSpec : CommandRule {
  Handler run;
};

// The commands one owner handles, all granted by one permission of the window's list.
template <class Handler>
struct CommandFamily {
  std::string_view permission;
  std::span<const CommandSpec<Handler>> commands;

  const CommandSpec<Handler>* find(std::string_view name) const {
    for (const auto& spec : commands) {
      if (spec.name == name) return &spec;
    }
    return nullptr;
  }
};

// args holds each of rule's required arguments with the right JSON type (null stands for no
// arguments), then passes rule's own check. Errors are the bridge's refusal texts. Bytes are not
// among args: the byte road carries them.
std::expected<void, std::string> checkArguments(const CommandRule& rule, const Json& args);

// True when the command's bytes come as a request body (an argument of kind Bytes).
bool takesBytes(const CommandRule& rule);

}  // namespace veridex
