#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/result.h"
#include "platform/keychain.h"

namespace veridex::store {

// The five store commands, synchronously, against one vault directory and one keychain.
// Each call reads the vault key afresh; nothing is kept between calls.
class SecureStore {
 public:
  SecureStore(std::filesystem::path vaultDir, std::shared_ptr<platform::Keychain> keychain);

  CommandResult get(std::string_view key);
  CommandResult set(std::string_view key, std::string_view value);
  CommandResult remove(std::string_view key);
  CommandResult keys();
  CommandResult wipe();

 private:
  std::filesystem::path vaultDir_;
  std::shared_ptr<platform::Keychain> keychain_;
};

}  // namespace veridex::store
