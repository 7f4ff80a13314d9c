#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "store/vault_key.h"

namespace veridex::store {

inline constexpr std::size_t kNonceBytes = 12;
inline constexpr std::size_t kTagBytes = 16;
inline constexpr std::size_t kMaxValueBytes = 2097152;
inline constexpr std::size_t kMaxRecordBytes = kNonceBytes + kMaxValueBytes + kTagBytes;

using Nonce = std::array<unsigned char, kNonceBytes>;

enum class OpenFailure {
  TooShort,      // not even a nonce: left alone
  NotAuthentic,  // wrong key, wrong key name, or damaged: never will open
  CipherError,   // the cipher itself failed; says nothing about the record
};

// nonce | AES-256-GCM ciphertext | 16-byte tag, with the store key's name as additional data, so
// a record opens only under the name it was written for.
std::expected<std::string, std::string> sealRecord(const VaultKey& key, const Nonce& nonce,
                                                   std::string_view keyName,
                                                   std::string_view plaintext);

std::expected<std::string, OpenFailure> openRecord(const VaultKey& key, std::string_view keyName,
                                                   std::string_view record);

}  // namespace veridex::store
