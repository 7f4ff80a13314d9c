#pragma once

#include <array>
#include <cstddef>

namespace veridex::store {

inline constexpr std::size_t kVaultKeyBytes = 32;

// The AES-256 key of the vault. Wiped from memory when it goes out of scope, so a key read for
// one command does not linger after it.
class VaultKey {
 public:
  VaultKey() = default;
  VaultKey(const VaultKey& other) = default;
  VaultKey& operator=(const VaultKey& other) = default;
  ~VaultKey();

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kVaultKeyBytes> bytes_{};
};

}  // namespace veridex::store
