#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/keychain.h"
#include "store/vault_key.h"

namespace veridex::store {

enum class KeyCreation { Never, IfMissing };

// The keychain item that holds the vault key.
const platform::KeychainItemId& vaultKeyItem();

// Reads the vault key afresh from the keychain. Without creation, a missing item gives
// std::nullopt; with it, a fresh random key is stored first. Errors are full command error texts.
std::expected<std::optional<VaultKey>, std::string> loadVaultKey(platform::Keychain& keychain,
                                                                 KeyCreation creation);

// Fills out with bytes from the system's secure random source.
bool secureRandom(unsigned char* out, std::size_t size);

}  // namespace veridex::store
