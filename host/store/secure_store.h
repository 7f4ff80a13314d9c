#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/result.h"
#include "platform/keychain.h"
#include "store/held_key.h"
#include "store/key_loading.h"

namespace veridex::store {

// The five store commands, synchronously, against one vault directory and one keychain.
// The vault key is read from the keychain once and then held for the store's life: a write never
// depends on the keychain after that. The keychain is asked again only while no key could be read
// (the keyring was locked or missing), to create the key, and to remove it on wipe.
class SecureStore {
 public:
  SecureStore(std::filesystem::path vaultDir, std::shared_ptr<platform::Keychain> keychain);
  SecureStore(const SecureStore&) = delete;
  SecureStore& operator=(const SecureStore&) = delete;

  // Reads the key (never creating one), so that it is held before the page needs it: the only
  // keychain read that may show an unlock prompt happens at start. The error, if any, is the one
  // the first command needing the key will answer unless the keychain has recovered by then.
  CommandResult loadKey();

  CommandResult get(std::string_view key);
  CommandResult set(std::string_view key, std::string_view value);
  CommandResult remove(std::string_view key);
  CommandResult keys();
  CommandResult wipe();

 private:
  // The held key, or null when the keychain has none (and creation was not asked for).
  std::expected<const VaultKey*, std::string> vaultKey(KeyCreation creation);

  enum class KeyState { Unread, Absent, Held };

  std::filesystem::path vaultDir_;
  std::shared_ptr<platform::Keychain> keychain_;
  KeyState keyState_ = KeyState::Unread;
  HeldKey heldKey_;
};

}  // namespace veridex::store
