#pragma once

#include "store/vault_key.h"

namespace veridex::store {

// The vault key for the whole run, read from the keychain once: the keyring daemon may restart,
// lock or go away while a test is sat, and no write may wait on it. The bytes live on a page of
// their own that is locked in memory (never swapped), left out of core dumps, and wiped when the
// key is dropped or the store goes.
class HeldKey {
 public:
  HeldKey();
  ~HeldKey();
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

  // Null until a key is held.
  const VaultKey* get() const { return held_ ? key_ : nullptr; }
  void hold(const VaultKey& key);
  void drop();

  // Whether the page could be locked (a low RLIMIT_MEMLOCK refuses it; the key is held anyway).
  bool locked() const { return locked_; }

 private:
  void* page_ = nullptr;
  std::size_t pageSize_ = 0;
  VaultKey* key_ = nullptr;
  bool held_ = false;
  bool locked_ = false;
};

}  // namespace veridex::store
