/*
 * Seals and opens the store's record format with AES-256-GCM through OpenSSL's EVP interface.
 * sealRecord writes the caller's nonce, then ciphertext as long as the plaintext, then the 16-byte
 * tag, after first feeding the key name as additional authenticated data. openRecord splits a
 * record at the same offsets and maps every failure to one of the three OpenFailure kinds. A
 * unique_ptr with a custom deleter owns the cipher context, so every early return frees it.
 */
#include "store/record.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace veridex::store {
namespace {

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* bytesOf(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

// OPENSSL_cleanse overwrites the key bytes in a way the compiler will not drop as a dead store,
// before the memory goes back.
VaultKey::~VaultKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

std::expected<std::string, std::string> sealRecord(const VaultKey& key, const Nonce& nonce,
                                                   std::string_view keyName,
                                                   std::string_view plaintext) {
  const std::unexpected<std::string> failed("encryption failed");
  // OpenSSL takes lengths as int, so anything larger would be cut short by the casts below.
  if (plaintext.size() > INT_MAX || keyName.size() > INT_MAX) return failed;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return failed;

  // GCM adds no padding, so the size is known up front: a 2-byte plaintext gives 12 + 2 + 16 = 30
  // bytes.
  std::string record(kNonceBytes + plaintext.size() + kTagBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(record.data());
  std::copy(nonce.begin(), nonce.end(), out);
  int len = 0;
  int total = 0;
  // An update with a null output buffer takes keyName as additional data, and it must come before
  // any plaintext. openRecord must feed the same name in the same place, or the tag will not
  // match.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytesOf(keyName),
                        static_cast<int>(keyName.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out + kNonceBytes, &len, bytesOf(plaintext),
                        static_cast<int>(plaintext.size())) != 1) {
    return failed;
  }
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), out + kNonceBytes + total, &len) != 1) return failed;
  total += len;
  // Checks that exactly one ciphertext byte was produced per plaintext byte before the tag is
  // copied into the last 16 bytes.
  if (static_cast<std::size_t>(total) != plaintext.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                          out + kNonceBytes + plaintext.size()) != 1) {
    return failed;
  }
  return record;
}

std::expected<std::string, OpenFailure> openRecord(const VaultKey& key, std::string_view keyName,
                                                   std::string_view record) {
  // Below 12 bytes there is no nonce to read, and this case is reported apart from the others.
  // Anything from 12 to 27 bytes, or above the largest record, can never authenticate.
  if (record.size() < kNonceBytes) return std::unexpected(OpenFailure::TooShort);
  if (record.size() < kNonceBytes + kTagBytes || record.size() > kMaxRecordBytes) {
    return std::unexpected(OpenFailure::NotAuthentic);
  }
  if (keyName.size() > INT_MAX) return std::unexpected(OpenFailure::CipherError);
  const auto* in = bytesOf(record);
  const std::size_t cipherBytes = record.size() - kNonceBytes - kTagBytes;
  // The tag is copied because the ctrl call takes a mutable pointer, which a string_view cannot
  // give.
  std::string tag(record.substr(record.size() - kTagBytes));

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::unexpected(OpenFailure::CipherError);
  std::string plain(cipherBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int len = 0;
  // The nonce is read straight from the record's first 12 bytes, and the tag is set before the
  // final call, which checks it.
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), in) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytesOf(keyName),
                        static_cast<int>(keyName.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out, &len, in + kNonceBytes, static_cast<int>(cipherBytes)) !=
          1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1) {
    return std::unexpected(OpenFailure::CipherError);
  }
  const int done = len;
  // A final failure here is the tag check: the record is not what was written under this name.
  if (EVP_DecryptFinal_ex(ctx.get(), out + done, &len) != 1) {
    return std::unexpected(OpenFailure::NotAuthentic);
  }
  return plain;
}

}  // namespace veridex::store
