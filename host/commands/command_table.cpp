/*
 * Admits each page command through four checks in a fixed order (known host command, window
 * permission, byte-road split, argument shape), then hands it to the first family that owns its
 * name. The table answers app_config, net_fetch and open_web itself from its copy of the host
 * state and its opener; file commands go to the file road and store commands to the store service.
 * Either service may be missing, and then its commands are refused with a fixed text. A refusal
 * replies right away and stops, so later steps never see a refused command.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <array>

#include "commands/app_config.h"
#include "commands/open_web.h"
#include "commands/permissions.h"
#include "files/file_road.h"
#include "net/relay.h"
#include "store/store_service.h"

namespace veridex::commands {
namespace {

// Names longer than 64 characters are never echoed back in a refusal.
constexpr std::size_t kEchoLimit = 64;

// A name is echoable only if every byte lies between 0x21 and 0x7e: "store_get" passes, while
// "store get" (it has a space) or any non-ASCII byte fails.
bool isEchoable(std::string_view name) {
  return !name.empty() && name.size() <= kEchoLimit &&
         std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

}  // namespace

// For example, "foo" gives "bridge: unknown command foo", while an empty name gives just "bridge:
// unknown command".
std::string unknownCommandText(std::string_view command) {
  if (!isEchoable(command)) return "bridge: unknown command";
  return "bridge: unknown command " + std::string(command);
}

// The host state is copied in; the store, opener and file road are shared and may be null.
CommandTable::CommandTable(const startup::HostState& state,
                           std::shared_ptr<store::StoreService> store,
                           std::shared_ptr<platform::Opener> opener,
                           std::shared_ptr<files::FileRoad> files)
    : state_(state),
      store_(std::move(store)),
      opener_(std::move(opener)),
      files_(std::move(files)) {}

// The table is a static constexpr built once; its family permission is "allow-app-commands", and
// each command also has its own allow- grant.
const CommandFamily<AppHandler>& CommandTable::commands() {
  static constexpr std::array<Argument, 1> kRequest = {{{"request", ArgumentKind::Object}}};
  static constexpr std::array<Argument, 1> kPath = {{{"path", ArgumentKind::String}}};
  static constexpr std::array<CommandSpec<AppHandler>, 3> kCommands = {{
      {{"app_config", "allow-app-config", {}},
       [](CommandTable& table, const Json&, Reply reply) { reply(hostConfig(table.state_)); }},
      {{"net_fetch", "allow-net-fetch", kRequest,
        [](const Json& args) { return net::checkRequestShape(args.at("request")); }},
       [](CommandTable& table, const Json& args, Reply reply) {
         // With no HTTP client in the state, the reply is "net: offline" and nothing is fetched.
         if (!table.state_.http) return reply(std::unexpected(std::string("net: offline")));
         table.state_.http->fetch(args.at("request"), std::move(reply));
       }},
      {{"open_web", "allow-open-web", kPath},
       [](CommandTable& table, const Json& args, Reply reply) {
         // openWeb gets the optional API base URL, which is empty in demo mode, and a raw pointer
         // to the shared opener.
         auto opened = openWeb(table.state_.apiBaseUrl, table.opener_.get(),
                               args.at("path").get_ref<const std::string&>());
         // Success is answered with JSON null; a failure passes openWeb's error text through.
         reply(opened ? CommandResult(nullptr) : std::unexpected(opened.error()));
       }},
  }};
  static constexpr CommandFamily<AppHandler> kFamily{"allow-app-commands", kCommands};
  return kFamily;
}

std::expected<void, std::string> CommandTable::admit(std::string_view window,
                                                     std::string_view command, const Json& args,
                                                     bool withBytes) const {
  // Unknown names are rejected first, so the later messages, which echo the name in full, only
  // ever carry a known command.
  if (!isHostCommand(command)) return std::unexpected(unknownCommandText(command));
  // From here on the name is one of ours, so echoing it is safe.
  if (!permitted(window, command)) {
    return std::unexpected("bridge: command not allowed: " + std::string(command));
  }
  // A command with bytes that comes through invoke gets "takes its bytes by the byte road", and a
  // command without bytes that comes with a body gets "takes no bytes".
  if (takesBytes(command) != withBytes) {
    return std::unexpected("bridge: " + std::string(command) +
                           (withBytes ? " takes no bytes" : " takes its bytes by the byte road"));
  }
  return checkArguments(command, args);
}

void CommandTable::invokeWithBytes(std::string_view window, std::string_view command,
                                   const Json& args, std::unique_ptr<ByteSource> body,
                                   Reply reply) {
  // With no reply function there is no way to answer, so the command is neither checked nor run.
  if (!reply) return;
  if (auto admitted = admit(window, command, args, true); !admitted) {
    reply(std::unexpected(admitted.error()));
    return;
  }
  // Only the file road has commands with bytes.
  if (!files_) {
    reply(std::unexpected("bridge: file commands not available"));
    return;
  }
  files_->receive(command, args, std::move(body), std::move(reply));
}

void CommandTable::invoke(std::string_view window, std::string_view command, const Json& args,
                          Reply reply) {
  if (!reply) return;
  if (auto admitted = admit(window, command, args, false); !admitted) {
    reply(std::unexpected(admitted.error()));
    return;
  }

  // Each family and where its commands go. admit() refused every name of no family, so a name
  // none of them owns is never handed to one.
  using Run = void (*)(CommandTable&, std::string_view, Json, Reply);
  struct Family {
    bool (*owns)(std::string_view command);
    Run run;
  };
  // The families are tried in this order: the table's own, then the file road's, then the store's.
  // The first whose owns() matches takes the command.
  static constexpr std::array<Family, 3> kFamilies = {{
      {[](std::string_view command) { return commands().find(command) != nullptr; },
       [](CommandTable& table, std::string_view command, Json args, Reply reply) {
         // find cannot return null here, because owns() has just found the same name in the same
         // table.
         commands().find(command)->run(table, args, std::move(reply));
       }},
      {[](std::string_view command) {
         return files::FileRoad::commands().find(command) != nullptr;
       },
       [](CommandTable& table, std::string_view command, Json args, Reply reply) {
         // A table built without a file road refuses file commands, and the file road is never
         // reached.
         if (!table.files_) return reply(std::unexpected("bridge: file commands not available"));
         table.files_->run(command, std::move(args), std::move(reply));
       }},
      {[](std::string_view command) { return store::storeCommands().find(command) != nullptr; },
       [](CommandTable& table, std::string_view command, Json args, Reply reply) {
         // A table built with no store, as in demo mode, answers every store command with "vault:
         // not available".
         if (!table.store_) return reply(std::unexpected("vault: not available"));
         table.store_->run(std::string(command), std::move(args), std::move(reply));
       }},
  }};

  const auto family = std::ranges::find_if(
      kFamilies, [&](const Family& candidate) { return candidate.owns(command); });
  // Reached only if a name passes admit() yet no family owns it; it gets the same text as an
  // unknown name.
  if (family == kFamilies.end()) {
    reply(std::unexpected(unknownCommandText(command)));
    return;
  }
  // Null arguments become an empty object, so handlers can look up members; the arguments are
  // copied into the family's by-value Json parameter.
  family->run(*this, command, args.is_null() ? Json::object() : args, std::move(reply));
}

}  // namespace veridex::commands
