/*
 * Gets the vault key from the keychain, creating and storing a random one when allowed and none
 * exists. The stored form is base64 text. A Scrub wipes every copy of it held in a std::string
 * before the function returns.
 */
#include "store/key_loading.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "core/base64.h"

namespace veridex::store {
namespace {

// Clears a secret held in a std::string when the scope ends.
struct Scrub {
  // Holds a reference, so it must be declared after the string it scrubs, which then outlives it.
  std::string& text;
  ~Scrub() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

const platform::KeychainItemId& vaultKeyItem() {
  static const platform::KeychainItemId item{"app.veridex.desktop", "vault-key"};
  return item;
}

bool secureRandom(unsigned char* out, std::size_t size) {
  // RAND_bytes takes an int count, so larger sizes are refused rather than truncated.
  return size <= static_cast<std::size_t>(INT_MAX) && RAND_bytes(out, static_cast<int>(size)) == 1;
}

std::expected<std::optional<VaultKey>, std::string> loadVaultKey(platform::Keychain& keychain,
                                                                 KeyCreation creation) {
  auto stored = keychain.read(vaultKeyItem());
  if (!stored) return std::unexpected("keychain: " + stored.error());

  // A keychain error has already returned above and is never taken as absent; here the item exists
  // and must decode to exactly kVaultKeyBytes bytes.
  if (stored->has_value()) {
    std::string& encoded = **stored;
    Scrub scrubEncoded{encoded};
    auto decoded = base64Decode(encoded);
    if (!decoded) return std::unexpected(std::string("keychain: corrupt key"));
    Scrub scrubDecoded{*decoded};
    if (decoded->size() != kVaultKeyBytes)
      return std::unexpected(std::string("vault: bad key length"));
    VaultKey key;
    std::copy(decoded->begin(), decoded->end(), key.data());
    return std::optional<VaultKey>(key);
  }

  // With Never, a missing item yields an empty optional and no key is created.
  if (creation == KeyCreation::Never) return std::optional<VaultKey>();

  VaultKey key;
  if (!secureRandom(key.data(), kVaultKeyBytes)) {
    return std::unexpected(std::string("vault: secure random source failed"));
  }
  std::string encoded =
      base64Encode(std::string_view(reinterpret_cast<const char*>(key.data()), kVaultKeyBytes));
  Scrub scrubEncoded{encoded};
  // The new key is returned only after the keychain holds it, so a key that could not be stored is
  // never used.
  if (auto written = keychain.write(vaultKeyItem(), encoded); !written) {
    return std::unexpected("keychain: " + written.error());
  }
  return std::optional<VaultKey>(key);
}

}  // namespace veridex::store
