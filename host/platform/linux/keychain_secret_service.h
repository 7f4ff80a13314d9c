#pragma once

#include <chrono>
#include <memory>

#include "platform/keychain.h"

namespace veridex::platform {

// The keychain on Linux: one item in the default collection of the Secret Service (libsecret),
// addressed by the attributes "service" and "account". Every call gives up after the timeout:
// a locked keyring can open a prompt that nobody answers, and the store must not hang on it.
// Calls are serialised; any thread may make them.
class SecretServiceKeychain final : public Keychain {
 public:
  explicit SecretServiceKeychain(std::chrono::milliseconds timeout);
  ~SecretServiceKeychain() override;
  SecretServiceKeychain(const SecretServiceKeychain&) = delete;
  SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

  std::expected<std::optional<std::string>, std::string> read(const KeychainItemId& item) override;
  std::expected<void, std::string> write(const KeychainItemId& item,
                                         const std::string& secret) override;
  std::expected<Removal, std::string> remove(const KeychainItemId& item) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace veridex::platform
