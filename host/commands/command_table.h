#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "core/command_entry.h"
#include "core/result.h"
#include "platform/opener.h"
#include "startup/host_state.h"

namespace veridex::store {
class StoreService;
}
namespace veridex::files {
class FileRoad;
}

namespace veridex::commands {

// The bridge's refusal of a name that is neither a host command nor a shell operation. The
// name is echoed only when it is short printable ASCII, so the page cannot shape the text.
std::string unknownCommandText(std::string_view command);

class CommandTable;

// Called on the main thread after the permission list and the argument check passed.
using AppHandler = void (*)(CommandTable& table, const Json& args, Reply reply);

// Maps the host commands to their handlers, after the permission list and the argument check:
// its own (app_config, net_fetch, open_web), the store's and the file road's.
class CommandTable {
 public:
  CommandTable(const startup::HostState& state, std::shared_ptr<store::StoreService> store,
               std::shared_ptr<platform::Opener> opener,
               std::shared_ptr<files::FileRoad> files = nullptr);

  // Calls reply exactly once: at once for refusals, app_config and open_web; from the store's or
  // the relay's worker thread for their commands. Shell operations are refused here; the
  // platform layer routes them itself after permitted() and checkArguments() pass.
  void invoke(std::string_view window, std::string_view command, const Json& args, Reply reply);
  // The same for a command that came by the byte road with a body; only a command with bytes
  // (takesBytes) is taken this way, and it is taken no other way.
  void invokeWithBytes(std::string_view window, std::string_view command, const Json& args,
                       std::unique_ptr<ByteSource> body, Reply reply);

  // The commands the table answers itself, granted with the store's by "allow-app-commands".
  static const CommandFamily<AppHandler>& commands();

 private:
  // The permission list, the byte road's split and the argument check, in that order.
  std::expected<void, std::string> admit(std::string_view window, std::string_view command,
                                         const Json& args, bool withBytes) const;

  startup::HostState state_;
  std::shared_ptr<store::StoreService> store_;
  std::shared_ptr<platform::Opener> opener_;
  std::shared_ptr<files::FileRoad> files_;
};

}  // namespace veridex::commands
