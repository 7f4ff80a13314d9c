#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain.h"

namespace veridex::store {

// A keychain held in memory for tests. It can refuse every call (a locked or missing keyring)
// and lets a test plant any secret, corrupt or not.
class MemoryKeychain final : public platform::Keychain {
 public:
  std::expected<std::optional<std::string>, std::string> read(
      const platform::KeychainItemId& item) override;
  std::expected<void, std::string> write(const platform::KeychainItemId& item,
                                         const std::string& secret) override;
  std::expected<platform::Removal, std::string> remove(
      const platform::KeychainItemId& item) override;

  // While set, every call fails with this description and changes nothing.
  void failWith(std::optional<std::string> description);

  void plant(const platform::KeychainItemId& item, std::string secret);
  std::optional<std::string> peek(const platform::KeychainItemId& item) const;
  int writeCount() const;

 private:
  using Id = std::pair<std::string, std::string>;
  static Id idOf(const platform::KeychainItemId& item) { return {item.service, item.account}; }

  mutable std::mutex mutex_;
  std::map<Id, std::string> items_;
  std::optional<std::string> failure_;
  int writes_ = 0;
};

}  // namespace veridex::store
