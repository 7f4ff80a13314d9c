/*
 * Implements the platform keychain in memory, keyed by each item's (service, account) pair, with
 * every call taking the one mutex. While a failure description is set, read, write and remove
 * return it before touching the map. plant, peek and writeCount skip that check, so a test can
 * arrange or inspect items during an outage. Only write raises writeCount, so planted items never
 * count as writes.
 */
#include "store/memory_keychain.h"

namespace veridex::store {

std::expected<std::optional<std::string>, std::string> MemoryKeychain::read(
    const platform::KeychainItemId& item) {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  const auto it = items_.find(idOf(item));
  // An absent item is a success holding an empty optional, which callers can tell apart from a
  // failure.
  if (it == items_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

std::expected<void, std::string> MemoryKeychain::write(const platform::KeychainItemId& item,
                                                       const std::string& secret) {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  items_[idOf(item)] = secret;
  ++writes_;
  return {};
}

std::expected<platform::Removal, std::string> MemoryKeychain::remove(
    const platform::KeychainItemId& item) {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  // erase on a map returns 0 or 1, which picks the answer; removing the same item twice gives
  // WasAbsent, not an error.
  return items_.erase(idOf(item)) > 0 ? platform::Removal::Removed : platform::Removal::WasAbsent;
}

void MemoryKeychain::failWith(std::optional<std::string> description) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(description);
}

void MemoryKeychain::plant(const platform::KeychainItemId& item, std::string secret) {
  std::lock_guard lock(mutex_);
  items_[idOf(item)] = std::move(secret);
}

std::optional<std::string> MemoryKeychain::peek(const platform::KeychainItemId& item) const {
  std::lock_guard lock(mutex_);
  const auto it = items_.find(idOf(item));
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

int MemoryKeychain::writeCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace veridex::store
