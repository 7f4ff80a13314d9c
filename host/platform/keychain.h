#pragma once

#include <expected>
#include <optional>
#include <string>

namespace veridex::platform {

// One item of the user's keychain, addressed the way a generic password is: by service and account.
struct KeychainItemId {
  std::string service;
  std::string account;
};

enum class Removal { Removed, WasAbsent };

// The OS keychain as the host needs it: one item's secret, read, written and removed.
// Errors are the keychain's own descriptions, without an area prefix. An item that exists but
// cannot be read (locked keyring, refused prompt, time-out) is an error, never "not found":
// callers create a fresh secret when an item is absent, and doing that over a locked item would
// orphan everything the old secret protects.
class Keychain {
 public:
  virtual ~Keychain() = default;

  // The item's secret, or std::nullopt when no such item exists.
  virtual std::expected<std::optional<std::string>, std::string> read(
      const KeychainItemId& item) = 0;

  // Creates the item, or replaces the secret of an existing one.
  virtual std::expected<void, std::string> write(const KeychainItemId& item,
                                                 const std::string& secret) = 0;

  virtual std::expected<Removal, std::string> remove(const KeychainItemId& item) = 0;
};

}  // namespace veridex::platform
