#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/command_entry.h"
#include "core/result.h"
#include "platform/keychain.h"

namespace veridex::store {

class SecureStore;

// Runs on the store's worker thread, with arguments the bridge has checked.
using StoreHandler = CommandResult (*)(SecureStore& store, const Json& args);

// store_get, store_set, store_remove, store_keys, store_wipe: granted with the host's own commands.
const CommandFamily<StoreHandler>& storeCommands();

// Runs the five store commands on one worker thread, strictly in arrival order, so a keychain
// prompt never freezes the window and a set followed by a get is seen in that order. The vault key
// is read there first, before any command, and held from then on.
class StoreService {
 public:
  StoreService(std::filesystem::path vaultDir, std::shared_ptr<platform::Keychain> keychain);
  ~StoreService();  // finishes queued commands, then joins the worker
  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // command: one of storeCommands(); args were type-checked by the bridge. reply is called once,
  // on the worker thread.
  void run(std::string command, Json args, Reply reply);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The keychain of this platform; every call gives up after timeout.
std::shared_ptr<platform::Keychain> makeSystemKeychain(std::chrono::milliseconds timeout);

}  // namespace veridex::store
